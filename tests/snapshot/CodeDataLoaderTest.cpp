// The snapshot loader on a real database: events, skipped tables, and the prepared node table.
#include "snapshot/CodeDataLoader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ProjectSnapshotFixture.h"
#include "snapshot/ActiveRecordRepository.h"
#include "snapshot/CodeDataToSQL.h"
#include "snapshot/CodeDbData.h"
#include "db/DataBase.h"
#include "snapshot/DataSets.h"
#include "util/OperationEvents.h"

namespace vintrel {
namespace {

/// The load's events as text: "start 3", "1 Node", "complete" or "failed".
class TLoadLog : public TOperationEvents {
 public:
  // Holds a reference, not a copy, so the vector must outlive the log; the fixture declares
  // FEvents before FLog for this reason.
  explicit TLoadLog(std::vector<std::string>& events) : FEvents(events) {}
  // Only the total is recorded; the operation name passed first is ignored, so the first test's
  // three names give "start 3".
  void OnStart(const std::string&, int total) override { FEvents.push_back("start " + std::to_string(total)); }
  void OnProgress(const TOperationProgress& progress) override {
    // Position is 1-based and Item is the table name without its "DataSet" prefix, as the tests
    // expect: "DataSetNode" at position 1 gives "1 Node".
    FEvents.push_back(std::to_string(progress.Position) + " " + progress.Item);
  }
  void OnComplete(const TOperationOutcome& outcome) override {
    // A load that throws still reports here with Success false, so the last entry reads "failed"
    // while the exception reaches the caller.
    FEvents.push_back(outcome.Success ? "complete" : "failed");
  }

 private:
  std::vector<std::string>& FEvents;
};

// Runs against a connected test database and creates only four snapshot tables; each test gets a
// fresh loader that writes its events into FEvents.
class CodeDataLoaderTest : public test::TConnectedDatabaseTest {
 protected:
  void SetUp() override {
    test::TConnectedDatabaseTest::SetUp();
    // A fatal failure in the base SetUp, such as no connection, leaves FDb unusable, so creating
    // tables would only add failures.
    if (HasFatalFailure()) return;
    // Only the tables the tests use: creating all of them costs seconds per test.
    for (const char* name : {"DataSetFile", "DataSetFileContent", "DataSetSummary", "DataSetNode"})
      ASSERT_TRUE(FDb.ExecSql(TCodeDataToSQL::GetSQL(name, *FData))) << FDb.LastError();
    FLoader = std::make_unique<TCodeDataLoader>(*FData);
    // The loader keeps a pointer to FLog, a member of this fixture, so the loader must not outlive
    // the fixture's members.
    FLoader->SetEvents(&FLog);
  }
  void TearDown() override {
    // FLoader is declared first and would otherwise be destroyed last, after FLog, which it points
    // to; resetting it here also drops it before the base TearDown runs.
    FLoader.reset();
    test::TConnectedDatabaseTest::TearDown();
  }

  // Appends one row to the node table through FNode; isVisibleInDb sets both is_visible and
  // is_valid, which lets the tests show that the loader recomputes them.
  void AddNode(int id, int parentId, int level, const std::string& type, const std::string& name,
               bool isVisibleInDb = false) {
    FNode.Append();
    FNode.FieldByName("id").SetAsInteger(id);
    FNode.FieldByName("parent_id").SetAsInteger(parentId);
    FNode.FieldByName("level").SetAsInteger(level);
    FNode.FieldByName("node_type").SetAsString(type);
    FNode.FieldByName("name").SetAsString(name);
    FNode.FieldByName("is_visible").SetAsBoolean(isVisibleInDb);
    FNode.FieldByName("is_valid").SetAsBoolean(isVisibleInDb);
    // In the tests that call SetPostHandler, Post passes the record to FDb.Save, so the row
    // reaches the database before the loader reads it.
    FNode.Post();
  }

  std::unique_ptr<TCodeDataLoader> FLoader;
  std::vector<std::string> FEvents;
  // Initialised from FEvents, which is declared just above and so is already constructed when the
  // reference binds.
  TLoadLog FLog{FEvents};
  TActiveRecord FNode{"node"};
};

TEST_F(CodeDataLoaderTest, LoadsNamedTablesWithEvents) {
  TActiveRecordRepository repository(FDb);
  for (const char* name : {"/a.php", "/b.php"}) {
    repository.File().Append();
    repository.File().FieldByName("name").SetAsString(name);
    repository.File().FieldByName("has_error").SetAsBoolean(true);
    repository.File().Post();
  }
  repository.Summary().Append();
  repository.Summary().FieldByName("name").SetAsString("files");
  repository.Summary().FieldByName("t_value").SetAsInteger(2);
  repository.Summary().Post();

  // Events follow the order of the given names, not the registry's order, and the empty node table
  // still gets a progress entry.
  FLoader->Execute({"DataSetNode", "DataSetFile", "DataSetSummary"});
  EXPECT_EQ(FEvents, (std::vector<std::string>{"start 3", "1 Node", "2 File", "3 Summary", "complete"}));
  TDataSetBase& file = FData->GetDataSet("DataSetFile");
  EXPECT_TRUE(file.FIsLoaded);
  ASSERT_EQ(file.RecordCount(), 2);
  EXPECT_EQ(file.FieldByName("name").AsString(), "/a.php");
  EXPECT_TRUE(file.FieldByName("has_error").AsBoolean());
  EXPECT_EQ(FData->GetDataSet("DataSetSummary").FieldByName("t_value").AsInteger(), 2);
  // An empty table still counts as loaded once it has been read.
  EXPECT_TRUE(FData->GetDataSet("DataSetNode").FIsLoaded);  // present, though empty

  // A loaded table is not read again.
  ASSERT_EQ(Exec("INSERT INTO file (name) VALUES ('/c.php')"), "");
  // FIsLoaded is already set, so the table is not read again and the inserted '/c.php' row stays
  // invisible: the count remains 2.
  FLoader->Execute({"DataSetFile"});
  EXPECT_EQ(file.RecordCount(), 2);
}

// A file_content row exists and summary is dropped after its insert, yet both are only reported as
// progress: neither is read, neither marked loaded, and the load still completes.
TEST_F(CodeDataLoaderTest, SkipsFileContentAndMissingTables) {
  ASSERT_EQ(Exec("INSERT INTO file_content (file_id, content) VALUES (1, 'x')"), "");
  ASSERT_EQ(Exec("INSERT INTO summary (name) VALUES ('x')"), "");
  ASSERT_EQ(Exec("DROP TABLE summary"), "");
  FLoader->Execute({"DataSetFileContent", "DataSetSummary"});
  EXPECT_EQ(FEvents, (std::vector<std::string>{"start 2", "1 FileContent", "2 Summary", "complete"}));
  for (const char* name : {"DataSetFileContent", "DataSetSummary"}) {
    SCOPED_TRACE(name);
    TDataSetBase& ds = FData->GetDataSet(name);
    EXPECT_FALSE(ds.FIsLoaded);
    EXPECT_EQ(ds.RecordCount(), 0);
  }
  // An unregistered name throws, and the log still receives a closing "failed" event.
  EXPECT_THROW(FLoader->Execute({"DataSetNoSuchThing"}), std::exception);
  EXPECT_EQ(FEvents.back(), "failed");
}

TEST_F(CodeDataLoaderTest, DatabaseFailureEndsTheLoadAndReachesTheCaller) {
  TDataBaseConfig config = FDb.Config();
  // The fixture never creates a database with this name, so the first read fails on the server.
  config.DataBaseName = DatabaseName() + "_gone";
  FDb.SetConfig(config);
  EXPECT_THROW(FLoader->Execute({"DataSetFile"}), EDataBaseError);
  // The failure comes before any progress entry, so only start and failed are logged.
  EXPECT_EQ(FEvents, (std::vector<std::string>{"start 1", "failed"}));
}

// Ten nodes go in and seven stay: ".git", "image.png" and "Makefile" (ids 3, 6, 10) are dropped,
// "readme.md" is kept with its type changed to "doc", and the rest are kept.
TEST_F(CodeDataLoaderTest, NodeTableKeepsKnownFileKindsAndOpensTheRootLevel) {
  FNode.SetPostHandler([this](TActiveRecord& r) { FDb.Save(r); });
  AddNode(1, 0, 1, "dir", "root");
  AddNode(2, 1, 2, "dir", "src");
  AddNode(3, 1, 2, "dir", ".git");
  AddNode(4, 1, 2, "file", "readme.md");
  AddNode(5, 1, 2, "file", "index.php");
  AddNode(6, 1, 2, "file", "image.png");
  AddNode(7, 2, 3, "file", "a.php");
  AddNode(8, 7, 4, "class", "A", /*isVisibleInDb=*/true);
  AddNode(9, 8, 5, "method", "run", /*isVisibleInDb=*/true);
  AddNode(10, 2, 3, "file", "Makefile");

  FLoader->Execute({"DataSetNode"});
  TDataSetBase& node = FData->GetDataSet("DataSetNode");
  EXPECT_TRUE(node.FIsLoaded);
  EXPECT_TRUE(node.Filtered());
  // After loading, the node table shows only rows with is_visible set, through an in-memory
  // filter.
  EXPECT_EQ(node.Filter(), "is_visible=true");

  // Visible: the root and its direct children that were kept.
  std::vector<std::string> visible;
  for (node.First(); !node.Eof(); node.Next())
    visible.push_back(node.FieldByName("name").AsString() + ":" + node.FieldByName("node_type").AsString());
  // Only level 1 and its kept direct children pass the filter; a.php at level 3 and its class and
  // method stay hidden.
  EXPECT_EQ(visible, (std::vector<std::string>{"root:dir", "src:dir", "readme.md:doc", "index.php:file"}));

  // Switched off so every kept row can be checked, including the hidden ones.
  node.SetFiltered(false);
  struct TExpected {
    int Id;
    const char* ParentIds;
    bool IsVisible;
    bool HasVisibleChilds;
  };
  // __parent_ids lists the ancestors nearest first and ends in 0; for id 9 the chain is 8, 7, 2,
  // 1, then 0, giving "8,7,2,1,0". Only the root has visible children, and ids 8 and 9 are not
  // visible although they were stored as visible.
  const std::vector<TExpected> expected = {
      {1, "0", true, true},       {2, "1,0", true, false},      {4, "1,0", true, false},        {5, "1,0", true, false},
      {7, "2,1,0", false, false}, {8, "7,2,1,0", false, false}, {9, "8,7,2,1,0", false, false},
  };
  ASSERT_EQ(node.RecordCount(), static_cast<int>(expected.size()));
  node.First();
  for (const TExpected& e : expected) {
    SCOPED_TRACE(e.Id);
    EXPECT_EQ(node.FieldByName("id").AsInteger(), e.Id);
    EXPECT_EQ(node.FieldByName("__parent_ids").AsString(), e.ParentIds);
    EXPECT_EQ(node.FieldByName("is_visible").AsBoolean(), e.IsVisible);
    EXPECT_EQ(node.FieldByName("has_visible_childs").AsBoolean(), e.HasVisibleChilds);
    // The validation fields start false whatever the database holds.
    EXPECT_FALSE(node.FieldByName("is_valid").AsBoolean());
    EXPECT_FALSE(node.FieldByName("is_validated").AsBoolean());
    EXPECT_EQ(node.FieldByName("file_def_id").AsInteger(), 0);
    node.Next();
  }
}

// A parent id missing from the table ends the chain at that id followed by 0 (2 gives "99,0"); for
// the pair 3 and 4 that point at each other, the walk stops when it comes back to the start, so 3
// gives "4,0" instead of looping.
TEST_F(CodeDataLoaderTest, ParentIdsSurviveMissingParentsAndCycles) {
  FNode.SetPostHandler([this](TActiveRecord& r) { FDb.Save(r); });
  AddNode(1, 0, 1, "dir", "root");
  AddNode(2, 99, 2, "dir", "orphan");  // parent not in the table
  AddNode(3, 4, 2, "dir", "x");        // 3 and 4 point at each other
  AddNode(4, 3, 2, "dir", "y");
  TDataSetBase& node = FData->GetDataSet("DataSetNode");
  // Called directly rather than through Execute, on a table the loader has not read before.
  FLoader->LoadNodeDataSet(node);
  // Switched off so no visibility filter hides the orphan or the cycle rows.
  node.SetFiltered(false);
  std::vector<std::string> lists;
  for (node.First(); !node.Eof(); node.Next()) lists.push_back(node.FieldByName("__parent_ids").AsString());
  EXPECT_EQ(lists, (std::vector<std::string>{"0", "99,0", "4,0", "3,0"}));
}

}  // namespace
}  // namespace vintrel
