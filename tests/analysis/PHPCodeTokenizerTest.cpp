/*
 * Tests the PHP tokenizer from the outside. Code strings go through TPHPCodeTokenizer::Execute
 * into a TTokenList, and the list is then reduced to "type:content" summaries, "line:char"
 * positions or a JSON-quoted dump, which the tests compare with expected values. ExpectSaneList
 * checks the rules every list must keep after corpus files, hostile snippets, random bytes and
 * large inputs: dense indexes, known kinds, positive and strictly increasing positions. Further
 * tests read the FOnStart and FOnProgress callbacks, the keyword table with IsKeyWord, and
 * MergeChars on lists built by hand with TTokenList::Add.
 */
#include "analysis/PHPCodeTokenizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/TokenList.h"
#include "util/Utf8.h"
#include "support/TestFiles.h"

using namespace std::string_literals;
using vintrel::TPHPCodeTokenizer;
using vintrel::TToken;
using vintrel::TTokenList;
using vintrel::test::ReadBytes;

namespace {

// These are the only token types the tokenizer may emit, and ExpectSaneList fails on any other.
// The function-local static builds the set once, on the first call, and every later call shares
// it.
const std::set<std::string>& KnownKinds() {
  static const std::set<std::string> kinds = {
      "char",    "word",     "keyword",        "var",       "number", "sqstr", "dqstr", "heredoc", "nowdoc", "cmt",
      "doc",     "open_tag", "short_open_tag", "close_tag", "lop",    "cop",   "aop",   "inc",     "dec",    "exp",
      "ternary", "operator", "arrow",          "q_arrow",   "double"};
  return kinds;
}

/// "type:content" of every token that is not whitespace.
std::vector<std::string> Summary(TTokenList& list) {
  std::vector<std::string> r;
  for (int32_t i = 0; i < list.Count(); ++i) {
    const TToken* t = list.GetByIndex(i);
    // Whitespace tokens are dropped so that expectations need not spell out spacing. Where
    // whitespace tokens sit is checked separately, through positions, in LinesAndPositions.
    if (!t->IsWhitespace()) r.push_back(t->Type + ":" + t->Content);
  }
  return r;
}

// Uses a new tokenizer and a new list for every call, so each snippet is tokenized on its own.
std::vector<std::string> Tokenize(const std::string& code) {
  TTokenList list;
  TPHPCodeTokenizer tokenizer;
  tokenizer.Execute(code, list);
  return Summary(list);
}

/// Checks what must hold for every token list the tokenizer produces, whatever the input.
void ExpectSaneList(const TTokenList& list) {
  int32_t prevLine = 0;
  uint32_t prevChar = 0;
  for (int32_t i = 0; i < list.Count(); ++i) {
    const TToken* t = list.TokenAt(i);
    ASSERT_NE(t, nullptr);
    // Index must equal the token's place in the list. Any merge that removes tokens therefore has
    // to renumber the ones after it.
    EXPECT_EQ(t->Index, i);
    EXPECT_EQ(KnownKinds().count(t->Type), 1u) << t->Type;
    EXPECT_GE(t->LineNr, 1);
    EXPECT_GE(t->CharNr, 1u);
    // Tokens stay in source order.
    EXPECT_TRUE(t->LineNr > prevLine || (t->LineNr == prevLine && t->CharNr > prevChar))
        << "token " << i << " at " << t->LineNr << ":" << t->CharNr;
    // Example: a token at 2:3 followed by one at 2:5 or 3:1 passes, but a token at 2:3 after one
    // at 2:3 fails, because the column must grow when the line stays the same.
    prevLine = t->LineNr;
    prevChar = t->CharNr;
  }
}

/// The compact dump of the corpus files: "lines N", then "line:char type \"content\"" per token.
std::string Dump(const std::string& code) {
  TTokenList list;
  TPHPCodeTokenizer tokenizer;
  std::ostringstream s;
  // Execute returns the number of lines, and the dump starts with it so that line counting is
  // compared too.
  s << "lines " << tokenizer.Execute(code, list) << "\n";
  for (int32_t i = 0; i < list.Count(); ++i) {
    const TToken* t = list.GetByIndex(i);
    s << t->LineNr << ":" << t->CharNr << " " << t->Type << " "
      << nlohmann::json(vintrel::ToValidUtf8(t->Content)).dump() << "\n";
  }
  return s.str();
}

// ---------------------------------------------------------------------------------------------

TEST(PHPCodeTokenizer, CorpusDumps) {
  const std::filesystem::path dir = std::filesystem::path(VINTREL_TEST_DATA) / "analysis/tokens";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    // Every .php file in the directory must have a .tokens file beside it holding its expected
    // Dump; other files are ignored.
    if (entry.path().extension() != ".php") continue;
    SCOPED_TRACE(entry.path().filename().string());
    std::filesystem::path expectedPath = entry.path();
    expectedPath.replace_extension(".tokens");
    ASSERT_TRUE(std::filesystem::exists(expectedPath));
    const std::string code = ReadBytes(entry.path());
    EXPECT_EQ(Dump(code), ReadBytes(expectedPath));
    TTokenList list;
    TPHPCodeTokenizer().Execute(code, list);
    ExpectSaneList(list);
    ++files;
  }
  // Without this, an empty or misplaced data directory would make the loop pass without checking
  // anything.
  EXPECT_GE(files, 10);
}

struct TSnippetCase {
  // Name is shown through SCOPED_TRACE, so a failing expectation tells which case it came from.
  const char* Name;
  std::string Code;
  std::vector<std::string> Tokens;  // "type:content" of the tokens that are not whitespace
};

TEST(PHPCodeTokenizer, Snippets) {
  // A minus before a number joins the number even across a space or a line break, so "$a -\n 1"
  // gives number:-1. Heredoc and nowdoc bodies come out with CR LF breaks even though the source
  // uses LF. The "?\?=" escape keeps the two question marks from forming a trigraph in older C++
  // dialects.
  const TSnippetCase cases[] = {
      {"assignment of a string", "$x = 'a';", {"var:$x", "char:=", "sqstr:a", "char:;"}},
      {"word after an arrow stays a word",
       "$a->list();",
       {"var:$a", "arrow:->", "word:list", "char:(", "char:)", "char:;"}},
      {"keyword after arrow and space", "$a-> list", {"var:$a", "arrow:->", "keyword:list"}},
      {"list as keyword",
       "list($a) = $b;",
       {"keyword:list", "char:(", "var:$a", "char:)", "char:=", "var:$b", "char:;"}},
      {"not keywords",
       "self parent null true false int string",
       {"word:self", "word:parent", "word:null", "word:true", "word:false", "word:int", "word:string"}},
      {"comment swallows quotes", "// a 'quote", {"cmt:// a 'quote"}},
      {"string swallows comment marks", "'a // b /* c' # d", {"sqstr:a // b /* c", "cmt:# d"}},
      {"negative argument", "foo(-5)", {"word:foo", "char:(", "number:-5", "char:)"}},
      {"decrement is no number", "$i--;", {"var:$i", "dec:--", "char:;"}},
      {"minus with space", "$a - 1", {"var:$a", "number:-1"}},
      {"minus without space", "$a-1", {"var:$a", "number:-1"}},
      {"minus before a number on the next line", "$a -\n 1", {"var:$a", "number:-1"}},
      {"minus before a digit string", "5-'345'", {"number:5", "number:-345"}},
      {"empty block comment is a doc comment", "/**/", {"doc:/**/"}},
      {"/*/ ends after three characters", "/*/ x */", {"cmt:/*/", "word:x", "char:*", "char:/"}},
      {"short echo tag", "<?=", {"short_open_tag:<?", "char:="}},
      {"open tag needs the word php", "<?phpx", {"short_open_tag:<?", "word:phpx"}},
      {"variable variable", "$$a", {"var:$", "var:$a"}},
      {"keyword as variable name", "$class", {"var:$class"}},
      {"keywords in any case, near and far from the end of the text",
       "RETURN Fn __HALT_COMPILER functions functio Function ELSEIF include_Once x Fn",
       {"keyword:RETURN", "keyword:Fn", "keyword:__HALT_COMPILER", "word:functions", "word:functio", "keyword:Function",
        "keyword:ELSEIF", "keyword:include_Once", "word:x", "keyword:Fn"}},
      {"keyword as the last text", "fOREACH", {"keyword:fOREACH"}},
      {"empty string stays a string", "''", {"sqstr:"}},
      {"five backslashes escape the quote", "'a\\\\\\\\\\'b'", {"sqstr:a\\\\\\\\\\'b"}},
      {"four backslashes do not", "'a\\\\\\\\'", {"sqstr:a\\\\\\\\"}},
      {"not merged",
       "=> <=> ... << ?\?=",
       {"char:=", "char:>", "cop:<=", "char:>", "char:.", "char:.", "char:.", "char:<", "char:<", "operator:??",
        "char:="}},
      {"runs of the same pair", "&&& !== ====", {"lop:&&&", "cop:!==", "cop:===="}},
      {"q_arrow needs its third character", "?-1", {"char:?", "number:-1"}},
      {"double-quoted heredoc identifier makes a nowdoc", "<<<\"EOT\"\nx\nEOT;", {"nowdoc:\"\r\nx\r\n", "char:;"}},
      {"identifier left out of the body", "<<<EOT\nEOTx EOT y\nEOT;", {"heredoc:\r\nEOTx  y\r\n", "char:;"}},
      {"heredoc ends at the terminator after the identifier", "<<<EOT\n;", {"heredoc:\r\n", "char:;"}},
      {"hash and slash comments joined per kind", "# a\n# b\n// c\n//d", {"cmt:# a# b", "cmt:// c//d"}},
      {"indented comment is not joined", "// x\n  // y", {"cmt:// x", "cmt:// y"}},
      {"doc comments are never joined", "/* a *//** b */", {"cmt:/* a */", "doc:/** b */"}},
      // PHP takes the bytes 0x80 to 0xff for letters of names: `$café`, `class Straße`.
      {"bytes outside ASCII are word characters",
       "$caf\xE9 Stra\xC3\x9F"
       "e \xE9t\xE9",
       {"var:$caf\xE9",
        "word:Stra\xC3\x9F"
        "e",
        "word:\xE9t\xE9"}},
      {"NUL inside a string", "\"a\0b\""s, {"dqstr:a\0b"s}},
      {"NUL between words is whitespace", "a\0b"s, {"word:a", "word:b"}},
  };
  for (const TSnippetCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Tokenize(c.Code), c.Tokens);
  }
}

TEST(PHPCodeTokenizer, LinesAndPositions) {
  struct TCase {
    const char* Name;
    std::string Code;
    int32_t Lines;
    std::vector<std::string> Positions;  // "line:char" of every token
  };
  const TCase cases[] = {
      {"empty text", "", 0, {}},
      {"one line without break", "a", 1, {"1:1"}},
      {"break at the end starts no line", "a\n", 1, {"1:1"}},
      {"empty last line counts", "a\n\n", 2, {"1:1"}},
      {"only a break", "\n", 1, {}},
      {"CR LF", "a\r\nb", 2, {"1:1", "2:1"}},
      {"CR alone", "a\rb\r", 2, {"1:1", "2:1"}},
      {"CR then CR LF", "a\r\r\nb", 3, {"1:1", "3:1"}},
      {"blank lines make no tokens", "\n\n  \n\t\n", 4, {}},
      {"spaces around text are tokens", "  \n x \t", 2, {"2:1", "2:2", "2:3", "2:4"}},
      {"control characters only", "\0\x01\x1F"s, 1, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTokenList list;
    TPHPCodeTokenizer tokenizer;
    EXPECT_EQ(tokenizer.Execute(c.Code, list), c.Lines);
    std::vector<std::string> positions;
    for (int32_t i = 0; i < list.Count(); ++i) {
      const TToken* t = list.GetByIndex(i);
      positions.push_back(std::to_string(t->LineNr) + ":" + std::to_string(t->CharNr));
    }
    EXPECT_EQ(positions, c.Positions);
  }
}

// For ordinary code without blank lines the token texts, strings with their quotes
// (GetContent), joined with one CR LF where a new line starts, give back the source. What breaks
// this is known: blank lines inside tokens, "- 1" (spaces dropped), strings of digits (quotes
// dropped), heredoc identifiers and comment runs joined without separator.
TEST(PHPCodeTokenizer, JoinedTokensGiveBackOrdinarySource) {
  const std::string source = R"php(<?php
namespace App\Models;
/**
 * A user.
 */
final class User extends Model implements \JsonSerializable
{
    private ?string $name = 'it\'s';   // trailing comment
    public function greet(int $n = -1): string {
        $s = "Hi \"{$this->name}\"\t" . 'x' . "multi
line" . '';
        /* block
           comment */
        if ($n >= 0 && $n !== 2 || $n <=> 3 and $this?->x) { $n++; $n **= 2; }
        return $s ?? static::class;   # done
    }
}
?>
)php";
  TTokenList list;
  TPHPCodeTokenizer().Execute(source, list);
  std::string joined;
  // endLine holds the line on which the previous token ended. It is 0 before the first token, so
  // no break is added in front of it.
  int32_t endLine = 0;
  for (int32_t i = 0; i < list.Count(); ++i) {
    const TToken* t = list.GetByIndex(i);
    if (endLine != 0 && t->LineNr != endLine) {
      // The source has no blank lines, so a token on a new line must start on the very next line.
      // One CR LF then stands for that break.
      ASSERT_EQ(t->LineNr, endLine + 1) << t->Content;
      joined += "\r\n";
    }
    const std::string text = t->GetContent();
    joined += text;
    int32_t breaks = 0;
    for (size_t p = text.find("\r\n"); p != std::string::npos; p = text.find("\r\n", p + 2)) ++breaks;
    endLine = t->LineNr + breaks;
  }
  std::string expected;
  for (char c : source) {
    // The tokenizer writes line breaks as CR LF, so the LF breaks of the raw literal become CR LF
    // before the comparison.
    if (c == '\n')
      expected += "\r\n";
    else
      expected += c;
  }
  expected.resize(expected.size() - 2);  // the final line break makes no token
  EXPECT_EQ(joined, expected);
  ExpectSaneList(list);
}

struct THostileCase {
  const char* Name;
  std::string Code;
  std::vector<std::string> Tokens;  // "type:content", whitespace left out
};

TEST(PHPCodeTokenizer, HostileInputGivesSaneLists) {
  // Each malformed input must still give a sane list, and the expected summaries fix how
  // unfinished constructs end. An open string or comment takes the rest of the text, and a "<<<"
  // with no identifier stays a heredoc token holding its own characters.
  const THostileCase cases[] = {
      {"unterminated single-quoted string", "<?php 'abc", {"open_tag:<?php", "sqstr:abc"}},
      {"unterminated double-quoted string", "<?php \"abc\n", {"open_tag:<?php", "dqstr:abc"}},
      {"string ending in a backslash", "'\\", {"sqstr:\\"}},
      {"lone quote", "'", {"sqstr:"}},
      {"lone double quote", "\"", {"dqstr:"}},
      {"unterminated block comment", "<?php /* abc", {"open_tag:<?php", "cmt:/* abc"}},
      {"unterminated doc comment", "/** abc\n", {"doc:/** abc"}},
      {"lone slash", "/", {"char:/"}},
      {"lone hash", "#", {"cmt:#"}},
      {"unterminated heredoc", "<?php <<<EOT\nabc", {"open_tag:<?php", "heredoc:\r\nabc"}},
      {"heredoc mark at the end", "<?php <<<", {"open_tag:<?php", "heredoc:<<<"}},
      {"heredoc mark alone", "<<<", {"heredoc:<<<"}},
      {"nowdoc quote at the end", "<<<'", {"nowdoc:"}},
      {"heredoc identifier of spaces", "<<< \n;", {"heredoc:\r\n;"}},
      {"lone dollar", "$", {"var:$"}},
      {"dollar at the end", "<?php $", {"open_tag:<?php", "var:$"}},
      {"lone less-than", "<", {"char:<"}},
      {"short tag at the end", "<?", {"short_open_tag:<?"}},
      {"question mark and minus at the end", "?-", {"char:?", "char:-"}},
      {"lone minus", "-", {"char:-"}},
      {"lone backslash", "\\", {"char:\\"}},
      {"NUL bytes", "<?php\0\0$a"s, {"open_tag:<?php", "var:$a"}},
      {"only NUL bytes", "\0\0\0"s, {}},
      {"0xFF bytes", "\xFF\xFE", {"word:\xFF\xFE"}},
      {"0xFF in a string", "'\xFF", {"sqstr:\xFF"}},
  };
  for (const THostileCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTokenList list;
    TPHPCodeTokenizer().Execute(c.Code, list);
    ExpectSaneList(list);
    EXPECT_EQ(Summary(list), c.Tokens);
  }
}

TEST(PHPCodeTokenizer, RandomInputNeverBreaksTheList) {
  // The alphabet mixes the bytes that start or end constructs (tags, quotes, comment marks,
  // operator characters) with NUL and 0xFF. The s suffix makes the literal a std::string of its
  // full length, so the embedded NUL is kept.
  const std::string alphabet = "<?php$'\"\\/*#-=<>!&|+.%:;,()[]{}01 9aZ_\t\r\n\0\xFF"s;
  // A fixed seed makes every run produce the same inputs, so a failure can be replayed.
  std::mt19937 rng(20261213);
  TPHPCodeTokenizer tokenizer;  // one tokenizer for many runs
  for (int round = 0; round < 3000; ++round) {
    std::string code;
    // Each input is 0 to 47 bytes long, so empty input is tried too.
    const size_t len = rng() % 48;
    for (size_t i = 0; i < len; ++i) code += alphabet[rng() % alphabet.size()];
    SCOPED_TRACE(nlohmann::json(vintrel::ToValidUtf8(code)).dump());
    TTokenList list;
    tokenizer.Execute(code, list);
    ExpectSaneList(list);
    // Stops after the first failing input so that one fault does not print thousands of traces.
    if (HasFailure()) break;
  }
}

// Files up to 150,000 characters are tokenized; inputs shaped to hit every merge with long runs
// must finish (the merges stay linear in the file size, so each of these takes milliseconds).
TEST(PHPCodeTokenizer, LargeInputs) {
  struct TCase {
    const char* Name;
    std::string Head;
    std::string Unit;
  };
  const TCase cases[] = {
      {"code", "<?php\n",
       "class A { public function f(int $a = -1): ?int { return $a?->b ?? 'x\\'y' . \"z\"; } }\n"
       "/* c */ // d\n# e\n$h = <<<EOT\n t\nEOT;\n"},
      {"unterminated string", "<?php '", "a \\' b "},
      {"heredoc of spaces and terminators", "<?php <<<EOT\n", "   ;"},
      {"minus and spaces", "<?php ", "- "},
      {"backslashes in a string", "<?php '", "\\\\\\\\'"},
      {"line comments", "", "//x\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string code = c.Head;
    while (code.size() < 150000) code += c.Unit;
    // The unit is repeated past the limit and then cut back to exactly 150000 bytes. The last unit
    // can therefore end in the middle, for example inside an escape, a heredoc line or a comment.
    code.resize(150000);
    TTokenList list;
    TPHPCodeTokenizer tokenizer;
    // The text is never empty, so at least one line must be counted.
    EXPECT_GE(tokenizer.Execute(code, list), 1);
    EXPECT_GT(list.Count(), 0);
    ExpectSaneList(list);
  }
}

TEST(PHPCodeTokenizer, ProgressEvents) {
  TTokenList list;
  TPHPCodeTokenizer tokenizer;
  std::vector<int32_t> starts, values;
  bool indexesOk = true;
  // FOnStart receives the maximum of the progress scale, which the test expects to be 100.
  tokenizer.FOnStart = [&](int32_t max) { starts.push_back(max); };
  tokenizer.FOnProgress = [&](int32_t pct) {
    values.push_back(pct);
    // A handler that looks at the list sees renumbered tokens.
    for (int32_t i = 0; i < list.Count(); ++i)
      if (list.TokenAt(i)->Index != i) indexesOk = false;
  };
  std::string code = "<?php\n";
  for (int i = 0; i < 200; ++i) code += "$a = 'x' . foo(-1); // c\n";
  tokenizer.Execute(code, list);
  EXPECT_TRUE(indexesOk);
  EXPECT_EQ(starts, std::vector<int32_t>{100});
  ASSERT_FALSE(values.empty());
  EXPECT_EQ(values.front(), 0);
  EXPECT_EQ(values.back(), 100);
  for (int32_t v : values) {
    EXPECT_GE(v, 0);
    EXPECT_LE(v, 100);
  }
  // Each change of pass reports the end of the pass before it.
  auto at = values.begin();
  for (int32_t mark : {20, 40, 60, 80}) {
    // Each search starts after the previous match, so the marks must appear in the order 20, 40,
    // 60, 80, not merely somewhere in the list.
    at = std::find(at, values.end(), mark);
    EXPECT_NE(at, values.end()) << mark;
  }

  // A text without tokens: only the final 100.
  values.clear();
  starts.clear();
  // The same tokenizer is reused. Text with no tokens still fires FOnStart once and reports a
  // single final 100; "\n\n" counts 2 lines.
  EXPECT_EQ(tokenizer.Execute("\n\n", list), 2);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(starts, std::vector<int32_t>{100});
  EXPECT_EQ(values, std::vector<int32_t>{100});
}

TEST(PHPCodeTokenizer, KeyWordListAndTest) {
  TPHPCodeTokenizer tokenizer;
  const std::vector<std::string>& words = tokenizer.KeyWordList();
  // The list must be lower case, sorted and free of duplicates, with exactly 72 entries.
  EXPECT_EQ(words.size(), 72u);
  EXPECT_EQ(words.front(), "__halt_compiler");
  EXPECT_EQ(words.back(), "yield");
  EXPECT_TRUE(std::is_sorted(words.begin(), words.end()));
  EXPECT_EQ(std::set<std::string>(words.begin(), words.end()).size(), words.size());
  // Type names and constants such as self, null and int are left out, which is why they come out
  // as word in the Snippets test.
  for (const char* w : {"self", "parent", "null", "true", "false", "int", "string", "mixed"})
    EXPECT_EQ(std::count(words.begin(), words.end(), w), 0) << w;
  for (const char* w : {"fn", "match", "readonly", "enum", "define", "die", "insteadof"})
    EXPECT_EQ(std::count(words.begin(), words.end(), w), 1) << w;

  TTokenList list;
  // Add takes the line, the content, the type and the column. The list holds no whitespace tokens,
  // so each word's predecessor is the token directly before it.
  TToken* first = list.Add(1, "ECHO", "word", 1);
  TToken* arrow = list.Add(1, "->", "arrow", 5);
  TToken* afterArrow = list.Add(1, "echo", "word", 7);
  list.Add(1, "?->", "q_arrow", 11);
  TToken* afterQArrow = list.Add(1, "class", "word", 14);
  TToken* plain = list.Add(1, "foo", "word", 19);
  EXPECT_TRUE(tokenizer.IsKeyWord(list, first));  // no predecessor, upper case
  EXPECT_FALSE(tokenizer.IsKeyWord(list, arrow));
  // echo directly follows the "->" token and class follows "?->", so neither counts as a keyword.
  // ECHO at the start does, because the match ignores case.
  EXPECT_FALSE(tokenizer.IsKeyWord(list, afterArrow));
  EXPECT_FALSE(tokenizer.IsKeyWord(list, afterQArrow));
  EXPECT_FALSE(tokenizer.IsKeyWord(list, plain));
  EXPECT_FALSE(tokenizer.IsKeyWord(list, nullptr));
}

TEST(PHPCodeTokenizer, MergeChars) {
  struct TCase {
    const char* Name;
    const char* Text;
    bool Three;
    const char* Kind;
    const char* Content;
  };
  const TCase cases[] = {
      {"two characters", "==x", false, "cop", "=="},
      {"second character missing", "=x", false, "char", "="},
      {"three characters", "?->x", true, "q_arrow", "?->"},
      {"third character missing", "?-x", true, "char", "?"},
      {"third character at the end of the list", "?-", true, "char", "?"},
  };
  TPHPCodeTokenizer tokenizer;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTokenList list;
    const std::string text = c.Text;
    // Puts one char token per character at consecutive columns. MergeChars then looks at the head
    // token and the tokens after it.
    for (size_t i = 0; i < text.size(); ++i) list.Add(1, std::string(1, text[i]), "char", static_cast<uint32_t>(i + 1));
    TToken* head = list.First();
    // On a full match the head takes the new kind and the joined content. If a character is
    // missing or differs, even when the list ends after the second one, the head stays an
    // unchanged char.
    if (c.Three)
      tokenizer.MergeChars(head, list, "q_arrow", "?", "-", ">");
    else
      tokenizer.MergeChars(head, list, "cop", "=", "=");
    EXPECT_EQ(head->Type, c.Kind);
    EXPECT_EQ(head->Content, c.Content);
  }
}

}  // namespace
