#pragma once
// Quick check of a token list for gross imbalance before it is parsed: tokens after a close
// tag, unbalanced braces or parentheses, braces inside a function's parameter list.
#include <string>
#include <string_view>

#include "analysis/TokenList.h"

namespace vintrel {

/// The reason of a file refused for code (or HTML) after a closing tag.
inline constexpr const char* kCloseTagBeforeEnd = "close tag found before end of file";

class TPHPTokenListValidator {
 public:
  /// Empty when the list passes, else the reason. Walks the list with its cursor (First/Next),
  /// so whitespace tokens are left out; braces and parentheses count only as "char" tokens.
  std::string Execute(TTokenList& tokenList) const;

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
  static void Step(TState& state, ETokenKind kind, std::string_view content) {
    // Both checks in one walk: the balance of brackets and parentheses, and whether a brace
    // stands between the parentheses of a function header. The header check starts at the
    // word `function` and ends at the "{" that follows the header's parentheses; a "{" or "}"
    // inside the parentheses is the error. Mostly without branches: the check runs on every
    // token while the tokenizer makes them.
    TState& s = state;
    s.TokenAfterCloseTag |= s.AfterCloseTag;
    s.AfterCloseTag |= kind == tkCloseTag;
    // The character of a one-character "char" or "cop" token, else 0.
    const bool one = content.size() == 1 && (kind == tkChar || kind == tkCop);
    const char c = one ? content[0] : 0;
    s.OpenBrackets += c == '{';
    s.CloseBrackets += c == '}';
    s.Parentheses += static_cast<long>(c == '(') - static_cast<long>(c == ')');
    if (!s.InHeader) {
      if (content.size() == 8 && (kind == tkWord || kind == tkKeyword) && EqualsLower(content, "function")) {
        s.InHeader = true;
        s.Depth = 0;
        s.ParenthesisSeen = false;
      }
    } else if (c == '(') {
      ++s.Depth;
      s.ParenthesisSeen = true;
    } else if (c == ')') {
      --s.Depth;
    } else if (c == '{' || c == '}') {
      if (s.Depth > 0)
        s.BracketInHeader = true;
      else if (s.ParenthesisSeen && c == '{')
        s.InHeader = false;
    }
  }
  static std::string Result(const TState& state);
};

}  // namespace vintrel
