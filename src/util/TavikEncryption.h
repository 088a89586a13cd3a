#pragma once
// Scrambler for short secrets kept in files (the password in config.ini) and for stored file
// contents: bytes and a 16-bit key become text of the base64 alphabet (low bits first, no
// padding). It keeps text out of plain sight; it is not strong encryption.
#include <cstdint>
#include <string>
#include <string_view>

namespace vintrel {

/// The keys and constants of the scrambler. Every writer and reader of the same data must use
/// the same values; the defaults are the ones the program uses.
struct TTavikEncryptionSettings {
  uint16_t ConfigKey = 0x5A3C;   ///< key of the password in config.ini
  uint16_t ContentKey = 0x71D4;  ///< key of file contents stored in the database
  uint16_t M = 0xC8A5;           ///< multiplier of the running key
  uint16_t A = 0x3B17;           ///< addend of the running key
};

namespace TavikEncryption {

/// `InternalEncrypt` then `PostProcess`: 1, 2, 3, 4 bytes give 2, 3, 4, 6 characters.
std::string Encrypt(std::string_view bytes, uint16_t key, const TTavikEncryptionSettings& settings = {});
/// `PreProcess` then `InternalDecrypt`. Characters outside the alphabet are skipped; a group
/// left with fewer than two characters gives no byte.
std::string Decrypt(std::string_view text, uint16_t key, const TTavikEncryptionSettings& settings = {});

/// c = p XOR high byte of k; k = (c + k) * M + A (mod 65536), starting with k = Key.
std::string InternalEncrypt(std::string_view bytes, uint16_t key, const TTavikEncryptionSettings& settings);
/// p = c XOR high byte of k; k = (c + k) * M + A, with the scrambled byte c.
std::string InternalDecrypt(std::string_view bytes, uint16_t key, const TTavikEncryptionSettings& settings);
/// Groups of three bytes, each `Encode`d.
std::string PostProcess(std::string_view bytes);
/// One group of 1-3 bytes to 2-4 alphabet characters, low six bits first.
std::string Encode(std::string_view group);
/// Groups of four characters, each `Decode`d.
std::string PreProcess(std::string_view text);
/// One group of up to four characters back to up to three bytes.
std::string Decode(std::string_view group);

}  // namespace TavikEncryption
}  // namespace vintrel
