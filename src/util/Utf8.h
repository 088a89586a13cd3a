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

/// The text of a file name, from the bytes the file system gives: well-formed UTF-8 stays as
/// it is; a byte that is not part of well-formed UTF-8 and a control character (0x00..0x1F,
/// 0x7F) become "\xHH" (two upper-case hex digits); a backslash that would read as such an
/// escape (followed by "x" and two hex digits) becomes "\x5C". Any other backslash is an
/// ordinary character. The result is valid UTF-8 without control characters, so it can be
/// stored, shown, written to XML or a line of text as it is; FileNameBytes gives the bytes back.
std::string FileNameText(std::string_view bytes);

/// The bytes of a file name from its text (see FileNameText): every "\xHH" becomes the byte
/// HH (either letter case), everything else is kept.
std::string FileNameBytes(std::string_view text);

/// The text of a file name typed by a person or read from a list: valid UTF-8 without
/// control characters is taken as text as it stands (escapes included); anything else is
/// raw bytes of a name, given its text.
std::string FileNameTextOfInput(std::string_view input);

}  // namespace vintrel
