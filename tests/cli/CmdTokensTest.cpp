/*
 * Runs the tokens command in process through RunCli, with string streams as stdout and stderr, on
 * PHP files written into a per-test temporary directory. SetUp names that directory by the run's
 * random seed and the test name, and TearDown removes it. Lines splits stdout so each token, one
 * JSON object per line, can be checked by index.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CliApp.h"

using vintrel::cli::RunCli;

namespace {

class CmdTokensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FDir = std::filesystem::temp_directory_path() /
           ("vintrel-cmdtokens-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(FDir);
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    std::filesystem::remove_all(FDir, ec);
  }
  std::string WriteFile(const std::string& name, const std::string& bytes) {
    const std::filesystem::path p = FDir / name;
    // Binary mode writes the bytes unchanged, such as the 0xFF byte one test needs.
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  std::filesystem::path FDir;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> r;
  std::istringstream in(text);
  // getline splits on '\n' only: a final newline adds no empty element, and any CR stays in its
  // line.
  for (std::string line; std::getline(in, line);) r.push_back(line);
  return r;
}

TEST_F(CmdTokensTest, UsageAndUnreadableFiles) {
  struct TCase {
    const char* Name;
    std::vector<std::string> Args;
    const char* ErrContains;
  };
  const TCase cases[] = {
      {"no file", {"tokens"}, "expected exactly one argument"},
      {"two files", {"tokens", "a.php", "b.php"}, "expected exactly one argument"},
      {"missing file", {"tokens", (FDir / "missing.php").string()}, "file not found"},
      {"directory", {"tokens", FDir.string()}, "is a directory"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::ostringstream out, err;
    // Usage and file errors all end with exit code 2 and nothing on stdout.
    EXPECT_EQ(RunCli(c.Args, out, err), 2);
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(err.str().find(c.ErrContains), std::string::npos) << err.str();
  }
}

TEST_F(CmdTokensTest, PrintsEveryTokenAsOneJsonLine) {
  // Line 2 holds a byte that is not UTF-8; line 3-4 a string with an escaped quote over two lines.
  const std::string file = WriteFile("a.php", "<?php\n$a = 'x\xFF';\n\"q\\\"\nr\";\n");
  std::ostringstream out, err;
  ASSERT_EQ(RunCli({"tokens", file}, out, err), 0) << err.str();
  EXPECT_EQ(err.str(), "");
  const std::vector<std::string> lines = Lines(out.str());
  ASSERT_EQ(lines.size(), 9u);  // whitespace tokens included
  EXPECT_EQ(lines[0], R"({"index":0,"type":"open_tag","content":"<?php","line":1,"char":1})");
  EXPECT_EQ(lines[2], R"({"index":2,"type":"char","content":" ","line":2,"char":3})");
  // The lone 0xFF byte comes out as C3 BF, the UTF-8 form of code point U+00FF.
  EXPECT_EQ(lines[5], "{\"index\":5,\"type\":\"sqstr\",\"content\":\"x\xC3\xBF\",\"line\":2,\"char\":6}");
  // The content drops the quotes, keeps the backslash escape and shows the line break as CRLF.
  EXPECT_EQ(lines[7], R"({"index":7,"type":"dqstr","content":"q\\\"\r\nr","line":3,"char":1})");
  EXPECT_EQ(lines[8], R"({"index":8,"type":"char","content":";","line":4,"char":3})");
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    const auto j = nlohmann::ordered_json::parse(lines[i]);
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    // ordered_json keeps keys in the order they were read, so this checks the printed field order.
    EXPECT_EQ(keys, (std::vector<std::string>{"index", "type", "content", "line", "char"}));
    EXPECT_EQ(j["index"], i);
  }
}

TEST_F(CmdTokensTest, EmptyFilePrintsNothing) {
  const std::string file = WriteFile("empty.php", "\n\n");
  std::ostringstream out, err;
  EXPECT_EQ(RunCli({"tokens", file}, out, err), 0);
  EXPECT_EQ(out.str(), "");
}

}  // namespace
