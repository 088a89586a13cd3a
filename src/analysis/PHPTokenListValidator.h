#pragma once
// Quick check of a token list for gross imbalance before it is parsed: tokens after a close
// tag, unbalanced braces or parentheses, braces inside a function's parameter list.
#include <string>
#include <string_view>

#include "analysis/TokenList.h"

namespace vintrel {

class TPHPTokenListValidator {
 public:
  /// Empty when the list passes, else the reason. Walks the list with its cursor (First/Next),
  /// so whitespace tokens are left out; braces and parentheses count only as "char" tokens.
  std::string Execute(TTokenList& TokenList) const;

  /// The check token by token, for a caller that sees the tokens one after another (the
  /// tokenizer while it makes them): Step for every token Execute would look at, then Result.
  /// (When the tokenizer fills the parser's tables, TPHPCodeParserIndex::FillCheck gives the
  /// same state from them.)
  struct TState {
    long OpenBrackets = 0;
    long CloseBrackets = 0;
    long Parentheses = 0;
    bool AfterCloseTag = false;
    bool TokenAfterCloseTag = false;
    bool InHeader = false;  ///< between the word `function` and the "{" after its parentheses
    long Depth = 0;
    bool ParenthesisSeen = false;
    bool BracketInHeader = false;
  };
  static void Step(TState& State, ETokenKind Kind, std::string_view Content) {
    // Both checks in one walk: the balance of brackets and parentheses, and whether a brace
    // stands between the parentheses of a function header. The header check starts at the
    // word `function` and ends at the "{" that follows the header's parentheses; a "{" or "}"
    // inside the parentheses is the error. Mostly without branches: the check runs on every
    // token while the tokenizer makes them.
    TState& S = State;
    S.TokenAfterCloseTag |= S.AfterCloseTag;
    S.AfterCloseTag |= Kind == tkCloseTag;
    // The character of a one-character "char" or "cop" token, else 0.
    const bool one = Content.size() == 1 && (Kind == tkChar || Kind == tkCop);
    const char c = one ? Content[0] : 0;
    S.OpenBrackets += c == '{';
    S.CloseBrackets += c == '}';
    S.Parentheses += static_cast<long>(c == '(') - static_cast<long>(c == ')');
    if (!S.InHeader) {
      if (Content.size() == 8 && (Kind == tkWord || Kind == tkKeyword) && EqualsLower(Content, "function")) {
        S.InHeader = true;
        S.Depth = 0;
        S.ParenthesisSeen = false;
      }
    } else if (c == '(') {
      ++S.Depth;
      S.ParenthesisSeen = true;
    } else if (c == ')') {
      --S.Depth;
    } else if (c == '{' || c == '}') {
      if (S.Depth > 0)
        S.BracketInHeader = true;
      else if (S.ParenthesisSeen && c == '{')
        S.InHeader = false;
    }
  }
  static std::string Result(const TState& State);
};

}  // namespace vintrel
