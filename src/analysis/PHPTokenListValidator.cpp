#include "analysis/PHPTokenListValidator.h"

#include "analysis/TokenList.h"

namespace vintrel {

namespace {

/// The character of a one-character "char" or "cop" token, else 0: `IsChar("{")` and the like
/// for the bracket characters (which have no case) in one test.
char BracketChar(const TToken* t) {
  if (t->Content.size() != 1) return 0;
  const ETokenKind k = t->Type.Kind();
  return (k == tkChar || k == tkCop) ? t->Content[0] : 0;
}

}  // namespace

std::string TPHPTokenListValidator::Execute(TTokenList& TokenList) const {
  // One walk over the list (First, then Next: whitespace after the first token is passed over)
  // doing both checks: the balance of brackets and parentheses, and whether a brace stands
  // between the parentheses of a function header. The header check starts at the word
  // `function` and ends at the "{" that follows the header's parentheses; a "{" or "}" inside
  // the parentheses is the error. The messages keep their order of precedence: a token after
  // a close tag, then the counts, then the header check.
  long openBrackets = 0;
  long closeBrackets = 0;
  long parentheses = 0;
  bool afterCloseTag = false;
  bool inHeader = false;
  long depth = 0;
  bool parenthesisSeen = false;
  bool bracketInHeader = false;
  const int32_t count = TokenList.Count();
  for (int32_t i = 0; i < count; ++i) {
    const TToken* token = TokenList.GetByIndexUnchecked(i);
    if (i > 0 && token->IsWhitespace()) continue;
    if (afterCloseTag) return "close tag found before end of file";
    if (token->IsType(tkCloseTag)) afterCloseTag = true;
    const char c = BracketChar(token);
    if (c == '{') {
      ++openBrackets;
    } else if (c == '}') {
      ++closeBrackets;
    } else if (c == '(') {
      ++parentheses;
    } else if (c == ')') {
      --parentheses;
    }
    if (!inHeader) {
      if (token->IsWord("function")) {
        inHeader = true;
        depth = 0;
        parenthesisSeen = false;
      }
    } else if (c == '(') {
      ++depth;
      parenthesisSeen = true;
    } else if (c == ')') {
      --depth;
    } else if (c == '{' || c == '}') {
      if (depth > 0) bracketInHeader = true;
      else if (parenthesisSeen && c == '{') inHeader = false;
    }
  }
  if (openBrackets > closeBrackets) return "open brackets > closed brackets";
  if (openBrackets < closeBrackets) return "open brackets < closed brackets";
  if (parentheses != 0) return "Parentheses mismatch";
  if (bracketInHeader) return "bracket found";
  TokenList.SetIndex(count > 0 ? count - 1 : 0);
  return {};
}

}  // namespace vintrel
