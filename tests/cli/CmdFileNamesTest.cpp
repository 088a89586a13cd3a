// File names as the file system gives them, through snapshot, update, validation, the ignore
// list and the reports: a backslash, a byte that is no UTF-8 and a newline in a name; links to
// nothing and out of the project; a FIFO.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "../app/AppTestDir.h"
#include "../support/TestFiles.h"
#include "CliTestSupport.h"
#include "util/XmlCheck.h"

namespace vintrel {
namespace {

namespace fs = std::filesystem;
using test::TAppTestDir;
using test::TRun;
using testing::HasSubstr;
using testing::Not;

class CmdFileNamesTest : public test::TCliSuite {
 protected:
  TAppTestDir FDir;
};

TEST_F(CmdFileNamesTest, OddNamesAndLinksAreStoredFoundAgainAndReportedOnce) {
  const std::string root = FDir / "odd";
  fs::create_directories(root + "/src");
  fs::create_directories(FDir / "elsewhere/lib");
  test::WriteBytes(FDir / "elsewhere/secret.php", "<?php\nclass Secret {}\n");
  test::WriteBytes(FDir / "elsewhere/lib/Hidden.php", "<?php\nclass Hidden {}\n");
  struct TFile {
    std::string Bytes;  // name in the project
    std::string Text;   // as the snapshot and every report name it
  };
  const TFile files[] = {
      {"/src/back\\slash.php", "/src/back\\slash.php"},
      {"/src/caf\xE9.php", "/src/caf\\xE9.php"},
      {"/src/new\nline.php", "/src/new\\x0Aline.php"},
  };
  for (const TFile& f : files) test::WriteBytes(root + f.Bytes, "<?php\nclass lower_name {}\n");
  fs::create_symlink(FDir / "elsewhere/secret.php", root + "/src/out.php");
  fs::create_directory_symlink(FDir / "elsewhere/lib", root + "/src/outlib");
  fs::create_symlink(root + "/src/missing.php", root + "/src/dangling.php");
  ASSERT_EQ(mkfifo((root + "/src/fifo.php").c_str(), 0600), 0);

  // The snapshot tells what no row holds, once each.
  const TRun snapshot = Vintrel({"snapshot", root});
  ASSERT_EQ(snapshot.ExitCode, 0) << snapshot.Err;
  EXPECT_THAT(snapshot.Err, HasSubstr("/src/dangling.php: Not read: the link leads nowhere\n"));
  EXPECT_THAT(snapshot.Err, HasSubstr("/src/outlib: Not entered: the link leads out of the project\n"));
  EXPECT_THAT(snapshot.Out, HasSubstr("Number of files with import errors: 4\n"));  // + out.php, fifo.php

  const TRun stored = Vintrel({"query", root, "SELECT name, error_msg FROM file ORDER BY name"});
  ASSERT_EQ(stored.ExitCode, 0) << stored.Err;
  std::map<std::string, std::string> errors;
  for (const std::string& line : test::Lines(stored.Out)) {
    const auto row = nlohmann::json::parse(line);
    errors[row["name"].get<std::string>()] = row["error_msg"].get<std::string>();
  }
  for (const TFile& f : files) EXPECT_EQ(errors.count(f.Text), 1U) << f.Text;
  EXPECT_EQ(errors["/src/out.php"], "Not read: the link leads out of the project");
  EXPECT_EQ(errors["/src/fifo.php"], "Not read: the file is a FIFO");
  EXPECT_EQ(errors.size(), 5U) << "no row for the dangling link";
  const TRun secret = Vintrel({"query", root, "SELECT COUNT(*) AS n FROM file_content WHERE content LIKE '%Secret%'"});
  EXPECT_THAT(secret.Out, HasSubstr("\"n\":\"0\"")) << "nothing of a file out of the project is stored";

  // Nothing changed: nothing counts as changed, twice.
  for (int round = 0; round < 2; ++round) {
    const TRun update = Vintrel({"snapshot", root, "--update"});
    EXPECT_EQ(update.ExitCode, 0) << update.Err;
    EXPECT_THAT(update.Out, HasSubstr("Updated: 0 new or changed, 0 deleted, 5 unchanged PHP files\n"));
  }

  // Findings name the files as stored, one line each, and find them again on disk.
  const TRun text = Vintrel({"validate", root, "--only", "code"});
  for (const TFile& f : files) EXPECT_THAT(text.Out, HasSubstr(f.Text + ":2:1: ")) << f.Text;
  EXPECT_THAT(text.Err, Not(HasSubstr("changed or removed"))) << "a fresh snapshot is in step with the disk";
  const TRun json = Vintrel({"validate", root, "--only", "code", "--format", "json"});
  for (const std::string& line : test::Lines(json.Out)) {
    const auto row = nlohmann::json::parse(line);
    EXPECT_EQ(row["file_status"], "ok") << row["file_name"];
  }
  const TRun sarif = Vintrel({"validate", root, "--only", "code", "--format", "sarif"});
  for (const char* uri : {"\"src/back%5Cslash.php\"", "\"src/caf%E9.php\"", "\"src/new%0Aline.php\""})
    EXPECT_THAT(sarif.Out, HasSubstr(uri));

  // The whole project validates (the structure check meets the backslash as a name).
  const TRun all = Vintrel({"validate", root});
  EXPECT_NE(all.ExitCode, 2) << all.Err;

  // Ignored by its raw bytes or by its text: the finding goes, and ignore.xml stays XML.
  const TRun byBytes = Vintrel({"ignore", root, "/src/new\nline.php", "class", "require_name_format"});
  EXPECT_EQ(byBytes.Out, "Ignored /src/new\\x0Aline.php class/require_name_format\n");
  const TRun byText = Vintrel({"ignore", root, "/src/caf\\xE9.php", "class", "require_name_format"});
  EXPECT_EQ(byText.ExitCode, 0) << byText.Err;
  EXPECT_EQ(XmlWellFormedError(test::ReadBytes(root + "/.code/ignore.xml")), "");
  const TRun after = Vintrel({"validate", root, "--only", "code"});
  for (const std::string& line : test::Lines(after.Out)) {
    if (line.find("require_name_format") == std::string::npos) continue;
    EXPECT_THAT(line, Not(HasSubstr("new\\x0Aline"))) << line;
    EXPECT_THAT(line, Not(HasSubstr("caf\\xE9"))) << line;
  }
  EXPECT_THAT(after.Out, HasSubstr("/src/back\\slash.php:2:1: class lower_name is not formatted"));
}

}  // namespace
}  // namespace vintrel
