#include "analysis/PHPCodeStructure.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace vintrel;

struct TUse {
  const char* Path;
  const char* Name;
  const char* Alias;
};

struct TResolveCase {
  const char* Label;
  const char* NameSpace;  // nullptr: keep the default
  std::vector<TUse> Uses;
  const char* Input;
  const char* Expected;
};

TEST(CodeStructure, GetSoucePathByNameResolvesTypeReferences) {
  const TResolveCase cases[] = {
      {"empty name", "App", {}, "", ""},
      {"no namespace", nullptr, {}, "Foo", "-global-\\Foo"},
      {"namespace, no imports", "App", {}, "Foo", "App\\Foo"},
      {"import by name", "App", {{"Lib\\Foo", "Foo", ""}}, "Foo", "Lib\\Foo"},
      {"import by alias", "App", {{"Lib\\Bar", "Bar", "Foo"}}, "Foo", "Lib\\Bar"},
      {"alias wins over an earlier name match",
       "App",
       {{"Lib\\Foo", "Foo", ""}, {"Lib\\Bar", "Bar", "Foo"}},
       "Foo",
       "Lib\\Bar"},
      {"first of two name matches", "App", {{"A\\Foo", "Foo", ""}, {"B\\Foo", "Foo", ""}}, "Foo", "A\\Foo"},
      {"case-sensitive match", "App", {{"Lib\\Foo", "Foo", ""}}, "foo", "App\\foo"},
      {"leading backslash", "App", {{"Lib\\Foo", "Foo", ""}}, "\\Foo\\Bar", "-global-\\Foo\\Bar"},
      {"lone backslash", "App", {}, "\\", "-global-\\"},
      {"already qualified", "App", {}, "-global-\\X", "-global-\\X"},
      {"qualified relative name is not split", "App", {{"Lib\\Foo", "Foo", ""}}, "Foo\\Bar", "App\\Foo\\Bar"},
  };
  for (const TResolveCase& c : cases) {
    SCOPED_TRACE(c.Label);
    TCSSpace space;
    if (c.NameSpace) space.NameSpace = c.NameSpace;
    for (const TUse& u : c.Uses) {
      TCSUseSource* use = space.UseSourceList.Add(std::make_unique<TCSUseSource>(u.Name, 1, 1));
      use->Path = u.Path;
      use->Alias = u.Alias;
    }
    EXPECT_EQ(space.GetSoucePathByName(c.Input), c.Expected);
  }
}

TEST(CodeStructure, DefaultsAndListOrder) {
  TCSSpace space;
  EXPECT_EQ(space.NameSpace, "-global-");
  EXPECT_EQ(space.CloseTag, nullptr);
  TCSClass* cls = space.ClassList.Add(std::make_unique<TCSClass>("A", 7, 3));
  EXPECT_EQ(cls->Name, "A");
  EXPECT_EQ(cls->CharNr, 7u);
  EXPECT_EQ(cls->LineNr, 3u);
  for (const char* n : {"c", "a", "b"}) cls->FunctionList.Add(std::make_unique<TCSFunction>(n));
  std::string order;
  for (const TCSFunction& f : cls->FunctionList) order += f.Name;
  EXPECT_EQ(order, "cab");
  EXPECT_EQ(cls->FunctionList[0].Access, "public");
  EXPECT_EQ(space.ClassList.Count(), 1);
}

}  // namespace
