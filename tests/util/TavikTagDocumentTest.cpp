/*
 * These tests cover a writer that builds tag text in a buffer. OpenTag and CloseTag are indented
 * by the current nesting depth, and every written line ends with CRLF. InlineTag, Text and Line
 * place content at a level, with an optional prefix and line break. Attribute strings of
 * name=value pieces joined by "&" become quoted attributes. The last test reads the written text
 * back with the block reader, so the two must agree on the format.
 */
#include "util/TavikTagDocument.h"

#include "util/tavik_xml_block.h"

#include <gtest/gtest.h>

namespace {

using namespace vintrel;

// The list tag is written two spaces in and its item one level deeper at four. Each close tag
// reuses its open tag's indentation. After balanced calls the open-tag count is back to zero.
TEST(TavikTagDocument, CloseTagsLineUpWithTheirOpenTags) {
  TTavikTagDocumentBuffer buffer;
  TTavikTagDocument doc(buffer);
  doc.OpenTag("list", "", true, true);
  doc.OpenTag("item", "file_name=a.php&group_name=class&rule_name=block_globals", true, true);
  doc.CloseTag("item", "", true);
  doc.CloseTag("list", "", true);
  EXPECT_EQ(buffer.ToString(),
            "  <list>\r\n"
            "    <item file_name=\"a.php\" group_name=\"class\" rule_name=\"block_globals\">\r\n"
            "    </item>\r\n"
            "  </list>\r\n");
  EXPECT_EQ(doc.OpenTagCount(), 0);
}

// The inline node sits at the level of nodes, and the text one level deeper. Because flat gets no
// prefix and no break, the close tag of nodes continues on the same line right after it.
TEST(TavikTagDocument, InlineTagsAndTextSitAtTheirLevels) {
  TTavikTagDocumentBuffer buffer;
  TTavikTagDocument doc(buffer);
  doc.OpenTag("nodes");
  doc.InlineTag("node", "id=1");
  doc.Text("some text", false, true);  // a text line always ends with a line break
  doc.InlineTag("flat", "", false);    // no prefix and no line break
  doc.CloseTag("nodes");
  EXPECT_EQ(buffer.ToString(),
            "  <nodes>\r\n"
            "  <node id=\"1\" />\r\n"
            "    some text\r\n"
            "<flat />  </nodes>\r\n");
}

// The trace is "<a>" bare, then Line "  x" indented without a break, then "t" with no prefix but
// ending the line, then "</a>" with its break.
TEST(TavikTagDocument, PrefixAndLineBreakFollowTheArguments) {
  TTavikTagDocumentBuffer buffer;
  TTavikTagDocument doc(buffer);
  doc.OpenTag("a", "", false, false);
  doc.Line("x", false, true);
  doc.Text("t", true, false);
  doc.CloseTag("a", "", false);
  EXPECT_EQ(buffer.ToString(), "<a>  xt\r\n</a>\r\n");
}

// Each string is split at "&" into pieces, and each piece at "=". A piece with a second "=" is
// dropped. A piece without "=" gets an empty value. Empty pieces and empty names vanish. Values
// are written without escaping.
TEST(TavikTagDocument, AttributeStringsAreSplitAtAmpersandAndEquals) {
  struct TCase {
    const char* Name;
    const char* Attributes;
    const char* Expected;
  };
  const TCase cases[] = {
      {"empty", "", ""},
      {"one pair", "a=1", " a=\"1\""},
      {"value with & becomes two attributes", "a=x&y", " a=\"x\" y=\"\""},
      {"value with = drops its pair", "a=x=y&b=2", " b=\"2\""},
      {"piece without = has an empty value", "flag", " flag=\"\""},
      {"empty value", "a=", " a=\"\""},
      {"markup and quotes written unchanged", "a=<b>\"c\"", " a=\"<b>\"c\"\""},
      {"empty pieces and empty names are dropped", "a=1&&=2&", " a=\"1\""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The method is static, so no buffer or document is needed.
    EXPECT_EQ(TTavikTagDocument::GetAttributesAsFormattedString(c.Attributes), c.Expected);
  }
}

TEST(TavikTagDocument, WrittenFileReadsBackWithTheBlockReader) {
  TTavikTagDocumentBuffer buffer;
  TTavikTagDocument doc(buffer);
  doc.OpenTag("ignore");
  doc.OpenTag("item", "file_name=/src/a.php&rule_name=max_line_length");
  doc.CloseTag("item");
  doc.OpenTag("item", "file_name=/src/b.php&rule_name=block_globals");
  doc.Text("note");
  doc.CloseTag("item");
  doc.CloseTag("ignore");
  // The reader returns both item blocks in document order, nested inside ignore.
  const TStringArray items = get_blocks_by_tagname(buffer.ToString(), "item");
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(get_attribute_value(items[0], "file_name"), "/src/a.php");
  EXPECT_EQ(get_attribute_value(items[1], "rule_name"), "block_globals");
  // Trimming removes the indentation and line breaks around "note".
  EXPECT_EQ(get_content(items[1], "item", true), "note");
}

}  // namespace
