/*
 * Tests TAppIniFile, which holds INI text in memory. SetText parses it, ReadString, ReadInteger
 * and ValueExists look up a section and key, WriteString edits the text in place, and GetText
 * returns it. Most cases are tables run in a loop, with SCOPED_TRACE naming the failing entry.
 * Round trips write with one object and reread GetText through SetText on a fresh one.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/AppIniFile.h"

namespace vintrel {
namespace {

TEST(AppIniFile, ReadsValuesTrimmedAndUnquoted) {
  TAppIniFile ini;
  ini.SetText(
      "; comment=not a key\n"
      "top=outside any section\n"
      "  [ Database ]  trailing text\n"
      "  Host  =  db.example.org  \n"
      "user=\"  spaced  \"\n"
      "single='quoted'\n"
      "half=\"open\n"
      "mixed=\"a'\n"
      "eq=a=b;c\n"
      "empty=\n"
      "noequals\n"
      "[database]\n"
      "host=second section is not read\n"
      "other=only in the second\n");
  struct TCase {
    const char* Section;
    const char* Key;
    std::string Expected;
  };
  // Sections and keys match trimmed and without regard to case. Only the first [database] section
  // is searched, so "other" falls back to the default. One matching pair of quotes is stripped,
  // while an unmatched or mixed pair is kept. The value is everything after the first '=',
  // including any '=' or ';'.
  const TCase cases[] = {
      {"database", "host", "db.example.org"},
      {"DATABASE", "HOST", "db.example.org"},
      {"database", "user", "  spaced  "},
      {"database", "single", "quoted"},
      {"database", "half", "\"open"},
      {"database", "mixed", "\"a'"},
      {"database", "eq", "a=b;c"},
      {"database", "empty", ""},
      {"database", "noequals", "<default>"},
      {"database", "other", "<default>"},
      {"database", "; comment", "<default>"},
      {"database", "top", "<default>"},
      {"project", "dir", "<default>"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Section) + "/" + c.Key);
    EXPECT_EQ(ini.ReadString(c.Section, c.Key, "<default>"), c.Expected);
  }
  // "empty=" counts as present even with no value; a line without '=' is not a key.
  EXPECT_TRUE(ini.ValueExists("database", "empty"));
  EXPECT_FALSE(ini.ValueExists("database", "noequals"));
}

TEST(AppIniFile, ReadIntegerTakesDecimalInt32Only) {
  struct TCase {
    const char* Value;
    int Expected;
  };
  // Only an optional sign and decimal digits, with surrounding spaces, within int32 are accepted.
  // 2147483648 is one past the maximum, so it falls back to 77, as do hex, '$' and fractions.
  const TCase cases[] = {
      {"3307", 3307},
      {" 3308 ", 3308},
      {"+12", 12},
      {"-1", -1},
      {"2147483647", 2147483647},
      {"2147483648", 77},
      {"-2147483649", 77},
      {"99999999999999999999", 77},
      {"abc", 77},
      {"12x", 77},
      {"1 2", 77},
      {"", 77},
      {"-", 77},
      {"0x10", 77},
      {"$10", 77},
      {"3.5", 77},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Value);
    TAppIniFile ini;
    ini.SetText(std::string("[s]\nport=") + c.Value + "\n");
    EXPECT_EQ(ini.ReadInteger("s", "port", 77), c.Expected);
  }
  TAppIniFile missing;
  EXPECT_EQ(missing.ReadInteger("s", "port", 77), 77);
}

TEST(AppIniFile, QuotingMakesEveryLineValueReadBack) {
  // WriteString must quote whatever would otherwise be trimmed or unquoted on reading, so each
  // value reads back byte for byte.
  const std::string values[] = {"",     "plain", " lead", "trail\t", "\"quoted\"", "'single'", "\"",
                                "\"\"", "'",     "a\"b",  "x'",      "= ; #",      "\xE9t\xE9"};
  for (const std::string& value : values) {
    SCOPED_TRACE("[" + value + "]");
    TAppIniFile ini;
    ASSERT_TRUE(ini.WriteString("s", "k", value));
    TAppIniFile reread;
    reread.SetText(ini.GetText());
    EXPECT_EQ(reread.ReadString("s", "k", "<default>"), value);
  }
  // Inner spaces need no quotes, but a leading space does.
  EXPECT_EQ(TAppIniFile::QuoteValue("plain value"), "plain value");
  EXPECT_EQ(TAppIniFile::QuoteValue(" x"), "\" x\"");
}

TEST(AppIniFile, RefusesValuesWithLineBreaks) {
  TAppIniFile ini;
  ini.SetText("[s]\nk=old\n");
  // A CR, LF or NUL would split the value into extra lines; the last case would add a section.
  // Each is refused for an existing key and a new one, and the text stays as it was.
  const std::string values[] = {"a\nb", "a\r\nb", "a\rb", std::string("a\0b", 3), "x\n[database]\nhost=injected"};
  for (const std::string& value : values) {
    SCOPED_TRACE(value);
    EXPECT_FALSE(ini.WriteString("s", "k", value));
    EXPECT_FALSE(ini.WriteString("t", "new", value));
    EXPECT_EQ(ini.GetText(), "[s]\nk=old\n");
  }
}

TEST(AppIniFile, WritingKeepsOtherLinesAndPlacesNewKeys) {
  TAppIniFile ini;
  ini.SetText(
      "; my settings\r\n"
      "[database]\r\n"
      "HOST=old\r\n"
      "; keep me\r\n"
      "\r\n"
      "[extra]\r\n"
      "colour = blue\r\n");
  // The expected text shows that the rewritten key takes the written name's case. A new key goes
  // after its section's last non-blank line. "EXTRA" finds [extra], and a missing section is
  // appended after a blank line, keeping CRLF.
  ASSERT_TRUE(ini.WriteString("database", "host", "new"));
  ASSERT_TRUE(ini.WriteString("database", "port", "3306"));
  ASSERT_TRUE(ini.WriteString("project", "dir", "/p"));
  ASSERT_TRUE(ini.WriteString("EXTRA", "size", "2"));
  EXPECT_EQ(ini.GetText(),
            "; my settings\r\n"
            "[database]\r\n"
            "host=new\r\n"
            "; keep me\r\n"
            "port=3306\r\n"
            "\r\n"
            "[extra]\r\n"
            "colour = blue\r\n"
            "size=2\r\n"
            "\r\n"
            "[project]\r\n"
            "dir=/p\r\n");
}

TEST(AppIniFile, LineEndsAndByteOrderMark) {
  TAppIniFile ini;
  // The byte order mark is kept, and a lone CR ends a line, as does the end of text. After a
  // write, lines end in LF.
  ini.SetText("\xEF\xBB\xBF[s]\rk=1\rlast=no break");
  EXPECT_EQ(ini.ReadString("s", "k", ""), "1");
  EXPECT_EQ(ini.ReadString("s", "last", ""), "no break");
  ASSERT_TRUE(ini.WriteString("s", "k", "2"));
  EXPECT_EQ(ini.GetText(), "\xEF\xBB\xBF[s]\nk=2\nlast=no break\n");

  TAppIniFile empty;
  empty.SetText("");
  // On empty text the new section starts at the top, with no blank line before it.
  ASSERT_TRUE(empty.WriteString("s", "k", "v"));
  EXPECT_EQ(empty.GetText(), "[s]\nk=v\n");
}

}  // namespace
}  // namespace vintrel
