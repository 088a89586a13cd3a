// The filter panel's inputs per table, the expression built from entries and the "Source"
// choice, and its application to tables in memory.
#include <gtest/gtest.h>

#include "browse/FilterPanel.h"
#include "snapshot/CodeDbData.h"
#include "db/DataBase.h"

namespace vintrel {
namespace {

// Conditions are joined with " and " in the order they were added, and every value is put in
// single quotes.
TEST(FilterQuery, Expressions) {
  TFilterQuery query;
  EXPECT_EQ(query.Expression(), "");
  // AddLike wraps the value in "%" on both sides. Add takes its operator as the third argument.
  // AddGt writes ">=".
  query.AddLike("name", "User");
  query.Add("is_vendor", "0", "=");
  query.AddGt("line_count", "100");
  EXPECT_EQ(query.Expression(), "name like '%User%' and is_vendor = '0' and line_count >= '100'");
  TFilterQuery quoted;
  quoted.AddLike("value", "it's 'x'");
  // A single quote inside a value is doubled, so "it's 'x'" becomes "it''s ''x''".
  EXPECT_EQ(quoted.Expression(), "value like '%it''s ''x''%'");
}

class FilterPanelTest : public ::testing::Test {
 protected:
  // Members are initialised in declaration order. FDataBase must stay declared before FCodeData,
  // and FCodeData before FPanel, since each is built from the one before.
  FilterPanelTest() : FCodeData(TCodeDbContext{FDataBase, "unused", "1.0"}), FPanel(FCodeData) {}

  /// Fills a table in memory and marks it loaded, so that filters run in memory.
  void AddClass(const char* name, bool vendor, int lines, bool isAbstract) {
    // GetDataSet returns the table held by FCodeData, so the panel filters the very rows appended
    // here.
    TDataSetBase& table = FCodeData.GetDataSet("DataSetClass");
    table.Append();
    table.FieldByName("name").SetAsString(name);
    table.FieldByName("is_vendor").SetAsBoolean(vendor);
    table.FieldByName("line_count").SetAsInteger(lines);
    table.FieldByName("is_abstract").SetAsBoolean(isAbstract);
    table.Post();
    table.FIsLoaded = true;
  }
  // Walking from First to Eof visits only the rows the current filter lets through.
  std::vector<std::string> ClassNames() {
    std::vector<std::string> names;
    TDataSetBase& table = FCodeData.GetDataSet("DataSetClass");
    for (table.First(); !table.Eof(); table.Next()) names.push_back(table.FieldByName("name").AsString());
    return names;
  }
  TDataBase FDataBase;  // never connected
  TCodeDbData FCodeData;
  TFilterPanel FPanel;
};

TEST_F(FilterPanelTest, CardsAndInputs) {
  // 23 cards, from "Dir" to "Comment".
  ASSERT_EQ(FPanel.Cards().size(), 23U);
  EXPECT_EQ(FPanel.Cards().front().Item, "Dir");
  EXPECT_EQ(FPanel.Cards().back().Item, "Comment");
  const TFilterCard* card = FPanel.FindCard("Class");
  ASSERT_NE(card, nullptr);
  // Texts, then choices, then numbers; csOff fields and fields without an entry get none.
  int lastKind = fikText;
  // Kinds may never decrease along the inputs, starting from fikText.
  for (const TFilterInput& input : card->Inputs) {
    EXPECT_GE(input.Kind, lastKind) << input.Name;
    lastKind = input.Kind;
    // These four class fields must get no input on the card.
    EXPECT_NE(input.FieldName, "id");
    EXPECT_NE(input.FieldName, "line_nr");
    EXPECT_NE(input.FieldName, "name_case");
    EXPECT_NE(input.FieldName, "is_vendor");
  }
  // An input name joins item and field with two underscores. ControlName puts "Edit" in front of
  // it and LabelName puts "Label".
  EXPECT_EQ(card->Inputs.front().Name, "Class__namespace");
  EXPECT_EQ(card->Inputs.front().ControlName(), "EditClass__namespace");
  EXPECT_EQ(card->Inputs.front().LabelName(), "LabelClass__namespace");
  // Rows count from 1, one per input, so the last row equals the number of inputs.
  EXPECT_EQ(card->Inputs.front().Row, 1);
  EXPECT_EQ(card->Inputs.back().Row, static_cast<int>(card->Inputs.size()));
  // GetValue takes a control name. A choice starts on "all" and a number input on "0".
  EXPECT_EQ(FPanel.GetValue("ComboBoxClass__is_abstract"), "all");
  EXPECT_EQ(FPanel.GetValue("EditClass__line_count"), "0");
  const TFilterCard* method = FPanel.FindCard("Method");
  ASSERT_NE(method, nullptr);
  const TFilterInput* access = nullptr;
  for (const TFilterInput& input : method->Inputs)
    if (input.FieldName == "access") access = &input;
  ASSERT_NE(access, nullptr);
  EXPECT_EQ(access->Kind, fikChoice);
  EXPECT_EQ(access->Label, "Access");
  // The choices are the field's value list with "all", shown as "---", in front.
  EXPECT_EQ(access->Choices,
            (std::vector<std::pair<std::string, std::string>>{
                {"all", "---"}, {"private", "Private"}, {"protected", "Protected"}, {"public", "Public"}}));
  // FindCard returns null for an item that has no card.
  EXPECT_EQ(FPanel.FindCard("Dpc"), nullptr);
}

TEST_F(FilterPanelTest, ExpressionsFromEntries) {
  struct TCase {
    const char* Name;
    std::vector<std::pair<std::string, std::string>> Inputs;
    const char* Source;
    const char* Item;
    const char* Expression;
  };
  // A lower bound of 0 writes no condition. 5000 is written as the top value 1000. Inputs of
  // another item never enter the expression.
  const TCase cases[] = {
      {"nothing", {}, "All", "Class", ""},
      {"source project", {}, "NoVendor", "Class", "is_vendor = '0'"},
      {"source vendor", {}, "OnlyVendor", "Method", "is_vendor = '1'"},
      {"text", {{"Class__name", "usr"}}, "All", "Class", "name like '%usr%'"},
      {"text with quote", {{"EditClass__name", "O'Neil"}}, "All", "Class", "name like '%O''Neil%'"},
      {"boolean choice", {{"Class__is_abstract", "0"}}, "All", "Class", "is_abstract = '0'"},
      {"number zero", {{"Class__line_count", "0"}}, "All", "Class", ""},
      {"number", {{"Class__line_count", "5"}}, "All", "Class", "line_count >= '5'"},
      {"number clamped", {{"Class__line_count", "5000"}}, "All", "Class", "line_count >= '1000'"},
      {"list choice", {{"Method__access", "protected"}}, "All", "Method", "access = 'protected'"},
      // field order of the table, not input order: namespace comes before name
      {"several",
       {{"Class__name", "A"}, {"Class__namespace", "App"}, {"Class__line_count", "10"}},
       "NoVendor",
       "Class",
       "is_vendor = '0' and namespace like '%App%' and name like '%A%' and line_count >= '10'"},
      {"other table's inputs", {{"Method__name", "x"}}, "All", "Class", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Reset clears the previous row's entries, so each row starts from empty inputs.
    FPanel.Reset();
    // NoVendor puts "is_vendor = '0'" first, OnlyVendor puts "is_vendor = '1'", and All adds
    // nothing.
    ASSERT_TRUE(FPanel.SetSource(c.Source));
    // SetInput accepts either the input name or its control name, as "EditClass__name" shows.
    for (const auto& [name, value] : c.Inputs) ASSERT_TRUE(FPanel.SetInput(name, value)) << name;
    EXPECT_EQ(FPanel.BuildFilter(c.Item), c.Expression);
  }
  // Refused entries leave the input as it was.
  FPanel.Reset();
  // Each call is refused: "maybe" is no boolean, "ten" is no number, the input does not exist, and
  // "Everything" is no source. The empty filter after them shows nothing was stored.
  EXPECT_FALSE(FPanel.SetInput("Class__is_abstract", "maybe"));
  EXPECT_FALSE(FPanel.SetInput("Class__line_count", "ten"));
  EXPECT_FALSE(FPanel.SetInput("Class__nothing", "x"));
  EXPECT_FALSE(FPanel.SetSource("Everything"));
  EXPECT_EQ(FPanel.BuildFilter("Class"), "");
  // SetValue writes the text input of the active item only.
  FPanel.SetItem("File");
  // A backslash goes into the expression unchanged; only quotes are doubled.
  EXPECT_TRUE(FPanel.SetValue("namespace", "App\\Http"));
  EXPECT_FALSE(FPanel.SetValue("has_error", "1"));
  EXPECT_EQ(FPanel.BuildFilter("File"), "namespace like '%App\\Http%'");
  // Reset also clears what SetValue wrote.
  FPanel.Reset();
  EXPECT_EQ(FPanel.BuildFilter("File"), "");
}

TEST_F(FilterPanelTest, AppliedInMemory) {
  AddClass("BusRoute", false, 3, false);
  AddClass("MyUSRHelper", true, 7, true);
  AddClass("Order", false, 12, true);
  using V = std::vector<std::string>;
  FPanel.SetItem("Class");
  // "usr" matches "BusRoute" and "MyUSRHelper", so the match in memory ignores case. HandleFilter
  // returns an empty text when it succeeds.
  ASSERT_TRUE(FPanel.SetInput("Class__name", "usr"));
  EXPECT_EQ(FPanel.HandleFilter("Class"), "");
  EXPECT_EQ(ClassNames(), (V{"BusRoute", "MyUSRHelper"}));
  // The name input is still set, so NoVendor on top of it also drops the vendor class MyUSRHelper.
  EXPECT_EQ(FPanel.SetSourceAndApply("NoVendor"), "");
  EXPECT_EQ(ClassNames(), (V{"BusRoute"}));
  FPanel.Reset();
  ASSERT_TRUE(FPanel.SetInput("Class__line_count", "7"));
  EXPECT_EQ(FPanel.HandleFilter("Class"), "");
  // 316 shows that a class with exactly 7 lines passes ">= 7". MyUSRHelper drops here only as a
  // vendor class, so Reset left the source at NoVendor.
  EXPECT_EQ(ClassNames(), (V{"Order"}));
  ASSERT_TRUE(FPanel.SetSource("All"));
  // The lower bound of 7 still applies. Together with is_abstract = 1 it keeps MyUSRHelper (7
  // lines) and Order (12), but not BusRoute (3).
  ASSERT_TRUE(FPanel.SetInput("Class__is_abstract", "1"));
  EXPECT_EQ(FPanel.HandleFilter("Class"), "");
  EXPECT_EQ(ClassNames(), (V{"MyUSRHelper", "Order"}));
  FPanel.Reset();
  // With no inputs and source All, every row comes back.
  EXPECT_EQ(FPanel.HandleFilter("Class"), "");
  EXPECT_EQ(ClassNames().size(), 3U);
  // A table that is not in memory is left for when it is shown.
  EXPECT_EQ(FPanel.SetSourceAndApply("OnlyVendor"), "");
  EXPECT_TRUE(FPanel.NeedsFilter("Method"));
  EXPECT_FALSE(FCodeData.GetDataSet("DataSetMethod").FIsLoaded);
}

TEST_F(FilterPanelTest, NumberInputsHaveLowerAndUpperBounds) {
  struct TCase {
    const char* Name;
    std::vector<std::pair<std::string, std::string>> Inputs;
    const char* Expression;
  };
  // An upper bound uses the "__max" name or the "EditMax" control. Zero counts as a bound. Empty
  // or negative removes it. Sizes are multiplied by 1024: 2 gives 2048 and 3 gives 3072.
  const TCase cases[] = {
      {"upper only", {{"Class__line_count__max", "10"}}, "line_count <= '10'"},
      {"upper by control name", {{"EditMaxClass__line_count", "10"}}, "line_count <= '10'"},
      {"both",
       {{"Class__line_count", "5"}, {"Class__line_count__max", "9"}},
       "line_count >= '5' and line_count <= '9'"},
      {"upper zero is a bound", {{"Class__line_count__max", "0"}}, "line_count <= '0'"},
      {"upper cleared", {{"Class__line_count__max", "9"}, {"Class__line_count__max", ""}}, ""},
      {"negative upper is none", {{"Class__line_count__max", "9"}, {"Class__line_count__max", "-1"}}, ""},
      {"upper clamped", {{"Class__line_count__max", "99999999999999999999"}}, "line_count <= '1000'"},
      // sizes are entered in kB, as the grid shows them
      {"size in kB", {{"File__size", "2"}, {"File__size__max", "3"}}, "size >= '2048' and size <= '3072'"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FPanel.Reset();
    for (const auto& [name, value] : c.Inputs) ASSERT_TRUE(FPanel.SetInput(name, value)) << name;
    // The item is taken from the first input's name.
    const std::string item = c.Inputs.front().first.find("File") != std::string::npos ? "File" : "Class";
    EXPECT_EQ(FPanel.BuildFilter(item), c.Expression);
  }
  FPanel.Reset();
  // An unset upper bound reads as -1 from GetIntValue and as an empty text from GetValue.
  EXPECT_EQ(FPanel.GetIntValue("Class__line_count__max"), -1);
  EXPECT_EQ(FPanel.GetValue("EditMaxClass__line_count"), "");
  EXPECT_FALSE(FPanel.SetInput("Class__line_count__max", "ten"));
  EXPECT_FALSE(FPanel.SetInput("Class__name__max", "1"));  // text inputs have no bounds
  ASSERT_TRUE(FPanel.SetInput("Class__line_count__max", "12"));
  EXPECT_EQ(FPanel.GetIntValue("EditMaxClass__line_count"), 12);
  FPanel.Reset();  // clears the upper bounds too
  EXPECT_EQ(FPanel.BuildFilter("Class"), "");
  for (const TFilterCard& card : FPanel.Cards()) {
    for (const TFilterInput& input : card.Inputs) {
      if (input.FieldName == "size") {
        EXPECT_EQ(input.Label, "Size (kB)");
      }
    }
  }
}

TEST_F(FilterPanelTest, EnteredInputsComeBackTheSame) {
  using TInputs = std::vector<std::pair<std::string, std::string>>;
  // Nothing has been entered yet, and the source counts as entered only once it is set.
  EXPECT_TRUE(FPanel.EnteredInputs().empty());
  ASSERT_TRUE(FPanel.SetSource("NoVendor"));
  ASSERT_TRUE(FPanel.SetInput("Class__name", "User"));
  ASSERT_TRUE(FPanel.SetInput("Class__line_count__max", "0"));  // an upper bound of zero is a condition
  ASSERT_TRUE(FPanel.SetInput("File__size", "2"));
  const TInputs entered = FPanel.EnteredInputs();
  // The source comes first, under "CodeSource". "File__size" comes before the Class inputs even
  // though it was set last, so the order is not the order of entry.
  EXPECT_EQ(
      entered,
      (TInputs{
          {"CodeSource", "NoVendor"}, {"File__size", "2"}, {"Class__name", "User"}, {"Class__line_count__max", "0"}}));
  const std::string classFilter = FPanel.BuildFilter("Class"), fileFilter = FPanel.BuildFilter("File");

  // Taken back after other entries: the same conditions, nothing of the others left.
  ASSERT_TRUE(FPanel.SetInput("Method__name", "get"));
  ASSERT_TRUE(FPanel.SetSource("OnlyVendor"));
  // SetInputs first drops the current entries, including "Method__name", then returns how many
  // pairs it took: 4.
  EXPECT_EQ(FPanel.SetInputs(entered), 4);
  EXPECT_EQ(FPanel.EnteredInputs(), entered);
  EXPECT_EQ(FPanel.BuildFilter("Class"), classFilter);
  EXPECT_EQ(FPanel.BuildFilter("File"), fileFilter);
  EXPECT_EQ(FPanel.GetValue("Method__name"), "");

  // Inputs of an older program state that no longer exist or no longer fit are passed over.
  EXPECT_EQ(FPanel.SetInputs({{"Class__gone", "x"}, {"Class__line_count", "many"}, {"Class__name", "A"}}), 1);
  EXPECT_EQ(FPanel.EnteredInputs(), (TInputs{{"Class__name", "A"}}));
}

TEST_F(FilterPanelTest, BoundsApplyInMemory) {
  AddClass("Small", false, 3, false);
  AddClass("Middle", false, 7, false);
  AddClass("Large", false, 12, false);
  using V = std::vector<std::string>;
  FPanel.SetItem("Class");
  // Rows with 3, 7 and 12 lines: 4 to 11 keeps only 7.
  ASSERT_TRUE(FPanel.SetInput("Class__line_count", "4"));
  ASSERT_TRUE(FPanel.SetInput("Class__line_count__max", "11"));
  EXPECT_EQ(FPanel.HandleFilter("Class"), "");
  EXPECT_EQ(ClassNames(), (V{"Middle"}));
  // A lower bound of 0 sets no condition, and the upper bound of 7 is inclusive, so 3 and 7
  // remain.
  ASSERT_TRUE(FPanel.SetInput("Class__line_count", "0"));
  ASSERT_TRUE(FPanel.SetInput("Class__line_count__max", "7"));
  EXPECT_EQ(FPanel.HandleFilter("Class"), "");
  EXPECT_EQ(ClassNames(), (V{"Small", "Middle"}));
  // Bounds the wrong way round keep no row.
  ASSERT_TRUE(FPanel.SetInput("Class__line_count", "8"));
  EXPECT_EQ(FPanel.HandleFilter("Class"), "");
  EXPECT_TRUE(ClassNames().empty());
}

TEST_F(FilterPanelTest, FilterByValueSetsTheFieldsInput) {
  struct TCase {
    const char* Field;
    const char* Value;
    bool Ok;
    const char* Expression;
  };
  // A number sets both bounds to the value. For 0 only the upper bound remains, since a zero lower
  // bound is no condition. "True" counts as 1. 5000 is refused here rather than clamped.
  const TCase cases[] = {
      {"name", "Cart", true, "name like '%Cart%'"},
      {"is_abstract", "True", true, "is_abstract = '1'"},
      {"is_abstract", "0", true, "is_abstract = '0'"},
      {"is_abstract", "maybe", false, ""},
      {"line_count", "12", true, "line_count >= '12' and line_count <= '12'"},
      {"line_count", "0", true, "line_count <= '0'"},
      {"line_count", "5000", false, ""},
      {"line_count", "x", false, ""},
      {"id", "3", false, ""},  // no input
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Field) + "=" + c.Value);
    FPanel.Reset();
    FPanel.SetItem("Class");
    EXPECT_EQ(FPanel.FilterByValue(c.Field, c.Value), c.Ok);
    EXPECT_EQ(FPanel.BuildFilter("Class"), c.Expression);
  }
  // A size is entered in kB: the whole kBs around the stored bytes.
  FPanel.Reset();
  FPanel.SetItem("File");
  // 3000 bytes lie between 2 kB and 3 kB, so the bounds become 2 × 1024 = 2048 and 3 × 1024 =
  // 3072.
  ASSERT_TRUE(FPanel.FilterByValue("size", "3000"));
  EXPECT_EQ(FPanel.BuildFilter("File"), "size >= '2048' and size <= '3072'");
}

TEST_F(FilterPanelTest, ServerFailureIsAMessage) {
  // The method table is read from the server; without a connection the filter reports why and
  // leaves the table as it was.
  TDataSetBase& methods = FCodeData.GetDataSet("DataSetMethod");
  ASSERT_FALSE(methods.FIsLoaded);
  ASSERT_TRUE(FPanel.SetInput("Method__name", "get"));
  // HandleFilter does not throw when the table cannot be read from the server; the message comes
  // back as text.
  const std::string error = FPanel.HandleFilter("Method");
  EXPECT_NE(error, "");
  // After the failure the table's controls are enabled again, and no row has been added.
  EXPECT_FALSE(methods.ControlsDisabled());
  EXPECT_EQ(methods.RecordCount(), 0);
}

}  // namespace
}  // namespace vintrel
