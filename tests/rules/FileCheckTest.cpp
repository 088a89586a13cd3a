// Checks of files, namespaces, object creation and types, on small fixture projects: every
// case compares all findings of one rule (message, file and position), so a near miss or a
// vendor row that gets reported fails it.
#include <gmock/gmock.h>

#include "RuleTestFixture.h"

namespace vintrel::test {
namespace {

// Values overrides rule settings for one run; when it is empty, the defaults apply. Expected lists
// every finding of Group/Rule that the run must produce, and nothing more.
struct TCase {
  const char* Group;
  const char* Rule;
  std::vector<TRuleValue> Values;
  std::vector<std::tuple<std::string, std::string, int, int>> Expected;  // message, file, line, column
};

// For each case, this runs validate with the case's values and keeps only the findings of that
// case's group and rule. It then compares them with the expected findings, each completed with the
// group, the rule and the status "ok". A missing, extra or misplaced finding fails the case.
void CheckCases(TRuleCheckTest& test, const std::vector<TCase>& cases,
                const std::function<std::vector<TFinding>(const std::vector<TRuleValue>&)>& validate) {
  for (const TCase& c : cases) {
    const std::vector<TFinding> all = validate(c.Values);
    std::vector<TFinding> expected;
    for (const auto& [msg, file, line, column] : c.Expected)
      expected.push_back({c.Group, c.Rule, msg, file, line, column, "ok"});
    std::vector<TFinding> found;
    for (const TFinding& f : all)
      if (f.Group == c.Group && f.Rule == c.Rule) found.push_back(f);
    // Files come in the order of the directory scan: compare without order.
    EXPECT_THAT(found, testing::UnorderedElementsAreArray(expected)) << c.Group << "/" << c.Rule;
  }
  (void)test;
}

// The lambda captures this, so the macro only works inside a TEST_F body of TRuleCheckTest.
#define CHECK_CASES(cases) CheckCases(*this, cases, [this](const std::vector<TRuleValue>& v) { return Validate(v); })

// Order.php has two classes and no declare. User.php has a lowercase class and a close tag.
// Customer.php has two types. Ord.php sits in a subdirectory and closes with an indented tag.
// Short.php opens with "<?". The vendor files repeat these faults but must never be reported.
TEST_F(TRuleCheckTest, FileChecks) {
  Write("src/Order.php", "<?php\nclass Order {}\nclass OrderLine {}\n");
  Write("src/User.php", "<?php\ndeclare(strict_types=1);\nclass user {}\n?>\n");
  Write("src/Customer.php", "<?php\ndeclare(strict_types=1);\nclass CustomerRepository {}\ninterface Cust {}\n");
  Write("src/a/b/Ord.php", "<?php\ndeclare(strict_types=1);\ninterface OrdInterface {}\n  ?>");
  Write("src/Short.php", "<?\nclass Short {}\n");
  Write("vendor/lib/Thing.php", "<?php\nclass Other {}\nclass Two {}\n?>");
  Write("vendor/lib/VShort.php", "<?\nclass VShort {}\n");
  // Every fixture file is written before Snapshot; the cases then validate against it.
  Snapshot();
  const std::vector<TCase> cases = {
      {"file", "block_short_open_tag", {}, {{"PHP short open tag found", "/src/Short.php", 1, 0}}},
      {"file", "block_short_open_tag", {{"file", "block_short_open_tag", 0}}, {}},
      {"file", "require_declare_strict_types", {}, {}},
      {"file",
       "require_declare_strict_types",
       {{"file", "require_declare_strict_types", 1}},
       {{"Declaration not found", "/src/Order.php", 1, 0}, {"Declaration not found", "/src/Short.php", 1, 0}}},
      // Option 1: one type per file, named as the file (case-sensitive).
      {"file",
       "require_file_type_check",
       {},
       {{"More then one type declared in file", "/src/Order.php", 1, 0},
        {"More then one type declared in file", "/src/Customer.php", 1, 0},
        {"Class user <> filename", "/src/User.php", 3, 1},
        {"Interace OrdInterface <> filename", "/src/a/b/Ord.php", 3, 1}}},
      // Option 2: several types whose names start with the file name.
      {"file",
       "require_file_type_check",
       {{"file", "require_file_type_check", 2}},
       {{"Postfix of Class user not equal to filename", "/src/User.php", 3, 1},
        {"Postfix of Interace Cust not equal to filename", "/src/Customer.php", 4, 1}}},
      {"file", "require_file_type_check", {{"file", "require_file_type_check", 0}}, {}},
      {"file",
       "block_close_tag",
       {},
       {{"PHP close tag found", "/src/User.php", 4, 1}, {"PHP close tag found", "/src/a/b/Ord.php", 4, 3}}},
      {"file", "block_close_tag", {{"file", "block_close_tag", 0}}, {}},
  };
  CHECK_CASES(cases);
}

TEST_F(TRuleCheckTest, NamespaceAndTypeChecks) {
  Write("src/Repo.php",
        "<?php\nnamespace App\\Domain\\Orders;\ninterface RepoInterface {}\ntrait Rep {}\nenum Re {}\n"
        "interface Plain2 {}\ntrait LogTrait {}\nenum StatusEnum {}\n");
  Write("src/Base.php", R"(<?php
namespace App\Model;
abstract class Base {}
class Plain {}
class Child extends Base implements \Countable { use \App\T; public function count(): int { return 0; } }
class Other extends Plain {}
class Ext extends \Exception {}
class Far extends \vendor_lib\x\AbstractThing {}
class Maker { public function make() { $a = new \stdClass(); $b = new Plain; $c = 'X'; $d = new $c(); $orderLine = new OrderLine(); $repo = new OrderLine(); return [$a, $b, $d]; } }
)");
  Write("src/global.php", "<?php\nfunction g() {}\n");
  Write("src/my_ns.php", "<?php\nnamespace my_app\\sub;\nclass my_ns {}\n");
  // Each segment is formatted on its own: "domain" is no PascalCase word, though "Appdomain" is.
  Write("src/Lower.php", "<?php\nnamespace App\\domain;\nclass Lower {}\n");
  // This vendor file repeats namespaces, interfaces, traits, stdClass and variable creation. It
  // also extends a class that does not exist, and the cases expect none of it to be reported.
  Write("vendor/lib/Thing.php", R"(<?php
namespace vendor_lib\x;
abstract class AbstractThing {}
class Other2 extends Missing implements \Countable { use T; }
interface VI {}
trait VT {}
class V3 { function f() { $x = new \stdClass; $y = 'a'; $z = new $y(); } }
?>)");
  Snapshot();
  const std::vector<TCase> cases = {
      {"namespace", "block_namespaces", {}, {}},
      // The global namespace and vendor namespaces are never reported.
      {"namespace",
       "block_namespaces",
       {{"namespace", "block_namespaces", 1}},
       {{"Namespace found: App\\Domain\\Orders", "/src/Repo.php", 1, 1},
        {"Namespace found: App\\Model", "/src/Base.php", 1, 1},
        {"Namespace found: my_app\\sub", "/src/my_ns.php", 1, 1},
        {"Namespace found: App\\domain", "/src/Lower.php", 1, 1}}},
      {"namespace",
       "require_name_format",
       {},
       {{"Namespace my_app\\sub is not formatted as PascalCase", "/src/my_ns.php", 1, 1},
        {"Namespace App\\domain is not formatted as PascalCase", "/src/Lower.php", 1, 1}}},
      {"namespace",
       "require_name_format",
       {{"namespace", "require_name_format", 4}},
       {{"Namespace App\\Domain\\Orders is not formatted as snake_case", "/src/Repo.php", 1, 1},
        {"Namespace App\\Model is not formatted as snake_case", "/src/Base.php", 1, 1},
        {"Namespace App\\domain is not formatted as snake_case", "/src/Lower.php", 1, 1}}},
      {"namespace", "require_name_format", {{"namespace", "require_name_format", 0}}, {}},
      {"namespace", "max_segment_count", {}, {}},
      {"namespace",
       "max_segment_count",
       {{"namespace", "max_segment_count", 2}},
       {{"App\\Domain\\Orders", "/src/Repo.php", 1, 1}}},
      {"class", "block_stdclass", {}, {{"found: $a = new \\stdClass()", "/src/Base.php", 9, 40}}},
      {"class", "block_var_create", {}, {{"Found: new $c", "/src/Base.php", 9, 88}}},
      {"class", "require_class_parentheses", {}, {{"Found: $b = new Plain;", "/src/Base.php", 9, 62}}},
      {"class",
       "block_use_of_interfaces",
       {{"class", "block_use_of_interfaces", 1}},
       {{"Found implements interface in class Child", "/src/Base.php", 5, 1}}},
      {"class",
       "block_use_of_traits",
       {{"class", "block_use_of_traits", 1}},
       {{"Found use trait in class Child", "/src/Base.php", 5, 1}}},
      {"class", "block_use_of_traits", {}, {}},
      // Base is abstract; a parent outside the snapshot is reported; the abstract vendor
      // parent written with a leading "\" is found.
      {"class",
       "require_parent_class_is_abstract",
       {},
       // PHP's own Exception is no class of the snapshot: it cannot be judged.
       {{"Parent class Plain of class Other is not abstract", "/src/Base.php", 6, 1}}},
      {"error_handling",
       "block_extended_exceptions",
       {{"error_handling", "block_extended_exceptions", 1}},
       {{"Found extended exception Ext", "/src/Base.php", 7, 1}}},
      {"interface",
       "block_interfaces",
       {{"interface", "block_interfaces", 1}},
       {{"Found interface: RepoInterface", "/src/Repo.php", 3, 1}, {"Found interface: Plain2", "/src/Repo.php", 6, 1}}},
      {"interface", "require_type_postfix", {}, {{"Found missing postfix: interface Plain2", "/src/Repo.php", 6, 1}}},
      {"trait",
       "block_traits",
       {{"trait", "block_traits", 1}},
       {{"Found trait: Rep", "/src/Repo.php", 4, 1}, {"Found trait: LogTrait", "/src/Repo.php", 7, 1}}},
      {"trait", "require_type_postfix", {}, {{"Found missing postfix: trait Rep", "/src/Repo.php", 4, 1}}},
      {"enum", "require_type_postfix", {}, {{"Found missing postfix: enum Re", "/src/Repo.php", 5, 1}}},
      {"enum", "require_type_postfix", {{"enum", "require_type_postfix", 0}}, {}},
      {"class", "require_name_format", {}, {{"class my_ns is not formatted as PascalCase", "/src/my_ns.php", 3, 1}}},
      {"class",
       "require_name_format",
       {{"class", "require_name_format", 4}},
       {{"class Base is not formatted as snake_case", "/src/Base.php", 3, 10},
        {"class Plain is not formatted as snake_case", "/src/Base.php", 4, 1},
        {"class Child is not formatted as snake_case", "/src/Base.php", 5, 1},
        {"class Other is not formatted as snake_case", "/src/Base.php", 6, 1},
        {"class Ext is not formatted as snake_case", "/src/Base.php", 7, 1},
        {"class Far is not formatted as snake_case", "/src/Base.php", 8, 1},
        {"class Maker is not formatted as snake_case", "/src/Base.php", 9, 1},
        {"class Lower is not formatted as snake_case", "/src/Lower.php", 3, 1}}},
      {"class",
       "max_name_word_count",
       {{"class", "max_name_word_count", 1}},
       {{"Wordcount of class my_ns exceeds max of 1", "/src/my_ns.php", 3, 1}}},
      {"class", "max_name_word_count", {{"class", "max_name_word_count", 2}}, {}},
      {"enum",
       "max_name_word_count",
       {{"enum", "max_name_word_count", 1}},
       {{"Wordcount of enum StatusEnum exceeds max of 1", "/src/Repo.php", 8, 1}}},
      {"var",
       "require_naming_convention",
       {},
       {{"Name $a is not based on stdClass", "/src/Base.php", 9, 40},
        {"Name $b is not based on Plain", "/src/Base.php", 9, 62},
        {"Name $repo is not based on OrderLine", "/src/Base.php", 9, 133}}},
      {"var", "require_naming_convention", {{"var", "require_naming_convention", 0}}, {}},
  };
  CHECK_CASES(cases);
}

TEST_F(TRuleCheckTest, TypeSizeChecks) {
  // Big has three methods, two of them public, and three properties, two of them public. Each
  // limit set one below a count reports that count. A limit equal to the count, such as 3 methods,
  // reports nothing.
  Write("src/Big.php", R"(<?php
class Big {
    public $a; public $b; private $c;
    public function f(): int { return 1; }
    public function g(): int { return 1; }
    private function h(): int { return 1; }
}
trait Helper { public function t(): int { return 1; } }
)");
  // VBig is also over several of the low limits, but it lies under vendor and must not appear.
  Write("vendor/x/VBig.php",
        "<?php\nclass VBig { public $a; public $b; public function f() {} public function g() {} }\n");
  Snapshot();
  const std::vector<TCase> cases = {
      {"class", "max_method_count", {}, {}},
      {"class",
       "max_method_count",
       {{"class", "max_method_count", 2}},
       {{"Method of 3 exceeds max of 2 in class Big", "/src/Big.php", 2, 1}}},
      {"class", "max_method_count", {{"class", "max_method_count", 3}}, {}},
      {"class",
       "max_public_method_count",
       {{"class", "max_public_method_count", 1}},
       {{"Public method of 2 exceeds max of 1 in class Big", "/src/Big.php", 2, 1}}},
      {"class",
       "max_property_count",
       {{"class", "max_property_count", 2}},
       {{"Property of 3 exceeds max of 2 in class Big", "/src/Big.php", 2, 1}}},
      {"class",
       "max_public_property_count",
       {{"class", "max_public_property_count", 1}},
       {{"Public property of 2 exceeds max of 1 in class Big", "/src/Big.php", 2, 1}}},
      // A limit of 0 reports every type with a count above 0, under the group scanned.
      {"trait",
       "max_method_count",
       {{"trait", "max_method_count", 0}},
       {{"Method of 1 exceeds max of 0 in trait Helper", "/src/Big.php", 8, 1}}},
  };
  CHECK_CASES(cases);
}

// A class's dependency count counts the other types it depends on, each once, however the code
// writes them: fully qualified, through an aliased import, each part of a union or nullable type.
TEST_F(TRuleCheckTest, DependencyCountChecks) {
  // Heavy names Base twice, reaches Shape only through its alias, and lists Item, Other and null
  // in a union. It also returns a nullable Base.
  Write("src/Heavy.php", R"(<?php
namespace App;
use App\Contracts\Shape as ShapeContract;
class Heavy extends \App\Base implements ShapeContract {
    public function f(Item|Other|null $x): ?\App\Base { return null; }
}
)");
  Write("src/Base.php", "<?php\nnamespace App;\nclass Base {}\nclass Item {}\nclass Other {}\n");
  Write("src/Shape.php", "<?php\nnamespace App\\Contracts;\ninterface Shape {}\n");
  Snapshot();
  const std::vector<TCase> cases = {
      // Base (extended and the result), Shape, Item and Other: four types, each counted once
      {"class",
       "max_dependency_count",
       {{"class", "max_dependency_count", 3}},
       {{"Dependency count 4 of class Heavy exceeded max of 3", "/src/Heavy.php", 4, 1}}},
      {"class", "max_dependency_count", {{"class", "max_dependency_count", 4}}, {}},
  };
  // The stored count is 4: Base, Shape, Item and Other, with Base taken once and null not counted.
  EXPECT_EQ(Query("SELECT dependency_count FROM class WHERE name = 'Heavy'"),
            (std::vector<std::vector<std::string>>{{"4"}}));
  CHECK_CASES(cases);
  // The dependency rows keep one row per use, so Base appears twice, with two different dpc_type
  // values. Shape is stored under App\Contracts, the namespace resolved from the alias.
  const std::vector<std::vector<std::string>> rows = Query(
      "SELECT dpc_type, dpc_object_type, dpc_object_namespace, dpc_object_name FROM dpc WHERE object_name = 'Heavy' "
      "ORDER BY id");
  EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"E", "C", "App", "Base"},
                                                         {"R", "C", "App", "Base"},
                                                         {"A", "C", "App", "Item"},
                                                         {"A", "C", "App", "Other"},
                                                         {"I", "I", "App\\Contracts", "Shape"}}));
}

}  // namespace
}  // namespace vintrel::test
