#pragma once
// A rule's help page as a whole HTML document in the application's font, for the rule
// configuration editor's help view.
#include <string>

namespace vintrel {

class TRuleHelp {
 public:
  /// `fontHeight`: the font's height in pixels as the platform stores it (negative for a font
  /// sized in points); `fontName`: its family.
  TRuleHelp(int fontHeight, std::string fontName);

  /// The document of the page `ruleName` (a rule name, "help_start" or "manual"), holding the
  /// placeholder "{title}" (see SetTitle); for an unknown key the plain text
  /// "help not found for rule " + the key.
  std::string Get(const std::string& ruleName) const;
  /// The document around a page body.
  std::string GetDocument(const std::string& content) const;
  /// The style sheet: text and heading sizes from the font, code blocks framed.
  std::string GetStyle() const;

  /// Puts the page title in place of every "{title}", with the characters HTML gives a
  /// meaning written as entities (a label such as "Block PHP short open tag - <?").
  static std::string SetTitle(const std::string& document, const std::string& title);

 private:
  int FFontHeight;
  std::string FFontName;
};

}  // namespace vintrel
