// The dependency finder and the where-used list: the walk's order, levels, paths and its end on
// cycles over dependency rows in memory, and both lists on a real snapshot of a small project
// (extends, implements, traits, typed arguments, object creations, a vendor class).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browse/DpcFinder.h"
#include "browse/WhereUsedDataSetBuilder.h"
#include "snapshot/CodeDataLoader.h"
#include "snapshot/CodeDbData.h"
#include "db/DataBase.h"
#include "snapshot/ProjectSnapshotFixture.h"
#include "util/RecordTable.h"

namespace vintrel {
namespace {

/// One dependency row: `from` depends on `to` (both "C:Ns\\Name" with the namespace before
/// the last backslash) with code `dpcType`.
struct TDpcRow {
  // Each end is written "Type:Ns\\Name" and is split by ParseRef.
  const char* From;
  const char* DpcType;
  const char* To;
};

/// A result row as "name|type|code|level|path".
std::vector<std::string> ResultRows(TRecordTable& result) {
  // The loop leaves the cursor at Eof on the result table.
  std::vector<std::string> rows;
  for (result.First(); !result.Eof(); result.Next())
    rows.push_back(result.FieldByName("object_name").AsString() + "|" + result.FieldByName("object_type").AsString() +
                   "|" + result.FieldByName("dpc_type").AsString() + "|" +
                   std::to_string(result.FieldByName("dpc_level").AsInteger()) + "|" +
                   result.FieldByName("dpc_path").AsString());
  return rows;
}

struct TTypeRef {
  std::string Type, NameSpace, Name;
};

// Splits at the first colon and the last backslash, so "C:Lib\\C" gives type "C", namespace "Lib"
// and name "C". A name with no backslash gets an empty namespace.
TTypeRef ParseRef(const std::string& text) {
  const std::size_t colon = text.find(':');
  const std::string qualified = text.substr(colon + 1);
  const std::size_t slash = qualified.rfind('\\');
  if (slash == std::string::npos) return {text.substr(0, colon), "", qualified};
  return {text.substr(0, colon), qualified.substr(0, slash), qualified.substr(slash + 1)};
}

class DpcFinderTableTest : public ::testing::Test {
 protected:
  // The database is never connected; the dependency table is filled by hand in Fill.
  DpcFinderTableTest() : FCodeData(TCodeDbContext{FDataBase, "unused", "1.0"}) {}

  // Every row gets file 7 and char 3, and its line_nr counts up from 1 in input order, so a result
  // row shows which input row its last step came from.
  void Fill(const std::vector<TDpcRow>& rows) {
    TDataSetBase& dpc = FCodeData.DataSetDpc();
    int line = 0;
    for (const TDpcRow& row : rows) {
      const TTypeRef from = ParseRef(row.From), to = ParseRef(row.To);
      dpc.Append();
      dpc.FieldByName("object_type").SetAsString(from.Type);
      dpc.FieldByName("object_namespace").SetAsString(from.NameSpace);
      dpc.FieldByName("object_name").SetAsString(from.Name);
      dpc.FieldByName("dpc_object_type").SetAsString(to.Type);
      dpc.FieldByName("dpc_object_namespace").SetAsString(to.NameSpace);
      dpc.FieldByName("dpc_object_name").SetAsString(to.Name);
      dpc.FieldByName("dpc_type").SetAsString(row.DpcType);
      dpc.FieldByName("file_id").SetAsInteger(7);
      dpc.FieldByName("line_nr").SetAsInteger(++line);
      dpc.FieldByName("char_nr").SetAsInteger(3);
      dpc.Post();
    }
    // Marking the data set loaded makes the finder use the rows in memory as they stand.
    dpc.FIsLoaded = true;
  }

  TDataBase FDataBase;  // never connected: the table is filled here
  TCodeDbData FCodeData;
  TRecordTable FResult;
};

TEST_F(DpcFinderTableTest, WalkListsLevelsAndPathsAndStopsOnRepeats) {
  // Expected rows read "name|type|code|level|path". All rows of one scan are listed before any of
  // their walks go deeper. A pair of type and code is followed only once, so a cycle ends at the
  // repeat, and a duplicate row is listed once. The same type reached by another code, such as D
  // reached by R and later by A, is listed again with its own path.
  const struct {
    const char* Title;
    std::vector<TDpcRow> Rows;
    std::vector<std::string> Expected;  // for C:App\A
  } cases[] = {
      {"no dependency rows", {{"C:App\\B", "E", "C:App\\A"}}, {}},
      {"indirect dependency",
       {{"C:App\\A", "E", "C:App\\B"}, {"C:App\\B", "U", "T:App\\C"}},
       {"B|C|E|1|A E> B", "C|T|U|2|A E> B U> C"}},
      {"mutual dependency with one code",
       {{"C:App\\A", "E", "C:App\\B"}, {"C:App\\B", "E", "C:App\\A"}},
       {"B|C|E|1|A E> B", "A|C|E|2|A E> B E> A"}},
      {"one type with two codes",
       {{"C:App\\A", "A", "C:Lib\\C"}, {"C:App\\A", "O", "C:Lib\\C"}, {"C:App\\A", "A", "C:Lib\\C"}},
       {"C|C|A|1|A A> C", "C|C|O|1|A O> C"}},
      {"a scan lists its rows before their walks go deeper, in table order",
       {{"C:App\\B", "R", "C:App\\D"},
        {"C:App\\A", "P", "C:App\\B"},
        {"C:App\\A", "I", "I:App\\C"},
        {"I:App\\C", "A", "C:App\\D"},
        {"C:App\\D", "E", "C:App\\E"}},
       {"B|C|P|1|A P> B", "C|I|I|1|A I> C", "D|C|R|2|A P> B R> D", "E|C|E|3|A P> B R> D E> E", "D|C|A|2|A I> C A> D"}},
      {"a type reached twice by one code is followed once",
       {{"C:App\\A", "A", "C:App\\B"},
        {"C:App\\A", "R", "C:App\\C"},
        {"C:App\\B", "O", "C:App\\D"},
        {"C:App\\C", "O", "C:App\\D"},
        {"C:App\\D", "E", "C:App\\B"}},
       {"B|C|A|1|A A> B", "C|C|R|1|A R> C", "D|C|O|2|A A> B O> D", "B|C|E|3|A A> B O> D E> B"}},
      {"a type is followed as the kind the row names it",
       {{"C:App\\A", "R", "I:App\\B"}, {"I:App\\B", "A", "E:App\\C"}, {"C:App\\B", "U", "T:App\\X"}},
       {"B|I|R|1|A R> B", "C|E|A|2|A R> B A> C"}},
      {"type code, namespace and name all select",
       {{"I:App\\A", "E", "C:App\\X"}, {"C:Other\\A", "E", "C:App\\Y"}, {"C:App\\A", "E", "C:App\\Z"}},
       {"Z|C|E|1|A E> Z"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Title);
    // The previous case may leave a filter on, so the filter is cleared and the rows are emptied
    // before this case's rows go in.
    FCodeData.DataSetDpc().SetFiltered(false);
    FCodeData.DataSetDpc().EmptyDataSet();
    Fill(c.Rows);
    TDpcFinder finder(FCodeData, FResult);
    // Every case starts the walk at the class App\A.
    finder.Execute("C", "App", "A");
    EXPECT_EQ(ResultRows(FResult), c.Expected);
  }
}

// MaxLevel 0 sets no limit and gives the same list as 3. At 2, the walk through B stops before X,
// so X is still unseen and is listed at level 2 through C. At 1, only A's own rows remain.
TEST_F(DpcFinderTableTest, AMaxLevelEndsTheWalkItselfNotJustTheList) {
  // X is first met at level 3 through B; with the walk ended at level 2 it is met through C.
  Fill({{"C:App\\A", "A", "C:App\\B"},
        {"C:App\\A", "R", "C:App\\C"},
        {"C:App\\B", "O", "C:App\\D"},
        {"C:App\\D", "E", "C:App\\X"},
        {"C:App\\C", "E", "C:App\\X"}});
  const struct {
    int MaxLevel;
    std::vector<std::string> Expected;
  } cases[] = {
      {0, {"B|C|A|1|A A> B", "C|C|R|1|A R> C", "D|C|O|2|A A> B O> D", "X|C|E|3|A A> B O> D E> X"}},
      {3, {"B|C|A|1|A A> B", "C|C|R|1|A R> C", "D|C|O|2|A A> B O> D", "X|C|E|3|A A> B O> D E> X"}},
      {2, {"B|C|A|1|A A> B", "C|C|R|1|A R> C", "D|C|O|2|A A> B O> D", "X|C|E|2|A R> C E> X"}},
      {1, {"B|C|A|1|A A> B", "C|C|R|1|A R> C"}},
  };
  // One finder is reused, and each Execute replaces the whole list.
  TDpcFinder finder(FCodeData, FResult);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.MaxLevel);
    finder.Execute("C", "App", "A", c.MaxLevel);
    EXPECT_EQ(ResultRows(FResult), c.Expected);
  }
}

TEST_F(DpcFinderTableTest, RowsKeepThePlaceOfTheLastStepAndARunStartsAfresh) {
  Fill({{"C:App\\A", "E", "C:App\\B"}, {"C:App\\B", "A", "C:App\\C"}});
  TDpcFinder finder(FCodeData, FResult);
  finder.Execute("C", "App", "A");
  finder.Execute("C", "App", "A");  // a second run empties the list and forgets what it listed
  ASSERT_EQ(FResult.RecordCount(), 2);
  FResult.Last();
  EXPECT_EQ(FResult.FieldByName("file_id").AsInteger(), 7);
  EXPECT_EQ(FResult.FieldByName("line_nr").AsInteger(), 2);
  EXPECT_EQ(FResult.FieldByName("char_nr").AsInteger(), 3);
  // Starting from B, the path begins with B and A's row is not reached.
  finder.Execute("C", "App", "B");
  EXPECT_EQ(ResultRows(FResult), (std::vector<std::string>{"C|C|A|1|B A> C"}));
}

/// A small project: an interface, a trait, a class hierarchy with a cycle through an object
/// creation, typed arguments and a class of the vendor directory.
class DpcSnapshotTest : public test::TProjectSnapshotTest {
 protected:
  void SetUp() override {
    test::TProjectSnapshotTest::SetUp();
    // The project is not written if the base setup has already failed.
    if (HasFatalFailure()) return;
    Write("src/Shape.php", "<?php\nnamespace App;\n\ninterface Shape\n{\n}\n");
    Write("src/Named.php", "<?php\nnamespace App;\n\ntrait Named\n{\n}\n");
    Write("src/Model.php",
          "<?php\nnamespace App;\n\nuse Lib\\Base;\n\nclass Model extends Base implements Shape\n{\n    use Named;\n\n"
          "    public function make(Part $p): Part\n    {\n        return new Part();\n    }\n\n"
          "    public function copy(Part $p)\n    {\n        return new Part();\n    }\n}\n");
    Write("src/Part.php", "<?php\nnamespace App;\n\nclass Part extends Model\n{\n}\n");
    Write("vendor/Lib/Base.php",
          "<?php\nnamespace Lib;\n\nclass Base\n{\n    public function apply(Tool $t)\n    {\n    }\n}\n");
    Write("vendor/Lib/Tool.php", "<?php\nnamespace Lib;\n\nclass Tool\n{\n}\n");
    // The classes under the directory passed here come out with is_vendor set, as the where-used
    // case for Tool shows.
    Snapshot("/vendor");
    if (HasFatalFailure()) return;
    // Loads the file, class and dependency data sets that the finder and the where-used builder
    // read.
    TCodeDataLoader(*FData).Execute({"DataSetFile", "DataSetClass", "DataSetDpc"});
  }
  TRecordTable FResult;
};

TEST_F(DpcSnapshotTest, DependenciesOfAClassThroughVendorTypesAndACycle) {
  TDpcFinder finder(*FData, FResult);
  finder.Execute("C", "App", "Model");
  // The level-1 rows come from Model's own dependencies. Part's A appears once, although make()
  // and copy() both take a Part, because one code for one type is followed once. Tool is reached
  // through the vendor class Base, and Model is met again through Part and ends the walk there.
  EXPECT_EQ(ResultRows(FResult), (std::vector<std::string>{
                                     "Base|C|E|1|Model E> Base",
                                     "Part|C|R|1|Model R> Part",
                                     "Part|C|A|1|Model A> Part",
                                     "Named|T|U|1|Model U> Named",
                                     "Shape|I|I|1|Model I> Shape",
                                     "Part|C|O|1|Model O> Part",
                                     "Tool|C|A|2|Model E> Base A> Tool",
                                     "Model|C|E|2|Model R> Part E> Model",
                                 }));
  // Locate moves the cursor to the found row, so the checks after it read that row's fields.
  ASSERT_TRUE(FResult.Locate("object_name", {std::string("Base")}));
  EXPECT_EQ(FResult.FieldByName("object_namespace").AsString(), "Lib");
  // The place of a row is where its last step stands: `new Part()` in make().
  ASSERT_TRUE(FResult.Locate("object_name;dpc_type", {std::string("Part"), std::string("O")}));
  EXPECT_EQ(FData->GetFileName(FResult.FieldByName("file_id").AsInteger()), "/src/Model.php");
  EXPECT_EQ(FResult.FieldByName("line_nr").AsInteger(), 12);
}

TEST_F(DpcSnapshotTest, WhereUsedListsEveryKindOfUseOfEveryKindOfType) {
  TWhereUsedDataSetBuilder builder(*FData);
  const struct {
    const char* Type;
    const char* NameSpace;
    const char* Name;
    std::vector<std::string> Expected;  // "type|namespace|name|usage|line|vendor"
  } cases[] = {
      {"C",
       "App",
       "Part",
       {"C|App|Model|R|10|0", "C|App|Model|A|10|0", "C|App|Model|A|15|0", "C|App|Model|O|12|0", "C|App|Model|O|17|0"}},
      {"C", "App", "Model", {"C|App|Part|E|4|0"}},
      {"C", "Lib", "Base", {"C|App|Model|E|6|0"}},
      {"C", "Lib", "Tool", {"C|Lib|Base|A|6|1"}},
      {"C", "App", "Shape", {}},  // no class of that name
      {"I", "App", "Shape", {"C|App|Model|I|6|0"}},
      {"T", "App", "Named", {"C|App|Model|U|6|0"}},
  };
  TRecordTable usages;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Type) + " " + c.Name);
    // Each Execute refills usages with the rows for the named type.
    builder.Execute(c.Type, c.NameSpace, usages, c.Name);
    std::vector<std::string> rows;
    for (usages.First(); !usages.Eof(); usages.Next())
      rows.push_back(usages.FieldByName("object_type").AsString() + "|" +
                     usages.FieldByName("object_namespace").AsString() + "|" +
                     usages.FieldByName("object_name").AsString() + "|" + usages.FieldByName("usage_type").AsString() +
                     "|" + std::to_string(usages.FieldByName("line_nr").AsInteger()) + "|" +
                     (usages.FieldByName("is_vendor").AsBoolean() ? "1" : "0"));
    EXPECT_EQ(rows, c.Expected);
  }
}

}  // namespace
}  // namespace vintrel
