/*
 * Tests `vintrel model FILE` by calling RunCli in-process with string streams and parsing what it
 * prints to stdout as one JSON object. The sample files come from the analysis folder of
 * VINTREL_TEST_DATA. The tests cover four cases: a full model of a namespaced class, an enum and
 * an interface; a file with a parse error, which still exits 0 and carries the error in its
 * fields; a file with non-UTF-8 bytes, whose output must still be valid UTF-8; and the refusals,
 * which exit 2 with empty stdout.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "CliApp.h"
#include "util/Utf8.h"

using vintrel::cli::RunCli;

namespace {

// Ends in "/", so a file name can be appended directly.
const std::string kData = std::string(VINTREL_TEST_DATA) + "/analysis/";

struct TRun {
  int Code;
  std::string Out;
  std::string Err;
};

// Fresh streams on each call, so Out and Err hold only this run's text.
TRun RunModel(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  int code = RunCli(args, out, err);
  return {code, out.str(), err.str()};
}

TEST(CmdModel, PrintsTheModelOfAFileAsOneJsonObject) {
  const std::string path = kData + "model_sample.php";
  TRun r = RunModel({"model", path});
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(r.Err, "");
  nlohmann::json j = nlohmann::json::parse(r.Out);
  ASSERT_TRUE(j.is_object());
  EXPECT_EQ(j["Filename"], path);
  EXPECT_EQ(j["LineCount"], 27);
  // Only the length of the 32-character digest is checked, not its value.
  EXPECT_EQ(j["MD5"].get<std::string>().size(), 32u);
  EXPECT_EQ(j["ErrorMsg"], "");
  EXPECT_EQ(j["ErrorLineNr"], 0);
  EXPECT_TRUE(j["ElapsedMilliseconds"].is_number());
  // The file's text is not part of the printed model.
  EXPECT_FALSE(j.contains("Content"));
  ASSERT_EQ(j["SpaceList"].size(), 1u);

  const nlohmann::json& space = j["SpaceList"][0];
  EXPECT_EQ(space["NameSpace"], "App\\Shop");
  EXPECT_EQ(space["CloseTag"]["LineNr"], 27);
  EXPECT_EQ(space["UseSourceList"][0]["Path"], "Lib\\Money");
  EXPECT_EQ(space["UseSourceList"][0]["Alias"], "Cash");

  const nlohmann::json& cart = space["ClassList"][0];
  EXPECT_EQ(cart["Name"], "Cart");
  EXPECT_EQ(cart["IsFinal"], true);
  EXPECT_EQ(cart["Extends"], "App\\Shop\\Base");
  EXPECT_EQ(cart["ImplementList"], nlohmann::json::array({"\\Countable"}))
      << "the name as written, leading backslash included";
  EXPECT_EQ(cart["ConstList"][0]["Access"], "private");
  EXPECT_EQ(cart["PropertyList"][0]["Name"], "$items");
  const nlohmann::json& add = cart["FunctionList"][0];
  EXPECT_EQ(add["Name"], "add");
  EXPECT_EQ(add["ResultType"], "static");
  ASSERT_EQ(add["ArgumentList"].size(), 2u);
  EXPECT_EQ(add["ArgumentList"][0]["Name"], "$item");
  EXPECT_EQ(add["ArgumentList"][1]["Default"], "1");
  EXPECT_EQ(add["Scope"]["IfConditionList"].size(), 1u);
  EXPECT_EQ(add["Scope"]["ObjectCreateList"].size(), 2u);
  // add ends with `return $this`, which the model records as a value return rather than a named
  // result variable.
  EXPECT_EQ(add["ReturnStatementList"][0]["ReturnType"], "value") << "return $this names no result variable";

  EXPECT_EQ(space["InterfaceList"][0]["Name"], "Priced");
  EXPECT_EQ(space["EnumList"][0]["EnumType"], "string");
  EXPECT_EQ(space["EnumList"][0]["ValueList"][1]["Value"], "l");
}

// A parse error is part of the result, not a failure: exit 0, with the message, line and character
// of the error.
TEST(CmdModel, FileWithAnErrorIsAResult) {
  TRun r = RunModel({"model", kData + "parse_error.php"});
  ASSERT_EQ(r.Code, 0) << r.Err;
  nlohmann::json j = nlohmann::json::parse(r.Out);
  EXPECT_EQ(j["ErrorMsg"], "Unexpected end of enum case statement.");
  EXPECT_EQ(j["ErrorLineNr"], 2);
  EXPECT_EQ(j["ErrorCharNr"], 17);
  // Parsing stopped before the namespace closed, so CloseTag is null.
  EXPECT_TRUE(j["SpaceList"][0]["CloseTag"].is_null());
}

TEST(CmdModel, BytesOutsideUtf8AreWrittenAsValidUtf8) {
  TRun r = RunModel({"model", kData + "latin1.php"});
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_TRUE(vintrel::IsValidUtf8(r.Out));
  nlohmann::json j = nlohmann::json::parse(r.Out);
  // The string read from the file must come back as the two UTF-8 bytes shown.
  EXPECT_EQ(j["SpaceList"][0]["FunctionList"][0]["Scope"]["StringList"][0]["Value"], "\xC3\xBF");
}

// Each case exits 2, prints nothing to stdout and names the problem on stderr.
TEST(CmdModel, UsageAndUnreadableFiles) {
  struct TCase {
    const char* Title;
    std::vector<std::string> Args;
    const char* ErrContains;
  };
  const TCase cases[] = {
      {"no file", {"model"}, "usage: vintrel model FILE"},
      {"two files", {"model", "a.php", "b.php"}, "usage: vintrel model FILE"},
      {"missing file", {"model", kData + "missing.php"}, "missing.php: file not found"},
      {"directory", {"model", kData}, "is a directory"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    TRun r = RunModel(c.Args);
    EXPECT_EQ(r.Code, 2);
    EXPECT_EQ(r.Out, "");
    EXPECT_NE(r.Err.find(c.ErrContains), std::string::npos) << r.Err;
  }
}

}  // namespace
