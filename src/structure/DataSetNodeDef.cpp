/*
 * Keeps a table of node definitions as a tree joined by parent_id, plus tables and lists for node
 * parameters and values. Each tree operation reads every row into a copy, works on a TTree view of
 * that copy, and writes all rows back. AfterTreeChange then sorts the kept rows into pre-order
 * (the sequence field) and fills the derived fields `__parent_ids`, level, `__code_rules_id` and
 * `__accept_all`. Rows that do not fit the tree are set aside in FLeftOutRows, with reports in
 * FLeftOut, and join the next sort again. Paste needs SetMoveItem or SetCopyItem on the item's row
 * first; GetPasteError and PasteItem then work on the current row as the target.
 */
#include "structure/DataSetNodeDef.h"

#include <algorithm>
#include <cctype>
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
  // These positions index TRow values, which ReadRows fills in field order, so they hold only
  // while the fields are created in kNodeDefFields order; fields the tree work does not use have
  // no name here.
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

// A double is cut toward zero, a bool gives 1 or 0, and a string or empty value gives 0, so a row
// without an id reads as id 0.
std::int64_t Int(const TFieldValue& v) {
  if (const auto* i = std::get_if<std::int64_t>(&v)) return *i;
  if (const auto* d = std::get_if<double>(&v)) return static_cast<std::int64_t>(*d);
  if (const auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
  return 0;
}
// Any value that is not a string, a number included, reads as the empty string.
std::string Text(const TFieldValue& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  return {};
}

// Each separator ends a piece, so "1,,2" gives "1", "", "2" and "1," gives "1", ""; empty text
// gives no parts at all.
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

// {5, 1, 0} becomes "5,1,0"; an empty list becomes the empty string.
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
  // The filter goes off before the operation so that it sees every row; the state and row are
  // saved first so the destructor can restore them.
  explicit TViewGuard(TRecordTable& table)
      : FTable(table), FFiltered(table.Filtered()), FBookmark(table.GetBookmark()) {
    if (FFiltered) FTable.SetFiltered(false);
  }
  // The filter goes back on before the saved row is sought; an empty bookmark leaves the cursor
  // wherever the operation put it.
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

// The order of this list is the sibling order the sort uses, and a type missing from it counts as
// unknown, so its rows and their subtrees are left out of the tree.
const std::vector<std::string>& NodeTypes() {
  static const std::vector<std::string> kTypes = {"dir",       "file",          "doc",         "function", "class",
                                                  "interface", "enum",          "trait",       "method",   "property",
                                                  "argument",  "argument_type", "result_type", "extends"};
  return kTypes;
}

// Linear search: "dir" gives 0, "class" 4, "extends" 13, and any other text gives -1.
int NodeTypeOrder(std::string_view nodeType) {
  const auto& types = NodeTypes();
  for (std::size_t i = 0; i < types.size(); ++i)
    if (types[i] == nodeType) return static_cast<int>(i);
  return -1;
}

// --- the definition table ---------------------------------------------------------------------

TDataSetNodeDef::TDataSetNodeDef() : TDataSetBase("DataSetFileDef") {
  // The index on sequence shows the rows in the pre-order position that SortRows writes.
  AddFieldSpecs(FieldDefs(), kNodeDefFields);
  CreateDataSet();
  SetIndexFieldNames("sequence");
}

// 0 when RecNo is not positive; callers pass it on, and GotoRecordById(0) then fails, so they fall
// back to First().
std::int64_t TDataSetNodeDef::CurrentId() const { return RecNo() > 0 ? FieldByName("id").AsInteger() : 0; }

// Values are taken with AsVariant in field order, so position k holds field k.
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

// The whole content is replaced, so every row must carry at least FieldCount values; the cursor
// ends on the last row appended, and callers move it afterwards.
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
  // Pointers into the caller's row values: changes made through them change the caller's rows, so
  // the row vector must neither grow nor be freed while the tree is used.
  std::vector<std::vector<TFieldValue>*> Rows;
  // emplace keeps the first position when two rows share an id.
  std::map<std::int64_t, std::size_t> ById;

  template <class TRows>
  explicit TTree(TRows& rows) {
    for (auto& r : rows) Rows.push_back(&r.Values);
    Reindex();
  }
  // Must run again whenever Rows changes.
  void Reindex() {
    ById.clear();
    for (std::size_t i = 0; i < Rows.size(); ++i) ById.emplace(Int((*Rows[i])[fId]), i);
  }
  std::int64_t Id(std::size_t i) const { return Int((*Rows[i])[fId]); }
  std::int64_t Parent(std::size_t i) const { return Int((*Rows[i])[fParentId]); }
  /// The parent, grandparent and so on, then 0. The walk takes at most kMaxNodeDefLevel
  /// steps: the table's tree is no deeper, and a table in the middle of a change (a parent
  /// link that loops) still gives an end.
  std::vector<std::int64_t> Ancestors(std::int64_t id) const {
    // With rows 1 (parent 0), 5 (parent 1) and 9 (parent 5), Ancestors(9) gives {5, 1, 0},
    // Ancestors(1) gives {0}, and an id with no row also gives {0}.
    std::vector<std::int64_t> list;
    auto it = ById.find(id);
    std::int64_t parent = it == ById.end() ? 0 : Parent(it->second);
    while (parent > 0 && parent != id && static_cast<std::int64_t>(list.size()) < kMaxNodeDefLevel) {
      auto p = ById.find(parent);
      if (p == ById.end()) break;
      list.push_back(parent);
      parent = Parent(p->second);
    }
    list.push_back(0);
    return list;
  }
  // Level is the length of the ancestor list, so in the example above row 9 gets level 3 and row 5
  // level 2; id 1 gets level 1 whatever its parent link says.
  void SetParentIds() {
    for (std::size_t i = 0; i < Rows.size(); ++i) {
      const std::vector<std::int64_t> list = Ancestors(Id(i));
      (*Rows[i])[fParentIds] = JoinIds(list);
      (*Rows[i])[fLevel] = Id(i) == 1 ? std::int64_t{1} : static_cast<std::int64_t>(list.size());
    }
  }
  // `before` keeps every row's own value as read, so the -1 written to rows that are not dir or
  // file does not change what later rows inherit.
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
      // A dir or file with its own value keeps it; with -1 it takes the first ancestor's own value
      // that is not -1. Dir 5 with 7 above file 9 with -1 gives 9 the derived value 7, and with no
      // such ancestor it stays -1.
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
  // operator[] yields 0 for ids that no row names as a parent, so the flag is true for exactly the
  // rows without child rows.
  void SetAcceptAll() {
    std::map<std::int64_t, int> children;
    for (std::size_t i = 0; i < Rows.size(); ++i) ++children[Parent(i)];
    for (std::size_t i = 0; i < Rows.size(); ++i) (*Rows[i])[fAcceptAll] = children[Id(i)] == 0;
  }
  /// Positions of the rows of each parent id, in row order.
  std::map<std::int64_t, std::vector<std::size_t>> Children() const {
    std::map<std::int64_t, std::vector<std::size_t>> kids;
    // Rows whose parent id has no row still get an entry under that id.
    for (std::size_t i = 0; i < Rows.size(); ++i) kids[Parent(i)].push_back(i);
    return kids;
  }
  /// Pre-order positions from the root, at most kMaxNodeDefLevel levels deep; siblings by
  /// type order, then name. Rows of an unknown type are left out with their subtrees.
  std::vector<std::size_t> PreOrder() const {
    // Rows of an unknown type are never listed as children, and neither is id 1, so the root can
    // never be reached again through a parent link.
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
    // With no row of id 1, or a root of unknown type, the order is empty and every row ends up
    // left out.
    if (root == ById.end() || NodeTypeOrder(Text((*Rows[root->second])[fNodeType])) < 0) return order;
    // Marks each position once; two rows sharing an id would otherwise push the same children
    // twice.
    std::vector<char> seen(Rows.size(), 0);
    std::vector<std::pair<std::size_t, std::int64_t>> stack{{root->second, 1}};  // position, level
    while (!stack.empty()) {
      const auto [i, level] = stack.back();
      stack.pop_back();
      if (seen[i]) continue;
      seen[i] = 1;
      order.push_back(i);
      auto k = kids.find(Id(i));
      // Children of a row at level kMaxNodeDefLevel are not pushed; they stay out of the order and
      // SplitTree reports them as too deep.
      if (k == kids.end() || level >= kMaxNodeDefLevel) continue;
      // Pushed in reverse, so the first child in sorted order is popped first.
      for (auto c = k->second.rbegin(); c != k->second.rend(); ++c) stack.emplace_back(*c, level + 1);
    }
    return order;
  }
};

// Count(1, "definition", "definitions") gives "1 definition"; with 3 it gives "3 definitions".
std::string Count(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

/// The rows split into the tree (pre-order) and the rows left out of it, with what is wrong
/// with the latter. Rows whose parent chain ends at an id that is not there are dropped: their
/// ancestor was deleted.
struct TTreeSplit {
  std::vector<std::size_t> Kept;
  std::vector<std::size_t> LeftOut;
  std::vector<TNodeDefLeftOut> Reports;
};

// Every row is kept, set under a kept row (sUnder), found never to reach the root (sNoRoot: a
// parent id of 0 or less, or a loop), or dropped (sGone: its chain ends at an id with no row).
// Only sUnder and sNoRoot rows go to LeftOut; sGone rows appear in neither list.
TTreeSplit SplitTree(const TTree& tree) {
  TTreeSplit split;
  split.Kept = tree.PreOrder();
  const std::size_t n = tree.Rows.size();
  enum : char { sOpen, sWalking, sKept, sNoRoot, sUnder, sGone };
  std::vector<char> state(n, sOpen);
  // For sUnder: the left-out row just below the nearest kept ancestor.
  std::vector<std::size_t> top(n, n);
  for (std::size_t i : split.Kept) state[i] = sKept;
  std::vector<std::int64_t> loopIds;
  std::vector<std::size_t> path;
  for (std::size_t i = 0; i < n; ++i) {
    if (state[i] != sOpen) continue;
    // Up the parent chain until a row whose fate is known; iterative, each row walked once.
    path.clear();
    char result = sGone;
    std::size_t resultTop = n;
    // Each row on the path is marked sWalking, so meeting a sWalking row again means this walk has
    // run into a loop.
    for (std::size_t j = i;;) {
      if (state[j] == sWalking) {
        result = sNoRoot;
        // Only the path from the first visit of j onward is taken, the loop itself without the
        // rows leading into it: with path [a, b, c] and c's parent b, the ids of b and c are
        // recorded.
        for (auto k = std::find(path.begin(), path.end(), j); k != path.end(); ++k) loopIds.push_back(tree.Id(*k));
        break;
      }
      if (state[j] != sOpen) {
        // A row already settled passes its state on. A kept row makes this path sUnder, and
        // path.back() is the row just below it, which becomes the top; the path is never empty
        // here because row i itself was open.
        result = state[j] == sKept ? static_cast<char>(sUnder) : state[j];
        resultTop = state[j] == sKept ? path.back() : top[j];
        break;
      }
      state[j] = sWalking;
      path.push_back(j);
      const std::int64_t parent = tree.Parent(j);
      // Covers top-level rows other than the root, and also a root of unknown type, whose parent
      // is 0.
      if (parent <= 0) {
        result = sNoRoot;
        break;
      }
      auto p = tree.ById.find(parent);
      if (p == tree.ById.end()) break;
      j = p->second;
    }
    for (std::size_t k : path) {
      state[k] = result;
      top[k] = resultTop;
    }
  }
  // Per anchor (the kept parent of a left-out subtree): rows too deep, subtrees of unknown type.
  std::map<std::int64_t, std::size_t> deepBelow;
  std::map<std::int64_t, std::vector<std::size_t>> unknownTops;
  std::map<std::size_t, std::size_t> sizeOfTop;
  std::vector<std::int64_t> anchorOrder;
  std::size_t noRoot = 0;
  // Example: kept root 1, row 20 of type "macro" under it and row 21 under 20. Both get top 20 and
  // anchor 1, sizeOfTop[20] reaches 2, and the report reads "the child definition ... has the
  // unknown type "macro" and is left out with 1 definition below it".
  for (std::size_t i = 0; i < n; ++i) {
    if (state[i] == sNoRoot) {
      ++noRoot;
    } else if (state[i] == sUnder) {
      const std::size_t t = top[i];
      const std::int64_t anchor = tree.Parent(t);
      // Anchors are reported in the order their first left-out row appears in the table.
      if (!deepBelow.count(anchor) && !unknownTops.count(anchor)) anchorOrder.push_back(anchor);
      // Tops are split by type: an unknown type is reported by name, and every row under a top of
      // known type only adds to the anchor's too-deep count.
      if (NodeTypeOrder(Text((*tree.Rows[t])[fNodeType])) < 0) {
        // sizeOfTop counts the subtree's left-out rows, its top included, and the first of them
        // registers the top, so each top is listed once and has sizeOfTop - 1 rows below it.
        if (sizeOfTop[t]++ == 0) unknownTops[anchor].push_back(t);
      } else {
        ++deepBelow[anchor];
      }
    } else {
      continue;
    }
    split.LeftOut.push_back(i);
  }
  for (std::int64_t anchor : anchorOrder) {
    std::string message;
    auto deep = deepBelow.find(anchor);
    if (deep != deepBelow.end())
      message = "Definitions nest at most " + std::to_string(kMaxNodeDefLevel) + " levels deep: " +
                (deep->second == 1 ? std::string("the definition below this one is")
                                   : "the " + std::to_string(deep->second) + " definitions below this one are") +
                " left out";
    auto unknown = unknownTops.find(anchor);
    if (unknown != unknownTops.end())
      for (std::size_t t : unknown->second) {
        const std::size_t below = sizeOfTop[t] - 1;
        if (!message.empty()) message += "; ";
        message += "the child definition \"" + Text((*tree.Rows[t])[fName]) + "\" has the unknown type \"" +
                   Text((*tree.Rows[t])[fNodeType]) + "\" and is left out" +
                   (below > 0 ? " with " + Count(below, "definition", "definitions") + " below it" : "");
      }
    // Each message piece starts in lower case, so only the first letter of the whole text is
    // raised.
    if (!message.empty()) message[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(message[0])));
    split.Reports.push_back({anchor, message});
  }
  if (noRoot > 0) {
    std::string message = Count(noRoot, "definition never reaches", "definitions never reach") + " the root";
    if (!loopIds.empty()) {
      std::sort(loopIds.begin(), loopIds.end());
      std::string ids;
      // At most the five smallest loop ids are listed: {9, 4, 7, 3, 8, 2} gives "2, 3, 4, 7, 8,
      // ...".
      for (std::size_t k = 0; k < loopIds.size() && k < 5; ++k) ids += (k ? ", " : "") + std::to_string(loopIds[k]);
      if (loopIds.size() > 5) ids += ", ...";
      message += ": the parent links loop (ids " + ids + ")";
    }
    message += "; left out";
    // The no-root report hangs on the root id 1 when a row with that id exists, otherwise on 0.
    split.Reports.push_back({tree.ById.count(1) ? std::int64_t{1} : std::int64_t{0}, message});
  }
  return split;
}

}  // namespace

std::vector<TDataSetNodeDef::TRow> TDataSetNodeDef::SortRows(std::vector<TRow>& rows) {
  // The rows left out before take part again: a change of the tree may have made room for them.
  for (std::vector<TFieldValue>& values : FLeftOutRows) rows.push_back({std::move(values)});
  FLeftOutRows.clear();
  // The tree is built only after the left-out rows are appended, because push_back may move the
  // vector's storage and leave the tree's pointers dangling.
  TTree tree(rows);
  TTreeSplit split = SplitTree(tree);
  std::vector<TRow> sorted;
  sorted.reserve(split.Kept.size());
  std::int64_t sequence = 0;
  for (std::size_t i : split.Kept) {
    TRow row = rows[i];
    // Sequence counts from 1 in pre-order, which is the order the index on sequence shows.
    row.Values[fSequence] = ++sequence;
    sorted.push_back(std::move(row));
  }
  // The left-out values are moved out of `rows`, so callers must not read those entries
  // afterwards; sGone rows go nowhere and are lost at this point.
  for (std::size_t i : split.LeftOut) FLeftOutRows.push_back(std::move(rows[i].Values));
  FLeftOut = std::move(split.Reports);
  return sorted;
}

// The rows set aside are dropped for good; no step writes them back to the table.
void TDataSetNodeDef::ClearLeftOut() {
  FLeftOutRows.clear();
  FLeftOut.clear();
}

void TDataSetNodeDef::AfterTreeChange(std::int64_t currentId) {
  // Definitions that the sort leaves out (unreachable, of an unknown type, too deep) go first,
  // so that the derived fields, the accept-all flag above all, see only the definitions that
  // stay.
  std::vector<TRow> rows = ReadRows();
  std::vector<TRow> sorted = SortRows(rows);
  // A new tree over `sorted`, because the earlier one pointed into `rows`; the derived fields are
  // filled in before the rows are written.
  TTree tree(sorted);
  tree.SetParentIds();
  tree.SetCodeRuleIds();
  tree.SetAcceptAll();
  WriteRows(sorted);
  SetIndexFieldNames("sequence");
  if (!GotoRecordById(currentId)) First();
}

void TDataSetNodeDef::RefreshTree() { AfterTreeChange(CurrentId()); }

// ReadRows keeps the cursor, so it stays on the same row.
std::int64_t TDataSetNodeDef::MaxId() {
  std::int64_t max = 0;
  for (const TRow& row : ReadRows()) max = std::max(max, Int(row.Values[fId]));
  // The left-out definitions keep their ids: a new one must not take one of them.
  for (const std::vector<TFieldValue>& values : FLeftOutRows) max = std::max(max, Int(values[fId]));
  return max;
}

std::int64_t TDataSetNodeDef::AddNodeDef(const std::string& nodeType, std::int64_t parentId, const std::string& name) {
  // New ids start at 2, because id 1 is the root's; an empty table gives 2, and with MaxId 40 the
  // new id is 41.
  const std::int64_t id = std::max<std::int64_t>(MaxId(), 1) + 1;
  std::int64_t parentLevel = 0;
  {
    TViewGuard guard(*this);
    // A parent that is not found leaves level 1. A parent id with no row puts the new row on a
    // chain that ends at a missing id, and the sort that follows drops it.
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

// Unlike GotoRecordById, this scans with the filter switched off and leaves it off; when nothing
// matches, the cursor is left at Eof.
bool TDataSetNodeDef::GotoId(std::int64_t id) {
  if (Filtered()) SetFiltered(false);
  for (First(); !Eof(); Next())
    if (FieldByName("id").AsInteger() == id) return true;
  return false;
}

bool TDataSetNodeDef::GotoRecordById(std::int64_t id) { return Locate("id", {id}); }

// 0 when the id has no row; the guard puts the cursor back.
std::int64_t TDataSetNodeDef::GetParentId(std::int64_t id) {
  TViewGuard guard(*this);
  return Locate("id", {id}) ? FieldByName("parent_id").AsInteger() : 0;
}

// Built from the parent links, not from `__parent_ids`, and ends with 0 as in TTree::Ancestors.
std::vector<std::int64_t> TDataSetNodeDef::GetParentIds(std::int64_t id) {
  std::vector<TRow> rows = ReadRows();
  TViewGuard guard(*this);
  return TTree(rows).Ancestors(id);
}

// This setter and the two below each recompute one derived field over all rows without sorting,
// then return to the row that was current.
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

// The filter is switched off and stays off; rows that do not fit go to FLeftOutRows, as in
// AfterTreeChange.
void TDataSetNodeDef::SortDataSet() {
  if (Filtered()) SetFiltered(false);
  const std::int64_t current = CurrentId();
  std::vector<TRow> rows = ReadRows();
  WriteRows(SortRows(rows));
  SetIndexFieldNames("sequence");
  if (!GotoRecordById(current)) First();
}

void TDataSetNodeDef::SetMoveItem() {
  // Taken from the current row, so the item's row must be current when this is called.
  FItem = {CurrentId(), FieldByName("node_type").AsString(), SplitString(FieldByName("__parent_ids").AsString(), ',')};
  FItemAction = "move";
}

void TDataSetNodeDef::SetCopyItem() {
  SetMoveItem();
  FItemAction = "copy";
}

bool TDataSetNodeDef::CanPaste() { return GetPasteError().empty(); }

// The checks run in order: an action must be set, the target's type must take the item's type, the
// target must be neither the item nor below it, and the item's subtree must fit below the target's
// level. The current row is the target.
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
  const std::int64_t targetLevel = FieldByName("level").AsInteger();
  if (targetId == FItem.Id) return "Can not move or copy to a child";
  // The ancestors from the parent links: `__parent_ids` is cut at its field size.
  std::vector<TRow> rows = ReadRows();
  TTree tree(rows);
  for (std::int64_t ancestor : tree.Ancestors(targetId))
    if (ancestor == FItem.Id) return "Can not move or copy to a child";
  // The item's subtree, one level per round, must fit below the target.
  const auto kids = tree.Children();
  std::int64_t height = 0;
  // Height counts the levels of the item's subtree: a leaf gives 1, and an item with children
  // gives 2. The cap on height also ends the count when the parent links loop.
  for (std::vector<std::int64_t> round{FItem.Id}; !round.empty() && height <= kMaxNodeDefLevel; ++height) {
    std::vector<std::int64_t> next;
    for (std::int64_t id : round)
      if (auto k = kids.find(id); k != kids.end())
        for (std::size_t c : k->second) next.push_back(tree.Id(c));
    round = std::move(next);
  }
  // Example: a target at level 3 and an item of height 2 put the copies at levels 4 and 5, so 3 +
  // 2 must not exceed kMaxNodeDefLevel.
  if (targetLevel + height > kMaxNodeDefLevel)
    return "Definitions nest at most " + std::to_string(kMaxNodeDefLevel) + " levels deep";
  return {};
}

std::string TDataSetNodeDef::PasteItem() {
  if (std::string error = GetPasteError(); !error.empty()) return error;
  // The target is read before GotoId moves the cursor to the item.
  const std::int64_t targetId = CurrentId();
  const std::int64_t targetLevel = FieldByName("level").AsInteger();
  if (!GotoId(FItem.Id)) {
    GotoRecordById(targetId);
    return "Item not found";
  }
  // A move changes only the item's own row; AfterTreeChange then recomputes the levels and derived
  // fields of its subtree.
  if (FItemAction == "move") {
    Edit();
    FieldByName("parent_id").SetAsInteger(targetId);
    FieldByName("level").SetAsInteger(targetLevel + 1);
    Post();
  } else {
    CopyNode(FItem.Id, targetId);
  }
  // Clearing the action means a second paste needs a new cut or copy.
  FItemAction.clear();
  AfterTreeChange(targetId);
  return {};
}

void TDataSetNodeDef::CloneRecord() {
  // Field 0 (id) is not copied; the clone keeps the source's parent, so it becomes a sibling. Its
  // sequence and derived fields stay as copied, because no sort or refresh follows.
  const std::int64_t id = MaxId() + 1;
  std::vector<TFieldValue> values;
  for (int i = 0; i < FieldCount(); ++i) values.push_back(Fields(i).AsVariant());
  Append();
  for (int i = 1; i < FieldCount(); ++i) Fields(i).SetAsVariant(values[static_cast<std::size_t>(i)]);
  FieldByName("id").SetAsInteger(id);
  Post();
  GotoRecordById(id);
}

// The tree is read before any copy is appended, so the copies are never walked themselves.
// Example: with MaxId 40 and source 7 with children 8 and 9, the copies get ids 41 (under the
// target), 42 (from 8) and 43 (from 9).
void TDataSetNodeDef::CopyNode(std::int64_t sourceId, std::int64_t targetId) {
  if (Filtered()) SetFiltered(false);
  // Throws when the source has no row; GotoRecordById here runs with the filter already switched
  // off.
  if (!GotoRecordById(sourceId)) throw ERecordTableError("Node \"" + std::to_string(sourceId) + "\" not found");
  // The subtree as it was before the copy, copied in pre-order (each definition before its
  // children, the children in table order) with ids counting up from the greatest one.
  std::vector<TRow> rows = ReadRows();
  TTree tree(rows);
  const auto kids = tree.Children();
  std::int64_t nextId = MaxId();
  std::int64_t firstCopy = 0;
  std::vector<std::pair<std::size_t, std::int64_t>> stack{{tree.ById.at(sourceId), targetId}};  // row, new parent
  while (!stack.empty()) {
    const auto [i, parent] = stack.back();
    stack.pop_back();
    const std::int64_t copyId = ++nextId;
    if (firstCopy == 0) firstCopy = copyId;
    Append();
    for (int f = 1; f < FieldCount(); ++f) Fields(f).SetAsVariant(rows[i].Values[static_cast<std::size_t>(f)]);
    FieldByName("id").SetAsInteger(copyId);
    FieldByName("parent_id").SetAsInteger(parent);
    Post();
    if (auto k = kids.find(tree.Id(i)); k != kids.end())
      for (auto c = k->second.rbegin(); c != k->second.rend(); ++c) stack.emplace_back(*c, copyId);
  }
  GotoRecordById(firstCopy);
}

// The subtree is collected one level per round; insert returning false stops ids that were already
// seen, so a loop in the parent links still ends.
void TDataSetNodeDef::DeleteNode() {
  const std::int64_t id = CurrentId();
  const std::int64_t parent = FieldByName("parent_id").AsInteger();
  std::vector<TRow> rows = ReadRows();
  // The subtree from the parent links (`__parent_ids` is cut at its field size).
  std::set<std::int64_t> gone{id};
  {
    TTree tree(rows);
    const auto kids = tree.Children();
    for (std::vector<std::int64_t> round{id}; !round.empty();) {
      std::vector<std::int64_t> next;
      for (std::int64_t parentId : round)
        if (auto k = kids.find(parentId); k != kids.end())
          for (std::size_t c : k->second)
            if (gone.insert(tree.Id(c)).second) next.push_back(tree.Id(c));
      round = std::move(next);
    }
  }
  std::vector<TRow> kept;
  for (TRow& row : rows)
    if (!gone.count(Int(row.Values[fId]))) kept.push_back(std::move(row));
  WriteRows(kept);
  // Set-aside rows below the deleted subtree take part in this sort again, and since their chain
  // now ends at a missing id, they are dropped.
  AfterTreeChange(parent);
}

std::string TDataSetNodeDef::DeleteNodeKeepChilds() {
  // Only a dir can go this way; any other type is refused without a change.
  if (FieldByName("node_type").AsString() != "dir") return "Only dir node can be deleted and keeping children";
  const std::int64_t id = CurrentId();
  const std::int64_t parent = FieldByName("parent_id").AsInteger();
  std::vector<TRow> rows = ReadRows();
  std::set<std::string> siblingNames;
  for (const TRow& row : rows)
    if (Int(row.Values[fParentId]) == parent && Int(row.Values[fId]) != id)
      siblingNames.insert(Text(row.Values[fName]));
  // Refused when a child's name equals the name of one of the dir's siblings, because the children
  // would then meet them under one parent; the cursor goes back to the dir.
  for (const TRow& row : rows)
    if (Int(row.Values[fParentId]) == id && siblingNames.count(Text(row.Values[fName])) > 0) {
      GotoRecordById(id);
      return "Rename \"" + Text(row.Values[fName]) +
             "\" before deleting, another node with this names exists on the parent level.";
    }
  std::vector<TRow> kept;
  for (TRow& row : rows) {
    if (Int(row.Values[fId]) == id) continue;
    // Only direct children are moved up to the dir's parent; deeper rows keep their parent links,
    // which are still valid.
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
  // Rows whose parent is the root (1) or none stay where they are.
  if (parent <= 1) return;
  // GetParentId restores the cursor, and GotoRecordById then makes sure the row being edited is
  // the moved one.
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

// Names are not checked for duplicates; GetByName returns the first match.
void TNodeParamList::Add(std::string name, bool useValues, std::vector<std::string> values) {
  FItems.push_back({std::move(name), useValues, std::move(values)});
}

const TNodeParam* TNodeParamList::GetByName(std::string_view name) const {
  for (const TNodeParam& p : FItems)
    if (p.Name == name) return &p;
  return nullptr;
}

// An id that is already there keeps its old parent, and the call returns false.
bool TIdToParentIdList::Add(std::int64_t id, std::int64_t parentId) { return FMap.emplace(id, parentId).second; }

std::int64_t TIdToParentIdList::GetParentId(std::int64_t id) const {
  auto it = FMap.find(id);
  // -1 means the id is unknown.
  return it == FMap.end() ? -1 : it->second;
}

// The id itself comes first, then its parents upward: with 5→1 and 1→0, GetParentIds(5) gives {5,
// 1, 0}. The walk stops at an id with no entry or at one already in the list, so a loop still
// ends.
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
    // The "\n" added at the end flushes the last piece. Commas and line breaks split the text,
    // each piece goes through tavik_trim, and empty pieces are dropped, so "a, b\r\n\r\nc" gives
    // a, b, c.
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
  // The filter and the current row are restored the same way TViewGuard restores them.
  if (filtered) params.SetFiltered(true);
  if (!mark.IsEmpty()) params.GotoBookmark(mark);
  return list;
}

}  // namespace vintrel
