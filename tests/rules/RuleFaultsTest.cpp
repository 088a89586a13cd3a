// Rule findings on the kinds of code where the checks once misled: each case shows a wrong
// finding gone and a missed one found, on a file of a few lines.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "RuleTestFixture.h"

namespace vintrel::test {
namespace {

// Globals are decided per function: a `global` statement makes its names global in its own
// function only, every name of the list counts, and a name first used as a local elsewhere
// is still global where it is declared so.
TEST_F(TRuleCheckTest, GlobalsArePerFunction) {
  Write("src/globals.php",
        "<?php\n"
        "function local_first()\n{\n    $success = 0;\n    return $success;\n}\n"
        "function declares()\n{\n    global $success, $total;\n    $total = $success;\n}\n"
        "function after()\n{\n    $total = 1;\n    return $total;\n}\n");
  Snapshot();
  ExpectFindings("/src/globals.php", {{"var",
                                       "block_globals",
                                       {{"var", "block_globals", 1}},
                                       {{"Global var usage not allowed, found $success", 9, 5},
                                        {"Global var usage not allowed, found $total", 9, 22},
                                        {"Global var usage not allowed, found $total", 10, 5},
                                        {"Global var usage not allowed, found $success", 10, 14}}}});
}

// One-line doc comments are doc comments, also with an attribute between them and the
// declaration.
TEST_F(TRuleCheckTest, OneLineDocCommentsAndAttributes) {
  Write("src/Docs.php",
        "<?php\nclass Docs\n{\n    /** @var int */\n    private $count = 0;\n\n"
        "    /** @var string */\n    #[Deprecated]\n    private $name = '';\n\n"
        "    private $plain;\n}\n");
  Snapshot();
  ExpectFindings("/src/Docs.php",
                 {{"property", "require_type_declaration", {}, {{"No type found for $plain", 11, 13}}}});
}

// A file the analysis refuses is a finding with the reason, at the place of the error.
TEST_F(TRuleCheckTest, RefusedFilesAreFindings) {
  Write("src/broken.php", "<?php\nclass Broken extends\n{\n}\n");
  Write("src/fine.php", "<?php\nclass Fine\n{\n}\n");
  Snapshot();
  ExpectFindings("/src/broken.php", {{"file", "not_analysed", {}, {{"Not analysed: Unexpected end of file", 4, 1}}},
                                     {"file", "not_analysed", {{"file", "not_analysed", 0}}, {}}});
  EXPECT_EQ(Of(Validate(), "file", "not_analysed").size(), 1U) << "the analysed file is no finding";
}

// A return that computes is an expression, whatever it starts with; a lone variable is a
// variable; `$this` is neither.
TEST_F(TRuleCheckTest, ReturnsThatComputeAreExpressions) {
  Write("src/Returns.php",
        "<?php\nclass Returns\n{\n"
        "    public function a($a, $b) { return $a === $b; }\n"
        "    public function b($x) { return $x ? 1 : 2; }\n"
        "    public function c($x) { return $x ?? 0; }\n"
        "    public function d($cb) { return $cb(); }\n"
        "    public function e($x) { return !$x; }\n"
        "    public function f() { return $this; }\n"
        "    public function g($total) { return $total; }\n"
        "}\n");
  Snapshot();
  ExpectFindings("/src/Returns.php", {{"function_result", "require_result_name", {}, {{"Found $total", 10, 33}}},
                                      {"function_result",
                                       "block_result_expresion",
                                       {{"function_result", "block_result_expresion", 1}},
                                       {{"Found expression return $a === $b;", 4, 33},
                                        {"Found expression return $x ? 1 : 2;", 5, 29},
                                        {"Found expression return $x ?? 0;", 6, 29},
                                        {"Found expression return $cb();", 7, 30},
                                        {"Found expression return !$x;", 8, 29}}}});
}

// A call is found where it starts, not where its statement does (a comment before the
// statement is not the call's); quoted code has its whitespace as one blank.
TEST_F(TRuleCheckTest, CallFindingsAtTheCallWithCodeOnOneLine) {
  Write("src/Calls.php",
        "<?php\nclass Calls\n{\n    public function run($items)\n    {\n"
        "        // the total\n        $total = $this->sum($items)\n\t\t\t->round(2);\n"
        "        return $total;\n    }\n}\n");
  Snapshot();
  ExpectFindings("/src/Calls.php", {{"method_call",
                                     "block_method_chaining",
                                     {},
                                     {{"Method chaining found - $this->sum($items) ->round(2)", 7, 18}}}});
}

// A long call is quoted up to the last whole token that fits, then "…".
TEST_F(TRuleCheckTest, LongQuotedCodeIsCutAfterAWholeToken) {
  std::string arguments;
  for (int i = 0; i < 30; ++i) arguments += (i ? ", $argument" : "$argument") + std::to_string(i);
  Write("src/Long.php", "<?php\nclass Long\n{\n    public function run()\n    {\n        $this->first()->second(" +
                            arguments + ");\n    }\n}\n");
  Snapshot();
  const std::vector<TFinding> found = Of(Validate(), "method_call", "block_method_chaining");
  ASSERT_EQ(found.size(), 1U);
  const std::string& msg = found[0].Msg;
  const std::string ellipsis = "\xE2\x80\xA6";
  ASSERT_GE(msg.size(), ellipsis.size());
  EXPECT_EQ(msg.substr(msg.size() - ellipsis.size()), ellipsis) << msg;
  // The text before the ellipsis ends after a whole token and is the start of the call.
  const std::string quoted = msg.substr(0, msg.size() - ellipsis.size());
  EXPECT_TRUE(quoted.ends_with(",") || std::isdigit(static_cast<unsigned char>(quoted.back()))) << msg;
  const std::string call = "$this->first()->second(" + arguments + ")";
  EXPECT_EQ(call.rfind(quoted.substr(quoted.find(" - ") + 3), 0), 0U) << msg;
  EXPECT_LE(quoted.size(), 200U);
}

// Catalogue rules that no step used to check, beyond those the help examples cover.
TEST_F(TRuleCheckTest, RulesThatHadNoCheck) {
  Write("src/Members.php",
        "<?php\ninterface Wide\n{\n    public function a();\n    public function b();\n}\n"
        "trait Stored\n{\n    private $a;\n    private $b;\n}\n"
        "class Limits\n{\n    const MAX = 3;\n    public function __unset($name) {}\n}\n");
  Snapshot();
  ExpectFindings(
      "/src/Members.php",
      {{"interface",
        "max_method_count",
        {{"interface", "max_method_count", 1}},
        {{"Method of 2 exceeds max of 1 in interface Wide", 2, 1}}},
       {"interface", "max_method_count", {{"interface", "max_method_count", 2}}, {}},
       {"trait",
        "max_property_count",
        {{"trait", "max_property_count", 1}},
        {{"Property of 2 exceeds max of 1 in trait Stored", 7, 1}}},
       {"class",
        "block_use_of_constantes",
        {{"class", "block_use_of_constantes", 1}},
        {{"Constant MAX declared in class Limits", 14, 17}}},
       {"class", "block_use_of_constantes", {}, {}},
       {"method", "block_magic__unset", {{"method", "block_magic__unset", 1}}, {{"Found: __unset", 15, 12}}}});
}

// Conditions: "=>" assigns nothing; elseif conditions and else branches are checked too.
TEST_F(TRuleCheckTest, ConditionsOfEveryBranch) {
  Write("src/Branches.php",
        "<?php\nclass Branches\n{\n    public function run($a, $b)\n    {\n"
        "        if (in_array($a, ['x' => 1])) {\n            return 1;\n"
        "        } elseif ($b = $a) {\n            return 2;\n        } else\n            return 3;\n    }\n}\n");
  Snapshot();
  ExpectFindings("/src/Branches.php", {{"if_statement", "block_assign_in_condition", {}, {{"elseif ($b = $a)", 8, 11}}},
                                       {"if_statement", "require_if_statement_brackets", {}, {{"else", 10, 11}}}});
}

// Members: accessors of camelCase properties, names based on interfaces, parents outside the
// snapshot, documented by-reference and variadic arguments.
TEST_F(TRuleCheckTest, MembersAndTheirNames) {
  Write("src/Members.php",
        "<?php\nclass Service extends \\Vendor\\AbstractExtension\n{\n    private $repositoryManager;\n\n"
        "    public function getRepositoryManager() { return $this->repositoryManager; }\n\n"
        "    /**\n     * @param array &$list\n     * @param mixed ...$rest\n     */\n"
        "    public function run(IOInterface $io, &$list, ...$rest) {}\n}\n");
  Snapshot();
  ExpectFindings(
      "/src/Members.php",
      {{"method",
        "block_property_get_and_set_methods",
        {},
        {{"Property set and get methods not allowed, found getRepositoryManager", 6, 12}}},
       {"function_argument", "require_naming_convention", {{"function_argument", "require_naming_convention", 1}}, {}},
       {"class", "require_parent_class_is_abstract", {}, {}},
       {"function_argument", "require_type_declaration", {}, {}}});
}

// Smaller ones: var_export(..., true) returns its text; arrow functions as arguments and
// backtick commands are found; `Foo::$BAR` and `$$name` are no variables to name; findings
// say their file exists.
TEST_F(TRuleCheckTest, SmallerFaults) {
  Write("src/Small.php",
        "<?php\nclass Small\n{\n    public function run($x)\n    {\n        $text = var_export($x, true);\n"
        "        var_export($x);\n        $list = array_map(fn ($v) => $v, $x);\n        $out = `ls`;\n"
        "        $limit = Small::$MAX_VALUE;\n        $$x = 1;\n        return [$text, $list, $out, $limit];\n"
        "    }\n}\n");
  Snapshot();
  ExpectFindings("/src/Small.php",
                 {{"other", "block_debug_statements", {}, {{"var_export statement found", 7, 9}}},
                  {"method_call",
                   "block_anonymous_function_as_argument",
                   {},
                   {{"Anonymous function found - array_map(fn ($v) => $v, $x)", 8, 17}}},
                  {"other", "block_command_execute_statements", {}, {{"Backtick shell command found", 9, 16}}},
                  {"var", "require_name_format", {}, {}}});
  ASSERT_FALSE(Validate().empty());
  for (FResults.First(); !FResults.Eof(); FResults.Next())
    EXPECT_TRUE(FResults.FieldByName("file_exists").AsBoolean()) << FResults.FieldByName("rule_name").AsString();
}

}  // namespace
}  // namespace vintrel::test
