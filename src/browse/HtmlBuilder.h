#pragma once
// Wraps the body of an HTML page in a page styled with the application's font.
#include <string>
#include <string_view>

namespace vintrel {

/// The font a page is styled with: the height in pixels as the window toolkit stores it
/// (negative for a font sized in points) and the family name.
struct THtmlFont {
  int Height = -12;
  std::string Name = "sans-serif";
};

class THtmlBuilder {
 public:
  /// "<html><head><style>" + the style sheet + "</style></head><body>" + `content` +
  /// "</body></html>". The style sheet sets every element to a white background with |H|
  /// pixels of `font`'s family, headings of level 1 to |H - 2| pixels and framed monospace
  /// blocks for pre and fieldset.
  std::string Execute(std::string_view content, const THtmlFont& font);

  /// `value` with &, <, >, " and ' written as character references, for text and attribute
  /// values put into a page.
  static std::string Escape(std::string_view value);
  /// A font family name fit for the style sheet: characters that could end the declaration
  /// or the style element (;{}<>\"'\\ and control characters) are dropped.
  static std::string CssFamily(std::string_view family);

 private:
  THtmlFont FFont;
};

}  // namespace vintrel
