// Valid PHP of the language's changes from 7.0 to 8.4 goes through the whole file analysis
// without an error and with the declarations it states. Each case is first given to PHP's own
// linter (`php -l`) when the installed PHP is at least the version the case needs, so only
// valid PHP stands in the table. The declarations follow the analysis' own rules: an arrow
// function (`fn`) is no function, a closure and the methods of an anonymous class are functions
// of the file, and a union type keeps its last word.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "analysis/PHPCodeStructure.h"
#include "analysis/PHPCodeToCSFileConverter.h"

namespace {

using namespace vintrel;

// One table row: PHP code, the lowest PHP version whose linter should accept it, and the text
// Declarations must give for it.
struct TModernCase {
  const char* Label;
  int Since;  ///< the PHP version that accepts the case, as 70400, 80100 ...
  const char* Code;
  const char* Expected;  ///< the declarations (see Declarations)
};

// Joins a name list with commas and no blanks, as in the expected texts (implements A,B). An empty
// list gives an empty string.
std::string Join(const TCSStringList& list) {
  std::string s;
  for (const std::string& e : list) s += (s.empty() ? "" : ",") + e;
  return s;
}

// Writes one line per function: two blanks, the kind word, then the name (or {closure} for an
// anonymous one). The arguments follow, separated by single blanks and no commas, each as type,
// name and =default when set, then :result type when set. For example, "  function login(string
// $password int $n=0):bool".
void DumpFunction(std::ostringstream& out, const char* kind, const TCSFunction& f) {
  out << "  " << kind << " " << (f.IsAnonymous ? "{closure}" : f.Name) << "(";
  bool first = true;
  for (const TCSArgument& a : f.ArgumentList) {
    // A blank follows the type only when there is one, so an untyped argument is just its name, as
    // in f($x=null $y=1).
    out << (first ? "" : " ") << (a.VarType.empty() ? "" : a.VarType + " ") << a.Name;
    if (!a.Default.empty()) out << "=" << a.Default;
    first = false;
  }
  out << ")";
  if (!f.ResultType.empty()) out << ":" << f.ResultType;
  out << "\n";
}

/// The declarations of an analysed file, one line each: types with their parent and
/// interfaces, then their members; functions with arguments and result type. An error of the
/// analysis is the whole result.
std::string Declarations(const TCSFile& file) {
  // An analysis error replaces the listing with the message and its position. A case that fails to
  // parse therefore shows its error in the test output instead of a partial listing.
  if (!file.ErrorMsg.empty())
    return "error: " + file.ErrorMsg + " @" + std::to_string(file.ErrorLineNr) + ":" + std::to_string(file.ErrorCharNr);
  std::ostringstream out;
  // Within each namespace block the kinds come in a fixed order, not source order: enums, classes,
  // interfaces, traits, then the block's functions. The attributes row, for one, expects enum E
  // before class C although C is declared first.
  for (const TCSSpace& s : file.SpaceList) {
    for (const TCSEnum& e : s.EnumList) {
      // A backed enum shows its type after a colon, as in enum Suit:string.
      out << "enum " << e.Name << (e.EnumType.empty() ? "" : ":" + e.EnumType);
      if (!e.ImplementList.empty()) out << " implements " << Join(e.ImplementList);
      out << "\n";
      for (const TCSEnumValue& v : e.ValueList)
        out << "  case " << v.Name << (v.Value.empty() ? "" : "=" + v.Value) << "\n";
      for (const TCSFunction& f : e.FunctionList) DumpFunction(out, "method", f);
    }
    for (const TCSClass& c : s.ClassList) {
      out << "class " << c.Name;
      if (!c.Extends.empty()) out << " extends " << c.Extends;
      if (!c.ImplementList.empty()) out << " implements " << Join(c.ImplementList);
      out << "\n";
      // Constants show their Value as the analysis stores it, so a string constant appears without
      // quotes, as in const SECRET=x.
      for (const TCSConst& k : c.ConstList) out << "  const " << k.Name << "=" << k.Value << "\n";
      for (const TCSProperty& p : c.PropertyList)
        out << "  property " << (p.VarType.empty() ? "" : p.VarType + " ") << p.Name << "\n";
      for (const TCSFunction& f : c.FunctionList) DumpFunction(out, "method", f);
    }
    for (const TCSInterface& i : s.InterfaceList) {
      out << "interface " << i.Name;
      if (!i.Extends.empty()) out << " extends " << Join(i.Extends);
      out << "\n";
      for (const TCSFunction& f : i.FunctionList) DumpFunction(out, "method", f);
    }
    for (const TCSTrait& t : s.TraitList) {
      out << "trait " << t.Name << "\n";
      for (const TCSProperty& p : t.PropertyList)
        out << "  property " << (p.VarType.empty() ? "" : p.VarType + " ") << p.Name << "\n";
      for (const TCSFunction& f : t.FunctionList) DumpFunction(out, "method", f);
    }
    // The block's functions come last, so closures found inside methods show after all types, as
    // after trait T in the attributes row.
    for (const TCSFunction& f : s.FunctionList) DumpFunction(out, "function", f);
  }
  return out.str();
}

/// The installed PHP's version as 80200, or 0 without a PHP command line.
int InstalledPhpVersion() {
  // The lambda runs once; later calls return the cached number, so PHP is asked only once per test
  // process.
  static const int version = [] {
    // popen goes through the shell. With no php there, stderr is dropped, fscanf reads nothing and
    // the version is 0.
    FILE* p = popen("php -r 'echo PHP_VERSION_ID;' 2>/dev/null", "r");
    if (!p) return 0;
    int v = 0;
    // A read that does not yield one number, such as from an empty pipe, counts as no PHP.
    if (std::fscanf(p, "%d", &v) != 1) v = 0;
    pclose(p);
    return v;
  }();
  return version;
}

/// Runs `php -l FILE` (argument vector, no shell); true when PHP accepts the file.
bool PhpLintAccepts(const std::string& path, std::string& output) {
  // Forks a child that runs the linter with its stdout and stderr both sent into one pipe, then
  // reads the pipe in the parent until end of file. If the pipe call fails, the function returns
  // false before anything runs.
  int pipeFd[2];
  if (pipe(pipeFd) != 0) return false;
  const pid_t pid = fork();
  // fork returns 0 in the child. The child wires the pipe's write end to its stdout and stderr and
  // closes both original pipe ends before exec.
  if (pid == 0) {
    dup2(pipeFd[1], 1);
    dup2(pipeFd[1], 2);
    close(pipeFd[0]);
    close(pipeFd[1]);
    // -n starts PHP without any ini file, so local settings do not change the result; -l only
    // checks the syntax.
    execlp("php", "php", "-n", "-l", path.c_str(), static_cast<char*>(nullptr));
    // Reached only when exec fails; exit code 127 makes the parent report rejection. _exit skips
    // exit handlers and the flushing of stdio buffers copied from the test process.
    _exit(127);
  }
  // The parent must close its write end: while any writer stays open, read never sees end of file
  // and the loop below blocks.
  close(pipeFd[1]);
  char buf[512];
  ssize_t n;
  while ((n = read(pipeFd[0], buf, sizeof buf)) > 0) output.append(buf, static_cast<size_t>(n));
  close(pipeFd[0]);
  int status = 0;
  // Reaps the child. Only a normal exit with status 0 counts as accepted, so a crash or a signal
  // gives false.
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Each Expected text is in the form Declarations writes. Since uses the PHP_VERSION_ID numbering,
// so 80400 needs PHP 8.4.
const TModernCase kCases[] = {
    // --- constructs that were rejected before -------------------------------------------------
    {"names with bytes outside ASCII (UTF-8 letters)", 50300,
     "<?php\nnamespace Stra\xC3\x9F"
     "e;\nclass Caf\xC3\xA9\n{\n    public function gr\xC3\xB6\xC3\x9F"
     "e(int "
     "$l\xC3\xA4nge): int\n    {\n        return $l\xC3\xA4nge;\n    }\n}\n",
     "class Caf\xC3\xA9\n  method gr\xC3\xB6\xC3\x9F"
     "e(int $l\xC3\xA4nge):int\n"},
    {"flexible heredoc: closing marker on its own line, terminator on the next", 70300,
     "<?php\nclass A {\n  function f() {\n    $this->output( <<<WARN\n      careful\n      WARN\n    );\n    return "
     "1;\n  }\n}\n",
     "class A\n  method f()\n"},
    {"flexible heredoc: indented closing marker followed by ] and by =>", 70300,
     "<?php\nfunction f() {\n\t$a = [<<<EOT\n\t  a\n\tEOT];\n    $b = [<<<'EOT'\n    b\n    EOT => 1];\n    return "
     "g(<<<X\n      c\n      X, 2);\n}\n",
     "  function f()\n"},
    {"spaces between <<< and the identifier", 50300,
     "<?php\nfunction f() {\n  throw new \\RuntimeException(\n    <<< EOT\nNo bundle (see the 'verify' option).\nEOT\n "
     " );\n}\n$h = <<< 'HERE'\n  <b>x</b>\n  HERE;\n",
     "  function f()\n"},
    {"flexible heredoc: the marker's text inside the body does not end it", 70300,
     "<?php\nfunction f() {\n  $s = <<<SQL\n    SELECT SQL_NO_CACHE 1;\n    SQLX;\n    SQL;\n  return $s;\n}\n",
     "  function f()\n"},
    {"attribute inside a parameter list", 80000,
     "<?php\nfunction login(#[\\SensitiveParameter] string $password, #[Foo('a]'), Bar] int $n = 0): bool { return "
     "true; }\n",
     "  function login(string $password int $n=0):bool\n"},
    {"attributes on every declaration kind, on one line and over several", 80000,
     "<?php\n#[Attribute(Attribute::TARGET_ALL)]\nfinal class C {\n  #[Deprecated] public const X = 1;\n  #[Inject] "
     "public int $p = 0;\n"
     "  #[Route(\n    path: '/x',\n    methods: ['GET', 'POST'],\n  )]\n  public function m(#[Arg] $a) { $f = #[Pure] "
     "fn($x) => $x; $g = #[Pure] static function () {}; }\n}\n"
     "#[A] function g() {}\n#[A] enum E { #[A] case One; }\n#[A] interface I { #[A] public function i(); }\n#[A] trait "
     "T { #[A] public $t; }\n",
     "enum E\n  case One\nclass C\n  const X=1\n  property int $p\n  method m($a)\ninterface I\n  method i()\ntrait "
     "T\n  property $t\n  function {closure}($x)\n  function {closure}()\n  function g()\n"},
    {"keywords as member names after ->, ?-> and ::", 80000,
     "<?php\nclass A {\n  function f($expr, $node, $x) {\n    $a = $expr->if; $b = $node->class; $x->list(); $c = "
     "Foo::new();\n"
     "    $d = $x?->match; Foo::for(1); $x -> if; $e = $x->function; $x->print(); $x->echo; $x->return;\n    return "
     "$a;\n  }\n}\n",
     "class A\n  method f($expr $node $x)\n"},
    {"keywords as method and constant names", 70000,
     "<?php\nclass Q {\n  const FOREACH = 1;\n  public function list() { return []; }\n  public static function new(): "
     "static { return new static(); }\n"
     "  public function print($x) { echo $x; }\n  public function function() {}\n}\n",
     "class Q\n  const FOREACH=1\n  method list()\n  method new():static\n  method print($x)\n  method function()\n"},
    {"comment as a parameter's default value", 70000,
     "<?php\nfunction f($x = /* default */ null, $y = 1) { return $x; }\n", "  function f($x=null $y=1)\n"},
    // --- the language's changes from 7.0 on ---------------------------------------------------
    {"scalar and return types, null coalescing, spaceship, anonymous class (7.0)", 70000,
     "<?php\ndeclare(strict_types=1);\nnamespace App;\nuse Lib\\{A, B as C};\n"
     "function cmp(int $a, int $b): int { return ($a <=> $b) ?? 0; }\n"
     "function make(): object { return new class(1) extends Base implements \\Countable { public function count(): int "
     "{ return 0; } }; }\n",
     "  function cmp(int $a int $b):int\n  function make():object\n  function count():int\n"},
    {"nullable and void types, iterable, class constant visibility, list keys (7.1)", 70100,
     "<?php\nclass K {\n  private const SECRET = 'x';\n  public function f(?int $a, iterable $b): ?string { ['x' => "
     "$x, 'y' => $y] = $b; [$p, [$q]] = [1, [2]]; return null; }\n"
     "  public function g(): void { try { h(); } catch (A | B $e) { return; } }\n}\n",
     "class K\n  const SECRET=x\n  method f(?int $a iterable $b):?string\n  method g():void\n"},
    {"typed properties, arrow functions, ?\?=, spread in arrays, numeric separators (7.4)", 70400,
     "<?php\nclass L {\n  public ?int $count = 1_000_000;\n  private static array $cache = [];\n"
     "  public function f(array $xs): array { $this->count ?\?= 0xFF_FF ?? 0b1010_1010; $m = fn($x) => $x * 1_000.5; "
     "return [...$xs, ...array_map($m, $xs)]; }\n}\n",
     "class L\n  property ?int $count\n  property array $cache\n  method f(array $xs):array\n  function "
     "{closure}($x)\n"},
    {"named arguments, nullsafe operator, match, constructor promotion, union types, throw expression, mixed, static "
     "(8.0)",
     80000,
     "<?php\nclass User {\n  public function __construct(private readonly int|string $id = 0, protected ?Address "
     "$address = null) {}\n"
     "  public function city(): ?string { return $this->address?->city?->name; }\n"
     "  public function label(mixed $x): static { $s = match (true) { $x > 1, $x < -1 => 'big', default => 'small' }; "
     "$y = $x ?? throw new \\LogicException('no'); return $this->with(name: $s, value: str_pad(string: $s, length: "
     "3)); }\n"
     "  public function kind(): string { return $this::class; }\n}\n",
     "class User\n  method __construct(int|string $id=0 ?Address $address=null)\n  method city():?string\n  method "
     "label(mixed $x):static\n  method kind():string\n"},
    {"catch without a variable, trailing comma in parameter lists (8.0)", 80000,
     "<?php\nfunction f(\n  int $a,\n  int $b,\n) { try { g(); } catch (\\Exception) { return 0; } return $a + $b; }\n",
     "  function f(int $a int $b)\n"},
    {"enums with interfaces, constants, methods; readonly properties; new in initializers; first-class callables; "
     "never; intersection types (8.1)",
     80100,
     "<?php\nnamespace Cards;\ninterface HasLabel { public function label(): string; }\n"
     "enum Suit: string implements HasLabel {\n  use Labelled;\n  const Wild = self::Spades;\n  case Hearts = 'H';\n  "
     "case Spades = 'S';\n"
     "  public function label(): string { return ucfirst(strtolower($this->name)); }\n  public static function "
     "fromChar(string $c): self { return self::from($c); }\n}\n"
     "final class Deck {\n  public readonly array $cards;\n  public function __construct(private Logger $logger = new "
     "NullLogger(), public readonly Suit $suit = Suit::Hearts) {}\n"
     "  public function fail(): never { throw new \\RuntimeException(); }\n  public function "
     "both(Countable&Traversable $x): callable { $f = strlen(...); $g = $this->fail(...); return Suit::from(...); "
     "}\n}\n",
     "enum Suit:string implements HasLabel\n  case Hearts=H\n  case Spades=S\n  method label():string\n  method "
     "fromChar(string $c):self\nclass Deck\n  property array $cards\n"
     "  method __construct(Logger $logger=newNullLogger() Suit $suit=Suit::Hearts)\n  method fail():never\n  method "
     "both(Countable&Traversable $x):callable\ninterface HasLabel\n  method label():string\n"},
    {"readonly classes, DNF types, null, false and true as types, constants in traits (8.2)", 80200,
     "<?php\nreadonly class Point { public function __construct(public int $x = 0, public int $y = 0) {} }\n"
     "class G { public function f((Countable&Traversable)|null $a, false|int $b): true { return true; } public "
     "function n(): null { return null; } }\n"
     "trait HasVersion { public const VERSION = 2; public function v(): int { return self::VERSION; } }\n",
     "class Point\n  method __construct(int $x=0 int $y=0)\nclass G\n  method f((Countable&Traversable)|null $a "
     "false|int $b):true\n  method "
     "n():null\ntrait HasVersion\n  method v():int\n"},
    {"enum and readonly as names where the language allows them", 80200,
     "<?php\nnamespace MyCLabs\\Enum;\nabstract class Enum { public static function from($v) { return new static(); } "
     "}\n"
     "class Status extends Enum {}\nfunction readonly() { return 1; }\n$x = Enum::from(1);\n$y = new Enum();\n$z = $x "
     "instanceof Enum;\n",
     "class Enum\n  method from($v)\nclass Status extends MyCLabs\\Enum\\Enum\n  function readonly()\n"},
    {"nested ternaries with parentheses, static closures, yield from, goto-free control flow", 70000,
     "<?php\nfunction pick($a, $b, $c) { $x = ($a ? $b : $c) ? 1 : 2; $y = $a ? ($b ? 1 : 2) : 3; $z = static fn() => "
     "$a; yield from gen(); return $x; }\n",
     "  function pick($a $b $c)\n  function {closure}()\n"},
    {"typed class constants, dynamic class constant fetch, #[\\Override] (8.3)", 80300,
     "<?php\nclass Base { public function run(): void {} }\nclass T extends Base {\n  const string NAME = 'x';\n  "
     "#[\\Override] public function run(): void { $n = 'NAME'; echo static::{$n}; }\n}\n",
     "class Base\n  method run():void\nclass T extends -global-\\Base\n  const NAME=x\n  method run():void\n"},
    {"property hooks and asymmetric visibility (8.4)", 80400,
     "<?php\nclass P {\n  public string $name {\n    get => strtoupper($this->name);\n    set(string $value) { "
     "$this->name = trim($value); }\n  }\n"
     "  public private(set) int $id = 0;\n  public function __construct(public protected(set) string $label = '') {}\n "
     " public function rename(string $n): void { $this->name = $n; }\n}\n",
     "class P\n  property string $name\n  property int $id\n  method __construct(string $label='')\n  method "
     "rename(string $n):void\n"},
};

// A parameterised fixture with no state of its own; each test gets one TModernCase from kCases.
class ModernPhp : public ::testing::TestWithParam<TModernCase> {};

// Each case is linted when the installed PHP is new enough, then analysed, and its listing is
// compared with Expected. The analysis runs even when the lint is skipped.
TEST_P(ModernPhp, AnalysesWithoutErrorAndWithItsDeclarations) {
  const TModernCase& c = GetParam();
  // With a PHP older than the case, the lint is skipped without failing, since that PHP would
  // reject the newer syntax.
  if (InstalledPhpVersion() >= c.Since) {
    // The process id in the name keeps test processes running side by side from writing to the
    // same file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("vnt-modern-" + std::to_string(getpid()) + ".php");
    { std::ofstream(file, std::ios::binary) << c.Code; }
    std::string lint;
    const bool accepted = PhpLintAccepts(file.string(), lint);
    // Removed before the assertion, so a rejected case leaves no file behind.
    std::filesystem::remove(file);
    // PHP's own lint output is printed with the failure, so it shows what PHP rejected.
    ASSERT_TRUE(accepted) << "PHP does not accept the case \"" << c.Label << "\": " << lint;
  } else if (InstalledPhpVersion() == 0) {
    // Non-fatal: the case is still analysed, but the missing PHP is reported as a failure for
    // every case.
    ADD_FAILURE() << "php is not installed: the cases cannot be checked";
  }
  TPHPCodeToCSFileConverter driver;
  TCSFile file;
  driver.ExecuteText(file, "/case.php", c.Code);
  // The label goes into the failure message so the failing row can be named.
  EXPECT_EQ(Declarations(file), c.Expected) << c.Label;
}

// Creates one test per row of kCases.
INSTANTIATE_TEST_SUITE_P(Cases, ModernPhp, ::testing::ValuesIn(kCases));

}  // namespace
