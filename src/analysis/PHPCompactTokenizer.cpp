#include "analysis/PHPCompactTokenizer.h"
#include "util/tavik_functions.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "analysis/PHPCodeTokenizer.h"

namespace vintrel {

namespace {

/// True when `a` followed by `b` spells `lit`.
bool PairIs(std::string_view a, std::string_view b, std::string_view lit) {
  return a.size() + b.size() == lit.size() && lit.substr(0, a.size()) == a && lit.substr(a.size()) == b;
}

using TSet = TPHPCompactTokenizer::TCharSet;

// Character sets of the merge rules (the same texts as the reference passes use).
const TSet kSetWordStart("abcdefghijklmnopqrstuvwxyz_", true);
const TSet kSetWordChars("abcdefghijklmnopqrtsuvwxyz_0123456789", true);
const TSet kSetDigits("0123456789");
const TSet kSetNumberChars("0123456789.");
const TSet kSetDocStart("<<<");
const TSet kSetOpenTag("<?php");
const TSet kSetShortOpenTag("<?");
const TSet kSetCloseTag("?>");

struct TOperatorRule {
  ETokenKind Kind;
  std::string_view s1, s2, s3;  // s3 empty for two-character rules
  TSet Set;                     // s1 + s2 (+ s3)
};

const TOperatorRule kRules[] = {
    {tkLop, "&", "&", "", TSet("&&")},      {tkLop, "|", "|", "", TSet("||")},
    {tkCop, "=", "=", "", TSet("==")},      {tkCop, "!", "=", "", TSet("!=")},
    {tkCop, ">", "=", "", TSet(">=")},      {tkCop, "<", "=", "", TSet("<=")},
    {tkCop, "<", ">", "", TSet("<>")},      {tkAop, "+", "=", "", TSet("+=")},
    {tkAop, "-", "=", "", TSet("-=")},      {tkAop, "*", "=", "", TSet("*=")},
    {tkAop, "/", "=", "", TSet("/=")},      {tkAop, "%", "=", "", TSet("%=")},
    {tkAop, ".", "=", "", TSet(".=")},      {tkInc, "+", "+", "", TSet("++")},
    {tkDec, "-", "-", "", TSet("--")},      {tkExp, "*", "*", "", TSet("**")},
    {tkTernary, "?", ":", "", TSet("?:")},  {tkOperator, "?", "?", "", TSet("??")},
    {tkQArrow, "?", "-", ">", TSet("?->")}, {tkArrow, "-", ">", "", TSet("->")},
    {tkDouble, ":", ":", "", TSet("::")},
};

/// First characters of the operator rules: a token whose content starts otherwise skips them.
/// The rules of each first character, in their order (at most 4 share one).
struct TRuleStarts {
  bool Has[256] = {};
  uint8_t Count[256] = {};
  uint8_t Rules[256][4] = {};
  TRuleStarts() {
    for (size_t k = 0; k < std::size(kRules); ++k) {
      const unsigned char c = static_cast<unsigned char>(kRules[k].s1[0]);
      Has[c] = true;
      Rules[c][Count[c]++] = static_cast<uint8_t>(k);
    }
  }
};
const TRuleStarts kRuleStarts;

/// Every character of the operator rules.
struct TOperatorChars {
  bool Has[256] = {};
  TOperatorChars() {
    for (const TOperatorRule& r : kRules)
      for (std::string_view part : {r.s1, r.s2, r.s3})
        for (char c : part) Has[static_cast<unsigned char>(c)] = true;
  }
};
const TOperatorChars kOperatorChars;

/// Characters that can start something in pass 3 as a one-character head: the operator rules,
/// "<" and "?" of the tags, "$" of variables, and digits.
struct TPass3Starts {
  bool Has[256] = {};
  TPass3Starts() {
    for (int c = 0; c < 256; ++c) Has[c] = kRuleStarts.Has[c];
    for (unsigned char c : std::string_view("<?$0123456789")) Has[c] = true;
  }
};
const TPass3Starts kPass3Starts;

/// The keywords by length and first letter, for a lookup of a word of up to 15 characters.
/// A word is compared as two 8-byte blocks with every byte's bit 0x20 set on both sides:
/// for the characters of words (letters, digits and "_") that is a comparison without case.
struct TKeyWordTable {
  struct TKey {
    uint64_t Lo = 0, Hi = 0;
  };
  std::vector<TKey> Buckets[16][27];
  TKeyWordTable() {
    TPHPCodeTokenizer tokenizer;
    for (const std::string& w : tokenizer.KeyWordList()) {
      if (w.size() >= 16 || Slot(w[0]) < 0) continue;
      char padded[16] = {};
      std::memcpy(padded, w.data(), w.size());
      Buckets[w.size()][Slot(w[0])].push_back(Fold(padded, w.size()));
    }
  }
  static int Slot(char c) {
    c = tavik_lower_char(c);
    return c == '_' ? 26 : (c >= 'a' && c <= 'z') ? c - 'a' : -1;
  }
  /// The first k bytes of a block (k from 0 to 8).
  static uint64_t Bytes(size_t k) { return k >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * k)) - 1; }
  /// The key of the n characters at p (16 bytes at p may be read).
  static TKey Fold(const char* p, size_t n) {
    constexpr uint64_t kCase = 0x2020202020202020ull;
    TKey k;
    std::memcpy(&k.Lo, p, 8);
    std::memcpy(&k.Hi, p + 8, 8);
    k.Lo = (k.Lo | kCase) & Bytes(n);
    k.Hi = (k.Hi | kCase) & Bytes(n > 8 ? n - 8 : 0);
    return k;
  }
  /// True when the word (made of word characters) is a keyword. `room`: 16 bytes may be read
  /// from the word's start.
  bool HasWord(std::string_view word, bool room) const {
    const size_t n = word.size();
    if (n == 0 || n >= 16) return false;
    const int slot = Slot(word[0]);
    if (slot < 0) return false;
    const std::vector<TKey>& bucket = Buckets[n][slot];
    if (bucket.empty()) return false;
    TKey key;
    if (room) {
      key = Fold(word.data(), n);
    } else {
      char padded[16] = {};
      for (size_t i = 0; i < n; ++i) padded[i] = word[i];
      key = Fold(padded, n);
    }
    for (const TKey& k : bucket)
      if (k.Lo == key.Lo && k.Hi == key.Hi) return true;
    return false;
  }
};

const TKeyWordTable& KeyWords() {
  static const TKeyWordTable table;
  return table;
}

}  // namespace

TPHPCompactTokenizer::TCharSet::TCharSet(std::string_view setText, bool highBytes) : Text(setText) {
  for (int c = 0; c < 256; ++c)
    Has[c] = (highBytes && c >= 0x80) || setText.find(tavik_lower_char(static_cast<char>(c))) != std::string_view::npos;
}

// ---------------------------------------------------------------------------------------------
// Token tests (the same as TToken's)

bool TPHPCompactTokenizer::IsChar(const TTok& t, std::string_view lowerArg) const {
  return (t.Kind == tkChar || t.Kind == tkCop) && (lowerArg.empty() || EqualsLower(Content(t), lowerArg));
}

bool TPHPCompactTokenizer::IsWord(const TTok& t, std::string_view lowerArg) const {
  return (t.Kind == tkWord || t.Kind == tkKeyword) && (lowerArg.empty() || EqualsLower(Content(t), lowerArg));
}

bool TPHPCompactTokenizer::IsWhitespace(const TTok& t, std::string_view text) {
  if (t.Kind != tkChar) return false;
  for (char c : text)
    if (static_cast<unsigned char>(c) > 32) return false;
  return true;
}

bool TPHPCompactTokenizer::OccursIn(const TTok& t, const TCharSet& set) const {
  if (t.Str < 0 && t.Len == 1) return set.Has[static_cast<unsigned char>(FCode[t.Off])];
  const std::string_view c = Content(t);
  if (c.empty()) return false;
  if (c.size() == 1) return set.Has[static_cast<unsigned char>(c[0])];
  if (c.size() > set.Text.size()) return false;  // a longer text is never a part of the set
  char buf[64];
  for (size_t i = 0; i < c.size(); ++i) buf[i] = tavik_lower_char(c[i]);
  return set.Text.find(std::string_view(buf, c.size())) != std::string_view::npos;
}

// ---------------------------------------------------------------------------------------------
// Content of merged tokens: a slice of the source as long as the parts are neighbours there.

void TPHPCompactTokenizer::Append(TTok& head, const TTok& part) {
  if (head.Str < 0 && part.Str < 0) {
    if (part.Len == 0) return;
    if (head.Len == 0) {
      head.Off = part.Off;
      head.Len = part.Len;
      return;
    }
    if (head.Off + head.Len == part.Off) {
      head.Len += part.Len;
      return;
    }
  }
  if (head.Str >= 0) {
    if (part.Str >= 0 && part.Str == head.Str) {  // never the case; kept safe for self-append
      std::string copy = FPool[static_cast<size_t>(part.Str)];
      FPool[static_cast<size_t>(head.Str)] += copy;
    } else {
      FPool[static_cast<size_t>(head.Str)] += Content(part);
    }
    return;
  }
  const int32_t text = NewPoolText(Content(head));    // the head is a slice of the source here
  FPool[static_cast<size_t>(text)] += Content(part);  // read after FPool may have grown
  head.Str = text;
}

int32_t TPHPCompactTokenizer::NewPoolText(std::string_view text) {
  if (FPoolUsed == FPool.size()) FPool.emplace_back();
  std::string& s = FPool[FPoolUsed];
  s.clear();  // keeps its room
  s.reserve(std::max(FPoolHint, text.size() + 16));
  s.append(text);
  return static_cast<int32_t>(FPoolUsed++);
}

void TPHPCompactTokenizer::ClearPool() {
  FPoolUsed = 0;
  FPoolHint = 0;
  size_t room = 0;
  for (const std::string& s : FPool) room += s.capacity();
  if (room > (size_t{4} << 20)) FPool.clear();  // kept for the next file, unless huge
}

void TPHPCompactTokenizer::AppendCrLf(TTok& head) {
  if (head.Str < 0) {
    const size_t end = static_cast<size_t>(head.Off) + head.Len;
    if (head.Len > 0 && FCode.substr(end, 2) == "\r\n") {  // the source has the same text here
      head.Len += 2;
      return;
    }
    head.Str = NewPoolText(Content(head));
  }
  FPool[static_cast<size_t>(head.Str)] += "\r\n";
}

// ---------------------------------------------------------------------------------------------
// Merges (each on the head at the cursor, as TTokenList's)

void TPHPCompactTokenizer::PackItems(int32_t n) {
  if (n == 0) return;
  const int32_t cnt = Count();
  if (n > cnt) n = cnt;
  const int32_t from = Cursor() + 1;
  if (n <= from) return;
  FRead += static_cast<size_t>(n - from);
}

void TPHPCompactTokenizer::MergeLine() {
  TTok& head = Head();
  const int32_t cnt = Count();
  int32_t p = Cursor() + 1;
  for (; p < cnt; ++p) {
    const TTok& t = At(p);
    if (t.LineNr != head.LineNr) break;
    Append(head, t);
  }
  PackItems(p);
}

void TPHPCompactTokenizer::MergeWord(const TCharSet& set) {
  TTok& head = Head();
  const int32_t cnt = Count();
  int32_t p = Cursor() + 1;
  for (; p < cnt; ++p) {
    const TTok& t = At(p);
    if (t.LineNr != head.LineNr || t.WsBefore != 0 || !OccursIn(t, set)) break;
    Append(head, t);
  }
  PackItems(p);
}

void TPHPCompactTokenizer::AppendToRun(TTok& head, TRun& run, const TTok& part) {
  if (part.Str < 0) {
    if (run.Len > 0 && run.Off + run.Len == part.Off) {
      run.Len += part.Len;
      return;
    }
    FlushRun(head, run);
    run.Off = part.Off;
    run.Len = part.Len;
    return;
  }
  FlushRun(head, run);
  Append(head, part);
}

void TPHPCompactTokenizer::FlushRun(TTok& head, TRun& run) {
  if (run.Len == 0) return;
  const TTok slice{run.Off, run.Len, -1, 0, 0, tkChar};
  Append(head, slice);
  run.Len = 0;
}

void TPHPCompactTokenizer::AppendOnLine(TTok& head, TRun& run, const TTok& part, int32_t& prevLine) {
  if (part.LineNr != prevLine) {
    FlushRun(head, run);
    AppendCrLf(head);
  }
  AppendToRun(head, run, part);
  prevLine = part.LineNr;
}

void TPHPCompactTokenizer::MergeDoc() {
  TTok& head = Head();
  const int32_t cnt = Count();
  int32_t prevLine = head.LineNr;
  int32_t p = Cursor() + 1;
  // Neighbouring parts of one line are gathered into one run of the source and appended at
  // once: the same text as appending them one by one.
  TRun run;
  while (p < cnt) {
    const TTok& t = At(p);
    AppendOnLine(head, run, t, prevLine);
    ++p;
    // p - 2 is the token directly before t; it is at the latest the head (complete by then).
    if (Is1(t, '/')) {
      FlushRun(head, run);
      if (Is1(At(p - 2), '*')) break;
    }
  }
  FlushRun(head, run);
  PackItems(p);
}

void TPHPCompactTokenizer::MergeQuotedString(bool isDouble) {
  TTok& head = Head();
  const char quote = isDouble ? '"' : '\'';
  ClearContent(head);
  const int32_t cursor = Cursor();
  const int32_t cnt = Count();
  int32_t prevLine = head.LineNr;
  int32_t p = cursor + 1;
  while (p < cnt) {
    const TTok& t = At(p);
    ++p;
    if (Is1(t, quote)) {
      int32_t slashes = 0;
      for (int32_t q = p - 2; q > cursor; --q) {
        const TTok& b = At(q);
        if (b.Kind != tkChar || !Is1(b, '\\')) break;
        ++slashes;
      }
      if (slashes % 2 == 0) break;
    }
    if (t.LineNr != prevLine) AppendCrLf(head);
    Append(head, t);
    prevLine = t.LineNr;
  }
  PackItems(p);
}

void TPHPCompactTokenizer::MergeHereDoc() {
  TTok& head = Head();
  const int32_t cursor = Cursor();
  const int32_t cnt = Count();
  int32_t idPos = cursor + 1;
  if (idPos >= cnt) return;
  while (idPos + 1 < cnt && IsWhitespaceRecord(At(idPos)) && At(idPos + 1).LineNr == head.LineNr) ++idPos;
  std::string identifier;
  const std::string_view idText = Content(At(idPos));
  if (idText != "'" && idText != "\"") {
    identifier = idText;
  } else {
    head.Kind = tkNowdoc;
    if (idPos + 1 < cnt) identifier = Content(At(idPos + 1));
  }
  ClearContent(head);
  auto firstOnLine = [&](int32_t q) {
    const int32_t line = At(q).LineNr;
    for (int32_t b = q - 1; b >= 0 && At(b).LineNr == line; --b)
      if (!IsWhitespaceRecord(At(b))) return false;
    return true;
  };
  auto isTerminator = [](std::string_view c) { return c == ";" || c == "," || c == ")" || c == "."; };
  int32_t p = idPos + 1;
  for (; p < cnt; ++p) {
    const TTok& t = At(p);
    if (t.LineNr != At(p - 1).LineNr) AppendCrLf(head);
    const std::string_view c = Content(t);
    if (isTerminator(c)) {
      int32_t q = p - 1;
      while (q >= 0 && Is1(At(q), ' ')) --q;
      if (q >= 0 && Content(At(q)) == identifier && (q <= idPos + 1 || firstOnLine(q))) break;  // the terminator stays
      Append(head, t);
    } else if (c != identifier) {
      Append(head, t);
    } else if (p > idPos && firstOnLine(p)) {
      int32_t q = p + 1;
      while (q < cnt && Is1(At(q), ' ')) ++q;
      if (q < cnt && isTerminator(Content(At(q)))) continue;
      ++p;  // the closing identifier goes with the body
      break;
    }
  }
  PackItems(p);
}

bool TPHPCompactTokenizer::MergeAttribute() {
  TTok& head = Head();
  const int32_t cursor = Cursor();
  const int32_t cnt = Count();
  int32_t depth = 0;
  char quote = 0;
  int32_t close = -1;
  for (int32_t p = cursor + 1; p < cnt && close < 0; ++p) {
    const TTok& t = At(p);
    const std::string_view text = Content(t);
    if (text.size() != 1) continue;
    const char c = text[0];
    if (quote != 0) {
      if (c != quote) continue;
      int32_t slashes = 0;
      for (int32_t q = p - 1; q > cursor; --q) {
        const TTok& b = At(q);
        if (!Is1(b, '\\') || b.LineNr != t.LineNr || b.CharNr + static_cast<uint32_t>(p - q) != t.CharNr) break;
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
  const int32_t closeLine = At(close).LineNr;
  while (rest < cnt && At(rest).LineNr == closeLine && IsWhitespaceRecord(At(rest))) ++rest;
  if (rest >= cnt || At(rest).LineNr != closeLine) end = rest;
  int32_t prevLine = head.LineNr;
  TRun run;
  for (int32_t p = cursor + 1; p < end; ++p) AppendOnLine(head, run, At(p), prevLine);
  FlushRun(head, run);
  PackItems(end);
  return true;
}

// ---------------------------------------------------------------------------------------------
// The passes

void TPHPCompactTokenizer::AddCharTokens(int32_t& lineCount) {
  lineCount = 0;
  const size_t n = FCode.size();
  FIn.clear();
  FIn.reserve(n);
  auto addLine = [&](size_t from, size_t to) {
    ++lineCount;
    bool hasText = false;
    for (size_t i = from; i < to && !hasText; ++i)
      if (static_cast<unsigned char>(FCode[i]) > 32) hasText = true;
    if (!hasText) return;
    for (size_t i = from; i < to; ++i)
      FIn.push_back(TTok{static_cast<uint32_t>(i), 1, -1, lineCount, static_cast<uint32_t>(i - from + 1), tkChar});
  };
  size_t start = 0;
  size_t i = 0;
  while (i < n) {
    const char c = FCode[i];
    if (c == '\r' || c == '\n') {
      addLine(start, i);
      i += (c == '\r' && i + 1 < n && FCode[i + 1] == '\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < n) addLine(start, n);
}

int TPHPCompactTokenizer::PeekAhead(size_t lineIx, size_t pos, size_t k) const {
  size_t p = pos + k;
  while (p >= FLines[lineIx].To) {
    const size_t over = p - FLines[lineIx].To;
    if (++lineIx >= FLines.size()) return -1;
    p = FLines[lineIx].From + over;
  }
  return static_cast<unsigned char>(FCode[p]);
}

namespace {
inline size_t FindAny(const char* s, size_t e, size_t n, char a, char b, char c, char d);
inline size_t WordEnd(const char* s, size_t e, size_t n);
}  // namespace

void TPHPCompactTokenizer::AddWordTokensFrom(size_t pos, int32_t lineNr, size_t lineStart, bool lineHasText,
                                             int32_t& lineCount) {
  // The lines that hold text; the others add no token. The first line starts at Pos, its
  // characters are counted from lineStart.
  lineCount = lineNr - 1;
  FLines.clear();
  const size_t n = FCode.size();
  bool first = true;
  auto addLine = [&](size_t from, size_t to) {
    ++lineCount;
    const size_t base = first ? lineStart : from;
    const bool force = first && lineHasText;
    first = false;
    if (force) {
      FLines.push_back(TLine{from, to, lineCount, base});
      return;
    }
    for (size_t i = from; i < to; ++i) {
      if (static_cast<unsigned char>(FCode[i]) > 32) {
        FLines.push_back(TLine{from, to, lineCount, base});
        return;
      }
    }
  };
  size_t start = pos;
  for (size_t i = FindAny(FCode.data(), pos, n, '\r', '\n', '\r', '\n'); i < n;
       i = FindAny(FCode.data(), i, n, '\r', '\n', '\r', '\n')) {
    addLine(start, i);
    i += (FCode[i] == '\r' && i + 1 < n && FCode[i + 1] == '\n') ? 2 : 1;
    start = i;
  }
  if (start < n) addLine(start, n);

  // Pass 1 on the character tokens of those lines, done while they are made: a "<" followed by
  // two "<" tokens (on this or the next lines) starts a "doc_start" of the "<" run on its line;
  // a letter or "_" starts a "word" of the word characters on its line; anything else stays one
  // "char" token.
  for (size_t li = 0; li < FLines.size(); ++li) {
    const TLine line = FLines[li];
    size_t j = line.From;
    while (j < line.To) {
      const unsigned char c = static_cast<unsigned char>(FCode[j]);
      size_t e = j + 1;
      EKind kind = tkChar;
      if (c == '<' && PeekAhead(li, j, 1) == '<' && PeekAhead(li, j, 2) == '<') {
        kind = tkDocStart;
        while (e < line.To && kSetDocStart.Has[static_cast<unsigned char>(FCode[e])]) ++e;
      } else if (kSetWordStart.Has[c]) {
        kind = tkWord;
        e = WordEnd(FCode.data(), e, line.To);  // (the word characters are kSetWordChars)
      }
      FIn.push_back(TTok{static_cast<uint32_t>(j), static_cast<uint32_t>(e - j), -1, line.Nr,
                         static_cast<uint32_t>(j - line.Base + 1), kind});
      j = e;
    }
  }
}

namespace {

/// Character classes of the direct front end.
enum : uint8_t { ccOther, ccWordStart, ccDigit, ccSpace, ccBreak, ccSlash, ccHash, ccQuote, ccLess, ccDollar };

struct TCharClasses {
  uint8_t Of[256];
  TCharClasses() {
    for (int c = 0; c < 256; ++c) {
      uint8_t k = ccOther;
      if (c == '\r' || c == '\n')
        k = ccBreak;
      else if (c <= 32)
        k = ccSpace;
      else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80)
        k = ccWordStart;  // PHP takes the bytes 0x80 to 0xff for letters of names
      else if (c >= '0' && c <= '9')
        k = ccDigit;
      else if (c == '/')
        k = ccSlash;
      else if (c == '#')
        k = ccHash;
      else if (c == '\'' || c == '"')
        k = ccQuote;
      else if (c == '<')
        k = ccLess;
      else if (c == '$')
        k = ccDollar;
      Of[c] = k;
    }
  }
};
const TCharClasses kClass;

inline uint8_t ClassOf(char c) { return kClass.Of[static_cast<unsigned char>(c)]; }
/// A character that continues a word: a word start or a digit (their classes are neighbours).
inline bool IsWordChar(char c) {
  static_assert(ccDigit == ccWordStart + 1);
  return static_cast<uint8_t>(ClassOf(c) - ccWordStart) <= 1;
}

// Scans over runs of characters, 16 at a time where the text has them (the end of a run
// costs no mispredicted branch per character then), else one by one.

/// The end of the run of word characters ([A-Za-z0-9_]) that starts at `e`.
inline size_t WordEnd(const char* s, size_t e, size_t n) {
#if defined(__SSE2__)
  for (; e + 16 <= n; e += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + e));
    const __m128i lower = _mm_or_si128(x, _mm_set1_epi8(0x20));
    const __m128i letter = _mm_and_si128(_mm_cmpeq_epi8(_mm_max_epu8(lower, _mm_set1_epi8('a')), lower),
                                         _mm_cmpeq_epi8(_mm_min_epu8(lower, _mm_set1_epi8('z')), lower));
    const __m128i digit = _mm_and_si128(_mm_cmpeq_epi8(_mm_max_epu8(x, _mm_set1_epi8('0')), x),
                                        _mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8('9')), x));
    const __m128i high = _mm_cmplt_epi8(x, _mm_setzero_si128());  // bytes 0x80 to 0xff
    const __m128i word =
        _mm_or_si128(_mm_or_si128(_mm_or_si128(letter, digit), high), _mm_cmpeq_epi8(x, _mm_set1_epi8('_')));
    const unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(word)) & 0xFFFFu;
    if (other) return e + static_cast<size_t>(__builtin_ctz(other));
  }
#endif
  while (e < n && IsWordChar(s[e])) ++e;
  return e;
}

/// The end of the run of whitespace characters other than line breaks that starts at `e`.
inline size_t SpaceEnd(const char* s, size_t e, size_t n) {
#if defined(__SSE2__)
  for (; e + 16 <= n; e += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + e));
    const __m128i upTo32 = _mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8(32)), x);
    const __m128i lineBreak =
        _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(x, _mm_set1_epi8('\n')));
    const unsigned space = static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(lineBreak, upTo32)));
    const unsigned other = ~space & 0xFFFFu;
    if (other) return e + static_cast<size_t>(__builtin_ctz(other));
  }
#endif
  while (e < n && ClassOf(s[e]) == ccSpace) ++e;
  return e;
}

/// The first position at or after `e` that holds one of the characters a, b, c, d, or n.
inline size_t FindAny(const char* s, size_t e, size_t n, char a, char b, char c, char d) {
#if defined(__SSE2__)
  for (; e + 16 <= n; e += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + e));
    const __m128i hit =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(a)), _mm_cmpeq_epi8(x, _mm_set1_epi8(b))),
                     _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(c)), _mm_cmpeq_epi8(x, _mm_set1_epi8(d))));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
    if (mask) return e + static_cast<size_t>(__builtin_ctz(mask));
  }
#endif
  while (e < n && s[e] != a && s[e] != b && s[e] != c && s[e] != d) ++e;
  return e;
}

}  // namespace

size_t TPHPCompactTokenizer::NextTextLine(size_t pos, int32_t& lineNr, size_t& lineStart, size_t* textStart) const {
  const size_t n = FCode.size();
  const char* s = FCode.data();
  for (;;) {
    // Pos is at a line break.
    pos += (s[pos] == '\r' && pos + 1 < n && s[pos + 1] == '\n') ? 2 : 1;
    if (pos >= n) return n;
    ++lineNr;
    lineStart = pos;
    pos = SpaceEnd(s, pos, n);
    if (pos >= n) return n;  // a last line of whitespace only
    if (ClassOf(s[pos]) != ccBreak) {
      if (textStart) *textStart = pos;
      return lineStart;
    }
  }
}

int TPHPCompactTokenizer::PeekText(size_t pos, int k) const {
  const size_t n = FCode.size();
  const char* s = FCode.data();
  int32_t line = 0;
  size_t lineStart = 0;
  while (k > 0) {
    ++pos;
    if (pos >= n) return -1;
    if (ClassOf(s[pos]) == ccBreak) {
      pos = NextTextLine(pos, line, lineStart);
      if (pos >= n) return -1;
    }
    --k;
  }
  return static_cast<unsigned char>(s[pos]);
}

bool TPHPCompactTokenizer::IsSpaces(const TTok& t) const {
  if (t.Kind != kWsRun) return Is1(t, ' ');
  for (uint32_t i = 0; i < t.Len; ++i)
    if (FCode[t.Off + i] != ' ') return false;
  return true;
}

size_t TPHPCompactTokenizer::ScanMultiLine(size_t pos, bool isString, char quote, int32_t& lineNr, size_t& lineStart) {
  // The head token: a block comment keeps its "/" and runs up to a "/" directly after a "*";
  // a string drops its quotes and ends at a quote after an even number of backslashes. Line
  // changes put "\r\n" into the content once; blank lines add nothing.
  const size_t n = FCode.size();
  const char* s = FCode.data();
  // The characters that decide something besides line breaks: "/" in a comment, the quote
  // and the backslash in a string.
  const char stop2 = isString ? quote : '/';
  const char stop3 = isString ? '\\' : '/';
  TTok& head = FIn.back();
  head.Str = -1;
  head.Off = static_cast<uint32_t>(isString ? pos + 1 : pos);
  head.Len = isString ? 0 : 1;
  // Room for the comment's text should it need a copy (line breaks put in): up to the next
  // "*/" and a little more.
  if (!isString) {
    const void* close = pos + 1 < n ? std::memchr(s + pos + 1, '/', n - pos - 1) : nullptr;
    while (close && static_cast<const char*>(close)[-1] != '*') {
      const size_t at = static_cast<size_t>(static_cast<const char*>(close) - s) + 1;
      close = at < n ? std::memchr(s + at, '/', n - at) : nullptr;
    }
    const size_t end = close ? static_cast<size_t>(static_cast<const char*>(close) - s) + 1 : n;
    FPoolHint = (end - pos) + (end - pos) / 8 + 16;
  }
  int32_t prevLine = lineNr;  // line of the last character taken in (or the head)
  char prev = s[pos];         // the character before the one looked at
  int backslashes = 0;        // backslashes directly before, inside the string
  size_t p = pos + 1;
  size_t pieceFrom = p;  // start of the not yet appended characters of this line
  auto flush = [&](size_t to) {
    if (to > pieceFrom) {
      const TTok piece{static_cast<uint32_t>(pieceFrom), static_cast<uint32_t>(to - pieceFrom), -1, 0, 0, tkChar};
      Append(head, piece);
    }
  };
  while (p < n) {
    // A run of characters that decide nothing, all on this line, is taken in at once.
    const size_t q = FindAny(s, p, n, '\r', '\n', stop2, stop3);
    if (q > p) {
      if (lineNr != prevLine) {
        AppendCrLf(head);
        prevLine = lineNr;
      }
      prev = s[q - 1];
      backslashes = 0;
      p = q;
      if (p >= n) break;
    }
    const char c = s[p];
    if (c == '\r' || c == '\n') {
      flush(p);
      p = NextTextLine(p, lineNr, lineStart);
      pieceFrom = p;
      continue;
    }
    const bool closes = isString ? (c == quote && backslashes % 2 == 0) : false;
    if (lineNr != prevLine && !closes) {
      // The first character of a new line is taken in: a line break goes before it (not
      // before a string's closing quote).
      AppendCrLf(head);
      prevLine = lineNr;
    }
    if (isString) {
      if (closes) {
        flush(p);
        return p + 1;
      }
      backslashes = c == '\\' ? backslashes + 1 : 0;
      ++p;
    } else {
      ++p;
      if (c == '/' && prev == '*' && p - 1 > pos + 1) {
        flush(p);
        return p;
      }
      prev = c;
    }
  }
  flush(n);
  return n;
}

size_t TPHPCompactTokenizer::AttributeEnd(size_t pos) const {
  const size_t n = FCode.size();
  const char* s = FCode.data();
  int depth = 0;
  char quote = 0;
  size_t k = pos + 1;
  for (; k < n; ++k) {
    const char c = s[k];
    if (quote != 0) {
      if (c != quote) continue;
      size_t slashes = 0;
      while (k - slashes - 1 > pos && s[k - slashes - 1] == '\\') ++slashes;
      if (slashes % 2 == 0) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '[') {
      ++depth;
    } else if (c == ']' && --depth == 0) {
      break;
    }
  }
  if (k >= n) return kNone;
  const size_t after = k + 1;
  const size_t rest = SpaceEnd(s, after, n);
  return (rest >= n || ClassOf(s[rest]) == ccBreak) ? rest : after;
}

void TPHPCompactTokenizer::ScanLines(size_t pos, size_t end, int32_t& lineNr, size_t& lineStart) {
  const char* s = FCode.data();
  TTok& head = FIn.back();
  head.Str = -1;
  head.Off = static_cast<uint32_t>(pos);
  head.Len = 0;
  size_t pieceFrom = pos;
  size_t p = pos;
  while (p < end) {
    const size_t q = std::min(FindAny(s, p, end, '\r', '\n', '\r', '\n'), end);
    if (q > pieceFrom)
      Append(head, TTok{static_cast<uint32_t>(pieceFrom), static_cast<uint32_t>(q - pieceFrom), -1, 0, 0, tkChar});
    if (q >= end) break;
    // A line break inside: the next line with text starts the next piece (End lies beyond it).
    p = NextTextLine(q, lineNr, lineStart);
    AppendCrLf(head);
    pieceFrom = p;
  }
}

bool TPHPCompactTokenizer::MayTakeInMinus(const TTok& t) const {
  // A one-character token that starts an operator rule or is part of one.
  if (t.Kind != tkChar || t.Str >= 0 || t.Len != 1) return false;
  return kOperatorChars.Has[static_cast<unsigned char>(FCode[t.Off])];
}

void TPHPCompactTokenizer::AddSourceTokens(int32_t& lineCount) {
  const size_t n = FCode.size();
  const char* s = FCode.data();
  FIn.clear();
  FIn.reserve(n / 4 + 16);
  int32_t line = 0;
  size_t lineStart = 0;
  size_t i = 0;
  // Start of the first line that holds text.
  if (n > 0) {
    line = 1;
    size_t k = 0;
    while (k < n && ClassOf(s[k]) == ccSpace) ++k;
    if (k < n && ClassOf(s[k]) == ccBreak)
      i = NextTextLine(k, line, lineStart);
    else if (k >= n)
      i = n;
  }
  const struct {
    size_t Pos;
    int32_t Line;
    size_t LineStart;
  } firstText = {i, line, lineStart};
  uint8_t wsBefore = 0;  // whitespace left out since the last record (FWsFlags)
  // Where the last record read by ScanMultiLine ends (its content does not tell).
  struct {
    size_t Record = kNone;
    size_t End = 0;
    int32_t Line = 0;
    size_t LineStart = 0;
  } multiLine;
  auto noteMultiLine = [&] { multiLine = {FIn.size() - 1, i, line, lineStart}; };
  FPass2From = kNone;
  auto add = [&](size_t from, size_t len, EKind kind) {
    FIn.push_back(TTok{static_cast<uint32_t>(from), static_cast<uint32_t>(len), -1, line,
                       static_cast<uint32_t>(from - lineStart + 1), kind, wsBefore});
    wsBefore = 0;
  };
  // A run of whitespace [from, to) of one line: a run record, or a mark for the next record.
  auto space = [&](size_t from, size_t to) {
    if (!FWsFlags) {
      add(from, to - from, kWsRun);
      return;
    }
    uint8_t mark = 1;
    for (size_t k = from; k < to; ++k)
      if (s[k] != ' ') mark = 2;
    wsBefore = std::max(wsBefore, mark);
  };
  // The common classes are told apart by tests in the order of their frequency, the rare
  // ones by the switch.
  while (i < n) {
    const char c = s[i];
    const uint8_t k = ClassOf(c);
    if (k == ccWordStart) {
      const size_t e = WordEnd(s, i + 1, n);
      add(i, e - i, tkWord);
      i = e;
      continue;
    }
    if (k == ccSpace) {
      const size_t e = SpaceEnd(s, i + 1, n);
      space(i, e);
      i = e;
      continue;
    }
    if (k == ccOther || k == ccDigit) {
      // "->" becomes the arrow at once, with the "-" and ">" right after it on its line (what
      // pass 3 would take in), unless the record before is an operator character that pass 3
      // could join with this "-" first.
      if (c == '-' && i + 1 < n && s[i + 1] == '>' && (FIn.empty() || wsBefore != 0 || !MayTakeInMinus(FIn.back()))) {
        size_t e = i + 2;
        while (e < n && (s[e] == '-' || s[e] == '>')) ++e;
        // A string right after it whose text is "-", ">" or "->" would be taken in by pass 3
        // as well: a quote there (never in valid code) leaves the arrow to the passes.
        if (e >= n || (s[e] != '\'' && s[e] != '"')) {
          add(i, e - i, tkArrow);
          i = e;
          continue;
        }
      }
      add(i, 1, tkChar);
      ++i;
      continue;
    }
    switch (k) {
      case ccBreak: {
        size_t text = i;
        i = NextTextLine(i, line, lineStart, &text);
        if (i < n && text > i) {  // the new line's indentation
          space(i, text);
          i = text;
        }
        break;
      }
      case ccHash: {
        // An attribute `#[...]` runs to its closing "]", over lines if need be; any other "#"
        // comments out the rest of its line.
        const size_t attributeEnd = (i + 1 < n && s[i + 1] == '[') ? AttributeEnd(i) : kNone;
        if (attributeEnd != kNone) {
          add(i, 0, tkCmt);
          ScanLines(i, attributeEnd, line, lineStart);
          i = attributeEnd;
          noteMultiLine();
          break;
        }
        size_t e = i + 1;
        e = FindAny(s, e, n, '\r', '\n', '\r', '\n');
        add(i, e - i, tkCmt);
        i = e;
        break;
      }
      case ccSlash: {
        const int next =
            (i + 1 < n && ClassOf(s[i + 1]) != ccBreak) ? static_cast<unsigned char>(s[i + 1]) : PeekText(i, 1);
        if (next == '/') {
          size_t e = i + 1;
          e = FindAny(s, e, n, '\r', '\n', '\r', '\n');
          add(i, e - i, tkCmt);
          i = e;
        } else if (next == '*') {
          add(i, 1, PeekText(i, 2) == '*' ? tkDoc : tkCmt);
          i = ScanMultiLine(i, false, 0, line, lineStart);
          FPoolHint = 0;
          noteMultiLine();
        } else {
          add(i, 1, tkChar);
          ++i;
        }
        break;
      }
      case ccQuote:
        add(i, 0, c == '"' ? tkDqstr : tkSqstr);
        i = ScanMultiLine(i, true, c, line, lineStart);
        noteMultiLine();
        break;
      case ccDollar:
        // "$" with the word right after it on its line: the variable pass 3 makes of the two.
        // (Otherwise pass 3 sees the "$" itself.)
        if (i + 1 < n && ClassOf(s[i + 1]) == ccWordStart) {
          const size_t e = WordEnd(s, i + 2, n);
          add(i, e - i, tkVar);
          i = e;
        } else {
          add(i, 1, tkChar);
          ++i;
        }
        break;
      case ccLess:
        if (PeekText(i, 1) == '<' && PeekText(i, 2) == '<') {
          // A heredoc mark: the rest of the text, from the end of the last record on, takes
          // the general way (pass 1 records, then pass 2 from the first of them).
          size_t from = i;
          int32_t fromLine = line;
          size_t fromLineStart = lineStart;
          if (wsBefore != 0 && FIn.empty()) {  // whitespace only so far: from the first text line on
            from = firstText.Pos;
            fromLine = firstText.Line;
            fromLineStart = firstText.LineStart;
          } else if (wsBefore != 0) {  // the whitespace since the last record becomes records too
            const TTok& last = FIn.back();
            if (FIn.size() - 1 == multiLine.Record) {
              from = multiLine.End;
              fromLine = multiLine.Line;
              fromLineStart = multiLine.LineStart;
            } else {
              from = last.Off + last.Len;
              fromLine = last.LineNr;
              fromLineStart = last.Off - (last.CharNr - 1);
            }
          }
          FPass2From = FIn.size();
          AddWordTokensFrom(from, fromLine, fromLineStart, true, lineCount);
          return;
        }
        add(i, 1, tkChar);
        ++i;
        break;
      default:
        add(i, 1, tkChar);
        ++i;
        break;
    }
  }
  lineCount = line;
}

void TPHPCompactTokenizer::Pass1Words() {
  TTok& head = Head();
  const int32_t cursor = Cursor();
  if (IsChar(head, "<") && Is1At(cursor + 1, '<') && Is1At(cursor + 2, '<')) {
    head.Kind = tkDocStart;
    MergeWord(kSetDocStart);
  } else if (OccursIn(head, kSetWordStart)) {
    head.Kind = tkWord;
    MergeWord(kSetWordChars);
  }
}

void TPHPCompactTokenizer::Pass2CommentsAndStrings() {
  TTok& head = Head();
  const int32_t cursor = Cursor();
  const std::string_view c = Content(head);
  const std::string_view next = ContentAt(cursor + 1);
  if (head.Kind == tkDocStart) {
    head.Kind = tkHeredoc;
    MergeHereDoc();
  } else if (PairIs(c, next, "//") || c == "#") {
    head.Kind = tkCmt;
    const TTok* after = GetToken(cursor + 1);
    const bool attribute =
        c == "#" && after && Is1(*after, '[') && after->LineNr == head.LineNr && after->CharNr == head.CharNr + 1;
    if (!attribute || !MergeAttribute()) MergeLine();
  } else if (PairIs(c, next, "/*")) {
    const TTok* third = GetToken(cursor + 2);
    head.Kind = (third && IsChar(*third, "*")) ? tkDoc : tkCmt;
    MergeDoc();
  } else if (c == "'") {
    head.Kind = tkSqstr;
    MergeQuotedString(false);
  } else if (c == "\"") {
    head.Kind = tkDqstr;
    MergeQuotedString(true);
  }
}

void TPHPCompactTokenizer::Pass3Operators() {
  TTok& head = Head();
  // A word starts with a letter or "_": no rule of the pass takes it as the head; nor does a
  // one-character token that starts no operator, tag, variable or number.
  if (head.Kind == tkWord) return;
  if (head.Kind == tkChar && head.Str < 0 && head.Len == 1 &&
      !kPass3Starts.Has[static_cast<unsigned char>(FCode[head.Off])])
    return;
  const int32_t cursor = Cursor();
  {
    const std::string_view c0 = Content(head);
    if (!c0.empty() && kRuleStarts.Has[static_cast<unsigned char>(c0[0])]) {
      const char first = c0[0];
      const unsigned char f = static_cast<unsigned char>(first);
      for (uint8_t k = 0; k < kRuleStarts.Count[f]; ++k) {
        const TOperatorRule& r = kRules[kRuleStarts.Rules[f][k]];
        if (!Is1(head, first)) continue;
        if (!Is1Adjacent(cursor + 1, r.s2[0])) continue;  // HasNext(s2)
        if (!r.s3.empty() && !Is1Adjacent(cursor + 2, r.s3[0])) continue;
        head.Kind = r.Kind;
        MergeWord(r.Set);
      }
    }
  }

  const std::string_view c = Content(head);
  if (Is1(head, '<')) {
    if (Is1Adjacent(cursor + 1, '?')) {
      const TTok* word = Adjacent(cursor + 2);
      if (word && IsWord(*word, "php")) {
        head.Kind = tkOpenTag;
        MergeWord(kSetOpenTag);
      } else {
        head.Kind = tkShortOpenTag;
        MergeWord(kSetShortOpenTag);
      }
    }
  } else if (Is1(head, '?')) {
    if (Is1Adjacent(cursor + 1, '>')) {
      head.Kind = tkCloseTag;
      MergeWord(kSetCloseTag);
    }
  } else if (IsChar(head, "$")) {
    head.Kind = tkVar;
    const TTok* name = Adjacent(cursor + 1);
    if (name && name->Kind == tkWord) {
      Append(head, *name);
      PackItems(cursor + 2);
    }
  } else if (OccursIn(head, kSetDigits)) {
    head.Kind = tkNumber;
    MergeWord(kSetNumberChars);
  } else if (head.Kind == tkCmt && !c.empty()) {
    const char lead = c[0];
    int32_t p = cursor + 1;
    for (const TTok* t = Adjacent(p); t && t->Kind == tkCmt; t = Adjacent(++p)) {
      const std::string_view tc = Content(*t);
      if (tc.empty() || tc[0] != lead) break;
      Append(head, *t);
    }
    PackItems(p);
  }
}

void TPHPCompactTokenizer::Pass4KeyWords() {
  TTok& head = Head();
  if (head.Kind != tkWord) return;
  // A slice of the text with 16 characters after its start may be read as blocks.
  const bool room = head.Str < 0 && head.Off + 16 <= FCode.size();
  if (!KeyWords().HasWord(Content(head), room)) return;
  const int32_t cursor = Cursor();
  const TTok* prev = cursor > 0 ? &At(cursor - 1) : nullptr;
  // (Whitespace left out before the head stands between it and the record before.)
  if (!prev || head.WsBefore != 0 || (prev->Kind != tkArrow && prev->Kind != tkQArrow)) head.Kind = tkKeyword;
}

void TPHPCompactTokenizer::Pass5NegativeNumbers() {
  TTok& head = Head();
  if (!Is1(head, '-')) return;
  int32_t p = Cursor() + 1;
  const TTok* t = GetToken(p);
  while (t && IsSpaces(*t)) t = GetToken(++p);
  if (t && t->Kind == tkNumber && t->WsBefore != 2) {  // a mark of 2 holds whitespace other than spaces
    head.Kind = tkNumber;
    Append(head, *t);  // the head's content is "-"
    PackItems(p + 1);
  }
}

template <void (TPHPCompactTokenizer::*Pass)()>
void TPHPCompactTokenizer::RunPass(int32_t loopNr, TPHPCodeTokenizer* reporter, size_t from) {
  // Tokens before From are ones the pass leaves alone: they stay where they are.
  FDone = from;
  FRead = from;
  bool first = from == 0;  // the walk starts at the first token even when it is whitespace
  const size_t n = FIn.size();
  while (FRead < n) {
    FIn[FDone++] = FIn[FRead++];
    const TTok& head = FIn[FDone - 1];
    if (!first && IsWhitespaceRecord(head)) continue;
    first = false;
    (this->*Pass)();
    if (reporter) reporter->ReportProgress(loopNr, Cursor(), Count());
  }
  FIn.resize(FDone);
}

void TPHPCompactTokenizer::Emit(TTokenList& tokenList, const TTok& t, bool skipWhitespace) {
  const bool ws = IsWhitespaceRecord(t);
  if (ws && skipWhitespace) return;
  // A slice of the source views the list's copy of the source; other texts are copied.
  if (t.Kind == kWsRun) {
    for (uint32_t k = 0; k < t.Len; ++k)  // one "char" token per character
      tokenList.AppendView(t.LineNr, FKeptCode + t.Off + k, 1, TTokenType(tkChar), t.CharNr + k);
  } else if (t.Str < 0) {
    EmitSlice(tokenList, t);
  } else {
    const std::string_view content = Content(t);
    tokenList.AppendToken(t.LineNr, content, TTokenType(t.Kind), t.CharNr);
    if (FIndex) FIndex->Add(t.Kind, content, t.LineNr);
  }
  // The check looks at the list's first token whatever it is, then at the others that are
  // not whitespace. With the parser's tables it is worked out from them at the end.
  if (TokenCheck && !FIndex && (!ws || !FEmittedAny))
    TPHPTokenListValidator::Step(*TokenCheck, ws ? tkChar : t.Kind, ws ? FCode.substr(t.Off, 1) : Content(t));
  FEmittedAny = true;
}

// Passes 3 and 4 in one walk: pass 4 only turns a "word" into a "keyword" by its own text and
// the kind of the token before it; when it runs on the head right after pass 3, that token and
// the head are final for pass 3 already (pass 3 changes only the head and what follows), and
// pass 3 never looks at the difference between "word" and "keyword" ahead of the head other
// than through IsWord, which takes both, and the "$" rule, which sees a "word" ahead either way.
void TPHPCompactTokenizer::FinishInto(TTokenList& tokenList, bool skipWhitespace) {
  tokenList.Reserve(static_cast<int32_t>(FIn.size()));
  auto emit = [&](const TTok& t) { Emit(tokenList, t, skipWhitespace); };
  // For the parser's list (without whitespace, with the tables, which give the check too) the
  // usual token is put in here, without the general way of Emit.
  const bool direct = skipWhitespace && FIndex;
  // Pass 5 sees each token once passes 3 and 4 are done with it: a "-" waits (with the
  // spaces after it) for the next token; when that is a number the two become one.
  size_t minus = kNone;             // position of a waiting "-", the spaces after it wait too
  auto settle = [&](size_t upTo) {  // emits the waiting records before upTo
    if (minus == kNone) return;
    for (size_t k = minus; k < upTo; ++k) emit(FIn[k]);
    minus = kNone;
  };
  FDone = 0;
  FRead = 0;
  bool first = true;
  const size_t n = FIn.size();
  while (FRead < n) {
    FIn[FDone++] = FIn[FRead++];
    TTok& head = FIn[FDone - 1];
    const bool ws = IsWhitespaceRecord(head);
    if (!ws || first) {
      first = false;
      // (The quick tests of both passes, here to spare the calls for most heads.)
      if (head.Kind == tkWord) {
        Pass4KeyWords();
      } else if (head.Kind == tkVar || head.Kind == tkArrow) {
        // A variable or arrow from the front end: neither pass has a rule for it.
      } else if (!(head.Kind == tkChar && head.Str < 0 && head.Len == 1 &&
                   !kPass3Starts.Has[static_cast<unsigned char>(FCode[head.Off])])) {
        Pass3Operators();  // (pass 3 never makes a "word", so pass 4 has nothing to do here)
      }
    }
    // The head is final for passes 3 and 4 now.
    const size_t pos = FDone - 1;
    if (minus != kNone) {
      if (IsSpaces(head)) continue;                       // waits with the "-"
      if (head.Kind == tkNumber && head.WsBefore != 2) {  // a mark of 2: not only spaces
        TTok& m = FIn[minus];
        m.Kind = tkNumber;
        Append(m, head);  // the "-" takes in the number; the spaces between are dropped
        emit(m);
        minus = kNone;
        continue;
      }
      settle(pos);
    }
    if (!ws && Is1(head, '-')) {
      minus = pos;
      continue;
    }
    if (direct && !ws && head.Str < 0) {  // the usual token, as Emit puts it in
      EmitSlice(tokenList, head);
      FEmittedAny = true;
      continue;
    }
    emit(head);
  }
  settle(FDone);
  FIn.resize(FDone);
}

int32_t TPHPCompactTokenizer::Execute(std::string_view code, TTokenList& tokenList, TPHPCodeTokenizer* owner,
                                      bool skipWhitespace) {
  tokenList.Clear();
  FKeptCode = tokenList.KeepText(code);
  // The tables describe a list without whitespace tokens.
  if (!skipWhitespace) FIndex = nullptr;
  if (FIndex) FIndex->Begin();
  FCode = code;
  ClearPool();
  FEmittedAny = false;
  int32_t lineCount = 0;
  const bool progress = owner && owner->FOnProgress;
  // With a progress handler every pass walks the tokens, so that the handler sees the same
  // steps. Without one passes 1 and 2 are done while the tokens are made by the direct front
  // end, up to a heredoc mark; from there on pass 1 is done while the tokens are made, and
  // pass 2 runs over them.
  if (progress) {
    AddCharTokens(lineCount);
  } else {
    FWsFlags = skipWhitespace;
    AddSourceTokens(lineCount);
  }

  if (owner && owner->FOnStart) owner->FOnStart(100);
  if (owner) owner->ResetProgress();

  TPHPCodeTokenizer* reporter = progress ? owner : nullptr;
  if (progress) RunPass<&TPHPCompactTokenizer::Pass1Words>(1, reporter);
  if (progress)
    RunPass<&TPHPCompactTokenizer::Pass2CommentsAndStrings>(2, reporter);
  else if (FPass2From != kNone)
    RunPass<&TPHPCompactTokenizer::Pass2CommentsAndStrings>(2, nullptr, FPass2From);
  if (progress) {
    RunPass<&TPHPCompactTokenizer::Pass3Operators>(3, reporter);
    RunPass<&TPHPCompactTokenizer::Pass4KeyWords>(4, reporter);
    RunPass<&TPHPCompactTokenizer::Pass5NegativeNumbers>(5, reporter);
    tokenList.Reserve(static_cast<int32_t>(FIn.size()));
    for (const TTok& t : FIn) Emit(tokenList, t, skipWhitespace);
  } else {
    FinishInto(tokenList, skipWhitespace);
  }
  if (FIndex) {
    FIndex->Finish(tokenList);
    if (TokenCheck) FIndex->FillCheck(*TokenCheck);
  }
  FWsFlags = false;
  FIn.clear();
  ClearPool();
  if (FIn.capacity() > (1u << 20)) FIn.shrink_to_fit();  // kept for the next file, unless huge
  if (owner && owner->FOnProgress) owner->FOnProgress(100);
  return lineCount;
}

}  // namespace vintrel
