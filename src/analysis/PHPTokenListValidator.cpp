#include "analysis/PHPTokenListValidator.h"

#include "analysis/TokenList.h"

namespace vintrel {

std::string TPHPTokenListValidator::Execute(TTokenList& TokenList) const {
  long openBrackets = 0;
  long closeBrackets = 0;
  long parentheses = 0;
  bool afterCloseTag = false;
  for (TToken* token = TokenList.First(); token != nullptr; token = TokenList.Next()) {
    if (afterCloseTag) return "close tag found before end of file";
    if (token->IsType("close_tag")) afterCloseTag = true;
    if (token->IsChar("{")) {
      ++openBrackets;
    } else if (token->IsChar("}")) {
      ++closeBrackets;
    } else if (token->IsChar("(")) {
      ++parentheses;
    } else if (token->IsChar(")")) {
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
        if (token->IsChar("(")) {
          ++depth;
          parenthesisSeen = true;
        } else if (token->IsChar(")")) {
          --depth;
        } else if (token->IsChar("{") || token->IsChar("}")) {
          if (depth > 0) return "bracket found";
          if (parenthesisSeen && token->IsChar("{")) break;
        }
      }
      if (token == nullptr) break;
    }
    token = TokenList.Next();
  }
  return {};
}

}  // namespace vintrel
