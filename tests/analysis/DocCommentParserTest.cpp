#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/DocCommentParser.h"

namespace vintrel {
namespace {

struct TExpectedTag {
  std::string Name;
  std::vector<std::string> Values;
};

// One table row. Result is what Execute returns, Description is the expected text with its lines
// joined by CR LF, and Tags lists the tags in the order they appear.
struct TCase {
  const char* Title;
  std::string Text;
  bool Result;
  std::string Description;
  std::vector<TExpectedTag> Tags;
};

TEST(DocCommentParserTest, CommentTextsToDescriptionAndTags) {
  const TCase cases[] = {
      {"description, blank line and two tags",
       "/**\r\n * Saves the user.\r\n *\r\n * @param User $user The user to save\r\n * @return bool\r\n */",
       true,
       "Saves the user.",
       {{"param", {"User", "$user", "The user to save"}}, {"return", {"bool"}}}},
      {"runs of spaces collapse", "/**\n * @var   int   $count\n */", true, "", {{"var", {"int", "$count"}}}},
      {"rest joined with single spaces",
       "/**\n * @param  string  $a   first   second  third \n */",
       true,
       "",
       {{"param", {"string", "$a", "first second third"}}}},
      {"description lines joined with CR LF, indented lines trimmed",
       "/**\n   *   Line one\n\t* Line two  \n * @see Foo\n */",
       true,
       "Line one\r\nLine two",
       {{"see", {"Foo"}}}},
      {"blank lines of the text are skipped, not a bare star", "/**\n * One\n\n\n * Two\n */", true, "One\r\nTwo", {}},
      {"bare star ends the description for good", "/**\n * First\n *\n * Not description\n */", true, "First", {}},
      {"a tag ends the description for good",
       "/**\n * Text\n * @internal yes\n * After the tag\n */",
       true,
       "Text",
       {{"internal", {"yes"}}}},
      {"tag without value is not recorded",
       "/**\n * @inheritDoc\n * @return void\n */",
       true,
       "",
       {{"return", {"void"}}}},
      {"space between @ and name is trimmed",
       "/**\n * @ throws \\RuntimeException\n */",
       true,
       "",
       {{"throws", {"\\RuntimeException"}}}},
      {"line without star ends with false and keeps what was found",
       "/**\n * Desc\n * @param int $a\n@return int\n * @var x\n */",
       false,
       "Desc",
       {{"param", {"int", "$a"}}}},
      {"text on the opening line is the first line", "/** Text\n * @var int\n */", true, "Text", {{"var", {"int"}}}},
      {"one-line tag", "/** @var int[] The ids. */", true, "", {{"var", {"int[]", "The", "ids."}}}},
      {"one-line description", "/** Summary. */", true, "Summary.", {}},
      {"text before the closing on its line", "/**\n * A\n * @return Foo */", true, "A", {{"return", {"Foo"}}}},
      {"tabs separate like blanks", "/**\n * @param\tint\t$a\n */", true, "", {{"param", {"int", "$a"}}}},
      {"lines before the opening are ignored", "garbage\n/**\n * D\n */", true, "D", {}},
      {"nothing after the closing line is read", "/**\n * D\n */\n * @var int\nxx", true, "D", {}},
      {"CR-only line breaks", "/**\r * A\r * @var int $x\r */", true, "A", {{"var", {"int", "$x"}}}},
      {"no closing line", "/**\n * A", true, "A", {}},
      {"empty text", "", true, "", {}},
      {"tag names kept as written",
       "/**\n * @Param int $a\n * @param int $b\n */",
       true,
       "",
       {{"Param", {"int", "$a"}}, {"param", {"int", "$b"}}}},
  };
  TDocCommentParser parser;
  for (const TCase& c : cases) {
    // Names the failing row, since all rows share one test.
    SCOPED_TRACE(c.Title);
    TDocComment doc;
    EXPECT_EQ(parser.Execute(c.Text, doc), c.Result);
    EXPECT_EQ(doc.Description, c.Description);
    // An ASSERT inside the loop ends the whole test on a size mismatch, so the indexed compare
    // below never reads past either list.
    ASSERT_EQ(doc.Tags().size(), c.Tags.size());
    for (size_t i = 0; i < c.Tags.size(); ++i) {
      EXPECT_EQ(doc.Tags()[i]->Name, c.Tags[i].Name);
      EXPECT_EQ(doc.Tags()[i]->Values, c.Tags[i].Values);
    }
  }
}

TEST(DocCommentParserTest, TagLookupByName) {
  TDocComment doc;
  ASSERT_TRUE(TDocCommentParser().Execute(
      "/**\n * @param int $a\n * @return int\n * @param string $b\n * @Param x $c\n */", doc));
  // The name must match exactly: @Param is not counted, and the two param tags come back in text
  // order.
  std::vector<const TDocCommentTag*> params = doc.GetTagsByName("param");
  ASSERT_EQ(params.size(), 2u);
  EXPECT_EQ(params[0]->Values[1], "$a");
  EXPECT_EQ(params[1]->Values[1], "$b");
  ASSERT_NE(doc.GetFirstTagByName("return"), nullptr);
  EXPECT_EQ(doc.GetFirstTagByName("return")->Values, std::vector<std::string>{"int"});
  // A name with no tag gives nullptr rather than an error.
  EXPECT_EQ(doc.GetFirstTagByName("var"), nullptr);
  EXPECT_TRUE(doc.GetTagsByName("PARAM").empty());
}

TEST(DocCommentParserTest, AddTagSplitsValue) {
  TDocComment doc;
  // AddTag records a tag even for an empty value, with no values. Execute, by contrast, drops a
  // tag written without a value.
  doc.AddTag("x", "");
  doc.AddTag("y", "   a  ");
  // The first two words become values and the rest becomes one value with its blanks collapsed: a,
  // b, then "c d e".
  doc.AddTag("z", "a b c  d   e");
  ASSERT_EQ(doc.Tags().size(), 3u);
  EXPECT_TRUE(doc.Tags()[0]->Values.empty());
  EXPECT_EQ(doc.Tags()[1]->Values, std::vector<std::string>{"a"});
  EXPECT_EQ(doc.Tags()[2]->Values, (std::vector<std::string>{"a", "b", "c d e"}));
  // A type keeps the blanks inside its brackets; an unclosed bracket takes the rest.
  doc.AddTag("param", "array<int, Foo> $items the items");
  doc.AddTag("return", "array{id: int, tags: list<string>}");
  doc.AddTag("var", "Map<string, (A&B)|null");
  // The blank after the comma sits inside <...>, so array<int, Foo> stays one value. Then come
  // $items and the rest.
  EXPECT_EQ(doc.Tags()[3]->Values, (std::vector<std::string>{"array<int, Foo>", "$items", "the items"}));
  EXPECT_EQ(doc.Tags()[4]->Values, (std::vector<std::string>{"array{id: int, tags: list<string>}"}));
  EXPECT_EQ(doc.Tags()[5]->Values, (std::vector<std::string>{"Map<string, (A&B)|null"}));
}

}  // namespace
}  // namespace vintrel
