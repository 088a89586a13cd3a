// The table registry without a server: registration, filters on loaded tables, lookups,
// view-state handling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "snapshot/CodeDbData.h"
#include "db/DataBase.h"
#include "util/RecordFilter.h"

namespace vintrel {
namespace {

// Runs without a server: the tables are filled in memory and marked loaded, so anything that still
// tries to query the database fails with a database error and shows up in the test.
class CodeDbDataTest : public ::testing::Test {
 protected:
  // A socket that does not exist: anything that reached the server fails.
  static TDataBase& NoServer(TDataBase& db) {
    // Static because it runs inside FData's member initialiser; FDb is declared first, so it is
    // already constructed when this configures it.
    TDataBaseConfig config;
    config.Socket = "/nonexistent/vintrel-test.sock";
    config.UserName = "nobody";
    db.SetConfig(config);
    return db;
  }
  TDataBase FDb;
  // The registry is built on the configured FDb, so every table it creates uses the unreachable
  // socket.
  TCodeDbData FData{TCodeDbContext{NoServer(FDb), "vnt-0123456789-test", "0.1"}};

  struct TClassRow {
    int Id;
    const char* NameSpace;
    const char* Name;
    int FileId;
    int LineCount;
    bool IsAbstract;
  };

  // Fills the class table as the loader would and marks it loaded.
  TDataSetBase& LoadClasses() {
    // Four classes, two of them in file 1; the line counts 40, 12, 80 and 3 and the quote in
    // "O'Brien" feed the filter and quoting cases.
    const TClassRow rows[] = {
        {1, "App\\Model", "Order", 1, 40, false},
        {2, "App\\Model", "Customer", 1, 12, true},
        {3, "App\\Service", "OrderService", 2, 80, false},
        {4, "Vendor\\Lib", "O'Brien", 3, 3, false},
    };
    TDataSetBase& ds = FData.DataSetClass();
    for (const TClassRow& r : rows) {
      ds.Append();
      ds.FieldByName("id").SetAsInteger(r.Id);
      ds.FieldByName("namespace").SetAsString(r.NameSpace);
      ds.FieldByName("name").SetAsString(r.Name);
      ds.FieldByName("file_id").SetAsInteger(r.FileId);
      ds.FieldByName("line_count").SetAsInteger(r.LineCount);
      ds.FieldByName("is_abstract").SetAsBoolean(r.IsAbstract);
      ds.Post();
    }
    // Setting FIsLoaded stops Filter and the lookups from first reading the whole table from the
    // server, which would raise here.
    ds.FIsLoaded = true;
    ds.First();
    return ds;
  }

  TDataSetBase& LoadFiles() {
    TDataSetBase& ds = FData.DataSetFile();
    const char* names[] = {"/a.php", "/src/b.php", "/src/c.php"};
    for (int i = 0; i < 3; ++i) {
      ds.Append();
      ds.FieldByName("id").SetAsInteger(i + 1);
      ds.FieldByName("name").SetAsString(names[i]);
      // Each md5 is 32 copies of one letter: file 1 gets 'a', file 2 'b', file 3 'c'.
      ds.FieldByName("md5").SetAsString(std::string(32, static_cast<char>('a' + i)));
      ds.Post();
    }
    ds.FIsLoaded = true;
    ds.First();
    return ds;
  }

  // Reads the named field across the rows the current filter lets through, then moves back to the
  // first row, so checks that follow start at row 1.
  static std::vector<std::string> Visible(TRecordTable& ds, const char* field = "name") {
    std::vector<std::string> out;
    for (ds.First(); !ds.Eof(); ds.Next()) out.push_back(ds.FieldByName(field).AsString());
    ds.First();
    return out;
  }
};

// Each of the 35 tables is checked by position, table name, load type and its initial state.
TEST_F(CodeDbDataTest, RegistersTheThirtyFiveTablesInOrder) {
  struct TCase {
    const char* Name;
    const char* Table;
    TDataSetLoadType LoadType;
  };
  const TCase expected[] = {
      {"DataSetDir", "dir", dltAllData},
      {"DataSetFile", "file", dltAllData},
      {"DataSetFileContent", "file_content", dltOnRequest},
      {"DataSetDpc", "dpc", dltAllData},
      {"DataSetNode", "node", dltAllData},
      {"DataSetProject", "project", dltAllData},
      {"DataSetNameSpace", "name_space", dltOnRequest},
      {"DataSetNameSpaceUsage", "name_space_usage", dltOnRequest},
      {"DataSetSummary", "summary", dltAllData},
      {"DataSetConst", "const", dltAllData},
      {"DataSetEnum", "enum", dltAllData},
      {"DataSetClass", "class", dltAllData},
      {"DataSetInterface", "interface", dltAllData},
      {"DataSetTrait", "trait", dltAllData},
      {"DataSetProperty", "property", dltAllData},
      {"DataSetFunction", "function", dltOnRequest},
      {"DataSetMethod", "method", dltOnRequest},
      {"DataSetArgument", "argument", dltOnRequest},
      {"DataSetDocCommentParam", "doc_comment_param", dltOnRequest},
      {"DataSetVar", "var", dltOnRequest},
      {"DataSetVarUsage", "var_usage", dltOnRequest},
      {"DataSetString", "string", dltOnRequest},
      {"DataSetComment", "comment", dltOnRequest},
      {"DataSetObjectCreate", "object_create", dltOnRequest},
      {"DataSetIfCondition", "if_condition", dltOnRequest},
      {"DataSetTernaryOperator", "ternary_operator", dltOnRequest},
      {"DataSetFunctionCall", "function_call", dltOnRequest},
      {"DataSetMethodCall", "method_call", dltOnRequest},
      {"DataSetInterfaceImplement", "interface_implement", dltOnRequest},
      {"DataSetInterfaceExtend", "interface_extend", dltOnRequest},
      {"DataSetTraitUse", "trait_use", dltOnRequest},
      {"DataSetErrorHandling", "error_handling", dltOnRequest},
      {"DataSetReturnStatement", "return_statement", dltOnRequest},
      {"DataSetLoopCondition", "loop_condition", dltOnRequest},
      {"DataSetValidationResult", "validation_result", dltOnRequest},
  };
  const std::vector<std::string>& names = FData.DataSetNames();
  // std::size of the array gives 35, so a table added or removed in the registry fails here before
  // the per-row checks.
  ASSERT_EQ(names.size(), std::size(expected));
  for (std::size_t i = 0; i < names.size(); ++i) {
    const TCase& c = expected[i];
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(names[i], c.Name);
    EXPECT_EQ(FData.GetTableName(c.Name), c.Table);
    TDataSetBase& ds = FData.GetDataSet(c.Name);
    EXPECT_EQ(ds.Name(), c.Name);
    EXPECT_EQ(ds.FLoadType, c.LoadType);
    EXPECT_FALSE(ds.FIsLoaded);
    // Created from the registered definitions, open and empty.
    EXPECT_TRUE(ds.Active());
    EXPECT_EQ(ds.FieldCount(), FData.GetFieldDefs(c.Name).Count());
    EXPECT_GT(ds.FieldCount(), 0);
    EXPECT_EQ(ds.RecordCount(), 0);
  }
  // The direct references are the registered tables.
  EXPECT_EQ(&FData.DataSetMethodCall(), &FData.GetDataSet("DataSetMethodCall"));
  EXPECT_EQ(&FData.DataSetNode(), &FData.GetDataSet("DataSetNode"));
  // The field counts of two large definitions are pinned here to catch a dropped or duplicated
  // field.
  EXPECT_EQ(FData.GetFieldDefs("DataSetFunction").Count(), 44);
  EXPECT_EQ(FData.GetFieldDefs("DataSetMethod").Count(), 51);
}

TEST_F(CodeDbDataTest, UnknownNamesRaise) {
  try {
    FData.GetDataSet("Foo");
    FAIL() << "no error";
  } catch (const ECodeDbDataError& e) {
    EXPECT_STREQ(e.what(), "DataSet \"Foo\" not found");
  }
  // The lowercase 'f' fails, so lookups by name are case-sensitive.
  EXPECT_THROW(FData.GetFieldDefs("DataSetfile"), ECodeDbDataError);  // names are exact
  // Registering an existing name raises instead of replacing the table.
  EXPECT_THROW(FData.AddDataSet("DataSetFile", dltAllData), ECodeDbDataError);
}

TEST_F(CodeDbDataTest, PlainTableGetsItsDefinitionsOnFirstUse) {
  // The definitions come back empty and are filled afterwards; the table is only built on the
  // first GetDataSet, so the fields must be added before that call.
  TFieldDefs& defs = FData.AddDataSet("DataSetExtraList", dltAllData);
  EXPECT_EQ(defs.Count(), 0);
  defs.Add("name", ftString, 30);
  defs.Add("count", ftInteger);
  TDataSetBase& ds = FData.GetDataSet("DataSetExtraList");
  EXPECT_EQ(ds.FLoadType, dltAllData);
  ASSERT_TRUE(ds.Active());
  ASSERT_EQ(ds.FieldCount(), 2);
  EXPECT_EQ(ds.Fields(0).FieldName(), "name");
  EXPECT_EQ(ds.Fields(0).Size(), 30);
  EXPECT_EQ(FData.DataSetNames().back(), "DataSetExtraList");
  // "DataSetExtraList" drops its prefix and becomes snake case: "extra_list".
  EXPECT_EQ(FData.GetTableName("DataSetExtraList"), "extra_list");
}

TEST_F(CodeDbDataTest, FilterOnLoadedTable) {
  struct TCase {
    const char* Text;
    std::vector<std::string> Names;
    bool Filtered;
  };
  // A leading "and" is optional, ignores letter case and may follow blanks; an empty or blank text
  // switches filtering off. For example, "(is_abstract = true or line_count < 5)" matches Customer
  // (abstract) and O'Brien (3 lines).
  const TCase cases[] = {
      {"name = 'Order'", {"Order"}, true},
      {"and name = 'Order'", {"Order"}, true},
      {"   AND line_count >= 40", {"Order", "OrderService"}, true},
      {"and (is_abstract = true or line_count < 5)", {"Customer", "O'Brien"}, true},
      {"name like 'Order%'", {"Order", "OrderService"}, true},
      {"file_id in (2, 3)", {"OrderService", "O'Brien"}, true},
      // Text compares exactly.
      {"namespace = 'app\\model'", {}, true},
      // "and" that is not followed by a blank is part of the condition.
      {"name <> 'Order' and file_id = 1", {"Customer"}, true},
      {"", {"Order", "Customer", "OrderService", "O'Brien"}, false},
      {"   ", {"Order", "Customer", "OrderService", "O'Brien"}, false},
  };
  TDataSetBase& ds = LoadClasses();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    // Moving to the last row first shows that Filter itself puts the cursor back on row 1.
    ds.Last();
    FData.Filter(ds, c.Text);
    EXPECT_EQ(ds.Filtered(), c.Filtered);
    if (!c.Names.empty()) {
      EXPECT_EQ(ds.RecNo(), 1);  // on the first row
    }
    EXPECT_EQ(Visible(ds), c.Names);
    EXPECT_TRUE(ds.FIsLoaded);
  }
}

TEST_F(CodeDbDataTest, EmptyFilterSwitchesFilteringOff) {
  TDataSetBase& ds = LoadClasses();
  FData.Filter(ds, "and file_id = 1");
  EXPECT_EQ(ds.RecordCount(), 2);
  // An empty text leaves no filter behind, and all four rows come back.
  FData.Filter(ds, "");
  EXPECT_FALSE(ds.Filtered());
  EXPECT_EQ(ds.RecordCount(), 4);
}

// Each refused text throws ERecordFilterError and leaves the earlier filter, its text and its two
// rows exactly as they were.
TEST_F(CodeDbDataTest, RefusedFilterRaisesAndChangesNothing) {
  TDataSetBase& ds = LoadClasses();
  FData.Filter(ds, "file_id = 1");
  const char* refused[] = {
      "name = 'x'; DROP TABLE class", "name = 'x' or 1=1", "unknown_field = 3", "and", "name = 'x') or (1",
      "line_count = 'many'",
  };
  for (const char* text : refused) {
    SCOPED_TRACE(text);
    EXPECT_THROW(FData.Filter(ds, text), ERecordFilterError);
    EXPECT_TRUE(ds.Filtered());
    EXPECT_EQ(ds.Filter(), "file_id = 1");
    EXPECT_EQ(ds.RecordCount(), 2);
  }
  // The error names both the table and the offending field, so a failing filter can be traced
  // without a debugger.
  try {
    FData.Filter(ds, "unknown_field = 3");
  } catch (const ERecordFilterError& e) {
    EXPECT_NE(std::string(e.what()).find("DataSetClass"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("unknown_field"), std::string::npos) << e.what();
  }
}

// A table read on request is filled by the server; a refused text must not get there. The
// registry has no server here, so reaching it would raise a database error instead.
TEST_F(CodeDbDataTest, RefusedFilterOnRequestTableNeverReachesTheServer) {
  // Method is read on request, so an accepted filter goes to the server; the two error types show
  // where each call stopped: ERecordFilterError before the server, EDataBaseError at the
  // unreachable socket.
  TDataSetBase& ds = FData.DataSetMethod();
  ASSERT_EQ(ds.FLoadType, dltOnRequest);
  EXPECT_THROW(FData.Filter(ds, "file_id = 1 union select 1"), ERecordFilterError);
  EXPECT_THROW(FData.Filter(ds, "file_id = 1"), EDataBaseError);
}

// Builds "field = 'value'" terms joined by " and ", doubling single quotes and leaving backslashes
// as they are.
TEST_F(CodeDbDataTest, FilterByFieldValuesQuotesValues) {
  TDataSetBase& ds = LoadClasses();
  FData.FilterByFieldValues(ds, {"namespace", "name"}, {"Vendor\\Lib", "O'Brien"});
  EXPECT_EQ(ds.Filter(), "namespace = 'Vendor\\Lib' and name = 'O''Brien'");
  EXPECT_EQ(Visible(ds), std::vector<std::string>{"O'Brien"});
  // The whole value, quote included, is compared as one literal, so no row matches.
  FData.FilterByFieldValues(ds, {"name"}, {"x' or name <> '"});
  EXPECT_EQ(ds.RecordCount(), 0);
  // Two field names with one value raise ERecordTableError.
  EXPECT_THROW(FData.FilterByFieldValues(ds, {"name", "namespace"}, {"x"}), ERecordTableError);
}

// The index name joins the fields with "__" and its field list joins them with ";"; a second call
// finds the existing index and only switches back to it.
TEST_F(CodeDbDataTest, SetIndexAddsTheIndexOnce) {
  TDataSetBase& ds = LoadClasses();
  FData.SetIndex(ds, {"namespace", "name"});
  const TRecordIndexDef* def = ds.FindIndex("namespace__name");
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->Fields, "namespace;name");
  EXPECT_EQ(ds.IndexName(), "namespace__name");
  ds.SetIndexFieldNames("id");
  FData.SetIndex(ds, {"namespace", "name"});  // already there: no second AddIndex
  EXPECT_EQ(ds.IndexName(), "namespace__name");
  // The namespace__name order puts App\Model's Customer before Order, then App\Service, then
  // Vendor\Lib.
  EXPECT_EQ(Visible(ds), (std::vector<std::string>{"Customer", "Order", "OrderService", "O'Brien"}));
}

// Namespace and name must match exactly in letter case and in full; "Orde" and an empty namespace
// find nothing.
TEST_F(CodeDbDataTest, TypeLookupsCompareExactly) {
  LoadClasses();
  struct TCase {
    const char* NameSpace;
    const char* Name;
    bool Found;
  };
  const TCase cases[] = {
      {"App\\Model", "Order", true},  {"App\\Service", "OrderService", true}, {"app\\model", "Order", false},
      {"App\\Model", "order", false}, {"App\\Model", "Orde", false},          {"", "Order", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.NameSpace) + "|" + c.Name);
    EXPECT_EQ(FData.ClassExists(c.NameSpace, c.Name), c.Found);
  }
  EXPECT_TRUE(FData.ClassExists(3));
  EXPECT_FALSE(FData.ClassExists(9));
  // An id of 2^40 matches no class.
  EXPECT_FALSE(FData.ClassExists(std::int64_t{1} << 40));
  // The enum, interface and trait tables are empty, so these lookups are false even for names that
  // exist as classes.
  EXPECT_FALSE(FData.EnumExists("App\\Model", "Order"));
  EXPECT_FALSE(FData.InterfaceExists(1));
  EXPECT_FALSE(FData.TraitExists("App\\Model", "Order"));
}

// A hit leaves the cursor on the found row but restores the caller's order, with IndexFieldNames
// back to "line_count" and no named index.
TEST_F(CodeDbDataTest, ItemExistsLeavesCursorAndPutsOrderBack) {
  TDataSetBase& ds = LoadClasses();
  ds.SetIndexFieldNames("line_count");
  ASSERT_TRUE(FData.ItemExists(ds, "App\\Service", "OrderService"));
  EXPECT_EQ(ds.FieldByName("id").AsInteger(), 3);
  EXPECT_EQ(ds.IndexFieldNames(), "line_count");
  EXPECT_EQ(ds.IndexName(), "");
  ASSERT_TRUE(FData.ItemExists(ds, 2));
  EXPECT_EQ(ds.FieldByName("name").AsString(), "Customer");
  // Nothing found: the cursor stays.
  EXPECT_FALSE(FData.ItemExists(ds, "App\\Model", "Nope"));
  EXPECT_EQ(ds.FieldByName("name").AsString(), "Customer");
  EXPECT_EQ(ds.IndexFieldNames(), "line_count");
}

// While the registry's controls are disabled, the lookup index stays active; the caller's
// "line_count" order comes back only with EnableControls.
TEST_F(CodeDbDataTest, ItemExistsKeepsLookupOrderWhileControlsAreDisabled) {
  TDataSetBase& ds = LoadClasses();
  ds.SetIndexFieldNames("line_count");
  FData.DisableControls();
  ASSERT_TRUE(FData.ItemExists(ds, "App\\Model", "Order"));
  EXPECT_EQ(ds.IndexName(), "namespace__name");
  EXPECT_EQ(ds.FieldByName("id").AsInteger(), 1);
  FData.EnableControls();
  EXPECT_EQ(ds.IndexFieldNames(), "line_count");
}

// File lookups ignore the caller's filter and then restore its filter, index, cursor and control
// state. Ids 7 and -1 are not in the table and give "".
TEST_F(CodeDbDataTest, FileLookupsKeepTheCallersView) {
  TDataSetBase& ds = LoadFiles();
  ds.SetIndexFieldNames("name");
  ds.SetFilter("name <> '/a.php'");
  ds.SetFiltered(true);
  ds.Last();
  ASSERT_EQ(ds.FieldByName("name").AsString(), "/src/c.php");
  EXPECT_EQ(FData.GetFileName(1), "/a.php");  // hidden by the caller's filter, still found
  EXPECT_EQ(FData.GetFileMd5(2), std::string(32, 'b'));
  EXPECT_EQ(FData.GetFileName(7), "");
  EXPECT_EQ(FData.GetFileMd5(-1), "");
  EXPECT_TRUE(ds.Filtered());
  EXPECT_EQ(ds.Filter(), "name <> '/a.php'");
  EXPECT_EQ(ds.IndexFieldNames(), "name");
  EXPECT_EQ(ds.FieldByName("name").AsString(), "/src/c.php");
  EXPECT_FALSE(ds.ControlsDisabled());
  EXPECT_TRUE(FData.FileExists(2));
  EXPECT_FALSE(FData.FileExists(4));
}

// LockState saves the view and disables controls; ReleaseState restores the filter and cursor.
// Last under "file_id = 1" is Customer, so the restored cursor is on Customer even after First
// under another index.
TEST_F(CodeDbDataTest, LockAndReleaseState) {
  TDataSetBase& ds = LoadClasses();
  FData.Filter(ds, "file_id = 1");
  ds.Last();
  FData.LockState(ds);
  EXPECT_TRUE(ds.ControlsDisabled());
  try {
    // Only one saved state per table: locking again raises before anything is overwritten.
    FData.LockState(ds);
    FAIL() << "no error";
  } catch (const ECodeDbDataError& e) {
    EXPECT_STREQ(e.what(), "State is not nil");
  }
  FData.Filter(ds, "");
  FData.SetIndex(ds, {"name"});
  ds.First();
  FData.ReleaseState(ds);
  EXPECT_FALSE(ds.ControlsDisabled());
  EXPECT_TRUE(ds.Filtered());
  EXPECT_EQ(ds.Filter(), "file_id = 1");
  EXPECT_EQ(ds.IndexName(), "");
  EXPECT_EQ(ds.FieldByName("name").AsString(), "Customer");
  EXPECT_EQ(ds.RecordCount(), 2);  // loaded: rows stay
  try {
    // The state was used up by the first release, so a second release raises.
    FData.ReleaseState(ds);
    FAIL() << "no error";
  } catch (const ECodeDbDataError& e) {
    EXPECT_STREQ(e.what(), "State not found");
  }
}

// A table that is not loaded only held rows from a query, so releasing its state empties it but
// keeps it open.
TEST_F(CodeDbDataTest, ReleaseStateEmptiesTableThatIsNotLoaded) {
  TDataSetBase& ds = FData.DataSetMethod();
  ds.Append();
  ds.FieldByName("name").SetAsString("run");
  ds.Post();
  FData.LockState(ds);
  FData.ReleaseState(ds);
  EXPECT_TRUE(ds.Active());
  EXPECT_EQ(ds.RecordCount(), 0);
}

TEST_F(CodeDbDataTest, DisableAndEnableControlsOfAllTables) {
  TDataSetBase& classes = LoadClasses();
  FData.Filter(classes, "is_abstract = false");
  // Every table's disable count rises to 1, and the call below shows that a second call does not
  // raise it to 2.
  FData.DisableControls();
  EXPECT_TRUE(FData.IsDisabled());
  for (const std::string& name : FData.DataSetNames()) {
    SCOPED_TRACE(name);
    EXPECT_EQ(FData.GetDataSet(name).DisableCount(), 1);
  }
  FData.DisableControls();  // already disabled: nothing locked twice
  EXPECT_EQ(classes.DisableCount(), 1);
  // Work over the table as the import does.
  FData.Filter(classes, "");
  EXPECT_TRUE(FData.ClassExists("App\\Model", "Customer"));
  FData.EnableControls();
  EXPECT_FALSE(FData.IsDisabled());
  for (const std::string& name : FData.DataSetNames()) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(FData.GetDataSet(name).ControlsDisabled());
  }
  EXPECT_TRUE(classes.Filtered());
  EXPECT_EQ(classes.RecordCount(), 3);
  EXPECT_EQ(classes.IndexName(), "");
  // A call with nothing disabled leaves no saved state behind, so LockState afterwards does not
  // raise.
  FData.EnableControls();  // not disabled: nothing to release
  EXPECT_NO_THROW(FData.LockState(classes));
}

// Clear resets the completed-import flag and empties and unloads every table while keeping each
// one open.
TEST_F(CodeDbDataTest, ClearEmptiesAndUnloadsEveryTable) {
  LoadClasses();
  LoadFiles();
  FData.FIsCompletedImport = true;
  FData.Clear();
  EXPECT_FALSE(FData.FIsCompletedImport);
  for (const std::string& name : FData.DataSetNames()) {
    SCOPED_TRACE(name);
    TDataSetBase& ds = FData.GetDataSet(name);
    EXPECT_TRUE(ds.Active());
    EXPECT_EQ(ds.RecordCount(), 0);
    EXPECT_FALSE(ds.FIsLoaded);
  }
}

}  // namespace
}  // namespace vintrel
