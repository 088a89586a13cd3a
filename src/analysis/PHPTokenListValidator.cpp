#include "analysis/PHPTokenListValidator.h"

#include "analysis/TokenList.h"

namespace vintrel {

std::string TPHPTokenListValidator::Result(const TState& S) {
  if (S.TokenAfterCloseTag) return "close tag found before end of file";
  if (S.OpenBrackets > S.CloseBrackets) return "open brackets > closed brackets";
  if (S.OpenBrackets < S.CloseBrackets) return "open brackets < closed brackets";
  if (S.Parentheses != 0) return "Parentheses mismatch";
  if (S.BracketInHeader) return "bracket found";
  return {};
}

std::string TPHPTokenListValidator::Execute(TTokenList& TokenList) const {
  TState state;
  const int32_t count = TokenList.Count();
  for (int32_t i = 0; i < count; ++i) {
    const TToken* token = TokenList.GetByIndexUnchecked(i);
    if (i > 0 && token->IsWhitespace()) continue;
    Step(state, token->Type.Kind(), token->Content);
    if (state.TokenAfterCloseTag) break;
  }
  TokenList.SetIndex(count > 0 ? count - 1 : 0);
  return Result(state);
}

}  // namespace vintrel
