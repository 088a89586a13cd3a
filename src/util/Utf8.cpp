/*
 * Checks and repairs UTF-8, and turns file names from raw bytes into text and back. SequenceLength
 * decides what counts as well-formed, and every public function depends on it. FileNameText writes
 * as "\xHH" escapes the control bytes, the bytes of no well-formed sequence, and any backslash
 * that starts a literal "\xHH"; FileNameBytes turns each escape back into its byte. ToValidUtf8
 * instead reads each stray byte as Latin-1.
 */
#include "util/Utf8.h"

namespace vintrel {

namespace {

// Length of the well-formed UTF-8 sequence that starts at s[i], or 0 when there is none.
size_t SequenceLength(std::string_view s, size_t i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return 1;
  size_t len;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    if (b0 == 0xE0) lo = 0xA0;  // no overlong forms
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;  // at most U+10FFFF
  } else {
    return 0;
  }
  // A sequence cut off by the end of the input is not well-formed: E2 82 as the last two bytes
  // gives 0.
  if (i + len > s.size()) return 0;
  const auto b1 = static_cast<unsigned char>(s[i + 1]);
  // Only the second byte has a narrowed range: E0 80 80 (an overlong form) and ED A0 80 (a
  // surrogate) fail here, while ED 9F BF passes.
  if (b1 < lo || b1 > hi) return 0;
  for (size_t k = 2; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if (b < 0x80 || b > 0xBF) return 0;
  }
  return len;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// True when text[i] starts "\xHH".
bool IsByteEscape(std::string_view text, size_t i) {
  // The check i + 3 < size makes sure all four characters exist before they are read.
  return i + 3 < text.size() && text[i] == '\\' && text[i + 1] == 'x' && HexValue(text[i + 2]) >= 0 &&
         HexValue(text[i + 3]) >= 0;
}

bool IsControl(unsigned char b) { return b < 0x20 || b == 0x7F; }

void AppendByteEscape(std::string& out, unsigned char b) {
  static const char* const kHex = "0123456789ABCDEF";
  out += "\\x";
  out += kHex[b >> 4];
  out += kHex[b & 15];
}

}  // namespace

std::string FileNameText(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      // A backslash that starts "\xHH" is itself written as "\x5C", so FileNameBytes does not read
      // a literal "\x41" in a name as the byte 0x41.
      if (IsControl(b) || IsByteEscape(bytes, i))
        AppendByteEscape(out, b);
      else
        out += static_cast<char>(b);
      ++i;
      continue;
    }
    const size_t len = SequenceLength(bytes, i);
    if (len > 0) {
      out.append(bytes.data() + i, len);
      i += len;
    } else {
      // A byte that starts no well-formed sequence, such as 0xFF or a lone 0x80, becomes "\xFF" or
      // "\x80".
      AppendByteEscape(out, b);
      ++i;
    }
  }
  return out;
}

std::string FileNameBytes(std::string_view text) {
  // Text without any "\x" cannot hold an escape and is copied as it is.
  if (text.find("\\x") == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsByteEscape(text, i)) {
      out += static_cast<char>(HexValue(text[i + 2]) * 16 + HexValue(text[i + 3]));
      // Together with the loop's ++i, this skips all four characters of the escape.
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string FileNameTextOfInput(std::string_view input) {
  bool plain = IsValidUtf8(input);
  for (size_t i = 0; plain && i < input.size(); ++i)
    if (IsControl(static_cast<unsigned char>(input[i]))) plain = false;
  // Input that is already valid UTF-8 and holds no control bytes is returned unchanged, without
  // escaping its backslashes.
  return plain ? std::string(input) : FileNameText(input);
}

std::string ToValidUtf8(std::string_view bytes) {
  // Most texts are plain ASCII: copied as they are up to the first byte above 0x7F.
  size_t i = 0;
  while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80) ++i;
  if (i == bytes.size()) return std::string(bytes);
  std::string out;
  // One extra byte per eight leaves room for stray bytes, each of which grows to two.
  out.reserve(bytes.size() + bytes.size() / 8);
  out.append(bytes.data(), i);
  while (i < bytes.size()) {
    const size_t len = SequenceLength(bytes, i);
    if (len > 0) {
      out.append(bytes.data() + i, len);
      i += len;
    } else {
      const auto b = static_cast<unsigned char>(bytes[i]);
      // A stray byte is taken as a Latin-1 code point and written as two bytes: 0xE9 gives C3 A9,
      // and 0xFF gives C3 BF.
      out.push_back(static_cast<char>(0xC0 | (b >> 6)));
      out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
      ++i;
    }
  }
  return out;
}

bool IsValidUtf8(std::string_view bytes) {
  // An empty input has no bad sequence, so it counts as valid.
  size_t i = 0;
  while (i < bytes.size()) {
    const size_t len = SequenceLength(bytes, i);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

}  // namespace vintrel
