/*
 * These tests cover conversions between raw bytes and text. ToValidUtf8 keeps well-formed UTF-8
 * and re-encodes every other byte as the code point of the same value, so \xE9 becomes \xC3\xA9.
 * IsValidUtf8 rejects overlong forms, surrogates, values above U+10FFFF and truncated sequences.
 * FileNameText writes odd bytes as \xHH and FileNameBytes reverses it exactly. FileNameTextOfInput
 * accepts either form.
 */
#include "util/Utf8.h"

#include <gtest/gtest.h>

namespace {

struct TUtf8Case {
  const char* Name;
  std::string Input;
  std::string Expected;
  bool Valid;
};

// Each byte of a bad sequence is mapped on its own. For example, a truncated E2 82 becomes C3 A2
// C2 82.
TEST(Utf8, ToValidUtf8KeepsGoodSequencesAndMapsOddBytes) {
  const TUtf8Case cases[] = {
      {"ascii", "abc", "abc", true},
      {"empty", "", "", true},
      {"two-byte e acute", "caf\xC3\xA9", "caf\xC3\xA9", true},
      {"euro sign", "\xE2\x82\xAC", "\xE2\x82\xAC", true},
      {"four-byte emoji", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", true},
      {"lone latin-1 e acute", "caf\xE9", "caf\xC3\xA9", false},
      {"lone continuation byte", "\x80", "\xC2\x80", false},
      {"truncated sequence at end", "a\xE2\x82", "a\xC3\xA2\xC2\x82", false},
      {"overlong slash", "\xC0\xAF", "\xC3\x80\xC2\xAF", false},
      {"surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80", false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80", false},
      {"nul byte kept", std::string("a\0b", 3), std::string("a\0b", 3), true},
  };
  for (const TUtf8Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(vintrel::ToValidUtf8(c.Input), c.Expected);
    EXPECT_EQ(vintrel::IsValidUtf8(c.Input), c.Valid);
    // The converted text must pass the validity check for every input.
    EXPECT_TRUE(vintrel::IsValidUtf8(vintrel::ToValidUtf8(c.Input)));
  }
}

// All 256 byte values in one string cover every lead and continuation byte.
TEST(Utf8, EveryByteValueConvertsToValidText) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_TRUE(vintrel::IsValidUtf8(vintrel::ToValidUtf8(all)));
}

// File names: the text is valid UTF-8 without control characters, the bytes come back as
// they were, and a backslash stays a character of the name.
TEST(Utf8, FileNameTextEscapesOddBytesReversibly) {
  struct TCase {
    const char* Name;
    std::string Bytes;
    std::string Text;
  };
  // Escapes use upper-case hex. A backslash stays as it is unless it is followed by "x" and two
  // hex digits. In that case the backslash itself is written as \x5C, so decoding cannot read the
  // text as an escape.
  const TCase cases[] = {
      {"plain", "/src/a.php", "/src/a.php"},
      {"utf-8 kept", "/src/caf\xC3\xA9.php", "/src/caf\xC3\xA9.php"},
      {"latin-1 byte", "/src/caf\xE9.php", "/src/caf\\xE9.php"},
      {"backslash is a character", "/src/back\\slash.php", "/src/back\\slash.php"},
      {"backslash at the end", "a\\", "a\\"},
      {"newline", "/src/new\nline.php", "/src/new\\x0Aline.php"},
      {"tab, nul and delete", std::string("a\t\0\x7F", 4), "a\\x09\\x00\\x7F"},
      {"text that reads as an escape", "a\\x41.php", "a\\x5Cx41.php"},
      {"lower-case escape look-alike", "a\\xe9", "a\\x5Cxe9"},
      {"backslash x without two hex digits", "a\\xg1\\x4", "a\\xg1\\x4"},
      {"truncated utf-8", "a\xE2\x82", "a\\xE2\\x82"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string text = vintrel::FileNameText(c.Bytes);
    EXPECT_EQ(text, c.Text);
    EXPECT_TRUE(vintrel::IsValidUtf8(text));
    EXPECT_EQ(vintrel::FileNameBytes(text), c.Bytes);
  }
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  all += "\\x41\\\\x";
  // The round trip holds for every byte value and for text that looks like escapes.
  EXPECT_EQ(vintrel::FileNameBytes(vintrel::FileNameText(all)), all);
  EXPECT_EQ(vintrel::FileNameBytes("caf\\xe9"), "caf\xE9") << "either letter case reads as the byte";
}

// A name given by a person: text as the results show it, or the raw bytes of the name.
TEST(Utf8, FileNameTextOfInputTakesTextOrRawBytes) {
  // Input already in escaped form is kept as it is, and raw bytes in the input are escaped.
  EXPECT_EQ(vintrel::FileNameTextOfInput("/src/caf\\xE9.php"), "/src/caf\\xE9.php");
  EXPECT_EQ(vintrel::FileNameTextOfInput("/src/caf\xE9.php"), "/src/caf\\xE9.php");
  EXPECT_EQ(vintrel::FileNameTextOfInput("/src/new\nline.php"), "/src/new\\x0Aline.php");
  EXPECT_EQ(vintrel::FileNameTextOfInput("/src/back\\slash.php"), "/src/back\\slash.php");
}

}  // namespace
