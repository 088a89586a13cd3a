/*
 * Runs the header's Step over a whole token list and turns the final state into Result's message,
 * where an empty string means the list passed.
 */
#include "analysis/PHPTokenListValidator.h"

#include "analysis/TokenList.h"

namespace vintrel {

std::string TPHPTokenListValidator::Result(const TState& s) {
  // The order of the checks decides which reason wins when several apply: text after a close tag
  // comes first and the brace in a header comes last.
  if (s.TokenAfterCloseTag) return kCloseTagBeforeEnd;
  if (s.OpenBrackets > s.CloseBrackets) return "open brackets > closed brackets";
  if (s.OpenBrackets < s.CloseBrackets) return "open brackets < closed brackets";
  if (s.Parentheses != 0) return "Parentheses mismatch";
  if (s.BracketInHeader) return "bracket found";
  return {};
}

std::string TPHPTokenListValidator::Execute(TTokenList& tokenList) const {
  TState state;
  const int32_t count = tokenList.Count();
  for (int32_t i = 0; i < count; ++i) {
    const TToken* token = tokenList.GetByIndexUnchecked(i);
    // Whitespace is skipped only from index 1 on, so a whitespace token at index 0 still reaches
    // Step.
    if (i > 0 && token->IsWhitespace()) continue;
    Step(state, token->Type.Kind(), token->Content);
    // Once a token follows the close tag the answer cannot change, so the walk stops there.
    if (state.TokenAfterCloseTag) break;
  }
  tokenList.SetIndex(count > 0 ? count - 1 : 0);
  return Result(state);
}

}  // namespace vintrel
