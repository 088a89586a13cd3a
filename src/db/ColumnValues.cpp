/*
 * Brings writer values into the limits of their columns: texts are made valid UTF-8 and cut by
 * characters, and numbers are clamped.
 */
#include "db/ColumnValues.h"

#include <algorithm>
#include <utility>

#include "util/Utf8.h"

namespace vintrel {

std::string CutToChars(std::string utf8, std::size_t chars) {
  // Since each character takes at least one byte, a text of no more bytes than `chars` cannot be
  // too long.
  if (utf8.size() <= chars) return utf8;  // a character is at least one byte
  std::size_t count = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    // Example: "aéb" (bytes a, C3, A9, b) cut to 2: the é continuation byte is skipped, and at b
    // the count is 2, so the result is "aé".
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) continue;  // inside a character
    if (count == chars) {
      utf8.resize(i);
      break;
    }
    ++count;
  }
  return utf8;
}

std::string TextForSize(std::string_view bytes, std::size_t chars) {
  std::string text = ToValidUtf8(bytes);
  if (chars > 0) return CutToChars(std::move(text), chars);
  return text;
}

std::int64_t IntegerForColumn(std::string_view column, std::int64_t value) {
  // Example: `id` -5 becomes 0, and any other column at 3000000000 becomes 2147483647.
  if (column == "id") return std::clamp<std::int64_t>(value, 0, 4294967295LL);
  return std::clamp<std::int64_t>(value, -2147483648LL, 2147483647LL);
}

double FloatForColumn(double value) {
  constexpr double kLimit = 999999999.99;
  return std::clamp(value, -kLimit, kLimit);
}

}  // namespace vintrel
