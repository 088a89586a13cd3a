#pragma once
// Look-up tables of the PHP parser over one whitespace-free token list, built in one linear pass
// (token by token, also while the tokenizer makes the list) plus backward passes for the
// per-position answers and the memoised scans. They answer in constant time (or by bisection)
// what the parser's look-around routines would otherwise find by walking the list: matching
// brackets, the next statement end, the start of a statement, the sums of condition operators
// over a range, and the outcome of a call's argument scan or a return statement's walk from
// any token.
// Without them a hostile file (deeply nested calls, thousands of variables in one statement)
// would make those walks quadratic.
#include <algorithm>
#include <cstdint>
#include <string>
#include <span>
#include <vector>

#include "analysis/PHPTokenListValidator.h"
#include "analysis/TokenList.h"

namespace vintrel {

/// True for a "char" or "cop" token whose content is the single character `c`.
inline bool IsCharToken(const TToken* token, char c) {
  if (!token || token->Content.size() != 1 || token->Content[0] != c) return false;
  const ETokenKind k = token->Type.Kind();
  return k == tkChar || k == tkCop;
}

/// The first entry of the sorted array [First, First + Count) that is >= Value (Upper: >
/// Value), or First + Count. Without branches on the entries: the searches of the tables hit
/// unpredictable places, where a mispredicted branch per step costs more than the step.
template <bool Upper>
inline const int32_t* BoundIn(const int32_t* first, std::size_t count, int32_t value) {
  if (count == 0) return first;
  while (count > 1) {
    const std::size_t half = count / 2;
    const bool right = Upper ? first[half] <= value : first[half] < value;
    first = right ? first + half : first;
    count -= half;
  }
  return first + (Upper ? *first <= value : *first < value);
}
/// BoundIn over [From, End) of a vector.
template <bool Upper>
inline std::size_t BoundAt(const std::vector<int32_t>& list, std::size_t from, int32_t value) {
  return static_cast<std::size_t>(BoundIn<Upper>(list.data() + from, list.size() - from, value) - list.data());
}

class TPHPCodeParserIndex {
 public:
  /// Index value for "none".
  static constexpr int32_t None = -1;

  // Flags of a return statement's walk (ReturnFlags).
  enum : uint16_t {
    rfAssign = 1,
    rfNumerical = 2,
    rfString = 4,
    rfObjectCreate = 8,
    rfAnonymousFunction = 16,
    rfFunctionCall = 32,
    rfMethodCall = 64,
    rfExpression = 128,
  };

  /// Builds every table for `list` (whose tokens must not change while the tables are used).
  void Build(TTokenList& list);
  /// The same tables built while a list is filled (the tokenizer does this): Begin, then Add
  /// for every token as it is appended, in list order, then Finish with the complete list.
  void Begin();
  void Add(const TToken& token) { Add(token.Type.Kind(), token.Content, token.LineNr); }
  /// Add for a token of this kind, content and line.
  void Add(ETokenKind kind, std::string_view content, int32_t lineNr);
  void Finish(TTokenList& list);
  /// True when the tables were built for this list in its present state.
  bool IsBuiltFor(const TTokenList& list) const;

  int32_t Count() const { return FCount; }
  /// The character of the one-character "char" or "cop" token at i, else 0.
  char CharAt(int32_t i) const { return InList(i) ? FChar[static_cast<size_t>(i)] : 0; }
  /// True when the list holds a whitespace token (TToken::IsWhitespace).
  bool HasWhitespace() const { return FHasWhitespace; }
  TToken* At(int32_t i) const { return InList(i) ? FTokens[i] : nullptr; }
  /// Look-ups and tokens walked in the tables so far (counted when
  /// kCountTokenSteps).
  std::uint64_t Steps() const { return FSteps; }

  /// Tokens in [First, Last] that are neither "cmt" nor "doc".
  int32_t LogicTokens(int32_t first, int32_t last) const;
  /// Tokens in [First, Last] that are not "cmt".
  int32_t NonCommentTokens(int32_t first, int32_t last) const;

  // Every look-up answers None for an index outside the list.
  int32_t MatchParen(int32_t i) const { return MatchAt(i, '('); }  ///< ")" for the "(" at i
  int32_t MatchBrace(int32_t i) const { return MatchAt(i, '{'); }  ///< "}" for the "{" at i
  /// "]" for the "[" at i, pairing only within one statement part (between ";", "{", "}").
  int32_t MatchSquare(int32_t i) const { return MatchAt(i, '['); }
  /// The "(" or "[" of the ")" or "]" at i; None for any other token or an unmatched one.
  int32_t MatchBack(int32_t i) const {
    return InList(i) && (FChar[i] == ')' || FChar[i] == ']') ? FMatch[static_cast<size_t>(i)] : None;
  }
  int32_t NextBrace(int32_t i) const { return NextIn(FOpenBraces, i); }  ///< first "{" at >= i
  /// first ";", "{", "}" at >= i
  int32_t NextStop(int32_t i) const { return InList(i) ? FNextStop[static_cast<size_t>(i)] : None; }
  int32_t NextSemicolon(int32_t i) const { return NextIn(FSemicolons, i); }
  int32_t NextCreateStop(int32_t i) const { return NextIn(FCreateStops, i); }      ///< "(", ")", ";", ","
  int32_t NextArgumentStop(int32_t i) const { return NextIn(FArgumentStops, i); }  ///< ")", ","
  /// Nearest token at <= i that is "{", "}", ";" or an open tag.
  int32_t PrevStatementStop(int32_t i) const { return InList(i) ? FPrevStatementStop[static_cast<size_t>(i)] : None; }
  /// Nearest token at < i that is the keyword `do` or `while`.
  int32_t PrevDoOrWhile(int32_t i) const { return (i > 0 && i <= Count()) ? PrevIn(FDoOrWhile, i - 1) : None; }
  int32_t PrevBraceOrSemicolon(int32_t i) const { return PrevIn(FBraceOrSemicolon, i); }  ///< "{" or ";" at <= i
  int32_t PrevVar(int32_t i) const { return PrevIn(FVars, i); }                           ///< "var" at <= i
  /// Positions of the "var" tokens from First to Last, in order.
  std::span<const int32_t> VarsIn(int32_t first, int32_t last) const { return RangeIn(FVars, first, last); }
  /// Positions of the string tokens ("sqstr", "dqstr", "heredoc", "nowdoc") from First to Last.
  std::span<const int32_t> StringsIn(int32_t first, int32_t last) const { return RangeIn(FStrings, first, last); }
  int32_t PrevCloseParen(int32_t i) const { return PrevIn(FCloseParens, i); }  ///< ")" at <= i
  int32_t PrevOpenParen(int32_t i) const { return PrevIn(FOpenParens, i); }    ///< "(" at <= i
  /// First token of the run of tokens on the same line that holds i.
  int32_t LineRunStart(int32_t i) const;

  /// Sums of the condition rules over [First, Last].
  struct TConditionSums {
    int32_t Count = 0;
    int32_t Complexity = 0;
    bool HasAssign = false;
    bool HasNumericalExpression = false;
    bool HasStringExpression = false;
  };
  TConditionSums ConditionSums(int32_t first, int32_t last) const;

  /// Argument scan of the "(" at i: the ")" that ends it (None when the list ends first), and
  /// whether a "(" after a word or a closure occurs inside.
  int32_t CallClose(int32_t i) const { return IsChar(i, '(') ? FCallClose[i] : None; }
  bool CallHasFunctionCall(int32_t i) const { return IsChar(i, '(') && (FCallFlags[i] & 1); }
  /// The tokens from `first` up to `last` (not included) that compare, negate, join
  /// conditions or choose (see FComputingPrefix).
  int32_t ComputingOperatorsIn(int32_t first, int32_t last) const {
    if (first < 0) first = 0;
    if (last > Count()) last = Count();
    return last > first ? FComputingPrefix[static_cast<size_t>(last)] - FComputingPrefix[static_cast<size_t>(first)]
                        : 0;
  }
  /// True when token i is the `fn` of an arrow function (`fn (...) => ...`), not a member or
  /// function named fn.
  bool IsArrowFunctionAt(int32_t i) const;
  bool CallHasAnonymousFunction(int32_t i) const { return IsChar(i, '(') && (FCallFlags[i] & 2); }

  /// Walk of a return statement from token p on: the ";" or "}" that ends it, Count() when the
  /// list ends first, None when a jump finds no closing token; and the rf* flags gathered.
  int32_t ReturnStop(int32_t p) const;
  uint16_t ReturnFlags(int32_t p) const;

  /// The state the token-list check (TPHPTokenListValidator::Step) reaches over the list's
  /// tokens, worked out from the tables.
  void FillCheck(TPHPTokenListValidator::TState& state) const;

  /// Contents of the tokens [First, Last] joined, at most MaxLength characters.
  std::string Join(int32_t first, int32_t last, std::size_t maxLength) const;

 private:
  // Dense tables hold one entry per token; the other tables list the positions of the few
  // tokens of a kind, in order, and are searched by bisection.
  const TTokenList* FList = nullptr;
  const TToken* FFirstToken = nullptr;
  const TToken* FLastToken = nullptr;
  /// The tokens by position: the list's own array when it has no gap, else FTokenCopy.
  TToken* const* FTokens = nullptr;
  int32_t FCount = 0;
  std::vector<TToken*> FTokenCopy;
  std::vector<char> FChar;                     ///< the character of a one-character "char"/"cop" token, else 0
  std::vector<uint8_t> FMark;                  ///< kMark* bits of each token
  static constexpr uint8_t kMarkFunction = 1;  ///< the keyword `function`
  static constexpr uint8_t kMarkOpenTag = 2;   ///< an open tag
  std::vector<int32_t> FMatch;                 ///< partner of the "(", "{" or "[" at i (None elsewhere)
  std::vector<int32_t> FCallClose;             ///< valid at "(" only
  std::vector<uint8_t> FCallFlags;             ///< valid at "(" only
  std::vector<int32_t> FOpenBraces, FSemicolons, FCreateStops, FArgumentStops;
  std::vector<int32_t> FDoOrWhile, FBraceOrSemicolon, FVars, FCloseParens, FOpenParens;
  std::vector<int32_t> FStrings;     ///< "sqstr", "dqstr", "heredoc" and "nowdoc" tokens
  std::vector<int32_t> FLineStarts;  ///< first token of each line's run
  int32_t FPrevLine = 0;             ///< line of the token added last (Add)
  static bool IsStopChar(char c) { return c == ';' || c == '{' || c == '}'; }
  std::vector<int32_t> FOpenStack[3];   ///< open "(", "{", "[" while the tables are built
  ETokenKind FPrevKind = tkNone;        ///< kind of the token added last (Add)
  int32_t FCloseBraceCount = 0;         ///< "}" tokens
  int32_t FFirstCloseTag = None;        ///< the first "close_tag" token
  std::vector<int32_t> FFunctionWords;  ///< words and keywords `function` (any case)
  bool FHasWhitespace = false;
  int32_t FLastStatementStop = None;      ///< while adding: the last statement stop so far
  std::vector<int32_t> FComments;         ///< "cmt" tokens
  std::vector<int32_t> FCommentsAndDocs;  ///< "cmt" and "doc" tokens
  /// Tokens with a share in the condition sums, and the running sums up to each of them
  /// (entry k: the sums over the first k such tokens).
  struct TCondSums {
    int32_t Count = 0, Complexity = 0, Assign = 0, Numerical = 0, String = 0;
  };
  std::vector<int32_t> FCondPos;
  std::vector<TCondSums> FCondPrefix;
  /// Tokens with return-statement flags, and per flag bit the running counts.
  struct TReturnTokenCounts {
    int32_t Bit[8] = {};
  };
  std::vector<uint8_t> FReturnTokenFlags;  ///< the rf* flags of each token by itself
  /// Answers of NextStop and PrevStatementStop for every position (asked once per variable
  /// and per call).
  std::vector<int32_t> FNextStop, FPrevStatementStop;
  std::vector<int32_t> FReturnTokenPos;
  std::vector<TReturnTokenCounts> FReturnTokenPrefix;
  /// Tokens before i that compare, join conditions or choose (comparisons, "!", logical
  /// operators, "?", "?:", "??", `instanceof`): a dense prefix count.
  std::vector<int32_t> FComputingPrefix;
  /// Results of return walks, worked out on demand (kUnknown: not yet).
  static constexpr int32_t kUnknown = -2;
  mutable std::vector<int32_t> FReturnStop;
  mutable std::vector<uint16_t> FReturnFlags;
  struct TReturnStep {
    int32_t Pos;
    uint16_t Flags;
  };
  mutable std::vector<TReturnStep> FReturnChain;  ///< the steps of the walk being worked out

  mutable std::uint64_t FSteps = 0;
  void Step(std::uint64_t count = 1) const {
    if constexpr (kCountTokenSteps) FSteps += count;
  }
  bool InList(int32_t i) const {
    Step();
    return i >= 0 && i < Count();
  }
  bool IsChar(int32_t i, char c) const { return InList(i) && FChar[i] == c; }
  /// The listed positions in [first, last]; the caller walks them, so each counts as a step.
  std::span<const int32_t> RangeIn(const std::vector<int32_t>& list, int32_t first, int32_t last) const {
    const std::size_t from = BoundAt<false>(list, 0, first);
    const std::size_t to = BoundAt<true>(list, from, last);
    Step(1 + (to - from));
    return {list.data() + from, to - from};
  }
  int32_t MatchAt(int32_t i, char open) const { return IsChar(i, open) ? FMatch[i] : None; }
  /// First listed position >= i, or None.
  int32_t NextIn(const std::vector<int32_t>& list, int32_t i) const;
  /// Last listed position <= i, or None.
  int32_t PrevIn(const std::vector<int32_t>& list, int32_t i) const;
  /// Listed positions in [First, Last].
  static int32_t CountIn(const std::vector<int32_t>& list, int32_t first, int32_t last);
  uint16_t ReturnTokenRange(int32_t first, int32_t last) const;
  void BuildCallScans();
  /// Works out the return walk from p (and from every position it passes through).
  void WalkReturn(int32_t p) const;
};

/// The flags that one token sets in a return statement (rf* bits).
uint16_t ReturnTokenFlags(const TToken* token);

}  // namespace vintrel
