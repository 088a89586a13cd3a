// Two folders with one database name (a copied project, a second checkout that keeps .code/, a
// project folder that moved): the commands refuse the folder the database does not belong to
// and say how to go on; `create --new-database` and `create --use-database` are the two ways.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../app/AppTestDir.h"
#include "CliTestSupport.h"
#include "app/AppProjects.h"

namespace vintrel {
namespace {

namespace fs = std::filesystem;
using test::TAppTestDir;
using test::TRun;
using testing::HasSubstr;

std::string DataBaseNameOf(const std::string& root) {
  TAppProject project;
  project.FDir = root;
  project.LoadProject();
  return project.FDataBaseName;
}

class CmdProjectOwnerTest : public test::TCliSuite {
 protected:
  /// A project with one class that breaks rules (so its file shows in a report), its first
  /// snapshot taken.
  std::string SnapshotProject(const std::string& name) {
    const std::string root = FDir / name;
    fs::create_directories(root + "/src");
    test::WriteBytes(root + "/src/Shop.php", "<?php\nclass a {}\n");
    const TRun first = Vintrel({"snapshot", root});
    EXPECT_EQ(first.ExitCode, 0) << first.Err;
    return root;
  }
  TAppTestDir FDir;
};

TEST_F(CmdProjectOwnerTest, ACopiedProjectIsRefusedUntilItHasADatabaseOfItsOwn) {
  const std::string original = SnapshotProject("shop");
  const std::string copy = FDir / "shop copy";
  fs::copy(original, copy, fs::copy_options::recursive);
  // The copy differs, so a report of the wrong database would show.
  fs::rename(copy + "/src/Shop.php", copy + "/src/Store.php");
  test::WriteBytes(copy + "/src/Store.php", "<?php\nclass b {}\n");
  const std::string name = DataBaseNameOf(original);
  ASSERT_EQ(DataBaseNameOf(copy), name);

  const std::string belongs = "The database " + name + " belongs to the project in " + original + ", not to " + copy;
  struct TCase {
    const char* Name;
    std::vector<std::string> Args;
    int ExitCode;
  };
  const TCase refusals[] = {
      {"snapshot", {"snapshot", copy}, 1},
      {"update", {"snapshot", copy, "--update"}, 1},
      {"validate", {"validate", copy}, 2},
  };
  for (const TCase& c : refusals) {
    SCOPED_TRACE(c.Name);
    const TRun run = Vintrel(c.Args);
    EXPECT_EQ(run.ExitCode, c.ExitCode);
    EXPECT_THAT(run.Err, HasSubstr(belongs));
    EXPECT_THAT(run.Err, HasSubstr("vintrel create --new-database '" + copy + "'"));
    EXPECT_THAT(run.Out, testing::Not(HasSubstr("Import ready")));
  }

  // The original's snapshot is still its own.
  const TRun originalReport = Vintrel({"validate", original});
  EXPECT_THAT(originalReport.Out, HasSubstr("/src/Shop.php"));
  EXPECT_THAT(originalReport.Out, testing::Not(HasSubstr("Store.php")));

  // A database of its own: a new name in project.xml, the options kept; then everything works.
  const TRun fresh = Vintrel({"create", "--new-database", copy});
  ASSERT_EQ(fresh.ExitCode, 0) << fresh.Err;
  const std::string copyName = DataBaseNameOf(copy);
  EXPECT_NE(copyName, name);
  EXPECT_THAT(fresh.Out, HasSubstr("New database for the project in " + copy + ": " + copyName));
  const TRun copySnapshot = Vintrel({"snapshot", copy});
  EXPECT_EQ(copySnapshot.ExitCode, 0) << copySnapshot.Err;
  const TRun copyReport = Vintrel({"validate", copy});
  EXPECT_THAT(copyReport.Out, HasSubstr("/src/Store.php"));
  EXPECT_THAT(copyReport.Out, testing::Not(HasSubstr("Shop.php")));

  // And the original goes on as before.
  const TRun update = Vintrel({"snapshot", original, "--update"});
  EXPECT_EQ(update.ExitCode, 0) << update.Err;
  EXPECT_EQ(Vintrel({"validate", original}).Out, originalReport.Out);
}

TEST_F(CmdProjectOwnerTest, AMovedProjectTakesItsDatabaseOver) {
  const std::string before = SnapshotProject("before");
  const std::string after = FDir / "after";
  fs::rename(before, after);
  const TRun refused = Vintrel({"validate", after});
  EXPECT_EQ(refused.ExitCode, 2);
  EXPECT_THAT(refused.Err, HasSubstr("belongs to the project in " + before));
  EXPECT_THAT(refused.Err, HasSubstr("vintrel create --use-database " + after));

  const TRun taken = Vintrel({"create", "--use-database", after});
  ASSERT_EQ(taken.ExitCode, 0) << taken.Err;
  EXPECT_EQ(taken.Out, "The database " + DataBaseNameOf(after) + " now belongs to the project in " + after + "\n");
  // The snapshot taken before the move serves the folder at once.
  const TRun report = Vintrel({"validate", after});
  EXPECT_EQ(report.ExitCode, 1) << report.Err;
  EXPECT_THAT(report.Out, HasSubstr("/src/Shop.php"));
  EXPECT_EQ(Vintrel({"snapshot", after, "--update"}).ExitCode, 0);

  // A folder at the old place (a checkout made again) is now the one refused.
  fs::copy(after, before, fs::copy_options::recursive);
  EXPECT_THAT(Vintrel({"snapshot", before}).Err, HasSubstr("belongs to the project in " + after));
}

TEST(CmdProjectOwner, BadArguments) {
  TAppTestDir dir;
  fs::create_directory(dir / "plain");
  struct TCase {
    const char* Name;
    std::vector<std::string> Args;
    const char* Err;
  };
  const TCase cases[] = {
      {"both options", {"create", "--new-database", "--use-database", dir.Path()}, "usage: vintrel create DIR"},
      {"an option without DIR", {"create", "--new-database"}, "usage: vintrel create DIR"},
      {"an unknown option", {"create", "--new-db", dir.Path()}, "usage: vintrel create DIR"},
      {"a new database for no project", {"create", "--new-database", dir / "plain"}, "is no project"},
      {"taking over for no project", {"create", "--use-database", dir / "plain"}, "is no project"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::string> args = {"--config", dir / "config.ini"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    test::ExpectRefused(test::RunVintrel(args), c.Err);
  }
  EXPECT_FALSE(fs::exists(dir / "mariadb")) << "no server for arguments that are refused";
}

}  // namespace
}  // namespace vintrel
