#pragma once
// Small string and array helpers of the program's own utility library: a key-value list,
// array searches and joining, case-insensitive positions, number tests and colour texts.
// Text is bytes; "ignoring case" folds the ASCII letters A-Z only, so positions never move.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vintrel {

/// A plain array of strings, as the helpers below take and return it.
using TStringArray = std::vector<std::string>;

/// One pair of a `TTavikStringList`.
struct TTavikStringPair {
  std::string Key;
  std::string Value;
};

/// Ordered list of (Key, Value) pairs; duplicate keys are allowed.
class TTavikStringList {
 public:
  /// Appends a pair.
  void Add(const std::string& key, const std::string& value);
  /// Number of pairs.
  int Count() const { return static_cast<int>(FItems.size()); }
  /// The value of the LAST pair whose key equals `key` exactly; empty when none.
  std::string GetValue(std::string_view key) const;
  /// The pair at `index` (0-based); `index` must be below `Count()`.
  const TTavikStringPair& Item(int index) const { return FItems.at(static_cast<size_t>(index)); }

 private:
  std::vector<TTavikStringPair> FItems;
};

class TTavikArrayHelper {
 public:
  /// True when an element equals `value` exactly.
  static bool HasValue(const TStringArray& arr, std::string_view value);
  /// Joins the trimmed elements; the separator goes before an element only when the text built
  /// so far is not empty: {" a ", "", "b"} -> "a,,b", {"", "a"} -> "a".
  static std::string Implode(const TStringArray& arr, std::string_view separator);
};

class TTavikStringHelper {
 public:
  /// True when `s`, trimmed, is not empty and holds the digits 0-9 only (no sign).
  static bool IsInteger(std::string_view s);
};

class TTavikColorHelper {
 public:
  /// Colour value that stands for "no colour".
  static constexpr int32_t clNone = 0x1FFFFFFF;
  /// Six upper-case hex digits red, green, blue of a colour whose low byte is red;
  /// "000000" for a negative value (a system colour).
  static std::string ColorToHex(int32_t color);
  /// The reverse: a leading "#" is dropped; anything but six hex digits then gives `clNone`.
  static int32_t HexToColor(std::string_view sColor);
};

/// ASCII letter case of one byte: only A-Z and a-z change, whatever the locale (std::tolower
/// and std::toupper follow the locale, and the program's text is bytes).
inline char tavik_lower_char(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
inline char tavik_upper_char(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
/// ASCII lower-case copy (other bytes unchanged).
std::string tavik_lower(std::string_view s);
/// ASCII upper-case copy (other bytes unchanged).
std::string tavik_upper(std::string_view s);
/// Equal when compared with tavik_lower_char on both sides.
bool tavik_same_text(std::string_view a, std::string_view b);
/// Removes leading and trailing characters with a code of 32 or below.
std::string tavik_trim(std::string_view s);
std::string tavik_trim_left(std::string_view s);
std::string tavik_trim_right(std::string_view s);
/// `text` with every `what` replaced by `by`, left to right; a replacement is not searched
/// again. Unchanged when `what` is empty.
std::string tavik_replace_all(std::string text, std::string_view what, std::string_view by);

/// 1-based position of the first `needle` in `haystack` ignoring case; 0 when absent or when
/// `needle` is empty.
int str_pos(std::string_view haystack, std::string_view needle);
/// 1-based position of the last occurrence of the one-character `needle` ignoring case; 0 when
/// absent. A longer needle is searched as a whole (position of its first character).
int strrpos(std::string_view haystack, std::string_view needle);
/// `str` reversed.
std::string strrev(std::string_view str);
/// The part of `s` from the 1-based `start` with at most `length` characters; a start below 1
/// counts as 1, a length below 1 gives an empty text.
std::string substr(std::string_view s, int start, int length);

}  // namespace vintrel
