#include "analysis/PHPInlineHtml.h"

#include <cstddef>

namespace vintrel {

namespace {

bool IsLabelChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

bool StartsWithLower(std::string_view text, std::size_t at, std::string_view word) {
  if (at + word.size() > text.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    char c = text[at + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[i]) return false;
  }
  return true;
}

/// The length of the open tag at `at` ("<?php", "<?=", "<?"), 0 when none starts there.
std::size_t OpenTagAt(std::string_view text, std::size_t at) {
  if (text.compare(at, 2, "<?") != 0) return 0;
  if (StartsWithLower(text, at + 2, "php") &&
      (at + 5 >= text.size() || static_cast<unsigned char>(text[at + 5]) <= ' '))
    return 5;
  if (at + 2 < text.size() && text[at + 2] == '=') return 3;
  return 2;
}

void Blank(std::string& text, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to && i < text.size(); ++i)
    if (text[i] != '\r' && text[i] != '\n') text[i] = ' ';
}

/// The end of the heredoc or nowdoc whose "<<<" is at `at` (the index after its closing
/// label), or `at` + 3 when no label follows.
std::size_t HeredocEnd(std::string_view text, std::size_t at) {
  std::size_t i = at + 3;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  const bool quoted = i < text.size() && (text[i] == '\'' || text[i] == '"');
  if (quoted) ++i;
  const std::size_t labelStart = i;
  while (i < text.size() && IsLabelChar(text[i])) ++i;
  const std::string_view label = text.substr(labelStart, i - labelStart);
  if (label.empty()) return at + 3;
  // The closing label stands first on a line (blanks before it allowed) and no label
  // character follows it.
  for (std::size_t line = text.find('\n', i); line != std::string_view::npos; line = text.find('\n', line + 1)) {
    std::size_t p = line + 1;
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
    if (text.compare(p, label.size(), label) == 0 &&
        (p + label.size() >= text.size() || !IsLabelChar(text[p + label.size()])))
      return p + label.size();
  }
  return text.size();
}

bool OnlyBlanksFrom(std::string_view text, std::size_t at) {
  for (std::size_t i = at; i < text.size(); ++i)
    if (static_cast<unsigned char>(text[i]) > ' ') return false;
  return true;
}

}  // namespace

std::string CodeWithoutInlineHtml(std::string_view source) {
  std::string text(source);
  bool changed = false;
  // Before the first open tag: HTML.
  std::size_t i = 0;
  while (i < text.size() && OpenTagAt(text, i) == 0) ++i;
  if (i >= text.size()) return text;
  if (i > 0) {
    Blank(text, 0, i);
    changed = true;
  }
  i += OpenTagAt(text, i);
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\'' || c == '"' || c == '`') {
      for (++i; i < text.size() && text[i] != c; ++i)
        if (text[i] == '\\') ++i;
      ++i;
    } else if (c == '<' && text.compare(i, 3, "<<<") == 0) {
      i = HeredocEnd(text, i);
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      const std::size_t end = text.find("*/", i + 2);
      i = end == std::string::npos ? text.size() : end + 2;
    } else if ((c == '/' && i + 1 < text.size() && text[i + 1] == '/') ||
               (c == '#' && !(i + 1 < text.size() && text[i + 1] == '['))) {
      // A one-line comment ends at the line break or at a closing tag.
      while (i < text.size() && text[i] != '\n' && text[i] != '\r' && text.compare(i, 2, "?>") != 0) ++i;
    } else if (c == '?' && i + 1 < text.size() && text[i + 1] == '>') {
      if (OnlyBlanksFrom(text, i + 2)) break;  // the closing tag at the end of the file stays
      text[i] = ';';
      text[i + 1] = ' ';
      changed = true;
      std::size_t html = i + 2;
      std::size_t next = html;
      while (next < text.size() && OpenTagAt(text, next) == 0) ++next;
      const std::size_t tag = next < text.size() ? OpenTagAt(text, next) : 0;
      Blank(text, html, next + tag);
      i = next + tag;
    } else {
      ++i;
    }
  }
  return changed ? text : std::string(source);
}

}  // namespace vintrel
