// Naming and size metrics of the snapshot conversion: name styles, word counts, the
// structure-logic factor, type-reference splitting, word lists and source excerpts.
#include <gtest/gtest.h>

#include <string>

#include "snapshot/CSFileToSQLDatabase.h"

namespace vintrel {
namespace {

using TConverter = TCSFileToDatasetConverter;

TEST(CSFileToSQLDatabaseMetricsTest, NameCaseAndWordCount) {
  struct TCase {
    const char* Name;
    const char* NameCase;
    int WordCount;
  };
  const TCase cases[] = {
      {"UserName", "P", 2},
      {"$userName", "C", 2},  // first letter lower case, then capitals: camelCase
      {"myVar", "C", 2},
      {"myVarName", "C", 3},
      {"getHTTPResponse", "C", 2},  // a run of capitals is one word, as in HTMLParser
      {"my_varName", "U", 0},       // camel and snake mixed
      {"MYCONST", "A", 1},
      {"MY_CONST", "A", 2},
      {"my_var", "S", 2},
      {"name", "L", 1},
      {"$name", "L", 1},  // the "$" is not a letter
      {"data-set", "U", 0},
      {"Data-Set", "U", 0},  // "-" ends the classification at once
      {"123", "U", 0},
      {"", "U", 0},
      {"__construct", "S", 1},  // leading "_" and runs count
                                // once
      {"a__b", "S", 2},
      {"abc_", "S", 2},
      {"$_GET", "A", 2},       // the "_" is not the first character
      {"_Private", "U", 0},    // first letter upper with lower letters, but an underscore
      {"HTMLParser", "P", 1},  // one run of capitals
      {"User_Name", "U", 0},   // first upper, lower and underscore
      {"X", "A", 1},
      {"x1", "L", 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string nameCase = TConverter::GetNameCase(c.Name);
    EXPECT_EQ(nameCase, c.NameCase);
    EXPECT_EQ(TConverter::GetNameWordCount(c.Name, nameCase), c.WordCount);
  }
  // The count follows the style it is given, not the name.
  EXPECT_EQ(TConverter::GetNameWordCount("MY_VAR", "U"), 0);
  EXPECT_EQ(TConverter::GetNameWordCount("a_b", "L"), 1);
}

TEST(CSFileToSQLDatabaseMetricsTest, StructureLogicFactorRoundsTheExactDecimalHalfToEven) {
  struct TCase {
    std::int64_t TokenCount, LogicTokenCount;
    double Expected;
  };
  const TCase cases[] = {
      {40, 10, 0.2},                 // 0.25: a true tie goes to the even digit
      {4, 3, 0.8},                   // 0.75
      {25, 24, 1.0},                 // 0.96
      {20, 7, 0.3},                  // 7/20 is held just below 0.35
      {20, 13, 0.7},                 // 13/20 is held just above 0.65
      {10, 0, 0.0},  {10, 25, 2.5},  // more logic than tokens keeps the whole part
      {3, 1, 0.3},   {0, 5, 0.0},    // no tokens: 0 instead of a division by zero
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.LogicTokenCount) + "/" + std::to_string(c.TokenCount));
    EXPECT_DOUBLE_EQ(TConverter::GetStructureLogicFactor(c.TokenCount, c.LogicTokenCount), c.Expected);
  }
}

TEST(CSFileToSQLDatabaseMetricsTest, TypeReferencesAndWordLists) {
  EXPECT_EQ(TConverter::GetNameSpace("App\\Models\\User"), "App\\Models");
  EXPECT_EQ(TConverter::GetName("App\\Models\\User"), "User");
  EXPECT_EQ(TConverter::GetNameSpace("User"), "");
  EXPECT_EQ(TConverter::GetName("User"), "User");
  EXPECT_EQ(TConverter::GetNameSpace("-global-\\DateTime"), "-global-");
  EXPECT_EQ(TConverter::GetName("App\\"), "");
  EXPECT_EQ(TConverter::GetNameSpace(""), "");

  EXPECT_TRUE(TConverter::IsScalar("Boolean"));
  EXPECT_TRUE(TConverter::IsScalar("array"));
  EXPECT_TRUE(TConverter::IsScalar("?int"));
  EXPECT_TRUE(TConverter::IsScalar("int|string|null"));
  EXPECT_FALSE(TConverter::IsScalar("?Foo"));
  EXPECT_FALSE(TConverter::IsScalar("null"));
  EXPECT_FALSE(TConverter::IsScalar("mixed"));
  EXPECT_TRUE(TConverter::IsAnonymousType("Iterable"));
  EXPECT_FALSE(TConverter::IsAnonymousType("string"));
  EXPECT_TRUE(TConverter::IsAnonymousType("?array"));
  EXPECT_FALSE(TConverter::IsAnonymousType("Foo[]"));
  EXPECT_TRUE(TConverter::IsDebugStatement("Print_R"));
  EXPECT_FALSE(TConverter::IsDebugStatement("print"));
  EXPECT_TRUE(TConverter::IsMagicConstant("__namespace__"));
  EXPECT_FALSE(TConverter::IsMagicConstant("__LINE"));
  EXPECT_TRUE(TConverter::IsMagicMethod("__toString"));
  EXPECT_TRUE(TConverter::IsMagicMethod("__DEBUGINFO"));
  EXPECT_FALSE(TConverter::IsMagicMethod("__constructor"));
  EXPECT_EQ(TConverter::FileBaseName("/src/user_list.php"), "user_list");
  EXPECT_EQ(TConverter::FileBaseName("/a.b.php"), "a.b");
  EXPECT_EQ(TConverter::FileBaseName("/src/README"), "README");
}

TEST(CSFileToSQLDatabaseMetricsTest, GetCodeJoinsTheLinesOfARange) {
  const std::string content = "<?php\r\n$a = foo(1,\r\n  2, 3);\nbar();\rlast";
  struct TCase {
    int FirstLine, FirstChar, LastLine, LastChar;
    const char* Expected;
  };
  const TCase cases[] = {
      {2, 6, 2, 8, "foo"},
      {2, 6, 3, 7, "foo(1,  2, 3)"},  // no line breaks between the pieces
      {1, 1, 4, 1, "<?php$a = foo(1,  2, 3);b"},
      {4, 1, 5, 4, "bar();last"},     // LF and CR end lines as well
      {2, 1, 2, 100, "$a = foo(1,"},  // clipped at the end of the line
      {5, 3, 9, 9, "st"},             // clipped at the end of the text
      {3, 1, 2, 1, ""},               // ends before it starts
      {2, 5, 2, 4, ""},
      {4, 1, 0, 0, ""},  // no last position (echo, try)
      {9, 1, 9, 5, ""},  // past the text
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.FirstLine) + ":" + std::to_string(c.FirstChar) + "-" + std::to_string(c.LastLine) +
                 ":" + std::to_string(c.LastChar));
    EXPECT_EQ(TConverter::GetCode(content, c.FirstLine, c.FirstChar, c.LastLine, c.LastChar), c.Expected);
  }
}

TEST(CSFileToSQLDatabaseMetricsTest, TotalsAddCountsAndKeepTheDeepestNesting) {
  TCodeTotals a, b;
  a.MethodCount = 2;
  a.MaxNestingDepth = 5;
  a.TokenSurface = 7;
  b.MethodCount = 3;
  b.MaxNestingDepth = 2;
  b.TokenSurface = 1;
  b.ControlFlowStatementConditionCount = 4;
  a.Add(b);
  EXPECT_EQ(a.MethodCount, 5);
  EXPECT_EQ(a.MaxNestingDepth, 5);
  EXPECT_EQ(a.TokenSurface, 8);
  EXPECT_EQ(a.ControlFlowStatementConditionCount, 4);
  b.Add(a);
  EXPECT_EQ(b.MaxNestingDepth, 5);
  a.Clear();
  EXPECT_EQ(a.MethodCount, 0);
  EXPECT_EQ(a.MaxNestingDepth, 0);
}

}  // namespace
}  // namespace vintrel
