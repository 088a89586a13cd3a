// The rule catalogue: sets and rules in order, labels, value kinds, defaults and option lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/PHPCodeRuleData.h"

namespace vintrel {
namespace {

// The catalogue order is fixed: sets are compared by index, not looked up by name.
TEST(CodeRuleSpecTest, SetsInOrderWithLabelsAndRuleCounts) {
  struct TCase {
    const char* Name;
    const char* Label;
    int Rules;
  };
  const std::vector<TCase> cases = {
      {"structure", "Structure", 4},
      {"file", "File", 8},
      {"namespace", "Namespace", 3},
      {"constant", "Constant", 3},
      {"var", "Var", 5},
      {"class", "Class", 16},
      {"enum", "Enum", 3},
      {"interface", "Interface", 5},
      {"trait", "Trait", 8},
      {"method", "Method", 16},
      {"method_call", "Function call", 5},
      {"function_argument", "Function argument", 7},
      {"function_result", "Function result", 5},
      {"property", "Property", 8},
      {"string", "String", 2},
      {"loop_statement", "Loop statement", 2},
      {"if_statement", "If statement", 6},
      {"error_handling", "Error handling", 4},
      {"other", "Other", 3},
  };
  TCodeRuleSpec spec;
  // Stops before the loop can index past the end of the set list.
  ASSERT_EQ(spec.FRuleSetList.Count(), static_cast<int>(cases.size()));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const TCodeRuleSet& set = spec.FRuleSetList[static_cast<int>(i)];
    EXPECT_EQ(set.Name, cases[i].Name);
    EXPECT_EQ(set.Text, cases[i].Label) << set.Name;
    EXPECT_EQ(set.FRuleList.Count(), cases[i].Rules) << set.Name;
  }
  // 113 is the sum of the per-set counts above, so the total counts every rule of every set.
  EXPECT_EQ(spec.FRuleSetList.GetRuleCount(), 113);
}

// The default is an option key for option lists, 0 or 1 for booleans, and the limit for integer
// ranges.
TEST(CodeRuleSpecTest, RulesWithLabelKindAndDefault) {
  struct TCase {
    const char* Group;
    const char* Rule;
    const char* Label;
    TCodeRuleValueType Type;
    int Default;
  };
  const std::vector<TCase> cases = {
      {"file", "require_declare_strict_types", "Require \"declare(strict_types=1)\"", CTBoolean, 0},
      {"file", "require_file_type_check", "Require file name and type name check", CTOptionList, 1},
      {"file", "block_close_tag", "Block PHP close tag - ?>", CTBoolean, 1},
      {"namespace", "require_name_format", "Require name format", CTOptionList, 2},
      {"namespace", "max_segment_count", "Max segment count", CTIntRange, 10},
      {"constant", "require_name_format", "Require name format", CTOptionList, 5},
      {"constant", "max_name_word_count", "Max name word count", CTIntRange, 10},
      {"var", "require_name_format", "Require name format", CTOptionList, 3},
      {"class", "block_use_of_constantes", "Block use of constantes in class", CTBoolean, 0},
      {"class", "max_dependency_count", "Max direct dependency count", CTIntRange, 100},
      {"trait", "block_use_of_traits", "Block use of other traits in trait", CTBoolean, 1},
      {"method", "block_magic__call_static", "Block magic __callStatic", CTBoolean, 0},
      {"method", "max_token_count", "Max token count", CTIntRange, 5000},
      {"method", "max_line_count", "Max line count", CTIntRange, 1000},
      {"method_call", "block_null_save_operator", "Block null save operator a()?->b;", CTBoolean, 0},
      {"function_result", "require_result_name", "Require $result as only name for return variabele", CTBoolean, 1},
      {"if_statement", "max_if_complexity", "Max if condition complexity", CTIntRange, 20},
      {"other", "block_command_execute_statements", "Block command execute statements", CTBoolean, 1},
  };
  TCodeRuleSpec spec;
  for (const TCase& c : cases) {
    const TCodeRule* rule = spec.GetRule(c.Group, c.Rule);
    ASSERT_NE(rule, nullptr) << c.Group << "/" << c.Rule;
    EXPECT_EQ(rule->Text, c.Label) << c.Rule;
    EXPECT_EQ(rule->ValueType, c.Type) << c.Rule;
    EXPECT_EQ(rule->Default, c.Default) << c.Rule;
    // Only integer ranges answer IsInteger, even though option-list defaults are integer keys as
    // well.
    EXPECT_EQ(rule->IsInteger(), c.Type == CTIntRange) << c.Rule;
  }
}

// Lookups match the internal name exactly and case-sensitively. The label "Namespace" finds
// nothing, and an unknown set or rule gives nullptr.
TEST(CodeRuleSpecTest, LookupsAreExactAndPerSet) {
  TCodeRuleSpec spec;
  // max_method_count belongs to class, interface and trait, so asking the method set for it finds
  // nothing.
  EXPECT_EQ(spec.GetRule("method", "max_method_count"), nullptr);
  EXPECT_NE(spec.GetRule("class", "max_method_count"), nullptr);
  EXPECT_NE(spec.GetRule("interface", "max_method_count"), nullptr);
  EXPECT_NE(spec.GetRule("trait", "max_method_count"), nullptr);
  EXPECT_EQ(spec.GetRuleSet("Namespace"), nullptr);
  EXPECT_NE(spec.GetRuleSet("namespace"), nullptr);
  EXPECT_EQ(spec.GetRule("nosuchset", "require_name_format"), nullptr);
  EXPECT_EQ(spec.GetRule("class", "Require_name_format"), nullptr);
  int setsWithNameFormat = 0;
  for (const auto& set : spec.FRuleSetList)
    if (set->FRuleList.GetRuleByName("require_name_format")) ++setsWithNameFormat;
  // Iterating the set list yields pointers, hence "->". Ten sets carry the name-format rule.
  EXPECT_EQ(setsWithNameFormat, 10);
}

// Options are ordered key and label pairs, and their keys need not be contiguous.
TEST(CodeRuleSpecTest, OptionLists) {
  TCodeRuleSpec spec;
  const TCodeRule* format = spec.GetRule("class", "require_name_format");
  ASSERT_NE(format, nullptr);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"0", "none"}, {"2", "PascalCase"}, {"3", "camelCase"}, {"4", "snake_case"}, {"5", "ALL_CAPS"}};
  EXPECT_EQ(format->FValueList, expected);
  // "1" is skipped in the list, so asking for it gives nullptr instead of a neighbouring label.
  EXPECT_EQ(format->GetOptionText("1"), nullptr);
  const TCodeRule* typeCheck = spec.GetRule("file", "require_file_type_check");
  ASSERT_NE(typeCheck, nullptr);
  const std::vector<std::pair<std::string, std::string>> typeOptions = {
      {"0", "none"}, {"1", "one type per file"}, {"2", "multiple types using prefix"}};
  EXPECT_EQ(typeCheck->FValueList, typeOptions);
  // A boolean rule has no option list.
  EXPECT_TRUE(spec.GetRule("file", "block_close_tag")->FValueList.empty());
  // A label left empty is the value.
  TCodeRule rule("r", "R", CTOptionList);
  rule.Add("7", "");
  // GetOptionText falls back to the key itself when the label is empty.
  EXPECT_EQ(*rule.GetOptionText("7"), "7");
}

// Rules keep the order in which the set adds them.
TEST(CodeRuleSpecTest, NamingRulesSitWhereTheSetPutsThem) {
  TCodeRuleSpec spec;
  const TCodeRuleSet* interfaceSet = spec.GetRuleSet("interface");
  ASSERT_NE(interfaceSet, nullptr);
  std::vector<std::string> names;
  for (const auto& rule : interfaceSet->FRuleList) names.push_back(rule->Name);
  EXPECT_EQ(names, (std::vector<std::string>{"block_interfaces", "require_name_format", "max_name_word_count",
                                             "require_type_postfix", "max_method_count"}));
  // The namespace set has the format rule but no word count.
  EXPECT_EQ(spec.GetRule("namespace", "max_name_word_count"), nullptr);
}

}  // namespace
}  // namespace vintrel
