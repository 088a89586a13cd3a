// The ignore list: ignore.xml written in its layout and read back, file names with "&" and "="
// included; adding twice and removing; a file cut short; marking the results of a run.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "../db/TestServer.h"
#include "rules/IgnoreList.h"
#include "rules/ValidationDataSets.h"

namespace vintrel {
namespace {

// Add refuses a second identical file, group and rule entry by returning false. The odd file name
// checks that &, quotes and angle brackets are escaped while "=" stays literal, and that reading
// back restores the raw name.
TEST(IgnoreList, WrittenInItsLayoutAndReadBackWithAnyFileName) {
  TDataSetIgnore ignore;
  EXPECT_TRUE(ignore.Add("/src/a.php", "file", "max_line_count"));
  EXPECT_FALSE(ignore.Add("/src/a.php", "file", "max_line_count")) << "one entry per file and rule";
  EXPECT_TRUE(ignore.Add("/src/R&D/x=1 \"q\" <b>.php", "method", "block_magic__get"));
  const std::string xml = IgnoreListToXml(ignore);
  EXPECT_EQ(xml,
            "  <list>\r\n"
            "    <item file_name=\"/src/a.php\" group_name=\"file\" rule_name=\"max_line_count\">\r\n"
            "    </item>\r\n"
            "    <item file_name=\"/src/R&amp;D/x=1 &quot;q&quot; &lt;b&gt;.php\" group_name=\"method\" "
            "rule_name=\"block_magic__get\">\r\n"
            "    </item>\r\n"
            "  </list>\r\n");
  TDataSetIgnore back;
  XmlToIgnoreList(xml, back);
  ASSERT_EQ(back.RecordCount(), 2);
  EXPECT_TRUE(back.Find("/src/R&D/x=1 \"q\" <b>.php", "method", "block_magic__get"));
  // Remove reports whether an entry was removed: true once, then false.
  EXPECT_TRUE(back.Remove("/src/a.php", "file", "max_line_count"));
  EXPECT_FALSE(back.Remove("/src/a.php", "file", "max_line_count"));
  EXPECT_EQ(back.RecordCount(), 1);
}

TEST(IgnoreList, FilesOnDisk) {
  const std::string dir = test::MakeTempDir("vnt-ign-");
  ASSERT_FALSE(dir.empty());
  TDataSetIgnore ignore;
  // LoadIgnore and SaveIgnore take the directory and work on ignore.xml inside it. Each returns an
  // error text, which is empty on success.
  EXPECT_EQ(LoadIgnore(dir, ignore), "") << "no ignore.xml: an empty list";
  ignore.Add("/a.php", "file", "r");
  EXPECT_EQ(SaveIgnore(dir, ignore), "");
  TDataSetIgnore back;
  EXPECT_EQ(LoadIgnore(dir, back), "");
  EXPECT_EQ(back.RecordCount(), 1);
  // This writes a file that stops inside the first item tag.
  std::ofstream(dir + "/ignore.xml", std::ios::binary) << "  <list>\r\n    <item file_name=\"/a.php\"";
  // The message names the full path, the line where the text ended and the unfinished tag.
  EXPECT_EQ(LoadIgnore(dir, back),
            "The ignore list " + dir + "/ignore.xml can't be read: line 2: the text ends inside the tag <item");
  // back held one row before this call. A failed read leaves the list empty rather than partly
  // loaded.
  EXPECT_EQ(back.RecordCount(), 0);
  test::RemoveTree(dir);
}

// Rows differ by line, rule and file, so the count shows what the matching uses.
TEST(IgnoreList, MarksEveryResultOfTheFileAndRuleOnAnyLine) {
  TDataSetValidationResult results;
  struct TRow {
    const char* File;
    const char* Group;
    const char* Rule;
    int Line;
  } rows[] = {{"/a.php", "file", "r1", 1},
              {"/a.php", "file", "r1", 9},
              {"/a.php", "file", "r2", 1},
              {"/b.php", "file", "r1", 1}};
  for (const TRow& r : rows) {
    results.Append();
    results.FieldByName("file_name").SetAsString(r.File);
    results.FieldByName("group_name").SetAsString(r.Group);
    results.FieldByName("rule_name").SetAsString(r.Rule);
    results.FieldByName("line_nr").SetAsInteger(r.Line);
    results.FieldByName("is_ignored").SetAsBoolean(false);
    results.Post();
  }
  TDataSetIgnore ignore;
  ignore.Add("/a.php", "file", "r1");
  EXPECT_EQ(MarkIgnoredResults(results, ignore), 2);
  int ignored = 0;
  for (results.First(); !results.Eof(); results.Next())
    if (results.FieldByName("is_ignored").AsBoolean()) {
      ++ignored;
      EXPECT_EQ(results.FieldByName("file_name").AsString(), "/a.php");
      EXPECT_EQ(results.FieldByName("rule_name").AsString(), "r1");
    }
  EXPECT_EQ(ignored, 2);
}

}  // namespace
}  // namespace vintrel
