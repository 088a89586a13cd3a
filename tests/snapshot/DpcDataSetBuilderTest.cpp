// Dependency records from the in-memory source tables, written into a real database: which
// rows give a record, the sides, kinds, type letters, positions and declaring files.
#include "snapshot/DpcDataSetBuilder.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ProjectSnapshotFixture.h"
#include "snapshot/CodeDataToSQL.h"
#include "snapshot/CodeDbData.h"
#include "db/DataBase.h"

namespace vintrel {
namespace {

using TValues = std::map<std::string, TFieldValue>;

// The table pins down how IsType judges a name: a leading "?", a trailing "[]", brackets and
// surrounding spaces do not rescue a keyword or scalar, case does not matter ("Self", "FALSE"),
// and only whole words count, so "selfish" stays a type while "double", "iterable" and "callable"
// are accepted as types.
TEST(DpcDataSetBuilderIsType, KeywordsAndScalarsAreNoTypes) {
  struct TCase {
    const char* Name;
    bool Expected;
  };
  const TCase cases[] = {
      {"Foo", true},        {"?Foo", true},      {"Foo[]", true},    {"App\\Foo", true},  {"", true},
      {"self", false},      {"Self", false},     {"?static", false}, {"string[]", false}, {" int ", false},
      {"[bool]", false},    {"boolean", false},  {"integer", false}, {"void", false},     {"true", false},
      {"FALSE", false},     {"never", false},    {"float", false},   {"null", false},     {"mixed", false},
      {"Exception", false}, {"resource", false}, {"$this", false},   {"object", false},   {"array", false},
      {"?array[]", false},  {"double", true},    {"iterable", true}, {"callable", true},  {"selfish", true},
  };
  for (const TCase& c : cases) {
    // Each expectation carries the case's name, so a failure reports which entry of the table
    // broke.
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(TDpcDataSetBuilder::IsType(c.Name), c.Expected);
  }
}

// Each test gets a connected database with an empty dpc table and a fresh builder over the shared
// in-memory data, whose start and progress callbacks are recorded for comparison.
class DpcDataSetBuilderTest : public test::TConnectedDatabaseTest {
 protected:
  void SetUp() override {
    test::TConnectedDatabaseTest::SetUp();
    // A fatal failure in the base setup leaves no connection, so the table creation and builder
    // are skipped rather than run against it.
    if (HasFatalFailure()) return;
    // Only the dpc table is created; the source tables stay in memory and are never written, so
    // every expected row comes from the builder alone.
    ASSERT_TRUE(FDb.ExecSql(TCodeDataToSQL::GetSQL("DataSetDpc", *FData))) << FDb.LastError();
    FBuilder = std::make_unique<TDpcDataSetBuilder>(*FData);
    // The start call is stored as text, so a test can compare the whole sequence of calls,
    // including how many times it fired, in one expectation.
    FBuilder->OnStart = [this](int max) { FEvents.push_back("start " + std::to_string(max)); };
    FBuilder->OnProgress = [this](int index) { FProgress.push_back(index); };
  }
  void TearDown() override {
    FBuilder.reset();  // before the store it reads
    test::TConnectedDatabaseTest::TearDown();
  }

  // Fields not listed keep whatever default the table gives, which is how rows without a position
  // end up with 0 in the expected records.
  static void Add(TDataSetBase& table, const TValues& values) {
    table.Append();
    for (const auto& [field, value] : values) table.FieldByName(field).SetAsVariant(value);
    table.Post();
  }
  // The helpers build the value from an explicit std::string, std::int64_t or bool, so each field
  // receives the intended alternative rather than a converted one.
  static TFieldValue S(const char* text) { return TFieldValue{std::string(text)}; }
  static TFieldValue I(std::int64_t value) { return TFieldValue{value}; }
  static TFieldValue B(bool value) { return TFieldValue{value}; }

  // Columns are listed in the order of the expected tables below, and ordering by id gives the
  // order in which the builder wrote the records.
  std::vector<std::vector<std::string>> DpcRows() {
    return Query(
        "SELECT id, object_type, object_namespace, object_name, dpc_object_type, "
        "dpc_object_namespace, dpc_object_name, dpc_type, dpc_file_id, file_id, line_nr, char_nr "
        "FROM dpc ORDER BY id");
  }

  std::unique_ptr<TDpcDataSetBuilder> FBuilder;
  std::vector<std::string> FEvents;
  std::vector<int> FProgress;
};

// Classes are added in id order 1, 2, 3, 5, 6, 4, and the E records come out as Child, Own, Ext,
// so they follow the table order and not the ids.
TEST_F(DpcDataSetBuilderTest, EverySourceGivesItsRecords) {
  TDataSetBase& classes = FData->DataSetClass();
  // Base is declared in file 10, which becomes the dpc_file_id of every record that depends on
  // App\Base.
  Add(classes, {{"id", I(1)},
                {"namespace", S("App")},
                {"name", S("Base")},
                {"file_id", I(10)},
                {"line_nr", I(3)},
                {"char_nr", I(1)}});
  Add(classes, {{"id", I(2)},
                {"namespace", S("App")},
                {"name", S("Child")},
                {"file_id", I(11)},
                {"line_nr", I(4)},
                {"char_nr", I(2)},
                {"extends_namespace", S("App")},
                {"extends_class_name", S("Base")}});
  Add(classes, {{"id", I(3)},
                {"namespace", S("App")},
                {"name", S("Failure")},
                {"file_id", I(12)},
                {"extends_namespace", S("-global-")},
                {"extends_class_name", S("DateTime")}});  // built-in: no record
  Add(classes, {{"id", I(5)},
                {"namespace", S("App")},
                {"name", S("Oops")},
                {"file_id", I(14)},
                {"extends_namespace", S("-global-")},
                {"extends_class_name", S("Exception")}});  // no record either
  Add(classes, {{"id", I(6)},
                {"namespace", S("App")},
                {"name", S("Own")},
                {"file_id", I(15)},
                {"line_nr", I(6)},
                {"char_nr", I(1)},
                {"extends_namespace", S("App")},
                {"extends_class_name", S("Exception")}});  // a project's Exception: a record
  Add(classes, {{"id", I(4)},
                {"namespace", S("App")},
                {"name", S("Ext")},
                {"file_id", I(13)},
                {"line_nr", I(5)},
                {"char_nr", I(3)},
                {"extends_namespace", S("Lib")},
                {"extends_class_name", S("Outside")}});
  // Color and Helper are only declared here; they give letter E or T and a declaring file to
  // records that name them, and give no records of their own.
  Add(FData->DataSetEnum(), {{"id", I(1)},
                             {"namespace", S("App")},
                             {"name", S("Color")},
                             {"file_id", I(20)},
                             {"line_nr", I(2)},
                             {"char_nr", I(6)}});
  Add(FData->DataSetTrait(), {{"id", I(1)},
                              {"namespace", S("App")},
                              {"name", S("Helper")},
                              {"file_id", I(30)},
                              {"line_nr", I(7)},
                              {"char_nr", I(8)}});

  TDataSetBase& methods = FData->DataSetMethod();
  // Every method row belongs to class Child in file 11 at character 5, so only the type columns
  // and the line vary between cases.
  auto method = [&](const char* resultType, const char* resultNs, bool scalar, const char* docType, const char* docNs,
                    bool docScalar, int line) {
    Add(methods, {{"object_type", S("C")},
                  {"namespace", S("App")},
                  {"object_name", S("Child")},
                  {"result_type", S(resultType)},
                  {"result_type_namespace", S(resultNs)},
                  {"result_type_is_scalar", B(scalar)},
                  {"doc_comment_result_type", S(docType)},
                  {"doc_comment_result_type_namespace", S(docNs)},
                  {"doc_comment_result_type_is_scalar", B(docScalar)},
                  {"file_id", I(11)},
                  {"line_nr", I(line)},
                  {"char_nr", I(5)}});
  };
  method("Base", "App", false, "", "", false, 10);                  // R on a project class
  method("?Foo", "", false, "", "", false, 11);                     // R on Foo, resolved in the row's namespace
  method("static", "", false, "", "", false, 12);                   // keyword
  method("self", "", false, "", "", false, 13);                     // keyword
  method("int", "", true, "", "", false, 14);                       // scalar
  method("", "", false, "Color", "App", false, 15);                 // doc type, an enum
  method("", "", false, "", "", false, 16);                         // no type at all
  method("", "", false, "Items", "App", true, 17);                  // the scalar mark is not read: the type decides
  method("Base|Color|null", "", false, "", "", false, 18);          // a row per class-like part
  method("", "", false, "Collection<int, Base>[]", "", false, 19);  // generic and array forms

  TDataSetBase& properties = FData->DataSetProperty();
  // A trait's property gives a record whose depending side has letter T, as record 12 shows.
  Add(properties, {{"object_type", S("T")},
                   {"namespace", S("App")},
                   {"object_name", S("Helper")},
                   {"type", S("Color")},
                   {"type_namespace", S("App")},
                   {"file_id", I(30)},
                   {"line_nr", I(20)},
                   {"char_nr", I(4)}});
  // The doc comment type alone is enough to give record 13 when the declared type is left empty.
  Add(properties, {{"object_type", S("C")},
                   {"namespace", S("App")},
                   {"object_name", S("Child")},
                   {"doc_comment_type", S("Base")},
                   {"doc_comment_type_namespace", S("App")},
                   {"file_id", I(11)},
                   {"line_nr", I(21)},
                   {"char_nr", I(4)}});
  // array is a keyword type, so this row gives no record.
  Add(properties, {{"object_type", S("C")},
                   {"namespace", S("App")},
                   {"object_name", S("Child")},
                   {"type", S("array")},
                   {"file_id", I(11)},
                   {"line_nr", I(22)},
                   {"char_nr", I(4)}});

  TDataSetBase& arguments = FData->DataSetArgument();
  // Both namespace columns are always App here, so a bare type name resolves inside App unless it
  // is written fully qualified.
  auto argument = [&](const char* objectType, const char* objectName, const char* type, const char* docType,
                      bool scalar, bool internal, int line) {
    Add(arguments, {{"object_type", S(objectType)},
                    {"namespace", S("App")},
                    {"object_name", S(objectName)},
                    {"type", S(type)},
                    {"type_namespace", S("App")},
                    {"doc_comment_type", S(docType)},
                    {"doc_comment_type_namespace", S("App")},
                    {"is_scalar", B(scalar)},
                    {"is_internal", B(internal)},
                    {"file_id", I(11)},
                    {"line_nr", I(line)},
                    {"char_nr", I(9)}});
  };
  argument("C", "Child", "Color", "", false, false, 30);    // A on an enum
  argument("C", "Child", "int", "", true, false, 31);       // scalar
  argument("C", "Child", "DateTime", "", false, true, 32);  // App\DateTime: no built-in
  argument("C", "Child", "", "Base", false, false, 33);     // doc type
  // The empty object type and name stay empty on the depending side of record 17, while the
  // namespace App is kept.
  argument("", "", "Base", "", false, false, 34);           // global function
  Add(arguments, {{"object_type", S("C")},
                  {"namespace", S("App")},
                  {"object_name", S("Child")},
                  {"type", S("DateTime")},
                  {"type_namespace", S("-global-")},
                  {"file_id", I(11)},
                  {"line_nr", I(35)},
                  {"char_nr", I(9)}});                              // PHP's own class: no record
  argument("C", "Child", "?\\Lib\\Outside", "", false, false, 36);  // fully qualified part

  TDataSetBase& traitUses = FData->DataSetTraitUse();
  // The owner is the one of class_id, enum_id or trait_id that is not zero; the 99 file and
  // position values are not used, because records 19 to 21 take the owner's file and position
  // (Child 11, 4, 2; Color 20, 2, 6; Helper 30, 7, 8).
  auto traitUse = [&](int classId, int enumId, int traitId, const char* name) {
    Add(traitUses, {{"class_id", I(classId)},
                    {"enum_id", I(enumId)},
                    {"trait_id", I(traitId)},
                    {"use_trait_namespace", S("App")},
                    {"use_trait_name", S(name)},
                    {"file_id", I(99)},
                    {"line_nr", I(99)},
                    {"char_nr", I(99)}});
  };
  traitUse(2, 0, 0, "Helper");
  traitUse(0, 1, 0, "Helper");
  // Other is not declared as a trait, so record 21 has dpc_file_id 0 but still letter T.
  traitUse(0, 0, 1, "Other");
  traitUse(42, 0, 0, "Helper");  // owner not there: no record

  TDataSetBase& implements = FData->DataSetInterfaceImplement();
  // Implements rows carry no position; records 22 and 23 take the owner's, and since no interface
  // is declared the depended-on file is 0 while the letter is I.
  Add(implements, {{"class_id", I(2)},
                   {"enum_id", I(0)},
                   {"trait_id", I(0)},
                   {"interface_namespace", S("App")},
                   {"interface_name", S("Sized")}});
  Add(implements, {{"class_id", I(0)},
                   {"enum_id", I(1)},
                   {"trait_id", I(0)},
                   {"interface_namespace", S("App")},
                   {"interface_name", S("HasLabel")}});

  TDataSetBase& creations = FData->DataSetObjectCreate();
  // Only the Base and static creations give records (24 and 25); the variable class name and the
  // internal class give none.
  auto creation = [&](const char* className, bool isVar, bool internal, int line) {
    Add(creations, {{"object_type", S("C")},
                    {"namespace", S("App")},
                    {"object_name", S("Ext")},
                    {"create_object_namespace", S("App")},
                    {"create_object_class_name", S(className)},
                    {"is_var", B(isVar)},
                    {"is_internal", B(internal)},
                    {"file_id", I(13)},
                    {"line_nr", I(line)},
                    {"char_nr", I(11)}});
  };
  creation("Base", false, false, 40);
  creation("$class", true, false, 41);
  creation("ArrayObject", false, true, 42);
  creation("static", false, false, 43);  // an instance of the owner itself

  FBuilder->Execute();

  // Source rows are counted per table: 6 classes, 10 methods, 3 properties, 7 arguments, 4 trait
  // uses, 2 implements and 4 creations make 36, and the enum and trait rows are not counted.
  const int sources = 6 + 10 + 3 + 7 + 4 + 2 + 4;
  EXPECT_EQ(FEvents, (std::vector<std::string>{"start " + std::to_string(sources)}));
  ASSERT_EQ(FProgress.size(), static_cast<std::size_t>(sources));
  // Progress is reported once per source row, counting from 1 up to the total.
  for (int i = 0; i < sources; ++i) EXPECT_EQ(FProgress[static_cast<std::size_t>(i)], i + 1);

  const std::vector<std::vector<std::string>> expected = {
      // id, depending side, depended-on side (letter and declaring file as the snapshot
      // declares it), kind, position
      {"1", "C", "App", "Child", "C", "App", "Base", "E", "10", "11", "4", "2"},
      {"2", "C", "App", "Own", "C", "App", "Exception", "E", "0", "15", "6", "1"},
      {"3", "C", "App", "Ext", "C", "Lib", "Outside", "E", "0", "13", "5", "3"},
      {"4", "C", "App", "Child", "C", "App", "Base", "R", "10", "11", "10", "5"},
      {"5", "C", "App", "Child", "C", "App", "Foo", "R", "0", "11", "11", "5"},
      {"6", "C", "App", "Child", "E", "App", "Color", "R", "20", "11", "15", "5"},
      {"7", "C", "App", "Child", "C", "App", "Items", "R", "0", "11", "17", "5"},
      {"8", "C", "App", "Child", "C", "App", "Base", "R", "10", "11", "18", "5"},
      {"9", "C", "App", "Child", "E", "App", "Color", "R", "20", "11", "18", "5"},
      {"10", "C", "App", "Child", "C", "App", "Collection", "R", "0", "11", "19", "5"},
      {"11", "C", "App", "Child", "C", "App", "Base", "R", "10", "11", "19", "5"},
      {"12", "T", "App", "Helper", "E", "App", "Color", "P", "20", "30", "20", "4"},
      {"13", "C", "App", "Child", "C", "App", "Base", "P", "10", "11", "21", "4"},
      {"14", "C", "App", "Child", "E", "App", "Color", "A", "20", "11", "30", "9"},
      {"15", "C", "App", "Child", "C", "App", "DateTime", "A", "0", "11", "32", "9"},
      {"16", "C", "App", "Child", "C", "App", "Base", "A", "10", "11", "33", "9"},
      {"17", "", "App", "", "C", "App", "Base", "A", "10", "11", "34", "9"},
      {"18", "C", "App", "Child", "C", "Lib", "Outside", "A", "0", "11", "36", "9"},
      // trait use and implements take the owner's position
      {"19", "C", "App", "Child", "T", "App", "Helper", "U", "30", "11", "4", "2"},
      {"20", "E", "App", "Color", "T", "App", "Helper", "U", "30", "20", "2", "6"},
      {"21", "T", "App", "Helper", "T", "App", "Other", "U", "0", "30", "7", "8"},
      {"22", "C", "App", "Child", "I", "App", "Sized", "I", "0", "11", "4", "2"},
      {"23", "E", "App", "Color", "I", "App", "HasLabel", "I", "0", "20", "2", "6"},
      {"24", "C", "App", "Ext", "C", "App", "Base", "O", "10", "13", "40", "11"},
      {"25", "C", "App", "Ext", "C", "App", "Ext", "O", "13", "13", "43", "11"},
  };
  const auto rows = DpcRows();
  // The row dump in the message shows every record the builder wrote when the count differs.
  ASSERT_EQ(rows.size(), expected.size()) << testing::PrintToString(rows);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(rows[i], expected[i]);
  }
  // The in-memory table holds the same rows, declaring files included.
  TDataSetBase& dpc = FData->DataSetDpc();
  EXPECT_TRUE(dpc.FIsLoaded);
  ASSERT_EQ(dpc.RecordCount(), static_cast<int>(expected.size()));
  dpc.First();
  // The first record is Child extends Base, whose declaring file is Base's file 10.
  EXPECT_EQ(dpc.FieldByName("dpc_file_id").AsInteger(), 10);
}

TEST_F(DpcDataSetBuilderTest, TheLetterIsWhatTheSnapshotDeclares) {
  // Every kind takes the letter and file of the declared type, interfaces and traits
  // included; a name declared both as a class and as an enum is the class.
  Add(FData->DataSetClass(), {{"id", I(1)}, {"namespace", S("App")}, {"name", S("Both")}, {"file_id", I(5)}});
  Add(FData->DataSetEnum(), {{"id", I(1)}, {"namespace", S("App")}, {"name", S("Both")}, {"file_id", I(6)}});
  Add(FData->DataSetInterface(), {{"id", I(1)}, {"namespace", S("App")}, {"name", S("Shape")}, {"file_id", I(7)}});
  Add(FData->DataSetTrait(), {{"id", I(1)}, {"namespace", S("App")}, {"name", S("Mixin")}, {"file_id", I(8)}});
  Add(FData->DataSetMethod(), {{"object_type", S("C")},
                               {"namespace", S("App")},
                               {"object_name", S("Both")},
                               {"result_type", S("Both")},
                               {"result_type_namespace", S("App")},
                               {"file_id", I(5)}});
  auto argument = [&](const char* type, const char* nameSpace) {
    Add(FData->DataSetArgument(), {{"object_type", S("C")},
                                   {"namespace", S("App")},
                                   {"object_name", S("Both")},
                                   {"type", S(type)},
                                   {"type_namespace", S(nameSpace)},
                                   {"file_id", I(5)}});
  };
  argument("Both", "App");
  // The union is split into its parts; with an empty namespace each part resolves in App, giving
  // an interface in file 7 and a trait in file 8.
  argument("Shape|Mixin", "");
  // Lookups compare exact strings: another letter case is another type.
  argument("both", "app");
  FBuilder->Execute();
  // The first expected row is the method's R record, which is written before the argument records,
  // following the source table order.
  const auto rows = Query("SELECT dpc_type, dpc_object_type, dpc_object_name, dpc_file_id FROM dpc ORDER BY id");
  const std::vector<std::vector<std::string>> expected = {{"R", "C", "Both", "5"},
                                                          {"A", "C", "Both", "5"},
                                                          {"A", "I", "Shape", "7"},
                                                          {"A", "T", "Mixin", "8"},
                                                          {"A", "C", "both", "0"}};
  EXPECT_EQ(rows, expected);
}

// With no dependency source the builder still reports a start of 0, never reports progress, writes
// nothing and leaves the in-memory dpc table unloaded.
TEST_F(DpcDataSetBuilderTest, NoSourceRowsWriteNothing) {
  // Enums and traits alone are no sources.
  Add(FData->DataSetEnum(), {{"id", I(1)}, {"namespace", S("App")}, {"name", S("Color")}});
  FBuilder->Execute();
  EXPECT_EQ(FEvents, (std::vector<std::string>{"start 0"}));
  EXPECT_TRUE(FProgress.empty());
  EXPECT_TRUE(DpcRows().empty());
  EXPECT_FALSE(FData->DataSetDpc().FIsLoaded);
}

TEST_F(DpcDataSetBuilderTest, SourcesAreWalkedWholeWhateverTheirView) {
  // A filtered, re-ordered source table is walked in full and in its natural order, and its
  // view is given back.
  TDataSetBase& classes = FData->DataSetClass();
  // Extends rows without a namespace still give records, which this test needs in order to see
  // both classes in the output.
  Add(classes, {{"id", I(1)}, {"namespace", S("N")}, {"name", S("Z")}, {"extends_class_name", S("P")}});
  Add(classes, {{"id", I(2)}, {"namespace", S("N")}, {"name", S("A")}, {"extends_class_name", S("P")}});
  classes.SetIndexFieldNames("name");
  classes.SetFilter("name='A'");
  classes.SetFiltered(true);
  // Both rows come out, Z before A, although the view showed only A sorted by name; afterwards the
  // filter, the index and the one visible row are as before.
  FBuilder->Execute();
  EXPECT_EQ(FEvents, (std::vector<std::string>{"start 2"}));
  EXPECT_EQ(Query("SELECT object_name FROM dpc ORDER BY id"), (std::vector<std::vector<std::string>>{{"Z"}, {"A"}}));
  EXPECT_TRUE(classes.Filtered());
  EXPECT_EQ(classes.IndexFieldNames(), "name");
  EXPECT_EQ(classes.RecordCount(), 1);
}

TEST_F(DpcDataSetBuilderTest, AFailingWriteReachesTheCaller) {
  // Without the dpc table the builder's write fails at the database.
  ASSERT_EQ(Exec("DROP TABLE dpc"), "");
  Add(FData->DataSetClass(), {{"id", I(1)}, {"namespace", S("N")}, {"name", S("A")}, {"extends_class_name", S("B")}});
  // The builder lets the database error propagate instead of catching it, so the caller sees the
  // exception.
  EXPECT_THROW(FBuilder->Execute(), EDataBaseError);
  // The source table's view was given back.
  EXPECT_FALSE(FData->DataSetClass().ControlsDisabled());
}

}  // namespace
}  // namespace vintrel
