// The parser's look-up tables answer in constant time what the parse routines would find by
// walking the tokens. These tests walk the tokens the slow way over random token lists and
// compare every answer.
#include "analysis/PHPCodeParserIndex.h"

#include "analysis/PHPCodeParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using vintrel::IsCharToken;
using vintrel::TPHPCodeParserIndex;
using vintrel::TToken;
using vintrel::TTokenList;
using I = TPHPCodeParserIndex;
// The index's "no answer" value; each slow walk below returns it in the cases where the tables
// should give no answer.
constexpr int32_t None = I::None;

// One token to draw: its content and the type string handed to TTokenList::Add.
struct TPiece {
  const char* Content;
  const char* Type;
};

// "(" and ")" appear twice each, so they are drawn twice as often as other pieces and nesting gets
// deeper. "function", "->", words and keywords exercise the call, method and closure rules of the
// walks below.
const TPiece kPieces[] = {
    {"(", "char"},           {")", "char"},      {"(", "char"},        {")", "char"},         {"{", "char"},
    {"}", "char"},           {"[", "char"},      {"]", "char"},        {";", "char"},         {"=", "char"},
    {"+", "char"},           {".", "char"},      {"==", "cop"},        {"!", "char"},         {"&&", "lop"},
    {"function", "keyword"}, {"new", "keyword"}, {"foo", "word"},      {"bar", "word"},       {"if", "keyword"},
    {"->", "arrow"},         {"$a", "var"},      {"1", "number"},      {"// c", "cmt"},       {"++", "inc"},
    {"and", "keyword"},      {"do", "keyword"},  {"while", "keyword"}, {"<?php", "open_tag"},
};

// Appends n tokens drawn uniformly from kPieces. The first position number grows by one every ten
// tokens and the last cycles 1 to 10; for example i = 23 gives 3 and 4.
void RandomList(std::mt19937& random, int n, TTokenList& list) {
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kPieces) - 1);
  for (int i = 0; i < n; ++i) {
    const TPiece& p = kPieces[pick(random)];
    list.Add(1 + i / 10, p.Content, p.Type, 1 + i % 10);
  }
}

// The slow walks, written straight from the rules.
int32_t SlowClosingBrace(const TTokenList& l, int32_t from) {
  // The search starts after `from`, so a '{' at `from` is not the block. MatchBrace is checked
  // with from = i - 1 so that the scan begins at the brace itself.
  int32_t i = from + 1;
  while (i < l.Count() && !IsCharToken(l.TokenAt(i), '{')) ++i;
  // Depth is counted only from the first '{', so any '}' before it is skipped. After that, depth
  // stays at least 1 until the match, so it never goes negative. Example: "f { { } }" from 0
  // reaches depth 2 at index 2 and returns 4.
  int32_t depth = 0;
  for (; i < l.Count(); ++i) {
    if (IsCharToken(l.TokenAt(i), '{')) ++depth;
    if (IsCharToken(l.TokenAt(i), '}') && --depth == 0) return i;
  }
  return None;
}

// Braces are not counted, so a parenthesis can match across them. Every caller starts at a '(', so
// depth is 1 or more until the balancing ')'.
int32_t SlowClosingParen(const TTokenList& l, int32_t from) {
  int32_t depth = 0;
  for (int32_t i = from; i < l.Count(); ++i) {
    if (IsCharToken(l.TokenAt(i), '(')) ++depth;
    if (IsCharToken(l.TokenAt(i), ')') && --depth == 0) return i;
  }
  return None;
}

// What an argument list holds: its closing parenthesis, whether a named call appears inside, and
// whether a "function" keyword appears inside.
struct TCallScan {
  int32_t Close = None;
  bool HasFunctionCall = false;
  bool HasAnonymousFunction = false;
};

// A "function" keyword is skipped whole, from itself to the brace closing its body. That covers
// its parameter parentheses too, so nothing inside the closure changes depth or HasFunctionCall.
TCallScan SlowCallScan(const TTokenList& l, int32_t open) {
  TCallScan r;
  int32_t depth = 0;
  // The opening parenthesis is the call itself. A word before it must not count as a call inside
  // the list, so only later '(' tokens are tested.
  bool first = true;
  for (int32_t j = open; j < l.Count(); ++j) {
    const TToken* t = l.TokenAt(j);
    if (t->IsKeyWord("function")) {
      r.HasAnonymousFunction = true;
      const int32_t k = SlowClosingBrace(l, j);
      // A closure without a body brace leaves the list unclosed. The flags found so far are kept,
      // but the test compares flags only when Close is found.
      if (k == None) return TCallScan{None, r.HasFunctionCall, r.HasAnonymousFunction};
      j = k;
      continue;
    }
    if (IsCharToken(t, '(')) {
      ++depth;
      // Only the exact type "word" counts, so a keyword such as "if" before '(' is no call.
      // Example: "foo ( bar ( ) )" scanned from 1 closes at 5 with HasFunctionCall set by "bar".
      if (!first && l.TokenAt(j - 1)->Type == "word") r.HasFunctionCall = true;
      first = false;
    } else if (IsCharToken(t, ')') && --depth == 0) {
      r.Close = j;
      return r;
    }
  }
  return TCallScan{None, r.HasFunctionCall, r.HasAnonymousFunction};
}

// Where a return expression stops, and the flag bits collected up to there.
struct TReturnWalk {
  int32_t Stop = None;
  uint16_t Flags = 0;
};

// Walks from p to the first ';' or '}' outside skipped spans, or to the end of the list. Any
// unmatched closure brace or call parenthesis makes the whole answer None with no flags.
TReturnWalk SlowReturnWalk(const TTokenList& l, int32_t p) {
  TReturnWalk r;
  int32_t j = p;
  while (j < l.Count()) {
    const TToken* t = l.TokenAt(j);
    if (IsCharToken(t, ';') || IsCharToken(t, '}')) break;
    int32_t end = None;
    if (t->IsKeyWord("function")) {
      r.Flags |= I::rfExpression | I::rfAnonymousFunction;
      end = SlowClosingBrace(l, j);
    } else if (IsCharToken(t, '(') && j > 0 && l.TokenAt(j - 1)->IsWord()) {
      const TToken* beforeWord = l.TokenAt(j - 2);
      const bool method = beforeWord && (beforeWord->Type == "arrow" || beforeWord->Type == "q_arrow");
      r.Flags |= I::rfExpression | (method ? I::rfMethodCall : I::rfFunctionCall);
      end = SlowClosingParen(l, j);
    } else {
      r.Flags |= vintrel::ReturnTokenFlags(t);
      ++j;
      continue;
    }
    // An unclosed span ends the walk with None and clears the flags gathered so far.
    if (end == None) return TReturnWalk{None, 0};
    // Only tokens strictly between the opener and its closer add flags, and a ';' or '}' inside
    // the span does not stop the walk.
    for (int32_t m = j + 1; m < end; ++m) r.Flags |= vintrel::ReturnTokenFlags(l.TokenAt(m));
    j = end + 1;
  }
  // Stop equals Count when the list runs out without a ';' or '}'.
  r.Stop = j;
  return r;
}

TEST(PHPCodeParserIndex, TablesAgreeWithTheSlowWalks) {
  // A fixed seed makes any failing round repeat. The lists grow from 5 to 64 tokens (5 + round %
  // 60).
  std::mt19937 random(4711);
  for (int round = 0; round < 300; ++round) {
    TTokenList list;
    RandomList(random, 5 + round % 60, list);
    TPHPCodeParserIndex index;
    index.Build(list);
    // The answers are only meaningful for the list the index was built from.
    ASSERT_TRUE(index.IsBuiltFor(list));
    SCOPED_TRACE(round);
    for (int32_t i = 0; i < list.Count(); ++i) {
      const TToken* t = list.TokenAt(i);
      if (IsCharToken(t, '(')) {
        const TCallScan slow = SlowCallScan(list, i);
        // Close is compared at every '('. The flags are compared only when the list closes, since
        // the slow scan keeps partial flags otherwise.
        EXPECT_EQ(index.CallClose(i), slow.Close) << "call at " << i;
        if (slow.Close != None) {
          EXPECT_EQ(index.CallHasFunctionCall(i), slow.HasFunctionCall) << "call at " << i;
          EXPECT_EQ(index.CallHasAnonymousFunction(i), slow.HasAnonymousFunction) << "call at " << i;
        }
        EXPECT_EQ(index.MatchParen(i), SlowClosingParen(list, i));
      }
      if (IsCharToken(t, '{')) {
        EXPECT_EQ(index.MatchBrace(i), SlowClosingBrace(list, i - 1));
      }
      // The return walk is checked from every position, not only after a return keyword.
      const TReturnWalk slow = SlowReturnWalk(list, i);
      EXPECT_EQ(index.ReturnStop(i), slow.Stop == list.Count() ? list.Count() : slow.Stop) << "return at " << i;
      if (slow.Stop != None) {
        // When the walk fails, the slow flags are 0, so the fast flags are not compared there.
        EXPECT_EQ(index.ReturnFlags(i), slow.Flags) << "return at " << i;
      }
      // Condition sums over every range that starts here.
      I::TConditionSums sum;
      // The running sum includes token j before the comparison, so ConditionSums(i, j) is checked
      // for every inclusive end j from i to the last token.
      for (int32_t j = i; j < list.Count(); ++j) {
        const TToken* c = list.TokenAt(j);
        // The previous token is taken from the whole list, so a '(' at i right after a word that
        // lies before i still counts as a call.
        const TToken* prev = j > 0 ? list.TokenAt(j - 1) : nullptr;
        // In this else-if chain only the first matching category adds. For example, a '!' adds one
        // to Complexity and is not also tested as a logical operator.
        if (IsCharToken(c, '(') && prev && prev->Type == "word")
          sum.Complexity += 1;
        else if (c->IsLogicalOperator())
          sum.Count += 1;
        else if (IsCharToken(c, '='))
          sum.Complexity += 1, sum.HasAssign = true;
        else if (c->IsChar({"==", "!=", "===", "!==", "<", "<=", ">", ">=", "!"}) || c->Type == "inc" ||
                 c->Type == "dec")
          sum.Complexity += 1;
        // The arithmetic and string checks are separate ifs outside the chain, so they add on top
        // of whatever the chain counted.
        if (c->IsChar({"/", "/=", "+", "+=", "-", "-=", "*", "*="}))
          sum.Complexity += 1, sum.HasNumericalExpression = true;
        if (c->IsChar({".", ".="})) sum.Complexity += 1, sum.HasStringExpression = true;
        const I::TConditionSums fast = index.ConditionSums(i, j);
        // ASSERT stops the test at the first wrong sum; every longer range from the same start
        // would repeat it.
        ASSERT_EQ(fast.Count, sum.Count);
        ASSERT_EQ(fast.Complexity, sum.Complexity);
        ASSERT_EQ(fast.HasAssign, sum.HasAssign);
        ASSERT_EQ(fast.HasNumericalExpression, sum.HasNumericalExpression);
        ASSERT_EQ(fast.HasStringExpression, sum.HasStringExpression);
      }
    }
  }
}

TEST(PHPCodeParserIndex, LookUpsOutsideTheListAnswerNone) {
  TTokenList list;
  // A one-token list: only index 0 is inside, and its '(' is never closed.
  list.Add(1, "(", "char", 1);
  TPHPCodeParserIndex index;
  index.Build(list);
  for (int32_t i : {-5, -1, 1, 2, 1000}) {
    EXPECT_EQ(index.MatchParen(i), None);
    EXPECT_EQ(index.NextStop(i), None);
    EXPECT_EQ(index.CallClose(i), None);
    EXPECT_FALSE(index.CallHasFunctionCall(i));
    EXPECT_EQ(index.At(i), nullptr);
  }
  // Index 0 is inside the list but unmatched, so the answer is still None.
  EXPECT_EQ(index.CallClose(0), None);  // never closed
  // Adding a token after Build makes IsBuiltFor false, so answers from the old build are not taken
  // for the changed list.
  list.Add(1, ")", "char", 2);
  EXPECT_FALSE(index.IsBuiltFor(list));
}

// The branch-free searches of the position lists against the standard ones: empty lists,
// repeated entries, values before, between and after the entries.
TEST(PHPCodeParserIndex, BoundsAgreeWithTheStandardSearches) {
  // Each round draws a sorted list of 0 to 39 entries with values 0 to 29, so repeats are common.
  // Probes from -2 to 32 fall before, between, on and after the entries.
  std::mt19937 rng(7);
  for (int round = 0; round < 300; ++round) {
    std::vector<int32_t> list(static_cast<size_t>(rng() % 40));
    for (int32_t& v : list) v = static_cast<int32_t>(rng() % 30);
    std::sort(list.begin(), list.end());
    for (int32_t value = -2; value < 33; ++value) {
      const auto lower = static_cast<size_t>(std::lower_bound(list.begin(), list.end(), value) - list.begin());
      const auto upper = static_cast<size_t>(std::upper_bound(list.begin(), list.end(), value) - list.begin());
      // BoundAt<false> must answer like lower_bound and BoundAt<true> like upper_bound, when
      // searching from position 0.
      ASSERT_EQ(vintrel::BoundAt<false>(list, 0, value), lower) << "round " << round << " value " << value;
      ASSERT_EQ(vintrel::BoundAt<true>(list, 0, value), upper) << "round " << round << " value " << value;
      // Starting the upper search at the lower bound must give the same upper bound, so a search
      // may begin from a known start.
      ASSERT_EQ(vintrel::BoundAt<true>(list, lower, value), upper) << "round " << round << " value " << value;
    }
  }
}

}  // namespace

namespace {

TEST(PHPCodeParserIndex, FindClosingTokensOfTheParser) {
  // Index: 0 f  1 (  2 (  3 )  4 {  5 {  6 }  7 )  8 }  9 (
  TTokenList list;
  const char* contents[] = {"f", "(", "(", ")", "{", "{", "}", ")", "}", "("};
  for (int i = 0; i < 10; ++i) list.Add(1, contents[i], i == 0 ? "word" : "char", static_cast<uint32_t>(i + 1));
  vintrel::TPHPCodeParser parser;
  auto at = [&](int32_t i) { return list.TokenAt(i); };
  // From index 1: depth is 1, then 2 at index 2 and back to 1 at 3. Braces are ignored, and depth
  // reaches 0 at index 7.
  EXPECT_EQ(parser.FindClosingParenthesesToken(list, at(1)), at(7));
  EXPECT_EQ(parser.FindClosingParenthesesToken(list, at(2)), at(3));
  // The last '(' has nothing after it, so there is no match.
  EXPECT_EQ(parser.FindClosingParenthesesToken(list, at(9)), nullptr);
  EXPECT_EQ(parser.FindClosingParenthesesToken(list, nullptr), nullptr);
  // StartCount 0: from the next "{" after the start token.
  EXPECT_EQ(parser.FindClosingBracketToken(list, at(0), 0), at(8));
  EXPECT_EQ(parser.FindClosingBracketToken(list, at(4), 0), at(6));
  EXPECT_EQ(parser.FindClosingBracketToken(list, at(8), 0), nullptr);
  // StartCount 1: already inside a block at the start token.
  EXPECT_EQ(parser.FindClosingBracketToken(list, at(5), 1), at(6));
  // From 6 with depth 1, the ')' at 7 is ignored and the '}' at 8 closes the block.
  EXPECT_EQ(parser.FindClosingBracketToken(list, at(6), 1), at(8));
  EXPECT_EQ(parser.FindClosingBracketToken(list, at(8), 1), nullptr);
}

}  // namespace
