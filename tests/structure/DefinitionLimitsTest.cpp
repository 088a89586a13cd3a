// Definitions the tree cannot hold: nesting deeper than the limit (a chain of 100,000 too),
// parent links that loop or never reach the root, unknown types. They are left out of the
// table, told by the definition check on the definition they hang from, written back on save,
// and taken in again once the tree makes room for them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "structure/DataSetNodeDef.h"
#include "structure/FileDefStructureValidator.h"
#include "structure/StructureXml.h"

namespace vintrel {
namespace {

std::string Node(std::int64_t id, std::int64_t parent, const std::string& type, const std::string& name) {
  return "<node id=\"" + std::to_string(id) + "\" parent_id=\"" + std::to_string(parent) + "\" node_type=\"" + type +
         "\" name=\"" + name + "\" />\r\n";
}

/// structure.xml with the root and a chain of directories d2, d3, ... down to level `depth`.
std::string Chain(std::int64_t depth, const std::string& more = "") {
  std::string xml = "<structure><nodes>\r\n" + Node(1, 0, "dir", "root");
  for (std::int64_t id = 2; id <= depth; ++id) xml += Node(id, id - 1, "dir", "d" + std::to_string(id));
  return xml + more + "</nodes></structure>\r\n";
}

/// The node path of the chain's definition at `level`.
std::string ChainPath(std::int64_t level) {
  std::string path = "/root";
  for (std::int64_t id = 2; id <= level; ++id) path += "/d" + std::to_string(id);
  return path;
}

std::size_t NodeLines(const std::string& xml) {
  std::size_t count = 0;
  for (std::size_t at = xml.find("<node "); at != std::string::npos; at = xml.find("<node ", at + 1)) ++count;
  return count;
}

TEST(LeftOutDefinitions, ToldOnTheDefinitionTheyHangFromAndKeptOnSave) {
  const std::string limitPath = ChainPath(kMaxNodeDefLevel);
  struct TCase {
    const char* What;
    std::string Xml;
    int InTable;
    std::size_t LeftOut;
    std::vector<std::string> Errors;
  } cases[] = {
      {"one level too deep",
       Chain(kMaxNodeDefLevel + 1),
       static_cast<int>(kMaxNodeDefLevel),
       1,
       {limitPath + ": Definitions nest at most 100 levels deep: the definition below this one is left out"}},
      {"a chain of 100,000",
       Chain(100000),
       static_cast<int>(kMaxNodeDefLevel),
       100000 - kMaxNodeDefLevel,
       {limitPath + ": Definitions nest at most 100 levels deep: the 99900 definitions below this one are left out"}},
      {"parent links that loop",
       Chain(2,
             Node(3, 4, "dir", "a") + Node(4, 3, "dir", "b") + Node(5, 4, "file", "c.php") + Node(6, 6, "dir", "self")),
       2,
       4,
       {"/root: 4 definitions never reach the root: the parent links loop (ids 3, 4, 6); left out"}},
      {"an unknown type with a child",
       Chain(2, Node(3, 1, "gadget", "odd") + Node(4, 3, "dir", "under_odd") + Node(5, 2, "klass", "Typo")),
       2,
       3,
       {"/root: The child definition \"odd\" has the unknown type \"gadget\" and is left out with 1 definition below "
        "it",
        "/root/d2: The child definition \"Typo\" has the unknown type \"klass\" and is left out"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TDataSetNodeDef defs;
    TDataSetNodeParam params;
    ASSERT_EQ(StructureXmlToDataSet(c.Xml, defs, params), "");
    EXPECT_EQ(defs.RecordCount(), c.InTable);
    EXPECT_EQ(defs.LeftOutRows().size(), c.LeftOut);
    TNodeDefStructureValidator check(defs, params);
    EXPECT_FALSE(check.Execute()) << "the validation refuses to run";
    EXPECT_EQ(check.ErrorLines(), c.Errors);
    // Nothing is lost: a save writes every definition, and reading it back gives the same.
    const std::string saved = DataSetToXml(defs, params);
    EXPECT_EQ(NodeLines(saved), NodeLines(c.Xml));
    TDataSetNodeDef again;
    ASSERT_EQ(StructureXmlToDataSet(saved, again, params), "");
    EXPECT_EQ(DataSetToXml(again, params), saved);
  }
}

TEST(LeftOutDefinitions, TheTreeTakesThemInWhenThereIsRoomAndDropsThemWithTheirAncestor) {
  TDataSetNodeDef defs;
  TDataSetNodeParam params;
  const std::int64_t deepest = kMaxNodeDefLevel + 1;  // the chain's ids are its levels
  ASSERT_EQ(StructureXmlToDataSet(Chain(deepest), defs, params), "");
  ASSERT_EQ(defs.LeftOutRows().size(), 1u);
  // New definitions never take the id of a left-out one.
  EXPECT_EQ(defs.AddNodeDef("file", 1, "a.php"), deepest + 1);
  // Moving the last definition in the tree one level up makes room for the one below it.
  ASSERT_TRUE(defs.GotoRecordById(kMaxNodeDefLevel));
  defs.MoveNodeOneUp();
  EXPECT_TRUE(defs.LeftOutRows().empty());
  ASSERT_TRUE(defs.GotoRecordById(deepest));
  EXPECT_EQ(defs.FieldByName("level").AsInteger(), kMaxNodeDefLevel);
  EXPECT_TRUE(TNodeDefStructureValidator(defs, params).Execute());

  // Deleting the definition a left-out subtree hangs from deletes the subtree too.
  ASSERT_EQ(StructureXmlToDataSet(Chain(deepest + 5), defs, params), "");
  ASSERT_EQ(defs.LeftOutRows().size(), 6u);
  ASSERT_TRUE(defs.GotoRecordById(kMaxNodeDefLevel));
  defs.DeleteNode();
  EXPECT_TRUE(defs.LeftOutRows().empty());
  EXPECT_TRUE(TNodeDefStructureValidator(defs, params).Execute());
  EXPECT_EQ(NodeLines(DataSetToXml(defs, params)), static_cast<std::size_t>(kMaxNodeDefLevel - 1));
}

TEST(LeftOutDefinitions, PasteRefusesWhatWouldNestTooDeep) {
  TDataSetNodeDef defs;
  TDataSetNodeParam params;
  ASSERT_EQ(StructureXmlToDataSet(Chain(kMaxNodeDefLevel - 2), defs, params), "");
  const std::int64_t bottom = kMaxNodeDefLevel - 2;  // level 98
  const std::int64_t top = defs.AddNodeDef("dir", 1, "top");
  defs.AddNodeDef("dir", defs.AddNodeDef("dir", top, "mid"), "low");  // three levels, 2 to 4
  struct TCase {
    std::int64_t Target;
    const char* Action;
    const char* Error;
  } cases[] = {
      {bottom - 1, "copy", ""},  // levels 98 to 100
      {bottom, "copy", "Definitions nest at most 100 levels deep"},
      {bottom, "move", "Definitions nest at most 100 levels deep"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Target) + " " + c.Action);
    ASSERT_TRUE(defs.GotoRecordById(top));
    std::string(c.Action) == "copy" ? defs.SetCopyItem() : defs.SetMoveItem();
    ASSERT_TRUE(defs.GotoRecordById(c.Target));
    EXPECT_EQ(defs.GetPasteError(), c.Error);
  }
  ASSERT_TRUE(defs.GotoRecordById(bottom - 1));
  EXPECT_EQ(defs.PasteItem(), "");
  EXPECT_TRUE(defs.LeftOutRows().empty());
  EXPECT_TRUE(TNodeDefStructureValidator(defs, params).Execute());
}

}  // namespace
}  // namespace vintrel
