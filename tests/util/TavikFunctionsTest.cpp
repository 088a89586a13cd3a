/*
 * Tests for the small string helpers: a key-value list, array helpers, one-based case-insensitive
 * search and substr, trimming and replacing, and integer and colour parsing. They also cover the
 * isolate functions, which cut blocks bounded by a start and an end text out of a string. The
 * isolate cases check that cutting all blocks at once gives exactly what repeated single cuts
 * give, including the text left behind.
 */
#include "util/tavik_functions.h"
#include "util/tavik_isolate.h"
#include "util/tavik_string_array.h"

#include <gtest/gtest.h>

namespace {

using namespace vintrel;

TEST(TavikStringList, GetValueReturnsTheLastPairOfAKey) {
  TTavikStringList list;
  list.Add("a", "first");
  list.Add("b", "other");
  // Add keeps duplicate keys, so there are three pairs; GetValue returns the last one added, while
  // Item keeps insertion order.
  list.Add("a", "second");
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.GetValue("a"), "second");
  EXPECT_EQ(list.GetValue("b"), "other");
  EXPECT_EQ(list.GetValue("A"), "");  // keys compare exactly
  EXPECT_EQ(list.GetValue("missing"), "");
  EXPECT_EQ(list.Item(0).Value, "first");
}

TEST(TavikArrayHelper, HasValueComparesExactly) {
  const TStringArray arr = {"php", "inc", ""};
  EXPECT_TRUE(TTavikArrayHelper::HasValue(arr, "inc"));
  EXPECT_TRUE(TTavikArrayHelper::HasValue(arr, ""));
  EXPECT_FALSE(TTavikArrayHelper::HasValue(arr, "PHP"));
  EXPECT_FALSE(TTavikArrayHelper::HasValue({}, ""));
}

TEST(TavikArrayHelper, ImplodeTrimsAndSkipsLeadingEmptyElements) {
  struct TCase {
    const char* Name;
    TStringArray Arr;
    std::string Separator;
    std::string Expected;
  };
  // Elements are trimmed before joining. Until something has been written, empty elements add
  // nothing, so {"", "a"} gives "a" and blanks alone give "", but later empty elements still add
  // their separator.
  const TCase cases[] = {
      {"trimmed, empty element in the middle", {" a ", "", "b"}, ",", "a,,b"},
      {"leading empty element vanishes", {"", "a"}, ",", "a"},
      {"only blanks", {" ", "\t"}, ",", ""},
      {"empty array", {}, ",", ""},
      {"longer separator", {"x", "y", "z"}, ", ", "x, y, z"},
      {"trailing empty element keeps its separator", {"a", ""}, ";", "a;"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(TTavikArrayHelper::Implode(c.Arr, c.Separator), c.Expected);
  }
}

TEST(TavikStringArray, AddArrayAppendsInOrderAlsoToItself) {
  TStringArray a = {"1", "2"};
  string_array_add_array(a, {"3"});
  EXPECT_EQ(a, (TStringArray{"1", "2", "3"}));
  // Appending an array to itself must copy the three original elements once, not keep reading the
  // growing array.
  string_array_add_array(a, a);
  EXPECT_EQ(a, (TStringArray{"1", "2", "3", "1", "2", "3"}));
}

TEST(TavikFunctions, PositionsIgnoreCaseAndCountFromOne) {
  struct TCase {
    const char* Haystack;
    const char* Needle;
    int StrPos;
    int StrRPos;
  };
  // Positions count from one, with 0 for no match; ASCII letters compare without case, bytes above
  // 127 compare exactly, and an empty needle finds nothing. strrpos gives the last match, so
  // "a<b<c" has '<' at 2 and 4.
  const TCase cases[] = {
      {"Hello", "LL", 3, 3}, {"a<b<c", "<", 2, 4}, {"abc", "A", 1, 1},          {"abc", "x", 0, 0}, {"", "a", 0, 0},
      {"abc", "", 0, 0},     {"aXa", "x", 2, 2},   {"\xC9t\xE9", "\xE9", 3, 3},  // bytes above 127 compare exactly
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Haystack) + " / " + c.Needle);
    EXPECT_EQ(str_pos(c.Haystack, c.Needle), c.StrPos);
    EXPECT_EQ(strrpos(c.Haystack, c.Needle), c.StrRPos);
  }
}

TEST(TavikFunctions, StrrevAndSubstr) {
  EXPECT_EQ(strrev("abc"), "cba");
  EXPECT_EQ(strrev(""), "");
  struct TCase {
    int Start;
    int Length;
    const char* Expected;
  };
  // Start counts from one, and values of 0 or less act as 1; the length is clipped at the end, and
  // a start past the end or a length of 0 or less gives "".
  const TCase cases[] = {
      {1, 3, "abc"}, {2, 2, "bc"}, {4, 10, "def"}, {6, 5, "f"}, {7, 1, ""},
      {0, 2, "ab"},  {-3, 1, "a"}, {2, 0, ""},     {2, -1, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Start) + "," + std::to_string(c.Length));
    EXPECT_EQ(substr("abcdef", c.Start, c.Length), c.Expected);
  }
}

TEST(TavikFunctions, TrimRemovesControlCharactersAndSpaceOnly) {
  // Every byte from 0 to 32 is trimmed, so control characters go along with spaces, while 0xA0
  // stays.
  EXPECT_EQ(tavik_trim(" \t\r\n\x01 a b \x1F"), "a b");
  EXPECT_EQ(tavik_trim("\xA0x\xA0"), "\xA0x\xA0");  // a byte above 32 stays
  EXPECT_EQ(tavik_trim("   "), "");
  EXPECT_EQ(tavik_trim_left("  a  "), "a  ");
  EXPECT_EQ(tavik_trim_right("  a  "), "  a");
}

TEST(TavikFunctions, ReplaceAllReplacesLeftToRightWithoutSearchingReplacements) {
  struct TCase {
    const char* Text;
    const char* What;
    const char* By;
    const char* Expected;
  };
  // Replacement runs left to right over non-overlapping matches and resumes after the inserted
  // text, so "aaa" becomes "ba" and a replacement containing the search text is not replaced
  // again.
  const TCase cases[] = {
      {"{dir}/{file}.{dir}", "{dir}", "src", "src/{file}.src"},
      {"aaaa", "aa", "b", "bb"},              // matches do not overlap
      {"aaa", "aa", "b", "ba"},               // the leftmost match wins
      {"[x]", "[x]", "[x][x]", "[x][x]"},     // the replacement is not searched again
      {"a.b.c", ".", "", "abc"},              // removal
      {"abc", "", "-", "abc"},                // nothing to look for: unchanged
      {"", "x", "y", ""},                     // empty text
      {"No match", "no", "yes", "No match"},  // case counts
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Text) + " / " + c.What);
    EXPECT_EQ(tavik_replace_all(c.Text, c.What, c.By), c.Expected);
  }
}

TEST(TavikStringHelper, IsInteger) {
  struct TCase {
    const char* Text;
    bool Expected;
  };
  // After trimming, only a non-empty run of digits counts; signs, inner spaces and decimal points
  // fail.
  const TCase cases[] = {
      {" 42 ", true}, {"0", true},   {"007", true},  {"-1", false},  {"+1", false},
      {"", false},    {"  ", false}, {"4 2", false}, {"1.5", false}, {"12a", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(TTavikStringHelper::IsInteger(c.Text), c.Expected);
  }
}

TEST(TavikColorHelper, HexAndColorConvertBothWays) {
  const int32_t orange = TTavikColorHelper::HexToColor("#FF8000");
  EXPECT_EQ(orange & 0xFF, 255);
  EXPECT_EQ((orange >> 8) & 0xFF, 128);
  EXPECT_EQ((orange >> 16) & 0xFF, 0);
  EXPECT_EQ(TTavikColorHelper::ColorToHex(orange), "FF8000");
  // Colours keep red in the low byte, so "0080ff" (red 00, green 80, blue ff) becomes 0xFF8000,
  // and 0x123456 prints as "563412".
  EXPECT_EQ(TTavikColorHelper::HexToColor("0080ff"), 0xFF8000);  // red is the low byte
  EXPECT_EQ(TTavikColorHelper::ColorToHex(0x123456), "563412");
  EXPECT_EQ(TTavikColorHelper::ColorToHex(-16), "000000");

  // Anything but exactly six hex digits, with or without '#', gives clNone.
  for (const char* bad : {"abc", "#abc", "", "#", "1234567", "GGGGGG", "12 456"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(TTavikColorHelper::HexToColor(bad), TTavikColorHelper::clNone);
  }
}

TEST(TavikIsolate, FindReportsOneBasedPositions) {
  int endPos = -1, startPos = -1;
  // Matching ignores case; startPos is the one-based index of the start text (3) and endPos the
  // one-based index of the end text's last character, here '>' at 10.
  ASSERT_TRUE(find_1x1_combination("xx<A>y</a>z", "<a>", "</A>", endPos, startPos));
  EXPECT_EQ(startPos, 3);
  EXPECT_EQ(endPos, 10);
  EXPECT_FALSE(find_1x1_combination("<b>", "<a>", "</a>", endPos, startPos));
  // The start text is missing here, so startPos is 0; in the next case the start is found at 1 but
  // no end follows, and startPos still reports 1.
  EXPECT_EQ(startPos, 0);
  // the end text must follow the start text: an end inside the start does not count
  EXPECT_FALSE(find_1x1_combination("<a/>", "<a/", "/>", endPos, startPos));
  EXPECT_EQ(startPos, 1);
}

TEST(TavikIsolate, IsolateCutsUpToTheBlockOnlyOnSuccess) {
  std::string s = "pre<p>1</p>post";
  // The block runs from the start text through the end text, and everything up to and including it
  // is removed, so text before the block is lost.
  EXPECT_EQ(isolate_1x1_combination(s, "<p>", "</p>"), "<p>1</p>");
  EXPECT_EQ(s, "post");
  EXPECT_EQ(isolate_1x1_combination(s, "<p>", "</p>"), "");
  EXPECT_EQ(s, "post");
  std::string open = "a<p>never closed";
  // Without a matching end the string is left untouched, not cut back to the start text.
  EXPECT_EQ(isolate_1x1_combination(open, "<p>", "</p>"), "");
  EXPECT_EQ(open, "a<p>never closed");
}

TEST(TavikIsolate, CombinationsKeepCaseAndDoNotNest) {
  struct TCase {
    const char* Name;
    std::string Text;
    TStringArray Blocks;
    std::string Rest;
  };
  // Each block ends at the first end text after its start, so a nested start is taken as content
  // and the outer end stays in the rest; the rest is whatever follows the last block.
  const TCase cases[] = {
      {"two blocks, mixed case", "<p>1</p>x<P>2</p>", {"<p>1</p>", "<P>2</p>"}, ""},
      {"nested block ends early", "<p>a<p>b</p>c</p>", {"<p>a<p>b</p>"}, "c</p>"},
      {"text after the last block stays", "<p></p>tail<p>", {"<p></p>"}, "tail<p>"},
      {"none", "plain", {}, "plain"},
      {"empty start text finds nothing", "", {}, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string s = c.Text;
    EXPECT_EQ(isolate_1x1_combinations(s, "<p>", "</p>"), c.Blocks);
    EXPECT_EQ(s, c.Rest);
  }
  std::string s = "abc";
  // An empty start text yields no blocks, so the loop cannot spin on a zero-length match.
  EXPECT_TRUE(isolate_1x1_combinations(s, "", "c").empty());  // never loops on an empty start
}

TEST(TavikIsolate, CombinationsAgreeWithRepeatedSingleCuts) {
  const char* texts[] = {"<p>1</p>x<P>2</p>", "<p>a<p>b</p>c</p>", "x<p></p><p>y</P>z<p>", "<p></p></p><p>"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    std::string one = text, all = text;
    TStringArray expected;
    // Cuts one block at a time until isolate_1x1_combination returns empty, building the reference
    // list and the reference rest.
    for (std::string block; !(block = isolate_1x1_combination(one, "<p>", "</p>")).empty();) expected.push_back(block);
    EXPECT_EQ(isolate_1x1_combinations(all, "<p>", "</p>"), expected);
    EXPECT_EQ(all, one);
  }
}

TEST(TavikIsolate, ManyBlocksAreCutInOnePass) {
  // A large node file: cutting block by block from the front would copy the rest each time.
  std::string text;
  // 50000 blocks, each followed by CR LF; after the cut only the last "\r\n" remains.
  for (int i = 0; i < 50000; ++i) text += "<node id=\"" + std::to_string(i) + "\"></node>\r\n";
  const TStringArray blocks = isolate_1x1_combinations(text, "<node ", "</node>");
  ASSERT_EQ(blocks.size(), 50000u);
  EXPECT_EQ(blocks.back(), "<node id=\"49999\"></node>");
  EXPECT_EQ(text, "\r\n");
}

}  // namespace
