#pragma once
// Quick check of a token list for gross imbalance before it is parsed: tokens after a close
// tag, unbalanced braces or parentheses, braces inside a function's parameter list.
#include <string>

namespace vintrel {

class TTokenList;

class TPHPTokenListValidator {
 public:
  /// Empty when the list passes, else the reason. Walks the list with its cursor (First/Next),
  /// so whitespace tokens are left out; braces and parentheses count only as "char" tokens.
  std::string Execute(TTokenList& TokenList) const;
};

}  // namespace vintrel
