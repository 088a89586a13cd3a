// The engine: its steps and events, rule values and the rule-not-used test, result rows and
// their files, the limits of the anonymous-argument step, and the comparison of the result
// files with the project.
#include <gmock/gmock.h>

#include "RuleTestFixture.h"
#include "rules/PHPCodeValidator.h"
#include "util/RecordTable.h"

namespace vintrel::test {
namespace {

TEST_F(TRuleCheckTest, StepsAndEvents) {
  Write("src/A.php", "<?php\nclass A { public $x; public function f() { return 1; } }\n");
  Snapshot();
  // All boolean and option rules off, the limits at their defaults.
  TCodeRuleStoreXML().LoadFromText(FRules, "", "defaults");
  TCodeRuleSpec spec;
  for (FRules.First(); !FRules.Eof(); FRules.Next()) {
    const TCodeRule* rule =
        spec.GetRule(FRules.FieldByName("group_name").AsString(), FRules.FieldByName("name").AsString());
    ASSERT_NE(rule, nullptr);
    if (rule->ValueType != CTIntRange) {
      FRules.Edit();
      FRules.FieldByName("value").SetAsInteger(0);
      FRules.Post();
    }
  }
  TPHPCodeValidator validator(*FData, FResults, FRules);
  int ruleCount = -1;
  std::vector<std::tuple<std::string, std::string, int, int>> steps;
  validator.FOnStartEvent = [&](int count) { ruleCount = count; };
  validator.FOnStartValidationEvent = [&](const std::string& g, const std::string& r, int records, int number) {
    steps.emplace_back(g, r, records, number);
  };
  validator.Execute();
  EXPECT_EQ(ruleCount, 114);
  ASSERT_EQ(steps.size(), 114U);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const auto& [group, rule, records, number] = steps[i];
    EXPECT_EQ(number, static_cast<int>(i) + 1);
    const TCodeRule* known = spec.GetRule(group, rule);
    ASSERT_NE(known, nullptr) << group << "/" << rule;
    if (known->ValueType != CTIntRange) {
      EXPECT_EQ(records, 0) << group << "/" << rule;
    }
  }
  EXPECT_EQ(std::get<1>(steps.front()), "require_declare_strict_types");
  EXPECT_EQ(std::get<1>(steps.back()), "block_command_execute_statements");
  // The class size steps scan the one class; max_if_complexity with a limit shows its table.
  EXPECT_EQ(steps[58], std::make_tuple(std::string("class"), std::string("max_method_count"), 1, 59));
  EXPECT_EQ(FResults.RecordCount(), 0);
}

TEST_F(TRuleCheckTest, ValuesAndRuleNotUsed) {
  Write("src/A.php", "<?php\nclass A {}\n");
  Snapshot();
  TCodeRuleStoreXML().LoadFromText(FRules, "", "defaults");
  TPHPCodeValidator validator(*FData, FResults, FRules);
  EXPECT_EQ(validator.GetValue("class", "max_method_count"), 100);
  EXPECT_EQ(validator.GetValue("", "block_globals"), 1);
  EXPECT_EQ(validator.GetValue("class", "no_such_rule"), 0);
  EXPECT_FALSE(validator.RuleNotUsed("method", "block_static_methods"));
  EXPECT_TRUE(validator.RuleNotUsed("method", "block_magic__isset"));
  // An integer rule is always in use, also at 0; a boolean rule with value 2 is in use.
  FRules.SetIndexName("group_name__name");
  for (const auto& [group, rule, value] : std::vector<std::tuple<std::string, std::string, int>>{
           {"class", "max_method_count", 0}, {"method", "block_magic__isset", 2}, {"var", "block_globals", -1}}) {
    ASSERT_TRUE(FRules.FindKey({group, rule}));
    FRules.Edit();
    FRules.FieldByName("value").SetAsInteger(value);
    FRules.Post();
  }
  EXPECT_FALSE(validator.RuleNotUsed("class", "max_method_count"));
  EXPECT_FALSE(validator.RuleNotUsed("method", "block_magic__isset"));
  EXPECT_TRUE(validator.RuleNotUsed("var", "block_globals"));
  EXPECT_FALSE(FRules.Filtered());
  // A rule with an apostrophe in its name is quoted in the filter; unknown rules raise.
  try {
    validator.RuleNotUsed("class", "it's");
    ADD_FAILURE() << "no error";
  } catch (const EPHPCodeValidatorError& e) {
    EXPECT_STREQ(e.what(), "GroupName class and Rulename it's not found");
  }
  // Without rows a boolean rule is not in use and a limit is 0.
  FRules.EmptyDataSet();
  EXPECT_TRUE(validator.RuleNotUsed("method", "block_static_methods"));
  EXPECT_EQ(validator.GetValue("class", "max_method_count"), 0);
}

TEST_F(TRuleCheckTest, ResultRowsCarryTheirFileWhateverTheFileTableShows) {
  Write("src/A.php", "<?php\nclass A { public static function f(): int { return 1; } }\n");
  Write("src/B.php", "<?php\nclass B {}\n");
  Snapshot();
  TCodeRuleStoreXML().LoadFromText(FRules, "", "defaults");
  TDataSetBase& files = FData->GetDataSet("DataSetFile");
  FData->Filter(files, "name='/src/B.php'");
  TPHPCodeValidator validator(*FData, FResults, FRules);
  TDataSetBase& methods = FData->GetDataSet("DataSetMethod");
  FData->Filter(methods, "");
  validator.AddResult("method", "block_static_methods", methods, "m");
  EXPECT_EQ(FResults.FieldByName("file_name").AsString(), "/src/A.php");
  EXPECT_EQ(FResults.FieldByName("line_nr").AsInteger(), 2);
  EXPECT_EQ(FResults.FieldByName("file_status").AsString(), "ok");
  EXPECT_FALSE(FResults.FieldByName("is_ignored").AsBoolean());
  EXPECT_EQ(files.RecordCount(), 1);
  EXPECT_EQ(files.FieldByName("name").AsString(), "/src/B.php");
}

TEST_F(TRuleCheckTest, NestedFunctionCallsAsArguments) {
  Write("src/A.php", "<?php\nfunction f($a) {\n  $n = count(array_keys($a));\n  $m = count($a);\n}\n");
  Write("vendor/x/V.php", "<?php\nfunction f($a) {\n  $n = count(array_keys($a));\n}\n");
  Snapshot();
  // The call that has another call among its arguments.
  SetField("DataSetFunctionCall", "function_name='count' and line_nr=3", "has_function_call", "1");
  const std::vector<TFinding> all = Validate({{"method_call", "block_function_call_as_argument", 1}});
  EXPECT_EQ(Of(all, "method_call", "block_function_call_as_argument"),
            (std::vector<TFinding>{{"method_call", "block_function_call_as_argument",
                                    "Function call found - count(array_keys($a))", "/src/A.php", 3, 8, "ok"}}));
}

TEST_F(TRuleCheckTest, AnonymousArgumentsStayInTheirFile) {
  // Two files whose methods have the same numbers: the arguments of one never show under the
  // other's methods.
  Write("src/A.php", "<?php\nclass A { public function f(mixed $a) {} public function g(int $b) {} }\n");
  Write("src/B.php", "<?php\nclass B { public function f(int $c) {} public function g(mixed $d) {} }\n");
  Snapshot();
  const std::vector<TFinding> all =
      Of(Validate(), "function_argument", "block_anonymous_argument_types_for_public_method");
  EXPECT_THAT(all, testing::UnorderedElementsAre(
                       TFinding{"function_argument", "block_anonymous_argument_types_for_public_method",
                                "Anonymous type \"mixed\" found for argument $a", "/src/A.php", 2, 35, "ok"},
                       TFinding{"function_argument", "block_anonymous_argument_types_for_public_method",
                                "Anonymous type \"mixed\" found for argument $d", "/src/B.php", 2, 64, "ok"}));
}

TEST_F(TRuleCheckTest, AnonymousArgumentsAreAllReported) {
  // 120 anonymous arguments, three per method: every one is a finding (no cap hides some).
  std::string many = "<?php\nclass Many {\n";
  for (int m = 0; m < 40; ++m)
    many += "  public function m" + std::to_string(m) + "(mixed $a, mixed $b, mixed $c) {}\n";
  Write("src/Many.php", many + "}\n");
  Snapshot();
  EXPECT_EQ(Of(Validate(), "function_argument", "block_anonymous_argument_types_for_public_method").size(), 120U);
}

TEST_F(TRuleCheckTest, ResultFilesComparedWithTheProject) {
  Write("src/Same.php", "<?php\nclass Same { public static $a; }\n");
  Write("src/Changed.php", "<?php\nclass Changed { public static $a; }\n");
  Write("src/Gone.php", "<?php\nclass Gone { public static $a; }\n");
  Snapshot();
  FLastRun = {};
  std::vector<TFinding> all = Of(Validate(), "property", "block_static_properties");
  EXPECT_FALSE(FLastRun.IsSnapshotOutOfSync);
  Write("src/Changed.php", "<?php\nclass Changed { public static $a; } // edited\n");
  ASSERT_EQ(std::remove((FDir + "/src/Gone.php").c_str()), 0);
  all = Of(Validate(), "property", "block_static_properties");
  EXPECT_TRUE(FLastRun.IsSnapshotOutOfSync);
  std::map<std::string, std::string> status;
  for (const TFinding& f : all) status[f.File] = f.Status;
  EXPECT_EQ(status, (std::map<std::string, std::string>{
                        {"/src/Same.php", "ok"}, {"/src/Changed.php", "changed"}, {"/src/Gone.php", "not found"}}));
  EXPECT_EQ(FLastRun.FileCount, 3);
  EXPECT_EQ(FLastRun.ResultCount, static_cast<int>(Findings().size()));
}

}  // namespace
}  // namespace vintrel::test
