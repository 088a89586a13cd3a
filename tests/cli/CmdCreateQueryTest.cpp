#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include "../app/AppTestDir.h"
#include "../app/AppTestServer.h"
#include "../support/TestFiles.h"
#include "CliApp.h"
#include "CliTestSupport.h"
#include "app/AppConfig.h"
#include "app/AppProjects.h"

namespace vintrel {
namespace {

namespace fs = std::filesystem;
using test::TAppTestDir;
using testing::HasSubstr;

using test::RunVintrel;
using test::TRun;

std::string StoredDataBaseName(const std::string& root) {
  TAppProject project;
  project.FDir = root;
  project.LoadProject();
  return project.FDataBaseName;
}

// Every command runs with --config on the suite's config.ini, whose private server is started by
// the first command that needs it and stopped at the end of the suite.
class CmdCreateQueryTest : public test::TCliSuite {
 protected:
  TAppTestDir FDir;
};

TEST(CmdCreateQuery, BadArguments) {
  TAppTestDir dir;
  fs::create_directory(dir / "plain");
  fs::create_directories(fs::path(dir / "project") / ".code");
  struct TCase {
    const char* Name;
    std::vector<std::string> Args;
    const char* Err;
  };
  const TCase cases[] = {
      {"create without DIR", {"create"}, "usage: vintrel create DIR"},
      {"create with two DIRs", {"create", "a", "b"}, "usage: vintrel create DIR"},
      {"query without SQL", {"query", dir.Path()}, "usage: vintrel query DIR SQL"},
      {"query on a missing dir", {"query", dir / "missing", "SELECT 1"}, "is not a project root"},
      {"query on a plain dir", {"query", dir / "plain", "SELECT 1"}, "make it one with: vintrel create"},
      {"create on a missing dir", {"create", dir / "missing"}, "Directory not accessible."},
      // A file of this machine never goes to the server, whatever the letter case and blanks.
      {"LOAD DATA LOCAL",
       {"query", dir / "project", "LOAD DATA LOCAL INFILE '/etc/passwd' INTO TABLE t"},
       "LOAD DATA LOCAL and LOAD XML LOCAL are refused"},
      {"load data local over lines",
       {"query", dir / "project", "load  data\n\tlocal infile 'x' into table t"},
       "LOAD DATA LOCAL and LOAD XML LOCAL are refused"},
      {"LOAD XML LOCAL",
       {"query", dir / "project", "LOAD XML LOCAL INFILE 'x' INTO TABLE t"},
       "LOAD DATA LOCAL and LOAD XML LOCAL are refused"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::string> args = {"--config", dir / "config.ini"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    ExpectRefused(RunVintrel(args), c.Err);
  }
  EXPECT_FALSE(fs::exists(dir / "mariadb")) << "no server for arguments that are refused";
}

TEST_F(CmdCreateQueryTest, CreateThenCreateAgain) {
  const std::string root = FDir / "Web Shop";
  fs::create_directory(root);
  // A trailing separator still names the directory, so the project keeps its name.
  TRun run = Vintrel({"create", root + "/"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const std::string name = StoredDataBaseName(root);
  EXPECT_TRUE(std::regex_match(name, std::regex("vnt-[0-9a-f]{10}-webshop"))) << name;
  EXPECT_THAT(run.Out, HasSubstr("Database name: " + name + "\n"));
  EXPECT_THAT(run.Out, HasSubstr("Storage directory: " + root + "/.code\n"));
  EXPECT_TRUE(fs::is_directory(root + "/.code"));
  TAppConfig config(FConfigDir->ConfigFile());
  config.Load();
  EXPECT_EQ(config.FLastOpenedProjectDir, root);

  ExpectRefused(Vintrel({"create", root}), "Selected dir is already a project root, remove '.code' to start again");
  EXPECT_EQ(StoredDataBaseName(root), name) << "the project stays as it was";
}

// A relative DIR is stored as the absolute, normalised path it names.
TEST_F(CmdCreateQueryTest, RelativeDirIsStoredAbsolute) {
  fs::create_directories(FDir / "rel");
  const fs::path cwd = fs::current_path();
  fs::current_path(FDir.Path());
  const TRun run = Vintrel({"create", "./other/../rel"});
  fs::current_path(cwd);
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  TAppConfig config(FConfigDir->ConfigFile());
  config.Load();
  EXPECT_EQ(config.FLastOpenedProjectDir, FDir / "rel");
  EXPECT_THAT(StoredDataBaseName(FDir / "rel"), testing::EndsWith("-rel"));
}

// Statements run in order in the project's own database, which lasts from one command to the
// next; rows come as JSON Lines keyed by column, values as strings or null.
TEST_F(CmdCreateQueryTest, QueryRunsInTheProjectDatabase) {
  const std::string root = FDir / "shop";
  fs::create_directory(root);
  ASSERT_EQ(Vintrel({"create", root}).ExitCode, 0);
  const std::string name = StoredDataBaseName(root);
  struct TCase {
    const char* Sql;
    int ExitCode;
    std::string Out;
    const char* Err;
  };
  const TCase cases[] = {
      {"SELECT 1", 0, "{\"1\":\"1\"}\n", ""},
      {"SELECT DATABASE() AS db", 0, "{\"db\":\"" + name + "\"}\n", ""},
      {"SELECT NULL AS a, 'x' AS b, 2.5 AS c", 0, "{\"a\":null,\"b\":\"x\",\"c\":\"2.5\"}\n", ""},
      {"SELECT X'E9' AS latin1, 'caf\xC3\xA9' AS utf8, 'q\"\\\\' AS q", 0,
       "{\"latin1\":\"\xC3\xA9\",\"utf8\":\"caf\xC3\xA9\",\"q\":\"q\\\"\\\\\"}\n", ""},
      {"SELECT 2 AS z, 1 AS a", 0, "{\"z\":\"2\",\"a\":\"1\"}\n", ""},
      {"SELECT 1 AS a, 2 AS a", 0, "{\"a\":\"2\"}\n", ""},
      {"CREATE TABLE t (n int, s varchar(10))", 0, "", ""},
      {"INSERT INTO t VALUES (1, 'a'), (2, NULL)", 0, "", ""},
      {"SELECT * FROM t ORDER BY n", 0, "{\"n\":\"1\",\"s\":\"a\"}\n{\"n\":\"2\",\"s\":null}\n", ""},
      {"SELECT * FROM t WHERE n > 5", 0, "", ""},
      {"SELEC 1", 1, "", "error in your SQL syntax"},
      {"SELECT * FROM missing_table", 1, "", "doesn't exist"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Sql);
    const TRun run = Vintrel({"query", root, c.Sql});
    EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Err;
    EXPECT_EQ(run.Out, c.Out);
    EXPECT_THAT(run.Err, HasSubstr(c.Err));
  }

  // Many rows, each on its own line in the server's order.
  const TRun run = Vintrel({"query", root, "SELECT seq FROM seq_1_to_3000"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  std::string expected;
  for (int i = 1; i <= 3000; ++i) expected += "{\"seq\":\"" + std::to_string(i) + "\"}\n";
  EXPECT_EQ(run.Out, expected);
}

// Querying opens the project: it becomes the last opened one.
// The last project of config.ini is the one "Reopen last Project" opens: `create` and `snapshot`
// set it, as opening in the window does; the commands that only read a project leave it.
TEST_F(CmdCreateQueryTest, OnlyCreateAndSnapshotSetTheLastProject) {
  const std::string first = FDir / "first", second = FDir / "second";
  fs::create_directory(first);
  fs::create_directory(second);
  for (const std::string& dir : {first, second}) test::WriteBytes(dir + "/a.php", "<?php\nclass A {}\n");
  const auto lastProject = [] {
    TAppConfig config(FConfigDir->ConfigFile());
    config.Load();
    return config.FLastOpenedProjectDir;
  };
  ASSERT_EQ(Vintrel({"create", first}).ExitCode, 0);
  EXPECT_EQ(lastProject(), first);
  ASSERT_EQ(Vintrel({"snapshot", second}).ExitCode, 0);
  EXPECT_EQ(lastProject(), second);
  const std::vector<std::vector<std::string>> readers = {
      {"query", first, "SELECT 1"}, {"summary", first},   {"export", first, "file"},   {"validate", first},
      {"deps", first, "A"},         {"used", first, "A"}, {"ignore", first, "--list"}, {"structure", first},
  };
  for (const std::vector<std::string>& args : readers) {
    SCOPED_TRACE(args[0]);
    Vintrel(args);  // refused or not (no snapshot in `first`), it leaves the last project
    EXPECT_EQ(lastProject(), second);
  }
  ASSERT_EQ(Vintrel({"snapshot", first}).ExitCode, 0);
  EXPECT_EQ(lastProject(), first);
}

// A project.xml whose database name is not one this program makes gets a new name, saved
// before the database is created, so the next command uses the same database.
TEST_F(CmdCreateQueryTest, QueryKeepsTheDatabaseOfARepairedName) {
  const std::string root = FDir / "edited";
  fs::create_directories(root + "/.code");
  test::WriteBytes(root + "/.code/project.xml",
                   "<project>\r\n  <database_name>mysql</database_name>\r\n</project>\r\n");
  TRun run = Vintrel({"query", root, "SELECT DATABASE() AS db"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const std::string name = StoredDataBaseName(root);
  EXPECT_THAT(name, testing::StartsWith("vnt-"));
  EXPECT_EQ(run.Out, "{\"db\":\"" + name + "\"}\n");
  EXPECT_EQ(Vintrel({"query", root, "SELECT DATABASE() AS db"}).Out, run.Out);
}

TEST(CmdCreateQuery, UnreachableServer) {
  TAppTestDir dir;
  TAppConfig config(dir / "config.ini");
  config.FDatabase.Host = "127.0.0.1";
  config.FDatabase.Port = 1;
  ASSERT_EQ(config.Save(), "");
  fs::create_directory(dir / "p");
  TRun run = RunVintrel({"--config", dir / "config.ini", "create", dir / "p"});
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_THAT(run.Err, HasSubstr("vintrel create: Can't connect to server: "));
  EXPECT_FALSE(fs::exists(dir / "p/.code"));

  fs::create_directory(dir / "p/.code");
  run = RunVintrel({"--config", dir / "config.ini", "query", dir / "p", "SELECT 1"});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Out, "");
  EXPECT_THAT(run.Err, HasSubstr("vintrel query: Can't connect to server: "));
}

}  // namespace
}  // namespace vintrel
