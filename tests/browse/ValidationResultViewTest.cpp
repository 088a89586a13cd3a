// The result view's logic over a result table in memory: findings per rule, the filter text,
// the total line, the order with and without grouping, where groups start, and the CSV of a
// grid in the order and with the texts it shows.
#include <gtest/gtest.h>

#include <cctype>

#include "browse/DBGridList.h"
#include "browse/ValidationResultView.h"
#include "rules/ValidationDataSets.h"

namespace vintrel {
namespace {

// One finding to append; rows default to not ignored with the message "m".
struct TRow {
  const char* File;
  const char* Set;
  const char* Rule;
  int Line;
  bool Ignored = false;
  const char* Msg = "m";
};

class ValidationResultViewTest : public ::testing::Test {
 protected:
  // Appends and posts one result record per row, always with char_nr 1.
  void Fill(const std::vector<TRow>& rows) {
    for (const TRow& r : rows) {
      FResults.Append();
      FResults.FieldByName("file_name").SetAsString(r.File);
      FResults.FieldByName("group_name").SetAsString(r.Set);
      FResults.FieldByName("rule_name").SetAsString(r.Rule);
      FResults.FieldByName("msg").SetAsString(r.Msg);
      FResults.FieldByName("line_nr").SetAsInteger(r.Line);
      FResults.FieldByName("char_nr").SetAsInteger(1);
      FResults.FieldByName("is_ignored").SetAsBoolean(r.Ignored);
      FResults.Post();
    }
  }
  // Filtering is switched off before the text changes and stays off for empty text, so Filter("")
  // shows every row.
  void Filter(const std::string& text) {
    FResults.SetFiltered(false);
    FResults.SetFilter(text);
    FResults.SetFiltered(!text.empty());
  }
  /// The sample: two rules over three files, two findings ignored.
  void FillSample() {
    // Each rule has three findings, one of them ignored, spread over /a.php, /b.php and /c.php.
    Fill({{"/a.php", "method", "block_static", 7},
          {"/b.php", "method", "block_static", 3},
          {"/a.php", "method", "block_static", 2, true},
          {"/c.php", "file", "block_close_tag", 9},
          {"/a.php", "file", "block_close_tag", 1},
          {"/c.php", "file", "block_close_tag", 4, true}});
  }
  // Gives "file:line" for each grid row in grid order, reading the table row that RowAt maps it
  // to.
  std::vector<std::string> GridLines(const TDBGridListItem& grid) {
    std::vector<std::string> lines;
    for (int r = 0; r < FResults.RecordCount(); ++r) {
      const std::uint32_t row = grid.RowAt(r);
      lines.push_back(std::string(FResults.CellOfRow(row, FResults.FieldByName("file_name").Index()).Text) + ":" +
                      std::to_string(FResults.CellOfRow(row, FResults.FieldByName("line_nr").Index()).Int));
    }
    return lines;
  }
  TDataSetValidationResult FResults;
};

TEST_F(ValidationResultViewTest, TalliesCountEveryRowPerRuleWhateverTheFilter) {
  FillSample();
  Fill({{"/d.php", "method", "block_static", 1}});
  FResults.Last();
  FResults.Delete();  // a deleted row counts no more
  Filter("is_ignored=1");
  // Tallies run over every non-deleted row whatever the filter; {2, 1} is two findings not ignored
  // and one ignored, since the /d.php row is deleted and the is_ignored=1 filter changes nothing.
  const std::map<TResultRule, TRuleTally> tallies = TallyResultRules(FResults);
  const std::map<TResultRule, TRuleTally> expected = {{{"file", "block_close_tag"}, {2, 1}},
                                                      {{"method", "block_static"}, {2, 1}}};
  EXPECT_EQ(tallies, expected);
  const struct {
    TIgnoredChoice Choice;
    int Shown;
  } cases[] = {{TIgnoredChoice::Hide, 2}, {TIgnoredChoice::Include, 3}, {TIgnoredChoice::Show, 1}};
  // From {2, 1}: Hide counts 2, Include counts 3 and Show counts 1.
  for (const auto& c : cases) EXPECT_EQ(TallyShown({2, 1}, c.Choice), c.Shown);
}

TEST_F(ValidationResultViewTest, FilterText) {
  // The second rule's name contains an apostrophe to test quoting.
  const std::vector<TResultRule> two = {{"structure", "node_wrong_type"}, {"method", "it's"}};
  const struct {
    std::vector<TResultRule> Checked;
    TIgnoredChoice Choice;
    const char* Text;
  } cases[] = {
      {{}, TIgnoredChoice::Hide, "is_ignored=0"},
      {{}, TIgnoredChoice::Include, ""},
      {{}, TIgnoredChoice::Show, "is_ignored=1"},
      {two, TIgnoredChoice::Include,
       "(group_name='structure' and rule_name='node_wrong_type') or (group_name='method' and rule_name='it''s')"},
      {{two[0]}, TIgnoredChoice::Hide, "is_ignored=0 AND ((group_name='structure' and rule_name='node_wrong_type'))"},
  };
  // Include adds no ignored clause, and each checked rule becomes a bracketed pair joined by or.
  // Quotes are doubled ('it''s'), and with both parts the rule list gets extra brackets after "
  // AND ".
  for (const auto& c : cases) EXPECT_EQ(ResultFilterText(c.Checked, c.Choice), c.Text);
}

TEST_F(ValidationResultViewTest, TotalsFollowTheFilter) {
  FillSample();
  const auto tallies = TallyResultRules(FResults);
  const std::vector<TResultRule> closeTag = {{"file", "block_close_tag"}};
  const struct {
    std::string Filter;
    std::vector<TResultRule> Checked;
    TResultTotals Totals;
    const char* Line;
  } cases[] = {
      // Hidden ignored findings are still counted as ignored; their files are not.
      {ResultFilterText({}, TIgnoredChoice::Hide), {}, {4, 2, 3}, "4 findings, 2 ignored, in 3 files"},
      {ResultFilterText({}, TIgnoredChoice::Include), {}, {4, 2, 3}, "4 findings, 2 ignored, in 3 files"},
      {ResultFilterText({}, TIgnoredChoice::Show), {}, {0, 2, 2}, "0 findings, 2 ignored, in 2 files"},
      {ResultFilterText(closeTag, TIgnoredChoice::Hide), closeTag, {2, 1, 2}, "2 findings, 1 ignored, in 2 files"},
      {"file_name='/b.php'", {}, {1, 2, 1}, "1 finding, 2 ignored, in 1 file"},
  };
  // Totals are {findings, ignored, files}. Findings and files come from the filtered rows, and
  // ignored from the tallies of the checked rules (all rules when none are checked). Under Show
  // the visible rows are the ignored ones in /a.php and /c.php: 0, 2, 2.
  for (const auto& c : cases) {
    Filter(c.Filter);
    EXPECT_EQ(ResultTotals(FResults, tallies, c.Checked), c.Totals) << c.Filter;
    EXPECT_EQ(ResultTotalsLine(c.Totals), c.Line) << c.Filter;
  }
  // Counts of 1 use the singular, and thousands get commas.
  EXPECT_EQ(ResultTotalsLine({39299, 120, 812}), "39,299 findings, 120 ignored, in 812 files");
}

TEST_F(ValidationResultViewTest, OrderFields) {
  const struct {
    TResultGrouping Grouping;
    const char* Sort;
    const char* Fields;
  } cases[] = {
      {TResultGrouping::None, "", "group_name;rule_name;file_name;line_nr;char_nr"},
      {TResultGrouping::None, "line_nr", "line_nr;file_name;char_nr"},
      {TResultGrouping::None, "msg", "msg;file_name;line_nr;char_nr"},
      {TResultGrouping::File, "", "file_name;group_name;rule_name;line_nr;char_nr"},
      {TResultGrouping::File, "line_nr", "file_name;line_nr;char_nr"},
      {TResultGrouping::Rule, "file_name", "group_name;rule_name;file_name;line_nr;char_nr"},
      {TResultGrouping::Rule, "group_name", "group_name;rule_name;file_name;line_nr;char_nr"},
  };
  // A sort field comes first, followed by whichever of file_name, line_nr and char_nr it isn't.
  // File grouping puts file_name ahead of everything, while Rule grouping keeps
  // group_name;rule_name first whatever the sort.
  for (const auto& c : cases) EXPECT_EQ(ResultOrderFields(c.Grouping, c.Sort), c.Fields) << c.Sort;
}

TEST_F(ValidationResultViewTest, GroupsStartWhereTheKeyChangesInGridOrder) {
  FillSample();
  TDBGridList grids;
  TDBGridListItem& grid = grids.Add("g", FResults, "", "", false);
  grid.AddColumn("file_name", "File", nullptr, 100);
  auto startsOf = [&](TResultGrouping grouping) {
    std::vector<std::string> starts;
    // Maps the table row of each group's first grid row to the group's size, written here as "x3"
    // for three rows.
    const auto found = ResultGroupStarts(grid, grouping);
    for (int r = 0; r < FResults.RecordCount(); ++r) {
      const auto start = found.find(grid.RowAt(r));
      if (start != found.end()) starts.push_back(GridLines(grid)[r] + "x" + std::to_string(start->second));
    }
    return starts;
  };
  grid.SetOrder(ResultOrderFields(TResultGrouping::File, "line_nr"), false);
  EXPECT_EQ(GridLines(grid),
            (std::vector<std::string>{"/a.php:1", "/a.php:2", "/a.php:7", "/b.php:3", "/c.php:4", "/c.php:9"}));
  EXPECT_EQ(startsOf(TResultGrouping::File), (std::vector<std::string>{"/a.php:1x3", "/b.php:3x1", "/c.php:4x2"}));
  EXPECT_TRUE(startsOf(TResultGrouping::None).empty());
  // Descending: the grid shows the table from its last row; the groups follow it.
  grid.SetOrder(ResultOrderFields(TResultGrouping::File, "line_nr"), true);
  EXPECT_EQ(GridLines(grid).front(), "/c.php:9");
  EXPECT_EQ(FResults.RecNo(), FResults.RecordCount());  // the cursor on the first grid row
  EXPECT_EQ(startsOf(TResultGrouping::File), (std::vector<std::string>{"/c.php:9x2", "/b.php:3x1", "/a.php:7x3"}));
  // By rule, the rows of the filter only.
  Filter("is_ignored=0");
  grid.SetOrder(ResultOrderFields(TResultGrouping::Rule, ""), false);
  // With ignored rows filtered out, the "file" group (block_close_tag) starts at /a.php:1 with
  // /c.php:9, and the "method" group starts at /a.php:7 with /b.php:3.
  EXPECT_EQ(startsOf(TResultGrouping::Rule), (std::vector<std::string>{"/a.php:1x2", "/a.php:7x2"}));
}

TEST_F(ValidationResultViewTest, GridCsvHasTheShownTextsInTheShownOrder) {
  Fill({{"/a.php", "method", "block_static", 7, false, "Static; not \"allowed\""},
        {"/b.php", "method", "block_static", 3},
        {"/c.php", "file", "block_close_tag", 9}});
  /// Shows the rule in capitals, as a label renderer would.
  class TUpper : public TColumnRenderer {
   public:
    // Returns two spans, with the second one italic; the CSV joins their texts.
    TCellSpans Execute(const TRecordTable& table, std::uint32_t row, int field) const override {
      std::string text(table.CellOfRow(row, field).Text);
      for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      return {TCellSpan{"R:"}, TCellSpan{text, true}};
    }
  };
  TDBGridList grids;
  TDBGridListItem& grid = grids.Add("g", FResults, "", "", false);
  grid.AddColumn("rule_name", "Rule", std::make_shared<TUpper>(), 100);
  grid.AddColumn("msg", "Info; text", nullptr, 100);
  grid.AddColumn("line_nr", "Line", nullptr, 100);
  // Descending by line shows 9, 7, 3.
  grid.SetOrder("line_nr", true);
  // Columns appear in the index order given, with titles as headers and rendered texts as values.
  // Separators are semicolons and lines end with CRLF except the last. A value with a semicolon or
  // a quote is quoted, with inner quotes doubled.
  EXPECT_EQ(GridAsCsv(grid, {0, 1, 2}),
            "Rule;\"Info; text\";Line\r\n"
            "R:BLOCK_CLOSE_TAG;m;9\r\n"
            "R:BLOCK_STATIC;\"Static; not \"\"allowed\"\"\";7\r\n"
            "R:BLOCK_STATIC;m;3");
  Filter("line_nr<5");
  EXPECT_EQ(GridAsCsv(grid, {2, 0}), "Line;Rule\r\n3;R:BLOCK_STATIC");
}

TEST(ResultNames, Cases) {
  // A leading slash is removed, a relative name stays as it is, and an empty name stays empty.
  EXPECT_EQ(RelativeFileName("/src/a.php"), "src/a.php");
  EXPECT_EQ(RelativeFileName("src/a.php"), "src/a.php");
  EXPECT_EQ(RelativeFileName(""), "");
  // The export name is the project name with "_validation.csv" appended.
  EXPECT_EQ(ResultExportBaseName("shop"), "shop_validation.csv");
}

}  // namespace
}  // namespace vintrel
