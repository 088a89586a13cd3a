#pragma once
// Token model of the PHP analysis: TToken (one piece of source text with its kind and position)
// and TTokenList (the ordered list of tokens with a cursor, plus the merge operations the
// tokenizer uses to join character tokens into larger ones).
//
// Ownership and pointers
// ----------------------
// The list owns its tokens; every navigation operation returns a plain `TToken*` that stays
// owned by the list, and `nullptr` means "none" (no such token). A token lives at a fixed address
// from `Add` until the list is destroyed or a merge (`PackItems`) removes it, so callers may keep
// `TToken*` values across `Add`, cursor moves and merges of OTHER tokens. Tokens made by the list
// itself (`Add(LineNr, ...)`) live in blocks of the list and are freed with it or by `Clear`;
// tokens handed over with `Add(unique_ptr)` are freed when a merge removes them.
//
// Token texts
// -----------
// The list keeps the texts of the tokens it makes (`KeepText` keeps a whole source text, and
// `AppendView` makes tokens that view parts of it without a copy); such a token's `Content` is
// a view of that storage, valid as long as the token. Changing a token's text gives it its own
// copy; copying a text out of a token (a TTokenText, a std::string, a clone) copies the
// characters, so copies never depend on the list.
//
// Index invariant
// ---------------
// `Token->Index` equals the token's position in the list after every public operation outside
// batch mode. Between `BeginUpdate` and `EndUpdate` (the tokenizer runs each pass so) removals
// are collected in a gap just behind the cursor instead of shifting the tail at each merge: the
// positions seen through the list's operations (`Count`, `TokenAt`, `GetNext`, `GetPrev`,
// `HasNext`, the cursor, the merges) stay exact, only the `Index` fields of the tokens behind
// the gap lag until `EndUpdate` or `Compact` renumbers them. A whole pass thus costs time linear
// in the number of tokens, where shifting the tail at every merge would be quadratic.
//
// Text is bytes: one byte is one character; "lower case" means ASCII lower case.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iosfwd>
#include <ostream>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace vintrel {

/// Debug builds count the steps the token list and the parser's tables take (TTokenList::Steps,
/// TPHPCodeParser::IndexSteps), so that tests can hold an analysis to work linear in its tokens;
/// other builds count nothing.
#ifdef VINTREL_COUNT_TOKEN_STEPS
inline constexpr bool kCountTokenSteps = true;
#else
inline constexpr bool kCountTokenSteps = false;
#endif

/// True when `text` with ASCII letters lowered equals `lower` (given in lower case).
inline bool EqualsLower(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (size_t i = 0; i < lower.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

/// The token kinds the tokenizer makes, with their names in TTokenType. tkNone is the empty
/// name of a token that has no kind yet.
enum ETokenKind : uint8_t {
  tkNone,
  tkChar,
  tkWord,
  tkKeyword,
  tkVar,
  tkNumber,
  tkSqstr,
  tkDqstr,
  tkHeredoc,
  tkNowdoc,
  tkDocStart,
  tkCmt,
  tkDoc,
  tkOpenTag,
  tkShortOpenTag,
  tkCloseTag,
  tkLop,
  tkCop,
  tkAop,
  tkInc,
  tkDec,
  tkExp,
  tkTernary,
  tkOperator,
  tkQArrow,
  tkArrow,
  tkDouble,
  tkKindCount  ///< first code of other names (registered on first use)
};

/// A token's kind: reads and compares like the kind's name ("word", "keyword", ...) but is one
/// byte, so that tests of the kind cost no text comparison. A name that is not one of the
/// tokenizer's kinds gets its own code on first use (at most 255 names in all).
class TTokenType {
 public:
  TTokenType() = default;
  TTokenType(ETokenKind Kind) : FCode(Kind) {}                  // NOLINT: a kind is a type
  TTokenType(std::string_view Name) : FCode(CodeOf(Name)) {}    // NOLINT
  TTokenType(const char* Name) : FCode(CodeOf(Name)) {}         // NOLINT
  TTokenType(const std::string& Name) : FCode(CodeOf(Name)) {}  // NOLINT

  ETokenKind Kind() const { return static_cast<ETokenKind>(FCode); }
  /// The name; the reference stays valid for the life of the program.
  const std::string& str() const { return NameOf(FCode); }
  operator const std::string&() const { return str(); }  // NOLINT
  const char* c_str() const { return str().c_str(); }
  std::size_t size() const { return str().size(); }
  bool empty() const { return FCode == tkNone; }

  friend bool operator==(const TTokenType& a, const TTokenType& b) { return a.FCode == b.FCode; }
  friend bool operator==(const TTokenType& a, ETokenKind b) { return a.FCode == b; }
  friend bool operator==(const TTokenType& a, const char* b) { return a.str() == b; }
  friend bool operator==(const TTokenType& a, const std::string& b) { return a.str() == b; }
  friend bool operator==(const TTokenType& a, std::string_view b) { return a.str() == b; }
  friend std::string operator+(const TTokenType& a, const std::string& b) { return a.str() + b; }
  friend std::string operator+(const TTokenType& a, const char* b) { return a.str() + b; }
  friend std::string operator+(const std::string& a, const TTokenType& b) { return a + b.str(); }
  friend std::string operator+(const char* a, const TTokenType& b) { return a + b.str(); }
  friend std::ostream& operator<<(std::ostream& out, const TTokenType& t) { return out << t.str(); }

  /// The code of a name (registering a new one).
  static uint8_t CodeOf(std::string_view name);
  static const std::string& NameOf(uint8_t code);

 private:
  uint8_t FCode = tkNone;
};

/// The text of a token. Tokens that a list makes hold a view of text the list keeps (a copy
/// of the tokenized source or of a merged text); a token's text that is changed, or copied
/// out of its list, becomes the token's own copy. It reads like a string: it converts to
/// std::string_view and std::string, compares with texts, and can be assigned and appended to.
class TTokenText {
 public:
  TTokenText() = default;
  explicit TTokenText(std::string_view text) { Assign(text); }
  TTokenText(const TTokenText& other) { Assign(other.view()); }
  TTokenText(TTokenText&& other) noexcept { Take(other); }
  TTokenText& operator=(const TTokenText& other) {
    if (this != &other) Assign(other.view());
    return *this;
  }
  TTokenText& operator=(TTokenText&& other) noexcept {
    if (this != &other) {
      Release();
      Take(other);
    }
    return *this;
  }
  TTokenText& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }
  TTokenText& operator=(const std::string& text) { return *this = std::string_view(text); }
  TTokenText& operator=(const char* text) { return *this = std::string_view(text); }
  ~TTokenText() { Release(); }

  std::size_t size() const { return FSize; }
  std::size_t length() const { return FSize; }
  bool empty() const { return FSize == 0; }
  const char* data() const { return FData; }
  const char* begin() const { return FData; }
  const char* end() const { return FData + FSize; }
  char operator[](std::size_t i) const { return FData[i]; }
  char front() const { return FData[0]; }
  char back() const { return FData[FSize - 1]; }
  std::string_view view() const { return {FData, FSize}; }
  std::string str() const { return std::string(FData, FSize); }
  operator std::string_view() const { return view(); }  // NOLINT: reads like a string
  operator std::string() const { return str(); }        // NOLINT
  std::string_view substr(std::size_t pos, std::size_t count = std::string_view::npos) const {
    return view().substr(pos, count);
  }

  void assign(std::string_view text) { Assign(text); }
  void clear() { Assign({}); }
  TTokenText& append(std::string_view text);
  TTokenText& operator+=(std::string_view text) { return append(text); }
  TTokenText& operator+=(const std::string& text) { return append(text); }
  TTokenText& operator+=(const char* text) { return append(text); }
  TTokenText& operator+=(const TTokenText& text) { return append(text.view()); }
  TTokenText& operator+=(char c) { return append(std::string_view(&c, 1)); }

  friend bool operator==(const TTokenText& a, const TTokenText& b) { return a.view() == b.view(); }
  friend bool operator==(const TTokenText& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const TTokenText& a, const std::string& b) { return a.view() == b; }
  friend bool operator==(const TTokenText& a, const char* b) { return a.view() == b; }
  friend std::ostream& operator<<(std::ostream& out, const TTokenText& t) { return out << t.view(); }

 private:
  friend class TTokenList;
  /// Makes the text a view of text that outlives the token (the list's own storage).
  void SetView(const char* data, std::size_t size) {
    Release();
    FData = data;
    FSize = static_cast<uint32_t>(size);
    FRoom = 0;
  }
  void Assign(std::string_view text);
  void Release() {
    if (FRoom != 0) delete[] const_cast<char*>(FData);
  }
  /// Takes over Other's own copy, or copies a view.
  void Take(TTokenText& other) {
    if (other.FRoom != 0) {
      FData = other.FData;
      FSize = other.FSize;
      FRoom = other.FRoom;
      other.FData = "";
      other.FSize = other.FRoom = 0;
    } else {
      FData = "";
      FSize = FRoom = 0;
      Assign(other.view());
    }
  }

  const char* FData = "";
  uint32_t FSize = 0;
  uint32_t FRoom = 0;  ///< room of the token's own copy; 0 for a view
};

inline std::string operator+(const std::string& a, const TTokenText& b) { return std::string(a).append(b.view()); }
inline std::string operator+(std::string&& a, const TTokenText& b) { return std::move(a.append(b.view())); }
inline std::string operator+(const char* a, const TTokenText& b) { return std::string(a).append(b.view()); }
inline std::string operator+(const TTokenText& a, const std::string& b) { return a.str() + b; }
inline std::string operator+(const TTokenText& a, const char* b) { return a.str() + b; }
inline std::string operator+(const TTokenText& a, std::string_view b) { return a.str().append(b); }
inline std::string operator+(std::string_view a, const TTokenText& b) { return std::string(a).append(b.view()); }
inline std::string operator+(const TTokenText& a, const TTokenText& b) { return a.str().append(b.view()); }

class TToken {
 public:
  int32_t Index = 0;    ///< position in the list that holds it, from 0
  TTokenType Type;      ///< token kind: "char", "word", "keyword", "var", "number", "sqstr", ...
  TTokenText Content;   ///< token text (strings without their quotes)
  int32_t LineNr = 0;   ///< source line, from 1
  uint32_t CharNr = 0;  ///< character position within the line, from 1

  TToken() = default;
  TToken(int32_t lineNr, std::string_view content, TTokenType tokenType, uint32_t charNr);
  /// A token with all its fields.
  TToken(int32_t index, TTokenType tokenType, std::string_view content, int32_t lineNr, uint32_t charNr)
      : Index(index), Type(tokenType), Content(content), LineNr(lineNr), CharNr(charNr) {}
  /// A token with all its fields but the text (empty).
  TToken(int32_t index, TTokenType tokenType, int32_t lineNr, uint32_t charNr)
      : Index(index), Type(tokenType), LineNr(lineNr), CharNr(charNr) {}

  // Tests. `content` arguments are given in lower case and compared with the lower-cased token
  // content; an empty argument matches any content.
  /// kind "word" or "keyword"
  bool IsWord(std::string_view content = {}) const {
    const ETokenKind k = Type.Kind();
    return (k == tkWord || k == tkKeyword) && ContentIs(content);
  }
  bool IsWord(std::initializer_list<std::string_view> contents) const;
  bool IsWord(const std::vector<std::string>& contents) const;
  /// kind "keyword" and IsWord(Content)
  bool IsKeyWord(std::string_view content = {}) const { return Type.Kind() == tkKeyword && ContentIs(content); }
  bool IsKeyWord(std::initializer_list<std::string_view> contents) const;
  bool IsKeyWord(const std::vector<std::string>& contents) const;
  /// kind "char" or "cop"
  bool IsChar(std::string_view content = {}) const {
    const ETokenKind k = Type.Kind();
    return (k == tkChar || k == tkCop) && ContentIs(content);
  }
  bool IsChar(std::initializer_list<std::string_view> contents) const;
  bool IsChar(const std::vector<std::string>& contents) const;
  bool IsString() const { return Type.Kind() == tkDqstr || Type.Kind() == tkSqstr; }  ///< "dqstr" or "sqstr"
  bool IsNumber() const { return Type.Kind() == tkNumber; }                           ///< kind "number"
  /// kind "open_tag" or "short_open_tag"
  bool IsOpenTag() const { return Type.Kind() == tkOpenTag || Type.Kind() == tkShortOpenTag; }
  bool IsLogicalOperator() const;  ///< kind "lop", or the keyword "and" / "or"
  /// True when the lower-cased content equals `lower` (given in lower case); an empty `lower`
  /// matches anything.
  bool ContentIs(std::string_view lower) const { return lower.empty() || EqualsLower(Content, lower); }
  bool IsType(ETokenKind kind) const { return Type.Kind() == kind; }
  /// `Type == Kind` for a kind name.
  bool IsType(std::string_view kind) const { return Type == kind; }
  /// A whitespace token: kind "char" and the content holds only characters with code <= 32.
  bool IsWhitespace() const {
    if (!IsType(tkChar)) return false;
    for (char c : Content)
      if (static_cast<unsigned char>(c) > 32) return false;
    return true;
  }

  /// The content, with the quotes put back for "dqstr" and "sqstr" tokens.
  std::string GetContent() const;
  /// A new token with the same line, content, kind and position (Index 0 until it is added).
  std::unique_ptr<TToken> GetClone() const;
};

class TTokenList {
 public:
  TTokenList() = default;
  TTokenList(const TTokenList&) = delete;
  TTokenList& operator=(const TTokenList&) = delete;
  ~TTokenList();

  /// Appends the token (the list takes it over), sets its Index, moves the cursor to it and
  /// returns it.
  TToken* Add(std::unique_ptr<TToken> token);
  /// Creates and appends a token; same as Add(make_unique<TToken>(...)).
  TToken* Add(int32_t lineNr, std::string_view content, TTokenType tokenType, uint32_t charNr);
  /// The same as Add(LineNr, Content, TokenType, CharNr), copying the texts straight into the
  /// new token.
  TToken* AddToken(int32_t lineNr, std::string_view content, TTokenType tokenType, uint32_t charNr);
  /// The same as AddToken, quicker for the common case (room in the current block and in the
  /// array, no pending gap).
  TToken* AppendToken(int32_t lineNr, std::string_view content, TTokenType tokenType, uint32_t charNr) {
    return AppendView(lineNr, StoreText(content), content.size(), tokenType, charNr);
  }
  /// Keeps a copy of `text` for the life of the list's tokens (until Clear) and returns it:
  /// tokens made by AppendView may view any part of it.
  const char* KeepText(std::string_view text) { return StoreText(text); }
  /// AppendToken for a text that lies in what KeepText returned: the token views it, nothing
  /// is copied.
  TToken* AppendView(int32_t lineNr, const char* data, std::size_t size, TTokenType tokenType, uint32_t charNr) {
    if (FBlockUsed == FBlockSize || FItems.size() == FItems.capacity() || FGapStart != FGapEnd)
      return AddView(lineNr, data, size, tokenType, charNr);
    if (!FItems.empty() && FItems.back()->LineNr > lineNr) FLinesSorted = false;
    TToken* t = FBlocks.back().get() + FBlockUsed;
    new (t) TToken(static_cast<int32_t>(FItems.size()), tokenType, lineNr, charNr);
    t->Content.SetView(data, size);
    ++FBlockUsed;
    FItems.push_back(t);
    FIndex = t->Index;
    return t;
  }
  /// Makes room for `count` tokens in all (a hint; no observable effect).
  void Reserve(int32_t count);
  /// Removes and frees every token; the cursor goes to 0.
  void Clear();

  // Cursor navigation.
  TToken* First();    ///< cursor to 0; the token there (whitespace too) or none
  TToken* Current();  ///< the token at the cursor or none
  /// cursor + 1 and that token, whitespace included (known as `_Next` before; a leading
  /// underscore and capital is reserved in C++); at the last token: none, cursor unchanged
  TToken* NextRaw() {
    Step();
    const size_t p = static_cast<size_t>(FIndex) + 1;
    if (FGapStart == FGapEnd && FIndex >= -1 && p < FItems.size()) {
      FIndex = static_cast<int32_t>(p);
      return FItems[p];
    }
    return NextOneSlow();
  }
  /// NextRaw repeated while the reached token is whitespace; none at the end.
  TToken* Next() {
    Step();
    // Fast way for the common step: no pending gap and the next token is not whitespace.
    const size_t p = static_cast<size_t>(FIndex) + 1;
    if (FGapStart == FGapEnd && FIndex >= 0 && p < FItems.size() && !FItems[p]->IsWhitespace()) {
      ++FIndex;
      return FItems[p];
    }
    return NextSlow();
  }
  /// True when a token directly follows the cursor (whitespace counts) and its content equals
  /// `content` exactly (case-sensitive).
  bool HasNext(std::string_view content) const;
  int32_t GetIndex() const { return FIndex; }  ///< the cursor
  /// Moves the cursor to `index` when it lies in the list (returns false and leaves it otherwise).
  bool SetIndex(int32_t index);

  // Index-based navigation; none of these moves the cursor or skips whitespace.
  /// Neighbour before / after, or none (also for none and for a token of another list).
  TToken* GetPrev(const TToken* token) const {
    Step();
    // Fast way: no pending gap and the token is this list's.
    if (token && FGapStart == FGapEnd) {
      const size_t i = static_cast<size_t>(token->Index);
      if (i < FItems.size() && FItems[i] == token) return i > 0 ? FItems[i - 1] : nullptr;
    }
    return GetPrevSlow(token);
  }
  TToken* GetNext(const TToken* token) const {
    Step();
    if (token && FGapStart == FGapEnd) {
      const size_t i = static_cast<size_t>(token->Index);
      if (i < FItems.size() && FItems[i] == token) return i + 1 < FItems.size() ? FItems[i + 1] : nullptr;
    }
    return GetNextSlow(token);
  }
  /// Walks back from the token over tokens whose content is exactly " "; the first other token
  /// or none.
  TToken* GetPrevNotSpace(const TToken* token) const;
  /// The token at `index`, or none outside the list (known as `_GetToken` before).
  TToken* TokenAt(int32_t index) const;
  /// The token at Index; throws std::out_of_range for an index outside the list.
  TToken* GetByIndex(int32_t index) const;
  TToken* GetLast() const;  ///< the last token or none
  /// The tokens by position as one array, valid until the list changes; none while merges
  /// of batch mode leave a gap.
  TToken* const* ItemsWithoutGap() const { return FGapStart == FGapEnd ? FItems.data() : nullptr; }
  /// The token at a position known to lie in the list.
  TToken* GetByIndexUnchecked(int32_t index) const {
    Step();
    const size_t p = static_cast<size_t>(index < FGapStart ? index : index + (FGapEnd - FGapStart));
    return FItems[p];
  }
  /// Concatenated contents of the tokens of line `lineNr`, scanning from the start and stopping
  /// at the first token of a later line. When the tokens were added in line order (as the
  /// tokenizer and the block lists of the analysis do) the earlier lines are skipped by binary
  /// search; `LineNr` of a token is not meant to change after `Add`.
  std::string GetLine(int32_t lineNr) const;
  int32_t Count() const;

  // Merges. Each acts on the token at the cursor (the head), appends the content of following
  // tokens to it and removes those with PackItems; the cursor stays on the head. A merge that
  // reaches the end of the list takes in every remaining token; with no token at the cursor
  // nothing happens.

  /// Removes the tokens at positions cursor+1 .. n-1 (nothing when n is 0 or n <= cursor+1;
  /// n beyond the list counts as the list's end). Later tokens move up behind the head.
  void PackItems(int32_t n);
  /// Takes in every following token of the head's line (line comments).
  void MergeLine();
  /// Takes in following tokens of the head's line while their lower-cased content is a non-empty
  /// contiguous part of `enabledChars` (or, with `highBytes`, one byte from 0x80 to 0xff).
  void MergeWord(std::string_view enabledChars, bool highBytes = false);
  /// Block comment: takes in tokens up to and including a "/" directly after a "*" (the "*" of the
  /// opening "/*" counts); CR LF is put in once where the line changes.
  void MergeDoc();
  /// Quoted string: clears the head (the opening quote) and takes in the text up to the closing,
  /// unescaped quote, which is removed but not appended. A quote is escaped when an odd number of
  /// backslash "char" tokens stand directly before it.
  void MergeQuotedString(bool isDouble);
  /// Heredoc / nowdoc body from the "<<<" head up to its closing identifier: the first token
  /// equal to the identifier that stands first on its line. When the next token that is not a
  /// single space is a terminator (";", ",", ")" or "."), the body runs up to that terminator,
  /// which stays in the list; otherwise it ends at the identifier, and the token after it stays.
  void MergeHereDoc();
  /// Attribute `#[...]`: from the "#" head (a "[" right after it) up to the "]" that closes the
  /// first one, passing over quoted text; CR LF is put in once where the line changes. When only
  /// whitespace follows the "]" on its line, that is taken in too. Returns false, taking in
  /// nothing, when no "]" closes it.
  bool MergeAttribute();

  // Batch mode for a run of merges that walk forward (one tokenizer pass). Nestable.
  void BeginUpdate();
  void EndUpdate();
  /// Renumbers the tokens behind a pending gap now (no-op outside batch mode).
  void Compact();

  /// Tokens reached through the list's navigation so far (counted when kCountTokenSteps).
  std::uint64_t Steps() const { return FSteps; }

 private:
  // FItems holds the tokens physically; in batch mode the slots [FGapStart, FGapEnd) are an
  // empty gap (already freed tokens) that follows the cursor. Outside batch mode the gap is empty.
  std::vector<TToken*> FItems;
  /// Owners: the blocks of tokens made by Add(LineNr, ...) and the tokens handed over to Add.
  /// Raw storage for tokens; the first FBlockUsed of the last block (all of the earlier ones)
  /// hold constructed tokens.
  struct TBlockDeleter {
    void operator()(TToken* p) const { ::operator delete(static_cast<void*>(p)); }
  };
  std::vector<std::unique_ptr<TToken, TBlockDeleter>> FBlocks;
  std::vector<size_t> FBlockSizes;
  size_t FBlockUsed = 0;  ///< tokens constructed in FBlocks.back()
  size_t FBlockSize = 0;  ///< capacity of FBlocks.back()
  size_t FBlockHint = 0;  ///< list size announced by Reserve for the next block
  std::vector<std::unique_ptr<TToken>> FAdopted;
  int32_t FIndex = 0;  ///< the cursor (logical position)
  int32_t FGapStart = 0;
  int32_t FGapEnd = 0;
  int32_t FUpdateCount = 0;
  bool FLinesSorted = true;  ///< every token was added with a line >= the line of the one before
  mutable std::uint64_t FSteps = 0;

  void Step(std::uint64_t count = 1) const {
    if constexpr (kCountTokenSteps) FSteps += count;
  }

  int32_t GapLen() const { return FGapEnd - FGapStart; }
  TToken* NextSlow();     ///< Next in general
  TToken* NextOneSlow();  ///< NextRaw in general
  TToken* GetPrevSlow(const TToken* token) const;
  TToken* GetNextSlow(const TToken* token) const;
  TToken* At(int32_t pos) const;             ///< logical position -> token (no range check)
  int32_t PosOf(const TToken* token) const;  ///< logical position of a token of this list
  void MoveGapTo(int32_t pos);               ///< gap starts at logical position Pos afterwards
  void Append(TToken& head, const TToken& part);
  /// A new token in the list's blocks, viewing Data (kept by the list).
  TToken* NewToken(int32_t lineNr, const char* data, std::size_t size, TTokenType tokenType, uint32_t charNr);
  /// AddToken for a text the list keeps.
  TToken* AddView(int32_t lineNr, const char* data, std::size_t size, TTokenType tokenType, uint32_t charNr);
  /// The texts the list's tokens view: chunks filled from the front.
  std::vector<std::unique_ptr<char[]>> FTexts;
  char* FTextNext = nullptr;
  std::size_t FTextRoom = 0;
  std::size_t FTextChunk = 0;  ///< size of the last chunk
  /// A copy of Text in the list's storage.
  const char* StoreText(std::string_view text) {
    if (text.size() > FTextRoom) return StoreTextSlow(text);
    char* p = FTextNext;
    if (!text.empty()) std::memcpy(p, text.data(), text.size());
    FTextNext += text.size();
    FTextRoom -= text.size();
    return p;
  }
  const char* StoreTextSlow(std::string_view text);
  void FreeTexts();
  void FreeBlocks();
  void GrowItems();             ///< room for one more entry in FItems (amortised doubling)
  void Release(TToken* token);  ///< frees a removed token that was handed over to Add
};

}  // namespace vintrel
