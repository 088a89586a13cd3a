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
  static void Step(TState& State, ETokenKind Kind, std::string_view Content);
  static std::string Result(const TState& State);
};

}  // namespace vintrel
