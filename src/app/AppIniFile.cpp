/*
 * Holds the file as a vector of lines and answers each lookup by scanning it. FindSection finds
 * the first matching "[name]" line, and FindKey scans on from there until the next section line.
 * Reading and writing both go through these two scans. SetText and GetText convert between bytes
 * and lines and keep the break style of the first line break. Nothing is cached, so each call is
 * linear in the number of lines.
 */
#include "app/AppIniFile.h"
#include "util/tavik_functions.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace vintrel {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Only spaces and tabs are trimmed. A CR cannot remain in a line, because SetText splits on it.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// A UTF-8 byte order mark at the start of the file belongs to no name.
std::string_view WithoutBom(std::string_view line, bool first) {
  if (first && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
  return line;
}

// The name of a "[name]" line; false for every other line.
bool SectionName(std::string_view line, std::string_view& name) {
  line = Trim(line);
  if (line.empty() || line.front() != '[') return false;
  const size_t close = line.find(']');
  if (close == std::string_view::npos) return false;
  // Text after the first ']' is ignored: "[ db ] ; note" gives "db", and "[]" gives an empty name.
  name = Trim(line.substr(1, close - 1));
  return true;
}

// Key and raw value text of a "key=value" line; false for comments and lines without "=".
bool KeyLine(std::string_view line, std::string_view& key, std::string_view& value) {
  const std::string_view trimmed = Trim(line);
  // Lines starting with ';', '#' or '[' are never key lines, even when they hold '='.
  if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#' || trimmed.front() == '[') return false;
  // The first '=' splits the line, so "a=b=c" gives key "a" and value "b=c". The value stays
  // untrimmed here and UnquoteValue trims it.
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  key = Trim(line.substr(0, eq));
  value = line.substr(eq + 1);
  return !key.empty();
}

bool IsQuote(char c) { return c == '"' || c == '\''; }

// Only a matching pair of the same quote character counts, and a single quote character alone does
// not.
bool EnclosedInQuotes(std::string_view s) { return s.size() >= 2 && IsQuote(s.front()) && s.front() == s.back(); }

}  // namespace

void TAppIniFile::SetText(std::string_view text) {
  FLines.clear();
  FLineBreak = "\n";
  // The style comes from the first break only, so a mixed file such as "a\r\nb\nc" is written back
  // entirely with CR LF.
  const size_t firstBreak = text.find_first_of("\r\n");
  if (firstBreak != std::string_view::npos && text.substr(firstBreak, 2) == "\r\n") FLineBreak = "\r\n";
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\r' && c != '\n') continue;
    FLines.emplace_back(text.substr(start, i - start));
    // CR LF is one break; a lone CR or a lone LF also ends a line.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // A last line without a break is kept, and GetText adds a break after it.
  if (start < text.size()) FLines.emplace_back(text.substr(start));
}

std::string TAppIniFile::GetText() const {
  std::string text;
  for (const std::string& line : FLines) {
    text += line;
    text += FLineBreak;
  }
  return text;
}

long TAppIniFile::FindSection(std::string_view section) const {
  for (size_t i = 0; i < FLines.size(); ++i) {
    std::string_view name;
    if (SectionName(WithoutBom(FLines[i], i == 0), name) && tavik_same_text(name, Trim(section)))
      return static_cast<long>(i);
  }
  return -1;
}

long TAppIniFile::FindKey(long sectionLine, std::string_view key) const {
  // The scan stops at the next section line, so a key in a later section of the same name is never
  // found.
  for (size_t i = static_cast<size_t>(sectionLine) + 1; i < FLines.size(); ++i) {
    std::string_view name;
    if (SectionName(FLines[i], name)) break;
    std::string_view lineKey, value;
    if (KeyLine(FLines[i], lineKey, value) && tavik_same_text(lineKey, Trim(key))) return static_cast<long>(i);
  }
  return -1;
}

bool TAppIniFile::ValueExists(std::string_view section, std::string_view key) const {
  const long sectionLine = FindSection(section);
  return sectionLine >= 0 && FindKey(sectionLine, key) >= 0;
}

std::string TAppIniFile::ReadString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue) const {
  const long sectionLine = FindSection(section);
  const long line = sectionLine < 0 ? -1 : FindKey(sectionLine, key);
  if (line < 0) return std::string(defaultValue);
  std::string_view lineKey, value;
  // The result is not checked, because FindKey already matched this line with KeyLine.
  KeyLine(FLines[static_cast<size_t>(line)], lineKey, value);
  return UnquoteValue(value);
}

int TAppIniFile::ReadInteger(std::string_view section, std::string_view key, int defaultValue) const {
  if (!ValueExists(section, key)) return defaultValue;
  const std::string text = ReadString(section, key, "");
  size_t i = 0;
  // An optional sign, then only digits: "+42" gives 42. An empty value, "-", "0x10" or "4 2" gives
  // the default.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  if (i == text.size()) return defaultValue;
  for (size_t j = i; j < text.size(); ++j) {
    if (text[j] < '0' || text[j] > '9') return defaultValue;
  }
  errno = 0;
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  // A value outside the int range, such as "3000000000", gives the default, and ERANGE covers
  // numbers beyond long long.
  if (errno == ERANGE || value < INT_MIN || value > INT_MAX) return defaultValue;
  return static_cast<int>(value);
}

std::string TAppIniFile::QuoteValue(std::string_view value) {
  // A value with an outer blank, or one already wrapped in matching quotes, gets one extra pair of
  // double quotes. UnquoteValue strips exactly that pair, so the value reads back unchanged.
  const bool needsQuotes =
      !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) || EnclosedInQuotes(value));
  if (!needsQuotes) return std::string(value);
  return "\"" + std::string(value) + "\"";
}

std::string TAppIniFile::UnquoteValue(std::string_view written) {
  written = Trim(written);
  if (EnclosedInQuotes(written)) written = written.substr(1, written.size() - 2);
  return std::string(written);
}

bool TAppIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  // The explicit length of 3 puts the NUL into the search set; a plain literal would end at the
  // NUL.
  if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) return false;
  const std::string line = std::string(Trim(key)) + "=" + QuoteValue(value);
  long sectionLine = FindSection(section);
  if (sectionLine < 0) {
    // A new section is separated by one blank line unless the file is empty or already ends with a
    // blank line.
    if (!FLines.empty() && !Trim(FLines.back()).empty()) FLines.emplace_back();
    FLines.push_back("[" + std::string(Trim(section)) + "]");
    FLines.push_back(line);
    return true;
  }
  const long existing = FindKey(sectionLine, key);
  if (existing >= 0) {
    FLines[static_cast<size_t>(existing)] = line;
    return true;
  }
  // After the section's last line that is not blank, so blank lines before the next section stay.
  size_t insertAt = static_cast<size_t>(sectionLine) + 1;
  for (size_t i = insertAt; i < FLines.size(); ++i) {
    std::string_view name;
    if (SectionName(FLines[i], name)) break;
    if (!Trim(FLines[i]).empty()) insertAt = i + 1;
  }
  FLines.insert(FLines.begin() + static_cast<long>(insertAt), line);
  return true;
}

bool TAppIniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
  return WriteString(section, key, std::to_string(value));
}

}  // namespace vintrel
