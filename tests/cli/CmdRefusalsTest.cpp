// The commands that read a project's snapshot refuse in the same words with the same exit code
// for the same state: no project, no complete snapshot, another run holding the project.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "../app/AppTestDir.h"
#include "../support/TestFiles.h"
#include "CliTestSupport.h"
#include "snapshot/ProjectLock.h"

namespace vintrel {
namespace {

namespace fs = std::filesystem;
using test::TAppTestDir;
using test::TRun;
using testing::HasSubstr;

class CmdRefusalsTest : public test::TCliSuite {
 protected:
  TAppTestDir FDir;
};

TEST_F(CmdRefusalsTest, OneMessageAndExitCodePerState) {
  const std::string plain = FDir / "plain";
  const std::string created = FDir / "created";
  const std::string busy = FDir / "busy";
  for (const std::string& dir : {plain, created, busy}) {
    fs::create_directories(dir);
    test::WriteBytes(dir + "/A.php", "<?php\nclass A {}\n");
  }
  ASSERT_EQ(Vintrel({"create", created}).ExitCode, 0);
  ASSERT_EQ(Vintrel({"snapshot", busy}).ExitCode, 0);
  TProjectLock other(busy);  // a snapshot run of this test process holds the project
  ASSERT_TRUE(other.Held());
  const std::string heldBy = "Another snapshot of this project is running (pid " + std::to_string(getpid()) + ")";

  struct TState {
    const char* Name;
    std::string Dir;
    std::string Message;
  };
  const TState states[] = {
      {"no project", plain,
       plain + " is no project (it has no .code directory); take a snapshot with: vintrel snapshot " + plain},
      {"no complete snapshot", created,
       "No complete snapshot in " + created + ": run vintrel snapshot " + created + " first"},
      {"held by another run", busy, heldBy},
  };
  const std::vector<std::vector<std::string>> commands = {
      {"export", "", "file"}, {"deps", "", "A"}, {"used", "", "A"}, {"summary", ""}, {"validate", ""}};
  for (const TState& state : states) {
    for (std::vector<std::string> args : commands) {
      const std::string command = args[0];
      args[1] = state.Dir;
      SCOPED_TRACE(command + " / " + state.Name);
      const TRun run = Vintrel(args);
      if (command == "summary" && state.Dir == busy) {
        // One statement reads the figures: a run in progress cannot swap a snapshot in half-way.
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        continue;
      }
      EXPECT_EQ(run.ExitCode, 2);
      EXPECT_EQ(run.Err, "vintrel " + command + ": " + state.Message + "\n");
      EXPECT_EQ(run.Out, "");
    }
  }
}

}  // namespace
}  // namespace vintrel
