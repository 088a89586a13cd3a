// Checks of methods, arguments, results, properties, constants and variables, on one fixture
// project with a vendor file that breaks the same rules. Every case compares all findings of
// one rule (message and position).
#include <gmock/gmock.h>

#include "RuleTestFixture.h"

namespace vintrel::test {
namespace {

const char* const kOrder = R"(<?php
namespace Shop;

class Order
{
    const limit = 5;
    public const MAX_ITEMS = 10;
    private $name;
    public $userName;
    public static $count;
    var $legacy;
    private string $label;
    private mixed $anything;
    private $Bad_Name;

    public function __construct(private int $id) {}
    public function getName(): string { return $this->name; }
    public function getTotal(): int { $result = 1; return $result; }
    public function setLabel(string $label): void { $this->label = $label; }
    function noAccess() { return 1 + 2; }
    public static function make(): self { return new self(1); }
    public function __get($key) { return null; }
    public function __call($name, $args) { return null; }
    public function process(OrderLineRepository $repository, OrderLineRepository $repo, mixed $any, StatusEnum $status, $x, $Bad_Arg): array {
        global $config;
        $grid[1][2] = 3;
        $userName = 'a';
        $x = $this->getName();
        return $x;
    }
    protected function hidden(mixed $m): int { if ($m) { if ($m) { return 1; } } return 0; }
}
)";

// Written next to the project file in every test, so each snapshot holds both files. The expected
// lists hold only Order.php positions.
const char* const kVendor = R"(<?php
class V {
    public $name; var $old; public static $s; public mixed $m; private $Bad_Name; const low = 1;
    function getName() { return $this->name; }
    public static function f($a, mixed $b, $Bad_Arg, OrderLineRepository $repo): mixed { global $g; $q[1][2] = 1; $x = 1; return $x; }
    public function __get($k) { return 1 + 2; }
    public function __construct(private int $id) {}
}
)";

// Fixes the file whose findings every case compares, so each test only writes, snapshots and lists
// cases.
class TMemberCheckTest : public TRuleCheckTest {
 protected:
  // Write takes the path relative to the project directory, while findings name the file from the
  // project root with a leading slash, so the two spellings differ.
  void Check(const std::vector<TRuleCase>& cases) { ExpectFindings("/src/Shop/Order.php", cases); }
};

// Each case is {set, rule, overrides, expected findings}. An override sets one rule's value, and
// an empty override list runs the rule with its catalogue default.
TEST_F(TMemberCheckTest, MethodChecks) {
  Write("src/Shop/Order.php", kOrder);
  Write("vendor/lib/V.php", kVendor);
  // The import must follow every Write and precede Check. Edits made later by SetField act on this
  // snapshot, without a new import.
  Snapshot();
  Check({
      // getName has the property $name, setLabel $label; getTotal has no property $total.
      {"method",
       "block_property_get_and_set_methods",
       {},
       {{"Property set and get methods not allowed, found getName", 17, 12},
        {"Property set and get methods not allowed, found setLabel", 19, 12}}},
      {"method", "block_property_get_and_set_methods", {{"method", "block_property_get_and_set_methods", 0}}, {}},
      {"method", "block_static_methods", {}, {{"Static method not allowed, found make", 21, 19}}},
      {"method", "block_magic__get", {}, {{"Found: __get", 22, 12}}},
      {"method", "block_magic__set", {}, {}},
      {"method", "block_magic__call", {}, {{"Found: __call", 23, 12}}},
      {"method", "block_magic__call", {{"method", "block_magic__call", 0}}, {}},
      {"method", "block_magic__invoke", {}, {}},
      {"method", "require_visibility_declaration", {}, {{"Not found for: method noAccess", 20, 5}}},
      {"method", "max_var_count", {}, {}},
      {"method",
       "max_var_count",
       {{"method", "max_var_count", 3}},
       {{"Var count 4 exceeds max of 3 in process", 24, 12}}},
      {"method", "max_var_count", {{"method", "max_var_count", 4}}, {}},
      {"method",
       "max_token_count",
       {{"method", "max_token_count", 51}},
       {{"Token count 52 of method process exceeded max of 51", 24, 12}}},
      {"method", "max_token_count", {{"method", "max_token_count", 52}}, {}},
      {"method",
       "max_line_count",
       {{"method", "max_line_count", 6}},
       {{"Line count 7 of method process exceeded max of 6", 24, 12}}},
      {"method", "max_line_count", {{"method", "max_line_count", 7}}, {}},
      {"method",
       "max_open_brackets",
       {{"method", "max_open_brackets", 1}},
       {{"Nesting depth 2 exceeded max of 1 in method hidden", 31, 15}}},
      {"method", "max_open_brackets", {{"method", "max_open_brackets", 2}}, {}},
      {"method",
       "require_name_format",
       {{"method", "require_name_format", 4}},
       {{"method getName is not formatted as snake_case", 17, 12},
        {"method getTotal is not formatted as snake_case", 18, 12},
        {"method setLabel is not formatted as snake_case", 19, 12},
        {"method noAccess is not formatted as snake_case", 20, 5}}},
      // camelCase names with inner capitals are camelCase; magic methods are left out.
      {"method", "require_name_format", {}, {}},
      {"method",
       "max_name_word_count",
       {{"method", "max_name_word_count", 1}},
       {{"Wordcount of method getName exceeds max of 1", 17, 12},
        {"Wordcount of method getTotal exceeds max of 1", 18, 12},
        {"Wordcount of method setLabel exceeds max of 1", 19, 12},
        {"Wordcount of method noAccess exceeds max of 1", 20, 5}}},
      {"function_result", "require_result_type", {}, {{"No result type found for method noAccess", 20, 5}}},
      {"function_result", "require_result_name", {}, {{"Found $x", 29, 9}}},
      {"function_result",
       "block_result_expresion",
       {},
       {{"Found expression return 1 + 2;", 20, 27}, {"Found expression return new self(1);", 21, 43}}},
      {"function_result",
       "block_anonymous_result_types_for_public_method",
       {},
       {{"Found anonymous result type: array", 24, 12}}},
  });
  // A doc-comment result type, as the snapshot gives it for "@return".
  SetField("DataSetMethod", "name='getTotal'", "doc_comment_result_type", "int");
  Check({{"function_result",
          "block_doc_comment_result_type_declaration",
          {},
          {{"Doc comment result type found for method getTotal", 18, 12}}}});
}

// The argument rules read the six arguments of process and the untyped arguments of __get and
// __call. $id, promoted in the constructor, is checked under the property set.
TEST_F(TMemberCheckTest, ArgumentChecks) {
  Write("src/Shop/Order.php", kOrder);
  Write("vendor/lib/V.php", kVendor);
  Snapshot();
  // max_argument_count reports process's 6 arguments at the method's position with a max of 5. A
  // value of 0 reports nothing, so 0 turns the rule off instead of allowing zero arguments. The
  // same holds for the other cases that set 0.
  Check({
      {"function_argument",
       "require_name_format",
       {},
       {{"function_argument $Bad_Arg is not formatted as camelCase", 24, 125}}},
      {"function_argument", "require_name_format", {{"function_argument", "require_name_format", 0}}, {}},
      // $repository and $status (of StatusEnum) are based on their types; $repo is not.
      {"function_argument",
       "require_naming_convention",
       {},
       {{"Name $repo is not based on OrderLineRepository", 24, 82}}},
      {"function_argument",
       "require_type_declaration",
       {},
       {{"No type found for $key", 22, 27},
        {"No type found for $name", 23, 28},
        {"No type found for $args", 23, 35},
        {"No type found for $x", 24, 121},
        {"No type found for $Bad_Arg", 24, 125}}},
      // mixed of the protected method hidden() is not reported.
      {"function_argument",
       "block_anonymous_argument_types_for_public_method",
       {},
       {{"Anonymous type \"mixed\" found for argument $any", 24, 95}}},
      {"function_argument", "max_argument_count", {}, {}},
      {"function_argument",
       "max_argument_count",
       {{"function_argument", "max_argument_count", 5}},
       {{"Argument count 6 exceeded max of 5", 24, 12}}},
      {"function_argument", "max_argument_count", {{"function_argument", "max_argument_count", 0}}, {}},
      {"property", "block_promoted_property", {}, {{"Promoted property argument found for $id", 16, 45}}},
  });
  // The filter selects the argument row by its stored name, which keeps the "$".
  SetField("DataSetArgument", "name='$x'", "doc_comment_type", "string");
  // With a doc-comment type, $x counts as typed. It drops out of require_type_declaration, which
  // still reports the other four, and is reported by block_doc_comment_type_declaration instead.
  Check({{"function_argument",
          "block_doc_comment_type_declaration",
          {},
          {{"Found doccomment declaration for function_argument $x", 24, 121}}},
         {"function_argument",
          "require_type_declaration",
          {},
          {{"No type found for $key", 22, 27},
           {"No type found for $name", 23, 28},
           {"No type found for $args", 23, 35},
           {"No type found for $Bad_Arg", 24, 125}}}});
}

// Properties with a declared type ($label, $anything) and the promoted $id are absent from
// require_type_declaration. Of the two constants, limit breaks both ALL_CAPS and the visibility
// rule, while MAX_ITEMS breaks neither.
TEST_F(TMemberCheckTest, PropertyConstantAndVarChecks) {
  Write("src/Shop/Order.php", kOrder);
  Write("vendor/lib/V.php", kVendor);
  Snapshot();
  // block_anonymous_type_for_property reports nothing by default and reports mixed only when set
  // to 1. The var name format rule finds nothing here at its default.
  Check({
      {"property", "require_name_format", {}, {{"property $Bad_Name is not formatted as camelCase", 14, 13}}},
      {"property",
       "require_type_declaration",
       {},
       {{"No type found for $name", 8, 13},
        {"No type found for $userName", 9, 12},
        {"No type found for $count", 10, 19},
        {"No type found for $legacy", 11, 9},
        {"No type found for $Bad_Name", 14, 13}}},
      {"property", "block_anonymous_type_for_property", {}, {}},
      {"property",
       "block_anonymous_type_for_property",
       {{"property", "block_anonymous_type_for_property", 1}},
       {{"Found \"mixed\" for property: $anything", 13, 19}}},
      {"property", "block_static_properties", {}, {{"Found static property: $count", 10, 19}}},
      {"property",
       "block_var_property_declaration",
       {},
       {{"Private,protected keyword required, found \"var\"", 11, 9}}},
      {"property", "block_var_property_declaration", {{"property", "block_var_property_declaration", 0}}, {}},
      {"constant", "require_name_format", {}, {{"constant limit is not formatted as ALL_CAPS", 6, 19}}},
      {"constant", "require_visibility_declaration", {}, {{"Not found for: constant limit", 6, 19}}},
      {"var", "block_globals", {}, {{"Global var usage not allowed, found $config", 25, 9}}},
      {"var", "block_multi_dimensional_array", {}, {{"Multidimensional array found: $grid", 26, 9}}},
      {"var", "block_multi_dimensional_array", {{"var", "block_multi_dimensional_array", 0}}, {}},
      {"var", "require_name_format", {}, {}},
  });
  // Same pattern as the argument test: a doc-comment type on the typed property $label, whose name
  // starts at column 20 after "private string ".
  SetField("DataSetProperty", "name='$label'", "doc_comment_type", "string");
  Check({{"property",
          "block_doc_comment_type_declaration",
          {},
          {{"Found doccomment declaration for property $label", 12, 20}}}});
}

}  // namespace
}  // namespace vintrel::test
