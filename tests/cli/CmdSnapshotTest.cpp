// `vintrel snapshot` and `vintrel summary` on a private server of the suite's config.ini.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include <unistd.h>

#include "../app/AppTestDir.h"
#include "../app/AppTestServer.h"
#include "CliApp.h"
#include "CliTestSupport.h"
#include "snapshot/ProjectLock.h"

namespace vintrel {
namespace {

namespace fs = std::filesystem;
using test::TAppTestDir;
using testing::HasSubstr;

using test::TRun;

// Suite with its own temporary directory for the projects it creates.
class CmdSnapshotTest : public test::TCliSuite {
 protected:
  TAppTestDir FDir;
};

// Calls cli::RunCli directly, with no --config arguments; each refusal exits 2 with empty stdout.
TEST(CmdSnapshotArguments, Refusals) {
  TAppTestDir dir;
  struct TCase {
    const char* Name;
    std::vector<std::string> Args;
    const char* Err;
  };
  const TCase cases[] = {
      {"snapshot without DIR", {"snapshot"}, "usage: vintrel snapshot DIR"},
      {"snapshot with two DIRs", {"snapshot", "a", "b"}, "usage: vintrel snapshot DIR"},
      {"snapshot with an unknown option", {"snapshot", "a", "--updates"}, "usage: vintrel snapshot DIR [--update]"},
      {"snapshot of a missing dir", {"snapshot", dir / "missing"}, "Directory not accessible."},
      {"summary without DIR", {"summary"}, "usage: vintrel summary DIR"},
      {"summary of a plain dir",
       {"summary", dir.Path()},
       "is no project (it has no .code directory); take a snapshot with: vintrel snapshot "},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::ostringstream out, err;
    EXPECT_EQ(cli::RunCli(c.Args, out, err), 2);
    EXPECT_THAT(err.str(), HasSubstr(c.Err));
    EXPECT_EQ(out.str(), "");
  }
}

TEST_F(CmdSnapshotTest, SnapshotOnAPipePrintsTheOutcomeOnlyAndSummaryItsFigures) {
  const std::string root = FDir / "shop";
  fs::create_directories(root + "/src");
  test::WriteBytes(root + "/src/a.php", "<?php\nclass A\n{\n    public function run() {}\n}\n");
  test::WriteBytes(root + "/src/b.php", "<?php\nclass B extends A {}\n");
  test::WriteBytes(root + "/src/broken.php", "<?php\nclass C { function f( }\n");

  // Summary before any snapshot: none to show.
  fs::create_directory(root + "/.code");
  TRun none = Vintrel({"summary", root});
  EXPECT_EQ(none.ExitCode, 2);
  EXPECT_THAT(none.Err, HasSubstr("No complete snapshot in " + root));
  fs::remove_all(root + "/.code");

  // A plain directory is made a project first.
  TRun first = Vintrel({"snapshot", root});
  ASSERT_EQ(first.ExitCode, 0) << first.Err << first.Out;
  // broken.php has an unclosed argument list, which accounts for the one import error.
  EXPECT_THAT(first.Out, testing::MatchesRegex("Created project shop in .*\n"
                                               "Import ready\n"
                                               "Time [0-9]+ seconds\n"
                                               "Number of files with import errors: 1\n"));
  EXPECT_EQ(first.Err, "");
  EXPECT_TRUE(fs::is_directory(root + "/.code"));

  // Over a valid snapshot it is replaced without a question; --stats adds the figures.
  TRun again = Vintrel({"snapshot", root, "--stats"});
  ASSERT_EQ(again.ExitCode, 0) << again.Err;
  EXPECT_THAT(again.Out, testing::StartsWith("Import ready\nTime "));
  EXPECT_THAT(again.Out, HasSubstr("\nPHP files: 3\n"));
  EXPECT_THAT(again.Out, HasSubstr("\nDatabase share: "));
  // Output goes into a captured string rather than a terminal, so no progress line made with CR is
  // written.
  EXPECT_EQ(again.Out.find('\r'), std::string::npos) << "no progress line on a pipe";

  TRun summary = Vintrel({"summary", root});
  ASSERT_EQ(summary.ExitCode, 0) << summary.Err;
  EXPECT_THAT(summary.Out, testing::StartsWith("Name                   Project    Vendor     Total\n"));
  EXPECT_THAT(summary.Out, HasSubstr("\nFile                         3         0         3\n"));
  // The broken file adds a File row but no class.
  EXPECT_THAT(summary.Out, HasSubstr("\nClass                        2         0         2\n"))
      << "A and B; the broken file gives none";
  EXPECT_THAT(summary.Out, HasSubstr("\nDir                          1         0         1\n"));
}

TEST_F(CmdSnapshotTest, UpdateAnalysesOnlyChangedFilesAndTakesAFullSnapshotWhenThereIsNone) {
  const std::string root = FDir / "upd";
  fs::create_directories(root + "/src");
  test::WriteBytes(root + "/src/a.php", "<?php\nclass A\n{\n}\n");
  test::WriteBytes(root + "/src/b.php", "<?php\nclass B extends A\n{\n}\n");
  // Files that stay (with most files changed, an update would take a full snapshot instead).
  for (int i = 1; i <= 6; ++i)
    test::WriteBytes(root + "/src/f" + std::to_string(i) + ".php",
                     "<?php\nfunction f" + std::to_string(i) + "()\n{\n}\n");

  // No snapshot yet: a full one, and the output says so.
  TRun first = Vintrel({"snapshot", root, "--update"});
  ASSERT_EQ(first.ExitCode, 0) << first.Err << first.Out;
  EXPECT_THAT(first.Out, HasSubstr("Import ready\n"));
  EXPECT_THAT(first.Out, HasSubstr("\nNo valid snapshot to update: took a full snapshot\n"));

  // b.php changed, c.php new and a.php deleted, while f1 to f6 stay the same: 2 new or changed, 1
  // deleted, 6 unchanged.
  test::WriteBytes(root + "/src/b.php", "<?php\nclass B extends A\n{\n    public function run() {}\n}\n");
  test::WriteBytes(root + "/src/c.php", "<?php\nclass C\n{\n}\n");
  fs::remove(root + "/src/a.php");
  TRun update = Vintrel({"snapshot", root, "--update"});
  ASSERT_EQ(update.ExitCode, 0) << update.Err << update.Out;
  EXPECT_THAT(update.Out, testing::MatchesRegex("Import ready\n"
                                                "Time [0-9]+ seconds\n"
                                                "Updated: 2 new or changed, 1 deleted, 6 unchanged PHP files\n"
                                                "Number of files with import errors: 0\n"));
  // Classes B and C remain after a.php is gone; the one method is B::run.
  TRun summary = Vintrel({"summary", root});
  EXPECT_THAT(summary.Out, HasSubstr("\nClass                        2         0         2\n"));
  EXPECT_THAT(summary.Out, HasSubstr("\nMethod                       1         0         1\n"));

  // b, c and f1 to f6 are unchanged now, which makes 8.
  TRun nothing = Vintrel({"snapshot", root, "--update"});
  ASSERT_EQ(nothing.ExitCode, 0) << nothing.Err;
  EXPECT_THAT(nothing.Out, HasSubstr("Updated: 0 new or changed, 0 deleted, 8 unchanged PHP files\n"));

  // Another run holds the project: the update fails like a snapshot.
  TProjectLock other(root);
  ASSERT_TRUE(other.Held());
  const TRun refused = Vintrel({"snapshot", root, "--update"});
  EXPECT_EQ(refused.ExitCode, 1);
  EXPECT_THAT(refused.Err, HasSubstr("Another snapshot of this project is running"));
}

// A refused run says what holds the project.
TEST_F(CmdSnapshotTest, TheRefusalNamesWhatHoldsTheProject) {
  const std::string root = FDir / "held";
  fs::create_directories(root + "/.code");
  const std::pair<const char*, const char*> cases[] = {
      {"snapshot", "Another snapshot of this project is running (pid "},
      {"validation", "A validation of this project is running (pid "},
      {"export", "An export of this project is running (pid "},
  };
  for (const auto& [holder, message] : cases) {
    SCOPED_TRACE(holder);
    // Each lock is scoped to one loop pass.
    TProjectLock other(root, holder);
    ASSERT_TRUE(other.Held());
    TProjectLock second(root);
    EXPECT_FALSE(second.Held());
    EXPECT_EQ(second.Error(), std::string(message) + std::to_string(getpid()) + ")");
  }
}

// The refusal goes to stderr in three lines with empty stdout, and the summary afterwards matches
// the one taken before, so the stored snapshot was kept.
TEST_F(CmdSnapshotTest, FailuresGoToStderrAndTheStoredSnapshotStays) {
  const std::string root = FDir / "locked";
  fs::create_directories(root);
  test::WriteBytes(root + "/a.php", "<?php\nclass A {}\n");
  ASSERT_EQ(Vintrel({"snapshot", root}).ExitCode, 0);
  const TRun before = Vintrel({"summary", root});
  // Another run holds the project.
  TProjectLock other(root);
  ASSERT_TRUE(other.Held());
  const TRun refused = Vintrel({"snapshot", root});
  EXPECT_EQ(refused.ExitCode, 1);
  EXPECT_EQ(refused.Out, "");
  EXPECT_EQ(refused.Err, "Import stopped\nAnother snapshot of this project is running (pid " +
                             std::to_string(getpid()) + ")\nNumber of files with import errors: 0\n");
  EXPECT_EQ(Vintrel({"summary", root}).Out, before.Out);
}

// The deep file's path, counted from the project root, is 1 + 200 + 1 + 90 + 4 = 296 characters,
// over the 255 limit. It gets no row, yet the snapshot still exits 0, names the file on stderr and
// counts it as one import error.
TEST_F(CmdSnapshotTest, EntriesNoRowHoldsAreToldOnStderr) {
  const std::string root = FDir / "deep";
  const std::string longDir = std::string(200, 'd');
  fs::create_directories(root + "/" + longDir);
  test::WriteBytes(root + "/a.php", "<?php\nclass A {}\n");
  test::WriteBytes(root + "/" + longDir + "/" + std::string(90, 'f') + ".php", "<?php\nclass F {}\n");
  const TRun run = Vintrel({"snapshot", root});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Err,
            "vintrel snapshot: /" + longDir + "/" + std::string(90, 'f') + ".php: Path longer than 255 characters\n");
  EXPECT_THAT(run.Out, HasSubstr("Import ready\n"));
  EXPECT_THAT(run.Out, HasSubstr("Number of files with import errors: 1\n"));
}

}  // namespace
}  // namespace vintrel
