// The node table's own operations in memory: parents, ancestor lists, paths, enclosing names,
// opening and closing subtrees, and that the caller's view survives them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "snapshot/DataSets.h"

namespace vintrel {
namespace {

// One fixture node: Id and ParentId link the rows into the drawn tree, and Level counts depth from
// 1 at the root. Type and Name go into node_type and name.
struct TNodeRow {
  int Id;
  int ParentId;
  int Level;
  const char* Type;
  const char* Name;
};

// root
// +- src                 (2)
// |  +- a.php            (3)
// |  |  +- A             (4, class)
// |  |     +- run        (5, method)
// |  |        +- $x      (6, argument)
// |  |           +- int  (7, argument_type)
// |  +- x.test.php       (8)
// |     +- I             (9, interface)
// +- lib                 (12)  - an id whose text holds "2"
//    +- b.php            (13)
//       +- T             (14, trait)
//          +- go         (15, method)
const TNodeRow kTree[] = {
    {1, 0, 1, "dir", "root"},          {2, 1, 2, "dir", "src"},         {3, 2, 3, "file", "a.php"},
    {4, 3, 4, "class", "A"},           {5, 4, 5, "method", "run"},      {6, 5, 6, "argument", "$x"},
    {7, 6, 7, "argument_type", "int"}, {8, 2, 3, "file", "x.test.php"}, {9, 8, 4, "interface", "I"},
    {12, 1, 2, "dir", "lib"},          {13, 12, 3, "file", "b.php"},    {14, 13, 4, "trait", "T"},
    {15, 14, 5, "method", "go"},
};

class DataSetNodeTest : public ::testing::Test {
 protected:
  // Every row is stored as visible, because HideChilds and ShowChilds are checked against that
  // start. SetParentIds then runs once over all rows, which fills the __parent_ids column that
  // ParentsAndAncestorLists reads back.
  void SetUp() override {
    for (const TNodeRow& row : kTree) {
      FNode.Append();
      FNode.FieldByName("id").SetAsInteger(row.Id);
      FNode.FieldByName("parent_id").SetAsInteger(row.ParentId);
      FNode.FieldByName("level").SetAsInteger(row.Level);
      FNode.FieldByName("node_type").SetAsString(row.Type);
      FNode.FieldByName("name").SetAsString(row.Name);
      FNode.FieldByName("is_visible").SetAsBoolean(true);
      FNode.Post();
    }
    FNode.SetParentIds();
  }

  // Id of the row under the cursor. Tests compare it before and after an operation to prove the
  // cursor did not move.
  std::int64_t CurrentId() const { return FNode.FieldByName("id").AsInteger(); }

  // An ASSERT inside a helper only returns from the helper. A missing id is recorded as a fatal
  // failure, but the calling test keeps running. GotoRecordById also switches filtering off, as
  // GotoRecordByIdSwitchesFilteringOff shows.
  void GoTo(int id) { ASSERT_TRUE(FNode.GotoRecordById(id)) << id; }

  // `is_visible` of a node, read from the stored rows without moving the cursor.
  bool Visible(int id) const {
    // Both field indexes are looked up once. The loop then walks the rows by physical position, so
    // it also finds rows that the current filter hides.
    const int idField = FNode.FieldByName("id").Index();
    const int visibleField = FNode.FieldByName("is_visible").Index();
    for (std::uint32_t row = 0; row < FNode.PhysicalRowCount(); ++row)
      if (FNode.CellOfRow(row, idField).Int == id) return FNode.CellOfRow(row, visibleField).Bool;
    // Reached only when no stored row carries the id. The test is marked failed and false is
    // returned so the caller's check fails as well.
    ADD_FAILURE() << "no node " << id;
    return false;
  }

  // gtest builds a new fixture object for every test, so each test starts from a freshly filled
  // table.
  TDataSetNode FNode;
};

// An ancestor list runs from the direct parent upward and always ends with 0, the root's
// parent_id. For example, node 7 gives 6,5,4,3,2,1 and then 0. __parent_ids holds the same ids
// joined by commas.
TEST_F(DataSetNodeTest, ParentsAndAncestorLists) {
  struct TCase {
    std::int64_t Id;
    std::int64_t Parent;
    std::vector<std::int64_t> Ancestors;
    std::string List;
  };
  const TCase cases[] = {
      {1, 0, {0}, "0"},
      {2, 1, {1, 0}, "1,0"},
      {7, 6, {6, 5, 4, 3, 2, 1, 0}, "6,5,4,3,2,1,0"},
      {13, 12, {12, 1, 0}, "12,1,0"},
      {99, 0, {0}, ""},  // no such node
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Id);
    EXPECT_EQ(FNode.GetParentId(c.Id), c.Parent);
    EXPECT_EQ(FNode.GetParentIds(c.Id), c.Ancestors);
    // An empty List marks an id with no row, such as 99. GetParentId still answers 0 and
    // GetParentIds answers {0}, but there is no row to move to.
    if (c.List.empty()) continue;
    GoTo(static_cast<int>(c.Id));
    EXPECT_EQ(FNode.FieldByName("__parent_ids").AsString(), c.List);
  }
}

TEST_F(DataSetNodeTest, BrokenParentChainsEnd) {
  // A parent that is missing ends the list; so does a loop.
  FNode.Append();
  FNode.FieldByName("id").SetAsInteger(20);
  FNode.FieldByName("parent_id").SetAsInteger(50);
  FNode.FieldByName("name").SetAsString("orphan");
  FNode.Post();
  FNode.Append();
  FNode.FieldByName("id").SetAsInteger(21);
  FNode.FieldByName("parent_id").SetAsInteger(22);
  FNode.FieldByName("name").SetAsString("p");
  FNode.Post();
  FNode.Append();
  FNode.FieldByName("id").SetAsInteger(22);
  FNode.FieldByName("parent_id").SetAsInteger(21);
  FNode.FieldByName("name").SetAsString("q");
  FNode.Post();
  // 50 stays in the list although no row has that id, and 0 still closes it.
  EXPECT_EQ(FNode.GetParentIds(20), (std::vector<std::int64_t>{50, 0}));
  // The walk from 21 reaches 22, whose parent is 21 again. The walk stops there and appends 0
  // instead of going round the loop.
  EXPECT_EQ(FNode.GetParentIds(21), (std::vector<std::int64_t>{22, 0}));
  FNode.SetParentIds();
  GoTo(21);
  EXPECT_EQ(FNode.FieldByName("__parent_ids").AsString(), "22,0");
  // The path joins the ancestors' names outermost first and then the node's own: q (22), then p
  // (21).
  EXPECT_EQ(FNode.GetPath(), "/q/p");
}

// Each enclosing name comes from the nearest ancestor of that kind, never from the node itself. So
// src has DirName root, a.php has no FileName, and A has no TypeName. FileName loses only its last
// extension: x.test.php gives x.test. TypeName reaches through methods and arguments, so int under
// run gives A.
TEST_F(DataSetNodeTest, PathsAndEnclosingNames) {
  struct TCase {
    int Id;
    std::string Path;
    std::string DirName;
    std::string FileName;
    std::string TypeName;
  };
  const TCase cases[] = {
      {1, "/root", "", "", ""},
      {2, "/root/src", "root", "", ""},
      {3, "/root/src/a.php", "src", "", ""},
      {4, "/root/src/a.php/A", "src", "a", ""},
      {5, "/root/src/a.php/A/run", "src", "a", "A"},
      {7, "/root/src/a.php/A/run/$x/int", "src", "a", "A"},
      {9, "/root/src/x.test.php/I", "src", "x.test", ""},
      {15, "/root/lib/b.php/T/go", "lib", "b", "T"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Id);
    GoTo(c.Id);
    EXPECT_EQ(FNode.GetPath(), c.Path);
    const TNodeData data = FNode.GetNodeData();
    EXPECT_EQ(data.Path, c.Path);
    EXPECT_EQ(data.DirName, c.DirName);
    EXPECT_EQ(data.FileName, c.FileName);
    EXPECT_EQ(data.TypeName, c.TypeName);
    // Neither GetPath nor GetNodeData may leave the cursor anywhere but the node it started on.
    EXPECT_EQ(CurrentId(), c.Id);
  }
}

TEST_F(DataSetNodeTest, LookupsKeepTheCallersView) {
  FNode.SetIndexFieldNames("name");
  FNode.SetFilter("level<=3");
  FNode.SetFiltered(true);
  // The filter level<=3 hides nodes 4 to 7, 9, 14 and 15 from the cursor, while a.php at level 3
  // stays reachable.
  ASSERT_TRUE(FNode.Locate("name", {TFieldValue{std::string("a.php")}}));
  const int recNo = FNode.RecNo();
  // The path of a.php needs src and root; GetParentIds of a hidden node needs hidden rows.
  EXPECT_EQ(FNode.GetPath(), "/root/src/a.php");
  EXPECT_EQ(FNode.GetParentIds(7), (std::vector<std::int64_t>{6, 5, 4, 3, 2, 1, 0}));
  EXPECT_EQ(FNode.GetParentId(6), 5);
  EXPECT_EQ(FNode.GetNodeData().DirName, "src");
  // Every lookup above has to restore the caller's state: the filter switch and its text, the
  // index, the record number, the current row and enabled controls.
  EXPECT_TRUE(FNode.Filtered());
  EXPECT_EQ(FNode.Filter(), "level<=3");
  EXPECT_EQ(FNode.IndexFieldNames(), "name");
  EXPECT_EQ(FNode.RecNo(), recNo);
  EXPECT_EQ(FNode.FieldByName("name").AsString(), "a.php");
  EXPECT_FALSE(FNode.ControlsDisabled());
}

// With the filter on is_visible, RecordCount counts only visible rows. Hiding node 2 clears every
// descendant, 3 through 9, and clears has_visible_childs on 2, which leaves 6 rows. ShowChilds
// then reopens only the direct children 3 and 8, which gives 6 + 2 = 8, while deeper nodes stay
// hidden.
TEST_F(DataSetNodeTest, HidingClosesTheWholeSubtreeShowingOpensOneLevel) {
  FNode.SetFilter("is_visible=true");
  FNode.SetFiltered(true);
  GoTo(2);
  // The GoTo above switched filtering off, so it is turned back on before hiding.
  FNode.SetFiltered(true);
  FNode.HideChilds();
  EXPECT_EQ(CurrentId(), 2);
  EXPECT_TRUE(FNode.Filtered());
  EXPECT_FALSE(FNode.FieldByName("has_visible_childs").AsBoolean());
  for (int id : {3, 4, 5, 6, 7, 8, 9}) EXPECT_FALSE(Visible(id)) << id;
  // Node 13 lies below 12, whose id text holds "2": it stays visible.
  for (int id : {1, 2, 12, 13, 14, 15}) EXPECT_TRUE(Visible(id)) << id;
  EXPECT_EQ(FNode.RecordCount(), 6);

  FNode.ShowChilds();
  EXPECT_EQ(CurrentId(), 2);
  EXPECT_TRUE(FNode.FieldByName("has_visible_childs").AsBoolean());
  for (int id : {3, 8}) EXPECT_TRUE(Visible(id)) << id;
  for (int id : {4, 5, 6, 7, 9}) EXPECT_FALSE(Visible(id)) << id;
  EXPECT_EQ(FNode.RecordCount(), 8);
}

// Node 15 sits at level 5, outside the filter level=1, yet the cursor can reach it because
// filtering is dropped. A failed lookup for 77 returns false and leaves the cursor on 15.
TEST_F(DataSetNodeTest, GotoRecordByIdSwitchesFilteringOff) {
  FNode.SetFilter("level=1");
  FNode.SetFiltered(true);
  EXPECT_TRUE(FNode.GotoRecordById(15));
  EXPECT_FALSE(FNode.Filtered());
  EXPECT_EQ(FNode.FieldByName("name").AsString(), "go");
  EXPECT_FALSE(FNode.GotoRecordById(77));
  EXPECT_EQ(CurrentId(), 15);
}

// With no rows, each query gives its empty answer: path "", parent 0, and an ancestor list holding
// only the closing 0. The three tree operations must return without a current row and add nothing.
TEST_F(DataSetNodeTest, EmptyTableAnswersEmpty) {
  TDataSetNode empty;
  EXPECT_EQ(empty.GetPath(), "");
  EXPECT_EQ(empty.GetNodeData().Path, "");
  EXPECT_EQ(empty.GetParentId(1), 0);
  EXPECT_EQ(empty.GetParentIds(1), (std::vector<std::int64_t>{0}));
  EXPECT_FALSE(empty.GotoRecordById(1));
  empty.ShowChilds();
  empty.HideChilds();
  empty.SetParentIds();
  EXPECT_EQ(empty.RecordCount(), 0);
}

}  // namespace
}  // namespace vintrel
