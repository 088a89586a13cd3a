// Checks of statements: calls, error handling, strings, conditions, loops and the "other"
// function blocks. One fixture project; each case runs the checks with some rules changed and
// compares all findings of one rule (message and position), so that near misses and vendor
// rows that get reported fail the case too.
#include <gmock/gmock.h>

#include "RuleTestFixture.h"

namespace vintrel::test {
namespace {

const char* const kStatements = R"(<?php
namespace Shop\Sales;

class Stmt
{
    public function run($amount, $items)
    {
        if ($amount = 5) {
            $amount++;
        }
        if ($amount > 1) $amount--;
        if ($amount + 1 > 2) { $amount--; }
        if ($items . 'x' == 'y') { $amount--; }
        while ($amount > 0) $amount--;
        foreach ($items as $item) { $amount++; }
        do { $amount++; } while ($amount < 3);
        $t = $amount ? 1 : 2;
        $s = "a
b";
        $h = <<<EOT
x
EOT;
        $list = array_map(function ($v) { return $v; }, $items);
        $q = 'single line';
        preg_match('/a/', 'a');
        $this->a()->b();
        $this?->c();
        $this->d(strlen('x'));
        $this->e($amount);
        print_r($items);
        var_dump($items);
        printf('%d', 1);
        exec('ls');
        try { $amount++; } catch (\Exception $e) { $amount--; }
        trigger_error('x');
        throw new \RuntimeException('bad');
    }
}
)";

// Every statement check also has a row in vendor code that must not be reported.
const char* const kVendorStatements = R"(<?php
class V {
    function f($a) {
        if ($a = 1) print_r($a);
        while ($a) $a--;
        exec('x'); printf('y'); preg_match('/a/', 'a');
        $this->a()->b(); $this?->c(); $this->d(strlen('x'));
        $s = "a
b";
        $t = $a ? 1 : 2;
        try { $a++; } catch (\Exception $e) {}
        trigger_error('x');
        throw new \RuntimeException('v');
    }
}
)";

// The project is snapshotted once for all cases. Each Validate reloads the default rule values
// from text before applying a case's values, so a value set for one case does not carry over into
// the next.
TEST_F(TRuleCheckTest, StatementChecks) {
  Write("src/Shop/Stmt.php", kStatements);
  // This file lies under "vendor/", which Snapshot passes as the vendor directory. The expected
  // findings name only the Stmt.php file, and every finding of a case's rule is compared. Any
  // reported vendor row therefore fails the case.
  Write("vendor/lib/V.php", kVendorStatements);
  Snapshot();
  // Each case lists a group, a rule, the rule values changed from the defaults, and every expected
  // finding as message, line and column. A case with an empty value list runs on defaults. Pairs
  // with and without a value show the default behaviour: block_null_save_operator reports nothing
  // by default but reports 27:9 with value 1. Method chaining and command execution report nothing
  // with value 0.
  const std::vector<TRuleCase> cases = {
      {"method_call", "block_method_chaining", {}, {{"Method chaining found - $this->a()->b()", 26, 9}}},
      {"method_call", "block_method_chaining", {{"method_call", "block_method_chaining", 0}}, {}},
      {"method_call", "block_null_save_operator", {}, {}},
      {"method_call",
       "block_null_save_operator",
       {{"method_call", "block_null_save_operator", 1}},
       {{"Null save operator found - $this?->c()", 27, 9}}},
      {"method_call",
       "block_regexp_functions",
       {{"method_call", "block_regexp_functions", 1}},
       {{"Regexp function found - preg_match('/a/', 'a')", 25, 9}}},
      {"method_call",
       "block_anonymous_function_as_argument",
       {},
       {{"Anonymous function found - array_map(function ($v) { return $v; }, $items)", 23, 17}}},
      {"method_call",
       "block_function_call_as_argument",
       {{"method_call", "block_function_call_as_argument", 1}},
       {{"Function call found - $this->d(strlen('x'))", 28, 9}}},
      {"error_handling",
       "block_throw_exception",
       {{"error_handling", "block_throw_exception", 1}},
       {{"Found throw exception - throw new \\RuntimeException('bad');", 36, 9}}},
      {"error_handling", "block_try_catch", {{"error_handling", "block_try_catch", 1}}, {{"Found try catch", 34, 9}}},
      {"error_handling", "block_try_catch", {}, {}},
      {"error_handling",
       "block_trigger_error",
       {{"error_handling", "block_trigger_error", 1}},
       {{"Found trigger_error", 35, 9}}},
      {"string",
       "block_doctype_string",
       {{"string", "block_doctype_string", 1}},
       {{"Doctype string found \r\nx\r\n", 20, 14}}},
      {"string", "block_multi_line_string", {}, {{"Multiline string not allowed", 18, 14}}},
      {"string",
       "block_multi_line_string",
       {{"string", "block_multi_line_string", 2}},
       {{"Multiline string not allowed", 18, 14}}},
      {"if_statement", "block_assign_in_condition", {}, {{"if ($amount = 5)", 8, 9}}},
      {"if_statement",
       "block_arithmetic_operator_in_condition",
       {{"if_statement", "block_arithmetic_operator_in_condition", 1}},
       {{"if ($amount + 1 > 2)", 12, 9}}},
      {"if_statement",
       "block_string_operator_in_condition",
       {{"if_statement", "block_string_operator_in_condition", 1}},
       {{"if ($items . 'x' == 'y')", 13, 9}}},
      {"if_statement",
       "block_ternary_operator",
       {{"if_statement", "block_ternary_operator", 1}},
       {{"$amount?1:2;", 17, 22}}},
      {"if_statement", "require_if_statement_brackets", {}, {{"if ($amount > 1)", 11, 9}}},
      // The while of a do-while has no bracket after its condition and is not reported.
      {"loop_statement", "require_loop_statement_brackets", {}, {{"while ($amount > 0)", 14, 9}}},
      {"other",
       "block_debug_statements",
       {},
       {{"print_r statement found", 30, 9}, {"var_dump statement found", 31, 9}}},
      {"other", "block_print_statements", {}, {{"printf statement found", 32, 9}}},
      {"other", "block_command_execute_statements", {}, {{"exec statement found", 33, 9}}},
      {"other", "block_command_execute_statements", {{"other", "block_command_execute_statements", 0}}, {}},
  };
  // Findings carry the file path with a leading slash, so the expected file is given in that form.
  ExpectFindings("/src/Shop/Stmt.php", cases);
}

TEST_F(TRuleCheckTest, ComplexityLimits) {
  // The first if condition and the while condition each join three comparisons, which the messages
  // count as complexity 3. The second if has a single comparison and never exceeds any limit tried
  // here.
  Write("src/C.php", R"(<?php
class C {
    public function f(int $a): int {
        if ($a > 1 && $a < 5 || $a == 7) { $a++; }
        if ($a > 1) { $a++; }
        while ($a > 1 && $a < 5 && $a != 3) { $a--; }
        return $a;
    }
}
)");
  // Only the rule values change from case to case, so one snapshot serves every limit.
  Snapshot();
  struct TLimitCase {
    const char* Rule;
    int Limit;
    std::vector<std::string> Messages;
  };
  // Limits 1 and 2 report only the first if for max_if_complexity. Limit 3 does not exceed
  // complexity 3, so it reports nothing. Limit 0 also yields no finding for either rule.
  const std::vector<TLimitCase> cases = {
      {"max_if_complexity", 1, {"If condition complexity 3 exceeded max of 1"}},
      {"max_if_complexity", 2, {"If condition complexity 3 exceeded max of 2"}},
      {"max_if_complexity", 3, {}},
      {"max_if_complexity", 0, {}},
      {"max_loop_complexity", 1, {"Loop condition complexity 3 exceeded max of 1"}},
      {"max_loop_complexity", 3, {}},
      {"max_loop_complexity", 0, {}},
  };
  for (const TLimitCase& c : cases) {
    // The cases use only these two rules, so any rule other than max_if_complexity is looked up in
    // the loop_statement group.
    const std::string group = std::string(c.Rule) == "max_if_complexity" ? "if_statement" : "loop_statement";
    std::vector<std::string> messages;
    // Each case validates with just its own limit changed. Only the messages of that rule's
    // findings are kept, and they are compared in the order the run wrote them.
    for (const TFinding& f : Of(Validate({{group, c.Rule, c.Limit}}), group, c.Rule)) messages.push_back(f.Msg);
    EXPECT_EQ(messages, c.Messages) << c.Rule << " " << c.Limit;
  }
}

}  // namespace
}  // namespace vintrel::test
