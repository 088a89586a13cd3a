/*
 * Tests the process helpers that the private server relies on: finding an executable on a search
 * list, running a program to its end with its output sent to a log, starting one detached, and
 * reading process state from /proc. Each test gets a fresh temporary directory in SetUp, which
 * TearDown deletes. ReadLog returns the log file that the run helpers write into.
 */
#include "db/ServerProcess.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "db/TestServer.h"
#include "support/TestFiles.h"

namespace fs = std::filesystem;
using testing::HasSubstr;

namespace {

class ServerProcess : public testing::Test {
 protected:
  void SetUp() override {
    FDir = vintrel::test::MakeTempDir("vnt-proc-");
    // An ASSERT in SetUp ends the test when no directory was made. RemoveTree ignores the empty
    // path.
    ASSERT_FALSE(FDir.empty());
  }
  void TearDown() override { vintrel::test::RemoveTree(FDir); }

  std::string ReadLog() const { return vintrel::test::ReadBytes(FDir + "/log"); }

  std::string FDir;
};

TEST_F(ServerProcess, FindExecutableTakesFirstExecutableFile) {
  for (const char* d : {"a", "b", "c"}) fs::create_directory(FDir + "/" + d);
  std::ofstream(FDir + "/a/prog") << "not executable";
  fs::create_directory(FDir + "/b/prog");  // a directory of that name does not count
  std::ofstream(FDir + "/c/prog") << "#!/bin/sh\n";
  fs::permissions(FDir + "/c/prog", fs::perms::owner_all);
  // The list holds an empty entry, a missing directory, a non-executable file, a directory named
  // prog and a trailing slash. Only c qualifies, and the result has a single slash.
  const std::vector<std::string> dirs = {"", FDir + "/missing", FDir + "/a", FDir + "/b", FDir + "/c/"};
  EXPECT_EQ(vintrel::FindExecutable("prog", dirs), FDir + "/c/prog");
  EXPECT_EQ(vintrel::FindExecutable("other", dirs), "");
}

TEST_F(ServerProcess, RunProgramLogsOutputAndGivesExitCode) {
  std::string error;
  // pwd proves the working directory, and stderr lands in the same log. A nonzero exit code is
  // returned with no error text.
  EXPECT_EQ(vintrel::RunProgram({"/bin/sh", "-c", "pwd; echo err >&2; exit 3"}, FDir, FDir + "/log", error), 3);
  EXPECT_EQ(error, "");
  // canonical resolves symlinks in the temporary path, as pwd prints the resolved one.
  EXPECT_EQ(ReadLog(), fs::canonical(FDir).string() + "\nerr\n");

  // A program that cannot be executed gives -1 and an error text instead of an exit code.
  EXPECT_EQ(vintrel::RunProgram({FDir + "/nonexistent"}, FDir, FDir + "/log", error), -1);
  EXPECT_THAT(error, HasSubstr("No such file"));
}

TEST_F(ServerProcess, ChildrenInheritNoDescriptorButStdio) {
  // A descriptor without close-on-exec, like a lock file opened by other code, must not reach
  // the server: it would keep the lock for the server's whole life.
  int leaked = open(FDir.c_str(), O_RDONLY);
  ASSERT_GE(leaked, 0);
  std::string error;
  EXPECT_EQ(vintrel::RunProgram({"/bin/sh", "-c", "ls /proc/$$/fd"}, FDir, FDir + "/log", error), 0) << error;
  close(leaked);
  // The child must list only stdin, stdout and stderr, so the leaked descriptor was closed for it.
  EXPECT_EQ(ReadLog(), "0\n1\n2\n");
}

TEST_F(ServerProcess, SpawnDetachedOutlivesAndIsNotOurChild) {
  std::string error;
  long pid = vintrel::SpawnDetached({"/bin/sh", "-c", "echo started; exec sleep 30"}, FDir, FDir + "/log", error);
  ASSERT_GT(pid, 0) << error;
  EXPECT_TRUE(vintrel::ProcessAlive(pid));
  // A different session id shows the child was put in a session of its own.
  EXPECT_NE(getsid(static_cast<pid_t>(pid)), getsid(0)) << "runs in a session of its own";
  int status = 0;
  // waitpid fails on a process that is not our child, while WNOHANG keeps the call from blocking.
  EXPECT_EQ(waitpid(static_cast<pid_t>(pid), &status, WNOHANG), -1) << "not our child";
  // Polls up to about 5 seconds, because the detached child writes its log on its own schedule.
  for (int i = 0; i < 500 && ReadLog().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(ReadLog(), "started\n");
  kill(static_cast<pid_t>(pid), SIGKILL);
  for (int i = 0; i < 500 && vintrel::ProcessAlive(pid); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(vintrel::ProcessAlive(pid));

  EXPECT_EQ(vintrel::SpawnDetached({FDir + "/nonexistent"}, FDir, FDir + "/log", error), -1);
  EXPECT_THAT(error, HasSubstr("No such file"));
}

TEST_F(ServerProcess, ProcessStateFromProc) {
  const std::vector<std::string> own = vintrel::ProcessArguments(getpid());
  ASSERT_FALSE(own.empty());
  // The first argument is the running test program's path.
  EXPECT_THAT(own[0], HasSubstr("test_db"));
  EXPECT_TRUE(vintrel::ProcessArguments(0).empty());

  pid_t child = fork();
  ASSERT_GE(child, 0);
  // _exit ends the child at once, without running the parent's exit handlers or gtest teardown.
  if (child == 0) _exit(0);
  // Until it is reaped the ended child still answers kill(pid, 0).
  for (int i = 0; i < 500 && vintrel::ProcessAlive(child); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // ProcessAlive counts a zombie as ended, unlike kill(pid, 0) below.
  EXPECT_FALSE(vintrel::ProcessAlive(child));
  EXPECT_EQ(kill(child, 0), 0) << "still a zombie";
  // A zombie yields no arguments.
  EXPECT_TRUE(vintrel::ProcessArguments(child).empty());
  int status = 0;
  waitpid(child, &status, 0);
  // pid 0 is never alive, although kill(0, 0) would succeed on the caller's own process group.
  EXPECT_FALSE(vintrel::ProcessAlive(0));
  EXPECT_TRUE(vintrel::ProcessAlive(getpid()));
}

}  // namespace
