/*
 * Checks the record-table filter language three ways: evaluation against a ten-row table in
 * memory, refusal of bad texts with a message and a 1-based position, and rendering of accepted
 * texts to a MySQL condition. TryParse returns a result holding Ok, Message, Position and the
 * parsed Filter; the table's SetFilter and SetFiltered apply the same text in memory. Hostile and
 * randomly assembled texts must either be refused or render to SQL built only from literals,
 * backquoted names of known fields, numbers, operators and a few keywords. The dataset helper's
 * field-value filters are checked to carry any value as a single quoted literal.
 */
#include "util/RecordFilter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "util/RecordTable.h"
#include "util/TavikDataSetHelper.h"
#include "util/TextEscape.h"

using namespace vintrel;

namespace {

// Rows get ids 1 to 10 from the auto-increment field in append order. Row 4 has an empty
// namespace, which is not null. Row 6 sets only file_id, so all its other fields are null. Row
// 10's name is 8 bytes long with a NUL in the middle.
class RecordFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FTable.FieldDefs().Add("id", ftAutoInc);
    FTable.FieldDefs().Add("name", ftString, 255);
    FTable.FieldDefs().Add("namespace", ftString, 255);
    FTable.FieldDefs().Add("is_vendor", ftBoolean);
    FTable.FieldDefs().Add("line_count", ftInteger);
    FTable.FieldDefs().Add("factor", ftFloat);
    FTable.FieldDefs().Add("file_id", ftInteger);
    FTable.FieldDefs().Add("note", ftMemo);
    FTable.CreateDataSet();
    Row("UserService", "App\\Service", false, 120, 1.5, 1);
    Row("MyUSRHelper", "App", false, 40, 0.25, 2);
    Row("get_value", "Vendor\\Lib", true, 300, 2.0, 3);
    Row("getValue", "", false, 5, 0, 3);
    Row("it's", "x", true, 0, -1.5, 4);
    FTable.Append();  // 6: name, is_vendor, line_count left null
    FTable.FieldByName("file_id").SetAsInteger(5);
    FTable.Post();
    Row("50%_off", "a\\b", false, 100, 3.25, 6);
    Row("GetAll", "App", false, 10, 1, 7);
    Row("get7value", "App", false, 1, 1, 8);
    Row(std::string("nul\0byte", 8), "App", false, 1, 1, 9);
  }

  // Every field except id and note gets a value, so only row 6 holds nulls in these fields.
  void Row(const std::string& name, const std::string& ns, bool vendor, int lines, double factor, int fileId) {
    FTable.Append();
    FTable.FieldByName("name").SetAsString(name);
    FTable.FieldByName("namespace").SetAsString(ns);
    FTable.FieldByName("is_vendor").SetAsBoolean(vendor);
    FTable.FieldByName("line_count").SetAsInteger(lines);
    FTable.FieldByName("factor").SetAsFloat(factor);
    FTable.FieldByName("file_id").SetAsInteger(fileId);
    FTable.Post();
  }

  // Walks the visible rows from First, so the ids follow the current filter and order; it leaves
  // the cursor at Eof.
  std::vector<int> Ids() {
    std::vector<int> ids;
    for (FTable.First(); !FTable.Eof(); FTable.Next()) ids.push_back(FTable.FieldByName("id").AsInteger());
    return ids;
  }

  TRecordTable FTable{"DataSetClass"};
};

using TIds = std::vector<int>;

// Ids lists the expected rows in natural (append) order.
struct TEvalCase {
  const char* Text;
  bool CaseInsensitive;
  TIds Ids;
};

// The cases show several rules. A null field matches no comparison, so row 6 is missing even from
// "<> true" and "like '%'". Quoted numbers and fractions compare numerically with integer fields.
// Only "%" is a wildcard, so "_" is literal. Text comparison is case-sensitive unless the option
// is set, so 'get%' skips GetAll. "and" binds tighter than "or": "is_vendor = true or line_count =
// 40 and file_id = 2" gives 3 and 5 from the first part and 2 from the second.
TEST_F(RecordFilterTest, FiltersRowsInMemory) {
  const TEvalCase cases[] = {
      {"", false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"   ", false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"is_vendor = false", false, {1, 2, 4, 7, 8, 9, 10}},  // null (6) never matches
      {"is_vendor = '0'", false, {1, 2, 4, 7, 8, 9, 10}},
      {"is_vendor=0", false, {1, 2, 4, 7, 8, 9, 10}},
      {"IS_VENDOR = FALSE", false, {1, 2, 4, 7, 8, 9, 10}},
      {"is_vendor <> true", false, {1, 2, 4, 7, 8, 9, 10}},
      {"is_vendor = 'True'", false, {3, 5}},
      {"line_count >= '100'", false, {1, 3, 7}},
      {"line_count > 100", false, {1, 3}},
      {"line_count < 5", false, {5, 9, 10}},
      {"line_count <= -1", false, {}},
      {"line_count <> 0", false, {1, 2, 3, 4, 7, 8, 9, 10}},
      {"line_count >= 99.5", false, {1, 3, 7}},
      {"factor >= 1.5", false, {1, 3, 7}},
      {"factor < 0", false, {5}},
      {"file_id in (3, 4)", false, {3, 4, 5}},
      {"file_id IN (9,'1')", false, {1, 10}},
      {"name in ('GetAll', 'getall')", false, {8}},
      {"name in ('GetAll', 'getall')", true, {8}},
      {"name like '%User%'", false, {1}},
      {"name like '%usr%'", true, {2}},
      {"name like '%usr%'", false, {}},
      {"name like 'get%'", false, {3, 4, 9}},
      {"name LIKE 'get%'", true, {3, 4, 8, 9}},
      {"name like 'get_value'", false, {3}},  // "_" is no wildcard
      {"name like '%value'", false, {3, 9}},
      {"name like 'g%t%e'", false, {3, 4, 9}},
      {"name like '50%_off'", false, {7}},
      {"name like '%'", false, {1, 2, 3, 4, 5, 7, 8, 9, 10}},
      {"name like ''", false, {}},
      {"name = 'it''s'", false, {5}},
      {"namespace = 'a\\b'", false, {7}},
      {"namespace = ''", false, {4}},
      {"name = 'userservice'", true, {1}},
      {"name = 'userservice'", false, {}},
      {"name >= 'g' and name < 'h'", false, {3, 4, 9}},
      {"name >= 'g' and name < 'h'", true, {3, 4, 8, 9}},
      {"is_vendor = true or line_count = 40 and file_id = 2", false, {2, 3, 5}},
      {"(is_vendor = true or line_count = 40) and file_id = 3", false, {3}},
      {"((file_id = 1)) or (file_id = 2 or (file_id = 3 and name <> 'get_value'))", false, {1, 2, 4}},
      {"name <> 'GetAll' and file_id >= 7", false, {9, 10}},
      {"namespace='App' AND (name = 'GetAll' OR line_count=1)", false, {8, 9, 10}},
      {"name = 'nul'", false, {}},
  };
  for (const TEvalCase& c : cases) {
    SCOPED_TRACE(std::string("filter: ") + c.Text + (c.CaseInsensitive ? " (ci)" : ""));
    // The options are set before the text, so each case is evaluated in its own case mode.
    FTable.SetFilterOptions(c.CaseInsensitive ? TFilterOptions(foCaseInsensitive) : TFilterOptions(0));
    FTable.SetFilter(c.Text);
    FTable.SetFiltered(true);
    EXPECT_EQ(Ids(), c.Ids);
    // RecordCount counts only the rows that pass the filter.
    EXPECT_EQ(FTable.RecordCount(), static_cast<int>(c.Ids.size()));
  }
  // The explicit length of 17 keeps the NUL and the rest of the literal. Filtered is still on from
  // the loop, so SetFilter alone applies the new text. The match with row 10 alone shows that
  // comparison uses the whole byte length; the 'nul' case above matched nothing.
  FTable.SetFilter(std::string("name = 'nul\0byte'", 17));
  EXPECT_EQ(Ids(), TIds{10});
}

struct TErrorCase {
  std::string Text;
  const char* Message;
};

// A position is the 1-based offset where the problem starts. Past the end of the text, the message
// says "(end of text)"; for example, "name = " is 7 characters, so the missing value is at 8.
// Otherwise the message quotes the text from that point onward.
TEST_F(RecordFilterTest, RefusesBadTextsWithPosition) {
  const TErrorCase cases[] = {
      {"nope = 1", "Unknown field \"nope\" at position 1: \"nope = 1\""},
      {"name = 'abc", "Unterminated string starting at position 8: \"'abc\""},
      {"name = ", "Expected a value at position 8 (end of text)"},
      {"name", "Expected an operator (=, <>, >=, <=, >, <, in, like) at position 5 (end of text)"},
      {"line_count = 'abc'", "The value 'abc' is not a number for field \"line_count\" at position 14: \"'abc'\""},
      {"line_count = ''", "The value '' is not a number for field \"line_count\" at position 14: \"''\""},
      {"line_count = 99999999999999999999",
       "The value 99999999999999999999 is not a number for field \"line_count\" at position 14: "
       "\"99999999999999999999\""},
      {"is_vendor = 'yes'", "The value 'yes' is not a boolean for field \"is_vendor\" at position 13: \"'yes'\""},
      {"is_vendor = 2", "The value 2 is not a boolean for field \"is_vendor\" at position 13: \"2\""},
      {"name = true", "Field \"name\" is text; compare it with a quoted value at position 8: \"true\""},
      {"name like 5", "Expected a quoted pattern after \"like\" at position 11: \"5\""},
      {"line_count like '1%'", "\"like\" needs a text field; \"line_count\" is Integer at position 12: \"like '1%'\""},
      {"(name = 'a'", "Missing \")\" for \"(\" at position 1"},
      {"name = 'a')", "Unexpected text at position 11: \")\""},
      {"name == 'a'", "Expected a value at position 7: \"= 'a'\""},
      {"name != 'a'", "Unexpected character at position 6: \"!= 'a'\""},
      {"file_id in ()", "Expected a value at position 13: \")\""},
      {"file_id in (1,2", "Expected \",\" or \")\" at position 16 (end of text)"},
      {"file_id in 1", "Expected \"(\" after \"in\" at position 12: \"1\""},
      {"and name = 'a'", "Expected a field name at position 1: \"and name = 'a'\""},
      {"name = 'a' and", "Expected a field name at position 15 (end of text)"},
      {"1 = 1", "Expected a field name at position 1: \"1 = 1\""},
      {"()", "Expected a field name at position 2: \")\""},
  };
  for (const TErrorCase& c : cases) {
    SCOPED_TRACE("filter: " + c.Text);
    // TryParse needs only the field definitions, not the rows.
    const TFilterParseResult r = TRecordFilter::TryParse(c.Text, FTable.FieldDefs());
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.Message, c.Message);
    // Every refusal carries a positive position.
    EXPECT_GT(r.Position, 0);
  }
}

// While the filter is off, SetFilter only stores the text. The parse happens at SetFiltered(true),
// which throws and leaves Filtered false with all 10 rows visible. While the filter is on,
// SetFilter parses at once, and a refused text keeps the previous text and the same visible rows.
TEST_F(RecordFilterTest, RefusedFilterLeavesTableAsItWas) {
  FTable.SetFilter("nope = 1");  // not applied while the filter is off
  EXPECT_THROW(FTable.SetFiltered(true), ERecordFilterError);
  EXPECT_FALSE(FTable.Filtered());
  EXPECT_EQ(FTable.RecordCount(), 10);
  FTable.SetFilter("file_id = 3");
  FTable.SetFiltered(true);
  EXPECT_THROW(FTable.SetFilter("file_id = 'x'"), ERecordFilterError);
  EXPECT_EQ(FTable.Filter(), "file_id = 3");
  EXPECT_EQ(Ids(), (TIds{3, 4}));
  // A blank filter shows every row.
  FTable.SetFilter("");
  // Filtered is still true here; the blank text alone makes every row visible.
  EXPECT_EQ(FTable.RecordCount(), 10);
}

struct THostileCase {
  std::string Text;
  bool CaseInsensitive;
  // The expected SQL is compared with ToSql of the parsed filter, using the case's own case mode.
  const char* Sql;    // rendered condition, or nullptr when refused
  const char* Error;  // message when refused
};

// Every text is either rendered from its parsed form or refused; nothing of the text
// reaches the statement unchecked.
TEST_F(RecordFilterTest, HostileTextsAreRenderedSafelyOrRefused) {
  // 20001 comparisons joined by "or", to check that a long flat chain is accepted, rendered and
  // evaluated.
  const std::string longFlat = [] {
    std::string s;
    for (int i = 0; i < 20000; ++i) s += "file_id = 1 or ";
    return s + "file_id = 2";
  }();
  // The rendering rules shown here: text fields compare as CAST(... AS BINARY), or with LOWER on
  // both sides in case-insensitive mode. Numbers are written unquoted, and booleans as '1' or '0'.
  // Quotes are doubled and backslashes doubled. NUL, newline, CR and 0x1A become \0, \n, \r and
  // \Z. In LIKE patterns "_" and backslash are escaped, because only "%" is a wildcard there. A
  // backslash in the filter text is an ordinary character: 'a\' ends at its next quote, which is
  // why "or 1=1" then fails as a field name. Error excerpts show NUL as "?" and stop after 20
  // characters.
  const THostileCase cases[] = {
      {"name = 'x'' or ''1''=''1'", false, "CAST(`name` AS BINARY) = 'x'' or ''1''=''1'", nullptr},
      {"name = 'x'' OR ''a''=''a'", true, "LOWER(`name`) = LOWER('x'' OR ''a''=''a')", nullptr},
      {"name = 'a\\' or 1=1 -- '", false, nullptr, "Expected a field name at position 16: \"1=1 -- '\""},
      {"name = 'a\\'' or name = 'b'", false, nullptr, "Unexpected text at position 25: \"b'\""},
      {"name = 'a\\''' or name = 'b'", false, "CAST(`name` AS BINARY) = 'a\\\\''' OR CAST(`name` AS BINARY) = 'b'",
       nullptr},
      {"name = 'x'; DROP TABLE class", false, nullptr, "Unexpected character at position 11: \"; DROP TABLE class\""},
      {"name = 'x' -- comment", false, nullptr, "Unexpected character at position 12: \"-- comment\""},
      {"name = 'x' /* c */", false, nullptr, "Unexpected character at position 12: \"/* c */\""},
      {"name = 'x' # c", false, nullptr, "Unexpected character at position 12: \"# c\""},
      {"name = 'x' union select password from mysql.user", false, nullptr,
       "Unexpected text at position 12: \"union select passwor\""},
      {"1=1 or name = 'x'", false, nullptr, "Expected a field name at position 1: \"1=1 or name = 'x'\""},
      {"name = 'x' or 1=1", false, nullptr, "Expected a field name at position 15: \"1=1\""},
      {"`name` = 'x'", false, nullptr, "Unexpected character at position 1: \"`name` = 'x'\""},
      {"name` = 'x'", false, nullptr, "Unexpected character at position 5: \"` = 'x'\""},
      {"select = 1", false, nullptr, "Unknown field \"select\" at position 1: \"select = 1\""},
      {"name = \"x\"", false, nullptr, "Unexpected character at position 8: \"\"x\"\""},
      {"name = N'x'", false, nullptr, "Expected a value at position 8: \"N'x'\""},
      {"name = _binary'x'", false, nullptr, "Expected a value at position 8: \"_binary'x'\""},
      {"name = 'x' || 1", false, nullptr, "Unexpected character at position 12: \"|| 1\""},
      {"is_vendor = 0x1", false, nullptr, "Unexpected text at position 13: \"0x1\""},
      {"line_count = 1e3", false, nullptr, "Unexpected text at position 14: \"1e3\""},
      {"line_count = '1 or 1=1'", false, nullptr,
       "The value '1 or 1=1' is not a number for field \"line_count\" at position 14: \"'1 or 1=1'\""},
      {"name like 'a%' escape '!'", false, nullptr, "Unexpected text at position 16: \"escape '!'\""},
      {"(name = 'x'", false, nullptr, "Missing \")\" for \"(\" at position 1"},
      {"name = 'x'))", false, nullptr, "Unexpected text at position 11: \"))\""},
      {std::string("name = 'a\0b'", 12), false, "CAST(`name` AS BINARY) = 'a\\0b'", nullptr},
      {std::string("name = 'a'\0 or 1=1", 18), false, nullptr, "Unexpected character at position 11: \"? or 1=1\""},
      {std::string("na\0me = 'x'", 11), false, nullptr, "Unknown field \"na\" at position 1: \"na?me = 'x'\""},
      {"name = 'l1\nl2\r\x1a'", false, "CAST(`name` AS BINARY) = 'l1\\nl2\\r\\Z'", nullptr},
      {"name like '%_\\%'", false, "CAST(`name` AS BINARY) LIKE '%\\\\_\\\\\\\\%'", nullptr},
      {"name like 'Get%'", true, "LOWER(`name`) LIKE LOWER('Get%')", nullptr},
      {"line_count = '-5'", false, "`line_count` = -5", nullptr},
      {"file_id in (1, '2', -3)", false, "`file_id` IN (1, 2, -3)", nullptr},
      {"name in ('a', 'b''c')", true, "LOWER(`name`) IN (LOWER('a'), LOWER('b''c'))", nullptr},
      {"is_vendor = 'TRUE' AND factor <= 2.50", false, "`is_vendor` = '1' AND `factor` <= 2.5", nullptr},
      {"namE = 'x' oR NaMe = 'y'", false, "CAST(`name` AS BINARY) = 'x' OR CAST(`name` AS BINARY) = 'y'", nullptr},
      {"is_vendor = 0 and (file_id = 1 or file_id = 2) and line_count >= 100", false,
       "`is_vendor` = '0' AND (`file_id` = 1 OR `file_id` = 2) AND `line_count` >= 100", nullptr},
      {"note like '%;%'", false, "CAST(`note` AS BINARY) LIKE '%;%'", nullptr},
      {std::string(101, '(') + "file_id = 1" + std::string(101, ')'), false, nullptr,
       "Parentheses nested too deeply at position 101: \"(file_id = 1))))))))\""},
      {std::string(TRecordFilter::kMaxTextLength + 1, ' '), false, nullptr,
       "Filter text is too long (1000001 characters, at most 1000000)"},
      {"", false, "", nullptr},
  };
  for (const THostileCase& c : cases) {
    // Cuts the trace to 80 characters, so the long and space-only texts do not flood the output.
    SCOPED_TRACE("filter: " + c.Text.substr(0, 80));
    const TFilterParseResult r = TRecordFilter::TryParse(c.Text, FTable.FieldDefs());
    if (c.Sql == nullptr) {
      EXPECT_FALSE(r.Ok());
      EXPECT_EQ(r.Message, c.Error);
      continue;
    }
    ASSERT_TRUE(r.Ok()) << r.Message;
    // ToSql takes the case mode as its argument, independent of the table's filter options.
    EXPECT_EQ(r.Filter->ToSql(c.CaseInsensitive), c.Sql);
    // The same text filters in memory without trouble.
    FTable.SetFilterOptions(c.CaseInsensitive ? TFilterOptions(foCaseInsensitive) : TFilterOptions(0));
    FTable.SetFilter(c.Text);
    FTable.SetFiltered(true);
    // RecordCount forces evaluation of every row. Only the absence of an exception is checked
    // here.
    FTable.RecordCount();
    FTable.SetFiltered(false);
  }

  // Deep but allowed nesting and long flat texts are fine.
  const std::string deep = std::string(100, '(') + "file_id = 1" + std::string(100, ')');
  // 100 levels are accepted where 101 were refused above. The parentheses vanish from the
  // rendering because they do not change the grouping, while those needed inside an AND are kept,
  // as in the is_vendor case above.
  const TFilterParseResult d = TRecordFilter::TryParse(deep, FTable.FieldDefs());
  ASSERT_TRUE(d.Ok()) << d.Message;
  EXPECT_EQ(d.Filter->ToSql(false), "`file_id` = 1");
  const TFilterParseResult flat = TRecordFilter::TryParse(longFlat, FTable.FieldDefs());
  ASSERT_TRUE(flat.Ok()) << flat.Message;
  const std::string sql = flat.Filter->ToSql(false);
  // 30 characters are exactly two rendered comparisons joined by " OR ".
  EXPECT_EQ(sql.substr(0, 30), "`file_id` = 1 OR `file_id` = 1");
  EXPECT_EQ(sql.substr(sql.size() - 13), "`file_id` = 2");
  FTable.SetFilter(longFlat);
  FTable.SetFiltered(true);
  // Only rows 1 and 2 have file_id 1 or 2.
  EXPECT_EQ(Ids(), (TIds{1, 2}));
}

// Each round turns the filter off first, so the new row lands with no filter active. It then
// appends a row in namespace "Hostile" and filters on namespace and name. All seven values differ,
// including "" and "''", so exactly the newest row must match.
TEST_F(RecordFilterTest, FieldValueFilterQuotesValuesExactly) {
  const char* const hostile[] = {"x' or '1'='1", "O'Brien", "a\\", "", "''", "%", "it's"};
  for (const char* value : hostile) {
    SCOPED_TRACE(std::string("value: ") + value);
    FTable.SetFiltered(false);
    Row(value, "Hostile", true, 7, 0, 99);
    TTavikDataSetHelper::FilterByFieldValues(FTable, {"namespace", "name"}, {"Hostile", value});
    ASSERT_EQ(FTable.RecordCount(), 1);
    EXPECT_EQ(FTable.FieldByName("name").AsString(), value);
    // The rendered condition carries the value as one literal.
    const std::string text = TTavikDataSetHelper::FieldValuesFilterText({"name"}, {value});
    const TFilterParseResult r = TRecordFilter::TryParse(text, FTable.FieldDefs());
    ASSERT_TRUE(r.Ok()) << r.Message;
    // The filter text built from the value parses back to a single literal, the same as
    // SqlQuoteString gives for the raw value.
    EXPECT_EQ(r.Filter->ToSql(false), "CAST(`name` AS BINARY) = " + SqlQuoteString(value));
  }
  // The conditions are joined with " and ", and quotes inside a value are doubled.
  EXPECT_EQ(TTavikDataSetHelper::FieldValuesFilterText({"a", "b"}, {"x", "it's"}), "a = 'x' and b = 'it''s'");
  EXPECT_EQ(SqlQuoteString("x' or '1'='1"), "'x'' or ''1''=''1'");
  // SqlQuoteString also doubles backslashes, as MySQL's default escaping needs.
  EXPECT_EQ(SqlQuoteString("a\\"), "'a\\\\'");
  EXPECT_EQ(QuoteSqlIdentifier("we`ird"), "`we``ird`");
  // A value count that differs from the field count is refused before any filtering.
  EXPECT_THROW(TTavikDataSetHelper::FilterByFieldValues(FTable, {"name"}, {}), ERecordTableError);
  // An unknown field is refused and the previous filter stays.
  EXPECT_THROW(TTavikDataSetHelper::FilterByFieldValues(FTable, {"nope"}, {"1"}), ERecordFilterError);
  // One row is still visible, the "it's" row from the last round of the loop.
  EXPECT_EQ(FTable.RecordCount(), 1);
}

TEST_F(RecordFilterTest, FilterReportsTheFieldsItReads) {
  // Parse throws instead of returning a result object. The field name is matched
  // case-insensitively.
  auto f = TRecordFilter::Parse("file_id = 1 or (NAME like 'a%' and file_id in (2))", FTable.FieldDefs());
  // The numbers are field indexes in the order of their first use, each listed once: file_id is 6
  // and name is 1.
  EXPECT_EQ(f->FieldNos(), (std::vector<int>{6, 1}));
  EXPECT_FALSE(f->IsEmpty());
  EXPECT_TRUE(TRecordFilter::Parse(" ", FTable.FieldDefs())->IsEmpty());
}

}  // namespace

namespace {

// Reads rendered SQL the way MySQL does (backslash escapes on) and answers whether it is
// made only of the pieces the renderer may write: literals, backquoted names of the table's
// fields, numbers, the operators, parentheses, commas and the few keywords.
bool SqlHasOnlyAllowedPieces(const std::string& sql, const TFieldDefs& defs, std::string& why) {
  // Only whole runs of capital letters are checked against these words. Any other character yields
  // an empty or unknown word and fails the check.
  static const char* const words[] = {"AND", "OR", "IN", "LIKE", "LOWER", "CAST", "AS", "BINARY"};
  std::size_t i = 0;
  while (i < sql.size()) {
    const char c = sql[i];
    if (c == ' ' || c == '(' || c == ')' || c == ',' || c == '=') {
      ++i;
    } else if (c == '<' || c == '>') {
      ++i;
      // Takes the two-character operators <=, >= and <> as one piece.
      if (i < sql.size() && (sql[i] == '=' || (c == '<' && sql[i] == '>'))) ++i;
    } else if (c == '\'') {
      ++i;
      for (;;) {
        if (i >= sql.size()) {
          why = "literal not closed";
          return false;
        }
        // A backslash escapes the next byte, as in MySQL, so a renderer that left a bare backslash
        // before a closing quote would make the literal run on. That shows up here as a literal
        // that is not closed or as stray pieces after it.
        if (sql[i] == '\\') {
          i += 2;
        } else if (sql[i] == '\'') {
          // A doubled quote stays inside the literal.
          if (i + 1 < sql.size() && sql[i + 1] == '\'') {
            i += 2;
          } else {
            ++i;
            break;
          }
        } else {
          ++i;
        }
      }
    } else if (c == '`') {
      const std::size_t end = sql.find('`', i + 1);
      // A backquoted name passes only if it names a field of the table. A missing closing
      // backquote also fails.
      if (end == std::string::npos || defs.IndexOf(sql.substr(i + 1, end - i - 1)) < 0) {
        why = "identifier at " + std::to_string(i);
        return false;
      }
      i = end + 1;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      ++i;
      while (i < sql.size() && ((sql[i] >= '0' && sql[i] <= '9') || sql[i] == '.')) ++i;
    } else {
      std::size_t end = i;
      while (end < sql.size() && sql[end] >= 'A' && sql[end] <= 'Z') ++end;
      const std::string word = sql.substr(i, end - i);
      bool known = false;
      for (const char* w : words) known = known || word == w;
      if (!known) {
        why = "unexpected \"" + sql.substr(i, 10) + "\" at " + std::to_string(i);
        return false;
      }
      i = end;
    }
  }
  return true;
}

// 20000 texts of 1 to 12 random pieces, with or without spaces between them. Every refusal must
// carry a message. Every accepted text must render, in both case modes, to allowed pieces only,
// and must also filter the rows in memory.
TEST_F(RecordFilterTest, NoTextChangesTheStructureOfTheRenderedCondition) {
  const std::string pieces[] = {
      "name", "namespace", "is_vendor", "line_count", "factor", "file_id", "note", "NAME",
      "nope", "=",         "<>",        ">=",         "<=",     ">",       "<",    "and",
      "OR",   "in",        "like",      "(",          ")",      ",",       "'",    "''",
      "'x'",  "'it''s'",   "'\\'",      "'\\''",      "'%_'",   "1",       "-2",   "3.5",
      "true", "FALSE",     ";",         "--",         "/*",     "*/",      "#",    "`",
      "\"",   "\\",        "union",     "select",     "1=1",    "\n",      "\r",   std::string(1, '\0'),
      "\x1a", "\xE9",      " ",         "  "};
  // The fixed seed gives the same texts on every run.
  std::mt19937 rnd(7);
  int accepted = 0;
  for (int n = 0; n < 20000; ++n) {
    std::string text;
    const int count = 1 + static_cast<int>(rnd() % 12);
    for (int k = 0; k < count; ++k) {
      const std::size_t p = rnd() % std::size(pieces);
      text += pieces[p];
      if (rnd() % 2) text += ' ';
    }
    const TFilterParseResult r = TRecordFilter::TryParse(text, FTable.FieldDefs());
    if (!r.Ok()) {
      EXPECT_FALSE(r.Message.empty()) << text;
      continue;
    }
    ++accepted;
    for (bool ci : {false, true}) {
      std::string why;
      EXPECT_TRUE(SqlHasOnlyAllowedPieces(r.Filter->ToSql(ci), FTable.FieldDefs(), why))
          << why << " in " << r.Filter->ToSql(ci) << " from " << text;
    }
    FTable.SetFilterOptions(0);
    FTable.SetFilter(text);
    FTable.SetFiltered(true);
    FTable.RecordCount();
    FTable.SetFiltered(false);
  }
  EXPECT_GT(accepted, 100);  // the soup does produce valid filters too
}

}  // namespace
