// The table registry against a real server: creating the snapshot tables, validity of a
// snapshot, loading on request with the rendered filter condition.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ProjectSnapshotFixture.h"
#include "snapshot/CodeDataToSQL.h"
#include "snapshot/CodeDbData.h"
#include "db/DataBase.h"
#include "db/PrivateServer.h"

namespace vintrel {
namespace {

class CodeDbDataServerTest : public test::TConnectedDatabaseTest {
 protected:
  void TearDown() override {
    FData.reset();
    FDb.Disconnect();
    for (const std::string& extra : FExtraDatabases) Exec("DROP DATABASE IF EXISTS `" + extra + "`");
    test::TDatabaseTest::TearDown();
  }

  void CreateTables() { TCodeDataToSQL(FDb).Execute(*FData); }

  std::vector<std::string> FExtraDatabases;
};

// Every registered table is created with the columns of its definitions.
TEST_F(CodeDbDataServerTest, ExecuteCreatesEveryTable) {
  ASSERT_EQ(Exec("CREATE TABLE `summary` (`other` int)"), "");
  CreateTables();
  for (const std::string& name : FData->DataSetNames()) {
    SCOPED_TRACE(name);
    const std::string table = FData->GetTableName(name);
    const auto columns =
        Query("SELECT column_name, column_type FROM information_schema.columns WHERE table_schema = '" +
              DatabaseName() + "' AND table_name = '" + table + "' ORDER BY ordinal_position");
    const TFieldDefs& defs = FData->GetFieldDefs(name);
    std::vector<std::string> expected{"id"};
    for (const TFieldDef& def : defs)
      if (def.Name != "id") expected.push_back(def.Name);
    ASSERT_EQ(columns.size(), expected.size());
    for (std::size_t i = 0; i < columns.size(); ++i) EXPECT_EQ(columns[i][0], expected[i]);
    EXPECT_EQ(columns[0][1], "int(11) unsigned");
    const auto nameKey = Query("SELECT COUNT(*) FROM information_schema.statistics WHERE table_schema = '" +
                               DatabaseName() + "' AND table_name = '" + table + "' AND index_name = 'name'");
    EXPECT_EQ(nameKey[0][0], defs.IndexOf("name") >= 0 ? "1" : "0");
  }
  // The summary table was replaced, with the columns of the schema.
  const auto summary = Query("SELECT column_name, column_type FROM information_schema.columns WHERE table_schema = '" +
                             DatabaseName() + "' AND table_name = 'summary' ORDER BY ordinal_position");
  const std::vector<std::vector<std::string>> expected = {{"id", "int(11) unsigned"}, {"name", "varchar(20)"},
                                                          {"t_value", "int(11)"},     {"p_value", "int(11)"},
                                                          {"v_value", "int(11)"},     {"s_value", "varchar(255)"}};
  EXPECT_EQ(summary, expected);
  const auto floatColumn =
      Query("SELECT column_type FROM information_schema.columns WHERE table_schema = '" + DatabaseName() +
            "' AND table_name = 'file' AND column_name = 'structure_logic_factor'");
  ASSERT_EQ(floatColumn.size(), 1u);
  EXPECT_EQ(floatColumn[0][0], "float(11,2)");
}

TEST_F(CodeDbDataServerTest, ExecuteDropsOldRows) {
  CreateTables();
  ASSERT_EQ(Exec("INSERT INTO `class` (`name`) VALUES ('A')"), "");
  CreateTables();
  EXPECT_EQ(Query("SELECT COUNT(*) FROM `class`")[0][0], "0");
}

TEST_F(CodeDbDataServerTest, HasValidDatabaseSteps) {
  const std::string project = DatabaseName() + "_p";
  FExtraDatabases.push_back(project);
  TCodeDbData data(TCodeDbContext{FDb, project, "0.1"});
  EXPECT_FALSE(data.HasDatabase());
  // Missing: created, not valid.
  EXPECT_FALSE(data.HasValidDatabase());
  EXPECT_EQ(Query("SHOW DATABASES LIKE '" + project + "'").size(), 1u);
  EXPECT_TRUE(data.HasDatabase());
  // There now, but without a `project` table.
  EXPECT_FALSE(data.HasValidDatabase());
  EXPECT_EQ(FDb.Config().DataBaseName, project);

  TCodeDataToSQL(FDb).Execute(data);
  struct TCase {
    const char* Rows;  // VALUES of the project table, "" for none
    bool Valid;
  };
  const TCase cases[] = {
      {"", false},
      {"('0.1', '/p', '1')", true},
      {"('0.1', '/p', '0')", false},
      // Written by another version: not valid, even when complete.
      {"('0.2', '/p', '1')", false},
      // The first row counts.
      {"('0.1', '/p', '0'), ('0.1', '/p', '1')", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Rows);
    ASSERT_EQ(Exec("DELETE FROM `" + project + "`.`project`"), "");
    if (*c.Rows != '\0') {
      ASSERT_EQ(Exec("INSERT INTO `" + project + "`.`project` (`version`, `dir`, `is_completed`) VALUES " + c.Rows),
                "");
    }
    EXPECT_EQ(data.HasValidDatabase(), c.Valid);
  }
}

struct TMethodRow {
  int FileId;
  const char* Name;
};

// An on-request table gets exactly the matching rows from the server and stays not loaded.
TEST_F(CodeDbDataServerTest, FilterOnRequestLoadsMatchingRows) {
  CreateTables();
  const TMethodRow rows[] = {{1, "run"}, {1, "Run"}, {2, "O'Brien"}, {2, "stop"}, {3, "a\\b"}};
  for (const TMethodRow& r : rows) {
    std::string name;
    for (const char* p = r.Name; *p; ++p) {
      if (*p == '\'' || *p == '\\') name += '\\';
      name += *p;
    }
    ASSERT_EQ(
        Exec("INSERT INTO `method` (`file_id`, `name`) VALUES (" + std::to_string(r.FileId) + ", '" + name + "')"), "");
  }
  struct TCase {
    const char* Filter;
    std::vector<std::string> Names;
  };
  const TCase cases[] = {
      {"file_id = 2", {"O'Brien", "stop"}},
      {"and file_id = 1 and name = 'run'", {"run"}},  // exact letter case, as in memory
      {"name = 'O''Brien'", {"O'Brien"}},
      {"name = 'a\\b'", {"a\\b"}},
      {"name = 'x'' or ''1''=''1'", {}},
      {"name like 'R%' or file_id in (3)", {"Run", "a\\b"}},
  };
  TDataSetBase& ds = FData->DataSetMethod();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Filter);
    FData->Filter(ds, c.Filter);
    std::vector<std::string> names;
    for (ds.First(); !ds.Eof(); ds.Next()) names.push_back(ds.FieldByName("name").AsString());
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = c.Names;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    EXPECT_FALSE(ds.FIsLoaded);
    EXPECT_FALSE(ds.Filtered());
  }
  // With case-insensitive filtering both sides are compared in lower case.
  ds.SetFilterOptions(foCaseInsensitive);
  FData->Filter(ds, "name = 'RUN'");
  EXPECT_EQ(ds.RecordCount(), 2);
  ds.SetFilterOptions(0);
  // A full load filtered in memory, then cleared: the next server filter is not hidden by
  // the old in-memory filter.
  FData->Filter(ds, "");
  EXPECT_TRUE(ds.FIsLoaded);
  FData->Filter(ds, "file_id = 1");
  EXPECT_TRUE(ds.Filtered());
  EXPECT_EQ(ds.RecordCount(), 2);
  FData->Clear();
  FData->Filter(ds, "file_id = 2");
  EXPECT_FALSE(ds.FIsLoaded);
  EXPECT_EQ(ds.RecordCount(), 2);
  // Refused: nothing is run, the rows of the last filter stay.
  EXPECT_THROW(FData->Filter(ds, "file_id = 2; DELETE FROM method"), ERecordFilterError);
  EXPECT_EQ(Query("SELECT COUNT(*) FROM `method`")[0][0], "5");
}

// A table of load type all data is read in full on its first filter, then filtered in memory.
TEST_F(CodeDbDataServerTest, FilterLoadsAllDataTableFirst) {
  CreateTables();
  ASSERT_EQ(Exec("INSERT INTO `class` (`namespace`, `name`, `file_id`) VALUES "
                 "('App', 'A', 1), ('App', 'B', 1), ('Lib', 'C', 2)"),
            "");
  TDataSetBase& ds = FData->DataSetClass();
  FData->Filter(ds, "file_id = 1");
  EXPECT_TRUE(ds.FIsLoaded);
  EXPECT_TRUE(ds.Filtered());
  EXPECT_EQ(ds.RecordCount(), 2);
  FData->Filter(ds, "");
  EXPECT_EQ(ds.RecordCount(), 3);
  EXPECT_TRUE(FData->ClassExists("Lib", "C"));
  EXPECT_FALSE(FData->ClassExists("lib", "C"));
}

TEST_F(CodeDbDataServerTest, FileLookupLoadsFileTable) {
  CreateTables();
  ASSERT_EQ(Exec("INSERT INTO `file` (`id`, `name`, `md5`) VALUES (5, '/a.php', 'abc')"), "");
  EXPECT_FALSE(FData->DataSetFile().FIsLoaded);
  EXPECT_EQ(FData->GetFileName(5), "/a.php");
  EXPECT_EQ(FData->GetFileMd5(5), "abc");
  EXPECT_TRUE(FData->DataSetFile().FIsLoaded);
  EXPECT_EQ(FData->GetFileName(6), "");
  TDataSetBase& ds = FData->GetDataSet("DataSetSummary", true);
  EXPECT_TRUE(ds.FIsLoaded);
}

}  // namespace
}  // namespace vintrel
