// The node tree written while the record writers post rows: ids, parents, levels, node types,
// file links and positions per posted row, on a real database.
#include "snapshot/FileNodeStorage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ProjectSnapshotFixture.h"
#include "snapshot/ActiveRecordRepository.h"
#include "snapshot/CodeDataToSQL.h"
#include "snapshot/CodeDbData.h"
#include "db/DataBase.h"
#include "snapshot/DataSets.h"

namespace vintrel {
namespace {

// Only the tables the record writers and the node storage touch are created. The root is added
// before attaching, so it is node 1 and each posted row's node hangs below it.
class FileNodeStorageTest : public test::TConnectedDatabaseTest {
 protected:
  void SetUp() override {
    test::TConnectedDatabaseTest::SetUp();
    if (HasFatalFailure()) return;
    for (const char* name :
         {"DataSetNode", "DataSetDir", "DataSetFile", "DataSetClass", "DataSetEnum", "DataSetInterface", "DataSetTrait",
          "DataSetProperty", "DataSetMethod", "DataSetArgument", "DataSetFunction"})
      ASSERT_TRUE(FDb.ExecSql(TCodeDataToSQL::GetSQL(name, *FData))) << FDb.LastError();
    FRecords = std::make_unique<TActiveRecordRepository>(FDb);
    FStorage = std::make_unique<TFileNodeStorage>(FDb);
    FStorage->AddRoot();
    FStorage->Attach(*FRecords);
  }

  // Posts one appended row of `table` with the given text, integer and boolean fields.
  std::int64_t Post(const std::string& table, const std::vector<std::pair<std::string, std::string>>& texts,
                    const std::vector<std::pair<std::string, int>>& integers = {},
                    const std::vector<std::pair<std::string, bool>>& booleans = {}) {
    TActiveRecord& r = FRecords->Record(table);
    r.Append();
    for (const auto& [field, value] : texts) r.FieldByName(field).SetAsString(value);
    for (const auto& [field, value] : integers) r.FieldByName(field).SetAsInteger(value);
    for (const auto& [field, value] : booleans) r.FieldByName(field).SetAsBoolean(value);
    r.Post();
    // The id read back is the one the posted row received, which the test uses to check that the
    // file rows are 1 and 2.
    return r.FieldByName("id").AsInteger();
  }

  std::unique_ptr<TActiveRecordRepository> FRecords;
  std::unique_ptr<TFileNodeStorage> FStorage;
};

TEST_F(FileNodeStorageTest, PostedRowsBuildTheTree) {
  // Each directory path becomes one node named after its last segment, placed under the node of
  // its parent path.
  Post("dir", {{"name", "/src"}});
  Post("dir", {{"name", "/src/lib"}});
  const std::int64_t fileA = Post("file", {{"name", "/src/a.php"}});
  Post("class", {{"name", "A"}}, {{"line_nr", 3}, {"char_nr", 1}},
       {{"is_final", true}, {"is_abstract", false}, {"is_readonly", true}});
  Post("property", {{"name", "$p"}, {"access", "private"}}, {{"line_nr", 4}, {"char_nr", 5}},
       {{"is_static", true}, {"is_readonly", false}});
  Post("method", {{"name", "run"}, {"access", "public"}, {"result_type", "Foo"}}, {{"line_nr", 5}, {"char_nr", 5}},
       {{"is_static", false}, {"is_magic", false}, {"is_final", true}});
  // An argument with a type gets an argument_type child node (node 10); $y, whose type is empty,
  // gets none.
  Post("argument", {{"name", "$x"}, {"type", "int"}, {"object_type", "C"}}, {{"line_nr", 5}, {"char_nr", 25}});
  Post("argument", {{"name", "$y"}, {"type", ""}, {"object_type", "C"}}, {{"line_nr", 5}, {"char_nr", 33}});
  // A method without result type; the class row edited later adds nothing.
  Post("method", {{"name", "stop"}, {"access", "protected"}}, {{"line_nr", 9}, {"char_nr", 5}});
  // Editing and posting an existing class row adds no node, since the expected tree has no entry
  // for it.
  FRecords->Class().Edit();
  FRecords->Class().FieldByName("line_count").SetAsInteger(12);
  FRecords->Class().Post();
  // A global function has no node, nor have its arguments.
  Post("function", {{"name", "helper"}}, {{"line_nr", 20}, {"char_nr", 1}});
  Post("argument", {{"name", "$g"}, {"type", "Bar"}, {"object_type", ""}}, {{"line_nr", 20}, {"char_nr", 17}});
  FStorage->AddFile("/src/readme.md", 0);  // not PHP: no file row
  const std::int64_t fileB = Post("file", {{"name", "/src/lib/b.php"}});
  // Enum, interface and trait nodes are placed under the latest file node, b.php, not under class
  // A.
  Post("enum", {{"name", "E"}}, {{"line_nr", 2}, {"char_nr", 1}});
  Post("interface", {{"name", "I"}}, {{"line_nr", 6}, {"char_nr", 1}});
  Post("trait", {{"name", "T"}}, {{"line_nr", 9}, {"char_nr", 1}});
  Post("method", {{"name", "go"}, {"access", "public"}, {"result_type", "static"}}, {{"line_nr", 10}, {"char_nr", 3}},
       {{"is_static", true}, {"is_magic", false}});
  Post("dir", {{"name", "/other/deep"}});  // its parent was never written
  FStorage->AddDir("/src/back\\slash");    // a backslash is part of a name
  ASSERT_EQ(fileA, 1);
  ASSERT_EQ(fileB, 2);

  struct TExpected {
    const char* Id;
    const char* ParentId;
    const char* Level;
    const char* Type;
    const char* Name;
    const char* FileId;      // node of the last file written before
    const char* CodeFileId;  // file row
    const char* LineNr;
    const char* CharNr;
  };
  // The FileId column of a file node holds the previous file node, so b.php (14) carries 13, the
  // readme's node, and a.php carries 0.
  const TExpected expected[] = {
      {"1", "0", "1", "dir", "root", "0", "0", "0", "0"},
      {"2", "1", "2", "dir", "src", "0", "0", "0", "0"},
      {"3", "2", "3", "dir", "lib", "0", "0", "0", "0"},
      {"4", "2", "3", "file", "a.php", "0", "1", "0", "0"},
      {"5", "4", "4", "class", "A", "4", "1", "3", "1"},
      {"6", "5", "5", "property", "$p", "4", "1", "4", "5"},
      {"7", "5", "5", "method", "run", "4", "1", "5", "5"},
      {"8", "7", "6", "result_type", "Foo", "4", "1", "5", "5"},
      {"9", "7", "6", "argument", "$x", "4", "1", "5", "25"},
      {"10", "9", "7", "argument_type", "int", "4", "1", "5", "25"},
      {"11", "7", "6", "argument", "$y", "4", "1", "5", "33"},
      {"12", "5", "5", "method", "stop", "4", "1", "9", "5"},
      {"13", "2", "3", "file", "readme.md", "4", "0", "0", "0"},
      {"14", "3", "4", "file", "b.php", "13", "2", "0", "0"},
      {"15", "14", "5", "enum", "E", "14", "2", "2", "1"},
      {"16", "14", "5", "interface", "I", "14", "2", "6", "1"},
      {"17", "14", "5", "trait", "T", "14", "2", "9", "1"},
      {"18", "17", "6", "method", "go", "14", "2", "10", "3"},
      {"19", "18", "7", "result_type", "static", "14", "2", "10", "3"},
      {"20", "0", "3", "dir", "deep", "14", "0", "0", "0"},
      {"21", "2", "3", "dir", "back\\slash", "14", "0", "0", "0"},
  };
  const auto rows = Query(
      "SELECT id, parent_id, level, node_type, name, file_id, code_file_id, line_nr, char_nr "
      "FROM node ORDER BY id");
  ASSERT_EQ(rows.size(), std::size(expected));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const TExpected& e = expected[i];
    SCOPED_TRACE(e.Id);
    EXPECT_EQ(rows[i], (std::vector<std::string>{e.Id, e.ParentId, e.Level, e.Type, e.Name, e.FileId, e.CodeFileId,
                                                 e.LineNr, e.CharNr}));
  }
  // The storage's current id is the last node written.
  EXPECT_EQ(FStorage->CurrNodeId(), 21);

  // Flags of types and members; nodes without them leave the columns empty.
  const auto flags = Query(
      "SELECT id, access, is_abstract, is_final, is_magic, is_readonly, is_static FROM node "
      "WHERE id IN (4, 5, 6, 7, 12, 18) ORDER BY id");
  const std::vector<std::vector<std::string>> expectedFlags = {
      {"4", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL"}, {"5", "NULL", "0", "1", "NULL", "1", "NULL"},
      {"6", "private", "NULL", "NULL", "NULL", "0", "1"},    {"7", "public", "NULL", "1", "0", "NULL", "0"},
      {"12", "protected", "NULL", "0", "0", "NULL", "0"},    {"18", "public", "NULL", "0", "0", "NULL", "1"},
  };
  EXPECT_EQ(flags, expectedFlags);

  // Read back like the node views do, the tree answers path questions.
  TDataSetNode node;
  FDb.LoadTable(node, "node", "", "*");
  // SetParentIds fills the __parent_ids column from parent_id before the path lookups below.
  node.SetParentIds();
  ASSERT_TRUE(node.GotoRecordById(7));
  EXPECT_EQ(node.GetPath(), "/root/src/a.php/A/run");
  ASSERT_TRUE(node.GotoRecordById(10));
  // The chain runs from the argument's parent up through method, class, file and dirs to the
  // root's parent 0.
  EXPECT_EQ(node.FieldByName("__parent_ids").AsString(), "9,7,5,4,2,1,0");
  const TNodeData data = node.GetNodeData();
  EXPECT_EQ(data.DirName, "src");
  // The file name comes without its extension, while the dir name is the last segment only.
  EXPECT_EQ(data.FileName, "a");
  EXPECT_EQ(data.TypeName, "A");
}

// A file directly under the root, /b.php, gets the root as parent and level 2.
TEST_F(FileNodeStorageTest, AFileAtTheRootAndTheSmallExample) {
  // src/a.php holding class A with method run(int $x).
  Post("dir", {{"name", "/src"}});
  Post("file", {{"name", "/src/a.php"}});
  Post("class", {{"name", "A"}}, {{"line_nr", 1}, {"char_nr", 7}});
  Post("method", {{"name", "run"}}, {{"line_nr", 2}, {"char_nr", 3}});
  Post("argument", {{"name", "$x"}, {"type", "int"}, {"object_type", "C"}}, {{"line_nr", 2}, {"char_nr", 20}});
  Post("file", {{"name", "/b.php"}});
  const auto rows = Query("SELECT id, parent_id, level, node_type, name FROM node ORDER BY id");
  const std::vector<std::vector<std::string>> expected = {
      {"1", "0", "1", "dir", "root"},          {"2", "1", "2", "dir", "src"},    {"3", "2", "3", "file", "a.php"},
      {"4", "3", "4", "class", "A"},           {"5", "4", "5", "method", "run"}, {"6", "5", "6", "argument", "$x"},
      {"7", "6", "7", "argument_type", "int"}, {"8", "1", "2", "file", "b.php"},
  };
  EXPECT_EQ(rows, expected);
}

TEST_F(FileNodeStorageTest, AWriteErrorReachesTheCallerAndTheIdStaysUsed) {
  ASSERT_EQ(Exec("DROP TABLE node"), "");
  // With the node table gone the insert fails and the error reaches the caller.
  EXPECT_THROW(FStorage->AddDir("/src"), EDataBaseError);
  // A separate data object supplies only the DDL for recreating the node table.
  TCodeDbData data(TCodeDbContext{FDb, DatabaseName(), "0.1"});
  ASSERT_TRUE(FDb.ExecSql(TCodeDataToSQL::GetSQL("DataSetNode", data)));
  FStorage->AddDir("/lib");
  // The failed write still used id 2 after the root's 1, so the next directory gets 3; the root
  // row vanished with the dropped table.
  EXPECT_EQ(Query("SELECT id, name FROM node"), (std::vector<std::vector<std::string>>{{"3", "lib"}}));
}

}  // namespace
}  // namespace vintrel
