/*
 * Scrambles bytes with a running 16-bit key that follows each scrambled byte, then packs the
 * result three bytes at a time into base64-alphabet characters. Decrypt undoes the packing first
 * and then the scrambling, with the same key and settings.
 */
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

// The next key comes from the scrambled byte c, not the plain one, so decrypting can step the key
// from the bytes it reads. The uint16_t cast keeps the key mod 65536.
uint16_t NextKey(uint8_t c, uint16_t k, const TTavikEncryptionSettings& s) {
  return static_cast<uint16_t>((static_cast<uint32_t>(c) + k) * s.M + s.A);
}

}  // namespace

std::string Encrypt(std::string_view bytes, uint16_t key, const TTavikEncryptionSettings& settings) {
  return PostProcess(InternalEncrypt(bytes, key, settings));
}

std::string Decrypt(std::string_view text, uint16_t key, const TTavikEncryptionSettings& settings) {
  return InternalDecrypt(PreProcess(text), key, settings);
}

std::string InternalEncrypt(std::string_view bytes, uint16_t key, const TTavikEncryptionSettings& settings) {
  std::string out(bytes.size(), '\0');
  uint16_t k = key;
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Only the key's high byte masks the byte: with k = 0x1200, the byte 0x41 becomes 0x53.
    const auto c = static_cast<uint8_t>(static_cast<uint8_t>(bytes[i]) ^ (k >> 8));
    out[i] = static_cast<char>(c);
    k = NextKey(c, k, settings);
  }
  return out;
}

std::string InternalDecrypt(std::string_view bytes, uint16_t key, const TTavikEncryptionSettings& settings) {
  std::string out(bytes.size(), '\0');
  uint16_t k = key;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<uint8_t>(bytes[i]);
    out[i] = static_cast<char>(c ^ (k >> 8));
    k = NextKey(c, k, settings);
  }
  return out;
}

std::string PostProcess(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) out += Encode(bytes.substr(i, 3));
  return out;
}

std::string Encode(std::string_view group) {
  if (group.empty()) return {};
  uint32_t v = 0;
  // Bytes enter little-endian: the single byte 0x01 gives v = 1, written as 'B' (index 1) then 'A'
  // (index 0), so "BA".
  for (size_t i = 0; i < group.size() && i < 3; ++i)
    v |= static_cast<uint32_t>(static_cast<uint8_t>(group[i])) << (8 * i);
  const size_t count = (group.size() < 3 ? group.size() : 3) + 1;
  std::string out;
  for (size_t i = 0; i < count; ++i) out += kAlphabet[(v >> (6 * i)) % 64];
  return out;
}

std::string PreProcess(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3 + 2);
  for (size_t i = 0; i < text.size(); i += 4) out += Decode(text.substr(i, 4));
  return out;
}

std::string Decode(std::string_view group) {
  uint32_t v = 0;
  size_t count = 0;
  for (size_t i = 0; i < group.size() && i < 4; ++i) {
    const int index = AlphabetIndex(group[i]);
    if (index < 0) continue;  // not scrambler text: skipped
    v |= static_cast<uint32_t>(index) << (6 * count);
    ++count;
  }
  std::string out;
  // Each character brings six bits, so n characters hold n-1 whole bytes: "BA" gives the byte 0x01
  // back, and a single character gives nothing.
  for (size_t i = 0; i + 1 < count; ++i) out += static_cast<char>((v >> (8 * i)) % 256);
  return out;
}

}  // namespace vintrel::TavikEncryption
