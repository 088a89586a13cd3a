#include "util/TavikTagDocument.h"

namespace vintrel {

namespace {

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

void TTavikTagDocumentBuffer::Add(std::string_view Line, bool UseLineBreak) {
  FBuffer += Line;
  if (UseLineBreak) FBuffer += "\r\n";
}

void TTavikTagDocument::OpenTag(std::string_view Name, std::string_view Attributes, bool UseLineBreak, bool UsePrefix) {
  ++FOpenTagCount;
  Line("<" + std::string(Name) + GetAttributesAsFormattedString(Attributes) + ">", UseLineBreak, UsePrefix);
}

void TTavikTagDocument::OpenTagFormatted(std::string_view Name, std::string_view FormattedAttributes) {
  ++FOpenTagCount;
  Line("<" + std::string(Name) + std::string(FormattedAttributes) + ">", true, true);
}

void TTavikTagDocument::CloseTag(std::string_view Name, std::string_view Comment, bool UsePrefix) {
  Line("</" + std::string(Name) + ">", true, UsePrefix);
  --FOpenTagCount;
}

void TTavikTagDocument::InlineTag(std::string_view Name, std::string_view Attributes, bool UseLineBreak) {
  Line("<" + std::string(Name) + GetAttributesAsFormattedString(Attributes) + " />", UseLineBreak, UseLineBreak);
}

void TTavikTagDocument::Text(std::string_view Text, bool UseLineBreak, bool UsePrefix) {
  ++FOpenTagCount;
  Line(Text, true, UsePrefix);
  --FOpenTagCount;
}

void TTavikTagDocument::Line(std::string_view Line, bool UseLineBreak, bool UsePrefix) {
  std::string text;
  if (UsePrefix) {
    for (int i = 0; i < FOpenTagCount; ++i) text += "  ";
  }
  text += Line;
  FBuffer->Add(text, UseLineBreak);
}

std::vector<TTavikTagAttribute> TTavikTagDocument::GetAttributes(std::string_view Attributes) {
  std::vector<TTavikTagAttribute> result;
  if (Attributes.empty()) return result;
  for (std::string_view piece : Split(Attributes, '&')) {
    const std::vector<std::string_view> parts = Split(piece, '=');
    if (parts.size() > 2) continue;  // a value holding "=" cannot be told from the name
    if (parts[0].empty()) continue;  // no name: nothing valid to write
    result.push_back({std::string(parts[0]), parts.size() == 2 ? std::string(parts[1]) : std::string()});
  }
  return result;
}

std::string TTavikTagDocument::GetAttributesAsFormattedString(std::string_view Attributes) {
  std::string result;
  for (const TTavikTagAttribute& attribute : GetAttributes(Attributes)) {
    result += " " + attribute.Name + "=\"" + attribute.Value + "\"";
  }
  return result;
}

}  // namespace vintrel
