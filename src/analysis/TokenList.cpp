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

/// True when the lower-cased text is a non-empty contiguous part of `Set`.
bool OccursIn(std::string_view Content, std::string_view Set) {
  if (Content.empty()) return false;
  if (Content.size() == 1) return Set.find(tavik_lower_char(Content[0])) != std::string_view::npos;
  return Set.find(tavik_lower(Content)) != std::string_view::npos;
}

const char* const kCrLf = "\r\n";

/// The names of the kinds: the tokenizer's kinds in the order of ETokenKind, then names
/// registered later. Entries are written once, under the lock, before their code is handed out.
struct TKindNames {
  std::atomic<const std::string*> Names[256] = {};
  std::atomic<int> Count{0};
  std::mutex Lock;
  TKindNames() {
    static const char* const known[] = {
        "",       "char",      "word", "keyword", "var",      "number",         "sqstr",     "dqstr", "heredoc",
        "nowdoc", "doc_start", "cmt",  "doc",     "open_tag", "short_open_tag", "close_tag", "lop",   "cop",
        "aop",    "inc",       "dec",  "exp",     "ternary",  "operator",       "q_arrow",   "arrow", "double",
    };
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

uint8_t TTokenType::CodeOf(std::string_view Name) {
  TKindNames& k = KindNames();
  int count = k.Count.load(std::memory_order_acquire);
  for (int i = 0; i < count; ++i)
    if (*k.Names[i].load(std::memory_order_acquire) == Name) return static_cast<uint8_t>(i);
  std::lock_guard<std::mutex> guard(k.Lock);
  count = k.Count.load(std::memory_order_acquire);
  for (int i = 0; i < count; ++i)
    if (*k.Names[i].load(std::memory_order_acquire) == Name) return static_cast<uint8_t>(i);
  if (count >= 256) throw std::length_error("too many token kinds");
  k.Names[count].store(new std::string(Name), std::memory_order_release);
  k.Count.store(count + 1, std::memory_order_release);
  return static_cast<uint8_t>(count);
}

const std::string& TTokenType::NameOf(uint8_t Code) { return *KindNames().Names[Code].load(std::memory_order_acquire); }

// ---------------------------------------------------------------------------------------------
// TTokenText

void TTokenText::Assign(std::string_view Text) {
  if (Text.size() > UINT32_MAX) throw std::length_error("token text too long");
  if (Text.empty()) {
    Release();
    FData = "";
    FSize = FRoom = 0;
    return;
  }
  if (FRoom >= Text.size()) {  // fits the own copy (Text may lie in it)
    std::memmove(const_cast<char*>(FData), Text.data(), Text.size());
    FSize = static_cast<uint32_t>(Text.size());
    return;
  }
  char* copy = new char[Text.size()];
  std::memcpy(copy, Text.data(), Text.size());
  Release();
  FData = copy;
  FSize = FRoom = static_cast<uint32_t>(Text.size());
}

TTokenText& TTokenText::append(std::string_view Text) {
  if (Text.empty()) return *this;
  const std::size_t size = std::size_t{FSize} + Text.size();
  if (size > UINT32_MAX) throw std::length_error("token text too long");
  if (FRoom >= size) {  // Text may lie in the own copy: it is not moved
    std::memcpy(const_cast<char*>(FData) + FSize, Text.data(), Text.size());
    FSize = static_cast<uint32_t>(size);
    return *this;
  }
  const std::size_t room = std::min<std::size_t>(UINT32_MAX, std::max<std::size_t>({size, std::size_t{FRoom} * 2, 16}));
  char* copy = new char[room];
  if (FSize != 0) std::memcpy(copy, FData, FSize);
  std::memcpy(copy + FSize, Text.data(), Text.size());  // before the old copy goes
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

bool TToken::IsWord(std::initializer_list<std::string_view> Contents) const {
  return std::ranges::any_of(Contents, [this](std::string_view c) { return IsWord(c); });
}

bool TToken::IsWord(const std::vector<std::string>& Contents) const {
  return std::ranges::any_of(Contents, [this](const std::string& c) { return IsWord(c); });
}

bool TToken::IsKeyWord(std::initializer_list<std::string_view> Contents) const {
  return std::ranges::any_of(Contents, [this](std::string_view c) { return IsKeyWord(c); });
}

bool TToken::IsKeyWord(const std::vector<std::string>& Contents) const {
  return std::ranges::any_of(Contents, [this](const std::string& c) { return IsKeyWord(c); });
}

bool TToken::IsChar(std::initializer_list<std::string_view> Contents) const {
  return std::ranges::any_of(Contents, [this](std::string_view c) { return IsChar(c); });
}

bool TToken::IsChar(const std::vector<std::string>& Contents) const {
  return std::ranges::any_of(Contents, [this](const std::string& c) { return IsChar(c); });
}

bool TToken::IsLogicalOperator() const { return Type.Kind() == tkLop || IsKeyWord("and") || IsKeyWord("or"); }

std::string TToken::GetContent() const {
  if (Type.Kind() == tkDqstr) return "\"" + Content + "\"";
  if (Type.Kind() == tkSqstr) return "'" + Content + "'";
  return Content;
}

std::unique_ptr<TToken> TToken::GetClone() const { return std::make_unique<TToken>(LineNr, Content, Type, CharNr); }

// ---------------------------------------------------------------------------------------------
// TTokenList: storage

TTokenList::~TTokenList() {
  FreeBlocks();
  FreeTexts();
}

const char* TTokenList::StoreTextSlow(std::string_view Text) {
  // Chunks grow with the list (256 bytes up to 64 KiB); a longer text gets a chunk of its own
  // size.
  FTextChunk = std::min<std::size_t>(65536, std::max<std::size_t>(256, FTextChunk * 2));
  const std::size_t size = std::max(FTextChunk, Text.size());
  FTexts.reserve(FTexts.size() + 1);
  FTexts.push_back(std::make_unique_for_overwrite<char[]>(size));
  FTextNext = FTexts.back().get();
  FTextRoom = size;
  return StoreText(Text);
}

void TTokenList::FreeTexts() {
  FTexts.clear();
  FTextNext = nullptr;
  FTextRoom = 0;
  FTextChunk = 0;
}

void TTokenList::FreeBlocks() {
  for (size_t b = 0; b < FBlocks.size(); ++b) {
    const size_t used = b + 1 == FBlocks.size() ? FBlockUsed : FBlockSizes[b];
    TToken* data = FBlocks[b].get();
    for (size_t i = 0; i < used; ++i) data[i].~TToken();
  }
  FBlocks.clear();
  FBlockSizes.clear();
  FBlockUsed = FBlockSize = 0;
}

TToken* TTokenList::At(int32_t Pos) const {
  return FItems[static_cast<size_t>(Pos < FGapStart ? Pos : Pos + GapLen())];
}

void TTokenList::GrowItems() {
  if (FItems.size() == FItems.capacity()) FItems.reserve(std::max<size_t>(16, FItems.size() * 2));
}

TToken* TTokenList::NewToken(int32_t LineNr, const char* Data, std::size_t Size, TTokenType TokenType,
                             uint32_t CharNr) {
  if (FBlocks.empty() || FBlockUsed == FBlockSize) {
    // Blocks grow with the list (64 up to 4096 tokens), so small lists stay small; a Reserve
    // hint makes one block of the announced size.
    size_t size = std::min<size_t>(4096, std::max<size_t>(64, FItems.size() / 2));
    if (FBlockHint > FItems.size()) size = std::max(size, FBlockHint - FItems.size());
    FBlocks.reserve(FBlocks.size() + 1);
    FBlockSizes.reserve(FBlocks.size() + 1);
    FBlocks.emplace_back(static_cast<TToken*>(::operator new(size * sizeof(TToken))));
    // Nothing below throws: the bookkeeping changes only once the block exists.
    FBlockSizes.push_back(size);
    FBlockSize = size;
    FBlockHint = 0;
    FBlockUsed = 0;
  }
  TToken* t = FBlocks.back().get() + FBlockUsed;
  new (t) TToken();
  ++FBlockUsed;  // counted once constructed
  t->Type = TokenType;
  t->Content.SetView(Data, Size);
  t->LineNr = LineNr;
  t->CharNr = CharNr;
  return t;
}

void TTokenList::Release(TToken* Token) {
  if (!Token || FAdopted.empty()) return;
  // Handed-over tokens are rare (clones added by callers); a removed one is searched from the
  // back, where recent additions are.
  for (size_t i = FAdopted.size(); i-- > 0;) {
    if (FAdopted[i].get() == Token) {
      FAdopted[i] = std::move(FAdopted.back());
      FAdopted.pop_back();
      return;
    }
  }
}

int32_t TTokenList::PosOf(const TToken* Token) const {
  if (!Token) return -1;
  const int32_t phys = Token->Index;
  if (phys < 0 || static_cast<size_t>(phys) >= FItems.size()) return -1;
  if (FItems[static_cast<size_t>(phys)] != Token) return -1;  // not a token of this list
  return phys < FGapStart ? phys : phys - GapLen();
}

void TTokenList::MoveGapTo(int32_t Pos) {
  const int32_t len = GapLen();
  if (len == 0) {
    FGapStart = FGapEnd = Pos;
    return;
  }
  while (FGapStart < Pos) {  // move the token behind the gap in front of it
    auto& slot = FItems[static_cast<size_t>(FGapStart)];
    slot = FItems[static_cast<size_t>(FGapEnd)];
    slot->Index = FGapStart;
    ++FGapStart;
    ++FGapEnd;
  }
  while (FGapStart > Pos) {  // move the token in front of the gap behind it
    --FGapStart;
    --FGapEnd;
    auto& slot = FItems[static_cast<size_t>(FGapEnd)];
    slot = FItems[static_cast<size_t>(FGapStart)];
    slot->Index = FGapEnd;
  }
}

void TTokenList::Compact() {
  if (GapLen() == 0) return;
  MoveGapTo(Count());
  FItems.resize(static_cast<size_t>(FGapStart));
  FGapEnd = FGapStart;
}

void TTokenList::BeginUpdate() { ++FUpdateCount; }

void TTokenList::EndUpdate() {
  if (FUpdateCount > 0 && --FUpdateCount == 0) Compact();
}

int32_t TTokenList::Count() const { return static_cast<int32_t>(FItems.size()) - GapLen(); }

TToken* TTokenList::Add(std::unique_ptr<TToken> Token) {
  if (!Token) return nullptr;
  if (Count() > 0 && GetLast()->LineNr > Token->LineNr) FLinesSorted = false;
  if (FAdopted.size() == FAdopted.capacity()) FAdopted.reserve(std::max<size_t>(16, FAdopted.size() * 2));
  Token->Index = static_cast<int32_t>(FItems.size());
  FItems.push_back(Token.get());
  FAdopted.push_back(std::move(Token));
  FIndex = Count() - 1;
  return FItems.back();
}

TToken* TTokenList::Add(int32_t LineNr, std::string_view Content, TTokenType TokenType, uint32_t CharNr) {
  return AddToken(LineNr, Content, TokenType, CharNr);
}

TToken* TTokenList::AddToken(int32_t LineNr, std::string_view Content, TTokenType TokenType, uint32_t CharNr) {
  GrowItems();  // no token is made when the list cannot grow
  const char* data = StoreText(Content);
  return AddView(LineNr, data, Content.size(), TokenType, CharNr);
}

TToken* TTokenList::AddView(int32_t LineNr, const char* Data, std::size_t Size, TTokenType TokenType, uint32_t CharNr) {
  if (Count() > 0 && GetLast()->LineNr > LineNr) FLinesSorted = false;
  GrowItems();
  TToken* t = NewToken(LineNr, Data, Size, TokenType, CharNr);
  t->Index = static_cast<int32_t>(FItems.size());
  FItems.push_back(t);
  FIndex = Count() - 1;
  return t;
}

void TTokenList::Reserve(int32_t Count) {
  if (Count <= 0) return;
  FItems.reserve(static_cast<size_t>(Count));
  if (FBlocks.empty() || FBlockUsed == FBlockSize) FBlockHint = static_cast<size_t>(Count);
}

void TTokenList::Clear() {
  FItems.clear();
  FAdopted.clear();
  FreeBlocks();
  FreeTexts();
  FBlockHint = 0;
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
  if (FIndex + 1 >= Count() || FIndex + 1 < 0) return nullptr;
  ++FIndex;
  return At(FIndex);
}

TToken* TTokenList::NextSlow() {
  if (GapLen() == 0 && FIndex + 1 >= 0) {
    // The same walk as the _Next loop below, straight over the array.
    const int32_t cnt = Count();
    int32_t i = FIndex;
    while (i + 1 < cnt) {
      TToken* t = FItems[static_cast<size_t>(++i)];
      if (!t->IsWhitespace()) {
        FIndex = i;
        return t;
      }
    }
    FIndex = i;
    return nullptr;
  }
  TToken* t = _Next();
  while (t && t->IsWhitespace()) t = _Next();
  return t;
}

bool TTokenList::HasNext(std::string_view Content) const {
  const int32_t p = FIndex + 1;
  return p >= 0 && p < Count() && At(p)->Content == Content;
}

bool TTokenList::SetIndex(int32_t Index) {
  if (Index < 0 || Index >= Count()) return false;
  FIndex = Index;
  return true;
}

TToken* TTokenList::GetPrevSlow(const TToken* Token) const {
  const int32_t p = PosOf(Token);
  return p > 0 ? At(p - 1) : nullptr;
}

TToken* TTokenList::GetNextSlow(const TToken* Token) const {
  const int32_t p = PosOf(Token);
  return (p >= 0 && p + 1 < Count()) ? At(p + 1) : nullptr;
}

TToken* TTokenList::GetPrevNotSpace(const TToken* Token) const {
  for (int32_t q = PosOf(Token) - 1; q >= 0; --q) {
    TToken* t = At(q);
    if (t->Content != " ") return t;
  }
  return nullptr;
}

TToken* TTokenList::_GetToken(int32_t Index) const { return (Index >= 0 && Index < Count()) ? At(Index) : nullptr; }

TToken* TTokenList::GetByIndex(int32_t Index) const {
  if (Index < 0 || Index >= Count())
    throw std::out_of_range("token index " + std::to_string(Index) + " outside the list");
  return At(Index);
}

TToken* TTokenList::GetLast() const { return Count() > 0 ? At(Count() - 1) : nullptr; }

std::string TTokenList::GetLine(int32_t LineNr) const {
  std::string line;
  const int32_t cnt = Count();
  int32_t p = 0;
  if (FLinesSorted) {
    // Tokens in line order (always so for tokenizer output): the scan from the start would pass
    // over the earlier lines only, so start at the first token of the line.
    int32_t hi = cnt;
    while (p < hi) {
      const int32_t mid = p + (hi - p) / 2;
      if (At(mid)->LineNr < LineNr)
        p = mid + 1;
      else
        hi = mid;
    }
  }
  for (; p < cnt; ++p) {
    const TToken* t = At(p);
    if (t->LineNr > LineNr) break;
    if (t->LineNr == LineNr) line += t->Content;
  }
  return line;
}

// ---------------------------------------------------------------------------------------------
// TTokenList: merges

void TTokenList::Append(TToken& Head, const TToken& Part) { Head.Content += Part.Content; }

void TTokenList::PackItems(int32_t n) {
  if (n == 0) return;
  const int32_t cnt = Count();
  if (FIndex < 0 || FIndex >= cnt) return;
  if (n > cnt) n = cnt;
  const int32_t from = FIndex + 1;
  if (n <= from) return;
  const int32_t k = n - from;
  if (FUpdateCount > 0) {
    MoveGapTo(from);
    for (int32_t i = 0; i < k; ++i) {
      Release(FItems[static_cast<size_t>(FGapEnd + i)]);
      FItems[static_cast<size_t>(FGapEnd + i)] = nullptr;
    }
    FGapEnd += k;
    return;
  }
  // Outside batch mode the gap is empty, so logical and physical positions agree.
  for (int32_t i = from; i < n; ++i) Release(FItems[static_cast<size_t>(i)]);
  FItems.erase(FItems.begin() + from, FItems.begin() + n);
  for (size_t i = static_cast<size_t>(from); i < FItems.size(); ++i) FItems[i]->Index = static_cast<int32_t>(i);
  FGapStart = FGapEnd = Count();
}

void TTokenList::MergeLine() {
  TToken* head = Current();
  if (!head) return;
  const int32_t cnt = Count();
  int32_t p = FIndex + 1;
  for (; p < cnt; ++p) {
    TToken* t = At(p);
    if (t->LineNr != head->LineNr) break;
    Append(*head, *t);
  }
  PackItems(p);
}

void TTokenList::MergeWord(std::string_view EnabledChars) {
  TToken* head = Current();
  if (!head) return;
  const int32_t cnt = Count();
  int32_t p = FIndex + 1;
  for (; p < cnt; ++p) {
    TToken* t = At(p);
    if (t->LineNr != head->LineNr || !OccursIn(t->Content, EnabledChars)) break;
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
    if (t->LineNr != prevLine) head->Content += kCrLf;
    Append(*head, *t);
    prevLine = t->LineNr;
    ++p;
    // p - 2 is the token directly before t; it is at the latest the head.
    if (t->Content == "/" && At(p - 2)->Content == "*") break;
  }
  PackItems(p);
}

void TTokenList::MergeQuotedString(bool IsDouble) {
  TToken* head = Current();
  if (!head) return;
  const char* quote = IsDouble ? "\"" : "'";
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
    if (t->LineNr != At(p - 1)->LineNr) head->Content += kCrLf;
    const std::string_view c = t->Content;
    if (isTerminator(c)) {
      int32_t q = p - 1;
      while (q >= 0 && At(q)->Content == " ") --q;
      if (q >= 0 && At(q)->Content == identifier && (q <= idPos + 1 || firstOnLine(q))) break;  // the terminator stays
      Append(*head, *t);
    } else if (c != identifier) {
      Append(*head, *t);
    } else if (p > idPos && firstOnLine(p)) {
      // The closing identifier; a terminator after it (past single spaces) ends the body there.
      int32_t q = p + 1;
      while (q < cnt && At(q)->Content == " ") ++q;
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
  for (int32_t p = FIndex + 1; p < cnt && close < 0; ++p) {
    const TToken* t = At(p);
    if (t->Content.size() != 1) continue;
    const char c = t->Content[0];
    if (quote != 0) {
      if (c != quote) continue;
      int32_t slashes = 0;
      for (int32_t q = p - 1; q > FIndex; --q) {
        const TToken* b = At(q);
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
  if (rest >= cnt || At(rest)->LineNr != At(close)->LineNr) end = rest;
  int32_t prevLine = head->LineNr;
  for (int32_t p = FIndex + 1; p < end; ++p) {
    TToken* t = At(p);
    if (t->LineNr != prevLine) head->Content += kCrLf;
    Append(*head, *t);
    prevLine = t->LineNr;
  }
  PackItems(end);
  return true;
}

}  // namespace vintrel
