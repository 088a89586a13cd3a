/*
 * These tests cover a string-based reader of tag text that uses no full parser.
 * get_blocks_by_tagname cuts element blocks by tag name, and get_first_block_by_tagname gives the
 * first of them or an empty string. get_content returns the text between a block's first ">" and
 * last "<", trimmed on request. get_attribute_value finds an attribute by name, ignoring case. The
 * cases pin down the ordering and matching quirks, for example that references are not decoded and
 * that the first matching end tag closes a block.
 */
#include "util/tavik_xml_block.h"

#include <gtest/gtest.h>

namespace {

using namespace vintrel;

// Traced from the cases, blocks with attributes are collected first and blocks without attributes
// after them. A plain block written before an attributed one is lost. A self-closing tag is found
// only when nothing else matches, and its block runs on to the next end tag. The last search also
// matches a longer tag name.
TEST(TavikXmlBlock, BlocksComeFromTheFourSearchesInOrder) {
  struct TCase {
    const char* Name;
    std::string Xml;
    std::string Tag;
    TStringArray Blocks;
  };
  const TCase cases[] = {
      {"two plain elements in document order", "<a>x</a><a>y</a>", "a", {"<a>x</a>", "<a>y</a>"}},
      {"with attributes, then without", "<a id=\"1\">x</a><a>y</a>", "a", {"<a id=\"1\">x</a>", "<a>y</a>"}},
      {"without before with: the first is cut away", "<a>y</a><a id=\"1\">x</a>", "a", {"<a id=\"1\">x</a>"}},
      {"attributes first even when written later",
       "<a id=\"1\">x</a><a>y</a><a id=\"2\">z</a>",
       "a",
       {"<a id=\"1\">x</a>", "<a id=\"2\">z</a>"}},
      {"start tag broken after the name", "<a\r\n id=\"1\">x</a>", "a", {"<a\r\n id=\"1\">x</a>"}},
      {"self-closing only when nothing else", "<a id=\"1\" /><b/>", "a", {"<a id=\"1\" />"}},
      {"self-closing element runs on to the next end tag", "<a id=\"1\" /><a>y</a>", "a", {"<a id=\"1\" /><a>y</a>"}},
      {"search 4 matches a longer name",
       "<nodes>\r\n<node id=\"1\" /></nodes>",
       "node",
       {"<nodes>\r\n<node id=\"1\" />"}},
      {"tag search ignores case, block keeps it", "<ITEM Id=\"1\">X</Item>", "item", {"<ITEM Id=\"1\">X</Item>"}},
      {"same-named child ends the outer block", "<a><a>in</a>out</a>", "a", {"<a><a>in</a>"}},
      {"missing end tag", "<a>never closed", "a", {}},
      {"no such element", "<b>x</b>", "a", {}},
      {"longer name does not match searches 1-3", "<ab>x</ab>", "a", {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The first-block call must agree with the list: it returns the front element, or an empty
    // string when there is none.
    EXPECT_EQ(get_blocks_by_tagname(c.Xml, c.Tag), c.Blocks);
    EXPECT_EQ(get_first_block_by_tagname(c.Xml, c.Tag), c.Blocks.empty() ? "" : c.Blocks.front());
  }
}

// Content is taken between the first ">" and the last "<", so nested markup and references come
// back as written. Trimming removes blanks, tabs and control bytes such as \x01 and \x1F.
TEST(TavikXmlBlock, ContentIsTrimmedTextBetweenFirstGreaterAndLastLess) {
  struct TCase {
    const char* Name;
    std::string Xml;
    std::string Expected;
  };
  const TCase cases[] = {
      {"first of two", "<a>x</a><a>y</a>", "x"},
      {"two lines with outer blanks", "<a>  first line\r\nsecond line  \r\n</a>", "first line\r\nsecond line"},
      {"empty element", "<a></a>", ""},
      {"self-closing element", "<r><a id=\"1\"/></r>", ""},
      {"nested elements come back as text", "<a> <b>1</b> </a>", "<b>1</b>"},
      {"references are not decoded", "<a>&lt;x&gt;</a>", "&lt;x&gt;"},
      {"tabs and control characters trimmed", "<a>\t\x01v\x1F</a>", "v"},
      {"attributes are skipped", "<a k=\"v\"> c </a>", "c"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(get_content(c.Xml, "a", true), c.Expected);
  }
}

// The default is returned only when the element is missing, and it is trimmed only when the trim
// flag is set. When the element exists, the default is ignored.
TEST(TavikXmlBlock, DefaultTextWhenTheElementIsMissing) {
  EXPECT_EQ(get_content("<b>x</b>", "a", true), "");
  EXPECT_EQ(get_content("<b>x</b>", "a", "  fallback ", true), "fallback");
  EXPECT_EQ(get_content("<b>x</b>", "a", "  fallback ", false), "  fallback ");
  EXPECT_EQ(get_content("<a>x</a>", "a", "fallback", true), "x");
  EXPECT_EQ(get_content("<a> x </a>", "a", false), " x ");
}

TEST(TavikXmlBlock, AttributeValueByNameIgnoringCase) {
  // The odd attribute has spaces around "=", which the lookup does not accept.
  const std::string block = "<node id=\"3\" parent_id=\"1\" Name=\"a=b c\" empty=\"\" odd = \"x\">";
  struct TCase {
    const char* Attribute;
    const char* Expected;
  };
  const TCase cases[] = {
      {"parent_id", "1"}, {"ID", "3"}, {"name", "a=b c"},  // "=" inside a value does not start a new name
      {"empty", ""},      {"odd", ""},                     // the name must stand directly before "="
      {"missing", ""},    {"", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Attribute);
    EXPECT_EQ(get_attribute_value(block, c.Attribute), c.Expected);
  }
  // values are taken as written, without decoding; the first attribute of the name wins
  EXPECT_EQ(get_attribute_value("<i v=\"&amp;\" v=\"2\"/>", "v"), "&amp;");
  // digits are not name characters: a name ending in a digit is never found
  EXPECT_EQ(get_attribute_value("<i x1=\"5\"/>", "x1"), "");
  // The name "x" fails as well, because the "1" stands between it and "=".
  EXPECT_EQ(get_attribute_value("<i x1=\"5\"/>", "x"), "");
  // an unclosed value gives nothing
  EXPECT_EQ(get_attribute_value("<i a=\"1", "a"), "");
}

// Node blocks are found through the longer tag name "nodes", so the first block begins at the
// list's own start tag.
TEST(TavikXmlBlock, StructureFileNodesAreFoundThroughTheLongerName) {
  const std::string xml =
      "<structure>\r\n  <nodes>\r\n    <node id=\"1\" parent_id=\"0\" />\r\n"
      "    <node id=\"2\" parent_id=\"1\" />\r\n  </nodes>\r\n</structure>\r\n";
  // The lookup is nested: first the nodes block, then the node blocks inside it.
  const TStringArray nodes = get_blocks_by_tagname(get_first_block_by_tagname(xml, "nodes"), "node");
  ASSERT_EQ(nodes.size(), 2u);
  // The call rfind with position 0 tests whether the block starts with "<nodes>".
  EXPECT_EQ(nodes[0].rfind("<nodes>", 0), 0u);  // the first block starts at the list's own tag
  EXPECT_EQ(get_attribute_value(nodes[0], "id"), "1");
  EXPECT_EQ(get_attribute_value(nodes[1], "parent_id"), "1");
}

}  // namespace
