/*
 * Implements the token list. Tokens live in raw blocks and their texts in chunks, both growing as
 * the list grows, while FItems holds pointers to the tokens in order, with a movable gap so that
 * batch merges can drop tokens without shifting the array each time. Each token records its
 * physical slot in Index, which MoveGapTo and PackItems keep up to date, so PosOf finds a token's
 * position in constant time. The cursor FIndex drives navigation, and each Merge method joins the
 * tokens after the cursor into the current token and removes them with PackItems. Kind names sit
 * in a process-wide table that grows under a lock.
 */
#include "analysis/TokenList.h"
#include "util/tavik_functions.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

namespace vintrel {

namespace {

/// True when the lower-cased text is a non-empty contiguous part of `set`.
bool OccursIn(std::string_view content, std::string_view set) {
  if (content.empty()) return false;
  // A single character is searched as one char; a longer text must appear as a contiguous run, so
  // `bc` is found in the set `abc` but `ac` is not.
  if (content.size() == 1) return set.find(tavik_lower_char(content[0])) != std::string_view::npos;
  return set.find(tavik_lower(content)) != std::string_view::npos;
}

const char* const kCrLf = "\r\n";

/// The names of the kinds: the tokenizer's kinds in the order of ETokenKind, then names
/// registered later. Entries are written once, under the lock, before their code is handed out.
struct TKindNames {
  // There are 256 slots because codes are uint8_t; nothing here frees the stored names.
  std::atomic<const std::string*> Names[256] = {};
  std::atomic<int> Count{0};
  std::mutex Lock;
  TKindNames() {
    static const char* const known[] = {
        "",       "char",      "word", "keyword", "var",      "number",         "sqstr",     "dqstr", "heredoc",
        "nowdoc", "doc_start", "cmt",  "doc",     "open_tag", "short_open_tag", "close_tag", "lop",   "cop",
        "aop",    "inc",       "dec",  "exp",     "ternary",  "operator",       "q_arrow",   "arrow", "double",
    };
    // The static_assert ties the name list to tkKindCount, so code i names the i-th kind of
    // ETokenKind.
    static_assert(sizeof(known) / sizeof(known[0]) == tkKindCount);
    for (const char* k : known) Names[Count++].store(new std::string(k));
  }
};

TKindNames& KindNames() {
  static TKindNames* names = new TKindNames();  // never destroyed: tokens may outlive statics
  return *names;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TTokenType

uint8_t TTokenType::CodeOf(std::string_view name) {
  TKindNames& k = KindNames();
  // A first scan takes no lock: Count is stored with release only after its name, so every slot
  // below an acquired Count already holds a pointer.
  int count = k.Count.load(std::memory_order_acquire);
  for (int i = 0; i < count; ++i)
    if (*k.Names[i].load(std::memory_order_acquire) == name) return static_cast<uint8_t>(i);
  // On a miss the scan runs again under the lock, because another thread may have added the same
  // name between the two scans; this keeps each name at one code.
  std::lock_guard<std::mutex> guard(k.Lock);
  count = k.Count.load(std::memory_order_acquire);
  for (int i = 0; i < count; ++i)
    if (*k.Names[i].load(std::memory_order_acquire) == name) return static_cast<uint8_t>(i);
  // 256 names use up the uint8_t code range.
  if (count >= 256) throw std::length_error("too many token kinds");
  k.Names[count].store(new std::string(name), std::memory_order_release);
  k.Count.store(count + 1, std::memory_order_release);
  return static_cast<uint8_t>(count);
}

// code must be below the number of registered names, since the slots above it hold no name yet.
const std::string& TTokenType::NameOf(uint8_t code) { return *KindNames().Names[code].load(std::memory_order_acquire); }

// ---------------------------------------------------------------------------------------------
// TTokenText

void TTokenText::Assign(std::string_view text) {
  // Sizes are kept as uint32_t, hence the limit.
  if (text.size() > UINT32_MAX) throw std::length_error("token text too long");
  if (text.empty()) {
    Release();
    // An empty text points at a literal, owns nothing and has room 0, so the next non-empty Assign
    // allocates.
    FData = "";
    FSize = FRoom = 0;
    return;
  }
  // memmove rather than memcpy, because text may overlap the own buffer.
  if (FRoom >= text.size()) {  // fits the own copy (Text may lie in it)
    std::memmove(const_cast<char*>(FData), text.data(), text.size());
    FSize = static_cast<uint32_t>(text.size());
    return;
  }
  // The new copy is made before Release, so text may still point into the old buffer while it is
  // copied.
  char* copy = new char[text.size()];
  std::memcpy(copy, text.data(), text.size());
  Release();
  FData = copy;
  FSize = FRoom = static_cast<uint32_t>(text.size());
}

TTokenText& TTokenText::append(std::string_view text) {
  if (text.empty()) return *this;
  const std::size_t size = std::size_t{FSize} + text.size();
  if (size > UINT32_MAX) throw std::length_error("token text too long");
  if (FRoom >= size) {  // Text may lie in the own copy: it is not moved
    std::memcpy(const_cast<char*>(FData) + FSize, text.data(), text.size());
    FSize = static_cast<uint32_t>(size);
    return *this;
  }
  // Room at least doubles, with 16 as the floor and UINT32_MAX as the cap. Example: 10 bytes with
  // room 10 plus 3 more gives max(13, 20, 16) = 20.
  const std::size_t room = std::min<std::size_t>(UINT32_MAX, std::max<std::size_t>({size, std::size_t{FRoom} * 2, 16}));
  char* copy = new char[room];
  if (FSize != 0) std::memcpy(copy, FData, FSize);
  std::memcpy(copy + FSize, text.data(), text.size());  // before the old copy goes
  Release();
  FData = copy;
  FSize = static_cast<uint32_t>(size);
  FRoom = static_cast<uint32_t>(room);
  return *this;
}

// ---------------------------------------------------------------------------------------------
// TToken

TToken::TToken(int32_t lineNr, std::string_view content, TTokenType tokenType, uint32_t charNr)
    : Type(tokenType), Content(content), LineNr(lineNr), CharNr(charNr) {}

// Each list overload of IsWord, IsKeyWord and IsChar is true when the single-item test matches any
// of the given contents; an empty list gives false.
bool TToken::IsWord(std::initializer_list<std::string_view> contents) const {
  return std::ranges::any_of(contents, [this](std::string_view c) { return IsWord(c); });
}

bool TToken::IsWord(const std::vector<std::string>& contents) const {
  return std::ranges::any_of(contents, [this](const std::string& c) { return IsWord(c); });
}

bool TToken::IsKeyWord(std::initializer_list<std::string_view> contents) const {
  return std::ranges::any_of(contents, [this](std::string_view c) { return IsKeyWord(c); });
}

bool TToken::IsKeyWord(const std::vector<std::string>& contents) const {
  return std::ranges::any_of(contents, [this](const std::string& c) { return IsKeyWord(c); });
}

bool TToken::IsChar(std::initializer_list<std::string_view> contents) const {
  return std::ranges::any_of(contents, [this](std::string_view c) { return IsChar(c); });
}

bool TToken::IsChar(const std::vector<std::string>& contents) const {
  return std::ranges::any_of(contents, [this](const std::string& c) { return IsChar(c); });
}

// The keywords `and` and `or` count as logical operators as well as tokens of kind lop.
bool TToken::IsLogicalOperator() const { return Type.Kind() == tkLop || IsKeyWord("and") || IsKeyWord("or"); }

std::string TToken::GetContent() const {
  // Quoted-string tokens hold their text without quotes after MergeQuotedString, so the matching
  // quotes are put back here.
  if (Type.Kind() == tkDqstr) return "\"" + Content + "\"";
  if (Type.Kind() == tkSqstr) return "'" + Content + "'";
  return Content;
}

// The clone copies only line, content, kind and char position.
std::unique_ptr<TToken> TToken::GetClone() const { return std::make_unique<TToken>(LineNr, Content, Type, CharNr); }

// ---------------------------------------------------------------------------------------------
// TTokenList: storage

TTokenList::~TTokenList() {
  // Tokens are destroyed first, before the text chunks that their contents may point into are
  // freed.
  FreeBlocks();
  FreeTexts();
}

const char* TTokenList::StoreTextSlow(std::string_view text) {
  // Chunks grow with the list (256 bytes up to 64 KiB); a longer text gets a chunk of its own
  // size.
  FTextChunk = std::min<std::size_t>(65536, std::max<std::size_t>(256, FTextChunk * 2));
  // Example: chunks of 256, 512, 1024 bytes and so on up to 65536; a text of 100000 bytes gets a
  // chunk of exactly that size, while FTextChunk stays at 65536.
  const std::size_t size = std::max(FTextChunk, text.size());
  // Reserving first means the push_back below cannot reallocate, so no failure can come after the
  // chunk is allocated.
  FTexts.reserve(FTexts.size() + 1);
  FTexts.push_back(std::make_unique_for_overwrite<char[]>(size));
  FTextNext = FTexts.back().get();
  FTextRoom = size;
  // StoreText runs again and now finds enough room, since the new chunk is at least as large as
  // the text.
  return StoreText(text);
}

void TTokenList::FreeTexts() {
  FTexts.clear();
  FTextNext = nullptr;
  FTextRoom = 0;
  FTextChunk = 0;
}

void TTokenList::FreeBlocks() {
  for (size_t b = 0; b < FBlocks.size(); ++b) {
    // Only the last block can be partly used, because a new block is made only when the previous
    // one is full; earlier blocks hold exactly their recorded size.
    const size_t used = b + 1 == FBlocks.size() ? FBlockUsed : FBlockSizes[b];
    TToken* data = FBlocks[b].get();
    // The blocks hold raw memory from operator new, so each constructed token is destroyed by
    // hand.
    for (size_t i = 0; i < used; ++i) data[i].~TToken();
  }
  FBlocks.clear();
  FBlockSizes.clear();
  FBlockUsed = FBlockSize = 0;
}

TToken* TTokenList::At(int32_t pos) const {
  Step();
  // Positions from the gap start on are shifted by the gap length to reach the physical slot.
  // Example: with the gap at slots 3 to 4, position 3 is slot 5.
  return FItems[static_cast<size_t>(pos < FGapStart ? pos : pos + GapLen())];
}

void TTokenList::GrowItems() {
  // Capacity doubles, with at least 16, whenever it is full, so the following push_back cannot
  // reallocate and fail after a token was made.
  if (FItems.size() == FItems.capacity()) FItems.reserve(std::max<size_t>(16, FItems.size() * 2));
}

TToken* TTokenList::NewToken(int32_t lineNr, const char* data, std::size_t size, TTokenType tokenType,
                             uint32_t charNr) {
  if (FBlocks.empty() || FBlockUsed == FBlockSize) {
    // Blocks grow with the list (64 up to 4096 tokens), so small lists stay small; a Reserve
    // hint makes one block of the announced size.
    size_t blockSize = std::min<size_t>(4096, std::max<size_t>(64, FItems.size() / 2));
    // A Reserve hint larger than the list raises the block to the number of tokens still
    // announced. Example: Reserve(10000) on an empty list makes one block of 10000 instead of 64.
    if (FBlockHint > FItems.size()) blockSize = std::max(blockSize, FBlockHint - FItems.size());
    FBlocks.reserve(FBlocks.size() + 1);
    FBlockSizes.reserve(FBlocks.size() + 1);
    FBlocks.emplace_back(static_cast<TToken*>(::operator new(blockSize * sizeof(TToken))));
    // Nothing below throws: the bookkeeping changes only once the block exists.
    FBlockSizes.push_back(blockSize);
    FBlockSize = blockSize;
    FBlockHint = 0;
    FBlockUsed = 0;
  }
  TToken* t = FBlocks.back().get() + FBlockUsed;
  // The token is default-constructed in place and then filled; the counter rises right after
  // construction, so FreeBlocks destroys exactly the tokens that exist.
  new (t) TToken();
  ++FBlockUsed;  // counted once constructed
  t->Type = tokenType;
  // The content is a view into data, so the caller must keep data alive; for AddToken, data lies
  // in a text chunk of this list.
  t->Content.SetView(data, size);
  t->LineNr = lineNr;
  t->CharNr = charNr;
  return t;
}

void TTokenList::Release(TToken* token) {
  // Tokens made in blocks are never in FAdopted, so for them this does nothing; a handed-over
  // clone is destroyed when its owning pointer is popped.
  if (!token || FAdopted.empty()) return;
  // Handed-over tokens are rare (clones added by callers); a removed one is searched from the
  // back, where recent additions are.
  for (size_t i = FAdopted.size(); i-- > 0;) {
    if (FAdopted[i].get() == token) {
      // Removal swaps with the last entry, because the order of FAdopted does not matter; it only
      // owns the tokens.
      FAdopted[i] = std::move(FAdopted.back());
      FAdopted.pop_back();
      return;
    }
  }
}

int32_t TTokenList::PosOf(const TToken* token) const {
  if (!token) return -1;
  // Index is the physical slot. The check that this slot holds this very token turns a token of
  // another list, or one whose slot has changed, into -1.
  const int32_t phys = token->Index;
  if (phys < 0 || static_cast<size_t>(phys) >= FItems.size()) return -1;
  if (FItems[static_cast<size_t>(phys)] != token) return -1;  // not a token of this list
  // Tokens behind the gap map back to their position by subtracting the gap length.
  return phys < FGapStart ? phys : phys - GapLen();
}

void TTokenList::MoveGapTo(int32_t pos) {
  const int32_t len = GapLen();
  if (len == 0) {
    // With no gap, the gap only jumps to pos and nothing has to move.
    FGapStart = FGapEnd = pos;
    return;
  }
  // Moving right, the token after the gap shifts into the gap's first slot and the gap slides one
  // step; each moved token's Index follows it.
  while (FGapStart < pos) {  // move the token behind the gap in front of it
    auto& slot = FItems[static_cast<size_t>(FGapStart)];
    slot = FItems[static_cast<size_t>(FGapEnd)];
    slot->Index = FGapStart;
    ++FGapStart;
    ++FGapEnd;
  }
  while (FGapStart > pos) {  // move the token in front of the gap behind it
    --FGapStart;
    --FGapEnd;
    auto& slot = FItems[static_cast<size_t>(FGapEnd)];
    slot = FItems[static_cast<size_t>(FGapStart)];
    slot->Index = FGapEnd;
  }
}

void TTokenList::Compact() {
  if (GapLen() == 0) return;
  // Moving the gap to the end turns it into trailing slots that resize drops. Example: 10 slots
  // with a 2-slot gap keep 8.
  MoveGapTo(Count());
  FItems.resize(static_cast<size_t>(FGapStart));
  FGapEnd = FGapStart;
}

void TTokenList::BeginUpdate() { ++FUpdateCount; }

void TTokenList::EndUpdate() {
  // Only the outermost EndUpdate compacts; a call while the count is already 0 does nothing.
  if (FUpdateCount > 0 && --FUpdateCount == 0) Compact();
}

int32_t TTokenList::Count() const { return static_cast<int32_t>(FItems.size()) - GapLen(); }

TToken* TTokenList::Add(std::unique_ptr<TToken> token) {
  if (!token) return nullptr;
  // A token from an earlier line than the last token clears FLinesSorted, which switches off the
  // binary search in GetLine.
  if (Count() > 0 && GetLast()->LineNr > token->LineNr) FLinesSorted = false;
  // FAdopted owns the handed-over token, while FItems keeps only the raw pointer.
  if (FAdopted.size() == FAdopted.capacity()) FAdopted.reserve(std::max<size_t>(16, FAdopted.size() * 2));
  token->Index = static_cast<int32_t>(FItems.size());
  FItems.push_back(token.get());
  FAdopted.push_back(std::move(token));
  // The cursor moves to the new last token, in both Add paths.
  FIndex = Count() - 1;
  return FItems.back();
}

TToken* TTokenList::Add(int32_t lineNr, std::string_view content, TTokenType tokenType, uint32_t charNr) {
  return AddToken(lineNr, content, tokenType, charNr);
}

TToken* TTokenList::AddToken(int32_t lineNr, std::string_view content, TTokenType tokenType, uint32_t charNr) {
  GrowItems();  // no token is made when the list cannot grow
  // The content is copied into the list's chunks, so the caller's text need not outlive the call.
  const char* data = StoreText(content);
  return AddView(lineNr, data, content.size(), tokenType, charNr);
}

TToken* TTokenList::AddView(int32_t lineNr, const char* data, std::size_t size, TTokenType tokenType, uint32_t charNr) {
  if (Count() > 0 && GetLast()->LineNr > lineNr) FLinesSorted = false;
  GrowItems();
  TToken* t = NewToken(lineNr, data, size, tokenType, charNr);
  t->Index = static_cast<int32_t>(FItems.size());
  FItems.push_back(t);
  FIndex = Count() - 1;
  return t;
}

void TTokenList::Reserve(int32_t count) {
  if (count <= 0) return;
  FItems.reserve(static_cast<size_t>(count));
  // The hint applies only when the next token needs a new block, and that block uses it up.
  if (FBlocks.empty() || FBlockUsed == FBlockSize) FBlockHint = static_cast<size_t>(count);
}

void TTokenList::Clear() {
  FItems.clear();
  // Adopted clones are destroyed here; the block tokens and then the texts follow.
  FAdopted.clear();
  FreeBlocks();
  FreeTexts();
  FBlockHint = 0;
  // An empty list counts as sorted by line.
  FLinesSorted = true;
  FIndex = 0;
  FGapStart = FGapEnd = 0;
}

// ---------------------------------------------------------------------------------------------
// TTokenList: navigation

TToken* TTokenList::First() {
  FIndex = 0;
  return Count() > 0 ? At(0) : nullptr;
}

TToken* TTokenList::Current() { return (FIndex >= 0 && FIndex < Count()) ? At(FIndex) : nullptr; }

TToken* TTokenList::NextOneSlow() {
  // A cursor at -1 steps onto the first token; a cursor lower than that, or one on the last token,
  // gives null without moving.
  if (FIndex + 1 >= Count() || FIndex + 1 < 0) return nullptr;
  ++FIndex;
  return At(FIndex);
}

TToken* TTokenList::NextSlow() {
  // With no gap, logical and physical positions agree, so the loop can read FItems directly.
  if (GapLen() == 0 && FIndex + 1 >= 0) {
    // The same walk as the NextRaw loop below, straight over the array.
    const int32_t cnt = Count();
    int32_t i = FIndex;
    while (i + 1 < cnt) {
      Step();
      TToken* t = FItems[static_cast<size_t>(++i)];
      if (!t->IsWhitespace()) {
        FIndex = i;
        return t;
      }
    }
    // When no token that is not whitespace follows, the cursor rests on the last token rather than
    // past it.
    FIndex = i;
    return nullptr;
  }
  TToken* t = NextRaw();
  while (t && t->IsWhitespace()) t = NextRaw();
  return t;
}

bool TTokenList::HasNext(std::string_view content) const {
  const int32_t p = FIndex + 1;
  // Compares the very next token, whitespace included, by exact content.
  return p >= 0 && p < Count() && At(p)->Content == content;
}

bool TTokenList::SetIndex(int32_t index) {
  if (index < 0 || index >= Count()) return false;
  FIndex = index;
  return true;
}

TToken* TTokenList::GetPrevSlow(const TToken* token) const {
  // A token of another list gives PosOf -1, and so the answer is null.
  const int32_t p = PosOf(token);
  return p > 0 ? At(p - 1) : nullptr;
}

TToken* TTokenList::GetNextSlow(const TToken* token) const {
  const int32_t p = PosOf(token);
  return (p >= 0 && p + 1 < Count()) ? At(p + 1) : nullptr;
}

TToken* TTokenList::GetPrevNotSpace(const TToken* token) const {
  for (int32_t q = PosOf(token) - 1; q >= 0; --q) {
    TToken* t = At(q);
    // Only single-space tokens are passed over; other whitespace tokens are returned.
    if (t->Content != " ") return t;
  }
  return nullptr;
}

TToken* TTokenList::TokenAt(int32_t index) const { return (index >= 0 && index < Count()) ? At(index) : nullptr; }

TToken* TTokenList::GetByIndex(int32_t index) const {
  if (index < 0 || index >= Count())
    throw std::out_of_range("token index " + std::to_string(index) + " outside the list");
  return At(index);
}

TToken* TTokenList::GetLast() const { return Count() > 0 ? At(Count() - 1) : nullptr; }

std::string TTokenList::GetLine(int32_t lineNr) const {
  std::string line;
  const int32_t cnt = Count();
  int32_t p = 0;
  if (FLinesSorted) {
    // Tokens in line order (always so for tokenizer output): the scan from the start would pass
    // over the earlier lines only, so start at the first token of the line.
    int32_t hi = cnt;
    while (p < hi) {
      const int32_t mid = p + (hi - p) / 2;
      if (At(mid)->LineNr < lineNr)
        p = mid + 1;
      else
        hi = mid;
    }
  }
  // The texts are joined with no separator; a line with no tokens gives an empty string.
  for (; p < cnt; ++p) {
    const TToken* t = At(p);
    if (t->LineNr > lineNr) break;
    if (t->LineNr == lineNr) line += t->Content;
  }
  return line;
}

// ---------------------------------------------------------------------------------------------
// TTokenList: merges

void TTokenList::Append(TToken& head, const TToken& part) { head.Content += part.Content; }

void TTokenList::PackItems(int32_t n) {
  if (n == 0) return;
  const int32_t cnt = Count();
  // The cursor must be on a token. n is an exclusive logical end, and the tokens from the one
  // after the cursor up to n are removed; n is clamped to the count.
  if (FIndex < 0 || FIndex >= cnt) return;
  if (n > cnt) n = cnt;
  const int32_t from = FIndex + 1;
  // When no token lies between the cursor and n, there is nothing to remove.
  if (n <= from) return;
  const int32_t k = n - from;
  // In batch mode the gap is moved to the cursor and widened over the removed slots, so a run of
  // merges at one place moves little; EndUpdate compacts at the end.
  if (FUpdateCount > 0) {
    MoveGapTo(from);
    for (int32_t i = 0; i < k; ++i) {
      // Handed-over clones are destroyed; block tokens stay in their block until the list is
      // cleared.
      Release(FItems[static_cast<size_t>(FGapEnd + i)]);
      FItems[static_cast<size_t>(FGapEnd + i)] = nullptr;
    }
    FGapEnd += k;
    return;
  }
  // Outside batch mode the gap is empty, so logical and physical positions agree.
  for (int32_t i = from; i < n; ++i) Release(FItems[static_cast<size_t>(i)]);
  FItems.erase(FItems.begin() + from, FItems.begin() + n);
  // The tokens after the erased range moved forward, so their Index is renumbered.
  for (size_t i = static_cast<size_t>(from); i < FItems.size(); ++i) FItems[i]->Index = static_cast<int32_t>(i);
  // The gap starts again, empty, at the end.
  FGapStart = FGapEnd = Count();
}

void TTokenList::MergeLine() {
  TToken* head = Current();
  if (!head) return;
  const int32_t cnt = Count();
  int32_t p = FIndex + 1;
  for (; p < cnt; ++p) {
    TToken* t = At(p);
    // Joins every following token of the head's line into the head, whitespace included.
    if (t->LineNr != head->LineNr) break;
    Append(*head, *t);
  }
  PackItems(p);
}

void TTokenList::MergeWord(std::string_view enabledChars, bool highBytes) {
  TToken* head = Current();
  if (!head) return;
  const int32_t cnt = Count();
  int32_t p = FIndex + 1;
  for (; p < cnt; ++p) {
    TToken* t = At(p);
    // With highBytes, a one-byte token from 0x80 up also joins, whatever enabledChars holds.
    const bool high = highBytes && t->Content.size() == 1 && static_cast<unsigned char>(t->Content[0]) >= 0x80;
    // Any other token joins only when its lower-cased text is found as a run inside enabledChars.
    // Example: with `abc_`, a token `bc` joins and a token `cb` stops the merge.
    if (t->LineNr != head->LineNr || !(high || OccursIn(t->Content, enabledChars))) break;
    Append(*head, *t);
  }
  PackItems(p);
}

void TTokenList::MergeDoc() {
  TToken* head = Current();
  if (!head) return;
  const int32_t cnt = Count();
  int32_t prevLine = head->LineNr;
  int32_t p = FIndex + 1;
  while (p < cnt) {
    TToken* t = At(p);
    // A change of line becomes a CRLF in the head's text before the token of the new line.
    if (t->LineNr != prevLine) head->Content += kCrLf;
    Append(*head, *t);
    prevLine = t->LineNr;
    ++p;
    // p - 2 is the token directly before t; it is at the latest the head.
    if (t->Content == "/" && At(p - 2)->Content == "*") break;
  }
  PackItems(p);
}

void TTokenList::MergeQuotedString(bool isDouble) {
  TToken* head = Current();
  if (!head) return;
  const char* quote = isDouble ? "\"" : "'";
  // The head's own text is dropped, so the result holds only what stands between the quotes;
  // GetContent adds the quotes back.
  head->Content.clear();
  const int32_t cnt = Count();
  int32_t prevLine = head->LineNr;
  int32_t p = FIndex + 1;
  while (p < cnt) {
    TToken* t = At(p);
    ++p;
    if (t->Content == quote) {
      // Count the backslash tokens directly before the quote, back to the head at most.
      int32_t slashes = 0;
      // Two backslash tokens before the quote leave it closing the string, while one escapes it
      // and keeps it as text.
      for (int32_t q = p - 2; q > FIndex; --q) {
        const TToken* b = At(q);
        if (b->Type.Kind() != tkChar || b->Content != "\\") break;
        ++slashes;
      }
      if (slashes % 2 == 0) break;  // the closing quote: removed, not appended
    }
    if (t->LineNr != prevLine) head->Content += kCrLf;
    Append(*head, *t);
    prevLine = t->LineNr;
  }
  // p is past the closing quote, so the quote is removed with the merged tokens; without a closing
  // quote, everything to the end is merged.
  PackItems(p);
}

void TTokenList::MergeHereDoc() {
  TToken* head = Current();
  if (!head) return;
  const int32_t cnt = Count();
  int32_t idPos = FIndex + 1;
  if (idPos >= cnt) return;
  // Spaces or tabs may stand between "<<<" and the identifier (`<<< EOT`).
  while (idPos + 1 < cnt && At(idPos)->IsWhitespace() && At(idPos + 1)->LineNr == head->LineNr) ++idPos;
  std::string identifier;
  const TToken* idTok = At(idPos);
  // A quoted identifier such as `<<<'EOT'` marks a nowdoc, and the identifier is then the token
  // after the quote.
  if (idTok->Content != "'" && idTok->Content != "\"") {
    identifier = idTok->Content;
  } else {
    head->Type = "nowdoc";
    if (idPos + 1 < cnt) identifier = At(idPos + 1)->Content;
  }
  head->Content.clear();
  // The identifier token at q closes the body when only whitespace stands before it on its line.
  auto firstOnLine = [&](int32_t q) {
    const int32_t line = At(q)->LineNr;
    for (int32_t b = q - 1; b >= 0 && At(b)->LineNr == line; --b)
      if (!At(b)->IsWhitespace()) return false;
    return true;
  };
  auto isTerminator = [](std::string_view c) { return c == ";" || c == "," || c == ")" || c == "."; };
  int32_t p = idPos + 1;
  for (; p < cnt; ++p) {
    TToken* t = At(p);
    // A line change becomes a CRLF before the first token of the new line.
    if (t->LineNr != At(p - 1)->LineNr) head->Content += kCrLf;
    const std::string_view c = t->Content;
    if (isTerminator(c)) {
      int32_t q = p - 1;
      while (q >= 0 && At(q)->Content == " ") --q;
      // A terminator after the identifier, past spaces, ends the body when that identifier starts
      // its line or stands at most one token after the opening one.
      if (q >= 0 && At(q)->Content == identifier && (q <= idPos + 1 || firstOnLine(q))) break;  // the terminator stays
      Append(*head, *t);
    } else if (c != identifier) {
      Append(*head, *t);
    } else if (p > idPos && firstOnLine(p)) {
      // The closing identifier; a terminator after it (past single spaces) ends the body there.
      int32_t q = p + 1;
      while (q < cnt && At(q)->Content == " ") ++q;
      // continue moves on without appending the identifier, so the terminator branch above closes
      // the body once it reaches the terminator.
      if (q < cnt && isTerminator(At(q)->Content)) continue;
      ++p;  // the identifier is removed with the body
      break;
    }
  }
  PackItems(p);
}

bool TTokenList::MergeAttribute() {
  TToken* head = Current();
  if (!head) return false;
  const int32_t cnt = Count();
  // The "]" that closes the first "[", passing over quoted text (a quote escaped by an odd
  // number of backslashes directly before it does not close).
  int32_t depth = 0;
  char quote = 0;
  int32_t close = -1;
  // depth starts at 0, so the first "[" found is the one whose "]" is wanted. Example: in
  // `[A([1])]` the last "]" closes it.
  for (int32_t p = FIndex + 1; p < cnt && close < 0; ++p) {
    const TToken* t = At(p);
    // Only one-character tokens matter here; a longer token is passed over whole.
    if (t->Content.size() != 1) continue;
    const char c = t->Content[0];
    if (quote != 0) {
      if (c != quote) continue;
      int32_t slashes = 0;
      for (int32_t q = p - 1; q > FIndex; --q) {
        const TToken* b = At(q);
        // A backslash counts only when it stands directly before the quote, on the same line and
        // in the column before, so a backslash with a space after it does not escape.
        if (b->Content != "\\" || b->LineNr != t->LineNr || b->CharNr + static_cast<uint32_t>(p - q) != t->CharNr)
          break;
        ++slashes;
      }
      if (slashes % 2 == 0) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '[') {
      ++depth;
    } else if (c == ']' && --depth == 0) {
      close = p;
    }
  }
  if (close < 0) return false;
  int32_t end = close + 1;
  int32_t rest = end;
  while (rest < cnt && At(rest)->LineNr == At(close)->LineNr && At(rest)->IsWhitespace()) ++rest;
  // When only whitespace follows the "]" up to the end of its line or of the list, that whitespace
  // is merged too; otherwise the merge stops at the "]".
  if (rest >= cnt || At(rest)->LineNr != At(close)->LineNr) end = rest;
  int32_t prevLine = head->LineNr;
  for (int32_t p = FIndex + 1; p < end; ++p) {
    TToken* t = At(p);
    if (t->LineNr != prevLine) head->Content += kCrLf;
    Append(*head, *t);
    prevLine = t->LineNr;
  }
  PackItems(end);
  // False only when no closing bracket is found, in which case the list is left unchanged.
  return true;
}

}  // namespace vintrel
