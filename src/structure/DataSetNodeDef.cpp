#include "structure/DataSetNodeDef.h"

#include <algorithm>
#include <functional>
#include <set>

#include "util/tavik_functions.h"

namespace vintrel {

namespace {

// Fields shared by node definitions and the snapshot's node table, then the definition's own.
constexpr TFieldSpec kNodeDefFields[] = {
    {"id", ftInteger, 0},
    {"parent_id", ftInteger, 0},
    {"__parent_ids", ftString, 255},
    {"__rulename", ftString, 25},
    {"sequence", ftInteger, 0},
    {"level", ftInteger, 0},
    {"node_type", ftString, 14},
    {"name", ftString, 255},
    {"is_required", ftBoolean, 0},
    {"__accept_all", ftBoolean, 0},
    {"description", ftString, 255},
    {"file_type", ftString, 5},
    {"code_rules_id", ftInteger, 0},
    {"__code_rules_id", ftInteger, 0},
    {"is_unit", ftBoolean, 0},
    {"access", ftString, 10},
    {"is_abstract", ftBoolean, 0},
    {"is_final", ftBoolean, 0},
    {"is_magic", ftBoolean, 0},
    {"is_readonly", ftBoolean, 0},
    {"is_static", ftBoolean, 0},
    {"__has_error", ftBoolean, 0},
    {"__error_msg", ftString, 255},
};
// Positions in kNodeDefFields.
enum : std::size_t {
  fId = 0,
  fParentId = 1,
  fParentIds = 2,
  fSequence = 4,
  fLevel = 5,
  fNodeType = 6,
  fName = 7,
  fIsRequired = 8,
  fAcceptAll = 9,
  fCodeRulesId = 12,
  fDerivedCodeRulesId = 13,
};

std::int64_t Int(const TFieldValue& v) {
  if (const auto* i = std::get_if<std::int64_t>(&v)) return *i;
  if (const auto* d = std::get_if<double>(&v)) return static_cast<std::int64_t>(*d);
  if (const auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
  return 0;
}
std::string Text(const TFieldValue& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  return {};
}

std::vector<std::string> SplitString(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string piece;
  for (char c : text) {
    if (c == separator) {
      parts.push_back(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  if (!text.empty()) parts.push_back(piece);
  return parts;
}

std::string JoinIds(const std::vector<std::int64_t>& ids) {
  std::string text;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i > 0) text += ',';
    text += std::to_string(ids[i]);
  }
  return text;
}

/// Keeps a table's filter switch, index and current row around an operation.
class TViewGuard {
 public:
  explicit TViewGuard(TRecordTable& table)
      : FTable(table), FFiltered(table.Filtered()), FBookmark(table.GetBookmark()) {
    if (FFiltered) FTable.SetFiltered(false);
  }
  ~TViewGuard() {
    if (FFiltered) FTable.SetFiltered(true);
    if (!FBookmark.IsEmpty()) FTable.GotoBookmark(FBookmark);
  }
  TViewGuard(const TViewGuard&) = delete;
  TViewGuard& operator=(const TViewGuard&) = delete;

 private:
  TRecordTable& FTable;
  bool FFiltered;
  TBookmark FBookmark;
};

}  // namespace

const std::vector<std::string>& NodeTypes() {
  static const std::vector<std::string> kTypes = {"dir",       "file",          "doc",         "function", "class",
                                                  "interface", "enum",          "trait",       "method",   "property",
                                                  "argument",  "argument_type", "result_type", "extends"};
  return kTypes;
}

int NodeTypeOrder(std::string_view nodeType) {
  const auto& types = NodeTypes();
  for (std::size_t i = 0; i < types.size(); ++i)
    if (types[i] == nodeType) return static_cast<int>(i);
  return -1;
}

// --- the definition table ---------------------------------------------------------------------

TDataSetNodeDef::TDataSetNodeDef() : TDataSetBase("DataSetFileDef") {
  AddFieldSpecs(FieldDefs(), kNodeDefFields);
  CreateDataSet();
  SetIndexFieldNames("sequence");
}

std::int64_t TDataSetNodeDef::CurrentId() const { return RecNo() > 0 ? FieldByName("id").AsInteger() : 0; }

std::vector<TDataSetNodeDef::TRow> TDataSetNodeDef::ReadRows() {
  // The cursor stays where it was.
  std::vector<TRow> rows;
  TViewGuard guard(*this);
  const int fields = FieldCount();
  for (First(); !Eof(); Next()) {
    TRow row;
    row.Values.reserve(static_cast<std::size_t>(fields));
    for (int i = 0; i < fields; ++i) row.Values.push_back(Fields(i).AsVariant());
    rows.push_back(std::move(row));
  }
  return rows;
}

void TDataSetNodeDef::WriteRows(const std::vector<TRow>& rows) {
  DisableControls();
  EmptyDataSet();
  const int fields = FieldCount();
  for (const TRow& row : rows) {
    Append();
    for (int i = 0; i < fields; ++i) Fields(i).SetAsVariant(row.Values[static_cast<std::size_t>(i)]);
    Post();
  }
  EnableControls();
}

namespace {

/// The tree work on a copy of the rows.
struct TTree {
  std::vector<std::vector<TFieldValue>*> Rows;
  std::map<std::int64_t, std::size_t> ById;

  template <class TRows>
  explicit TTree(TRows& rows) {
    for (auto& r : rows) Rows.push_back(&r.Values);
    Reindex();
  }
  void Reindex() {
    ById.clear();
    for (std::size_t i = 0; i < Rows.size(); ++i) ById.emplace(Int((*Rows[i])[fId]), i);
  }
  std::int64_t Id(std::size_t i) const { return Int((*Rows[i])[fId]); }
  std::int64_t Parent(std::size_t i) const { return Int((*Rows[i])[fParentId]); }
  std::vector<std::int64_t> Ancestors(std::int64_t id) const {
    std::vector<std::int64_t> list;
    std::set<std::int64_t> seen{id};
    auto it = ById.find(id);
    std::int64_t parent = it == ById.end() ? 0 : Parent(it->second);
    while (parent > 0 && seen.insert(parent).second) {
      auto p = ById.find(parent);
      if (p == ById.end()) break;
      list.push_back(parent);
      parent = Parent(p->second);
    }
    list.push_back(0);
    return list;
  }
  void SetParentIds() {
    for (std::size_t i = 0; i < Rows.size(); ++i) {
      const std::vector<std::int64_t> list = Ancestors(Id(i));
      (*Rows[i])[fParentIds] = JoinIds(list);
      (*Rows[i])[fLevel] = Id(i) == 1 ? std::int64_t{1} : static_cast<std::int64_t>(list.size());
    }
  }
  void SetCodeRuleIds() {
    std::map<std::int64_t, std::int64_t> before;
    for (std::size_t i = 0; i < Rows.size(); ++i) before[Id(i)] = Int((*Rows[i])[fCodeRulesId]);
    for (std::size_t i = 0; i < Rows.size(); ++i) {
      auto& row = *Rows[i];
      const std::string type = Text(row[fNodeType]);
      if (type != "dir" && type != "file") {
        row[fCodeRulesId] = std::int64_t{-1};
        row[fDerivedCodeRulesId] = std::int64_t{-1};
        continue;
      }
      const std::int64_t own = Int(row[fCodeRulesId]);
      std::int64_t derived = own;
      if (own == -1) {
        for (std::int64_t a : Ancestors(Id(i))) {
          auto b = before.find(a);
          if (b != before.end() && b->second != -1) {
            derived = b->second;
            break;
          }
        }
      }
      row[fDerivedCodeRulesId] = derived;
    }
  }
  void SetAcceptAll() {
    std::map<std::int64_t, int> children;
    for (std::size_t i = 0; i < Rows.size(); ++i) ++children[Parent(i)];
    for (std::size_t i = 0; i < Rows.size(); ++i) (*Rows[i])[fAcceptAll] = children[Id(i)] == 0;
  }
  /// Pre-order positions from the root; siblings by type order, then name.
  std::vector<std::size_t> PreOrder() const {
    std::map<std::int64_t, std::vector<std::size_t>> kids;
    for (std::size_t i = 0; i < Rows.size(); ++i)
      if (NodeTypeOrder(Text((*Rows[i])[fNodeType])) >= 0 && Id(i) != 1) kids[Parent(i)].push_back(i);
    for (auto& [parent, list] : kids)
      std::stable_sort(list.begin(), list.end(), [&](std::size_t a, std::size_t b) {
        const int ta = NodeTypeOrder(Text((*Rows[a])[fNodeType]));
        const int tb = NodeTypeOrder(Text((*Rows[b])[fNodeType]));
        if (ta != tb) return ta < tb;
        return Text((*Rows[a])[fName]) < Text((*Rows[b])[fName]);
      });
    std::vector<std::size_t> order;
    auto root = ById.find(1);
    if (root == ById.end() || NodeTypeOrder(Text((*Rows[root->second])[fNodeType])) < 0) return order;
    std::set<std::int64_t> seen;
    std::function<void(std::size_t)> visit = [&](std::size_t i) {
      if (!seen.insert(Id(i)).second) return;
      order.push_back(i);
      auto k = kids.find(Id(i));
      if (k == kids.end()) return;
      for (std::size_t c : k->second) visit(c);
    };
    visit(root->second);
    return order;
  }
};

}  // namespace

void TDataSetNodeDef::AfterTreeChange(std::int64_t currentId) {
  // Definitions that the sort drops (unreachable, or of an unknown type) go first, so that the
  // derived fields, the accept-all flag above all, see only the definitions that stay.
  std::vector<TRow> rows = ReadRows();
  std::vector<TRow> sorted;
  {
    TTree tree(rows);
    std::int64_t sequence = 0;
    for (std::size_t i : tree.PreOrder()) {
      TRow row = rows[i];
      row.Values[fSequence] = ++sequence;
      sorted.push_back(std::move(row));
    }
  }
  TTree tree(sorted);
  tree.SetParentIds();
  tree.SetCodeRuleIds();
  tree.SetAcceptAll();
  WriteRows(sorted);
  SetIndexFieldNames("sequence");
  if (!GotoRecordById(currentId)) First();
}

void TDataSetNodeDef::RefreshTree() { AfterTreeChange(CurrentId()); }

std::int64_t TDataSetNodeDef::MaxId() {
  std::int64_t max = 0;
  for (const TRow& row : ReadRows()) max = std::max(max, Int(row.Values[fId]));
  return max;
}

std::int64_t TDataSetNodeDef::AddNodeDef(const std::string& nodeType, std::int64_t parentId, const std::string& name) {
  const std::int64_t id = std::max<std::int64_t>(MaxId(), 1) + 1;
  std::int64_t parentLevel = 0;
  {
    TViewGuard guard(*this);
    if (Locate("id", {parentId})) parentLevel = FieldByName("level").AsInteger();
  }
  Append();
  FieldByName("id").SetAsInteger(id);
  FieldByName("parent_id").SetAsInteger(parentId);
  FieldByName("level").SetAsInteger(parentLevel + 1);
  FieldByName("node_type").SetAsString(nodeType);
  FieldByName("name").SetAsString(name);
  FieldByName("description").SetAsString("");
  for (const char* flag : {"is_unit", "is_required", "is_abstract", "is_final", "is_readonly", "is_static"})
    FieldByName(flag).SetAsBoolean(false);
  FieldByName("access").SetAsString("public");
  FieldByName("__accept_all").SetAsBoolean(true);
  FieldByName("code_rules_id").SetAsInteger(-1);
  FieldByName("sequence").SetAsInteger(0);
  Post();
  AfterTreeChange(id);
  return id;
}

bool TDataSetNodeDef::GotoId(std::int64_t id) {
  if (Filtered()) SetFiltered(false);
  for (First(); !Eof(); Next())
    if (FieldByName("id").AsInteger() == id) return true;
  return false;
}

bool TDataSetNodeDef::GotoRecordById(std::int64_t id) { return Locate("id", {id}); }

std::int64_t TDataSetNodeDef::GetParentId(std::int64_t id) {
  TViewGuard guard(*this);
  return Locate("id", {id}) ? FieldByName("parent_id").AsInteger() : 0;
}

std::vector<std::int64_t> TDataSetNodeDef::GetParentIds(std::int64_t id) {
  std::vector<TRow> rows = ReadRows();
  TViewGuard guard(*this);
  return TTree(rows).Ancestors(id);
}

void TDataSetNodeDef::SetParentIds() {
  const std::int64_t current = CurrentId();
  std::vector<TRow> rows = ReadRows();
  TTree(rows).SetParentIds();
  WriteRows(rows);
  if (!GotoRecordById(current)) First();
}

void TDataSetNodeDef::SetCodeRuleIds() {
  const std::int64_t current = CurrentId();
  std::vector<TRow> rows = ReadRows();
  TTree(rows).SetCodeRuleIds();
  WriteRows(rows);
  if (!GotoRecordById(current)) First();
}

void TDataSetNodeDef::SetAcceptAll() {
  const std::int64_t current = CurrentId();
  std::vector<TRow> rows = ReadRows();
  TTree(rows).SetAcceptAll();
  WriteRows(rows);
  if (!GotoRecordById(current)) First();
}

void TDataSetNodeDef::SortDataSet() {
  if (Filtered()) SetFiltered(false);
  const std::int64_t current = CurrentId();
  std::vector<TRow> rows = ReadRows();
  TTree tree(rows);
  std::vector<TRow> sorted;
  std::int64_t sequence = 0;
  for (std::size_t i : tree.PreOrder()) {
    TRow row = rows[i];
    row.Values[fSequence] = ++sequence;
    sorted.push_back(std::move(row));
  }
  WriteRows(sorted);
  SetIndexFieldNames("sequence");
  if (!GotoRecordById(current)) First();
}

void TDataSetNodeDef::SetMoveItem() {
  FItem = {CurrentId(), FieldByName("node_type").AsString(), SplitString(FieldByName("__parent_ids").AsString(), ',')};
  FItemAction = "move";
}

void TDataSetNodeDef::SetCopyItem() {
  SetMoveItem();
  FItemAction = "copy";
}

bool TDataSetNodeDef::CanPaste() { return GetPasteError().empty(); }

std::string TDataSetNodeDef::GetPasteError() {
  if (FItemAction.empty()) return "No cut or copy action active";
  const std::string target = FieldByName("node_type").AsString();
  const std::string& item = FItem.NodeType;
  auto in = [&](std::initializer_list<const char*> allowed) {
    for (const char* a : allowed)
      if (item == a) return true;
    return false;
  };
  std::string refusal;
  if (target == "dir")
    refusal = in({"dir", "file"}) ? "" : "Target can't be a directory";
  else if (target == "file")
    refusal = in({"class", "enum", "interface", "trait"}) ? "" : "Target can't be a file";
  else if (target == "class")
    refusal = in({"method", "property", "extends"}) ? "" : "Target can't be a class";
  else if (target == "enum")
    refusal = in({"method"}) ? "" : "Target can't be a enum";
  else if (target == "interface")
    refusal = in({"method"}) ? "" : "Target can't be a interface";
  else if (target == "trait")
    refusal = in({"method", "property"}) ? "" : "Target can't be a inteface";
  else if (target == "method")
    refusal = in({"argument", "result_type"}) ? "" : "Target can't be a method";
  else if (target == "argument")
    refusal = in({"argument_type"}) ? "" : "Target can't be a method";
  else
    refusal = "Target not selectable";
  if (!refusal.empty()) return refusal;
  const std::int64_t targetId = CurrentId();
  if (targetId == FItem.Id) return "Can not move or copy to a child";
  for (const std::string& ancestor : SplitString(FieldByName("__parent_ids").AsString(), ','))
    if (ancestor == std::to_string(FItem.Id)) return "Can not move or copy to a child";
  return {};
}

std::string TDataSetNodeDef::PasteItem() {
  if (std::string error = GetPasteError(); !error.empty()) return error;
  const std::int64_t targetId = CurrentId();
  const std::int64_t targetLevel = FieldByName("level").AsInteger();
  if (!GotoId(FItem.Id)) {
    GotoRecordById(targetId);
    return "Item not found";
  }
  if (FItemAction == "move") {
    Edit();
    FieldByName("parent_id").SetAsInteger(targetId);
    FieldByName("level").SetAsInteger(targetLevel + 1);
    Post();
  } else {
    CopyNode(FItem.Id, targetId);
  }
  FItemAction.clear();
  AfterTreeChange(targetId);
  return {};
}

void TDataSetNodeDef::CloneRecord() {
  const std::int64_t id = MaxId() + 1;
  std::vector<TFieldValue> values;
  for (int i = 0; i < FieldCount(); ++i) values.push_back(Fields(i).AsVariant());
  Append();
  for (int i = 1; i < FieldCount(); ++i) Fields(i).SetAsVariant(values[static_cast<std::size_t>(i)]);
  FieldByName("id").SetAsInteger(id);
  Post();
  GotoRecordById(id);
}

void TDataSetNodeDef::CopyNode(std::int64_t sourceId, std::int64_t targetId) {
  if (Filtered()) SetFiltered(false);
  if (!GotoRecordById(sourceId)) throw ERecordTableError("Node \"" + std::to_string(sourceId) + "\" not found");
  std::vector<std::int64_t> children;
  for (const TRow& row : ReadRows())
    if (Int(row.Values[fParentId]) == sourceId) children.push_back(Int(row.Values[fId]));
  GotoRecordById(sourceId);
  CloneRecord();
  const std::int64_t copyId = CurrentId();
  Edit();
  FieldByName("parent_id").SetAsInteger(targetId);
  Post();
  for (std::int64_t child : children) CopyNode(child, copyId);
}

void TDataSetNodeDef::DeleteNode() {
  const std::int64_t id = CurrentId();
  const std::int64_t parent = FieldByName("parent_id").AsInteger();
  std::vector<TRow> rows = ReadRows();
  std::vector<TRow> kept;
  const std::string idText = std::to_string(id);
  for (TRow& row : rows) {
    if (Int(row.Values[fId]) == id) continue;
    bool below = false;
    for (const std::string& a : SplitString(Text(row.Values[fParentIds]), ','))
      if (a == idText) below = true;
    if (!below) kept.push_back(std::move(row));
  }
  WriteRows(kept);
  AfterTreeChange(parent);
}

std::string TDataSetNodeDef::DeleteNodeKeepChilds() {
  if (FieldByName("node_type").AsString() != "dir") return "Only dir node can be deleted and keeping children";
  const std::int64_t id = CurrentId();
  const std::int64_t parent = FieldByName("parent_id").AsInteger();
  std::vector<TRow> rows = ReadRows();
  std::set<std::string> siblingNames;
  for (const TRow& row : rows)
    if (Int(row.Values[fParentId]) == parent && Int(row.Values[fId]) != id)
      siblingNames.insert(Text(row.Values[fName]));
  for (const TRow& row : rows)
    if (Int(row.Values[fParentId]) == id && siblingNames.count(Text(row.Values[fName])) > 0) {
      GotoRecordById(id);
      return "Rename \"" + Text(row.Values[fName]) +
             "\" before deleting, another node with this names exists on the parent level.";
    }
  std::vector<TRow> kept;
  for (TRow& row : rows) {
    if (Int(row.Values[fId]) == id) continue;
    if (Int(row.Values[fParentId]) == id) {
      row.Values[fParentId] = parent;
      row.Values[fLevel] = Int(row.Values[fLevel]) - 1;
    }
    kept.push_back(std::move(row));
  }
  WriteRows(kept);
  AfterTreeChange(parent);
  return {};
}

void TDataSetNodeDef::MoveNodeOneUp() {
  const std::int64_t id = CurrentId();
  const std::int64_t parent = FieldByName("parent_id").AsInteger();
  if (parent <= 1) return;
  const std::int64_t grandParent = GetParentId(parent);
  GotoRecordById(id);
  Edit();
  FieldByName("parent_id").SetAsInteger(grandParent);
  Post();
  AfterTreeChange(grandParent);
}

// --- parameters and values --------------------------------------------------------------------

TDataSetNodeParam::TDataSetNodeParam() : TDataSetBase("DataSetParam") {
  static constexpr TFieldSpec kFields[] = {
      {"id", ftAutoInc, 0},
      {"name", ftString, 255},
      {"description", ftString, 255},
      {"min_char_count", ftInteger, 0},
      {"max_char_count", ftInteger, 0},
      {"use_values", ftBoolean, 0},
      {"values", ftMemo, 0},
  };
  AddFieldSpecs(FieldDefs(), kFields);
  CreateDataSet();
}

TDataSetNodeValue::TDataSetNodeValue() : TDataSetBase("DataSetValue") {
  static constexpr TFieldSpec kFields[] = {
      {"id", ftAutoInc, 0},    {"file_id", ftInteger, 0}, {"param_name", ftString, 255},
      {"name", ftString, 255}, {"value", ftString, 255},
  };
  AddFieldSpecs(FieldDefs(), kFields);
  CreateDataSet();
}

void TNodeParamList::Add(std::string name, bool useValues, std::vector<std::string> values) {
  FItems.push_back({std::move(name), useValues, std::move(values)});
}

const TNodeParam* TNodeParamList::GetByName(std::string_view name) const {
  for (const TNodeParam& p : FItems)
    if (p.Name == name) return &p;
  return nullptr;
}

bool TIdToParentIdList::Add(std::int64_t id, std::int64_t parentId) { return FMap.emplace(id, parentId).second; }

std::int64_t TIdToParentIdList::GetParentId(std::int64_t id) const {
  auto it = FMap.find(id);
  return it == FMap.end() ? -1 : it->second;
}

std::vector<std::int64_t> TIdToParentIdList::GetParentIds(std::int64_t id) const {
  std::vector<std::int64_t> list{id};
  std::set<std::int64_t> seen{id};
  for (auto it = FMap.find(id); it != FMap.end() && seen.insert(it->second).second; it = FMap.find(it->second))
    list.push_back(it->second);
  return list;
}

TNodeParamList MakeNodeParamList(TRecordTable& params) {
  TNodeParamList list;
  const bool filtered = params.Filtered();
  if (filtered) params.SetFiltered(false);
  const TBookmark mark = params.GetBookmark();
  for (params.First(); !params.Eof(); params.Next()) {
    std::vector<std::string> values;
    std::string piece;
    for (char c : params.FieldByName("values").AsString() + "\n") {
      if (c == ',' || c == '\r' || c == '\n') {
        piece = tavik_trim(piece);
        if (!piece.empty()) values.push_back(piece);
        piece.clear();
      } else {
        piece += c;
      }
    }
    list.Add(params.FieldByName("name").AsString(), params.FieldByName("use_values").AsBoolean(), std::move(values));
  }
  if (filtered) params.SetFiltered(true);
  if (!mark.IsEmpty()) params.GotoBookmark(mark);
  return list;
}

}  // namespace vintrel
