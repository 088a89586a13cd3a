// The node table's own operations: parent lookups, ancestor lists, paths, and the showing and
// hiding of subtrees in the node views. Every operation that moves through the table keeps
// the caller's view (filter, order, current row) as it found it, except GotoRecordById.
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "snapshot/DataSets.h"
#include "util/TavikDataSetHelper.h"

namespace vintrel {

namespace {

/// Saves the view of a table and puts it back at the end of the scope.
class TViewGuard {
 public:
  explicit TViewGuard(TRecordTable& table) : FTable(table), FState(TTavikDataSetHelper::GetState(table)) {}
  ~TViewGuard() { TTavikDataSetHelper::SetState(FTable, FState); }
  TViewGuard(const TViewGuard&) = delete;
  TViewGuard& operator=(const TViewGuard&) = delete;

 private:
  TRecordTable& FTable;
  TTavikDataSetState FState;
};

bool HasCurrentRow(const TRecordTable& table) {
  return table.Active() && !table.IsEmpty() && table.CurrentRow() != 0xFFFFFFFFU;
}

/// One step up the tree, read from the row the cursor is on.
struct TNodeStep {
  std::int64_t Id = 0;
  std::int64_t ParentId = 0;
  std::string NodeType;
  std::string Name;
};

TNodeStep ReadStep(const TRecordTable& table) {
  TNodeStep step;
  step.Id = table.FieldByName("id").AsInteger();
  step.ParentId = table.FieldByName("parent_id").AsInteger();
  step.NodeType = table.FieldByName("node_type").AsString();
  step.Name = table.FieldByName("name").AsString();
  return step;
}

/// The current row followed by its ancestors, nearest first. The table must be unfiltered and
/// ordered by `id`; the walk ends at parent 0, at a parent that is missing, or at an id met
/// before (a broken table).
std::vector<TNodeStep> WalkUp(TRecordTable& table, TNodeStep start) {
  std::vector<TNodeStep> steps;
  std::unordered_set<std::int64_t> seen;
  seen.insert(start.Id);
  std::int64_t parent = start.ParentId;
  steps.push_back(std::move(start));
  while (parent > 0 && seen.insert(parent).second) {
    if (!table.FindKey({TFieldValue{parent}})) break;
    TNodeStep step = ReadStep(table);
    parent = step.ParentId;
    steps.push_back(std::move(step));
  }
  return steps;
}

/// Switches filtering off and orders by `id` (inside a TViewGuard).
void PrepareIdLookup(TRecordTable& table) {
  table.SetFiltered(false);
  table.SetIndexFieldNames("id");
}

std::string PathOf(const std::vector<TNodeStep>& steps) {
  std::string path;
  for (auto it = steps.rbegin(); it != steps.rend(); ++it) path += "/" + it->Name;
  return path;
}

std::string WithoutExtension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

bool IsTypeNode(std::string_view nodeType) {
  return nodeType == "class" || nodeType == "enum" || nodeType == "interface" || nodeType == "trait";
}

/// True when the "," list holds `id` as one of its items.
bool ListHoldsId(std::string_view list, std::string_view id) {
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(',', start);
    if (end == std::string_view::npos) end = list.size();
    if (list.substr(start, end - start) == id) return true;
    start = end + 1;
  }
  return false;
}

void SetBooleanIfDifferent(TRecordTable& table, const char* field, bool value) {
  TField& f = table.FieldByName(field);
  if (!f.IsNull() && f.AsBoolean() == value) return;
  table.Edit();
  table.FieldByName(field).SetAsBoolean(value);
  table.Post();
}

}  // namespace

std::int64_t TDataSetNode::GetParentId(std::int64_t id) {
  if (!Active()) return 0;
  TViewGuard guard(*this);
  PrepareIdLookup(*this);
  if (!FindKey({TFieldValue{id}})) return 0;
  return FieldByName("parent_id").AsInteger();
}

std::vector<std::int64_t> TDataSetNode::GetParentIds(std::int64_t id) {
  std::vector<std::int64_t> ids;
  if (Active()) {
    TViewGuard guard(*this);
    PrepareIdLookup(*this);
    std::unordered_set<std::int64_t> seen{id};
    std::int64_t current = id;
    while (FindKey({TFieldValue{current}})) {
      const std::int64_t parent = FieldByName("parent_id").AsInteger();
      if (parent <= 0 || !seen.insert(parent).second) break;
      ids.push_back(parent);
      current = parent;
    }
  }
  ids.push_back(0);
  return ids;
}

void TDataSetNode::SetParentIds() {
  if (!Active()) return;
  TViewGuard guard(*this);
  SetFiltered(false);
  SetIndexFieldNames("");
  // One pass for the parents, one for the lists: the same answer as GetParentIds per row
  // without a key lookup per ancestor.
  std::unordered_map<std::int64_t, std::int64_t> parentOf;
  for (First(); !Eof(); Next()) parentOf.emplace(FieldByName("id").AsInteger(), FieldByName("parent_id").AsInteger());
  for (First(); !Eof(); Next()) {
    const std::int64_t id = FieldByName("id").AsInteger();
    std::string list;
    std::unordered_set<std::int64_t> seen{id};
    for (auto it = parentOf.find(id); it != parentOf.end();) {
      const std::int64_t parent = it->second;
      if (parent <= 0 || !seen.insert(parent).second) break;
      list += std::to_string(parent) + ",";
      it = parentOf.find(parent);
    }
    list += "0";
    if (FieldByName("__parent_ids").AsString() == list) continue;
    Edit();
    FieldByName("__parent_ids").SetAsString(list);
    Post();
  }
}

std::string TDataSetNode::GetPath() {
  if (!HasCurrentRow(*this)) return {};
  TNodeStep start = ReadStep(*this);
  TViewGuard guard(*this);
  PrepareIdLookup(*this);
  return PathOf(WalkUp(*this, std::move(start)));
}

TNodeData TDataSetNode::GetNodeData() {
  TNodeData data;
  if (!HasCurrentRow(*this)) return data;
  TNodeStep start = ReadStep(*this);
  TViewGuard guard(*this);
  PrepareIdLookup(*this);
  const std::vector<TNodeStep> steps = WalkUp(*this, std::move(start));
  data.Path = PathOf(steps);
  bool haveDir = false, haveFile = false, haveType = false;
  for (std::size_t i = 1; i < steps.size(); ++i) {
    const TNodeStep& step = steps[i];
    if (!haveDir && step.NodeType == "dir") {
      data.DirName = step.Name;
      haveDir = true;
    } else if (!haveFile && step.NodeType == "file") {
      data.FileName = WithoutExtension(step.Name);
      haveFile = true;
    } else if (!haveType && IsTypeNode(step.NodeType)) {
      data.TypeName = step.Name;
      haveType = true;
    }
  }
  return data;
}

void TDataSetNode::ShowChilds() {
  if (!HasCurrentRow(*this)) return;
  const std::int64_t id = FieldByName("id").AsInteger();
  TViewGuard guard(*this);
  SetFiltered(false);
  SetIndexFieldNames("");
  for (First(); !Eof(); Next()) {
    if (FieldByName("id").AsInteger() == id) SetBooleanIfDifferent(*this, "has_visible_childs", true);
    if (FieldByName("parent_id").AsInteger() == id) SetBooleanIfDifferent(*this, "is_visible", true);
  }
}

void TDataSetNode::HideChilds() {
  if (!HasCurrentRow(*this)) return;
  const std::int64_t id = FieldByName("id").AsInteger();
  const std::string idText = std::to_string(id);
  TViewGuard guard(*this);
  SetFiltered(false);
  SetIndexFieldNames("");
  for (First(); !Eof(); Next()) {
    if (FieldByName("id").AsInteger() == id) SetBooleanIfDifferent(*this, "has_visible_childs", false);
    if (ListHoldsId(FieldByName("__parent_ids").AsStringView(), idText))
      SetBooleanIfDifferent(*this, "is_visible", false);
  }
}

bool TDataSetNode::GotoRecordById(std::int64_t id) {
  if (!Active()) return false;
  SetFiltered(false);
  const std::string fieldNames = IndexFieldNames();
  const std::string indexName = IndexName();
  SetIndexFieldNames("id");
  const bool found = FindKey({TFieldValue{id}});
  // Back to the caller's order; the cursor stays on the row found.
  SetIndexFieldNames(fieldNames);
  SetIndexName(indexName);
  return found;
}

}  // namespace vintrel
