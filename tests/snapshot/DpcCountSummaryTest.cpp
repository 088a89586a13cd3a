// Set-based steps over a stored snapshot on a real database: dependency counts of the types,
// the summary table, and the vendor marks after the vendor directories changed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ProjectSnapshotFixture.h"
#include "snapshot/CodeDataToSQL.h"
#include "snapshot/CodeDbData.h"
#include "db/DataBase.h"
#include "snapshot/DpcCountCalculator.h"

namespace vintrel {
namespace {

using TRows = std::vector<std::vector<std::string>>;

// Builds on the connected-database fixture, which supplies FDb, FData, Exec and Query. Every Exec
// result is compared with "", which is what the tests treat as success.
class SnapshotStepsTest : public test::TConnectedDatabaseTest {
 protected:
  // Runs the CREATE statement that TCodeDataToSQL::GetSQL builds for each named data set. The
  // first failure stops the helper and reports the database's last error.
  void CreateTables(std::initializer_list<const char*> names) {
    for (const char* name : names) ASSERT_TRUE(FDb.ExecSql(TCodeDataToSQL::GetSQL(name, *FData))) << FDb.LastError();
  }
  // Creates the tables of every data set at once through TCodeDataToSQL.
  void CreateAllTables() { TCodeDataToSQL(FDb).Execute(*FData); }

  // Version 0.1 with is_completed 1 is the pair the summary tests treat as a valid snapshot.
  // SummaryIsLeftAloneWithoutAValidSnapshot shows that other pairs keep the summary unchanged.
  void MarkSnapshotValid(const char* version = "0.1", const char* completed = "1") {
    ASSERT_EQ(Exec(std::string("INSERT INTO project (version, is_completed) VALUES ('") + version + "', '" + completed +
                   "')"),
              "");
  }
};

// --- dependency counts ---------------------------------------------------------------------

TEST(DpcCountCalculatorSql, StatementPerTypeTable) {
  EXPECT_EQ(TDpcCountCalculator::GetSQL("interface"),
            "update interface c set dependency_count = (select count(distinct d.dpc_object_namespace, "
            "d.dpc_object_name) from dpc d where d.object_type = 'I' and d.object_namespace = c.namespace and "
            "d.object_name = c.name and not (d.dpc_object_namespace = c.namespace and d.dpc_object_name = c.name))");
}

class DpcCountCalculatorTest : public SnapshotStepsTest {
 protected:
  void SetUp() override {
    SnapshotStepsTest::SetUp();
    // If the base SetUp failed fatally, for example without a connection, no tables are created on
    // it.
    if (HasFatalFailure()) return;
    CreateTables({"DataSetClass", "DataSetEnum", "DataSetInterface", "DataSetTrait", "DataSetDpc"});
    ASSERT_EQ(Exec("INSERT INTO class (namespace, name) VALUES ('App', 'Child'), ('Other', 'Child'), "
                   "('App', 'Lonely')"),
              "");
    ASSERT_EQ(Exec("INSERT INTO enum (namespace, name) VALUES ('App', 'Color')"), "");
    ASSERT_EQ(Exec("INSERT INTO interface (namespace, name) VALUES ('App', 'Sized')"), "");
    ASSERT_EQ(Exec("INSERT INTO trait (namespace, name) VALUES ('App', 'Helper')"), "");
    struct TDpc {
      const char* Type;
      const char* NameSpace;
      const char* Name;
      const char* Kind;
      const char* Target;  // depended-on type, in namespace App
    };
    const TDpc dpcs[] = {
        {"C", "App", "Child", "E", "Base"},
        {"C", "App", "Child", "I", "Sized"},
        {"C", "App", "Child", "A", "Sized"},  // the same type again
        {"C", "App", "Child", "O", "Child"},  // `new self`: itself
        {"E", "App", "Color", "U", "Helper"},
        {"C", "App", "Color", "R", "Base"},  // a class side named like the enum
        {"T", "App", "Helper", "P", "Money"},
        {"T", "App", "Helper", "A", "Order"},
        {"I", "App", "Sized", "R", "Child"},
        {"C", "Other", "Lonely", "O", "Base"},  // the name of one class in the namespace of another
    };
    // Every target is put in namespace App. The row for Other/Lonely matches no class, because
    // Lonely exists only in App and Child exists in Other.
    for (const TDpc& d : dpcs)
      ASSERT_EQ(
          Exec(std::string("INSERT INTO dpc (object_type, object_namespace, object_name, dpc_type, "
                           "dpc_object_namespace, dpc_object_name) VALUES ('") +
               d.Type + "', '" + d.NameSpace + "', '" + d.Name + "', '" + d.Kind + "', 'App', '" + d.Target + "')"),
          "");
  }

  // The expected lists depend on the rows coming back table by table in this order. A count that
  // was never computed reads as the text NULL.
  TRows Counts() {
    return Query(
        "SELECT 'class', namespace, name, dependency_count FROM class UNION ALL "
        "SELECT 'enum', namespace, name, dependency_count FROM enum UNION ALL "
        "SELECT 'interface', namespace, name, dependency_count FROM interface UNION ALL "
        "SELECT 'trait', namespace, name, dependency_count FROM trait");
  }
};

TEST_F(DpcCountCalculatorTest, CountsTheOtherTypesEachTypeDependsOn) {
  TDpcCountCalculator calculator;
  std::vector<std::string> events;
  calculator.OnStart = [&](int max) { events.push_back("start " + std::to_string(max)); };
  calculator.OnProgress = [&](int index, bool&) { events.push_back(std::to_string(index)); };
  calculator.Execute(*FData);
  // OnStart reports 4, one statement per type table, and OnProgress then reports indexes 1 to 4.
  EXPECT_EQ(events, (std::vector<std::string>{"start 4", "1", "2", "3", "4"}));
  // App/Child depends on Base and on Sized twice, and its row for itself is left out, which gives
  // 2. Color counts only its E row, since the C row named Color belongs to the class side. Sized
  // counts Child for 1, and Helper counts Money and Order for 2.
  const TRows expected = {
      {"class", "App", "Child", "2"},  // Base and Sized: each type once, itself not
      {"class", "Other", "Child", "0"},   {"class", "App", "Lonely", "0"}, {"enum", "App", "Color", "1"},
      {"interface", "App", "Sized", "1"}, {"trait", "App", "Helper", "2"},
  };
  EXPECT_EQ(Counts(), expected);
}

TEST_F(DpcCountCalculatorTest, AStopLeavesTheRemainingTypesUncounted) {
  TDpcCountCalculator calculator;
  std::vector<int> seen;
  calculator.OnProgress = [&](int index, bool& stop) {
    seen.push_back(index);
    // Setting the flag at index 2 leaves class and enum counted and interface and trait NULL.
    if (index == 2) stop = true;
  };
  calculator.Execute(*FData);
  EXPECT_TRUE(calculator.Stopped());
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
  const TRows expected = {
      {"class", "App", "Child", "2"}, {"class", "Other", "Child", "0"},      {"class", "App", "Lonely", "0"},
      {"enum", "App", "Color", "1"},  {"interface", "App", "Sized", "NULL"}, {"trait", "App", "Helper", "NULL"},
  };
  EXPECT_EQ(Counts(), expected);
  // The next run starts with the flag cleared.
  calculator.OnProgress = nullptr;
  calculator.Execute(*FData);
  EXPECT_FALSE(calculator.Stopped());
  EXPECT_EQ(Counts()[5][3], "2");
}

// --- summary -------------------------------------------------------------------------------

TEST_F(SnapshotStepsTest, SummaryCountsProjectAndVendorRowsPerTable) {
  CreateAllTables();
  MarkSnapshotValid();
  ASSERT_EQ(Exec("INSERT INTO class (name, is_vendor) VALUES ('A', '0'), ('B', '0'), ('C', '0'), "
                 "('D', '1'), ('E', '1')"),
            "");
  ASSERT_EQ(Exec("INSERT INTO if_condition (code, is_vendor) VALUES ('a', '0'), ('b', '1'), "
                 "('c', NULL)"),
            "");
  ASSERT_EQ(Exec("INSERT INTO name_space (name, is_vendor) VALUES ('App', '1')"), "");
  // No Old row appears in the expected result, so the update replaces the earlier summary rows.
  ASSERT_EQ(Exec("INSERT INTO summary (name, t_value) VALUES ('Old', 9)"), "");
  FData->UpdateSummaryData();

  // ORDER BY name returns the rows alphabetically, matching the label list.
  const TRows rows = Query("SELECT name, t_value, p_value, v_value, s_value FROM summary ORDER BY name");
  // Every counted table but `node`, which has no vendor column, gives one row.
  const std::vector<std::string> labels = {
      "Argument",        "Class",  "Comment",    "Const",        "Dir",          "Enum",
      "ErrorHandling",   "File",   "Function",   "FunctionCall", "IfCondition",  "Interface",
      "LoopCondition",   "Method", "MethodCall", "NameSpace",    "ObjectCreate", "Property",
      "ReturnStatement", "String", "Trait",      "Var"};
  ASSERT_EQ(rows.size(), labels.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(labels[i]);
    std::vector<std::string> expected = {labels[i], "0", "0", "0", "NULL"};
    // Class has 5 rows: 3 marked '0' are project rows and 2 marked '1' are vendor rows. In
    // IfCondition the NULL row counts only toward the total, giving 3, 1 and 1.
    if (labels[i] == "Class") expected = {"Class", "5", "3", "2", "NULL"};
    if (labels[i] == "IfCondition") expected = {"IfCondition", "3", "1", "1", "NULL"};
    if (labels[i] == "NameSpace") expected = {"NameSpace", "1", "0", "1", "NULL"};
    EXPECT_EQ(rows[i], expected);
  }
}

TEST_F(SnapshotStepsTest, SummaryReadsBackInWrittenOrderWithMissingFiguresAsZero) {
  // Zeta is inserted first but Alpha has the lower id, and the expected order puts Alpha first.
  // Project, Vendor and Total read p_value, v_value and t_value, with NULL turned into "0".
  CreateTables({"DataSetSummary"});
  ASSERT_EQ(Exec("INSERT INTO summary (id, name, p_value, v_value, t_value) VALUES (2, 'Zeta', 1, 2, 3), "
                 "(1, 'Alpha', NULL, 4, NULL)"),
            "");
  std::vector<TCodeDbData::TSummaryRow> rows;
  ASSERT_EQ(FData->ReadSummaryData(rows), "");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ((std::vector<std::string>{rows[0].Name, rows[0].Project, rows[0].Vendor, rows[0].Total}),
            (std::vector<std::string>{"Alpha", "0", "4", "0"}));
  EXPECT_EQ((std::vector<std::string>{rows[1].Name, rows[1].Project, rows[1].Vendor, rows[1].Total}),
            (std::vector<std::string>{"Zeta", "1", "2", "3"}));

  ASSERT_EQ(Exec("DROP TABLE summary"), "");
  // rows was filled by the read above, so this checks that a failed read also empties it.
  EXPECT_NE(FData->ReadSummaryData(rows), "");
  EXPECT_TRUE(rows.empty());
}

TEST_F(SnapshotStepsTest, SummaryIsLeftAloneWithoutAValidSnapshot) {
  struct TCase {
    const char* Label;
    const char* Version;
    const char* Completed;
  };
  const TCase cases[] = {{"no run", nullptr, nullptr}, {"incomplete", "0.1", "0"}, {"other version", "0.0", "1"}};
  CreateTables({"DataSetProject", "DataSetSummary", "DataSetClass"});
  ASSERT_EQ(Exec("INSERT INTO summary (name, t_value) VALUES ('Old', 9)"), "");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    // The project table is emptied for each case so that no row from a previous case makes the
    // snapshot look valid.
    ASSERT_EQ(Exec("DELETE FROM project"), "");
    if (c.Version) MarkSnapshotValid(c.Version, c.Completed);
    FData->UpdateSummaryData();
    EXPECT_EQ(Query("SELECT name, t_value FROM summary"), (TRows{{"Old", "9"}}));
  }
}

// --- vendor marks --------------------------------------------------------------------------

TEST(CodeDbDataVendorPattern, WildcardsOfTheNameMatchOnlyThemselves) {
  // Backslash, % and _ each get a backslash in front so that they match only themselves. Quotes
  // pass through unchanged, and a trailing % makes the pattern a prefix match. An empty name gives
  // "%" alone.
  struct TCase {
    const char* Dir;
    const char* Pattern;
  };
  const TCase cases[] = {
      {"/vendor", "/vendor%"}, {"/a%b", "/a\\%b%"}, {"/x_y", "/x\\_y%"}, {"/p\\q", "/p\\\\q%"},
      {"/it's", "/it's%"},     {"/q\"t", "/q\"t%"}, {"", "%"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Dir);
    EXPECT_EQ(TCodeDbData::GetVendorLikePattern(c.Dir), c.Pattern);
  }
}

class VendorRefreshTest : public SnapshotStepsTest {
 protected:
  void SetUp() override {
    SnapshotStepsTest::SetUp();
    if (HasFatalFailure()) return;
    CreateAllTables();
    // The files get ids 1 to 13 in kFiles order. Each starts with the inverted mark, so a row the
    // refresh skips shows as wrong.
    for (std::size_t i = 0; i < std::size(kFiles); ++i) {
      // Every file starts with the opposite of what it should end with.
      ASSERT_TRUE(FDb.ExecSqlWithValues(
          "INSERT INTO file (id, name, is_vendor) VALUES (?, ?, ?)",
          {TDataBase::IntegerParam(static_cast<std::int64_t>(i) + 1), TDataBase::TextParam(kFiles[i].Name),
           TDataBase::TextParam(kFiles[i].Vendor ? "0" : "1")}))
          << FDb.LastError();
    }
  }

  struct TFile {
    const char* Name;
    bool Vendor;  // under the directories of kVendorDirs
  };
  // The expected marks show what the refresh has to respect. A listed directory matches only whole
  // path segments, so /vendorx and /toolsXsub stay project code. The match is a prefix, so
  // /src/lib stays project code. "\" counts as "/", and a name without a leading "/" still
  // matches.
  static constexpr TFile kFiles[] = {
      {"/vendor/a.php", true},     {"/vendorx/b.php", false},  // starts with "/vendor" but is not below it
      {"/lib/c.php", true},        {"/src/d.php", false},     {"/a%b/e.php", true},
      {"/aXXb/f.php", false},                              // would match if "%" were a wildcard
      {"/x_y/g.php", true},        {"/xzy/h.php", false},  // would match if "_" were a wildcard
      {"/it's/i.php", true},       {"/q\"t/j.php", true},     {"/tools/sub/k.php", true},
      {"/toolsXsub/l.php", false}, {"/src/lib/m.php", false},
  };
  // "vendor" without its "/", a blank line, "\" as separator, quotes and wildcards, and a
  // name that would end the statement's quoted text if it were pasted into it.
  static constexpr const char* kVendorDirs =
      "vendor\r\n/lib\r\n\r\n   \r\n/a%b\r\nx_y\r\n/it's\r\n/q\"t\r\n/tools\\sub\r\n"
      "/nothing\" OR \"1\"=\"1\r\n";

  // Returns is_vendor as text for each row of the table in id order.
  std::vector<std::string> VendorFlags(const std::string& table) {
    std::vector<std::string> flags;
    for (const auto& row : Query("SELECT is_vendor FROM " + table + " ORDER BY id")) flags.push_back(row[0]);
    return flags;
  }
};

TEST_F(VendorRefreshTest, MarksFilesByDirectoryAndOtherRowsByTheirFile) {
  // Classes take the mark of their file. A points to file 1, which is vendor, and becomes 1. B and
  // C point to files 4 and 6, which are not vendor, and become 0. D points to file 99, which does
  // not exist, and becomes 0. For var_usage, file 5 (/a%b) gives 1 and file 8 (/xzy) gives 0.
  ASSERT_EQ(Exec("INSERT INTO class (name, file_id, is_vendor) VALUES ('A', 1, '0'), ('B', 4, '1'), "
                 "('C', 6, '1'), ('D', 99, '1')"),
            "");
  ASSERT_EQ(Exec("INSERT INTO var_usage (name, file_id, is_vendor) VALUES ('$a', 5, NULL), "
                 "('$b', 8, '1')"),
            "");
  ASSERT_EQ(Exec("INSERT INTO dir (name, is_vendor) VALUES ('/vendor', '0'), ('/src', '1'), "
                 "('/x_y', '0'), ('/xzy', '1')"),
            "");
  ASSERT_EQ(Exec("INSERT INTO name_space (name, is_vendor) VALUES ('App', '1')"), "");
  ASSERT_EQ(Exec("INSERT INTO var (name, is_vendor) VALUES ('$a', '1')"), "");
  ASSERT_EQ(Exec("INSERT INTO interface_implement (interface_name, class_id, is_vendor) "
                 "VALUES ('I', 1, '1')"),
            "");

  FData->UpdateFieldIsVendor(kVendorDirs);

  std::vector<std::string> expectedFiles;
  for (const TFile& f : kFiles) expectedFiles.push_back(f.Vendor ? "1" : "0");
  EXPECT_EQ(VendorFlags("file"), expectedFiles);
  // Rows take the mark of their file; a file that does not exist counts as project code.
  EXPECT_EQ(VendorFlags("class"), (std::vector<std::string>{"1", "0", "0", "0"}));
  EXPECT_EQ(VendorFlags("var_usage"), (std::vector<std::string>{"1", "0"}));
  // Directories are marked by their names like files.
  EXPECT_EQ(VendorFlags("dir"), (std::vector<std::string>{"1", "0", "1", "0"}));
  // Rows without a file link take the mark the import gives them: a variable that of the file
  // of its first use, an implementation that of its type's file, a namespace the vendor mark
  // only when all files in it are vendor code (none here).
  EXPECT_EQ(VendorFlags("name_space"), (std::vector<std::string>{"0"}));
  EXPECT_EQ(VendorFlags("var"), (std::vector<std::string>{"1"}));
  EXPECT_EQ(VendorFlags("interface_implement"), (std::vector<std::string>{"1"}));
  // The file names themselves are untouched.
  EXPECT_EQ(Query("SELECT name FROM file WHERE id = 10"), (TRows{{"/q\"t/j.php"}}));
}

TEST_F(VendorRefreshTest, AnEmptyListMarksEverythingAsProjectCode) {
  ASSERT_EQ(Exec("INSERT INTO method (name, file_id, is_vendor) VALUES ('run', 1, '1')"), "");
  ASSERT_EQ(Exec("INSERT INTO dir (name, is_vendor) VALUES ('/vendor', '1')"), "");
  // An empty text, a lone line break and whitespace-only lines all yield no directory. Every mark
  // is then set to 0 on each call.
  for (const char* dirs : {"", "\r\n", "  \n\t\n"}) {
    SCOPED_TRACE(testing::PrintToString(dirs));
    FData->UpdateFieldIsVendor(dirs);
    EXPECT_EQ(VendorFlags("file"), std::vector<std::string>(std::size(kFiles), "0"));
    EXPECT_EQ(VendorFlags("method"), (std::vector<std::string>{"0"}));
    EXPECT_EQ(VendorFlags("dir"), (std::vector<std::string>{"0"}));
  }
}

TEST_F(VendorRefreshTest, RefreshThenSummary) {
  MarkSnapshotValid();
  ASSERT_EQ(Exec("INSERT INTO class (name, file_id) VALUES ('A', 1), ('B', 3), ('C', 4), ('D', 6), "
                 "('E', 13)"),
            "");
  // Files 1 and 3 become vendor code. The classes have no mark of their own and take it from files
  // 1, 3, 4, 6 and 13.
  FData->UpdateFieldIsVendor("/vendor\r\n/lib\r\n");
  FData->UpdateSummaryData();
  // Classes split into 2 vendor, on files 1 and 3, and 3 project. All 13 files split into 11
  // project and 2 vendor.
  EXPECT_EQ(Query("SELECT t_value, p_value, v_value FROM summary WHERE name = 'Class'"), (TRows{{"5", "3", "2"}}));
  EXPECT_EQ(Query("SELECT t_value, p_value, v_value FROM summary WHERE name = 'File'"), (TRows{{"13", "11", "2"}}));
}

TEST_F(VendorRefreshTest, MarksAndFiguresChangeTogetherOrNotAtAll) {
  // The summary is only rebuilt for a valid snapshot, so the figures below would otherwise never
  // change.
  MarkSnapshotValid();
  ASSERT_EQ(FData->UpdateVendorMarksAndSummary("/vendor"), "");
  // These marks and figures are the state that a failed refresh must leave exactly as it is.
  const TRows marks = Query("SELECT id, is_vendor FROM file ORDER BY id");
  const TRows figures = Query("SELECT name, t_value, p_value, v_value FROM summary ORDER BY name");
  ASSERT_EQ(Query("SELECT v_value FROM summary WHERE name = 'File'"), (TRows{{"1"}}));
  // A statement late in the refresh fails: what ran before it is undone.
  ASSERT_EQ(Exec("DROP TABLE var_usage"), "");
  // The failing call must report an error that names the missing table.
  const std::string error = FData->UpdateVendorMarksAndSummary("/lib");
  EXPECT_NE(error.find("var_usage"), std::string::npos) << error;
  EXPECT_EQ(Query("SELECT id, is_vendor FROM file ORDER BY id"), marks);
  EXPECT_EQ(Query("SELECT name, t_value, p_value, v_value FROM summary ORDER BY name"), figures);
}

TEST_F(SnapshotStepsTest, StatementWithValuesReportsFailureLikeExecSql) {
  CreateTables({"DataSetSummary"});
  EXPECT_TRUE(FDb.ExecSqlWithValues("INSERT INTO summary (name, t_value) VALUES (?, ?)",
                                    {TDataBase::TextParam("a'b\"c\\d"), TDataBase::IntegerParam(7)}));
  EXPECT_EQ(Query("SELECT name, t_value FROM summary"), (TRows{{"a'b\"c\\d", "7"}}));
  EXPECT_FALSE(FDb.ExecSqlWithValues("INSERT INTO nowhere (name) VALUES (?)", {TDataBase::TextParam("x")}));
  EXPECT_NE(FDb.LastError(), "");
  // Binding no value for one placeholder fails just like running a statement on a missing table.
  EXPECT_FALSE(FDb.ExecSqlWithValues("INSERT INTO summary (name) VALUES (?)", {}));
  // The connection is still usable afterwards.
  EXPECT_TRUE(FDb.ExecSqlWithValues("DELETE FROM summary WHERE t_value = ?", {TDataBase::IntegerParam(7)}));
  EXPECT_TRUE(Query("SELECT name FROM summary").empty());
}

}  // namespace
}  // namespace vintrel
