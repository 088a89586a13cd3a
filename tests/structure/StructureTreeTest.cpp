// The node definition tree: adding, cut/copy and paste, deleting with and without the
// children, moving up, the sibling order, and the fields derived from the tree. The tree is
// compared as an indented dump in table order.
#include <gtest/gtest.h>

#include <string>

#include "structure/DataSetNodeDef.h"
#include "structure/StructureXml.h"

namespace vintrel {
namespace {

// Each test starts from the default structure, whose only definition is the root dir with id 1, so
// the ids the tests hand out start at 2 and rise by one for each definition added.
class StructureTreeTest : public ::testing::Test {
 protected:
  void SetUp() override { SetDefaultStructure(FDefs, FParams); }

  /// One line per definition in table order: indentation by level, type, name, id, and the
  /// derived fields.
  std::string Dump() {
    // Each level adds two spaces, so the root at level 1 has none and a node at level 3 gets four.
    // The " all" mark is printed only when __accept_all is set.
    std::string text;
    for (FDefs.First(); !FDefs.Eof(); FDefs.Next()) {
      const auto s = [&](const char* f) { return FDefs.FieldByName(f).AsString(); };
      text += std::string(2 * (FDefs.FieldByName("level").AsInteger() - 1), ' ') + s("node_type") + " " + s("name") +
              " #" + s("id") + " seq=" + s("sequence") + " up=" + s("__parent_ids") +
              (FDefs.FieldByName("__accept_all").AsBoolean() ? " all" : "") + " rules=" + s("__code_rules_id") + "\n";
    }
    return text;
  }
  // Returns false when no definition has that id. The tests assert on it so that a failed move
  // never lets the next call act on the wrong record.
  bool Go(std::int64_t id) { return FDefs.GotoRecordById(id); }

  TDataSetNodeDef FDefs;
  TDataSetNodeParam FParams;
};

TEST_F(StructureTreeTest, AddSortsSiblingsByTypeThenNameAndDerivesFields) {
  // Ids follow the order of adding: src 2, b.php 3, a.php 4, README.md 5 and lib 6.
  const std::int64_t src = FDefs.AddNodeDef("dir", 1, "src");
  FDefs.AddNodeDef("file", src, "b.php");
  FDefs.AddNodeDef("file", src, "a.php");
  FDefs.AddNodeDef("doc", src, "README.md");
  const std::int64_t lib = FDefs.AddNodeDef("dir", src, "lib");
  ASSERT_TRUE(Go(lib));
  // Sets code_rules_id on lib. SetCodeRuleIds below hands it down as __code_rules_id to the file
  // under lib, while the class and the doc show -1.
  FDefs.Edit();
  FDefs.FieldByName("code_rules_id").SetAsInteger(3);
  FDefs.Post();
  // The inner AddNodeDef runs first, so the file gets 7 and the class gets 8.
  const std::int64_t cls = FDefs.AddNodeDef("class", FDefs.AddNodeDef("file", lib, "[*].php"), "[*]");
  EXPECT_EQ(cls, 8);
  FDefs.SetCodeRuleIds();
  // Under src the dir comes first, then the files by name, then the doc, whatever the order of
  // adding. sequence is renumbered in tree order, and up= lists the ancestors from the nearest one
  // down to 0. In this dump only the nodes without children carry all.
  EXPECT_EQ(Dump(),
            "dir root #1 seq=1 up=0 rules=1\n"
            "  dir src #2 seq=2 up=1,0 rules=1\n"
            "    dir lib #6 seq=3 up=2,1,0 rules=3\n"
            "      file [*].php #7 seq=4 up=6,2,1,0 rules=3\n"
            "        class [*] #8 seq=5 up=7,6,2,1,0 all rules=-1\n"
            "    file a.php #4 seq=6 up=2,1,0 all rules=1\n"
            "    file b.php #3 seq=7 up=2,1,0 all rules=1\n"
            "    doc README.md #5 seq=8 up=2,1,0 all rules=-1\n");
}

TEST_F(StructureTreeTest, PasteChecksTargetTypesAndCycles) {
  const std::int64_t src = FDefs.AddNodeDef("dir", 1, "src");
  const std::int64_t file = FDefs.AddNodeDef("file", src, "a.php");
  const std::int64_t cls = FDefs.AddNodeDef("class", file, "A");
  const std::int64_t trait = FDefs.AddNodeDef("trait", file, "T");
  const std::int64_t en = FDefs.AddNodeDef("enum", file, "E");
  const std::int64_t method = FDefs.AddNodeDef("method", cls, "run");
  const std::int64_t property = FDefs.AddNodeDef("property", cls, "x");
  ASSERT_TRUE(Go(src));
  // Nothing has been cut or copied yet.
  EXPECT_EQ(FDefs.GetPasteError(), "No cut or copy action active");
  struct TCase {
    std::int64_t Item, Target;
    const char* Error;
  } cases[] = {
      {src, file, "Target can't be a file"},
      {method, trait, ""},
      {property, en, "Target can't be a enum"},
      {file, cls, "Target can't be a class"},
      {src, src, "Can not move or copy to a child"},
      {src, FDefs.AddNodeDef("dir", src, "sub"), "Can not move or copy to a child"},
      {cls, method, "Target can't be a method"},
      {method, property, "Target not selectable"},
  };
  // The sub dir is added while the array is built, so it exists before the loop runs. Moving src
  // onto itself is refused like moving it onto its own child. Moving the method into the trait is
  // the one case allowed here.
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Item) + " -> " + std::to_string(c.Target));
    ASSERT_TRUE(Go(c.Item));
    FDefs.SetMoveItem();
    ASSERT_TRUE(Go(c.Target));
    // Only checks the target against the marked item. Nothing is pasted, so every case starts from
    // the same tree.
    EXPECT_EQ(FDefs.GetPasteError(), c.Error);
    // CanPaste is true exactly when the error text is empty.
    EXPECT_EQ(FDefs.CanPaste(), *c.Error == '\0');
  }
}

TEST_F(StructureTreeTest, CutPasteMovesTheSubtreeAndCopyPasteGivesNewIds) {
  const std::int64_t a = FDefs.AddNodeDef("dir", 1, "a");
  const std::int64_t b = FDefs.AddNodeDef("dir", 1, "b");
  const std::int64_t file = FDefs.AddNodeDef("file", a, "x.php");
  FDefs.AddNodeDef("class", file, "X");
  ASSERT_TRUE(Go(file));
  // Copies x.php with its class. The paste under b gives the copies the new ids 6 and 7 and leaves
  // the originals in a.
  FDefs.SetCopyItem();
  ASSERT_TRUE(Go(b));
  EXPECT_EQ(FDefs.PasteItem(), "");
  EXPECT_EQ(FDefs.GetPasteError(), "No cut or copy action active") << "one paste per copy";
  ASSERT_TRUE(Go(a));
  // Cutting a moves its whole subtree. a keeps id 2 and its children keep 4 and 5; only their up=
  // lists change to pass through b.
  FDefs.SetMoveItem();
  ASSERT_TRUE(Go(b));
  EXPECT_EQ(FDefs.PasteItem(), "");
  EXPECT_EQ(Dump(),
            "dir root #1 seq=1 up=0 rules=1\n"
            "  dir b #3 seq=2 up=1,0 rules=1\n"
            "    dir a #2 seq=3 up=3,1,0 rules=1\n"
            "      file x.php #4 seq=4 up=2,3,1,0 rules=1\n"
            "        class X #5 seq=5 up=4,2,3,1,0 all rules=-1\n"
            "    file x.php #6 seq=6 up=3,1,0 rules=1\n"
            "      class X #7 seq=7 up=6,3,1,0 all rules=-1\n");
  // No definition has id 99, so the copy throws instead of returning an error text.
  EXPECT_THROW(FDefs.CopyNode(99, 1), ERecordTableError);
}

TEST_F(StructureTreeTest, DeleteWithAndWithoutChildrenAndMoveUp) {
  const std::int64_t a = FDefs.AddNodeDef("dir", 1, "a");
  const std::int64_t inner = FDefs.AddNodeDef("dir", a, "inner");
  FDefs.AddNodeDef("file", inner, "i.php");
  const std::int64_t clash = FDefs.AddNodeDef("dir", a, "b");
  FDefs.AddNodeDef("dir", 1, "b");
  // Keeping the children of "a" would put a second "b" under the root.
  ASSERT_TRUE(Go(a));
  EXPECT_EQ(FDefs.DeleteNodeKeepChilds(),
            "Rename \"b\" before deleting, another node with this names exists on the parent level.");
  ASSERT_TRUE(Go(clash));
  // Removes the b under a, which leaves the root-level b (id 6) as the only b.
  FDefs.DeleteNode();
  EXPECT_EQ(FDefs.FieldByName("id").AsInteger(), a) << "the parent becomes current";
  ASSERT_TRUE(Go(inner));
  // i.php is lifted into a, where no sibling has its name.
  EXPECT_EQ(FDefs.DeleteNodeKeepChilds(), "");
  // A child of the root does not move up; a deeper one does.
  ASSERT_TRUE(Go(a));
  FDefs.MoveNodeOneUp();
  const std::int64_t deep = FDefs.AddNodeDef("dir", a, "deep");
  ASSERT_TRUE(Go(deep));
  // Moving one up goes one level up: deep leaves a and becomes a child of the root, placed after b
  // by name.
  FDefs.MoveNodeOneUp();
  EXPECT_EQ(Dump(),
            "dir root #1 seq=1 up=0 rules=1\n"
            "  dir a #2 seq=2 up=1,0 rules=1\n"
            "    file i.php #4 seq=3 up=2,1,0 all rules=1\n"
            "  dir b #6 seq=4 up=1,0 all rules=1\n"
            "  dir deep #7 seq=5 up=1,0 all rules=1\n");
  ASSERT_TRUE(Go(4));
  // i.php is a file, and only a dir can be deleted while keeping its children.
  EXPECT_EQ(FDefs.DeleteNodeKeepChilds(), "Only dir node can be deleted and keeping children");
}

}  // namespace
}  // namespace vintrel
