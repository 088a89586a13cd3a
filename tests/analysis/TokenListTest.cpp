/*
 * Tests the token layer: TTokenType, kinds stored as codes that compare like names; TToken
 * predicates; TTokenText, text that stays valid after its list is gone; and TTokenList with its
 * cursor, navigation, removal and merges. Most lists are built from single characters by AddChars,
 * so positions can be traced by hand. ExpectIndexesArePositions checks, after each change, that
 * every token's Index equals its position. A randomized test runs the same steps with and without
 * BeginUpdate and requires the same results.
 */
#include "analysis/TokenList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using vintrel::TToken;
using vintrel::TTokenList;

namespace {

/// One "char" token per character; "\n" starts the next line (and makes no token).
void AddChars(TTokenList& list, const std::string& text) {
  // The column starts at 0 and is increased before use, so columns are 1-based. For example,
  // "ab\nc" gives a at 1:1, b at 1:2 and c at 2:1.
  int32_t line = 1;
  uint32_t col = 0;
  for (char c : text) {
    if (c == '\n') {
      ++line;
      col = 0;
      continue;
    }
    list.Add(line, std::string(1, c), "char", ++col);
  }
}

std::vector<std::string> Contents(TTokenList& list) {
  std::vector<std::string> r;
  // Bounded by Count, because GetByIndex throws out_of_range past the end.
  for (int32_t i = 0; i < list.Count(); ++i) r.push_back(list.GetByIndex(i)->Content);
  return r;
}

void ExpectIndexesArePositions(const TTokenList& list) {
  for (int32_t i = 0; i < list.Count(); ++i) {
    // TokenAt returns null out of range. The assertion stops the loop before a null is
    // dereferenced.
    ASSERT_NE(list.TokenAt(i), nullptr);
    EXPECT_EQ(list.TokenAt(i)->Index, i);
  }
}

/// Puts the cursor on position `pos` of a freshly filled list.
void MoveTo(TTokenList& list, int32_t pos) { ASSERT_TRUE(list.SetIndex(pos)); }

// ---------------------------------------------------------------------------------------------

// A token's kind is one byte that reads and compares like its name.
TEST(TTokenType, NamesKindsAndComparisons) {
  using vintrel::ETokenKind;
  using vintrel::TTokenType;
  // Each name of the tokenizer is paired with its kind. The empty name is tkNone.
  const struct {
    const char* Name;
    ETokenKind Kind;
  } known[] = {
      {"", vintrel::tkNone},
      {"char", vintrel::tkChar},
      {"word", vintrel::tkWord},
      {"keyword", vintrel::tkKeyword},
      {"var", vintrel::tkVar},
      {"sqstr", vintrel::tkSqstr},
      {"heredoc", vintrel::tkHeredoc},
      {"doc_start", vintrel::tkDocStart},
      {"short_open_tag", vintrel::tkShortOpenTag},
      {"close_tag", vintrel::tkCloseTag},
      {"q_arrow", vintrel::tkQArrow},
      {"double", vintrel::tkDouble},
  };
  for (const auto& k : known) {
    SCOPED_TRACE(k.Name);
    const TTokenType byName(k.Name);
    const TTokenType byKind(k.Kind);
    EXPECT_EQ(byName.Kind(), k.Kind);
    EXPECT_EQ(byKind.str(), k.Name);
    // Equality holds between a type made from a name and one made from a kind, and against both
    // string types.
    EXPECT_TRUE(byName == byKind);
    EXPECT_TRUE(byName == std::string(k.Name));
    EXPECT_TRUE(byName == std::string_view(k.Name));
    EXPECT_EQ(byName.empty(), k.Kind == vintrel::tkNone);
  }
  // A name that is none of the tokenizer's kinds gets a code of its own, the same every time.
  const TTokenType custom("my_kind");
  // Codes of names outside the known kinds start at tkKindCount. The same name always maps to the
  // same code.
  EXPECT_GE(custom.Kind(), vintrel::tkKindCount);
  EXPECT_EQ(TTokenType(std::string("my_kind")).Kind(), custom.Kind());
  EXPECT_EQ(custom.str(), "my_kind");
  EXPECT_FALSE(custom == TTokenType("word"));
  EXPECT_TRUE(custom != "word");
  // Concatenation works with a string on either side and yields the name's text.
  EXPECT_EQ(custom + ":x", "my_kind:x");
  EXPECT_EQ("x:" + TTokenType("var"), "x:var");
  // A token made from a name tests by kind.
  const TToken t(1, "Function", "keyword", 1);
  EXPECT_TRUE(t.IsType(vintrel::tkKeyword));
  EXPECT_TRUE(t.IsType("keyword"));
  EXPECT_TRUE(t.IsKeyWord("function"));
  EXPECT_TRUE(t.IsWord("function"));
  EXPECT_FALSE(t.IsChar());
}

// Rows show these rules. A keyword also counts as a word. Logical operators are `lop` tokens and
// the keywords and/or in any case, but not xor or the word "and". IsChar covers `char` and `cop`
// but not `aop`. IsString covers only `sqstr` and `dqstr`, not heredoc or nowdoc. Both open tags
// count, but the close tag does not.
TEST(TToken, Predicates) {
  struct TCase {
    const char* Type;
    const char* Content;
    bool Word, WordFoo, KeyWord, KeyWordFoo, Char, CharPlus, String, Number, OpenTag, Logical;
  };
  const TCase cases[] = {
      // type        content  Word  WordFoo KeyW  KeyWFoo Char  Char+  Str    Num    Tag    Lop
      {"word", "Foo", true, true, false, false, false, false, false, false, false, false},
      {"word", "foobar", true, false, false, false, false, false, false, false, false, false},
      {"keyword", "FOO", true, true, true, true, false, false, false, false, false, false},
      {"keyword", "AND", true, false, true, false, false, false, false, false, false, true},
      {"keyword", "or", true, false, true, false, false, false, false, false, false, true},
      {"keyword", "xor", true, false, true, false, false, false, false, false, false, false},
      {"word", "and", true, false, false, false, false, false, false, false, false, false},
      {"char", "+", false, false, false, false, true, true, false, false, false, false},
      {"cop", "+", false, false, false, false, true, true, false, false, false, false},
      {"aop", "+=", false, false, false, false, false, false, false, false, false, false},
      {"lop", "&&", false, false, false, false, false, false, false, false, false, true},
      {"dqstr", "foo", false, false, false, false, false, false, true, false, false, false},
      {"sqstr", "", false, false, false, false, false, false, true, false, false, false},
      {"heredoc", "x", false, false, false, false, false, false, false, false, false, false},
      {"nowdoc", "x", false, false, false, false, false, false, false, false, false, false},
      {"number", "-5", false, false, false, false, false, false, false, true, false, false},
      {"open_tag", "<?php", false, false, false, false, false, false, false, false, true, false},
      {"short_open_tag", "<?", false, false, false, false, false, false, false, false, true, false},
      {"close_tag", "?>", false, false, false, false, false, false, false, false, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Type) + " '" + c.Content + "'");
    const TToken t(1, c.Content, c.Type, 1);
    EXPECT_EQ(t.IsWord(), c.Word);
    EXPECT_EQ(t.IsWord("foo"), c.WordFoo);
    EXPECT_EQ(t.IsKeyWord(), c.KeyWord);
    EXPECT_EQ(t.IsKeyWord("foo"), c.KeyWordFoo);
    EXPECT_EQ(t.IsChar(), c.Char);
    EXPECT_EQ(t.IsChar("+"), c.CharPlus);
    EXPECT_EQ(t.IsString(), c.String);
    EXPECT_EQ(t.IsNumber(), c.Number);
    EXPECT_EQ(t.IsOpenTag(), c.OpenTag);
    EXPECT_EQ(t.IsLogicalOperator(), c.Logical);
  }
}

TEST(TToken, ListArgumentsAndCase) {
  const TToken word(1, "Array", "keyword", 1);
  // The list forms take an initializer list or a vector and match any one entry.
  EXPECT_TRUE(word.IsWord({"list", "array"}));
  EXPECT_TRUE(word.IsKeyWord(std::vector<std::string>{"x", "array"}));
  EXPECT_FALSE(word.IsWord({"list", "arr"}));
  // Arguments are given in lower case; an upper-case argument never matches.
  EXPECT_FALSE(word.IsWord("Array"));
  // IsChar accepts only "char" and "cop": an "aop" such as "+=" never matches.
  const TToken aop(1, "+=", "aop", 1);
  EXPECT_FALSE(aop.IsChar({"+=", "-="}));
  const TToken cop(1, "===", "cop", 1);
  EXPECT_TRUE(cop.IsChar({"==", "==="}));
}

TEST(TToken, WhitespaceGetContentAndClone) {
  struct TCase {
    const char* Type;
    std::string Content;
    bool Whitespace;
    const char* GetContent;
  };
  // Only `char` tokens can be whitespace: space, tab and NUL count, while 0xFF and a `cop` space
  // do not. GetContent puts quoted strings back in their own quote characters with the content
  // unchanged. It returns other types as they are.
  const TCase cases[] = {
      {"char", " ", true, " "},
      {"char", "\t", true, "\t"},
      {"char", std::string(1, '\0'), true, ""},  // checked by size below
      {"char", "\xFF", false, "\xFF"},
      {"cop", " ", false, " "},
      {"sqstr", "a", false, "'a'"},
      {"dqstr", "it\\'s", false, "\"it\\'s\""},
      {"sqstr", "", false, "''"},
      {"cop", "===", false, "==="},
      {"heredoc", "\r\nx\r\n", false, "\r\nx\r\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Type) + " '" + c.Content + "'");
    const TToken t(7, c.Content, c.Type, 3);
    EXPECT_EQ(t.IsWhitespace(), c.Whitespace);
    // A literal cannot hold the NUL byte, so the NUL row is compared against its one-byte Content.
    if (c.Content.size() == 1 && c.Content[0] == '\0')
      EXPECT_EQ(t.GetContent(), c.Content);
    else
      EXPECT_EQ(t.GetContent(), c.GetContent);
    auto clone = t.GetClone();
    EXPECT_EQ(clone->Type, t.Type);
    EXPECT_EQ(clone->Content, t.Content);
    EXPECT_EQ(clone->LineNr, 7);
    EXPECT_EQ(clone->CharNr, 3u);
  }
}

// A token's text: a view of its list's storage until it is changed or copied; then the
// token's own copy. Every step is checked against the same steps on a std::string.
TEST(TTokenText, BehavesLikeAString) {
  using vintrel::TTokenText;
  enum EOp { opAssign, opAppend, opAppendSelf, opAppendSelfPart, opAssignSelfPart, opClear, opCopy, opMove };
  struct TStep {
    EOp Op;
    std::string Text;
  };
  // The scripts cover appending a text to itself, growth past 40 and 100 bytes, substrings of the
  // token's own text, an embedded NUL and 0xFF, clearing, and copy and move round trips.
  const std::vector<std::vector<TStep>> scripts = {
      {{opAppend, "x"}, {opAppend, "yz"}, {opAppendSelf, ""}},
      {{opAssign, std::string(40, 'a')}, {opAppend, "b"}, {opAssign, "c"}, {opAppend, std::string(100, 'd')}},
      {{opAppendSelf, ""}, {opAppendSelfPart, ""}, {opAssignSelfPart, ""}},
      {{opAssign, "abcdef"}, {opAssignSelfPart, ""}, {opAppendSelfPart, ""}, {opAppendSelf, ""}, {opAppendSelf, ""}},
      {{opAssign, std::string("a\0b", 3)},
       {opCopy, ""},
       {opAppend, "\xFF"},
       {opMove, ""},
       {opClear, ""},
       {opAppend, "q"}},
  };
  TTokenList list;
  for (size_t k = 0; k < scripts.size(); ++k) {
    SCOPED_TRACE("script " + std::to_string(k));
    // The token starts as a view of the list's storage.
    TToken* t = list.AddToken(1, "start", "word", 1);
    std::string expected = "start";
    for (const TStep& step : scripts[k]) {
      switch (step.Op) {
        case opAssign:
          t->Content = step.Text;
          expected = step.Text;
          break;
        case opAppend:
          t->Content += step.Text;
          expected += step.Text;
          break;
        case opAppendSelf:
          // Source and target are the same text here.
          t->Content += t->Content;
          expected += expected;
          break;
        case opAppendSelfPart:
          t->Content += t->Content.substr(1);
          expected += expected.substr(std::min<size_t>(1, expected.size()));
          break;
        case opAssignSelfPart:
          t->Content = t->Content.substr(1);
          expected = expected.substr(std::min<size_t>(1, expected.size()));
          break;
        case opClear:
          t->Content.clear();
          expected.clear();
          break;
        case opCopy: {
          // A copy is assigned back to the token it came from. Its content must read the same
          // afterwards.
          const TTokenText copy = t->Content;
          t->Content = copy;
          break;
        }
        case opMove: {
          // The moved value must equal the expected text before it is moved back into the token.
          TTokenText moved = std::move(t->Content);
          EXPECT_EQ(moved, expected);
          t->Content = std::move(moved);
          break;
        }
      }
      // ASSERT ends the script at the first mismatch, so later steps do not fail in a chain.
      ASSERT_EQ(t->Content, expected);
      EXPECT_EQ(t->Content.size(), expected.size());
      EXPECT_EQ(std::string(t->Content), expected);
      EXPECT_EQ(t->Content.empty(), expected.empty());
    }
  }
}

// Texts taken out of a list (copies, clones, strings) stay whole when the list goes.
TEST(TTokenText, CopiesOutliveTheirList) {
  using vintrel::TTokenText;
  std::unique_ptr<TToken> clone;
  TTokenText copy;
  std::string text;
  {
    TTokenList list;
    // The list keeps a source text, and the token is made at column 7 of it. Clear is followed by
    // reuse of the list before the list is destroyed at the end of this block.
    list.KeepText("<?php echo 1;");
    TToken* t = list.AddToken(1, "echo", "keyword", 7);
    clone = t->GetClone();
    copy = t->Content;
    text = t->Content;
    list.Clear();
    TToken* u = list.AddToken(1, "other", "word", 1);
    EXPECT_EQ(u->Content, "other");
  }
  EXPECT_EQ(clone->Content, "echo");
  EXPECT_EQ(copy, "echo");
  EXPECT_EQ(text, "echo");
  EXPECT_EQ("x" + copy + "y", "xechoy");
  EXPECT_EQ(copy + std::string("!"), "echo!");
}

// ---------------------------------------------------------------------------------------------

TEST(TTokenList, EmptyListReturnsNone) {
  // On an empty list every accessor returns null, empty or false. Only GetByIndex throws.
  TTokenList list;
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.First(), nullptr);
  EXPECT_EQ(list.Current(), nullptr);
  EXPECT_EQ(list.NextRaw(), nullptr);
  EXPECT_EQ(list.Next(), nullptr);
  EXPECT_FALSE(list.HasNext(""));
  EXPECT_EQ(list.GetLast(), nullptr);
  EXPECT_EQ(list.TokenAt(0), nullptr);
  EXPECT_THROW(list.GetByIndex(0), std::out_of_range);
  EXPECT_EQ(list.GetLine(1), "");
  EXPECT_EQ(list.GetPrev(nullptr), nullptr);
  EXPECT_EQ(list.GetNext(nullptr), nullptr);
  // Merges on an empty list do nothing.
  list.MergeWord("abc");
  list.MergeLine();
  list.MergeDoc();
  list.MergeQuotedString(true);
  list.MergeHereDoc();
  list.PackItems(5);
  EXPECT_EQ(list.Count(), 0);
}

TEST(TTokenList, CursorNavigation) {
  TTokenList list;
  AddChars(list, " a  b \n  ");
  // Add moves the cursor to the new token.
  EXPECT_EQ(list.GetIndex(), list.Count() - 1);

  TToken* t = list.First();  // does not skip the leading space
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Content, " ");
  EXPECT_EQ(list.GetIndex(), 0);
  // HasNext compares the content of the next token that is not whitespace, with case counting, and
  // does not move the cursor.
  EXPECT_TRUE(list.HasNext("a"));
  EXPECT_FALSE(list.HasNext("A"));  // case-sensitive

  t = list.Next();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Content, "a");
  EXPECT_EQ(list.Current(), t);

  t = list.NextRaw();  // no skipping
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Content, " ");

  // Next skips whitespace: from the space at 2 it passes the space at 3 and lands on b at 4.
  t = list.Next();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Content, "b");
  EXPECT_EQ(t->Index, 4);

  // Only whitespace remains: none, and the cursor stops on the last token.
  EXPECT_EQ(list.Next(), nullptr);
  EXPECT_EQ(list.GetIndex(), list.Count() - 1);
  EXPECT_EQ(list.NextRaw(), nullptr);
  EXPECT_EQ(list.GetIndex(), list.Count() - 1);
  EXPECT_FALSE(list.HasNext(" "));

  // An out-of-range SetIndex returns false and leaves the cursor where it was.
  EXPECT_FALSE(list.SetIndex(-1));
  EXPECT_FALSE(list.SetIndex(list.Count()));
  EXPECT_EQ(list.GetIndex(), list.Count() - 1);
}

TEST(TTokenList, IndexNavigation) {
  TTokenList list;
  AddChars(list, "a  b\ncd\n\nef");
  // Positions: a(0) ' '(1) ' '(2) b(3) c(4) d(5) e(6) f(7).
  list.First();
  TToken* a = list.GetByIndex(0);
  TToken* b = list.GetByIndex(3);
  TToken* f = list.GetLast();
  EXPECT_EQ(list.GetPrev(a), nullptr);
  EXPECT_EQ(list.GetNext(a)->Content, " ");  // whitespace is not skipped
  EXPECT_EQ(list.GetNext(f), nullptr);
  EXPECT_EQ(list.GetPrev(b)->Index, 2);
  // The spaces at 1 and 2 are skipped, so the result is a.
  EXPECT_EQ(list.GetPrevNotSpace(b), a);
  EXPECT_EQ(list.GetPrevNotSpace(a), nullptr);
  EXPECT_EQ(list.GetIndex(), 0);  // none of these moved the cursor

  EXPECT_EQ(list.TokenAt(-1), nullptr);
  EXPECT_EQ(list.TokenAt(8), nullptr);
  EXPECT_THROW(list.GetByIndex(8), std::out_of_range);

  EXPECT_EQ(list.GetLine(1), "a  b");
  EXPECT_EQ(list.GetLine(2), "cd");
  EXPECT_EQ(list.GetLine(3), "");
  EXPECT_EQ(list.GetLine(4), "ef");

  // Tokens out of line order: the scan from the start stops at the first later line.
  TTokenList unordered;
  // The lines in list order are 1,3,2,3,2. GetLine(2) stops at the 3 at position 1, before any 2
  // is reached. GetLine(3) passes the lower 2s and collects "33".
  for (int32_t line : {1, 3, 2, 3, 2}) unordered.Add(line, std::to_string(line), "char", 1);
  EXPECT_EQ(unordered.GetLine(2), "");
  EXPECT_EQ(unordered.GetLine(1), "1");
  EXPECT_EQ(unordered.GetLine(3), "33");

  // A token of another list has no neighbours here.
  TToken foreign(1, "x", "char", 1);
  // The foreign token carries an Index that exists in `list`, but it is not the token there, so
  // both neighbours are null.
  foreign.Index = 3;
  EXPECT_EQ(list.GetNext(&foreign), nullptr);
  EXPECT_EQ(list.GetPrev(&foreign), nullptr);
}

// With the cursor at c, PackItems(n) removes positions c+1 to n-1. For example, cursor 2 and n 5
// on "abcdef" remove d and e, leaving "abcf". The cursor, the head pointer and position indexes
// must all stay correct.
TEST(TTokenList, PackItemsRemovesBehindTheHead) {
  struct TCase {
    const char* Name;
    int32_t Cursor;
    int32_t N;
    const char* Expected;
  };
  const TCase cases[] = {
      {"n = 0 does nothing", 2, 0, "abcdef"},
      {"n = cursor + 1 removes nothing", 2, 3, "abcdef"},
      {"n below the cursor removes nothing", 4, 2, "abcdef"},
      {"removes cursor+1 .. n-1", 2, 5, "abcf"},
      {"n beyond the end removes the tail", 2, 99, "abc"},
      {"head at 0", 0, 6, "a"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTokenList list;
    AddChars(list, "abcdef");
    TToken* head = list.GetByIndex(c.Cursor);
    MoveTo(list, c.Cursor);
    list.PackItems(c.N);
    std::string joined;
    for (const std::string& s : Contents(list)) joined += s;
    EXPECT_EQ(joined, c.Expected);
    EXPECT_EQ(list.GetIndex(), c.Cursor);
    EXPECT_EQ(list.Current(), head);
    ExpectIndexesArePositions(list);
  }
}

TEST(TTokenList, PointersStayValid) {
  TTokenList list;
  TToken* first = list.Add(1, "a", "char", 1);
  // 5001 tokens are added. Removing positions 1 to 99 leaves 4902, so the last token's Index must
  // become 4901 while its pointer stays the same.
  for (int i = 0; i < 5000; ++i) list.Add(1, "x", "char", static_cast<uint32_t>(i + 2));
  TToken* last = list.GetLast();
  list.First();
  list.PackItems(100);  // removes positions 1..99
  EXPECT_EQ(list.GetByIndex(0), first);
  EXPECT_EQ(list.GetLast(), last);
  EXPECT_EQ(last->Index, list.Count() - 1);
}

// ---------------------------------------------------------------------------------------------
// Merges on hand-made character lists.

struct TMergeCase {
  const char* Name;
  const char* Text;  // "\n" starts a new line
  int32_t Head;      // cursor position
  const char* Op;    // "word:<set>", "line", "doc", "sq", "dq", "heredoc"
  const char* HeadContent;
  const char* NextContent;  // content of the token after the head, "" for none
};

void RunMerge(TTokenList& list, const std::string& op) {
  // A prefix test: the text after "word:" is the set of characters to merge.
  if (op.rfind("word:", 0) == 0)
    list.MergeWord(op.substr(5));
  else if (op == "line")
    list.MergeLine();
  else if (op == "doc")
    list.MergeDoc();
  else if (op == "sq")
    list.MergeQuotedString(false);
  else if (op == "dq")
    list.MergeQuotedString(true);
  else if (op == "heredoc")
    list.MergeHereDoc();
  else
    FAIL() << "unknown op " << op;
}

// Each merge absorbs the tokens after the head into the head's content. Lines joined into one
// token get one CR LF, even across empty lines. Quotes are dropped from string content. A quote
// after an odd number of backslashes is escaped, and after an even number it ends the string. A
// string, comment or heredoc with no end takes the rest of the list.
TEST(TTokenList, Merges) {
  const TMergeCase cases[] = {
      {"word takes chars of the set", "abc1 x", 0, "word:abc", "abc", "1"},
      {"word stops at the line end", "ab\nab", 0, "word:ab", "ab", "a"},
      {"word head in the middle", "x==y", 1, "word:==", "==", "y"},
      {"line comment runs to line end", "// a 'b\nc", 0, "line", "// a 'b", "c"},
      {"line comment at the end of the list", "//x", 0, "line", "//x", ""},
      {"empty block comment", "/**/x", 0, "doc", "/**/", "x"},
      {"/*/ ends at once", "/*/ x */", 0, "doc", "/*/", " "},
      {"block comment over lines gets one CR LF", "/* a\n\n b */;", 0, "doc", "/* a\r\n b */", ";"},
      {"unterminated block comment takes all", "/* a\nb", 0, "doc", "/* a\r\nb", ""},
      {"escaped single quote", "'it\\'s';", 0, "sq", "it\\'s", ";"},
      {"two backslashes end the string", "'a\\\\';", 0, "sq", "a\\\\", ";"},
      {"three backslashes escape", "'\\\\\\'x';", 0, "sq", "\\\\\\'x", ";"},
      {"five backslashes escape", "'\\\\\\\\\\'x';", 0, "sq", "\\\\\\\\\\'x", ";"},
      {"empty string", "'';", 0, "sq", "", ";"},
      {"double quotes keep single quotes", "\"a'b\";", 0, "dq", "a'b", ";"},
      {"double-quoted string over lines", "\"a\n\n b\";", 0, "dq", "a\r\n b", ";"},
      {"unterminated string takes all", "'abc\nd", 0, "sq", "abc\r\nd", ""},
      {"heredoc body", "<X\na\nX;", 0, "heredoc", "\r\na\r\n", ";"},
      {"heredoc closing identifier between spaces", "<X\na\n  X ,", 0, "heredoc", "\r\na\r\n   ", ","},
      {"heredoc terminators inside the body", "<X\na; b.\nX)", 0, "heredoc", "\r\na; b.\r\n", ")"},
      {"quoted heredoc identifier", "<'X'\nb\nX;", 0, "heredoc", "'\r\nb\r\n", ";"},
      {"heredoc without end takes all", "<X\nab", 0, "heredoc", "\r\nab", ""},
      {"heredoc with nothing after the head", "<", 0, "heredoc", "<", ""},
      {"nowdoc quote at the end", "<'", 0, "heredoc", "", ""},
  };
  for (const TMergeCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTokenList list;
    AddChars(list, c.Text);
    MoveTo(list, c.Head);
    TToken* head = list.Current();
    RunMerge(list, c.Op);
    // The head keeps its position and pointer. The first token after the absorbed run must now sit
    // at Head + 1.
    EXPECT_EQ(list.GetIndex(), c.Head);
    EXPECT_EQ(list.Current(), head);
    EXPECT_EQ(head->Content, c.HeadContent);
    TToken* next = list.TokenAt(c.Head + 1);
    EXPECT_EQ(next ? next->Content : std::string(), c.NextContent);
    ExpectIndexesArePositions(list);
  }
}

TEST(TTokenList, MergeHereDocKinds) {
  struct TCase {
    const char* Text;
    const char* Kind;
  };
  // AddChars makes only `char` tokens, so the head is made a heredoc first. A single- or
  // double-quoted identifier turns it into a nowdoc; a bare one keeps it a heredoc.
  const TCase cases[] = {{"<X\nX;", "heredoc"}, {"<'X'\nX;", "nowdoc"}, {"<\"X\"\nX;", "nowdoc"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    TTokenList list;
    AddChars(list, c.Text);
    TToken* head = list.First();
    head->Type = "heredoc";
    list.MergeHereDoc();
    EXPECT_EQ(head->Type, c.Kind);
  }
}

// A longer token is absorbed when its content, ignoring case, fits the set, and it keeps its case
// in the result. "x" does not fit and stays, so two tokens remain.
TEST(TTokenList, MergeWordTakesLongerTokensThatArePartOfTheSet) {
  TTokenList list;
  list.Add(1, "<", "char", 1);
  list.Add(1, "?", "char", 2);
  list.Add(1, "PHP", "word", 3);
  list.Add(1, "x", "word", 6);
  list.First();
  list.MergeWord("<?php");
  EXPECT_EQ(list.First()->Content, "<?PHP");
  EXPECT_EQ(list.Count(), 2);
}

// In batch mode removals collect in a gap behind the cursor; every observable result must
// equal the one of the same steps without batch mode, for every merge.
TEST(TTokenList, BatchModeGivesTheSameResults) {
  // The alphabet holds the start and end characters of every merge, along with space and line
  // breaks, so merges often find both ends.
  const std::string alphabet = "ab'\"\\/*;X <";
  // A fixed seed makes all 300 rounds repeat exactly.
  std::mt19937 rng(12345);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    const int n = 1 + static_cast<int>(rng() % 60);
    TTokenList plain, batch;
    int32_t line = 1;
    for (int i = 0; i < n; ++i) {
      // The line number sometimes jumps by 2, which leaves empty lines between tokens.
      if (rng() % 6 == 0) line += 1 + static_cast<int32_t>(rng() % 2);
      const std::string c(1, alphabet[rng() % alphabet.size()]);
      plain.Add(line, c, "char", static_cast<uint32_t>(i + 1));
      batch.Add(line, c, "char", static_cast<uint32_t>(i + 1));
    }
    // Only `batch` is in update mode; `plain` runs the same steps directly.
    batch.BeginUpdate();
    int32_t cursor = 0;
    for (int step = 0; step < 40 && plain.Count() > 0; ++step) {
      // Mostly walk forward as a tokenizer pass does, now and then jump anywhere.
      cursor = (rng() % 5 == 0) ? static_cast<int32_t>(rng() % plain.Count())
                                : std::min(cursor + static_cast<int32_t>(rng() % 3), plain.Count() - 1);
      ASSERT_TRUE(plain.SetIndex(cursor));
      ASSERT_TRUE(batch.SetIndex(cursor));
      const unsigned op = rng() % 8;
      // The cut lies 0 to 4 past the cursor, so PackItems removes at most three tokens.
      const int32_t cut = cursor + static_cast<int32_t>(rng() % 5);
      for (TTokenList* l : {&plain, &batch}) {
        switch (op) {
          case 0:
            l->PackItems(cut);
            break;
          case 1:
            l->MergeWord("ab");
            break;
          case 2:
            l->MergeLine();
            break;
          case 3:
            l->MergeDoc();
            break;
          case 4:
            l->MergeQuotedString(false);
            break;
          case 5:
            l->MergeQuotedString(true);
            break;
          case 6:
            l->MergeHereDoc();
            break;
          default:
            // Add moves the cursor to the new last token. That is why the cursor is read back
            // after each step.
            l->Add(line + 1, "z", "char", 1);
            break;  // an append in the middle of a run
        }
      }
      ASSERT_EQ(plain.GetIndex(), batch.GetIndex());
      cursor = plain.GetIndex();
      ASSERT_EQ(plain.Count(), batch.Count());
      for (int32_t i = 0; i < plain.Count(); ++i) {
        ASSERT_EQ(plain.TokenAt(i)->Content, batch.TokenAt(i)->Content);
        ASSERT_EQ(plain.TokenAt(i)->Type, batch.TokenAt(i)->Type);
        // Index-based navigation through the list sees the same neighbours.
        const TToken* pn = plain.GetNext(plain.TokenAt(i));
        const TToken* bn = batch.GetNext(batch.TokenAt(i));
        ASSERT_EQ(pn == nullptr, bn == nullptr);
        if (pn) {
          ASSERT_EQ(pn->Content, bn->Content);
        }
        const TToken* pp = plain.GetPrevNotSpace(plain.TokenAt(i));
        const TToken* bp = batch.GetPrevNotSpace(batch.TokenAt(i));
        ASSERT_EQ(pp == nullptr, bp == nullptr);
        if (pp) {
          ASSERT_EQ(pp->Content, bp->Content);
        }
      }
      // HasNext must see the same next token that is not whitespace, with or without a pending
      // batch removal.
      ASSERT_EQ(plain.HasNext("b"), batch.HasNext("b"));
    }
    // After EndUpdate, both lists must again have each token's Index equal to its position.
    batch.EndUpdate();
    ExpectIndexesArePositions(plain);
    ExpectIndexesArePositions(batch);
    EXPECT_EQ(Contents(plain), Contents(batch));
  }
}

}  // namespace
