// coderules.xml: the exact text written, the load with defaults, unknown names, repeated
// groups, bad values and the project operations that use the file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "../db/TestServer.h"
#include "rules/CodeRuleStoreXML.h"
#include "rules/ValidationDataSets.h"

namespace vintrel {
namespace {

// Looks the rule up by the composite key group_name__name. It returns -999999 when there is no
// row, so a missing row (for example a structure rule) differs from any stored value, including 0
// and the negative severities.
int ValueOf(TRecordTable& table, const std::string& group, const std::string& rule) {
  table.SetIndexName("group_name__name");
  if (!table.FindKey({group, rule})) return -999999;
  return table.FieldByName("value").AsInteger();
}

// Uses CRLF after both tags, the same line ending the writer uses, so cases can mix their own
// groups into a complete document.
std::string Wrap(const std::string& groups) { return "<config>\r\n" + groups + "</config>\r\n"; }

// Empty text loads only the defaults: 109 rules in 18 groups. They are written in the order of the
// catalogue, starting with the file group.
TEST(CodeRuleStoreXMLTest, DefaultsAreWrittenInCatalogueOrder) {
  TCodeRuleStoreXML store;
  TDataSetValidationRule table;
  store.LoadFromText(table, "", "coderules.xml");
  EXPECT_EQ(table.RecordCount(), 109);
  const std::string xml = store.GetXml(table);
  // rfind with start position 0 can only match at index 0, so this is a prefix test. It pins the
  // first group and its first two rules with their exact indentation.
  EXPECT_EQ(xml.rfind("<config>\r\n  <group name=\"file\">\r\n"
                      "    <rule name=\"require_declare_strict_types\">0</rule>\r\n"
                      "    <rule name=\"require_file_type_check\">1</rule>\r\n",
                      0),
            0U);
  EXPECT_TRUE(
      xml.ends_with("    <rule name=\"block_command_execute_statements\">1</rule>\r\n  </group>\r\n</config>\r\n"));
  // The search resumes at at + 1, so overlapping occurrences are counted too. Each tag searched
  // for here cannot overlap itself.
  auto count = [&](const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = xml.find(what); at != std::string::npos; at = xml.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("<group name="), 18U);
  EXPECT_EQ(count("<rule name="), 109U);
  // One line for <config>, two per group (open and close), one per rule and one for </config>: 1 +
  // 36 + 109 + 1 = 147 line ends.
  EXPECT_EQ(count("\r\n"), 1U + 18U * 2 + 109U + 1U);
  // Every "\n" belongs to a "\r\n", so the output has no bare line feeds.
  EXPECT_EQ(count("\n"), count("\r\n"));
  // The structure rules are never written, although the loader keeps negative values for them.
  EXPECT_EQ(xml.find("structure"), std::string::npos);
}

// A table that was never loaded has no rows, yet each group element is still written, opened and
// closed on consecutive lines.
TEST(CodeRuleStoreXMLTest, EmptyTableWritesEmptyGroups) {
  TDataSetValidationRule table;
  const std::string xml = TCodeRuleStoreXML().GetXml(table);
  EXPECT_THAT(xml, testing::HasSubstr("  <group name=\"file\">\r\n  </group>\r\n"));
  EXPECT_EQ(xml.find("<rule"), std::string::npos);
}

TEST(CodeRuleStoreXMLTest, LoadCases) {
  struct TCase {
    const char* What;
    std::string Xml;
    const char* Group;
    const char* Rule;
    int Expected;
  };
  const std::string classMax =
      "  <group name=\"class\">\r\n    <rule name=\"max_method_count\">25</rule>\r\n  </group>\r\n";
  // Two groups of the same name both apply, so the later value wins: 0, then 1. Inside one group,
  // the first rule of a name is kept and the second is dropped: 0. Unknown or wrongly cased names
  // and a missing config element leave the default 50.
  const std::vector<TCase> cases = {
      {"value of one set", Wrap(classMax), "class", "max_method_count", 25},
      {"same rule name of another set keeps its default", Wrap(classMax), "interface", "max_method_count", 100},
      {"and of a third set", Wrap(classMax), "trait", "max_method_count", 100},
      {"the later of two groups of a name wins",
       Wrap("  <group name=\"var\"><rule name=\"block_globals\">0</rule></group>\r\n"
            "  <group name=\"var\"><rule name=\"block_globals\">1</rule></group>\r\n"),
       "var", "block_globals", 1},
      {"the first rule of a name in a group counts",
       Wrap("  <group name=\"var\"><rule name=\"block_globals\">0</rule><rule "
            "name=\"block_globals\">1</rule></group>\r\n"),
       "var", "block_globals", 0},
      {"zero", Wrap("<group name=\"method\"><rule name=\"max_var_count\">0</rule></group>"), "method", "max_var_count",
       0},
      {"surrounding blanks", Wrap("<group name=\"method\"><rule name=\"max_var_count\"> 7 </rule></group>"), "method",
       "max_var_count", 7},
      {"unknown rule ignored", Wrap("<group name=\"method\"><rule name=\"no_such_rule\">x</rule></group>"), "method",
       "max_var_count", 50},
      {"unknown group ignored", Wrap("<group name=\"nosuch\"><rule name=\"max_var_count\">x</rule></group>"), "method",
       "max_var_count", 50},
      {"group names are case-sensitive", Wrap("<group name=\"Method\"><rule name=\"max_var_count\">3</rule></group>"),
       "method", "max_var_count", 50},
      {"structure group ignored", Wrap("<group name=\"structure\"><rule name=\"node_is_wrong_type\">1</rule></group>"),
       "structure", "node_is_wrong_type", -999999},
      {"no config element: defaults", "<group name=\"method\"><rule name=\"max_var_count\">3</rule></group>", "method",
       "max_var_count", 50},
  };
  // A fresh table per case keeps one case's value from leaking into the next.
  for (const TCase& c : cases) {
    TDataSetValidationRule table;
    TCodeRuleStoreXML().LoadFromText(table, c.Xml, "coderules.xml");
    EXPECT_EQ(ValueOf(table, c.Group, c.Rule), c.Expected) << c.What;
    // The count stays at 109 in every case, so unknown groups and rules never add rows.
    EXPECT_EQ(table.RecordCount(), 109) << c.What;
  }
}

TEST(CodeRuleStoreXMLTest, ValueThatIsNoWholeNumberNamesFileAndText) {
  // These cover letters, a fraction, empty text, a number above the 32-bit maximum of 2147483647,
  // and digits followed by letters. Each one must throw, and the message must carry the file path
  // and the quoted text.
  for (const char* bad : {"abc", "1.5", "", "99999999999", "12abc"}) {
    TDataSetValidationRule table;
    const std::string xml =
        Wrap(std::string("<group name=\"method\"><rule name=\"max_var_count\">") + bad + "</rule></group>");
    try {
      TCodeRuleStoreXML().LoadFromText(table, xml, "/p/.code/coderules.xml");
      // Reached only when LoadFromText returned without throwing.
      ADD_FAILURE() << "no error for '" << bad << "'";
    } catch (const ECodeRuleStoreError& e) {
      EXPECT_THAT(e.what(), testing::HasSubstr("/p/.code/coderules.xml"));
      EXPECT_THAT(e.what(), testing::HasSubstr(std::string("'") + bad + "' is not a valid integer value"));
    }
  }
}

// A limit below 0 is refused; a negative value of a rule that is no limit (the structure
// rules keep their severities so) stays accepted.
TEST(CodeRuleStoreXMLTest, NegativeLimitsAreRefused) {
  TDataSetValidationRule table;
  try {
    TCodeRuleStoreXML().LoadFromText(
        table, Wrap("<group name=\"method\"><rule name=\"max_var_count\">-3</rule></group>"), "/p/.code/coderules.xml");
    ADD_FAILURE() << "no error for a negative limit";
  } catch (const ECodeRuleStoreError& e) {
    // The whole message is pinned: the path, the value, the rule that holds limits and the
    // group/rule pair.
    EXPECT_STREQ(e.what(), "/p/.code/coderules.xml: -3 is no limit: a limit is 0 or more (rule method/max_var_count)");
  }
  // 0 is the smallest accepted limit. The same table is reused after the failed load.
  EXPECT_NO_THROW(TCodeRuleStoreXML().LoadFromText(
      table, Wrap("<group name=\"method\"><rule name=\"max_var_count\">0</rule></group>"), "x"));
}

TEST(CodeRuleStoreXMLTest, RoundTripThroughAFile) {
  const std::string dir = test::MakeTempDir("vnt-rules-");
  ASSERT_FALSE(dir.empty());
  TCodeRuleStoreXML store;
  TDataSetValidationRule table;
  // Starts from the defaults, where class/max_method_count is 100, then changes that one value to
  // 3.
  store.LoadFromText(table, "", "x");
  table.SetIndexName("group_name__name");
  ASSERT_TRUE(table.FindKey({std::string("class"), std::string("max_method_count")}));
  // The value is changed between Edit and Post, on the row FindKey positioned.
  table.Edit();
  table.FieldByName("value").SetAsInteger(3);
  table.Post();
  std::string error;
  store.Save(table, dir + "/coderules.xml", error);
  EXPECT_EQ(error, "");
  TDataSetValidationRule reread;
  store.Load(reread, dir + "/coderules.xml", error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(ValueOf(reread, "class", "max_method_count"), 3);
  // The reloaded table produces byte-identical XML, so saving and loading lose nothing.
  EXPECT_EQ(store.GetXml(reread), store.GetXml(table));
  // A missing file loads the defaults; a missing directory is the writer's message.
  store.Load(reread, dir + "/missing.xml", error);
  // reread held 3 before this call. Getting 100 shows that loading a missing file replaces the
  // earlier contents with the defaults.
  EXPECT_EQ(ValueOf(reread, "class", "max_method_count"), 100);
  store.Save(table, dir + "/no/dir/coderules.xml", error);
  // This message comes from the writer, not from the rule store.
  EXPECT_EQ(error, "Error saving file: directory not found.");
  test::RemoveTree(dir);
}

}  // namespace
}  // namespace vintrel
