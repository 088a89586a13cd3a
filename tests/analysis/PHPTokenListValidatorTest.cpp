/*
 * Feeds TPHPTokenListValidator hand-built token lists and compares the message Execute returns,
 * which is empty when the list passes. The cases fix the order of the checks: a non-whitespace
 * token after a close tag is reported before brace imbalance, and brace imbalance before a
 * parenthesis mismatch. Braces in strings, comments, heredocs and nowdocs do not count, but a "{"
 * of kind cop does. A brace inside the parenthesised parameter list after function, whether nested
 * or in a closure, gives "bracket found".
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "analysis/PHPTokenListValidator.h"
#include "analysis/TokenList.h"

namespace vintrel {
namespace {

// A token list written as (kind, content) pairs; the tokenizer is not involved, so the check is
// tested on exactly the kinds it must look at.
using TTokens = std::vector<std::pair<const char*, const char*>>;

void Fill(TTokenList& list, const TTokens& tokens) {
  int32_t charNr = 1;
  for (const auto& [type, content] : tokens) {
    list.Add(1, content, type, static_cast<uint32_t>(charNr));
    charNr += static_cast<int32_t>(std::string(content).size());
  }
}

struct TCase {
  const char* Title;
  TTokens Tokens;
  const char* Expected;
};

TEST(PHPTokenListValidatorTest, Messages) {
  const TTokens functionHead = {{"open_tag", "<?php"}, {"keyword", "function"}, {"word", "f"}};
  // Appends the tail to "<?php function f", so the case continues from a function name.
  auto with = [&](TTokens tail) {
    TTokens t = functionHead;
    t.insert(t.end(), tail.begin(), tail.end());
    return t;
  };
  // In "use function A{b};" the braces come before any parenthesis, so they are not inside a
  // parameter list and pass. A word "function" after an arrow is still treated as a header.
  const TCase cases[] = {
      {"balanced function passes", with({{"char", "("}, {"var", "$a"}, {"char", ")"}, {"char", "{"}, {"char", "}"}}),
       ""},
      {"empty list passes", {}, ""},
      {"close tag at the end passes", {{"open_tag", "<?php"}, {"char", "{"}, {"char", "}"}, {"close_tag", "?>"}}, ""},
      {"whitespace after the close tag passes",
       {{"open_tag", "<?php"}, {"close_tag", "?>"}, {"char", " "}, {"char", "\t"}},
       ""},
      {"token after the close tag",
       {{"open_tag", "<?php"}, {"close_tag", "?>"}, {"char", " "}, {"word", "html"}},
       "close tag found before end of file"},
      {"close tag is reported before imbalance",
       {{"open_tag", "<?php"}, {"char", "{"}, {"close_tag", "?>"}, {"char", "<"}},
       "close tag found before end of file"},
      {"more open braces",
       {{"open_tag", "<?php"}, {"char", "{"}, {"char", "{"}, {"char", "}"}},
       "open brackets > closed brackets"},
      {"more closed braces",
       {{"open_tag", "<?php"}, {"char", "{"}, {"char", "}"}, {"char", "}"}},
       "open brackets < closed brackets"},
      {"brace imbalance wins over parenthesis imbalance",
       {{"open_tag", "<?php"}, {"char", "}"}, {"char", "("}},
       "open brackets < closed brackets"},
      {"open parenthesis left", {{"open_tag", "<?php"}, {"char", "("}}, "Parentheses mismatch"},
      {"closed parenthesis left", {{"open_tag", "<?php"}, {"char", ")"}}, "Parentheses mismatch"},
      {"braces in strings, comments and heredocs do not count",
       {{"open_tag", "<?php"},
        {"dqstr", "{"},
        {"sqstr", "("},
        {"cmt", "// }"},
        {"doc", "/** { */"},
        {"heredoc", "{{"},
        {"nowdoc", ")"}},
       ""},
      {"brace as cop kind counts", {{"open_tag", "<?php"}, {"cop", "{"}}, "open brackets > closed brackets"},
      {"brace inside parameter list",
       with({{"char", "("},
             {"var", "$a"},
             {"char", "="},
             {"char", "{"},
             {"char", "}"},
             {"char", ")"},
             {"char", "{"},
             {"char", "}"}}),
       "bracket found"},
      {"nested parentheses keep the depth",
       with({{"char", "("},
             {"var", "$a"},
             {"char", "="},
             {"word", "f"},
             {"char", "("},
             {"char", ")"},
             {"char", "{"},
             {"char", ")"},
             {"char", "}"},
             {"char", "{"},
             {"char", "}"}}),
       "bracket found"},
      {"word function (not keyword) is checked too",
       {{"open_tag", "<?php"},
        {"var", "$o"},
        {"arrow", "->"},
        {"word", "function"},
        {"char", "("},
        {"keyword", "function"},
        {"char", "("},
        {"char", ")"},
        {"char", "{"},
        {"char", "}"},
        {"char", ")"},
        {"char", ";"}},
       "bracket found"},
      {"braces before the parameter list do not count",
       {{"open_tag", "<?php"},
        {"keyword", "use"},
        {"keyword", "function"},
        {"word", "A"},
        {"char", "{"},
        {"word", "b"},
        {"char", "}"},
        {"char", ";"},
        {"keyword", "function"},
        {"word", "g"},
        {"char", "("},
        {"char", ")"},
        {"char", "{"},
        {"char", "}"}},
       ""},
      {"body braces after the header are fine",
       with({{"char", "("}, {"char", ")"}, {"char", "{"}, {"char", "{"}, {"char", "}"}, {"char", "}"}}), ""},
      {"closure inside a body is checked after the outer header",
       with({{"char", "("},
             {"char", ")"},
             {"char", "{"},
             {"keyword", "function"},
             {"char", "("},
             {"char", "["},
             {"char", "{"},
             {"char", "}"},
             {"char", "]"},
             {"char", ")"},
             {"char", "{"},
             {"char", "}"},
             {"char", "}"}}),
       "bracket found"},
      {"function as last token", with({}), ""},
  };
  // One validator serves every case, so these cases pass only if Execute keeps no result from one
  // list to the next.
  TPHPTokenListValidator validator;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    TTokenList list;
    Fill(list, c.Tokens);
    EXPECT_EQ(validator.Execute(list), c.Expected);
  }
}

}  // namespace
}  // namespace vintrel
