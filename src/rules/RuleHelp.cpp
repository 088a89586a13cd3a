/*
 * Builds a rule's help page as one HTML document. Get looks the page body up in the help
 * dictionary, GetDocument wraps it with the style sheet from GetStyle and a heading placeholder,
 * and SetTitle fills in that heading afterwards.
 */
#include "rules/RuleHelp.h"

#include <cstdlib>
#include <utility>

#include "rules/RuleHelpData.h"
#include "util/TextEscape.h"

namespace vintrel {

namespace {

/// A font family as a CSS value: characters that would end the declaration or the style
/// element are left out.
std::string CssFamily(const std::string& family) {
  std::string result;
  for (const char c : family)
    if (c != ';' && c != '{' && c != '}' && c != '<' && c != '>' && c != '"') result += c;
  return result;
}

}  // namespace

TRuleHelp::TRuleHelp(int fontHeight, std::string fontName) : FFontHeight(fontHeight), FFontName(std::move(fontName)) {}

std::string TRuleHelp::Get(const std::string& ruleName) const {
  const auto& dictionary = DictionaryRuleHelpData();
  const auto found = dictionary.find(ruleName);
  if (found == dictionary.end()) return "help not found for rule " + ruleName;
  return GetDocument(found->second);
}

std::string TRuleHelp::GetDocument(const std::string& content) const {
  return "<html><head><style>" + GetStyle() +
         "</style></head><body style=\"border:1px solid #ddd\"><h1>{title}</h1><div>" + content +
         "</div></body></html>";
}

std::string TRuleHelp::GetStyle() const {
  // The heading size is the absolute value of the height minus 3. A height of -16 gives 16px text
  // and a 19px heading, while a height of 16 gives 16px text and a 13px heading.
  return "* {background-color:#fff;font-size:" + std::to_string(std::abs(FFontHeight)) +
         "px;font-family:" + CssFamily(FFontName) + ";}" +
         "h1 {font-size:" + std::to_string(std::abs(FFontHeight - 3)) + "px;}" +
         "pre {border:1px solid #c0c0c0;padding:10px;font-family:monospace;}";
}

std::string TRuleHelp::SetTitle(const std::string& document, const std::string& title) {
  static const std::string placeholder = "{title}";
  const std::string escaped = EscapeHtml(title);
  std::string result;
  std::size_t start = 0;
  // The search runs over the original document, not the result, so a title that itself contains
  // "{title}" is not replaced again.
  for (std::size_t at = document.find(placeholder); at != std::string::npos; at = document.find(placeholder, start)) {
    result.append(document, start, at - start);
    result += escaped;
    start = at + placeholder.size();
  }
  result.append(document, start, std::string::npos);
  return result;
}

}  // namespace vintrel
