/*
 * Checks the converter that turns PHP source text into a TCSFile. It covers the error messages and
 * positions for rejected or broken input, the size limit, the partial model kept after a parse
 * error, and the single space spanning the open and close tags. It also covers the start and
 * progress events and the measured time, thrown failures turned into the file's message, and
 * reading a file from disk with its MD5. Several tests reuse one converter across files to show
 * each Execute starts from a fresh result.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "analysis/PHPCodeParser.h"
#include "analysis/PHPCodeStructure.h"
#include "analysis/PHPCodeToCSFileConverter.h"
#include "support/TestFiles.h"

namespace vintrel {
namespace {

// One expected outcome. Checks made before parsing report position 0:0 and leave no space. Parse
// errors give a line and character and leave one space.
struct TCase {
  const char* Title;
  std::string Code;
  std::string ErrorMsg;
  std::uint32_t ErrorLineNr;
  std::uint32_t ErrorCharNr;
  int SpaceCount;
};

TEST(PHPCodeToCSFileConverterTest, OutcomesAndErrorPositions) {
  // The first group of cases fails before parsing. The declaration-word check accepts a word
  // inside a comment, and the brace balance ignores braces inside strings. Later cases are parse
  // errors with exact positions.
  const TCase cases[] = {
      {"empty file", "", "No PHP start tag found.", 0, 0, 0},
      {"whitespace only", " \r\n\t\n  ", "No PHP start tag found.", 0, 0, 0},
      {"HTML before the first tag", "<p>x</p><?php function f() {}", "No PHP start tag found.", 0, 0, 0},
      {"leading whitespace before the tag is fine", "\n\n  <?php function f() {}", "", 0, 0, 1},
      {"no declaration word", "<?php echo 1;", "No class, trait, interface, enum or function declaration found.", 0, 0,
       0},
      {"declaration words are case-sensitive", "<?php CLASS_NAME; Function_X;",
       "No class, trait, interface, enum or function declaration found.", 0, 0, 0},
      {"declaration word inside a comment is enough", "<?php // no function here\necho 1;", "", 0, 0, 1},
      {"close tag followed by an empty line", "<?php\nfunction f() {}\n?>\n\n", "", 0, 0, 1},
      {"close tag followed by HTML", "<?php\nfunction f() {}\n?>\n<b>html</b>\n", "close tag found before end of file",
       0, 0, 0},
      {"brace inside a string does not count", "<?php function f() { $a = '{'; $b = \"}}\"; }", "", 0, 0, 1},
      {"more open braces", "<?php function f() { {", "open brackets > closed brackets", 0, 0, 0},
      {"more closed braces", "<?php function f() { } }", "open brackets < closed brackets", 0, 0, 0},
      {"parentheses", "<?php function f( { }", "Parentheses mismatch", 0, 0, 0},
      {"brace in a parameter list", "<?php function f($a = {}) {}", "bracket found", 0, 0, 0},
      {"enum case without end", "<?php\nenum E { case A }", "Unexpected end of enum case statement.", 2, 17, 1},
      {"two words as argument type", "<?php\nfunction f(int string $x) {}", "Wrong argument type", 2, 12, 1},
      {"variable as default value", "<?php\nfunction f($a = $b) {}", "Unexpected token in function arguments", 2, 17,
       1},
      {"if without parenthesis", "<?php\nfunction f() {\n  if $a { }\n}", "unexpected char in loop condition", 3, 6, 1},
      {"while without parenthesis", "<?php\nfunction f() {\n  while $a { }\n}", "unexpected char", 3, 9, 1},
      {"method without name", "<?php\nclass A {\n  function () {}\n}", "Method has no name", 3, 12, 1},
      {"function name missing", "<?php\nfunction ;\n{}", "Name or ( expected", 2, 10, 1},
      {"array default without parenthesis", "<?php\nfunction f($a = array) {}",
       "Unexpected token in function argument type: array", 2, 22, 1},
      {"semicolon in an array default", "<?php\nfunction f($a = [1;]) {}", "Unexpected token in function arguments: ;",
       2, 19, 1},
  };
  std::vector<TCase> all(std::begin(cases), std::end(cases));
  all.push_back({"file ending after a keyword", "<?php\nclass", "Unexpected end of file", 2, 1, 1});
  // One function more than the parser allows nested: the error is at that function keyword.
  const int allowed = TPHPCodeParser::MaxFunctionNesting;
  std::string nested = "<?php\n";
  for (int i = 0; i < allowed + 5; ++i) nested += "function(){";
  // Matching closing braces keep the balance check from rejecting the file before the parser
  // reaches the nesting limit.
  nested += std::string(static_cast<size_t>(allowed + 5), '}');
  all.push_back({"closures nested too deeply", nested, TPHPCodeParser::MsgFunctionsNestedTooDeeply, 2,
                 static_cast<std::uint32_t>(1 + 11 * allowed), 1});
  TPHPCodeToCSFileConverter converter;  // one driver for all files, as in the import
  for (const TCase& c : all) {
    SCOPED_TRACE(c.Title);
    TCSFile file;
    converter.Execute(file, c.Code);
    EXPECT_EQ(file.ErrorMsg, c.ErrorMsg);
    EXPECT_EQ(file.ErrorLineNr, c.ErrorLineNr);
    EXPECT_EQ(file.ErrorCharNr, c.ErrorCharNr);
    EXPECT_EQ(file.SpaceList.Count(), c.SpaceCount);
  }
}

TEST(PHPCodeToCSFileConverterTest, SizeLimitIs150000Characters) {
  std::string code = "<?php function f() {}\n";
  // The text is padded with newlines to exactly 150000 characters, which must still be accepted.
  code.resize(150000, '\n');
  TPHPCodeToCSFileConverter converter;
  TCSFile accepted;
  converter.Execute(accepted, code);
  EXPECT_EQ(accepted.ErrorMsg, "");
  EXPECT_EQ(accepted.SpaceList.Count(), 1);

  // One more character, 150001, is rejected before analysis: LineCount stays 0 and no space is
  // made.
  code += "\n";
  TCSFile rejected;
  converter.Execute(rejected, code);
  EXPECT_EQ(rejected.ErrorMsg, "File larger then 500kB");
  EXPECT_EQ(rejected.LineCount, 0u);
  EXPECT_EQ(rejected.SpaceList.Count(), 0);
}

TEST(PHPCodeToCSFileConverterTest, ParseErrorKeepsWhatWasParsedBefore) {
  const std::string code =
      "<?php\n"
      "namespace App;\n"
      "use Lib\\Util as U;\n"
      "class Before { public function ok() { return 1; } }\n"
      "function helper() {}\n"
      "class Broken {\n"
      "  public function bad(int string $x) {}\n"
      "}\n"
      "class After {}\n";
  TPHPCodeToCSFileConverter converter;
  TCSFile file;
  converter.Execute(file, code);
  EXPECT_EQ(file.ErrorMsg, "Wrong argument type");
  EXPECT_EQ(file.ErrorLineNr, 7u);
  EXPECT_EQ(file.LineCount, 9u);
  ASSERT_EQ(file.SpaceList.Count(), 1);
  const TCSSpace& space = file.SpaceList[0];
  EXPECT_EQ(space.NameSpace, "App");
  ASSERT_EQ(space.UseSourceList.Count(), 1);
  EXPECT_EQ(space.UseSourceList[0].Alias, "U");
  // Broken may or may not be in the list, so only its position after Before is checked. After must
  // be absent, because parsing stopped before it.
  ASSERT_GE(space.ClassList.Count(), 1);
  EXPECT_EQ(space.ClassList[0].Name, "Before");
  EXPECT_EQ(space.ClassList[0].FunctionList.Count(), 1);
  ASSERT_GE(space.FunctionList.Count(), 1);
  EXPECT_EQ(space.FunctionList[0].Name, "helper");
  for (const TCSClass& c : space.ClassList) EXPECT_NE(c.Name, "After");

  // The same driver analyses the next file from scratch.
  TCSFile next;
  // A second file on the same converter must hold only its own class, with nothing left from the
  // failed file.
  converter.Execute(next, "<?php class After {}");
  EXPECT_EQ(next.ErrorMsg, "");
  ASSERT_EQ(next.SpaceList.Count(), 1);
  ASSERT_EQ(next.SpaceList[0].ClassList.Count(), 1);
  EXPECT_EQ(next.SpaceList[0].ClassList[0].Name, "After");
}

TEST(PHPCodeToCSFileConverterTest, OneSpaceFromOpenTagToCloseTag) {
  TPHPCodeToCSFileConverter converter;
  TCSFile file;
  converter.Execute(file, "\n  <?php\nclass A {}\nfunction b() {}\n?>\n");
  EXPECT_EQ(file.ErrorMsg, "");
  EXPECT_EQ(file.LineCount, 5u);
  ASSERT_EQ(file.SpaceList.Count(), 1);
  const TCSSpace& space = file.SpaceList[0];
  EXPECT_EQ(space.LineNr, 2u);
  EXPECT_EQ(space.CharNr, 3u);
  ASSERT_NE(space.CloseTag, nullptr);
  EXPECT_EQ(space.CloseTag->LineNr, 5u);
  EXPECT_EQ(space.CloseTag->CharNr, 1u);
  EXPECT_EQ(space.ClassList.Count(), 1);
  EXPECT_EQ(space.FunctionList.Count(), 1);
  // open tag, class, A, {, }, function, b, (, ), {, }, close tag: whitespace is not copied
  EXPECT_EQ(space.TokenCount, 12u);
}

// Handlers set on the driver see the tokenizer's events as acTokenize and the parser's start
// as acParse; a handler that takes time shows in ElapsedMilliseconds unless the token-list
// check rejects the file.
TEST(PHPCodeToCSFileConverterTest, EventsAndElapsedTime) {
  TPHPCodeToCSFileConverter converter;
  std::vector<std::pair<int32_t, TPHPCodeToCSFileConverterAction>> starts;
  int tokenizeProgress = 0;
  // Each start event sleeps 15 ms, which gives ElapsedMilliseconds a lower bound the test can
  // check.
  converter.FOnStart = [&](int32_t count, TPHPCodeToCSFileConverterAction action) {
    starts.emplace_back(count, action);
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
  };
  converter.FOnProgress = [&](int32_t, TPHPCodeToCSFileConverterAction action) {
    EXPECT_EQ(action, acTokenize);
    ++tokenizeProgress;
  };
  TCSFile file;
  converter.Execute(file, "<?php\nfunction f() { return 1; }\n");
  EXPECT_EQ(file.ErrorMsg, "");
  ASSERT_EQ(starts.size(), 2u);
  // The tokenizer reports its start with the count 100.
  EXPECT_EQ(starts[0], std::make_pair(int32_t{100}, acTokenize));
  EXPECT_EQ(starts[1].second, acParse);
  // The parse start reports the number of tokens copied into the space.
  EXPECT_EQ(starts[1].first, static_cast<int32_t>(file.SpaceList[0].TokenCount));
  EXPECT_GT(tokenizeProgress, 0);
  EXPECT_GE(file.ElapsedMilliseconds, 20u);

  starts.clear();
  TCSFile rejected;
  // The unbalanced brace is rejected after tokenizing. Only the tokenize start fires, and the
  // elapsed time stays 0.
  converter.Execute(rejected, "<?php function f() {");
  EXPECT_EQ(rejected.ErrorMsg, "open brackets > closed brackets");
  EXPECT_EQ(starts.size(), 1u);
  EXPECT_EQ(rejected.ElapsedMilliseconds, 0u);
}

// Failures that are not parse errors never leave the driver: they become the file's message.
TEST(PHPCodeToCSFileConverterTest, OtherFailuresBecomeTheFileError) {
  struct TThrowCase {
    const char* Title;
    std::function<void()> Throw;
    std::string Expected;
  };
  // Each kind of thrown value maps to its own message.
  const TThrowCase cases[] = {
      {"std::exception", [] { throw std::runtime_error("boom"); }, "Analysis failed: boom"},
      {"out of memory", [] { throw std::bad_alloc(); }, "Analysis failed: out of memory"},
      {"anything else", [] { throw 42; }, "Analysis failed: unknown error"},
  };
  for (const TThrowCase& c : cases) {
    // Each failure is thrown once from the tokenize start and once from the parse start.
    for (TPHPCodeToCSFileConverterAction when : {acTokenize, acParse}) {
      SCOPED_TRACE(std::string(c.Title) + (when == acTokenize ? " while tokenizing" : " while parsing"));
      TPHPCodeToCSFileConverter converter;
      converter.FOnStart = [&](int32_t, TPHPCodeToCSFileConverterAction action) {
        if (action == when) c.Throw();
      };
      TCSFile file;
      EXPECT_NO_THROW(converter.Execute(file, "<?php function f() {}"));
      EXPECT_EQ(file.ErrorMsg, c.Expected);
      EXPECT_EQ(file.ErrorLineNr, 0u);
      // A throw while tokenizing leaves no space. By the parse start the space already exists and
      // is kept.
      EXPECT_EQ(file.SpaceList.Count(), when == acTokenize ? 0 : 1);
    }
  }
}

TEST(PHPCodeToCSFileConverterTest, ExecuteFileReadsBytesAndDigest) {
  TPHPCodeToCSFileConverter converter;
  TCSFile file;
  const std::string path = std::string(VINTREL_TEST_DATA) + "/analysis/model_sample.php";
  // An empty return means success. Filename is set to the given display name, not to the path on
  // disk.
  EXPECT_EQ(converter.ExecuteFile(file, path, "/shop/model_sample.php"), "");
  EXPECT_EQ(file.Filename, "/shop/model_sample.php");
  const std::string bytes = test::ReadBytes(path);
  // Content holds the file's raw bytes, and MD5 is computed over exactly those bytes.
  EXPECT_EQ(file.Content, bytes);
  EXPECT_EQ(file.MD5, Md5Hex(bytes));
  EXPECT_EQ(file.ErrorMsg, "");
  EXPECT_EQ(file.LineCount, 27u);

  TCSFile missing;
  // A missing file gives a non-empty return and leaves Filename empty.
  EXPECT_NE(converter.ExecuteFile(missing, path + ".nope", "x"), "");
  EXPECT_EQ(missing.Filename, "");
  TCSFile directory;
  // A directory path also fails.
  EXPECT_NE(converter.ExecuteFile(directory, VINTREL_TEST_DATA, "x"), "");
}

TEST(PHPCodeToCSFileConverterTest, Md5OfKnownTexts) {
  // Fixed inputs must give fixed lowercase hex digests.
  EXPECT_EQ(Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
  // Input with an embedded NUL and a high byte must be hashed whole; only the length of 32 hex
  // characters is checked.
  EXPECT_EQ(Md5Hex(std::string("\0\xff", 2)).size(), 32u);
}

}  // namespace
}  // namespace vintrel
