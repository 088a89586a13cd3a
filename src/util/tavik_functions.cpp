/*
 * Implements the byte-text helpers. Trimming treats every byte of code 32 or below as blank. Case
 * folding goes through tavik_lower_char, so lower-cased copies keep their length and positions
 * found in them map back to the original. Positions returned to callers are 1-based, with 0 for
 * not found. Colour values keep red in the low byte.
 */
#include "util/tavik_functions.h"

#include <algorithm>
#include <cstdio>

namespace vintrel {

namespace {

// Control characters count as blanks as well as the space.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void TTavikStringList::Add(const std::string& key, const std::string& value) { FItems.push_back({key, value}); }

std::string TTavikStringList::GetValue(std::string_view key) const {
  // Searching from the back makes the last of several duplicate keys win.
  for (auto it = FItems.rbegin(); it != FItems.rend(); ++it) {
    if (it->Key == key) return it->Value;
  }
  return {};
}

bool TTavikArrayHelper::HasValue(const TStringArray& arr, std::string_view value) {
  return std::any_of(arr.begin(), arr.end(), [&](const std::string& s) { return s == value; });
}

std::string TTavikArrayHelper::Implode(const TStringArray& arr, std::string_view separator) {
  std::string result;
  for (const std::string& element : arr) {
    if (!result.empty()) result += separator;
    result += tavik_trim(element);
  }
  return result;
}

bool TTavikStringHelper::IsInteger(std::string_view s) {
  const std::string t = tavik_trim(s);
  if (t.empty()) return false;
  return std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string TTavikColorHelper::ColorToHex(int32_t color) {
  // For example, 0x0000FF (red 255) gives "FF0000", because the low byte is written first.
  if (color < 0) return "000000";
  const auto v = static_cast<uint32_t>(color);
  // Six digits plus the terminating zero fit in 8 bytes.
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X%02X%02X", v & 0xFFu, (v >> 8) & 0xFFu, (v >> 16) & 0xFFu);
  return buf;
}

int32_t TTavikColorHelper::HexToColor(std::string_view sColor) {
  if (!sColor.empty() && sColor.front() == '#') sColor.remove_prefix(1);
  if (sColor.size() != 6) return clNone;
  int32_t parts[3];
  for (int i = 0; i < 3; ++i) {
    const int hi = HexDigit(sColor[2 * i]);
    const int lo = HexDigit(sColor[2 * i + 1]);
    if (hi < 0 || lo < 0) return clNone;  // not a colour text: no colour
    parts[i] = hi * 16 + lo;
  }
  // The first pair is red and goes into the low byte, so "#FF8000" gives 0x0080FF.
  return parts[0] | (parts[1] << 8) | (parts[2] << 16);
}

std::string tavik_lower(std::string_view s) {
  std::string result(s);
  for (char& c : result) c = tavik_lower_char(c);
  return result;
}

std::string tavik_upper(std::string_view s) {
  std::string result(s);
  for (char& c : result) c = tavik_upper_char(c);
  return result;
}

bool tavik_same_text(std::string_view a, std::string_view b) {
  // ASCII folding keeps lengths, so texts of different sizes can never be equal.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (tavik_lower_char(a[i]) != tavik_lower_char(b[i])) return false;
  return true;
}

std::string tavik_trim_left(std::string_view s) {
  size_t b = 0;
  while (b < s.size() && IsBlank(s[b])) ++b;
  return std::string(s.substr(b));
}

std::string tavik_trim_right(std::string_view s) {
  size_t e = s.size();
  while (e > 0 && IsBlank(s[e - 1])) --e;
  return std::string(s.substr(0, e));
}

std::string tavik_replace_all(std::string text, std::string_view what, std::string_view by) {
  if (what.empty()) return text;
  // Each next search starts after the inserted text. Replacing "a" by "aa" in "aaa" therefore
  // gives six "a" and stops.
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + by.size()))
    text.replace(at, what.size(), by);
  return text;
}

std::string tavik_trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

int str_pos(std::string_view haystack, std::string_view needle) {
  if (needle.empty()) return 0;
  // Both copies keep the original lengths, so the index found is also the index in `haystack`:
  // "Hello" and "L" give 3.
  const size_t p = tavik_lower(haystack).find(tavik_lower(needle));
  return p == std::string::npos ? 0 : static_cast<int>(p) + 1;
}

int strrpos(std::string_view haystack, std::string_view needle) {
  if (needle.empty()) return 0;
  // "Hello" and "L" give 4, the position of the last "l".
  const size_t p = tavik_lower(haystack).rfind(tavik_lower(needle));
  return p == std::string::npos ? 0 : static_cast<int>(p) + 1;
}

std::string strrev(std::string_view str) { return std::string(str.rbegin(), str.rend()); }

std::string substr(std::string_view s, int start, int length) {
  if (length < 1) return {};
  if (start < 1) start = 1;
  const auto from = static_cast<size_t>(start - 1);
  // A start beyond the text gives empty text, and substr cuts a length that runs past the end:
  // ("abc", 2, 10) gives "bc".
  if (from >= s.size()) return {};
  return std::string(s.substr(from, static_cast<size_t>(length)));
}

}  // namespace vintrel
