#include "analysis/PHPTokenListValidator.h"

#include "analysis/TokenList.h"

namespace vintrel {

namespace {

/// The character of a one-character "char" or "cop" token, else 0: `IsChar("{")` and the like
/// for the bracket characters (which have no case) in one test.
char BracketChar(ETokenKind Kind, std::string_view Content) {
  const bool one = Content.size() == 1 && (Kind == tkChar || Kind == tkCop);
  return one ? Content[0] : 0;
}

bool IsFunctionWord(ETokenKind Kind, std::string_view Content) {
  return (Kind == tkWord || Kind == tkKeyword) && EqualsLower(Content, "function");
}

}  // namespace

// Both checks in one walk: the balance of brackets and parentheses, and whether a brace stands
// between the parentheses of a function header. The header check starts at the word
// `function` and ends at the "{" that follows the header's parentheses; a "{" or "}" inside the
// parentheses is the error. The messages keep their order of precedence: a token after a close
// tag, then the counts, then the header check.
void TPHPTokenListValidator::Step(TState& S, ETokenKind Kind, std::string_view Content) {
  // Mostly without branches: the check runs on every token while the tokenizer makes them.
  S.TokenAfterCloseTag |= S.AfterCloseTag;
  S.AfterCloseTag |= Kind == tkCloseTag;
  const char c = BracketChar(Kind, Content);
  S.OpenBrackets += c == '{';
  S.CloseBrackets += c == '}';
  S.Parentheses += static_cast<long>(c == '(') - static_cast<long>(c == ')');
  if (!S.InHeader) {
    if (Content.size() == 8 && IsFunctionWord(Kind, Content)) {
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
    if (S.Depth > 0) S.BracketInHeader = true;
    else if (S.ParenthesisSeen && c == '{') S.InHeader = false;
  }
}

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
