#pragma once
// The PHP tokenizer: turns the text of one PHP file into a TTokenList. It makes one "char" token
// per character and then runs five merge passes over the list (words and heredoc marks;
// comments, strings and heredocs; operators, tags, variables and numbers; keywords; negative
// numbers). The order of the passes and of the rules inside a pass decides the result.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "analysis/PHPTokenListValidator.h"
#include "analysis/TokenList.h"

namespace vintrel {

/// Fired once before the passes with the maximum of the progress (100).
using TPHPCodeTokenizerStartEvent = std::function<void(int32_t tokenCount)>;
/// Fired with a percentage 0..100 while the passes run.
using TPHPCodeTokenizerProgressEvent = std::function<void(int32_t tokenNumber)>;

class TPHPCompactTokenizer;
class TPHPCodeParserIndex;

class TPHPCodeTokenizer {
 public:
  TPHPCodeTokenizer();
  ~TPHPCodeTokenizer();
  TPHPCodeTokenizer(const TPHPCodeTokenizer&) = delete;
  TPHPCodeTokenizer& operator=(const TPHPCodeTokenizer&) = delete;

  /// Tokenizes `code` into `tokenList` (which the caller owns and passes empty; a list that is
  /// not empty is cleared first) and returns the number of source lines. Never fails:
  /// unbalanced input just gives another token list. Time is linear in the size of `code`.
  int32_t Execute(std::string_view code, TTokenList& tokenList);
  /// The five passes run directly on the TTokenList with its merge operations, one heap token
  /// per character at the start. Slow, but the plainest form of the rules: the yardstick the
  /// compact engine of Execute is tested against.
  int32_t ExecuteReference(std::string_view code, TTokenList& tokenList);
  /// The passes over a compact token array (TPHPCompactTokenizer); the same result.
  int32_t ExecuteCompact(std::string_view code, TTokenList& tokenList);
  /// Execute, leaving the whitespace tokens out of the list: for callers that only walk the
  /// list with First and Next (which pass over whitespace anyway, apart from a first token
  /// that nothing matches) and use neither positions nor neighbours.
  /// With `check`, the token-list check (TPHPTokenListValidator) of the resulting list is
  /// worked out on the way: TPHPTokenListValidator::Result(*Check) then equals its Execute.
  /// With `index`, the parser's look-up tables of the resulting list are built on the way
  /// (TPHPCodeParserIndex::Begin, Add, Finish).
  int32_t ExecuteWithoutWhitespace(std::string_view code, TTokenList& tokenList,
                                   TPHPTokenListValidator::TState* check = nullptr,
                                   TPHPCodeParserIndex* index = nullptr);

  /// When the token's content is `s1` and the token after the cursor is `s2`: the token gets the
  /// kind `typeName` and takes in the following characters of `s1 + s2` (MergeWord).
  void MergeChars(TToken* token, TTokenList& tokenList, const std::string& typeName, std::string_view s1,
                  std::string_view s2);
  /// The same for three characters; the third is the token two places after the cursor.
  void MergeChars(TToken* token, TTokenList& tokenList, const std::string& typeName, std::string_view s1,
                  std::string_view s2, std::string_view s3);
  /// True when the lower-cased content is a keyword and the token directly before it is not an
  /// "arrow" or "q_arrow" (a token without predecessor qualifies).
  bool IsKeyWord(const TTokenList& tokenList, const TToken* token) const;
  void TriggerOnProgress(int32_t loopNr, TTokenList& tokenList);
  /// The progress step of TriggerOnProgress for a cursor at `index` of a list of `count` tokens.
  void ReportProgress(int32_t loopNr, int32_t index, int32_t count);
  /// Resets the progress bookkeeping (start of a run).
  void ResetProgress() {
    FPrevPct = 0;
    FPrevLoopNr = 0;
  }

  /// The keyword list, in its fixed order.
  const std::vector<std::string>& KeyWordList() const { return FKeyWordList; }

  TPHPCodeTokenizerStartEvent FOnStart;        ///< optional
  TPHPCodeTokenizerProgressEvent FOnProgress;  ///< optional

 private:
  std::vector<std::string> FKeyWordList;
  std::unordered_set<std::string> FKeyWordSet;
  /// The compact engine, kept so that its buffers serve the next Execute too.
  std::unique_ptr<TPHPCompactTokenizer> FEngine;
  int32_t FPrevLoopNr = 0;
  int32_t FPrevPct = 0;

  /// The progress value for the step, or false when nothing is to be reported.
  bool ProgressValue(int32_t loopNr, int32_t index, int32_t count, int32_t& value);
  void AddCharTokens(std::string_view code, TTokenList& tokenList, int32_t& lineCount);
  void Pass1Words(TToken* token, TTokenList& tokenList);
  void Pass2CommentsAndStrings(TToken* token, TTokenList& tokenList);
  void Pass3Operators(TToken* token, TTokenList& tokenList);
  void Pass4KeyWords(TToken* token, TTokenList& tokenList);
  void Pass5NegativeNumbers(TToken* token, TTokenList& tokenList);
};

}  // namespace vintrel
