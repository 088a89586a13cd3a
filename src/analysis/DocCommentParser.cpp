/*
 * Parses a doc comment line by line. Execute trims each line and strips the opener, the closer and
 * the leading star. It collects untagged lines before the first blank line or tag into Description
 * and hands each tag line to AddTag. AddTag splits a tag's text into at most three values and
 * stores the tag, and the two lookups search the stored tags by exact name.
 */
#include "analysis/DocCommentParser.h"

namespace vintrel {

namespace {

// Every byte up to and including blank counts as whitespace, so tabs, CR and LF are trimmed too;
// an all-blank input gives an empty view.
std::string_view Trim(std::string_view s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

// Splits at CR LF, CR or LF.
std::vector<std::string_view> SplitLines(std::string_view s) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' || s[i] == '\n') {
      lines.push_back(s.substr(start, i - start));
      if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  // A last line without a terminator is kept, and a final newline adds no empty line: "a\nb\n"
  // gives two lines.
  if (start < s.size()) lines.push_back(s.substr(start));
  return lines;
}

}  // namespace

void TDocComment::AddTag(const std::string& name, std::string_view value) {
  auto tag = std::make_unique<TDocCommentTag>();
  tag->Name = name;
  size_t i = 0;
  while (i < value.size()) {
    while (i < value.size() && value[i] == ' ') ++i;
    if (i >= value.size()) break;
    size_t end = value.find(' ', i);
    if (end == std::string_view::npos) end = value.size();
    if (tag->Values.empty()) {
      // A type keeps the blanks inside its brackets (`array<int, Foo>`, `array{id: int}`).
      int depth = 0;
      for (end = i; end < value.size() && (depth > 0 || value[end] != ' '); ++end) {
        const char c = value[end];
        if (c == '<' || c == '(' || c == '{' || c == '[') ++depth;
        // A closer never drives depth below zero; an opener that is never closed makes the first
        // value run to the end of the text.
        if ((c == '>' || c == ')' || c == '}' || c == ']') && depth > 0) --depth;
      }
    }
    std::string_view piece = value.substr(i, end - i);
    // Example: " int $x The  value" gives "int", "$x" and "The value", because the fourth and
    // later pieces join the third with a single space.
    if (tag->Values.size() < 3) {
      tag->Values.emplace_back(piece);
    } else {
      tag->Values[2] += ' ';
      tag->Values[2] += piece;
    }
    i = end;
  }
  FTags.push_back(std::move(tag));
}

std::vector<const TDocCommentTag*> TDocComment::GetTagsByName(std::string_view name) const {
  std::vector<const TDocCommentTag*> result;
  for (const auto& tag : FTags)
    if (tag->Name == name) result.push_back(tag.get());
  return result;
}

const TDocCommentTag* TDocComment::GetFirstTagByName(std::string_view name) const {
  for (const auto& tag : FTags)
    if (tag->Name == name) return tag.get();
  return nullptr;
}

bool TDocCommentParser::Execute(std::string_view str, TDocComment& docComment) const {
  bool inComment = false;
  bool descriptionOn = false;
  for (std::string_view rawLine : SplitLines(str)) {
    std::string_view line = Trim(rawLine);
    if (line.empty()) continue;
    // Text may follow the opening "/**" and precede the closing "*/" on their lines, so that
    // `/** @var Foo */` and `/** Summary.` count as the lines they would be on their own.
    bool opens = false;
    if (line.substr(0, 3) == "/**") {
      inComment = true;
      descriptionOn = true;
      opens = true;
      line = Trim(line.substr(3));
    }
    // Lines before the first opener are skipped.
    if (!inComment) continue;
    bool closes = false;
    if (line.size() >= 2 && line.substr(line.size() - 2) == "*/") {
      closes = true;
      line = Trim(line.substr(0, line.size() - 2));
    }
    if (!opens) {
      // A bare closer ends the parse with success; any other inner line that lacks a leading star
      // stops it with false.
      if (line.empty() && closes) return true;
      if (line.empty() || line.front() != '*') return false;
      line = Trim(line.substr(1));
    } else if (line.empty()) {
      if (closes) return true;
      continue;
    }
    // Tabs separate like blanks.
    std::string text(line);
    for (char& c : text)
      if (c == '\t') c = ' ';
    line = text;

    if (!line.empty() && line.front() == '@') {
      descriptionOn = false;
      line = Trim(line.substr(1));
      size_t space = line.find(' ');
      // A tag with no text after its name, such as a lone @inheritdoc, is not stored.
      if (space != std::string_view::npos) docComment.AddTag(std::string(line.substr(0, space)), line.substr(space));
    } else if (descriptionOn && line.empty()) {
      descriptionOn = false;
    } else if (descriptionOn) {
      // Example: the lines "Summary." and "More." give "Summary.\r\nMore.".
      if (!docComment.Description.empty()) docComment.Description += "\r\n";
      docComment.Description += line;
    }
    if (closes) return true;
  }
  // A comment that never closes still counts as success.
  return true;
}

}  // namespace vintrel
