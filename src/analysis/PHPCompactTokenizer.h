#pragma once
// The working engine of TPHPCodeTokenizer::Execute. It runs the same five merge passes as the
// tokenizer's reference path (TPHPCodeTokenizer::ExecuteReference), with the same rules in the
// same order, but over a compact representation: a contiguous array of small token records
// whose content is a slice of the source text until a merge needs text that is not one (line
// breaks put into a comment or string, parts that are not neighbours in the source). Each pass
// copies the records from one array into the next and drops the tokens a merge takes in, so a
// pass is one linear sweep with no allocation per character. Only the final tokens become
// TToken objects of the caller's TTokenList.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/PHPCodeParserIndex.h"
#include "analysis/PHPTokenListValidator.h"
#include "analysis/TokenList.h"

namespace vintrel {

class TPHPCodeTokenizer;

class TPHPCompactTokenizer {
 public:
  /// Tokenizes `code` into `tokenList` (cleared first) and returns the number of source lines.
  /// `owner` receives the progress reports of the passes (may be null).
  /// With `skipWhitespace` the whitespace tokens (kind "char", only characters <= 32) are left
  /// out of `tokenList`.
  int32_t Execute(std::string_view code, TTokenList& tokenList, TPHPCodeTokenizer* owner, bool skipWhitespace = false);
  /// When set, every token that goes into the list is also given to this check (see
  /// TPHPTokenListValidator::Step), the way its Execute would meet them in the list.
  TPHPTokenListValidator::TState* TokenCheck = nullptr;
  /// When set (only with SkipWhitespace), the parser's look-up tables of the list are built
  /// while the tokens go into it.
  TPHPCodeParserIndex* FIndex = nullptr;

  using EKind = ETokenKind;
  /// A run of whitespace characters of one line, standing for one "char" token per character:
  /// only the direct front end (AddSourceTokens) makes them.
  static constexpr EKind kWsRun = static_cast<EKind>(255);

  /// A set of characters for MergeWord with a lookup table for single characters.
  struct TCharSet {
    std::string_view Text;
    bool Has[256];
    /// `highBytes`: the bytes 0x80 to 0xff belong to the set too (letters of PHP names).
    explicit TCharSet(std::string_view text, bool highBytes = false);
  };

 private:
  struct TTok {
    uint32_t Off;  ///< content = FCode[Off, Off + Len) when Str < 0
    uint32_t Len;
    int32_t Str;  ///< index into FPool when the content is not a slice of the source
    int32_t LineNr;
    uint32_t CharNr;
    EKind Kind;
    /// Whitespace left out between this record and the one before (only when whitespace is
    /// not kept as records, see FWsFlags): 0 none, 1 only spaces, 2 other whitespace too.
    uint8_t WsBefore = 0;
  };
  /// The front end keeps whitespace as WsBefore marks of the records instead of run records
  /// (for a list without whitespace tokens): every rule that needs neighbours treats a mark
  /// like the whitespace record it stands for.
  bool FWsFlags = false;

  std::string_view FCode;
  const char* FKeptCode = nullptr;  ///< the token list's copy of FCode (its tokens view it)
  /// Texts of records that are not slices of the source; the first FPoolUsed are in use. The
  /// strings stay (with their room) for the next file.
  std::vector<std::string> FPool;
  size_t FPoolUsed = 0;
  size_t FPoolHint = 0;  ///< room to give a new pool text (the size of the comment being read)
  /// A new pool text holding `text` (which must not lie in FPool); returns its index.
  int32_t NewPoolText(std::string_view text);
  void ClearPool();
  /// The records. During a pass the list is worked on in place: FIn[0, FDone) is the list up
  /// to and including the cursor (the head is last), FIn[FRead..] the list behind it; the
  /// records the merges take in lie between and are dropped.
  std::vector<TTok> FIn;
  size_t FDone = 0;
  size_t FRead = 0;
  static constexpr size_t kNone = static_cast<size_t>(-1);
  struct TLine {
    size_t From, To;  ///< the line's characters FCode[From, To)
    int32_t Nr;
    size_t Base;  ///< where the line's character positions are counted from
  };
  std::vector<TLine> FLines;  ///< the lines that hold text

  // The logical list during a pass is FIn[0, FDone) followed by FIn[FRead..]; the cursor is
  // the last record of the first part.
  int32_t Cursor() const { return static_cast<int32_t>(FDone) - 1; }
  int32_t Count() const { return static_cast<int32_t>(FDone + FIn.size() - FRead); }
  TTok& Head() { return FIn[FDone - 1]; }
  TTok& At(int32_t pos) {
    const size_t p = static_cast<size_t>(pos);
    return p < FDone ? FIn[p] : FIn[FRead + p - FDone];
  }
  TTok* GetToken(int32_t pos) { return (pos >= 0 && pos < Count()) ? &At(pos) : nullptr; }
  std::string_view Content(const TTok& t) const {
    return t.Str < 0 ? std::string_view(FCode.data() + t.Off, t.Len)
                     : std::string_view(FPool[static_cast<size_t>(t.Str)]);
  }
  std::string_view ContentAt(int32_t pos) {
    const TTok* t = GetToken(pos);
    return t ? Content(*t) : std::string_view();
  }
  /// True when the content is the single character `c`.
  bool Is1(const TTok& t, char c) const {
    if (t.Str < 0) return t.Len == 1 && FCode[t.Off] == c;
    const std::string& s = FPool[static_cast<size_t>(t.Str)];
    return s.size() == 1 && s[0] == c;
  }
  bool Is1At(int32_t pos, char c) {
    const TTok* t = GetToken(pos);
    return t && Is1(*t, c);
  }
  /// The record at Pos when nothing (not even left-out whitespace) stands between it and the
  /// one before, else none.
  TTok* Adjacent(int32_t pos) {
    TTok* t = GetToken(pos);
    return (t && t->WsBefore == 0) ? t : nullptr;
  }
  bool Is1Adjacent(int32_t pos, char c) {
    const TTok* t = Adjacent(pos);
    return t && Is1(*t, c);
  }
  bool IsChar(const TTok& t, std::string_view lowerArg) const;
  bool IsWord(const TTok& t, std::string_view lowerArg) const;
  static bool IsWhitespace(const TTok& t, std::string_view text);
  /// A whitespace run, or a "char" token of whitespace.
  bool IsWhitespaceRecord(const TTok& t) const {
    if (t.Kind == kWsRun) return true;
    if (t.Kind != tkChar) return false;
    if (t.Str < 0 && t.Len == 1) return static_cast<unsigned char>(FCode[t.Off]) <= 32;
    return IsWhitespace(t, Content(t));
  }
  bool OccursIn(const TTok& t, const TCharSet& set) const;

  void Append(TTok& head, const TTok& part);
  void AppendCrLf(TTok& head);
  void ClearContent(TTok& head) {
    head.Str = -1;
    head.Len = 0;
  }
  /// A stretch of the source waiting to be appended to a head.
  struct TRun {
    uint32_t Off = 0;
    uint32_t Len = 0;
  };
  void AppendToRun(TTok& head, TRun& run, const TTok& part);
  void FlushRun(TTok& head, TRun& run);
  /// Adds `part` to the run, after a line break when it starts a line other than `prevLine`
  /// (which then becomes its line).
  void AppendOnLine(TTok& head, TRun& run, const TTok& part, int32_t& prevLine);

  void PackItems(int32_t n);
  void MergeLine();
  void MergeWord(const TCharSet& set);
  void MergeDoc();
  void MergeQuotedString(bool isDouble);
  void MergeHereDoc();
  bool MergeAttribute();
  /// The front end's attribute `#[...]` at Pos: the position after it (with the whitespace
  /// that ends its line, when only that follows), or kNone when no "]" closes it.
  size_t AttributeEnd(size_t pos) const;
  /// Fills the last record with the text [Pos, End), "\r\n" in place of each line change
  /// (blank lines add nothing); LineNr and LineStart follow to End's line.
  void ScanLines(size_t pos, size_t end, int32_t& lineNr, size_t& lineStart);

  /// One pass: walks the list from the first token, skipping whitespace tokens after it, and
  /// applies `Pass` to each token reached (the head).
  template <void (TPHPCompactTokenizer::*Pass)()>
  void RunPass(int32_t loopNr, TPHPCodeTokenizer* reporter, size_t from = 0);
  void AddCharTokens(int32_t& lineCount);
  /// AddCharTokens and pass 1 in one sweep over the text from pos on (line lineNr, which starts
  /// at lineStart), appended to the records (the same tokens as the two in turn). lineHasText:
  /// that line holds text (its records before pos were made).
  void AddWordTokensFrom(size_t pos, int32_t lineNr, size_t lineStart, bool lineHasText, int32_t& lineCount);
  /// AddCharTokens and passes 1 and 2 in one sweep over the text, with whitespace as runs
  /// (kWsRun), or as marks with FWsFlags. At a heredoc mark ("<<<" where pass 2 would meet
  /// it) the rest of the text takes the general way: its records are made by
  /// AddWordTokensFrom from the end of the last record on, and FPass2From is set to the first
  /// of them (else it is kNone), where pass 2 is to start.
  void AddSourceTokens(int32_t& lineCount);
  size_t FPass2From = static_cast<size_t>(-1);
  /// The source position after the line break at `pos` and any blank lines after it: the
  /// start of the next line that holds text, or the end of the text. Counts the lines passed
  /// into `lineNr` and sets `lineStart` to the start of the last line counted.
  /// With TextStart, the position of the line's first character that is not whitespace goes
  /// there (when a text line is found).
  size_t NextTextLine(size_t pos, int32_t& lineNr, size_t& lineStart, size_t* textStart = nullptr) const;
  /// The character `k` places after the source position `pos` in the stream of the characters
  /// of text lines (line breaks and blank lines left out), or -1 past the end.
  int PeekText(size_t pos, int k) const;
  /// A block comment or quoted string from the head at `pos` (see MergeDoc and
  /// MergeQuotedString); returns the position after it and keeps the line bookkeeping.
  size_t ScanMultiLine(size_t pos, bool isString, char quote, int32_t& lineNr, size_t& lineStart);
  bool IsSpaces(const TTok& t) const;
  /// True when pass 3 could join a "-" that directly follows T with T.
  bool MayTakeInMinus(const TTok& t) const;
  /// The character of the token `k` places after the character token at `pos` of line
  /// FLines[LineIx] (tokens of later text lines follow), or -1 past the end.
  int PeekAhead(size_t lineIx, size_t pos, size_t k) const;
  void Pass1Words();
  void Pass2CommentsAndStrings();
  void Pass3Operators();
  void Pass4KeyWords();
  void Pass5NegativeNumbers();
  /// Passes 3 and 4 over the list and pass 5 while the final tokens go into `tokenList`, in
  /// one walk (the way without progress reports).
  void FinishInto(TTokenList& tokenList, bool skipWhitespace);
  /// Puts one final record into the list (a whitespace run as one token per character, or
  /// nothing with SkipWhitespace) and gives it to TokenCheck.
  void Emit(TTokenList& tokenList, const TTok& t, bool skipWhitespace);
  /// Puts a record whose text is a slice of the source into the list (viewing the list's copy
  /// of the source) and into FIndex.
  void EmitSlice(TTokenList& tokenList, const TTok& t) {
    const char* text = FKeptCode + t.Off;
    tokenList.AppendView(t.LineNr, text, t.Len, TTokenType(t.Kind), t.CharNr);
    if (FIndex) FIndex->Add(t.Kind, std::string_view(text, t.Len), t.LineNr);
  }
  bool FEmittedAny = false;
};

}  // namespace vintrel
