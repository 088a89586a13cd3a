/*
 * Builds a complete HTML page around a body. Execute stores the font and derives a style sheet
 * from the font's height and its family, which is passed through CssFamily first, then
 * concatenates the page. Escape forwards to the shared HTML escaper for callers that build the
 * body.
 */
#include "browse/HtmlBuilder.h"

#include <cstdlib>

#include "util/TextEscape.h"

namespace vintrel {

std::string THtmlBuilder::Escape(std::string_view value) { return EscapeHtml(value); }

std::string THtmlBuilder::CssFamily(std::string_view family) {
  std::string out;
  for (char c : family) {
    const unsigned char u = static_cast<unsigned char>(c);
    // Control characters and DEL are skipped before the switch, so a line break in a family name
    // cannot split the declaration.
    if (u < 0x20 || u == 0x7F) continue;
    switch (c) {
      case ';':
      case '{':
      case '}':
      case '<':
      case '>':
      case '"':
      case '\'':
      case '\\':
        continue;
      default:
        out += c;
    }
  }
  return out;
}

std::string THtmlBuilder::Execute(std::string_view content, const THtmlFont& font) {
  FFont = font;
  const std::string family = CssFamily(FFont.Name);
  // The absolute value handles both signs. The default height -12 gives 12 px body text and an h1
  // of |-14| = 14 px, while a height of 12 would give 12 px and 10 px.
  const long height = std::labs(static_cast<long>(FFont.Height));
  const long h1 = std::labs(static_cast<long>(FFont.Height) - 2);
  std::string style;
  style += "* {background-color:#fff;font-size:" + std::to_string(height) + "px;font-family:" + family + ";}";
  style += "h1 {margin: 0; padding:0; font-size:" + std::to_string(h1) + "px;}";
  style += "pre,fieldset {border:1px solid #c0c0c0;padding:10px;font-family:monospace;}";
  style += "fieldset { margin-bottom:5px;padding-top:15px }";

  std::string page;
  page.reserve(content.size() + style.size() + 64);
  page += "<html><head><style>";
  page += style;
  page += "</style></head><body>";
  page += content;
  page += "</body></html>";
  return page;
}

}  // namespace vintrel
