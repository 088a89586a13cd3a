#pragma once
// Writer of tag-structured text (the program's XML files), line by line with indentation.
// It places names, attribute values and texts exactly as given: no escaping, no validation.
#include <string>
#include <string_view>
#include <vector>

namespace vintrel {

/// The text a `TTavikTagDocument` writes into.
class TTavikTagDocumentBuffer {
 public:
  /// Appends `line`, then CR LF when `useLineBreak`.
  void Add(std::string_view line, bool useLineBreak);
  const std::string& ToString() const { return FBuffer; }

 private:
  std::string FBuffer;
};

/// One attribute of a formatted attribute string.
struct TTavikTagAttribute {
  std::string Name;
  std::string Value;
};

class TTavikTagDocument {
 public:
  /// Writes into `buffer`, which the caller owns and which must outlive the writer.
  explicit TTavikTagDocument(TTavikTagDocumentBuffer& buffer) : FBuffer(&buffer) {}

  /// Raises the level, then writes "<Name attrs>". `attributes` is "name=value&name=value".
  void OpenTag(std::string_view name, std::string_view attributes = "", bool useLineBreak = true,
               bool usePrefix = true);
  /// As OpenTag with attributes already formatted (" a=\"1\" b=\"2\""), for values that hold
  /// "&" or "=", which the attribute list cannot carry.
  void OpenTagFormatted(std::string_view name, std::string_view formattedAttributes);
  /// Writes "</Name>" and a line break at the current level, then lowers the level.
  /// `comment` is not written (no caller passes one).
  void CloseTag(std::string_view name, std::string_view comment = "", bool usePrefix = true);
  /// Writes "<Name attrs />" at the current level; `useLineBreak` sets line break and prefix.
  void InlineTag(std::string_view name, std::string_view attributes = "", bool useLineBreak = true);
  /// Writes `Text` one level deeper, always followed by a line break (`useLineBreak` is unused).
  void Text(std::string_view text, bool useLineBreak = true, bool usePrefix = true);
  /// Writes one line, indented by two spaces per level when `usePrefix`.
  void Line(std::string_view line, bool useLineBreak = true, bool usePrefix = true);

  int OpenTagCount() const { return FOpenTagCount; }

  /// Splits "a=1&b=2" into attributes: a piece without "=" has an empty value, a piece with more
  /// than one "=" is dropped, and so is a piece whose name is empty.
  static std::vector<TTavikTagAttribute> GetAttributes(std::string_view attributes);
  /// " a=\"1\" b=\"2\"" for "a=1&b=2"; empty for an empty string.
  static std::string GetAttributesAsFormattedString(std::string_view attributes);

 private:
  TTavikTagDocumentBuffer* FBuffer;
  int FOpenTagCount = 0;
};

}  // namespace vintrel
