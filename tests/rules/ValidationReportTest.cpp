// The reports of a result table, with an ignored finding and texts that need care: ignored
// rows left out of text and CSV but present in JSON and suppressed in SARIF, line breaks in a
// message, a file name that needs escaping in a URI, a finding without a column.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "rules/PHPCodeRuleData.h"
#include "rules/ValidationDataSets.h"
#include "rules/ValidationReport.h"

namespace vintrel {
namespace {

class ValidationReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Column 0 and a space in the file name let the SARIF test check that a zero column drops
    // startColumn and that the name is escaped as %20.
    Add("/src/a b.php", "file", "require_declare_strict_types", "Declaration not found", 1, 0, false);
    // This is the one ignored row. Text and CSV leave it out, JSON keeps it with is_ignored true,
    // and SARIF lists it with a suppression.
    Add("/src/C.php", "method", "block_static_methods", "Static method not allowed, found make", 4, 19, true);
    // The CRLF inside the message shows how each format treats line breaks. Text turns each of the
    // two characters into a space, CSV quotes the field and keeps them, and JSON and SARIF return
    // them unchanged after parsing.
    Add("/src/C.php", "string", "block_multi_line_string", "line one\r\nline two", 7, 9, false);
  }
  // Appends and posts one row. Every row gets file_id 1 and status "ok", whatever its file name,
  // so the reports are told apart only by name, rule and position.
  void Add(const std::string& file, const std::string& group, const std::string& rule, const std::string& msg, int line,
           int column, bool ignored) {
    FResults.Append();
    FResults.FieldByName("file_id").SetAsInteger(1);
    FResults.FieldByName("file_name").SetAsString(file);
    FResults.FieldByName("file_status").SetAsString("ok");
    FResults.FieldByName("group_name").SetAsString(group);
    FResults.FieldByName("rule_name").SetAsString(rule);
    FResults.FieldByName("msg").SetAsString(msg);
    FResults.FieldByName("line_nr").SetAsInteger(line);
    FResults.FieldByName("char_nr").SetAsInteger(column);
    FResults.FieldByName("is_ignored").SetAsBoolean(ignored);
    FResults.Post();
  }
  TDataSetValidationResult FResults;
};

TEST_F(ValidationReportTest, Text) {
  // The summary counts only the two findings not ignored, reports the ignored one separately, and
  // counts the distinct files of the reported rows: "a b.php" and "C.php" give 2.
  EXPECT_EQ(ValidationResultsAsText(FResults),
            "/src/a b.php:1:0: Declaration not found [file/require_declare_strict_types]\n"
            "/src/C.php:7:9: line one  line two [string/block_multi_line_string]\n"
            "2 findings, 1 ignored, in 2 files\n");
}

TEST_F(ValidationReportTest, JsonLinesInTheOrderWritten) {
  const std::string text = ValidationResultsAsJsonLines(FResults);
  std::vector<nlohmann::json> rows;
  std::size_t start = 0;
  // Splits the output at each '\n'. The CRLF in a message is escaped inside the JSON string, so it
  // never breaks a row in two.
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    rows.push_back(nlohmann::json::parse(text.substr(start, end - start)));
  ASSERT_EQ(rows.size(), 3U);
  EXPECT_EQ(rows[0]["rule_name"], "require_declare_strict_types");
  EXPECT_EQ(rows[1]["is_ignored"], true);
  EXPECT_EQ(rows[2]["msg"], "line one\r\nline two");
  EXPECT_EQ(rows[2]["line_nr"], 7);
  // node_id is never set by Add, so it reads as null in the row.
  EXPECT_TRUE(rows[2]["node_id"].is_null());
  // The keys are the table's fields in order.
  std::vector<std::string> keys;
  // ordered_json keeps the keys in the order they were written, while plain json would sort them.
  // That is why the key order is read through this type.
  const nlohmann::ordered_json first = nlohmann::ordered_json::parse(text.substr(0, text.find('\n')));
  for (const auto& item : first.items()) keys.push_back(item.key());
  EXPECT_EQ(keys.front(), "id");
  EXPECT_EQ(keys.size(), 18U);
}

TEST_F(ValidationReportTest, CsvLeavesIgnoredOutAndKeepsTheTableAsItWas) {
  // An index is set before the call. The assertions after the call show that the export leaves the
  // index, the filter and the row count as they were.
  FResults.SetIndexName("group_name__rule_name");
  // Fields are separated by ';' and rows end with CRLF. The ignored static-method row is missing,
  // and the message holding a line break is quoted.
  EXPECT_EQ(ValidationResultsAsCsv(FResults),
            "Group;Rule;Info;Filename;Status;Line;Char\r\n"
            "file;require_declare_strict_types;Declaration not found;/src/a b.php;ok;1;0\r\n"
            "string;block_multi_line_string;\"line one\r\nline two\";/src/C.php;ok;7;9\r\n");
  EXPECT_EQ(FResults.IndexName(), "group_name__rule_name");
  EXPECT_FALSE(FResults.Filtered());
  EXPECT_EQ(FResults.RecordCount(), 3);
}

TEST_F(ValidationReportTest, Sarif) {
  // TCodeRuleSpec supplies the rule descriptions, "/p/my shop" becomes the source root, and "0.1"
  // the tool version.
  const nlohmann::json sarif =
      nlohmann::json::parse(ValidationResultsAsSarif(FResults, TCodeRuleSpec(), "/p/my shop", "0.1"));
  EXPECT_EQ(sarif["version"], "2.1.0");
  const auto& run = sarif["runs"][0];
  EXPECT_EQ(run["tool"]["driver"]["version"], "0.1");
  // The root becomes a file URI with the space escaped and a trailing slash added.
  EXPECT_EQ(run["originalUriBaseIds"]["SRCROOT"]["uri"], "file:///p/my%20shop/");
  // There is one driver rule per distinct rule in the results, including the ignored row's rule.
  // The second result therefore points at index 1.
  ASSERT_EQ(run["tool"]["driver"]["rules"].size(), 3U);
  EXPECT_EQ(run["tool"]["driver"]["rules"][2]["shortDescription"]["text"], "Block multiline string");
  const auto& results = run["results"];
  ASSERT_EQ(results.size(), 3U);
  const auto& first = results[0]["locations"][0]["physicalLocation"];
  // Locations are relative to SRCROOT: the leading slash is dropped and the space is escaped.
  EXPECT_EQ(first["artifactLocation"]["uri"], "src/a%20b.php");
  EXPECT_EQ(first["region"]["startLine"], 1);
  EXPECT_FALSE(first["region"].contains("startColumn"));
  EXPECT_FALSE(results[0].contains("suppressions"));
  // The ignored row stays among the three results, marked with an external suppression rather than
  // being left out.
  EXPECT_EQ(results[1]["suppressions"][0]["kind"], "external");
  EXPECT_EQ(results[1]["ruleIndex"], 1);
  EXPECT_EQ(results[2]["message"]["text"], "line one\r\nline two");
}

}  // namespace
}  // namespace vintrel
