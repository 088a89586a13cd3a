#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "CliApp.h"
#include "db/PrivateServer.h"

using testing::HasSubstr;
using vintrel::cli::RunCli;

namespace {

struct TServerCliCase {
  const char* Name;
  std::vector<std::string> Args;  ///< after "--config <tmp>/config.ini"
  int ExitCode;
  const char* OutContains;
  const char* ErrContains;
};

// The server subcommands in the order a user would run them, on a config.ini of a temporary
// directory; the server lives in "mariadb" beside it.
TEST(CmdServer, StartStatusStop) {
  std::string dir = "/tmp/vnt-cli-XXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const std::string config = dir + "/config.ini";
  const std::string data = dir + "/mariadb/data";
  const TServerCliCase cases[] = {
      {"no subcommand", {"server"}, 2, "", "expected one of: start, status, stop"},
      {"unknown subcommand", {"server", "restart"}, 2, "", "expected one of"},
      {"status before first use", {"server", "status"}, 1, "not set up yet", ""},
      {"stop when not running", {"server", "stop"}, 0, "MariaDB server not running", ""},
      {"start", {"server", "start"}, 0, "MariaDB server running: pid", ""},
      {"start again reuses", {"server", "start"}, 0, "MariaDB server running: pid", ""},
      {"status when running", {"server", "status"}, 0, data.c_str(), ""},
      {"stop", {"server", "stop"}, 0, "MariaDB server stopped (pid", ""},
      {"status after stop", {"server", "status"}, 1, "MariaDB server not running (data", ""},
  };
  for (const TServerCliCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::string> args = {"--config", config};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    std::ostringstream out, err;
    EXPECT_EQ(RunCli(args, out, err), c.ExitCode) << err.str();
    EXPECT_THAT(out.str(), HasSubstr(c.OutContains));
    EXPECT_THAT(err.str(), HasSubstr(c.ErrContains));
  }
  {
    // With a MySQL host in config.ini the private server is not used; status says so.
    std::ofstream(config) << "[database]\nhost=db.example\nport=3307\n";
    std::ostringstream out, err;
    EXPECT_EQ(RunCli({"--config", config, "server", "status"}, out, err), 1);
    EXPECT_THAT(out.str(), HasSubstr("config.ini names the MySQL server db.example:3307; the "
                                     "private server is not used"));
  }
  vintrel::TPrivateServer(dir + "/mariadb").Stop();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

// A configuration folder with a space in its path: the server's set-up (a shell script that
// splits what it passes on at blanks) and start work, and so does a snapshot on the server.
TEST(CmdServer, AConfigFolderWithASpace) {
  std::string dir = "/tmp/vnt-cli-XXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const std::string config = dir + "/my config/config.ini";
  const std::string project = dir + "/my project";
  std::filesystem::create_directories(project);
  std::ofstream(project + "/a.php") << "<?php\nclass A {}\n";
  {
    std::ostringstream out, err;
    EXPECT_EQ(RunCli({"--config", config, "server", "start"}, out, err), 0) << err.str();
    EXPECT_THAT(out.str(), HasSubstr("MariaDB server running: pid"));
    EXPECT_THAT(out.str(), HasSubstr("socket " + dir + "/my config/mariadb/mysqld.sock"));
  }
  {
    std::ostringstream out, err;
    EXPECT_EQ(RunCli({"--config", config, "snapshot", project}, out, err), 0) << err.str();
    EXPECT_THAT(out.str(), HasSubstr("Import ready"));
  }
  vintrel::TPrivateServer(dir + "/my config/mariadb").Stop();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
