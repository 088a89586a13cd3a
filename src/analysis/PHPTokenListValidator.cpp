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
  long openBrackets = 0;
  long closeBrackets = 0;
  long parentheses = 0;
  bool afterCloseTag = false;
  for (TToken* token = TokenList.First(); token != nullptr; token = TokenList.Next()) {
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
  }
  if (openBrackets > closeBrackets) return "open brackets > closed brackets";
  if (openBrackets < closeBrackets) return "open brackets < closed brackets";
  if (parentheses != 0) return "Parentheses mismatch";

  // A brace between the parentheses of a function header means the header is broken.
  TToken* token = TokenList.First();
  while (token != nullptr) {
    if (token->IsWord("function")) {
      long depth = 0;
      bool parenthesisSeen = false;
      while ((token = TokenList.Next()) != nullptr) {
        const char c = BracketChar(token);
        if (c == '(') {
          ++depth;
          parenthesisSeen = true;
        } else if (c == ')') {
          --depth;
        } else if (c == '{' || c == '}') {
          if (depth > 0) return "bracket found";
          if (parenthesisSeen && c == '{') break;
        }
      }
      if (token == nullptr) break;
    }
    token = TokenList.Next();
  }
  return {};
}

}  // namespace vintrel
