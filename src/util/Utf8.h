#pragma once
// Source files are bytes: one byte is one character. These helpers turn such byte text into
// valid UTF-8 for storage and output without ever failing on an odd value.
#include <string>
#include <string_view>

namespace vintrel {

/// Returns `bytes` as valid UTF-8: well-formed UTF-8 sequences are kept as they are; every
/// byte that is not part of a well-formed sequence becomes the character with the same code
/// (U+0080..U+00FF), as if the text were Latin-1 there. Never throws.
std::string ToValidUtf8(std::string_view bytes);

/// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

}  // namespace vintrel
