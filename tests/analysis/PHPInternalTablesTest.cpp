/*
 * Checks the built-in PHP function and class tables. The function name list is expanded into named
 * groups, and its count, group sizes and boundary names are compared with what
 * TPHPInternalFunctions holds. Function lookups are case-sensitive. Only preg_match carries the
 * regexp flag on its entry, while IsRegExpFunction answers from a set of ten names that does not
 * follow the table. Class lookups in TPHPInternalClasses ignore case but do not strip a leading
 * backslash.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "analysis/PHPInternalClasses.h"
#include "analysis/PHPInternalFunctions.h"

namespace vintrel {
namespace {

// The generated name list, read the same way the table reads it, to check that no name is
// lost to a duplicate and that the groups keep their sizes.
struct TGroup {
  std::string Name;
  std::vector<std::string> Functions;
};

std::vector<TGroup> GroupsOfNameList() {
  std::vector<TGroup> groups;
// A group macro opens a new group and a function macro appends to the last one, so the .inc file
// must name a group before its first function; otherwise back() is called on an empty vector.
#define VINTREL_PHP_FUNCTION_GROUP(group) groups.push_back({group, {}});
#define VINTREL_PHP_FUNCTION(name) groups.back().Functions.push_back(name);
#include "analysis/PHPInternalFunctionNames.inc"
#undef VINTREL_PHP_FUNCTION
#undef VINTREL_PHP_FUNCTION_GROUP
  return groups;
}

TEST(PHPInternalFunctionsTest, TableHoldsEveryDistinctNameOfTheList) {
  TPHPInternalFunctions functions;
  std::vector<TGroup> groups = GroupsOfNameList();
  std::set<std::string> distinct;
  size_t listed = 0;
  for (const TGroup& g : groups) {
    listed += g.Functions.size();
    for (const std::string& f : g.Functions) {
      distinct.insert(f);
      EXPECT_TRUE(functions.IsFunction(f)) << f;
    }
  }
  EXPECT_EQ(listed, 1716u);
  // The listed count and the distinct count are both 1716, which shows the list has no duplicate.
  // The table count is 1716 as well, so the table holds nothing beyond the list.
  EXPECT_EQ(distinct.size(), 1716u);
  EXPECT_EQ(functions.Count(), 1716u);
  ASSERT_EQ(groups.size(), 41u);
  EXPECT_EQ(groups.front().Name, "core language functions");
  EXPECT_EQ(groups.front().Functions.size(), 55u);
  EXPECT_EQ(groups.front().Functions.front(), "zend_version");
  EXPECT_EQ(groups.back().Name, "sockets");
  EXPECT_EQ(groups.back().Functions.back(), "socket_export_stream");
}

TEST(PHPInternalFunctionsTest, GroupSizes) {
  struct TRow {
    const char* Group;
    size_t Size;
    const char* First;
    const char* Last;
  };
  const TRow rows[] = {
      {"standard", 526, "constant", "sapi_windows_cp_conv"}, {"intl", 178, "collator_create", "intl_error_name"},
      {"pcre", 10, "preg_match", "preg_last_error"},         {"dom", 1, "dom_import_simplexml", "dom_import_simplexml"},
      {"pgsql", 114, "pg_connect", "pg_setclientencoding"},
  };
  std::vector<TGroup> groups = GroupsOfNameList();
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Group);
    const TGroup* found = nullptr;
    for (const TGroup& g : groups)
      if (g.Name == row.Group) found = &g;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Functions.size(), row.Size);
    EXPECT_EQ(found->Functions.front(), row.First);
    EXPECT_EQ(found->Functions.back(), row.Last);
  }
}

TEST(PHPInternalFunctionsTest, Lookups) {
  struct TRow {
    const char* Name;
    bool IsFunction;
    bool IsRegExp;
  };
  // These rows show that IsRegExpFunction does not follow the table. preg_last_error_msg is a
  // regexp function without being in the table, and preg_filter is in the table without being a
  // regexp function.
  const TRow rows[] = {
      {"strlen", true, false},
      {"STRLEN", false, false},
      {"StrLen", false, false},
      {"str_contains", false, false},
      {"echo", true, false},
      {"print", true, false},
      {"each", true, false},
      {"create_function", true, false},
      {"get_magic_quotes_gpc", true, false},
      {"mcrypt_encrypt", true, false},
      {"wddx_deserialize", true, false},
      {"join", true, false},
      {"implode", true, false},
      {"sizeof", true, false},
      {"pos", true, false},
      {"_", true, false},
      {"preg_match", true, true},
      {"PREG_MATCH", false, false},
      {"preg_filter", true, false},
      {"preg_last_error_msg", false, true},
      {"preg_replace_callback_array", true, true},
      {"preg_split", true, true},
      {"", false, false},
      {"my_function", false, false},
  };
  TPHPInternalFunctions functions;
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    EXPECT_EQ(functions.IsFunction(row.Name), row.IsFunction);
    EXPECT_EQ(functions.IsRegExpFunction(row.Name), row.IsRegExp);
  }
  EXPECT_EQ(functions.RegExpFunctions().size(), 10u);
}

TEST(PHPInternalFunctionsTest, OnlyPregMatchCarriesTheRegExpFlag) {
  TPHPInternalFunctions functions;
  size_t flagged = 0;
  for (const TGroup& g : GroupsOfNameList())
    for (const std::string& f : g.Functions) {
      // GetFunction must find an entry for every listed name, and the entry's name must match
      // exactly.
      const TPHPFunction* entry = functions.GetFunction(f);
      ASSERT_NE(entry, nullptr) << f;
      EXPECT_EQ(entry->Name, f);
      if (entry->IsRegExp) {
        ++flagged;
        EXPECT_EQ(f, "preg_match");
      }
    }
  EXPECT_EQ(flagged, 1u);
}

TEST(PHPInternalFunctionsTest, AddFunctionIsExactAndKeepsExistingEntry) {
  TPHPInternalFunctions functions;
  // Adding a name the table lacks raises Count from 1716 to 1717. Adding "MyFunc" again returns
  // the same pointer and adds nothing, while "myfunc" stays unknown because lookups keep case.
  TPHPFunction* added = functions.AddFunction("MyFunc");
  EXPECT_EQ(added->Name, "MyFunc");
  EXPECT_TRUE(functions.IsFunction("MyFunc"));
  EXPECT_FALSE(functions.IsFunction("myfunc"));
  EXPECT_EQ(functions.AddFunction("MyFunc"), added);
  EXPECT_EQ(functions.Count(), 1717u);
  // SetIsRegExp returns the entry itself, so calls can be chained.
  EXPECT_EQ(added->SetIsRegExp(true), added);
  EXPECT_TRUE(added->IsRegExp);
}

TEST(PHPInternalClassesTest, LookupsIgnoreCase) {
  struct TRow {
    const char* Name;
    bool Expected;
  };
  const TRow rows[] = {
      {"datetime", true}, {"DATETIME", true},          {"DateTime", true},        {"Date", true},
      {"array", true},    {"STDCLASS", true},          {"ReflectionClass", true}, {"Exception", true},
      {"Closure", true},  {"DateTimeImmutable", true}, {"DOMDocument", true},     {"Stringable", true},
      {"", false},        {"\\DateTime", false},       {"Money", false},          {"Collection", false},
  };
  TPHPInternalClasses classes;
  EXPECT_EQ(classes.Count(), 242u);
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    EXPECT_EQ(classes.IsInternalClass(row.Name), row.Expected);
  }
  // Instance() returns a shared table, which answers in any case just like a locally built one.
  EXPECT_TRUE(TPHPInternalClasses::Instance().IsInternalClass("STDclass"));
  classes.AddClass("MyOwn");
  // A class added with AddClass is found in any case, like the built-in ones.
  EXPECT_TRUE(classes.IsInternalClass("myown"));
}

}  // namespace
}  // namespace vintrel
