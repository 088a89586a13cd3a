// Parser errors and untrusted input: every message with the position of its token, input that
// ends anywhere, hostile nesting, and files of the largest size the analysis accepts.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "ParserTestSupport.h"
#include "analysis/PHPCodeParser.h"

namespace {

using vintrel::TPHPCodeParser;
using vintrel::test::ParsePhp;

// Drives the parser with broken, cut, random and oversized input, and checks that every failure is
// the parser's own error with a message and a token position. Each table case pairs a source with
// the message, line and character the parse must report. Other tests cut one rich file after each
// token, nest closures past MaxFunctionNesting, nest braces and calls 20,000 deep, and feed seeded
// random token soup. THostileFile assembles token lists near 150,000 characters from pieces it
// tokenizes once and caches. The last test parses each such list at half and at full size and
// compares the step counts, to show that the work grows linearly.
struct TErrorCase {
  const char* Code;
  const char* Message;
  int32_t LineNr;
  // CharNr is the 1-based character, within its line, of the token the error names: in <?php
  // function 5() {} the 5 sits at 16.
  uint32_t CharNr;
};

TEST(PHPCodeParserErrors, EveryMessageAtItsToken) {
  // The Error parsing function cases are reported at the body's opening brace. In <?php function
  // f() { if (1) { that brace is character 20, and the unnamed inner closure of the third body
  // case gives an empty name at its brace, 43. Where the list ends while a token is still needed,
  // the position is that of the last token, for example extends at 15 in <?php class A extends.
  const TErrorCase cases[] = {
      // Function headers.
      {"<?php function 5() {}", "Name or ( expected", 1, 16},
      {"<?php class A { function () {} }", "Method has no name", 1, 26},
      {"<?php trait T {\n  public function () {}\n}", "Method has no name", 2, 19},
      {"<?php function f(int string $x) {}", "Wrong argument type", 1, 18},
      {"<?php function f($a = array[1]) {}", "Unexpected token in function argument type: array", 1, 28},
      {"<?php function f($a = array(1; 2)) {}", "Unexpected token in function arguments: ;", 1, 30},
      {"<?php function f($a = array(1, }) {}", "Unexpected token in function arguments: }", 1, 32},
      {"<?php function f($a = [1, {]) {}", "Unexpected token in function arguments: {", 1, 27},
      {"<?php function f($a = (1)) {}", "Unexpected token in function arguments", 1, 23},
      {"<?php function f($a = $b) {}", "Unexpected token in function arguments", 1, 23},
      // Bodies.
      {"<?php function f() { if (1) {", "Error parsing function f", 1, 20},
      {"<?php\nclass A {\n  function g() {\n    x();\n", "Error parsing function g", 3, 16},
      {"<?php $f = function () { $g = function () {", "Error parsing function ", 1, 43},
      {"<?php function f() { return", "Error parsing function f", 1, 20},
      {"<?php function f() { throw", "Error parsing function f", 1, 20},
      {"<?php function f() { foo(1; }", "unexpected end of function call 2", 1, 29},
      {"<?php function f() { $a->b(function () { ; }", "unexpected end of function call 2", 1, 44},
      {"<?php function f() { if", "unexpected end of loop", 1, 22},
      {"<?php function f() {\n  while", "unexpected end of loop", 2, 3},
      {"<?php function f() { if $a {} }", "unexpected char in loop condition", 1, 25},
      {"<?php function f() { foreach $a {} }", "unexpected char", 1, 30},
      {"<?php function f() { for {} }", "unexpected char", 1, 26},
      {"<?php function f() { return foo(1; }", "Unexpected end of return statement", 1, 22},
      {"<?php function f() {\n  return $a . function () { ;", "Unexpected end of return statement", 2, 3},
      {"<?php function f() { $a = new Foo }", "unexpected end of create", 1, 35},
      {"<?php function f() { $a = new Foo(1; }", "unexpected end of create", 1, 38},
      // Declarations.
      {"<?php enum E { case A }", "Unexpected end of enum case statement.", 1, 23},
      {"<?php enum E { case A, B; }", "Unexpected end of enum case statement.", 1, 22},
      // The list ends where a token is still needed.
      {"<?php class", "Unexpected end of file", 1, 7},
      {"<?php class A extends", "Unexpected end of file", 1, 15},
      {"<?php class A implements B", "Unexpected end of file", 1, 26},
      {"<?php interface", "Unexpected end of file", 1, 7},
      {"<?php trait T", "Unexpected end of file", 1, 13},
      {"<?php enum E: int", "Unexpected end of file", 1, 15},
      {"<?php use Foo", "Unexpected end of file", 1, 11},
      {"<?php use Foo as", "Unexpected end of file", 1, 15},
      {"<?php define('X'", "Unexpected end of file", 1, 14},
      {"<?php function", "Unexpected end of file", 1, 7},
      {"<?php function &", "Unexpected end of file", 1, 16},
      {"<?php function f(", "Unexpected end of file", 1, 17},
      {"<?php function f($a =", "Unexpected end of file", 1, 21},
      {"<?php function f($a = array", "Unexpected end of file", 1, 23},
      {"<?php function f($a = [1", "Unexpected end of file", 1, 24},
      {"<?php function f()", "Unexpected end of file", 1, 18},
      {"<?php function f():", "Unexpected end of file", 1, 19},
      {"<?php function f(): ?", "Unexpected end of file", 1, 21},
      {"<?php function f() { if ($a", "Unexpected end of file", 1, 26},
      {"<?php function f() { while ($a", "Unexpected end of file", 1, 29},
  };
  for (const TErrorCase& c : cases) {
    SCOPED_TRACE(c.Code);
    const vintrel::test::TParseResult r = ParsePhp(c.Code);
    // This ASSERT_TRUE ends the whole test, not just this case, at the first source that parses
    // without error.
    ASSERT_TRUE(r.Failed);
    EXPECT_EQ(r.Error, c.Message);
    EXPECT_EQ(r.ErrorLineNr, c.LineNr);
    EXPECT_EQ(r.ErrorCharNr, c.CharNr);
  }
}

// Unlike an unfinished class header or function header, these prefixes end where the parser may
// stop without raising an error.
TEST(PHPCodeParserErrors, EndOfListWhereTheBlockMayStopQuietly) {
  // A namespace or declare statement and a type body may simply end with the list.
  for (const char* code :
       {"<?php namespace", "<?php namespace App", "<?php declare", "<?php declare(", "<?php class A {",
        "<?php class A { const", "<?php class A { const X =", "<?php class A { use", "<?php class A { public $x = 1",
        "<?php trait T { use", "<?php enum E { case", "<?php enum E { case A =", "<?php interface I { const X"}) {
    SCOPED_TRACE(code);
    const vintrel::test::TParseResult r = ParsePhp(code);
    // On failure, the output shows the message that was raised.
    EXPECT_FALSE(r.Failed) << r.Error;
  }
}

// Calls Execute directly instead of ParsePhp, so that the thrown exception itself can be
// inspected.
TEST(PHPCodeParserErrors, ExceptionCarriesTheToken) {
  vintrel::TTokenList block;
  vintrel::test::MakeBlockList("<?php\nfunction 7() {}", block);
  vintrel::TCSSpace space;
  TPHPCodeParser parser;
  try {
    parser.Execute(block, space);
    // Reached only if Execute returns, since the 7 in the place of a name must raise an error.
    FAIL() << "no error raised";
  } catch (const vintrel::EPHPCodeParserError& e) {
    ASSERT_NE(e.FToken, nullptr);
    EXPECT_EQ(e.FToken->Content, "7");
    EXPECT_TRUE(e.HasToken);
    EXPECT_EQ(e.LineNr, 2);
    EXPECT_EQ(e.CharNr, 10u);
  }
  const vintrel::EPHPCodeParserError noToken("x", nullptr);
  EXPECT_FALSE(noToken.HasToken);
  EXPECT_EQ(noToken.LineNr, 0);
}

TEST(PHPCodeParserErrors, ClosuresNestedBeyondTheLimitAreAnErrorNotACrash) {
  auto nested = [](int depth) {
    std::string code = "<?php function f() {";
    for (int i = 0; i < depth; ++i) code += " $f = function () {";
    for (int i = 0; i < depth; ++i) code += " };";
    return code + " }";
  };
  // MaxFunctionNesting - 1 closures plus f itself make exactly MaxFunctionNesting functions, the
  // most that still parse, and each is listed once in the space.
  const vintrel::test::TParseResult ok = ParsePhp(nested(TPHPCodeParser::MaxFunctionNesting - 1));
  EXPECT_FALSE(ok.Failed) << ok.Error;
  EXPECT_EQ(ok.Space->FunctionList.Count(), TPHPCodeParser::MaxFunctionNesting);

  // 5000 levels lie far past the limit, and the parse must end in the nesting error rather than a
  // crash.
  const vintrel::test::TParseResult deep = ParsePhp(nested(5000));
  ASSERT_TRUE(deep.Failed);
  EXPECT_EQ(deep.Error, "Functions nested too deeply");
  // The keyword of the first function past the limit: each level adds 19 characters.
  EXPECT_EQ(deep.ErrorCharNr, 21u + 19u * TPHPCodeParser::MaxFunctionNesting - 13u);
}

TEST(PHPCodeParserErrors, DeepBracesAndParenthesesNeedNoRecursion) {
  const int depth = 20000;
  std::string braces = "<?php function f() {";
  for (int i = 0; i < depth; ++i) braces += "{";
  for (int i = 0; i < depth; ++i) braces += "}";
  braces += "}";
  const vintrel::test::TParseResult b = ParsePhp(braces);
  ASSERT_FALSE(b.Failed) << b.Error;
  // The body holds depth braces inside its own, and MaxOpenBrackets equals depth, so the
  // function's own brace is not counted.
  EXPECT_EQ(b.Space->FunctionList[0].Scope.MaxOpenBrackets, depth);

  std::string calls = "<?php function f() { $x = ";
  for (int i = 0; i < depth; ++i) calls += "g(";
  for (int i = 0; i < depth; ++i) calls += ")";
  calls += "; }";
  const vintrel::test::TParseResult c = ParsePhp(calls);
  ASSERT_FALSE(c.Failed) << c.Error;
  const vintrel::TCSScope& scope = c.Space->FunctionList[0].Scope;
  // Each g( opens one call, so there are depth calls. The list starts with the outermost call,
  // which holds a call, and ends with the innermost g(), which holds none.
  ASSERT_EQ(scope.FunctionCallList.Count(), depth);
  EXPECT_TRUE(scope.FunctionCallList[0].HasFunctionCall);
  EXPECT_FALSE(scope.FunctionCallList[depth - 1].HasFunctionCall);
  // The outermost call ends at the last ")".
  EXPECT_EQ(scope.FunctionCallList[0].LastCharNr, 27u + 3u * depth - 1u);
}

// A file that uses most constructs, its token list cut after every token: whatever the cut, the
// parser either succeeds or raises its own error at a token of the input (and ASan sees no read
// past the end).
TEST(PHPCodeParserErrors, EveryPrefixOfAFileParsesOrFailsCleanly) {
  const std::string code = R"php(<?php
declare(strict_types=1);
namespace App\Shop;
use Lib\Base as B, Lib\Other;
define('MODE', 'x');
/** Cart */
final class Cart extends B implements \Countable {
  use Helpers;
  private const LIMIT = 10;
  public ?int $count = [1, 2];
  public function __construct(private readonly int $id = 0, $opt = self::LIMIT, $l = array(1)) {}
  public static function &make(string ...$items): ?static {
    $list[] = new static($items);
    foreach ($items as $i => $v) { if ($v && !$i) { echo $v; } elseif ($i) { } else { continue; } }
    do { $i++; } while ($i < 10);
    try { throw new \RuntimeException("x $i"); } catch (\Exception $e) { trigger_error('e'); }
    $f = fn($x) => $x ? 1 : 2;
    $g = function ($a) use ($list) { return $a . parent::name($list[0][1]); };
    return $this?->repo->find(strlen(trim($s)), function () { return 1; }) + 1;
  }
}
interface I extends A, B { const X = 1; function run(): int; }
trait T { use U; public $p; function m() { global $g; return $g; } }
enum Suit: string implements I { case Hearts = 'H'; case Spades = 'S'; function label() { return match($this) { default => 'x' }; } }
?>
)php";
  vintrel::TTokenList block;
  vintrel::test::MakeBlockList(code, block);
  // The file must yield over 300 tokens, so the loop below checks over 300 cuts.
  ASSERT_GT(block.Count(), 300);
  // n runs up to Count inclusive, so the empty list and the whole list are among the cuts.
  for (int32_t n = 0; n <= block.Count(); ++n) {
    vintrel::TTokenList cut;
    for (int32_t i = 0; i < n; ++i) cut.Add(block.TokenAt(i)->GetClone());
    vintrel::TCSSpace space;
    TPHPCodeParser parser;
    try {
      parser.Execute(cut, space);
    } catch (const vintrel::EPHPCodeParserError& e) {
      SCOPED_TRACE(n);
      // An error at any cut must name a token of the input, so its line lies between 1 and 26 and
      // its character is at least 1.
      ASSERT_TRUE(e.HasToken);
      EXPECT_GE(e.LineNr, 1);
      EXPECT_LE(e.LineNr, 26);
      EXPECT_GE(e.CharNr, 1u);
    }
  }
  // Uncut, the same source parses without error.
  const vintrel::test::TParseResult whole = ParsePhp(code);
  EXPECT_FALSE(whole.Failed) << whole.Error;
}

// Random token soup from PHP's punctuation and keywords: no crash, no hang, errors only of the
// parser's own class (anything else would escape and fail the test).
TEST(PHPCodeParserErrors, RandomTokenSoupNeverCrashes) {
  const char* pieces[] = {"function ", "f",           "(",       ")",        "{",          "}",          "[",
                          "]",         ";",           ",",       "=",        "?",          ":",          "$a",
                          "$this",     "->",          "?->",     "::",       "new ",       "return ",    "if ",
                          "while ",    "foreach ",    "for ",    "do ",      "class ",     "interface ", "trait ",
                          "enum ",     "case ",       "use ",    "const ",   "namespace ", "define",     "array",
                          "&",         "\\",          "'s'",     "\"d\"",    "1",          "-",          "+",
                          ".",         "global ",     "public ", "static ",  "abstract ",  "readonly ",  "throw ",
                          "try ",      "echo ",       "// c\n",  "/** d */", "\n",         " ",          "as ",
                          "extends ",  "implements ", "parent",  "fn",       "==",         "&&"};
  // A fixed seed gives the same 1000 sources on every run, so a failure can be repeated.
  std::mt19937 random(12345);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  // Each source joins 1 to 80 random pieces after the open tag.
  std::uniform_int_distribution<int> length(1, 80);
  for (int round = 0; round < 1000; ++round) {
    std::string code = "<?php ";
    const int n = length(random);
    for (int i = 0; i < n; ++i) code += pieces[pick(random)];
    const vintrel::test::TParseResult r = ParsePhp(code);
    if (r.Failed) {
      SCOPED_TRACE(code);
      // A failure must at least carry a message, and the trace shows the source that produced it.
      EXPECT_FALSE(r.Error.empty());
    }
  }
}

// Token lists of files of the largest accepted size (150,000 characters, all on one line) built
// from patterns that make naive look-around scans quadratic: every one must parse quickly. The
// lists are assembled from tokenized pieces, which is the same list the tokenizer would give
// for the whole text and keeps the test fast.
class THostileFile {
 public:
  // The largest size, in characters, that the analysis accepts; the linear-work test also builds
  // files of half this size.
  static constexpr std::size_t Size = 150000;
  explicit THostileFile(std::size_t size = Size) : FSize(size) {}

  // Adds the tokens of text as if it followed what is already in the list. Each distinct text is
  // tokenized once, behind its own open tag, and kept in FPieces for later calls.
  void Append(const std::string& text) {
    std::unique_ptr<vintrel::TTokenList>& piece = FPieces[text];
    if (!piece) {
      piece = std::make_unique<vintrel::TTokenList>();
      vintrel::test::MakeBlockList("<?php " + text, *piece);
    }
    for (int32_t i = 1; i < piece->Count(); ++i) {  // without the open tag
      const vintrel::TToken* t = piece->TokenAt(i);
      FList.Add(1, t->Content, t->Type, static_cast<uint32_t>(FLength + t->CharNr - 6));
    }
    // FLength is the length of the text so far, which gives the offset of the next piece.
    FLength += text.size();
  }
  // Adds unit only while unit and tail both still fit, so the file never exceeds FSize and ends in
  // tail.
  void Repeat(const std::string& head, const std::string& unit, const std::string& tail) {
    Begin(head);
    while (FLength + unit.size() + tail.size() <= FSize) Append(unit);
    Append(tail);
  }
  void Nest(const std::string& head, const std::string& open, const std::string& middle, const std::string& close,
            const std::string& tail) {
    Begin(head);
    // n is how many open and close pairs fit around middle and tail. For nested calls, the head
    // "function f() { $x = " brings FLength to 26, so n = (150000 - 26 - 1 - 3) / 3 = 49990, and
    // the file is exactly 150,000 characters.
    const std::size_t n = (FSize - FLength - middle.size() - tail.size()) / (open.size() + close.size());
    for (std::size_t i = 0; i < n; ++i) Append(open);
    Append(middle);
    for (std::size_t i = 0; i < n; ++i) Append(close);
    Append(tail);
  }
  // Returned by reference, so the parser works on this list itself and its step count can be read.
  vintrel::TTokenList& List() { return FList; }
  std::size_t Length() const { return FLength; }

 private:
  std::size_t FSize;
  vintrel::TTokenList FList;
  std::size_t FLength = 0;
  std::map<std::string, std::unique_ptr<vintrel::TTokenList>> FPieces;  ///< tokenized once each

  // Every file starts with the open tag at character 1. FLength 6 covers <?php and the space after
  // it, so the head begins at character 7.
  void Begin(const std::string& head) {
    FList.Add(1, "<?php", "open_tag", 1);
    FLength = 6;
    Append(head);
  }
};

// Each case either repeats one unit or nests open and close pieces until the file is full.
TEST(PHPCodeParserErrors, LargeHostileFilesParseInLinearWork) {
  struct TCase {
    const char* Label;
    std::function<void(THostileFile&)> Build;
  };
  const TCase cases[] = {
      {"one statement with many variables", [](THostileFile& f) { f.Repeat("function f() { g(", "$a,", "1); }"); }},
      {"many returns in one statement", [](THostileFile& f) { f.Repeat("function f() { ", "return ", "1; }"); }},
      {"many ternaries in one statement", [](THostileFile& f) { f.Repeat("function f() { $x = ", "$a ? ", "1; }"); }},
      {"many object creations in one statement",
       [](THostileFile& f) { f.Repeat("function f() { ", "new ", "A(); }"); }},
      {"many static calls on one line", [](THostileFile& f) { f.Repeat("function f() { ", "A::b()+", "1; }"); }},
      {"many loops without braces", [](THostileFile& f) { f.Repeat("function f() { ", "for(;;)x();", " }"); }},
      {"many calls in one statement", [](THostileFile& f) { f.Repeat("function f() { $x = ", "a()+", "1; }"); }},
      {"nested conditions", [](THostileFile& f) { f.Nest("function f() { ", "if(", "1", ")", "; }"); }},
      {"nested calls", [](THostileFile& f) { f.Nest("function f() { $x = ", "g(", "1", ")", "; }"); }},
      {"many closures as arguments",
       [](THostileFile& f) { f.Repeat("function f() { ", "g(function(){return 1;});", " }"); }},
      {"long chained arrays", [](THostileFile& f) { f.Repeat("function f() { $a", "[1]", "; }"); }},
      {"one long method chain", [](THostileFile& f) { f.Repeat("function f() { $a", "->b()", "; }"); }},
      {"global statement with many names", [](THostileFile& f) { f.Repeat("function f() { global $a", ",$b", "; }"); }},
      {"one long qualified type", [](THostileFile& f) { f.Repeat("function f(", "\\a", " $x) {}"); }},
      {"variables deep inside nested closures",
       [](THostileFile& f) {
         // f plus MaxFunctionNesting - 1 closures around the body reach exactly the nesting limit,
         // the deepest that still parses, so each $a; sits at the deepest level allowed.
         std::string head = "function f() { ", tail = " }";
         for (int i = 1; i < TPHPCodeParser::MaxFunctionNesting; ++i) {
           head += "$g = function () { ";
           tail = "};" + tail;
         }
         f.Repeat(head, "$a;", tail);
       }},
      {"many methods",
       [](THostileFile& f) { f.Repeat("class A { ", "public function m($a = 1) { return $a + 1; } ", "}"); }},
  };
  // The work of a parse: tokens reached through the list and look-ups in the parser's tables.
  const auto parse = [](THostileFile& file, vintrel::TCSSpace& space) {
    TPHPCodeParser parser;
    // Both counters are read before the parse and subtracted after it, so only the parse's own
    // steps count, not those spent building the list.
    const std::uint64_t listSteps = file.List().Steps(), indexSteps = parser.IndexSteps();
    try {
      parser.Execute(file.List(), space);
    } catch (const vintrel::EPHPCodeParserError& e) {
      // ADD_FAILURE records the error but still lets the step count be returned, so the test goes
      // on with the other cases.
      ADD_FAILURE() << e.what() << " at " << e.LineNr << ":" << e.CharNr;
    }
    return (file.List().Steps() - listSteps) + (parser.IndexSteps() - indexSteps);
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    // Each case is built twice, at half size and at full size, so the work of the two parses can
    // be compared.
    THostileFile half(THostileFile::Size / 2), file;
    c.Build(half);
    c.Build(file);
    ASSERT_LE(file.Length(), THostileFile::Size);
    // The full file must come within 100 characters of the limit.
    ASSERT_GT(file.Length(), THostileFile::Size - 100);
    vintrel::TCSSpace halfSpace, space;
    const std::uint64_t halfSteps = parse(half, halfSpace), steps = parse(file, space);
    // The parse must yield at least one function or class.
    EXPECT_FALSE(space.FunctionList.empty() && space.ClassList.empty());
    if (!vintrel::kCountTokenSteps) continue;  // a build that counts no steps
    // Twice the file, twice the work: a scan over the statement or the nesting at each of its
    // tokens would take four times as much.
    const double growth = static_cast<double>(steps) / static_cast<double>(halfSteps);
    std::printf("%-40s %7d tokens %6.1f steps per token, twice the file: %.2f times the steps\n", c.Label,
                file.List().Count(), static_cast<double>(steps) / file.List().Count(), growth);
    // 2.5 lies between the factor 2 of linear work and the factor 4 of quadratic work, which
    // leaves room for fixed costs.
    EXPECT_LT(growth, 2.5) << halfSteps << " steps, then " << steps;
  }
}

}  // namespace
