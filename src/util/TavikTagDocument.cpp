/*
 * Writes tag lines into a caller-owned buffer, each one through Line, which indents by the
 * open-tag count and lets the buffer add CR LF. OpenTag and CloseTag raise and lower that count
 * around their lines, so a matching pair gets the same indentation. Attribute lists in
 * "name=value&..." form pass through GetAttributes and then GetAttributesAsFormattedString.
 */
#include "util/TavikTagDocument.h"

namespace vintrel {

namespace {

// There is always at least one part, one more than the separators: "a&&b" gives "a", "", "b", and
// an empty string gives one empty part.
std::vector<std::string_view> Split(std::string_view s, char separator) {
  std::vector<std::string_view> parts;
  size_t from = 0;
  for (;;) {
    const size_t at = s.find(separator, from);
    if (at == std::string_view::npos) {
      parts.push_back(s.substr(from));
      return parts;
    }
    parts.push_back(s.substr(from, at - from));
    from = at + 1;
  }
}

}  // namespace

void TTavikTagDocumentBuffer::Add(std::string_view line, bool useLineBreak) {
  FBuffer += line;
  if (useLineBreak) FBuffer += "\r\n";
}

void TTavikTagDocument::OpenTag(std::string_view name, std::string_view attributes, bool useLineBreak, bool usePrefix) {
  // The level rises before the line is written: the first top-level tag is indented by two spaces,
  // and its CloseTag writes at that same level before lowering it.
  ++FOpenTagCount;
  Line("<" + std::string(name) + GetAttributesAsFormattedString(attributes) + ">", useLineBreak, usePrefix);
}

void TTavikTagDocument::OpenTagFormatted(std::string_view name, std::string_view formattedAttributes) {
  ++FOpenTagCount;
  Line("<" + std::string(name) + std::string(formattedAttributes) + ">", true, true);
}

void TTavikTagDocument::CloseTag(std::string_view name, std::string_view comment, bool usePrefix) {
  Line("</" + std::string(name) + ">", true, usePrefix);
  --FOpenTagCount;
}

void TTavikTagDocument::InlineTag(std::string_view name, std::string_view attributes, bool useLineBreak) {
  Line("<" + std::string(name) + GetAttributesAsFormattedString(attributes) + " />", useLineBreak, useLineBreak);
}

void TTavikTagDocument::Text(std::string_view text, bool useLineBreak, bool usePrefix) {
  // The level is raised only for this line, which puts the text one level deeper than the tag
  // holding it, and is then restored.
  ++FOpenTagCount;
  Line(text, true, usePrefix);
  --FOpenTagCount;
}

void TTavikTagDocument::Line(std::string_view line, bool useLineBreak, bool usePrefix) {
  std::string text;
  if (usePrefix) {
    // A count of zero or below gives no indentation.
    for (int i = 0; i < FOpenTagCount; ++i) text += "  ";
  }
  text += line;
  FBuffer->Add(text, useLineBreak);
}

std::vector<TTavikTagAttribute> TTavikTagDocument::GetAttributes(std::string_view attributes) {
  std::vector<TTavikTagAttribute> result;
  if (attributes.empty()) return result;
  // Example: "a=1&b&c=x=y&=z" gives a="1" and b=""; "c=x=y" has three parts and "=z" has no name,
  // so both are dropped, as is the empty piece from "&&".
  for (std::string_view piece : Split(attributes, '&')) {
    const std::vector<std::string_view> parts = Split(piece, '=');
    if (parts.size() > 2) continue;  // a value holding "=" cannot be told from the name
    if (parts[0].empty()) continue;  // no name: nothing valid to write
    result.push_back({std::string(parts[0]), parts.size() == 2 ? std::string(parts[1]) : std::string()});
  }
  return result;
}

std::string TTavikTagDocument::GetAttributesAsFormattedString(std::string_view attributes) {
  std::string result;
  for (const TTavikTagAttribute& attribute : GetAttributes(attributes)) {
    result += " " + attribute.Name + "=\"" + attribute.Value + "\"";
  }
  return result;
}

}  // namespace vintrel
