// The compact tokenizer engine (Execute) against the reference passes over heap tokens
// (ExecuteReference): the whole token list (index, kind, content, line, position), the cursor,
// the line count and the progress events must agree for every input — the test files of the
// project, mutations of them and generated hostile texts. The parser's look-up tables built
// while tokenizing must answer like the ones built over the finished list.
// VINTREL_TOKENIZER_DIFF_DIRS (directories separated by ':') adds every .php file below them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/PHPCodeParserIndex.h"
#include "analysis/PHPCodeTokenizer.h"
#include "analysis/PHPTokenListValidator.h"
#include "analysis/TokenList.h"
#include "support/TestFiles.h"

using namespace vintrel;

namespace {

// Holds what one tokenizer run reports besides its token list: the line count it returns, every
// value passed to the progress handler in order, and how often the start handler fired. Compare
// fills one for the reference run and one for the compact run and compares them field by field.
struct TRun {
  int32_t Lines = 0;
  std::vector<int32_t> Progress;
  int32_t Starts = 0;
};

/// Empty when the parser's look-up tables answer every question alike, else the first
/// question they answer differently.
std::string CompareIndexes(const TPHPCodeParserIndex& a, const TPHPCodeParserIndex& b) {
  // The count is checked first because the loop below only runs to a.Count(), so extra entries in
  // b would otherwise go unnoticed.
  if (a.Count() != b.Count()) return "index count " + std::to_string(a.Count()) + " / " + std::to_string(b.Count());
  for (int32_t i = 0; i < a.Count(); ++i) {
    // Each row pairs a's answer with b's answer to one question at index i. The row number q is
    // what the message reports, so reordering rows changes which number names which question. The
    // range questions start at 0 and run up to i, so every index also checks a growing prefix. The
    // ConditionSums flags use the one-token range i to i. VarsIn and StringsIn are compared only
    // by the size of their results.
    const int32_t answers[][2] = {
        {a.MatchParen(i), b.MatchParen(i)},
        {a.MatchBrace(i), b.MatchBrace(i)},
        {a.MatchSquare(i), b.MatchSquare(i)},
        {a.NextBrace(i), b.NextBrace(i)},
        {a.NextStop(i), b.NextStop(i)},
        {a.NextSemicolon(i), b.NextSemicolon(i)},
        {a.NextCreateStop(i), b.NextCreateStop(i)},
        {a.NextArgumentStop(i), b.NextArgumentStop(i)},
        {a.PrevStatementStop(i), b.PrevStatementStop(i)},
        {a.PrevDoOrWhile(i), b.PrevDoOrWhile(i)},
        {a.PrevBraceOrSemicolon(i), b.PrevBraceOrSemicolon(i)},
        {a.PrevVar(i), b.PrevVar(i)},
        {a.PrevCloseParen(i), b.PrevCloseParen(i)},
        {a.PrevOpenParen(i), b.PrevOpenParen(i)},
        {a.LineRunStart(i), b.LineRunStart(i)},
        {a.CallClose(i), b.CallClose(i)},
        {a.CallHasFunctionCall(i), b.CallHasFunctionCall(i)},
        {a.CallHasAnonymousFunction(i), b.CallHasAnonymousFunction(i)},
        {a.ReturnStop(i), b.ReturnStop(i)},
        {a.ReturnFlags(i), b.ReturnFlags(i)},
        {a.LogicTokens(0, i), b.LogicTokens(0, i)},
        {a.NonCommentTokens(0, i), b.NonCommentTokens(0, i)},
        {static_cast<int32_t>(a.VarsIn(0, i).size()), static_cast<int32_t>(b.VarsIn(0, i).size())},
        {static_cast<int32_t>(a.StringsIn(0, i).size()), static_cast<int32_t>(b.StringsIn(0, i).size())},
        {a.ConditionSums(0, i).Count, b.ConditionSums(0, i).Count},
        {a.ConditionSums(0, i).Complexity, b.ConditionSums(0, i).Complexity},
        {a.ConditionSums(i, i).HasAssign, b.ConditionSums(i, i).HasAssign},
        {a.ConditionSums(i, i).HasNumericalExpression, b.ConditionSums(i, i).HasNumericalExpression},
        {a.ConditionSums(i, i).HasStringExpression, b.ConditionSums(i, i).HasStringExpression},
    };
    // Returns at the first differing row, so the message names exactly one question and one index.
    // An empty string means all 29 rows agreed at every index.
    for (size_t q = 0; q < std::size(answers); ++q)
      if (answers[q][0] != answers[q][1])
        return "index question " + std::to_string(q) + " at " + std::to_string(i) + ": " +
               std::to_string(answers[q][0]) + " / " + std::to_string(answers[q][1]);
  }
  return {};
}

/// Empty when both engines agree, else a description of the first difference.
std::string Compare(const std::string& code) {
  TPHPCodeTokenizer ref;
  TPHPCodeTokenizer fast;
  TRun r, f;
  // The handlers count start events and record progress values in order, for the comparisons at
  // the end.
  ref.FOnStart = [&r](int32_t) { ++r.Starts; };
  ref.FOnProgress = [&r](int32_t v) { r.Progress.push_back(v); };
  fast.FOnStart = [&f](int32_t) { ++f.Starts; };
  fast.FOnProgress = [&f](int32_t v) { f.Progress.push_back(v); };
  // a holds the reference tokens, b the compact run with handlers and c the compact run without
  // handlers.
  TTokenList a, b, c;
  r.Lines = ref.ExecuteReference(code, a);
  f.Lines = fast.ExecuteCompact(code, b);
  std::ostringstream s;
  // Without handlers the engine takes its shorter way through pass 1: that must agree too.
  TPHPCodeTokenizer quiet;
  const int32_t quietLines = quiet.ExecuteCompact(code, c);
  if (quietLines != r.Lines) s << "lines without handlers " << quietLines << "\n";
  if (c.Count() != a.Count()) s << "count without handlers " << c.Count() << "\n";
  // Only the shared prefix is compared because a count mismatch was already reported. The loop
  // breaks at the first differing token to keep the report to one line.
  for (int32_t i = 0; i < std::min(a.Count(), c.Count()); ++i) {
    const TToken* x = a.GetByIndex(i);
    const TToken* y = c.GetByIndex(i);
    if (x->Index != y->Index || x->Type != y->Type || x->Content != y->Content || x->LineNr != y->LineNr ||
        x->CharNr != y->CharNr) {
      s << "token " << i << " without handlers: [" << x->Type << " '" << x->Content << "'] / [" << y->Type << " '"
        << y->Content << "']\n";
      break;
    }
  }
  // GetIndex is the list's cursor, which must end where the reference run left it.
  if (c.GetIndex() != a.GetIndex()) s << "cursor without handlers " << c.GetIndex() << "\n";
  // The driver's list: the reference tokens without the whitespace ones, renumbered.
  TTokenList d;
  TPHPTokenListValidator::TState check;
  // The parser's tables built while tokenizing; kept from one text to the next like the
  // driver's, against tables built afresh over the finished list.
  static TPHPCodeParserIndex filled;
  // quiet is run a second time here, so nothing left over from its ExecuteCompact call may change
  // this result. check receives the validator state worked out while tokenizing.
  const int32_t dLines = quiet.ExecuteWithoutWhitespace(code, d, &check, &filled);
  // Because filled is static and reused across texts of different lengths, IsBuiltFor must accept
  // this list and the answers must equal those of a freshly built table.
  if (!filled.IsBuiltFor(d)) s << "tables built while tokenizing do not belong to the list\n";
  TPHPCodeParserIndex built;
  // built is rebuilt on every call from the finished list and serves as the yardstick for both
  // tables filled during tokenizing.
  built.Build(d);
  s << CompareIndexes(filled, built);
  // Dropping whitespace tokens must not change the line count relative to the reference.
  if (dLines != r.Lines) s << "lines without whitespace " << dLines << "\n";
  // The check worked out while tokenizing is the check of the list.
  const std::string listCheck = TPHPTokenListValidator().Execute(d);
  if (TPHPTokenListValidator::Result(check) != listCheck)
    s << "check while tokenizing '" << TPHPTokenListValidator::Result(check) << "' / '" << listCheck << "'\n";
  // The whole state, against the check stepped over every token of the list.
  TPHPTokenListValidator::TState stepped;
  // Starting from a default state, Step is fed each token's kind and content in list order. This
  // gives the state the check done during tokenizing must have reached.
  for (int32_t i = 0; i < d.Count(); ++i) {
    const TToken* t = d.GetByIndex(i);
    TPHPTokenListValidator::Step(stepped, t->Type.Kind(), t->Content);
  }
  // The fields are widened to long so they fit in one table. The row number q names the field in
  // the failure message.
  const long states[][2] = {{check.OpenBrackets, stepped.OpenBrackets},
                            {check.CloseBrackets, stepped.CloseBrackets},
                            {check.Parentheses, stepped.Parentheses},
                            {check.AfterCloseTag, stepped.AfterCloseTag},
                            {check.TokenAfterCloseTag, stepped.TokenAfterCloseTag},
                            {check.InHeader, stepped.InHeader},
                            {check.Depth, stepped.Depth},
                            {check.ParenthesisSeen, stepped.ParenthesisSeen},
                            {check.BracketInHeader, stepped.BracketInHeader}};
  for (size_t q = 0; q < std::size(states); ++q)
    if (states[q][0] != states[q][1])
      s << "check state field " << q << ": " << states[q][0] << " / " << states[q][1] << "\n";
  // With progress handlers (the other way through the passes) the list is the same.
  TTokenList e;
  // loud sets only a progress handler, which takes the other path through the passes. Its list e
  // and its tables must match d and built.
  TPHPCodeTokenizer loud;
  loud.FOnProgress = [](int32_t) {};
  TPHPTokenListValidator::TState loudCheck;
  static TPHPCodeParserIndex loudFilled;
  loud.ExecuteWithoutWhitespace(code, e, &loudCheck, &loudFilled);
  s << CompareIndexes(loudFilled, built);
  if (e.Count() != d.Count())
    s << "count without whitespace, with handlers " << e.Count() << " / " << d.Count() << "\n";
  for (int32_t i = 0; i < std::min(e.Count(), d.Count()); ++i) {
    const TToken* x = d.GetByIndex(i);
    const TToken* y = e.GetByIndex(i);
    // Index is not compared here because the renumbering of d is checked in the loop below.
    if (x->Type != y->Type || x->Content != y->Content || x->LineNr != y->LineNr || x->CharNr != y->CharNr) {
      s << "token " << i << " without whitespace, with handlers differs\n";
      break;
    }
  }
  if (TPHPTokenListValidator::Result(loudCheck) != listCheck) s << "check with handlers differs\n";
  // k walks d while i walks a and skips a's whitespace tokens. Each non-whitespace token of a must
  // sit at position k of d with Index k. For a = [x, space, y], y at i=2 pairs with d position 1.
  int32_t k = 0;
  for (int32_t i = 0; i < a.Count(); ++i) {
    const TToken* x = a.GetByIndex(i);
    if (x->IsWhitespace()) continue;
    // TokenAt may return null once k passes the end of d, and the !y check catches that as a
    // difference.
    const TToken* y = d.TokenAt(k);
    if (!y || y->Index != k || x->Type != y->Type || x->Content != y->Content || x->LineNr != y->LineNr ||
        x->CharNr != y->CharNr) {
      s << "token " << i << " without whitespace differs\n";
      break;
    }
    ++k;
  }
  // Reported only when nothing else failed, since an earlier break leaves k short and would add a
  // misleading count line.
  if (k != d.Count() && s.str().empty()) s << "count without whitespace " << d.Count() << " / " << k << "\n";
  // From here on, the compact run with handlers (f, b) is compared against the reference (r, a).
  if (r.Lines != f.Lines) s << "lines " << r.Lines << " / " << f.Lines << "\n";
  if (r.Starts != f.Starts) s << "start events " << r.Starts << " / " << f.Starts << "\n";
  if (r.Progress != f.Progress) s << "progress events differ\n";
  if (a.Count() != b.Count()) s << "count " << a.Count() << " / " << b.Count() << "\n";
  if (a.GetIndex() != b.GetIndex()) s << "cursor " << a.GetIndex() << " / " << b.GetIndex() << "\n";
  // The first differing token is printed in full (index, type, content, line and position) on both
  // sides.
  const int32_t n = std::min(a.Count(), b.Count());
  for (int32_t i = 0; i < n; ++i) {
    const TToken* x = a.GetByIndex(i);
    const TToken* y = b.GetByIndex(i);
    if (x->Index != y->Index || x->Type != y->Type || x->Content != y->Content || x->LineNr != y->LineNr ||
        x->CharNr != y->CharNr) {
      s << "token " << i << ": [" << x->Index << " " << x->Type << " '" << x->Content << "' " << x->LineNr << ":"
        << x->CharNr << "] / [" << y->Index << " " << y->Type << " '" << y->Content << "' " << y->LineNr << ":"
        << y->CharNr << "]\n";
      break;
    }
  }
  return s.str();
}

// Returns an empty list when dir is missing or not a directory. An iteration error ends the walk
// and keeps the files found so far. Sorting fixes the order, which keeps the shared random
// generator's mutations tied to the same files on every run.
std::vector<std::filesystem::path> FilesBelow(const std::filesystem::path& dir, bool phpOnly) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) return files;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    if (phpOnly && it->path().extension() != ".php") continue;
    files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Collects files from three directories under the source root. A missing directory adds nothing,
// so the test's ASSERT fails only when all three yield no files.
std::vector<std::filesystem::path> ProjectFiles() {
  std::vector<std::filesystem::path> all;
  const std::filesystem::path root = VINTREL_SOURCE_DIR;
  for (const char* dir : {"tests/data/analysis", "fuzz/corpus", "examples"}) {
    auto f = FilesBelow(root / dir, false);
    all.insert(all.end(), f.begin(), f.end());
  }
  return all;
}

// Pieces that start, end or break the constructs of the passes.
const char* const kPieces[] = {
    "<?php", "<?PHP", "<?",  "<?=",  "?>",    "<",        "<<",   "<<<", "<<<EOT", "<<<'EOT'", "<<<\"EOT\"", "EOT",
    "EOT;",  "'",     "\"",  "\\",   "\\\\",  "\\'",      "\\\"", "/*",  "*/",     "/**",      "/*/",        "//",
    "#",     "#[",    "\n",  "\r",   "\r\n",  "\n\n",     " ",    "  ",  "\t",     "$",        "$$",         "$a",
    "$this", "->",    "?->", "::",   "-",     "--",       "-1",   "- 1", "1.2",    "0x1F",     "123",        "'345'",
    "=",     "==",    "===", "!=",   "!==",   "<=>",      "&&",   "&&&", "||",     "+=",       ".=",         "**",
    "?:",    "??",    ";",   ",",    ")",     "(",        ".",    "{",   "}",      "class",    "function",   "list",
    "LIST",  "and",   "or",  "fn",   "a",     "_x1",      "php",  "x",   "\x01",   "\x7f",     "\xe9",       "\xff",
    "\0",    "[",     "]",   "EOT]", "  EOT", "\tEOT =>", "#[A(", "')]",
};

// Each of the `pieces` draws is a random byte with a 1 in 10 chance (kind 0), else one entry of
// kPieces. Random bytes may be 0 and are appended as a char, so texts can hold embedded NULs.
std::string RandomText(std::mt19937& rng, size_t pieces) {
  std::uniform_int_distribution<size_t> piece(0, std::size(kPieces) - 1);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> kind(0, 9);
  std::string s;
  for (size_t i = 0; i < pieces; ++i) {
    if (kind(rng) == 0)
      s += static_cast<char>(byte(rng));
    else
      s += kPieces[piece(rng)];
  }
  return s;
}

// Applies 1 to 8 edits, each at a position from 0 to the current size. An edit either inserts 1 to
// 3 random pieces, erases 1 to 8 bytes, overwrites one byte, or truncates. Erase and overwrite are
// skipped when the position is at the end. A cut at 0 leaves an empty text that later inserts can
// refill.
std::string Mutate(std::mt19937& rng, std::string s) {
  std::uniform_int_distribution<int> ops(1, 8);
  const int n = ops(rng);
  for (int k = 0; k < n; ++k) {
    std::uniform_int_distribution<size_t> pos(0, s.size());
    const size_t p = pos(rng);
    // The operation is drawn from the same generator as everything else, so the whole edit
    // sequence follows from the seed and the order of calls.
    switch (rng() % 4) {
      case 0:
        s.insert(p, RandomText(rng, 1 + rng() % 3));
        break;
      case 1:
        if (p < s.size()) s.erase(p, 1 + rng() % 8);
        break;
      case 2:
        if (p < s.size()) s[p] = static_cast<char>(rng() & 0xFF);
        break;
      default:
        s = s.substr(0, p);  // cut off: unterminated constructs
        break;
    }
  }
  return s;
}

}  // namespace

// Hand-picked short texts. SCOPED_TRACE shows the failing text, and EXPECT lets the remaining
// cases run after a failure.
TEST(TokenizerDiff, Examples) {
  struct TCase {
    const char* Code;
  } cases[] = {
      {""},
      {" "},
      {"\n\n"},
      {" <?php"},
      {"<?php $x = 'a';"},
      {"'it\\'s'"},
      {"'a\\\\'"},
      {"\"a\n\n b\""},
      {"/**/"},
      {"/*/ x */"},
      {"<<<EOT\na\nEOT;\n"},
      {"<<<'EOT'\na EOT b\nEOT,"},
      {"$a->list(); list($a) = $b;"},
      {"// a 'quote"},
      {"foo(-5) $i-- $a - 1"},
      {"$s = '345';"},
      {"1'2'3"},
      {"- '1'"},
      {"#a\n#b\n//c\n//d\n# e"},
      {"\"\\\\\\\\\\\"x\""},
      {"<<<"},
      {"<<<'"},
      {"<<< EOT\nx\nEOT ;"},
      {"/*\r\n*/"},
      {"\"a\r\nb\""},
      {"'a\r\n\r\n  \r\nb'"},
      {"<\n<<EOT\nx\nEOT;"},
      {"<<\n \n<x"},
      {"<\n<\n<"},
      {"x<<<<<y"},
      {"Ab_9z$Q"},
      // A heredoc after other text: the text before it was read by the front end, the rest
      // from the end of the last record on takes the passes (whitespace, a line break, a
      // string or comment over lines, a variable or arrow before the mark).
      {"  \n\n  <<<EOT\nx\nEOT;"},
      {"<?php $a = \t <<<EOT\n a\nEOT;"},
      {"<?php $a =\n\n  <<<EOT\nEOT;"},
      {"<?php 'a\nb'  <<<X\nX;"},
      {"<?php /* a\n */ \n <<<X\nX;"},
      {"$a->b <<<X\nX,"},
      {"$a-- -<<<X\n-1\nX)"},
      {"# c  \n<<<X\nX."},
      {"<?php\r\n$x = <<<'N'\r\n  t\r\n  N;\r\n"},
      // Attributes: on one line with code after them, over lines, with brackets and quotes
      // inside, unclosed; a closing heredoc marker indented and followed by other text.
      {"<?php function f(#[A] $a, #[B('x]', [1])] $b) {}"},
      {"#[A(\n  x: ']',\n\n  y: [\"\\\"]\"],\n)]  \nclass C {}"},
      {"#[A]\n#[B] // c\n#[\n"},
      {"# [x]\n#\n[y]"},
      {"<?php f(<<<EOT\n  a\n  EOT\n);\n$b = [<<<X\n\tX\n\tX];"},
      {"<?php $x = <<<EOT\n  a EOT;\n  EOT => 1;"},
      {"<?php #[A] $x = <<<E\nE]; #[B]"},
      {"<?php f(<<< EOT\nx\nEOT\n); $y = <<<\t 'N'\n  n\n  N;"},
      {"<<< \n;"},
      {"->'>"},
      {"$a->\"->\"->'-'x"},
      {"->'>\n'"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Code);
    EXPECT_EQ(Compare(c.Code), "");
  }
}

TEST(TokenizerDiff, ProjectFilesAndMutations) {
  const auto files = ProjectFiles();
  ASSERT_FALSE(files.empty());
  // The fixed seed makes the mutations repeatable, but each file's mutations depend on how many
  // draws the files before it used.
  std::mt19937 rng(20261213);
  for (const auto& path : files) {
    SCOPED_TRACE(path.string());
    const std::string code = test::ReadBytes(path);
    // ASSERT stops at the first differing file or mutation and prints the mutated text.
    ASSERT_EQ(Compare(code), "");
    for (int m = 0; m < 8; ++m) {
      const std::string mutated = Mutate(rng, code);
      const std::string diff = Compare(mutated);
      ASSERT_EQ(diff, "") << "mutation:\n" << mutated;
    }
  }
}

TEST(TokenizerDiff, RandomTexts) {
  std::mt19937 rng(7);
  // 4000 texts of 1 to 120 pieces from seed 7. The failing input is printed before the test stops.
  for (int i = 0; i < 4000; ++i) {
    const std::string code = RandomText(rng, 1 + rng() % 120);
    const std::string diff = Compare(code);
    ASSERT_EQ(diff, "") << "input:\n" << code;
  }
}

// Opt-in: skipped unless the variable is set. An empty entry between two ':' names no directory
// and adds no files. EXPECT continues over all files, and the final line reports how many files
// and bytes were compared.
TEST(TokenizerDiff, DirectoriesFromEnvironment) {
  const char* dirs = std::getenv("VINTREL_TOKENIZER_DIFF_DIRS");
  if (!dirs) GTEST_SKIP() << "VINTREL_TOKENIZER_DIFF_DIRS not set";
  std::stringstream list(dirs);
  std::string dir;
  size_t compared = 0;
  size_t bytes = 0;
  while (std::getline(list, dir, ':')) {
    for (const auto& path : FilesBelow(dir, true)) {
      const std::string code = test::ReadBytes(path);
      EXPECT_EQ(Compare(code), "") << path;
      ++compared;
      bytes += code.size();
    }
  }
  std::printf("identical on %zu files (%zu bytes)\n", compared, bytes);
}
