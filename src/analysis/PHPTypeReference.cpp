/*
 * Splits written PHP types into pieces and decides which of those pieces are class names.
 * TypePieces cuts a type string into names, quoted literals, numbers and single characters.
 * ClassNamesOfType walks these pieces, skips shape keys, class constants and integer-range bounds,
 * and passes the rest to IsClassNameReference, which rejects the words IsTypeKeyword knows.
 * IsScalarType and HasAnonymousTypePart instead cut a declared type at its union, intersection,
 * parenthesis and nullable marks with DeclaredParts and compare each part with a fixed lower-case
 * list.
 */
#include "analysis/PHPTypeReference.h"

#include <algorithm>
#include <array>

#include "util/tavik_functions.h"

namespace vintrel {

namespace {

bool IsNameChar(unsigned char c) {
  // Bytes from 0x80 up count as name characters, so a name written in multi-byte UTF-8 stays one
  // piece.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c >= 0x80;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

template <std::size_t N>
bool InLowerList(std::string_view word, const std::array<std::string_view, N>& list) {
  // The whole word is lower-cased before the search, so the lists must hold lower-case entries
  // only.
  const std::string lower = tavik_lower(word);
  return std::find(list.begin(), list.end(), lower) != list.end();
}

/// One piece of a written type: a name (words, "\" and "-", or a variable), a quoted literal,
/// a number or one punctuation character.
struct TTypePiece {
  enum EKind { tpName, tpLiteral, tpNumber, tpChar } Kind = tpChar;
  std::string_view Text;
};

std::vector<TTypePiece> TypePieces(std::string_view text) {
  std::vector<TTypePiece> pieces;
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const std::size_t start = i;
    // Spaces and control characters separate pieces and make none of their own.
    if (c <= ' ') {
      ++i;
    } else if (c == '\'' || c == '"') {
      ++i;
      while (i < text.size() && text[i] != static_cast<char>(c)) i += text[i] == '\\' ? 2 : 1;
      i = std::min(i + 1, text.size());
      pieces.push_back({TTypePiece::tpLiteral, text.substr(start, i - start)});
    } else if (IsDigit(static_cast<char>(c)) || (c == '-' && i + 1 < text.size() && IsDigit(text[i + 1]))) {
      ++i;
      while (i < text.size() && (IsNameChar(static_cast<unsigned char>(text[i])) || text[i] == '.')) ++i;
      pieces.push_back({TTypePiece::tpNumber, text.substr(start, i - start)});
    } else if (IsNameChar(c) || c == '\\' || c == '$') {
      ++i;
      // A "-" stays inside a name only when a name character follows it, so `class-string` and
      // `non-empty-array` are one piece each, while `A-` ends before the minus.
      while (i < text.size() &&
             (IsNameChar(static_cast<unsigned char>(text[i])) || text[i] == '\\' ||
              (text[i] == '-' && i + 1 < text.size() && IsNameChar(static_cast<unsigned char>(text[i + 1])))))
        ++i;
      pieces.push_back({TTypePiece::tpName, text.substr(start, i - start)});
    } else {
      ++i;
      pieces.push_back({TTypePiece::tpChar, text.substr(start, 1)});
    }
  }
  return pieces;
}

bool IsChar(const std::vector<TTypePiece>& pieces, std::size_t at, char c) {
  // A position past the end gives false, so callers may look ahead beyond the last piece without a
  // bounds check of their own.
  return at < pieces.size() && pieces[at].Kind == TTypePiece::tpChar && pieces[at].Text[0] == c;
}

/// The parts of a declared type between "|", "&", "(", ")" and a leading "?", trimmed.
std::vector<std::string_view> DeclaredParts(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // Running up to i == size treats the end of the text as one more separator, so the last part is
  // emitted; empty parts between neighbouring separators are dropped. Example: `?(A&B)|null` gives
  // A, B and null.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '|' && text[i] != '&' && text[i] != '(' && text[i] != ')' && text[i] != '?')
      continue;
    std::string_view part = text.substr(start, i - start);
    while (!part.empty() && static_cast<unsigned char>(part.front()) <= ' ') part.remove_prefix(1);
    while (!part.empty() && static_cast<unsigned char>(part.back()) <= ' ') part.remove_suffix(1);
    if (!part.empty()) parts.push_back(part);
    start = i + 1;
  }
  return parts;
}

}  // namespace

bool IsTypeKeyword(std::string_view word, bool documented) {
  static constexpr std::array<std::string_view, 20> kKeywords = {
      "int",   "float", "bool",   "string", "true",   "false", "null",     "void", "iterable", "object",
      "mixed", "never", "static", "self",   "parent", "array", "callable", "list", "class",    "$this"};
  static constexpr std::array<std::string_view, 10> kDocumented = {
      "integer", "boolean", "double", "resource", "scalar", "numeric", "number", "empty", "callback", "noreturn"};
  if (word.empty()) return false;
  if (InLowerList(word, kKeywords)) return true;
  if (!documented) return false;
  // With documented set, any word that contains "-" counts as a keyword, so `class-string` and
  // `non-empty-array` never come out as class names.
  return word.find('-') != std::string_view::npos || InLowerList(word, kDocumented);
}

bool IsClassNameReference(std::string_view text, bool documented) {
  if (text.empty()) return false;
  std::string_view rest = text;
  // One leading backslash is allowed, for a fully qualified name; a second one would leave an
  // empty first segment, which the loop refuses.
  if (rest.front() == '\\') rest.remove_prefix(1);
  if (rest.empty()) return false;
  bool segmentStart = true;
  for (char ch : rest) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '\\') {
      // Two backslashes in a row leave an empty segment, which is refused.
      if (segmentStart) return false;
      segmentStart = true;
      continue;
    }
    // A segment may not start with a digit, while digits later in a segment are accepted.
    if (!IsNameChar(c) || (segmentStart && IsDigit(ch))) return false;
    segmentStart = false;
  }
  // A trailing backslash leaves the last segment empty, which is refused.
  if (segmentStart) return false;
  // A keyword is no class name, unqualified (`int`, `self`) or not (`\int` is no class either).
  const std::size_t slash = rest.rfind('\\');
  // rest has already lost its leading backslash, so only a name with an inner backslash, such as
  // `Lib\Int`, escapes the keyword test.
  return !(slash == std::string_view::npos && IsTypeKeyword(rest, documented));
}

std::vector<std::string> ClassNamesOfType(std::string_view text, bool documented) {
  std::vector<std::string> names;
  const std::vector<TTypePiece> pieces = TypePieces(text);
  // For each open "<": whether its arguments are no types (the bounds of `int<0, max>`).
  std::vector<bool> skipArguments;
  std::string_view lastName;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const TTypePiece& piece = pieces[i];
    if (piece.Kind == TTypePiece::tpChar) {
      if (piece.Text[0] == '<') {
        const std::string lower = tavik_lower(lastName);
        // Only `int<...>` and `integer<...>` mark their arguments as skipped; any other generic
        // such as `array<int, Foo>` still yields Foo. The stack keeps nested generics apart, so
        // the skip ends at the matching ">".
        skipArguments.push_back(lower == "int" || lower == "integer");
      } else if (piece.Text[0] == '>' && !skipArguments.empty()) {
        skipArguments.pop_back();
      }
      // Any character other than "<" breaks the link to the last name, so only a name directly
      // before "<" decides the skip mode.
      if (piece.Text[0] != '<') lastName = {};
      continue;
    }
    if (piece.Kind != TTypePiece::tpName) continue;
    lastName = piece.Text;
    // A class constant (`Foo::BAR`, `Foo::*`): neither side is a type of its own.
    if (IsChar(pieces, i + 1, ':') && IsChar(pieces, i + 2, ':')) {
      // Steps over both colons and then over the constant name or "*", so `Foo::BAR` yields no
      // name at all.
      i += 2;
      if (i + 1 < pieces.size() && (pieces[i + 1].Kind == TTypePiece::tpName || IsChar(pieces, i + 1, '*'))) ++i;
      continue;
    }
    // A key of an array or object shape (`key: Foo`, `key?: Foo`).
    if (IsChar(pieces, i + 1, ':') || (IsChar(pieces, i + 1, '?') && IsChar(pieces, i + 2, ':'))) continue;
    // Inside an integer range the bounds are dropped, even named ones such as `max`.
    if (!skipArguments.empty() && skipArguments.back()) continue;
    // Variables and type keywords are dropped here. For example, `?Foo|int` yields only Foo.
    if (piece.Text.front() == '$' || !IsClassNameReference(piece.Text, documented)) continue;
    names.emplace_back(piece.Text);
  }
  return names;
}

bool IsScalarType(std::string_view text) {
  static constexpr std::array<std::string_view, 7> kScalars = {"string",  "bool",  "boolean", "int",
                                                               "integer", "float", "array"};
  static constexpr std::array<std::string_view, 3> kValues = {"null", "false", "true"};
  // The result needs at least one scalar part. A type made only of null, false or true gives
  // false, and so does an empty text.
  bool scalar = false;
  for (std::string_view part : DeclaredParts(text)) {
    if (InLowerList(part, kScalars))
      scalar = true;
    else if (!InLowerList(part, kValues))
      return false;
  }
  return scalar;
}

bool HasAnonymousTypePart(std::string_view text) {
  static constexpr std::array<std::string_view, 4> kAnonymous = {"array", "object", "mixed", "iterable"};
  for (std::string_view part : DeclaredParts(text))
    if (InLowerList(part, kAnonymous)) return true;
  return false;
}

}  // namespace vintrel
