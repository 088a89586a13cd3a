/*
 * Tests for TavikEncryption. Encrypt scrambles bytes with a 16-bit running key whose next value
 * depends on each scrambled byte and on the M and A of TTavikEncryptionSettings. It then turns the
 * bytes into unpadded text drawn from the base64 alphabet, and Decrypt decodes and unscrambles in
 * reverse order. The cases pin the output length, the bit order of the encoding and the key step.
 * They also check that decrypting needs the same key and settings, and that malformed text decodes
 * without failing.
 */
#include "util/TavikEncryption.h"

#include <gtest/gtest.h>

namespace {

using namespace vintrel;
namespace enc = vintrel::TavikEncryption;

// True only when every character belongs to the 64-character alphabet, so the text holds no '=',
// space or other byte an INI value could misread; an empty text passes.
bool OnlyAlphabet(const std::string& text) {
  for (char c : text) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
    if (!ok) return false;
  }
  return true;
}

TEST(TavikEncryption, ScrambledLengthFollowsTheGroupsOfThree) {
  const TTavikEncryptionSettings settings;
  struct TCase {
    std::string Plain;
    size_t Length;
  };
  // Each full group of three bytes gives four characters, and a trailing group of one or two bytes
  // gives two or three; "abcdefg" is two groups (8) plus one byte (2) = 10.
  const TCase cases[] = {{"", 0}, {"a", 2}, {"ab", 3}, {"abc", 4}, {"abcd", 6}, {"abcdef", 8}, {"abcdefg", 10}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Plain);
    const std::string text = enc::Encrypt(c.Plain, settings.ConfigKey);
    EXPECT_EQ(text.size(), c.Length);
    EXPECT_TRUE(OnlyAlphabet(text));
    EXPECT_EQ(enc::Decrypt(text, settings.ConfigKey), c.Plain);
  }
}

TEST(TavikEncryption, EncodeWritesLowBitsFirstWithoutPadding) {
  // v = 0x01 -> indexes 1, 0
  EXPECT_EQ(enc::Encode(std::string("\x01", 1)), "BA");
  // v = 0xFF + 0x01*256 = 0x1FF -> 63, 7, 0
  EXPECT_EQ(enc::Encode(std::string("\xFF\x01", 2)), "/HA");
  // v = 0xFFFFFF -> 63, 63, 63, 63
  EXPECT_EQ(enc::Encode("\xFF\xFF\xFF"), "////");
  EXPECT_EQ(enc::Decode("BA"), std::string("\x01", 1));
  EXPECT_EQ(enc::Decode("/HA"), std::string("\xFF\x01", 2));
  EXPECT_EQ(enc::Decode("////"), "\xFF\xFF\xFF");
}

TEST(TavikEncryption, RunningKeyFollowsTheScrambledByte) {
  const TTavikEncryptionSettings s;
  const uint16_t key = 0x1234;
  const std::string plain = "pw";
  const std::string scrambled = enc::InternalEncrypt(plain, key, s);
  ASSERT_EQ(scrambled.size(), 2u);
  const auto c0 = static_cast<uint8_t>(scrambled[0]);
  // Key 0x1234 has high byte 0x12, so 'p' (0x70) becomes 0x62.
  EXPECT_EQ(c0, static_cast<uint8_t>('p' ^ 0x12));
  // The next key is (scrambled byte + previous key) * M + A cut to 16 bits, and only its high byte
  // is XORed in; because the step uses the scrambled byte, Decrypt can rebuild the same chain from
  // the cipher text.
  const auto k1 = static_cast<uint16_t>((c0 + key) * s.M + s.A);
  EXPECT_EQ(static_cast<uint8_t>(scrambled[1]), static_cast<uint8_t>('w' ^ (k1 >> 8)));
  EXPECT_EQ(enc::InternalDecrypt(scrambled, key, s), plain);
}

TEST(TavikEncryption, EveryByteValueSurvivesAndTheResultIsFixed) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const TTavikEncryptionSettings settings;
  for (uint16_t key : {settings.ConfigKey, settings.ContentKey, uint16_t{0}, uint16_t{0xFFFF}}) {
    SCOPED_TRACE(key);
    const std::string text = enc::Encrypt(all, key);
    // 256 bytes = 85 groups of three (340 characters) plus one byte (2 characters).
    EXPECT_EQ(text.size(), 342u);  // 85 full groups of four and one of two characters
    EXPECT_TRUE(OnlyAlphabet(text));
    EXPECT_EQ(text, enc::Encrypt(all, key));  // no random part
    EXPECT_EQ(enc::Decrypt(text, key), all);
  }
  EXPECT_NE(enc::Encrypt("secret password", settings.ConfigKey), enc::Encrypt("secret password", settings.ContentKey));
  EXPECT_NE(settings.ConfigKey, settings.ContentKey);
}

TEST(TavikEncryption, PasswordsWithIniSpecialCharactersRoundTrip) {
  const TTavikEncryptionSettings settings;
  for (const char* pw : {"pa ss", "a=b", "x;y", "[sect]", "\"quoted\"", "\r\n"}) {
    SCOPED_TRACE(pw);
    const std::string text = enc::Encrypt(pw, settings.ConfigKey);
    EXPECT_TRUE(OnlyAlphabet(text));
    EXPECT_EQ(enc::Decrypt(text, settings.ConfigKey), pw);
  }
}

TEST(TavikEncryption, OtherSettingsGiveOtherTextAndNeedTheSameSettingsBack) {
  TTavikEncryptionSettings other;
  other.M = 0x0101;
  other.A = 0x0007;
  const std::string plain = "file content with several bytes";
  const std::string text = enc::Encrypt(plain, 0x4242, other);
  EXPECT_NE(text, enc::Encrypt(plain, 0x4242));
  EXPECT_EQ(enc::Decrypt(text, 0x4242, other), plain);
  // The default M and A produce a different key chain, so the bytes come out different.
  EXPECT_NE(enc::Decrypt(text, 0x4242), plain);
}

TEST(TavikEncryption, TextNotWrittenByEncryptDecodesWithoutFailing) {
  struct TCase {
    const char* Name;
    const char* Group;
    size_t Bytes;
  };
  const TCase cases[] = {
      {"single character gives nothing", "B", 0},
      {"foreign character is skipped", "B*A", 1},
      {"only foreign characters", "**==", 0},
      {"padding of real base64 is skipped", "QQ==", 1},
      {"empty", "", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(enc::Decode(c.Group).size(), c.Bytes);
  }
  // Characters outside the alphabet are dropped before decoding, so "B*A" equals "BA"; a lone
  // character carries six bits, too few for a byte.
  EXPECT_EQ(enc::Decode("B*A"), enc::Decode("BA"));
  // a whole text with a stray final character: the bytes before it still come back
  const TTavikEncryptionSettings settings;
  const std::string text = enc::Encrypt("abc", settings.ConfigKey);
  // The extra 'Q' forms a final group of one character, which yields no byte.
  EXPECT_EQ(enc::Decrypt(text + "Q", settings.ConfigKey), "abc");
  EXPECT_NO_THROW(enc::Decrypt("\x01\xFF\x80 ~!@#$%^&*()", settings.ConfigKey));
}

}  // namespace
