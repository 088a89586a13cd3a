#pragma once
// The project's node structure: the tree of node definitions (which directories, files, types
// and members the project should have, named by templates), the name parameters those
// templates use, and the values captured while names are matched. Also the small helper lists
// of the matching and the tree operations of the structure editor (add, cut/copy and paste,
// delete with or without the children, move up, sort) with the fields derived from the tree.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "snapshot/DataSets.h"

namespace vintrel {

/// Definitions nest at most this many levels deep (the root is level 1). Deeper ones are left
/// out of the tree and reported by the definition check.
constexpr std::int64_t kMaxNodeDefLevel = 100;

/// The node types in their sibling order ("dir" first, "extends" last).
const std::vector<std::string>& NodeTypes();
/// Position of a node type in NodeTypes(), -1 for an unknown word.
int NodeTypeOrder(std::string_view nodeType);

/// The pending cut or copy of the definition table.
struct TDataSetNodeDefItem {
  std::int64_t Id = 0;
  std::string NodeType;
  std::vector<std::string> ParentIds;  ///< its `__parent_ids` split at ","
};

/// What is wrong with definitions the tree leaves out, told on the definition of the tree they
/// hang from (the root for definitions that never reach it).
struct TNodeDefLeftOut {
  std::int64_t AnchorId = 0;
  std::string Message;
};

/// Node definitions ("DataSetFileDef"): the fields shared with the snapshot's node table plus
/// the definition's own. The root has id 1, type "dir", name "root" and parent 0.
///
/// The table holds the tree: definitions that reach the root, of a known type, at most
/// kMaxNodeDefLevel levels deep. Any other definition (a parent chain that loops, an unknown
/// type, nesting too deep) is left out of the table with its subtree but kept as it was read,
/// so that saving writes it back and a later change of the tree (moving a branch up) can take
/// it in again; LeftOut() says what is wrong with them.
class TDataSetNodeDef : public TDataSetBase {
 public:
  TDataSetNodeDef();

  /// Appends a definition under `parentId`; returns its id (the greatest id, at least 1, + 1).
  /// Under a definition at the deepest level it is left out of the tree (see LeftOut()).
  std::int64_t AddNodeDef(const std::string& nodeType, std::int64_t parentId, const std::string& name);
  /// Goes to the definition with that id (filter off); false when there is none.
  bool GotoId(std::int64_t id);
  /// Goes to the definition with that id using the filter as it is; false when not visible.
  bool GotoRecordById(std::int64_t id);
  /// Parent of the definition, 0 when it does not exist. The cursor is kept.
  std::int64_t GetParentId(std::int64_t id);
  /// Ancestor ids, nearest first, ending with 0. The cursor is kept.
  std::vector<std::int64_t> GetParentIds(std::int64_t id);

  /// Derived fields: `__parent_ids` and `level`; `__code_rules_id`; `__accept_all`.
  void SetParentIds();
  void SetCodeRuleIds();
  void SetAcceptAll();
  /// Pre-order from the root, siblings by type order then name; renumbers `sequence` and
  /// orders the table by it. Definitions not reachable from the root or of an unknown type
  /// are dropped.
  void SortDataSet();
  /// Drops what the sort drops, then sets every derived field and sorts (after a load).
  void RefreshTree();

  /// The definitions left out of the tree, each as its field values in field order.
  const std::vector<std::vector<TFieldValue>>& LeftOutRows() const { return FLeftOutRows; }
  /// One message per definition of the tree that left-out definitions hang from.
  const std::vector<TNodeDefLeftOut>& LeftOut() const { return FLeftOut; }
  /// Forgets the left-out definitions (before the table is filled anew).
  void ClearLeftOut();

  /// The current definition becomes the pending item of a cut ("move") or copy.
  void SetMoveItem();
  void SetCopyItem();
  bool CanPaste();
  /// Why the pending item cannot be pasted under the current definition; empty when it can.
  /// Besides the type rules and the cycle check, the item's subtree must fit below
  /// kMaxNodeDefLevel.
  std::string GetPasteError();
  /// Pastes the pending item under the current definition; the message of a refusal.
  std::string PasteItem();
  /// Copies the definition `sourceId` and its subtree under `targetId`. A missing source
  /// raises ERecordTableError "Node \"<id>\" not found".
  void CopyNode(std::int64_t sourceId, std::int64_t targetId);
  /// Appends a copy of the current definition with a new id; the copy is current.
  void CloneRecord();
  /// Deletes the current definition with its subtree; the parent becomes current.
  void DeleteNode();
  /// Deletes the current "dir" definition and hangs its children under its parent.
  std::string DeleteNodeKeepChilds();
  /// Hangs the current definition under its grandparent (nothing under the root).
  void MoveNodeOneUp();

 private:
  struct TRow {
    std::vector<TFieldValue> Values;
  };
  std::vector<TRow> ReadRows();
  void WriteRows(const std::vector<TRow>& rows);
  void AfterTreeChange(std::int64_t currentId);
  /// The rows of the tree in pre-order with their sequence; the others (and those left out
  /// before) become the left-out rows.
  std::vector<TRow> SortRows(std::vector<TRow>& rows);
  std::int64_t CurrentId() const;
  std::int64_t MaxId();

  /// "move" after a cut, "copy" after a copy, empty when nothing is pending.
  std::string FItemAction;
  TDataSetNodeDefItem FItem;
  std::vector<std::vector<TFieldValue>> FLeftOutRows;
  std::vector<TNodeDefLeftOut> FLeftOut;
};

/// Name parameters ("DataSetParam"): `id`, `name`, `description`, `min_char_count`,
/// `max_char_count`, `use_values`, `values` (one per line).
class TDataSetNodeParam : public TDataSetBase {
 public:
  TDataSetNodeParam();
};

/// Values captured while names were matched ("DataSetValue"): `id`, `file_id` (the node whose
/// name captured it), `param_name`, `name`, `value`.
class TDataSetNodeValue : public TDataSetBase {
 public:
  TDataSetNodeValue();
};

/// A parameter as the matcher sees it.
struct TNodeParam {
  std::string Name;
  bool UseValues = false;
  std::vector<std::string> Values;
};

class TNodeParamList {
 public:
  void Add(std::string name, bool useValues, std::vector<std::string> values);
  const TNodeParam& Get(int index) const { return FItems.at(static_cast<std::size_t>(index)); }
  int GetCount() const { return static_cast<int>(FItems.size()); }
  /// The first parameter with exactly that name, nullptr when there is none.
  const TNodeParam* GetByName(std::string_view name) const;

 private:
  std::vector<TNodeParam> FItems;
};

/// A value a name captured for a parameter.
struct TNodeValue {
  std::string ParamName;
  std::string Value;
};

class TNodeValueList {
 public:
  void Add(std::string paramName, std::string value) { FItems.push_back({std::move(paramName), std::move(value)}); }
  const TNodeValue& Get(int index) const { return FItems.at(static_cast<std::size_t>(index)); }
  int GetCount() const { return static_cast<int>(FItems.size()); }
  void Clear() { FItems.clear(); }

 private:
  std::vector<TNodeValue> FItems;
};

/// Map from id to parent id.
class TIdToParentIdList {
 public:
  /// False (nothing added) when the id is there already.
  bool Add(std::int64_t id, std::int64_t parentId);
  /// -1 for an id that is not in the map.
  std::int64_t GetParentId(std::int64_t id) const;
  bool HasId(std::int64_t id) const { return FMap.count(id) > 0; }
  /// The id itself, then its parent, grandparent and so on while the ids are known.
  std::vector<std::int64_t> GetParentIds(std::int64_t id) const;

 private:
  std::map<std::int64_t, std::int64_t> FMap;
};

/// The parameter table as a matcher's list: `values` split at "," and line breaks, empty
/// pieces dropped.
TNodeParamList MakeNodeParamList(TRecordTable& params);

}  // namespace vintrel
