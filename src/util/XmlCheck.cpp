/*
 * Checks that a text is one well-formed element in a single left-to-right scan. Comments,
 * processing instructions and declarations are skipped, each tag is read up to its unquoted ">",
 * and a stack of open elements matches each end tag to its start tag. The line number is counted
 * as the scan consumes characters, so each message names where the scan stopped. An element left
 * open is reported at the line of its start tag instead.
 */
#include "util/XmlCheck.h"

#include <vector>

namespace vintrel {

namespace {

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.' || c == ':' || static_cast<unsigned char>(c) >= 0x80;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string XmlWellFormedError(std::string_view text) {
  int line = 1;
  // Adds the newlines of a range the scan jumps over to `line`, so it must run before `i` moves
  // past that range.
  auto lineAt = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to && i < text.size(); ++i)
      if (text[i] == '\n') ++line;
  };
  auto where = [&] { return "line " + std::to_string(line) + ": "; };
  bool onlyBlanks = true;
  for (const char c : text)
    if (!IsBlank(c)) onlyBlanks = false;
  // A text of blanks only, or no text at all, is reported here and never reaches "no element".
  if (onlyBlanks) return "the file is empty";

  struct TOpen {
    std::string Name;
    int Line;
  };
  std::vector<TOpen> open;
  bool rootSeen = false;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c != '<') {
      // Text: only blanks outside the root element.
      if (open.empty() && !IsBlank(c)) return where() + "text outside the element";
      if (c == '\n') ++line;
      ++i;
      continue;
    }
    // On success `i` ends up after the end marker. When the marker is missing, `i` stays put and
    // the message carries the line where the construct starts.
    const auto skipTo = [&](std::string_view end, const char* what) -> std::string {
      const std::size_t close = text.find(end, i);
      if (close == std::string_view::npos) return where() + "the text ends inside " + what;
      lineAt(i, close + end.size());
      i = close + end.size();
      return {};
    };
    if (text.compare(i, 4, "<!--") == 0) {
      if (std::string e = skipTo("-->", "a comment"); !e.empty()) return e;
      continue;
    }
    if (text.compare(i, 9, "<![CDATA[") == 0) {
      if (open.empty()) return where() + "text outside the element";
      if (std::string e = skipTo("]]>", "a CDATA section"); !e.empty()) return e;
      continue;
    }
    if (text.compare(i, 2, "<?") == 0) {
      if (std::string e = skipTo("?>", "a declaration"); !e.empty()) return e;
      continue;
    }
    // This test must come after the "<!--" and "<![CDATA[" tests, since both of those also begin
    // with "<!".
    if (text.compare(i, 2, "<!") == 0) {
      if (std::string e = skipTo(">", "a declaration"); !e.empty()) return e;
      continue;
    }
    const bool closing = i + 1 < text.size() && text[i + 1] == '/';
    std::size_t p = i + (closing ? 2 : 1);
    const std::size_t nameStart = p;
    while (p < text.size() && IsNameChar(text[p])) ++p;
    const std::string name(text.substr(nameStart, p - nameStart));
    if (name.empty()) return where() + "a \"<\" that starts no tag";
    // The rest of the tag: attributes with quoted values, up to ">".
    char quote = 0;
    std::size_t end = p;
    // A quoted value may hold "<" and ">", so only an unquoted ">" ends the tag. An unquoted "<"
    // means the tag was never closed.
    for (; end < text.size(); ++end) {
      const char d = text[end];
      if (quote) {
        if (d == quote) quote = 0;
      } else if (d == '"' || d == '\'') {
        quote = d;
      } else if (d == '<') {
        return where() + "the tag <" + name + " is not closed";
      } else if (d == '>') {
        break;
      }
    }
    if (end >= text.size()) return where() + "the text ends inside the tag <" + name;
    // `end > p` requires a character between the name and ">", such as the "/" in "<br/>"; "<a>"
    // has none and is not self-closing.
    const bool empty = !closing && end > p && text[end - 1] == '/';
    if (closing) {
      if (open.empty()) return where() + "</" + name + "> closes no element";
      if (open.back().Name != name) return where() + "</" + name + "> closes <" + open.back().Name + ">";
      open.pop_back();
    } else {
      // Only one top-level element is allowed: a start tag that comes after the root has closed,
      // with nothing open, is rejected.
      if (open.empty() && rootSeen) return where() + "a second element <" + name + "> after the first";
      rootSeen = true;
      // A self-closing element is never pushed, so it needs no end tag.
      if (!empty) open.push_back({name, line});
    }
    // Newlines inside the tag itself, for example between attributes, are counted before moving
    // on.
    lineAt(i, end + 1);
    i = end + 1;
  }
  // Where the element that is never closed opens.
  if (!open.empty())
    return "line " + std::to_string(open.back().Line) + ": the text ends inside <" + open.back().Name + ">";
  if (!rootSeen) return "no element";
  return {};
}

}  // namespace vintrel
