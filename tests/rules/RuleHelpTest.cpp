// The rule help pages: which keys there are, the document around a page, the style sheet from
// the font, the title put in escaped, and the pages the editor asks for.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "rules/PHPCodeRuleData.h"
#include "rules/RuleHelp.h"
#include "rules/RuleHelpData.h"

namespace vintrel {
namespace {

TEST(RuleHelpDataTest, KeysAreSortedAndCoverTheEditorsRules) {
  const auto& entries = RuleHelpEntries();
  ASSERT_EQ(entries.size(), 97u);
  for (std::size_t i = 1; i < entries.size(); ++i) EXPECT_LT(entries[i - 1].first, entries[i].first);
  EXPECT_EQ(DictionaryRuleHelpData().size(), 97u);

  // Every rule the editor shows has a page, except the two without one.
  const std::set<std::string> withoutPage = {"block_use_of_constantes", "max_line_count"};
  std::set<std::string> ruleNames;
  TCodeRuleSpec spec;
  for (const auto& set : spec.FRuleSetList) {
    if (set->Name == kStructureRuleSetName) continue;
    for (const auto& rule : set->FRuleList) {
      ruleNames.insert(rule->Name);
      SCOPED_TRACE(rule->Name);
      EXPECT_EQ(DictionaryRuleHelpData().count(rule->Name) == 0, withoutPage.count(rule->Name) == 1);
    }
  }
  // Eighteen keys name no rule of the catalogue.
  int extra = 0;
  for (const auto& [key, body] : entries) extra += ruleNames.count(key) == 0 ? 1 : 0;
  EXPECT_EQ(extra, 18);
}

TEST(RuleHelpDataTest, RulePagesShowAnErrorAndAFixWithCodeEscaped) {
  const std::string& page = DictionaryRuleHelpData().at("block_close_tag");
  const auto error = page.find("Code error example.<pre>&lt;?php\r\nclass Order\r\n{\r\n}\r\n?&gt;");
  const auto fix = page.find("Code fix example.<pre>&lt;?php\r\n");
  ASSERT_NE(error, std::string::npos) << page;
  ASSERT_NE(fix, std::string::npos) << page;
  EXPECT_LT(error, fix);
}

TEST(RuleHelpTest, DocumentStyleAndMissingKeys) {
  const TRuleHelp help(-11, "Tahoma");
  EXPECT_EQ(help.GetStyle(),
            "* {background-color:#fff;font-size:11px;font-family:Tahoma;}h1 {font-size:14px;}"
            "pre {border:1px solid #c0c0c0;padding:10px;font-family:monospace;}");
  EXPECT_EQ(help.Get("max_line_count"), "help not found for rule max_line_count");
  EXPECT_EQ(help.Get("block_magic__set"), "<html><head><style>" + help.GetStyle() +
                                              "</style></head><body style=\"border:1px solid #ddd\">"
                                              "<h1>{title}</h1><div>\r\n</div></body></html>");
  // A family cannot end the declaration or the style element.
  EXPECT_EQ(TRuleHelp(12, "a;}</style>b").GetStyle().substr(0, 58),
            "* {background-color:#fff;font-size:12px;font-family:a/styl");
}

TEST(RuleHelpTest, TitleIsEscaped) {
  const TRuleHelp help(-11, "Tahoma");
  const std::string start = TRuleHelp::SetTitle(help.Get("help_start"), "Code Rules");
  EXPECT_NE(start.find("<h1>Code Rules</h1>"), std::string::npos);
  EXPECT_NE(start.find("<b>Edit</b>"), std::string::npos);
  EXPECT_EQ(start.find("{title}"), std::string::npos);
  EXPECT_EQ(TRuleHelp::SetTitle("<h1>{title}</h1>{title}", "Block PHP short open tag - <? & \"x\""),
            "<h1>Block PHP short open tag - &lt;? &amp; &quot;x&quot;</h1>"
            "Block PHP short open tag - &lt;? &amp; &quot;x&quot;");
}

}  // namespace
}  // namespace vintrel
