/*
 * Holds the help text of every code rule and builds it into HTML page bodies keyed by name. Each
 * TRulePage in kPages gives a key, an explanation already written as HTML, and optional failing
 * and passing PHP examples; PageBody joins these, escaping the examples through CodeText.
 * RuleHelpEntries turns the table into an ordered list once, adding the help_start page before
 * manual. DictionaryRuleHelpData builds a lookup map from that list, and TRuleHelp::Get uses the
 * map to find a page.
 */
#include "rules/RuleHelpData.h"

#include "util/TextEscape.h"

namespace vintrel {

namespace {

/// A rule page as it is written: what the rule asks and why, PHP code that breaks it and the
/// same code fixed. Empty code leaves its example out.
struct TRulePage {
  // A rule name without its group, such as "block_traits", or a page name. It becomes the key of
  // the page's entry, both in the list and in the map that TRuleHelp::Get searches.
  const char* Key;
  // HTML that goes into the page unchanged, so markup such as <i> and links works, and a literal
  // less-than sign must be written as an entity, as the short-open-tag page does. It is never
  // tested for emptiness: an empty text gives a page of examples only, or just a line break.
  const char* Text;
  // Plain PHP source, escaped when output. An empty string leaves out the error example together
  // with its caption.
  const char* ErrorCode;
  // Works the same way for the fix example. A page may have an error example without a fix, as the
  // namespaces page does.
  const char* FixCode;
};

// clang-format off
constexpr TRulePage kPages[] = {
  {"block_anonymous_argument_types_for_public_method",
   "A public method is part of the class's contract. Arguments typed as <i>mixed</i>, <i>object</i>, <i>array</i> or "
   "<i>iterable</i> (also as part of a type, or in the doc comment when the code declares none) leave the caller guessing "
   "what may be passed. Arguments without a type are reported by "
   "<a href=\"function_argument-require_type_declaration\">type declarations</a>.",
   "public function save(mixed $item): void\n{\n}",
   "public function save(Order $item): void\n{\n}"},
  {"block_anonymous_class",
   "An anonymous class has no name to search for, to test or to reuse. Declare a named class instead.",
   "$logger = new class {\n    public function log(string $text): void {}\n};",
   "final class NullLogger\n{\n    public function log(string $text): void {}\n}\n$logger = new NullLogger();"},
  {"block_anonymous_function",
   "Anonymous functions (closures and arrow functions) hide logic inside expressions. Use a named method.",
   "$sum = array_reduce($lines, function ($carry, $line) { return $carry + $line->total; }, 0);",
   "$sum = $this->sumOfLines($lines);"},
  {"block_anonymous_function_as_argument",
   "A closure passed as an argument is read only when the call is understood. Pass a named callable or loop.",
   "usort($items, fn($a, $b) => $a->rank <=> $b->rank);",
   "usort($items, [RankOrder::class, 'compare']);"},
  {"block_anonymous_result_types_for_public_method",
   "A public method that returns <i>mixed</i>, <i>object</i>, <i>array</i> or <i>iterable</i> (also as part of a type, "
   "or in the doc comment when the code declares none) tells the caller nothing about its result. Methods without a "
   "result type are reported by <a href=\"function_result-require_result_type\">result types</a>.",
   "public function find(int $id): mixed\n{\n}",
   "public function find(int $id): ?Order\n{\n}"},
  {"block_anonymous_type_for_property",
   "A property typed as <i>mixed</i>, <i>object</i>, <i>array</i> or <i>iterable</i> (also as part of a type, or in the "
   "doc comment when the code declares none) says nothing about what it holds. Properties without a type are reported "
   "by <a href=\"property-require_type_declaration\">type declarations</a>.",
   "private mixed $owner;",
   "private Customer $owner;"},
  {"block_arithmetic_operator_in_condition",
   "Arithmetic inside a condition mixes calculating with deciding. Calculate into a named variable first.",
   "if ($price * $count - $discount > 100) {\n}",
   "$total = $price * $count - $discount;\nif ($total > 100) {\n}"},
  {"block_assign_in_condition",
   "An assignment inside a condition is easily read as a comparison, and often is a typo of one.",
   "if ($user = $this->findUser($id)) {\n}",
   "$user = $this->findUser($id);\nif ($user !== null) {\n}"},
  {"block_close_tag",
   "A closing tag at the end of a file lets whitespace after it reach the output. Leave the tag out.",
   "<?php\nclass Order\n{\n}\n?>\n",
   "<?php\nclass Order\n{\n}\n"},
  {"block_command_execute_statements",
   "Running shell commands (exec, system, shell_exec, passthru, backticks) opens the door to command injection.",
   "$list = shell_exec('ls ' . $dir);",
   "$list = scandir($dir);"},
  {"block_debug_statements",
   "Debug output (var_dump, print_r, debug_zval_dump, var_export) left in code reaches users.",
   "var_dump($order);",
   "$this->logger->debug('order', ['id' => $order->id]);"},
  {"block_doc_comment_argument_type_declaration",
   "Argument types belong in the code, where PHP checks them, not in a doc comment.",
   "/**\n * @param int $id\n */\npublic function load($id) {}",
   "public function load(int $id) {}"},
  {"block_doc_comment_property_type_declaration",
   "Property types belong in the code, where PHP checks them, not in a doc comment.",
   "/** @var string */\nprivate $name;",
   "private string $name;"},
  {"block_doc_comment_result_type_declaration",
   "A result type belongs in the code, where PHP checks it, not in a doc comment.",
   "/**\n * @return int\n */\npublic function count() {}",
   "public function count(): int {}"},
  {"block_doc_comment_type_declaration",
   "A type declared only in a doc comment is not checked by PHP. Declare it in the code. See also "
   "<a href=\"function_result-block_doc_comment_result_type_declaration\">result types</a>.",
   "/** @param string $name */\npublic function greet($name) {}",
   "public function greet(string $name) {}"},
  {"block_doctype_string",
   "Heredoc and nowdoc strings mix long texts into code. Keep such texts in templates or resources.",
   "$html = <<<HTML\n<p>Hello</p>\nHTML;",
   "$html = $this->templates->render('hello');"},
  {"block_extended_exceptions",
   "Extending exceptions everywhere makes a hierarchy nobody catches. Use the standard exceptions.",
   "class OrderNotFound extends Exception {}",
   "throw new RuntimeException('Order not found');"},
  {"block_function_call_as_argument",
   "A call as an argument of another call hides a step. Give the intermediate result a name.",
   "$this->send(trim(strtolower($email)));",
   "$lower = strtolower($email);\n$address = trim($lower);\n$this->send($address);"},
  {"block_functions",
   "Plain functions live outside classes and cannot be replaced in tests. Put the code in a class.",
   "function formatPrice(float $price): string {}",
   "final class PriceFormatter\n{\n    public function format(float $price): string {}\n}"},
  {"block_globals",
   "Global variables ($GLOBALS and the global keyword) let any code change any state.",
   "function total() {\n    global $cart;\n}",
   "function total(Cart $cart) {\n}"},
  {"block_interfaces",
   "For projects that keep to concrete classes: interface declarations are reported.",
   "interface Shape {\n    public function area(): float;\n}",
   "abstract class Shape {\n    abstract public function area(): float;\n}"},
  {"block_magic__call",
   "__call answers calls of methods that do not exist, so typos become silent behaviour. See also "
   "<a href=\"method-block_magic__call_static\">__callStatic</a>.",
   "public function __call($name, $arguments) {}",
   "public function send(Message $message): void {}"},
  {"block_magic__call_static",
   "__callStatic answers static calls of methods that do not exist. Declare the methods.",
   "public static function __callStatic($name, $arguments) {}",
   "public static function create(): self {}"},
  {"block_magic__get",
   "__get answers reads of properties that do not exist, which hides the class's real data. See also "
   "<a href=\"method-block_magic__set\">__set</a>.",
   "public function __get($name) {\n    return $this->data[$name];\n}",
   "public function getName(): string {\n    return $this->name;\n}"},
  {"block_magic__invoke",
   "__invoke makes an object callable like a function; the call site no longer says what happens.",
   "public function __invoke($order) {}",
   "public function handle(Order $order): void {}"},
  {"block_magic__isset",
   "__isset answers isset() for properties that do not exist.",
   "public function __isset($name) {}",
   "public function hasName(): bool {}"},
  {"block_magic__set", "", "", ""},
  {"block_magic__unset", "", "", ""},
  {"block_method_chaining",
   "Long chains of calls hide the objects in between and make errors hard to place.",
   "$name = $order->getCustomer()->getAddress()->getCity();",
   "$customer = $order->getCustomer();\n$address = $customer->getAddress();\n$name = $address->getCity();"},
  {"block_multi_dimensional_array",
   "Arrays of arrays are structures without a name. Use a class for the inner structure.",
   "$orders[$id]['lines'][] = $line;",
   "$orders[$id]->addLine($line);"},
  {"block_multi_line_string",
   "A string literal spread over lines is hard to read and to translate.",
   "$sql = 'SELECT *\n  FROM orders';",
   "$sql = 'SELECT * FROM orders';"},
  {"block_named_arguments",
   "Named arguments tie callers to parameter names.",
   "$this->resize(width: 10, height: 20);",
   "$this->resize(10, 20);"},
  {"block_namespaces",
   "For code bases without namespaces: namespace declarations are reported.",
   "namespace App\\Shop;",
   ""},
  {"block_null_save_operator",
   "The null-safe operator ?-> silently turns a missing object into null further down.",
   "$city = $order?->getAddress()?->city;",
   "$address = $order->getAddress();\n$city = $address->city;"},
  {"block_php_close_tag",
   "A closing tag at the end of a file lets whitespace after it reach the output.",
   "<?php\nclass Order {}\n?>",
   "<?php\nclass Order {}\n"},
  {"block_print_statements",
   "echo and print write straight to the output; views and loggers should do that.",
   "echo $order->total;",
   "$view->set('total', $order->total);"},
  {"block_promoted_property",
   "Properties promoted in the constructor are declared in the argument list, where readers do not look for them.",
   "public function __construct(private string $name) {}",
   "private string $name;\n\npublic function __construct(string $name) {\n    $this->name = $name;\n}"},
  {"block_property_get_and_set_methods",
   "Get and set methods of the type's properties (getTotal or setTotal for $total) make an object a bag of data. Give "
   "it behaviour instead.",
   "private float $total;\n\npublic function setTotal(float $total): void {}",
   "private float $total;\n\npublic function addLine(OrderLine $line): void {}"},
  {"block_public_methods_in_abstract_class",
   "Public methods of an abstract class are the contract of all its children; keep them few.",
   "abstract class Base {\n    public function helper() {}\n}",
   "abstract class Base {\n    protected function helper() {}\n}"},
  {"block_regexp_functions",
   "Regular expressions (preg_*) are hard to read and to get right. Prefer string functions where they do.",
   "if (preg_match('/^abc/', $text)) {}",
   "if (str_starts_with($text, 'abc')) {}"},
  {"block_result_expresion",
   "A return statement with an expression mixes computing with returning. Return a named variable.",
   "return $price * $count;",
   "$result = $price * $count;\nreturn $result;"},
  {"block_short_open_tag",
   "The short open tag &lt;? works only when short_open_tag is on. Use the full tag.",
   "<?\nclass Order {}\n",
   "<?php\nclass Order {}\n"},
  {"block_static_methods",
   "Static methods are global functions in a class: they cannot be replaced in tests.",
   "public static function create(): self {}",
   "public function create(): self {}"},
  {"block_static_properties",
   "Static properties are global state shared by every object of the class.",
   "private static array $cache = [];",
   "private array $cache = [];"},
  {"block_stdclass",
   "stdClass objects have no declared properties. Use a class of your own.",
   "$point = new stdClass();\n$point->x = 1;",
   "$point = new Point(1, 0);"},
  {"block_string_operator_in_condition",
   "String concatenation inside a condition hides what is compared. Build the string first.",
   "if ($prefix . $name === $key) {}",
   "$fullName = $prefix . $name;\nif ($fullName === $key) {}"},
  {"block_ternary_operator", "Block the ternary operator.", "", ""},
  {"block_throw_exception",
   "For code that reports errors through results: throw statements are reported.",
   "throw new RuntimeException('No stock');",
   "return Result::failure('No stock');"},
  {"block_traits",
   "Traits copy code into classes behind the reader's back. Use composition.",
   "trait Loggable {\n    public function log(string $text) {}\n}",
   "final class Logger {\n    public function log(string $text) {}\n}"},
  {"block_trigger_error",
   "trigger_error reports through the old error handler. Throw or return the error instead.",
   "trigger_error('No stock', E_USER_WARNING);",
   "throw new RuntimeException('No stock');"},
  {"block_try_catch",
   "For code that leaves error handling to one place: try/catch blocks are reported.",
   "try {\n    $this->save();\n} catch (Exception $e) {\n}",
   "$this->save();"},
  {"block_use_of_interfaces",
   "A class that implements interfaces is reported, for projects that keep to concrete classes.",
   "class Square implements Shape {}",
   "class Square extends Shape {}"},
  {"block_use_of_public_class_constantes",
   "Public class constants are read from anywhere; keep them private.",
   "public const LIMIT = 10;",
   "private const LIMIT = 10;"},
  {"block_use_of_traits",
   "A class or trait that uses traits is reported. See also <a href=\"trait-block_traits\">trait declarations</a>.",
   "class Order {\n    use Loggable;\n}",
   "class Order {\n    private Logger $logger;\n}"},
  {"block_var_create",
   "new $class() creates an object of a class named by a variable; nobody can see which classes are used.",
   "$object = new $className();",
   "$object = new Order();"},
  {"block_var_property_declaration",
   "var is the PHP 4 way to declare a property; it is always public. Declare a visibility.",
   "var $name;",
   "private string $name;"},
  {"manual", "Manual", "", ""},
  {"max_argument_count",
   "A function with many arguments does too much or needs a parameter object. The value is the highest number allowed.",
   "public function create($name, $street, $city, $zip, $country, $phone) {}",
   "public function create(string $name, Address $address) {}"},
  {"max_dependency_count",
   "The number of other types a type uses directly. Many dependencies make a type hard to change and to test.",
   "", ""},
  {"max_if_complexity",
   "The complexity of an if condition: its calls, assignments, comparisons, negations, increments, decrements and "
   "arithmetic and string operators added up (<i>and</i> / <i>or</i> do not count). The error example counts 4.",
   "if ($this->isOpen() && $total + $tax > $limit && !$done) {}",
   "$isDue = $this->isDue($total, $tax, $limit);\nif ($isDue && !$done) {}"},
  {"max_if_condition_count",
   "The number of conditions in one if statement.",
   "if ($a && $b && $c && $d) {}",
   "if ($this->isReady()) {}"},
  {"max_loop_complexity",
   "The complexity of a loop condition, counted as for <a href=\"if_statement-max_if_complexity\">if conditions</a>: "
   "calls, assignments, comparisons, negations, increments, decrements and arithmetic and string operators. The error "
   "example counts 3.",
   "while ($i < $n && $found === false && $row !== null) {}",
   "while ($this->hasNext()) {}"},
  {"max_method_count",
   "The number of methods of a type. A type with many methods has more than one job.",
   "", ""},
  {"max_methods", "", "", ""},
  {"max_name_word_count",
   "The number of words in a name (split at capitals and underscores). Long names describe too much.",
   "public function loadOrderLinesOfCustomerForInvoiceAndSendMail() {}",
   "public function loadInvoiceLines() {}"},
  {"max_open_brackets",
   "Max nesting depth.",
   "", ""},
  {"max_parent_count", "", "", ""},
  {"max_property_count", "", "", ""},
  {"max_public_method_count", "", "", ""},
  {"max_public_methods", "", "", ""},
  {"max_public_properties", "", "", ""},
  {"max_public_property_count", "", "", ""},
  {"max_segment_count",
   "The number of parts of a namespace name. Deep namespaces are hard to remember.",
   "namespace App\\Shop\\Order\\Line\\Price\\Tax\\Rule;",
   "namespace App\\Shop\\Tax;"},
  {"max_token_count",
   "The number of tokens in a method body: a measure of its length that ignores layout.",
   "", ""},
  {"max_var_count",
   "The number of different variables in a method. Many variables mean many things to keep in mind.",
   "", ""},
  {"not_analysed",
   "A PHP file the analysis could not read (a syntax error, code after a closing tag, no declaration, over the "
   "size limit) has no records, so no other rule looks at it. The finding names the reason; mend the file or "
   "leave it out of the project.",
   "<?php\nclass Broken extends\n{\n}\n",
   "<?php\nclass Fixed\n{\n}\n"},
  {"require_abstract_prefix",
   "An abstract class's name starts with Abstract, so its users see that at once.",
   "abstract class Shape {}",
   "abstract class AbstractShape {}"},
  {"require_argument_type",
   "Every argument declares its type.",
   "public function add($line) {}",
   "public function add(OrderLine $line) {}"},
  {"require_class_parentheses",
   "new is always followed by parentheses, also without arguments.",
   "$order = new Order;",
   "$order = new Order();"},
  {"require_construct", "Require construct", "", ""},
  {"require_declare_strict_types",
   "declare(strict_types=1) at the top of the file makes PHP check scalar types instead of converting values.",
   "<?php\nnamespace App;\n\nclass Order {}\n",
   "<?php\ndeclare(strict_types=1);\nnamespace App;\n\nclass Order {}\n"},
  {"require_description",
   "Every type and method has a doc comment that says what it is for.",
   "class Order {}",
   "/**\n * An order of one customer.\n */\nclass Order {}"},
  {"require_file_type_check",
   "The file name follows the type it declares: one type per file named after the type, or several types whose "
   "names start with the file name.",
   "// file Order.php\nclass Invoice {}",
   "// file Invoice.php\nclass Invoice {}"},
  {"require_if_statement_brackets",
   "The statements of an if and an else are always in braces, so that a line added later stays inside.",
   "if ($ok)\n    $this->save();",
   "if ($ok) {\n    $this->save();\n}"},
  {"require_loop_statement_brackets",
   "The body of a loop is always in braces.",
   "foreach ($lines as $line)\n    $total += $line->price;",
   "foreach ($lines as $line) {\n    $total += $line->price;\n}"},
  {"require_name_format",
   "Names follow one writing style per kind of name: PascalCase, camelCase, snake_case or ALL_CAPS.",
   "class order_line {}\nconst maxCount = 3;",
   "class OrderLine {}\nconst MAX_COUNT = 3;"},
  {"require_naming_convention",
   "A variable or argument that holds an object is named after its class, so that the name tells the type.",
   "$x = new OrderLine();",
   "$orderLine = new OrderLine();"},
  {"require_parent_class_is_abstract",
   "A class extends only abstract classes: concrete classes are not meant to be changed by inheritance.",
   "class Order {}\nclass SpecialOrder extends Order {}",
   "abstract class AbstractOrder {}\nclass SpecialOrder extends AbstractOrder {}"},
  {"require_property_access_keyword",
   "Every property declares its visibility.",
   "var $name;",
   "private $name;"},
  {"require_property_type",
   "Every property declares its type.",
   "private $name;",
   "private string $name;"},
  {"require_result_name",
   "The variable a function returns is always called $result, so the reader knows what is being built.",
   "$total = 0;\n// ...\nreturn $total;",
   "$result = 0;\n// ...\nreturn $result;"},
  {"require_result_type",
   "Every function and method declares its result type.",
   "public function total() {}",
   "public function total(): float {}"},
  {"require_type_declaration",
   "Every argument or property declares its type in the code.",
   "public function add($line) {}",
   "public function add(OrderLine $line) {}"},
  {"require_type_keywords_in_short_form",
   "Type keywords are written in their short form: int, bool instead of integer, boolean.",
   "public function count(): integer {}",
   "public function count(): int {}"},
  {"require_type_postfix",
   "The name of an interface, trait or enum ends with its kind, so it is recognised where it is used.",
   "interface Shape {}",
   "interface ShapeInterface {}"},
  {"require_visibility_declaration",
   "Every method and class constant declares its visibility instead of being public by default.",
   "function save() {}",
   "public function save() {}"},
};
// clang-format on

/// Text for the inside of a pre block: the characters HTML gives a meaning written as entities,
/// line breaks as CR LF.
std::string CodeText(const char* code) {
  // Prepares example code for a pre block, where line breaks are kept as they are written.
  std::string result;
  // The whole code is escaped first and only then are line breaks converted, so the characters
  // added for breaks are never escaped. Each "\n" becomes "\r\n" and every other character passes
  // through, so "a\nb" ends as "a\r\nb".
  for (const char c : EscapeHtml(code)) {
    if (c == '\n')
      result += "\r\n";
    else
      result += c;
  }
  return result;
}

// Builds a page body in a fixed order: the text; then two line breaks and the captioned error
// example; then the captioned fix example; then a closing CR LF. For block_ternary_operator, which
// has text only, the body is "Block the ternary operator." followed by CR LF. For
// block_magic__set, with all three fields empty, the body is CR LF alone.
std::string PageBody(const TRulePage& page) {
  std::string body = page.Text;
  // Only the first character is tested, so an empty string is what marks a missing example.
  // Reading that character needs a non-null pointer, and every entry in kPages supplies a string
  // literal.
  if (*page.ErrorCode != '\0') body += "<br>\r\n<br>\r\nCode error example.<pre>" + CodeText(page.ErrorCode) + "</pre>";
  // The fix caption starts on a new line directly after the closing pre of the error example, with
  // no blank line between them. Without an error example, it follows the text directly.
  if (*page.FixCode != '\0') body += "\r\nCode fix example.<pre>" + CodeText(page.FixCode) + "</pre>";
  // Every body, even an empty one, ends with CR LF.
  return body + "\r\n";
}

// The body of the help_start page, written directly as HTML with CR LF line breaks like the bodies
// PageBody builds. It does not pass through PageBody, so it has no examples and is used exactly as
// written.
const char* const kHelpStart =
    "The code rules of the project are listed on the left, grouped by what they check. Click the label of a rule "
    "to see its help here.<br>\r\n<br>\r\n"
    "Click <b>Edit</b> to change the values, and <b>Save</b> to store them in the project "
    "(<i>.code/coderules.xml</i>); <b>Cancel</b> leaves the stored values as they were.<br>\r\n<br>\r\n"
    "There are three kinds of rule:\r\n<ul>\r\n"
    "<li><b>require</b> a writing style or a construct (yes / no, or a choice of styles);</li>\r\n"
    "<li><b>block</b> a statement or a construct (yes / no);</li>\r\n"
    "<li><b>max</b>: a maximum for quantitative data, such as the number of methods of a class.</li>\r\n"
    "</ul>\r\n"
    "Many block rules are meant for finding constructs while refactoring: switch one on, validate, fix what is "
    "found, and switch it off again afterwards.\r\n";

}  // namespace

// The list is built on the first call and kept for the rest of the run. A function-local static is
// initialised only once, even when several threads make that first call at the same time. The list
// follows the order of kPages, while DictionaryRuleHelpData gives look-up by key.
const std::vector<std::pair<std::string, std::string>>& RuleHelpEntries() {
  // The lambda is called at once, so the static holds its result rather than the lambda.
  static const std::vector<std::pair<std::string, std::string>> entries = [] {
    std::vector<std::pair<std::string, std::string>> result;
    // Each kPages entry gives exactly one list entry, and help_start adds one more, so the list is
    // one entry longer than kPages.
    for (const TRulePage& page : kPages) {
      // The one page with a body of its own goes in its alphabetical place.
      if (std::string(page.Key) == "manual") result.emplace_back("help_start", kHelpStart);
      // PageBody runs once per page here, so bodies are built on first use and never again on
      // later look-ups.
      result.emplace_back(page.Key, PageBody(page));
    }
    return result;
  }();
  // The reference points to the static and stays valid for the rest of the run, so callers may
  // keep iterators into it.
  return entries;
}

// The same entries keyed by name, built from RuleHelpEntries on the first call. A std::map is
// ordered by key, so iterating it lists the pages alphabetically whatever the order of kPages.
const std::map<std::string, std::string>& DictionaryRuleHelpData() {
  // Both calls return the same static vector, so begin and end belong to one range. Constructing
  // from a range keeps the first entry of any duplicate key, so a key listed twice in kPages would
  // resolve to the first page's body.
  static const std::map<std::string, std::string> dictionary(RuleHelpEntries().begin(), RuleHelpEntries().end());
  return dictionary;
}

}  // namespace vintrel
