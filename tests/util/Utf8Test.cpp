#include "util/Utf8.h"

#include <gtest/gtest.h>

namespace {

struct TUtf8Case {
  const char* Name;
  std::string Input;
  std::string Expected;
  bool Valid;
};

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
    EXPECT_TRUE(vintrel::IsValidUtf8(vintrel::ToValidUtf8(c.Input)));
  }
}

TEST(Utf8, EveryByteValueConvertsToValidText) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_TRUE(vintrel::IsValidUtf8(vintrel::ToValidUtf8(all)));
}

}  // namespace
