#pragma once
// Small INI file reader and writer for config.ini: "[section]" lines and "key=value" lines.
// Section and key names ignore the case of the ASCII letters. Reading trims spaces and tabs
// around names and values and drops one pair of matching quotes around a value; writing keeps
// every other line of the file (unknown sections and keys, comments, blank lines) as it was.
#include <string>
#include <string_view>
#include <vector>

namespace vintrel {

class TAppIniFile {
 public:
  /// Replaces the lines by those of `text` (bytes; lines end at LF, CR LF or CR).
  void SetText(std::string_view text);
  /// The lines joined with the line break of the text given to `SetText` (LF for a new file),
  /// every line, the last one included, followed by it.
  std::string GetText() const;

  /// True when the section holds the key (the first section of that name counts).
  bool ValueExists(std::string_view section, std::string_view key) const;
  /// The value of the key in the first section of that name; `Default` when there is none.
  std::string ReadString(std::string_view section, std::string_view key, std::string_view Default) const;
  /// The value as a decimal 32-bit integer with optional sign; `Default` when the key is missing
  /// or its value is not such an integer.
  int ReadInteger(std::string_view section, std::string_view key, int Default) const;

  /// Sets the key's value: the key's first line in the section is replaced, a missing key is
  /// added after the section's last key line, a missing section is added at the end.
  /// A value that would read back differently (leading or trailing spaces or tabs, enclosing
  /// quotes) is written between double quotes. Returns false, changing nothing, when the value
  /// holds a line break or a NUL byte, which a line of the file cannot carry.
  bool WriteString(std::string_view section, std::string_view key, std::string_view value);
  bool WriteInteger(std::string_view section, std::string_view key, int value);

  /// The text a value is written as (see `WriteString`), and its reverse as used by reading.
  static std::string QuoteValue(std::string_view value);
  static std::string UnquoteValue(std::string_view written);

 private:
  std::vector<std::string> FLines;
  std::string FLineBreak = "\n";

  /// Index of the section line of the first section named `section`, or -1.
  long FindSection(std::string_view section) const;
  /// Index of the first line of `key` in the section starting at `sectionLine`, or -1.
  long FindKey(long sectionLine, std::string_view key) const;
};

}  // namespace vintrel
