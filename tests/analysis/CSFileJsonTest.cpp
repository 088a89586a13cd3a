/*
 * Builds a file model by hand, converts it with CSFileToJson into an ordered JSON object and
 * checks the fields by name. One namespace holds a class with a method, two arguments and a
 * ternary, plus an interface, so nested lists and their order are covered. The checks cover fields
 * left out or given defaults, the error text's byte 0xE9 coming out as the UTF-8 pair C3 A9, and a
 * close tag that is null until set. The model is converted twice, before and after the close tag
 * is added.
 */
#include <gtest/gtest.h>

#include <memory>

#include "analysis/CSFileJson.h"

namespace vintrel {
namespace {

TEST(CSFileJsonTest, HandBuiltModelKeepsNamesOrderAndTypes) {
  TCSFile file;
  file.Filename = "/src/a.php";
  file.LineCount = 12;
  file.MD5 = "0123456789abcdef0123456789abcdef";
  file.Content = "<?php secret content";
  file.ErrorMsg = std::string("bad \xE9 byte");
  file.ErrorLineNr = 3;
  file.ErrorCharNr = 7;

  TCSSpace* space = file.SpaceList.Add(std::make_unique<TCSSpace>("", 1, 1));
  space->NameSpace = "App\\Models";
  TCSClass* cls = space->ClassList.Add(std::make_unique<TCSClass>("User", 1, 3));
  cls->ImplementList = {"A", "B"};
  cls->IsFinal = true;
  TCSFunction* method = cls->FunctionList.Add(std::make_unique<TCSFunction>("save", 5, 4));
  method->ArgumentList.Add(std::make_unique<TCSArgument>("$a", 19, 4));
  method->ArgumentList.Add(std::make_unique<TCSArgument>("$b", 23, 4));
  method->Scope.IfCount = 2;
  TCSTernaryOperator* t = method->Scope.TernaryOperatorList.Add(std::make_unique<TCSTernaryOperator>("?", 1, 5));
  t->Code_ = "$a?1:2";
  TCSInterface* iface = space->InterfaceList.Add(std::make_unique<TCSInterface>("I", 1, 9));
  iface->Extends = {"J"};

  nlohmann::ordered_json j = CSFileToJson(file);
  // Content is set above, but the JSON has no such key.
  EXPECT_FALSE(j.contains("Content"));
  EXPECT_EQ(j["Filename"], "/src/a.php");
  EXPECT_EQ(j["LineCount"], 12);
  EXPECT_EQ(j["ErrorMsg"], "bad \xC3\xA9 byte");
  EXPECT_EQ(j["ErrorLineNr"], 3);
  EXPECT_EQ(j["ErrorCharNr"], 7);
  // Never set in this test, so its default shows as 0.
  EXPECT_EQ(j["ElapsedMilliseconds"], 0);
  ASSERT_EQ(j["SpaceList"].size(), 1u);
  const auto& s = j["SpaceList"][0];
  EXPECT_EQ(s["NameSpace"], "App\\Models");
  EXPECT_TRUE(s["CloseTag"].is_null());
  EXPECT_EQ(s["HasShortOpenTag"], false);
  const auto& c = s["ClassList"][0];
  EXPECT_EQ(c["Name"], "User");
  EXPECT_EQ(c["LineNr"], 3);
  EXPECT_EQ(c["IsFinal"], true);
  EXPECT_EQ(c["ImplementList"], nlohmann::ordered_json::array({"A", "B"}));
  EXPECT_EQ(c["FunctionList"][0]["ArgumentList"][0]["Name"], "$a");
  EXPECT_EQ(c["FunctionList"][0]["ArgumentList"][1]["Name"], "$b");
  // Access is not set on the method; public is what comes out.
  EXPECT_EQ(c["FunctionList"][0]["Access"], "public");
  EXPECT_EQ(c["FunctionList"][0]["Scope"]["IfCount"], 2);
  EXPECT_EQ(c["FunctionList"][0]["Scope"]["TernaryOperatorList"][0]["Code_"], "$a?1:2");
  EXPECT_EQ(s["InterfaceList"][0]["Extends"], nlohmann::ordered_json::array({"J"}));
  EXPECT_TRUE(s["EnumList"].is_array());
  EXPECT_TRUE(s["EnumList"].empty());

  space->CloseTag = std::make_unique<TCSCloseTag>(9, 2);
  j = CSFileToJson(file);
  EXPECT_EQ(j["SpaceList"][0]["CloseTag"]["LineNr"], 9);
  EXPECT_EQ(j["SpaceList"][0]["CloseTag"]["CharNr"], 2);
  // dump throws on text that is not valid UTF-8, so this also checks that the error message was
  // converted.
  EXPECT_NO_THROW((void)j.dump());
}

}  // namespace
}  // namespace vintrel
