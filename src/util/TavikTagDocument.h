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
  /// Appends `Line`, then CR LF when `UseLineBreak`.
  void Add(std::string_view Line, bool UseLineBreak);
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
  /// Writes into `Buffer`, which the caller owns and which must outlive the writer.
  explicit TTavikTagDocument(TTavikTagDocumentBuffer& Buffer) : FBuffer(&Buffer) {}

  /// Raises the level, then writes "<Name attrs>". `Attributes` is "name=value&name=value".
  void OpenTag(std::string_view Name, std::string_view Attributes = "", bool UseLineBreak = true,
               bool UsePrefix = true);
  /// As OpenTag with attributes already formatted (" a=\"1\" b=\"2\""), for values that hold
  /// "&" or "=", which the attribute list cannot carry.
  void OpenTagFormatted(std::string_view Name, std::string_view FormattedAttributes);
  /// Writes "</Name>" and a line break at the current level, then lowers the level.
  /// `Comment` is not written (no caller passes one).
  void CloseTag(std::string_view Name, std::string_view Comment = "", bool UsePrefix = true);
  /// Writes "<Name attrs />" at the current level; `UseLineBreak` sets line break and prefix.
  void InlineTag(std::string_view Name, std::string_view Attributes = "", bool UseLineBreak = true);
  /// Writes `Text` one level deeper, always followed by a line break (`UseLineBreak` is unused).
  void Text(std::string_view Text, bool UseLineBreak = true, bool UsePrefix = true);
  /// Writes one line, indented by two spaces per level when `UsePrefix`.
  void Line(std::string_view Line, bool UseLineBreak = true, bool UsePrefix = true);

  int OpenTagCount() const { return FOpenTagCount; }

  /// Splits "a=1&b=2" into attributes: a piece without "=" has an empty value, a piece with more
  /// than one "=" is dropped, and so is a piece whose name is empty.
  static std::vector<TTavikTagAttribute> GetAttributes(std::string_view Attributes);
  /// " a=\"1\" b=\"2\"" for "a=1&b=2"; empty for an empty string.
  static std::string GetAttributesAsFormattedString(std::string_view Attributes);

 private:
  TTavikTagDocumentBuffer* FBuffer;
  int FOpenTagCount = 0;
};

}  // namespace vintrel
