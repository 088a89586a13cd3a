#include "util/TavikEncryption.h"

namespace vintrel::TavikEncryption {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int AlphabetIndex(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

uint16_t NextKey(uint8_t c, uint16_t k, const TTavikEncryptionSettings& s) {
  return static_cast<uint16_t>((static_cast<uint32_t>(c) + k) * s.M + s.A);
}

}  // namespace

std::string Encrypt(std::string_view Bytes, uint16_t Key, const TTavikEncryptionSettings& Settings) {
  return PostProcess(InternalEncrypt(Bytes, Key, Settings));
}

std::string Decrypt(std::string_view Text, uint16_t Key, const TTavikEncryptionSettings& Settings) {
  return InternalDecrypt(PreProcess(Text), Key, Settings);
}

std::string InternalEncrypt(std::string_view Bytes, uint16_t Key, const TTavikEncryptionSettings& Settings) {
  std::string out(Bytes.size(), '\0');
  uint16_t k = Key;
  for (size_t i = 0; i < Bytes.size(); ++i) {
    const auto c = static_cast<uint8_t>(static_cast<uint8_t>(Bytes[i]) ^ (k >> 8));
    out[i] = static_cast<char>(c);
    k = NextKey(c, k, Settings);
  }
  return out;
}

std::string InternalDecrypt(std::string_view Bytes, uint16_t Key, const TTavikEncryptionSettings& Settings) {
  std::string out(Bytes.size(), '\0');
  uint16_t k = Key;
  for (size_t i = 0; i < Bytes.size(); ++i) {
    const auto c = static_cast<uint8_t>(Bytes[i]);
    out[i] = static_cast<char>(c ^ (k >> 8));
    k = NextKey(c, k, Settings);
  }
  return out;
}

std::string PostProcess(std::string_view Bytes) {
  std::string out;
  out.reserve((Bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < Bytes.size(); i += 3) out += Encode(Bytes.substr(i, 3));
  return out;
}

std::string Encode(std::string_view Group) {
  if (Group.empty()) return {};
  uint32_t v = 0;
  for (size_t i = 0; i < Group.size() && i < 3; ++i)
    v |= static_cast<uint32_t>(static_cast<uint8_t>(Group[i])) << (8 * i);
  const size_t count = (Group.size() < 3 ? Group.size() : 3) + 1;
  std::string out;
  for (size_t i = 0; i < count; ++i) out += kAlphabet[(v >> (6 * i)) % 64];
  return out;
}

std::string PreProcess(std::string_view Text) {
  std::string out;
  out.reserve(Text.size() / 4 * 3 + 2);
  for (size_t i = 0; i < Text.size(); i += 4) out += Decode(Text.substr(i, 4));
  return out;
}

std::string Decode(std::string_view Group) {
  uint32_t v = 0;
  size_t count = 0;
  for (size_t i = 0; i < Group.size() && i < 4; ++i) {
    const int index = AlphabetIndex(Group[i]);
    if (index < 0) continue;  // not scrambler text: skipped
    v |= static_cast<uint32_t>(index) << (6 * count);
    ++count;
  }
  std::string out;
  for (size_t i = 0; i + 1 < count; ++i) out += static_cast<char>((v >> (8 * i)) % 256);
  return out;
}

}  // namespace vintrel::TavikEncryption
