// Fault injection: a snapshot is complete or it is not. Servers and programs are killed in every
// phase of a run, two runs meet, the server is stopped under a run, and hostile files sit in the
// project; after each, the next command must show the previous complete snapshot unchanged (or
// "no complete snapshot"), never a partial one as complete.
//
// The suite kills database servers, so it runs one of its own in a temporary directory (the
// config.ini of TTestConfigDir), never the shared server of the other suites. A run that is to
// be killed runs in a child process (fork) with hooks at the phase points; every test and every
// child is bounded by a watchdog.
#include <fcntl.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../app/AppTestServer.h"
#include "cli/CliTestSupport.h"
#include "CliApp.h"
#include "CmdSnapshotSupport.h"
#include "app/AppConfig.h"
#include "app/AppData.h"
#include "app/AppProjectOps.h"
#include "app/AppProjects.h"
#include "app/AppSnapshotSettings.h"
#include "snapshot/CodeDbData.h"
#include "db/PrivateServer.h"
#include "db/ServerProcess.h"
#include "snapshot/SnapshotImport.h"
#include "util/OperationEvents.h"
#include "support/TestFiles.h"

namespace vintrel {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

constexpr unsigned kTestSeconds = 300;  // the watchdog of a whole test
constexpr int kChildSeconds = 120;      // the watchdog of one run in a child

extern "C" void OnWatchdog(int) {
  static const char text[] = "\nwatchdog: the test did not end within its bound\n";
  [[maybe_unused]] ssize_t n = write(STDERR_FILENO, text, sizeof text - 1);
  _exit(3);
}

void StartWatchdog(unsigned seconds) {
  signal(SIGALRM, OnWatchdog);
  alarm(seconds);
}

using test::RunVintrel;
using test::TRun;

/// Where a child run meets its fault.
enum TPoint { ptPreparing, ptReadingFiles, ptDependencies, ptCounts, ptSummary };
const char* PointName(TPoint p) {
  switch (p) {
    case ptPreparing:
      return "preparing";
    case ptReadingFiles:
      return "reading files";
    case ptDependencies:
      return "dependencies";
    case ptCounts:
      return "counts";
    case ptSummary:
      return "summary";
  }
  return "";
}

/// What happens there.
enum TFault { ftNone, ftKillServer, ftKillClient, ftPause };

/// How a child ended.
struct TChildEnd {
  bool Exited = false;
  int Code = -1;
  int Signal = 0;
  bool TimedOut = false;
};

class FaultInjectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartWatchdog(kTestSeconds);
    FConfig = std::make_unique<test::TTestConfigDir>();
    ASSERT_TRUE(FConfig->Valid());
    FProject = FConfig->Dir() + "/project";
    WriteProject(12);
  }
  void TearDown() override {
    for (pid_t pid : FChildren) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    for (const std::string& dir : FLocked) chmod(dir.c_str(), 0755);
    FConfig.reset();
    alarm(0);
  }

  TRun Vintrel(std::vector<std::string> args) {
    args.insert(args.begin(), {"--config", FConfig->ConfigFile()});
    return RunVintrel(args);
  }
  std::string One(const std::string& sql) {
    const TRun run = Vintrel({"query", FProject, sql});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    return run.Out;
  }

  void Write(const std::string& relative, const std::string& text) {
    test::WriteBytes(FProject + "/" + relative, text);
  }
  /// `count` classes, each extending the one before and creating it: rows in every phase.
  void WriteProject(int count) {
    for (int i = 0; i < count; ++i) {
      const std::string name = "C" + std::to_string(i);
      const std::string parent = i == 0 ? "" : " extends C" + std::to_string(i - 1);
      Write("src/" + name + ".php", "<?php\nnamespace App;\n\nclass " + name + parent +
                                        "\n{\n    public function make(int $x): ?C0\n    {\n        return new C0();\n"
                                        "    }\n}\n");
    }
    Write("README.md", "# project\n");
  }

  /// Runs `body` in a child process; its exit code (or the signal that ended it). With
  /// `paused`, returns as soon as the child wrote to its pipe, leaving it running (FPaused).
  TChildEnd Child(const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
      alarm(kChildSeconds);
      signal(SIGALRM, SIG_DFL);
      int code = 99;
      try {
        code = body();
      } catch (...) {
        code = 98;
      }
      _exit(code);
    }
    EXPECT_GT(pid, 0);
    return Wait(pid);
  }
  TChildEnd Wait(pid_t pid) {
    TChildEnd end;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kChildSeconds + 10);
    int status = 0;
    for (;;) {
      const pid_t done = waitpid(pid, &status, WNOHANG);
      if (done == pid) break;
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        end.TimedOut = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    end.Exited = WIFEXITED(status);
    end.Code = end.Exited ? WEXITSTATUS(status) : -1;
    end.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return end;
  }

  /// Starts a child run that stops at `point` and waits there until ReleasePaused().
  pid_t StartPaused(TPoint point) {
    int toParent[2], toChild[2];
    EXPECT_EQ(pipe(toParent), 0);
    EXPECT_EQ(pipe(toChild), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      alarm(kChildSeconds);
      signal(SIGALRM, SIG_DFL);
      close(toParent[0]);
      close(toChild[1]);
      const int code = Import(point, ftPause, toParent[1], toChild[0]);
      _exit(code);
    }
    close(toParent[1]);
    close(toChild[0]);
    FRelease = toChild[1];
    FChildren.push_back(pid);
    char c = 0;
    EXPECT_EQ(read(toParent[0], &c, 1), 1) << "the paused run did not reach its point";
    close(toParent[0]);
    return pid;
  }
  TChildEnd ReleasePaused(pid_t pid) {
    const char c = 'g';
    EXPECT_EQ(write(FRelease, &c, 1), 1);
    close(FRelease);
    std::erase(FChildren, pid);
    return Wait(pid);
  }

  /// The import of the project as `vintrel snapshot` runs it, with `fault` at `point`. Runs in
  /// a child; answers its exit code: 0 "Import ready", 1 "Import stopped", 2 set-up failed.
  int Import(TPoint point, TFault fault, int pausedFd = -1, int releaseFd = -1,
             const std::string& entryErrorFile = "") {
    TAppData app(FConfig->ConfigFile());
    if (!app.FConfig->Load().empty()) return 2;
    if (!OpenProject(app, FProject).Ok()) return 2;
    if (!cli::UseProjectDataBase(app).empty()) return 2;
    TCodeDbData data(TCodeDbContext{*app.FDataBase, app.FProject->GetDataBaseName(), app.FVersion});
    TSnapshotImport import(data, ProjectSnapshotImportSettings(app));
    auto strike = [&] {
      switch (fault) {
        case ftNone:
          break;
        case ftKillClient:
          raise(SIGKILL);
          break;
        case ftKillServer:
          KillServer();
          break;
        case ftPause: {
          char c = 'p';
          [[maybe_unused]] ssize_t w = write(pausedFd, &c, 1);
          [[maybe_unused]] ssize_t r = read(releaseFd, &c, 1);
          break;
        }
      }
    };
    // The fault strikes at its point of the run: a phase begins, half the files are read, the
    // dependency records start, the first count is done.
    class TStrikeAt : public TOperationEvents {
     public:
      TStrikeAt(TPoint at, const std::function<void()>& strike) : FAt(at), FStrike(strike) {}
      void OnPhase(int phase, const std::string&, int) override {
        FPhase = phase;
        if ((FAt == ptPreparing && phase == ipFindFiles) || (FAt == ptSummary && phase == ipSummary)) FStrike();
      }
      void OnProgress(const TOperationProgress& progress) override {
        if ((FAt == ptReadingFiles && FPhase == ipReadFiles && progress.Position == progress.Total / 2) ||
            (FAt == ptDependencies && FPhase == ipDependencies && progress.Position == 0) ||
            (FAt == ptCounts && FPhase == ipCounts && progress.Position == 1))
          FStrike();
      }

     private:
      TPoint FAt;
      const std::function<void()>& FStrike;
      int FPhase = ipPrepare;
    };
    const std::function<void()> strikeNow = strike;
    TStrikeAt strikeAt(point, strikeNow);
    import.SetEvents(&strikeAt);
    const TSnapshotImportResult result = import.Execute();
    if (!entryErrorFile.empty()) {
      std::ofstream out(entryErrorFile);
      for (const TSnapshotEntryError& e : result.EntryErrors) out << e.Name << ": " << e.Message << '\n';
      out << "errors " << result.ErrorFileCount << '\n';
    }
    if (!result.Success) std::fprintf(stderr, "child run: Import stopped: %s\n", result.Message.c_str());
    return result.Success ? 0 : 1;
  }

  void KillServer() {
    TPrivateServer server(FConfig->ServerDir());
    const long pid = server.Pid();
    if (pid <= 0) return;
    kill(static_cast<pid_t>(pid), SIGKILL);
    while (ProcessAlive(pid)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  /// The summary and the file count of the stored snapshot, as the commands show them.
  struct TState {
    int SummaryExit = -1;
    std::string Summary;
    std::string Files;
    std::string Completed;
  };
  TState Stored() {
    TState state;
    const TRun summary = Vintrel({"summary", FProject});
    state.SummaryExit = summary.ExitCode;
    state.Summary = summary.ExitCode == 0 ? summary.Out : summary.Err;
    if (summary.ExitCode == 0) {
      state.Files = One("SELECT COUNT(*) AS n FROM file");
      state.Completed = One("SELECT COUNT(*) AS n FROM project WHERE is_completed = '1'");
    }
    return state;
  }

  std::unique_ptr<test::TTestConfigDir> FConfig;
  std::string FProject;
  std::vector<pid_t> FChildren;
  std::vector<std::string> FLocked;
  int FRelease = -1;
};

TEST_F(FaultInjectionTest, KilledServerOrClientInEveryPhaseLeavesThePreviousSnapshot) {
  // Before any snapshot: a run killed at its very end leaves none.
  ASSERT_EQ(Vintrel({"create", FProject}).ExitCode, 0);
  TChildEnd first = Child([&] { return Import(ptSummary, ftKillClient); });
  EXPECT_EQ(first.Signal, SIGKILL);
  TState none = Stored();
  EXPECT_EQ(none.SummaryExit, 2);
  EXPECT_THAT(none.Summary, HasSubstr("No complete snapshot in " + FProject));

  const TRun good = Vintrel({"snapshot", FProject});
  ASSERT_EQ(good.ExitCode, 0) << good.Err;
  const TState previous = Stored();
  ASSERT_EQ(previous.SummaryExit, 0);
  ASSERT_EQ(previous.Files, "{\"n\":\"12\"}\n");
  ASSERT_EQ(previous.Completed, "{\"n\":\"1\"}\n");
  // A new run would see one file more: a partial or new snapshot cannot pass for the old one.
  Write("src/Extra.php", "<?php\nclass Extra extends App\\C3 {}\n");

  for (TPoint point : {ptPreparing, ptReadingFiles, ptDependencies, ptCounts, ptSummary}) {
    for (TFault fault : {ftKillServer, ftKillClient}) {
      SCOPED_TRACE(std::string(fault == ftKillServer ? "server" : "client") + " killed in " + PointName(point));
      const TChildEnd end = Child([&] { return Import(point, fault); });
      ASSERT_FALSE(end.TimedOut);
      if (fault == ftKillClient) {
        EXPECT_EQ(end.Signal, SIGKILL);
      } else {
        EXPECT_TRUE(end.Exited);
        EXPECT_EQ(end.Code, 1) << "the run reports \"Import stopped\"";
      }
      const TState after = Stored();  // starts the server again when it was killed
      EXPECT_EQ(after.SummaryExit, 0) << after.Summary;
      EXPECT_EQ(after.Summary, previous.Summary);
      EXPECT_EQ(after.Files, previous.Files);
      EXPECT_EQ(after.Completed, previous.Completed);
    }
  }
  // The next run recovers from whatever the faults left behind.
  const TRun next = Vintrel({"snapshot", FProject});
  ASSERT_EQ(next.ExitCode, 0) << next.Err;
  EXPECT_EQ(Stored().Files, "{\"n\":\"13\"}\n");
}

TEST_F(FaultInjectionTest, TwoRunsAtOnce) {
  ASSERT_EQ(Vintrel({"snapshot", FProject}).ExitCode, 0);
  Write("src/Extra.php", "<?php\nclass Extra {}\n");
  const pid_t first = StartPaused(ptReadingFiles);
  // The second run, from the command line, fails at once and touches nothing.
  const TRun second = Vintrel({"snapshot", FProject});
  EXPECT_EQ(second.ExitCode, 1);
  EXPECT_THAT(second.Err, HasSubstr("Another snapshot of this project is running (pid " + std::to_string(first) + ")"));
  EXPECT_EQ(second.Out, "");
  // The same lock keeps validation from reading while a run may swap the snapshot.
  const TRun validate = Vintrel({"validate", FProject});
  EXPECT_EQ(validate.ExitCode, 2);
  EXPECT_THAT(validate.Err,
              HasSubstr("Another snapshot of this project is running (pid " + std::to_string(first) + ")"));
  const TChildEnd end = ReleasePaused(first);
  EXPECT_EQ(end.Code, 0);
  EXPECT_EQ(Stored().Files, "{\"n\":\"13\"}\n");

  // A holder that was killed leaves no lock behind.
  const pid_t crashed = StartPaused(ptReadingFiles);
  kill(crashed, SIGKILL);
  std::erase(FChildren, crashed);
  waitpid(crashed, nullptr, 0);
  close(FRelease);
  const TRun after = Vintrel({"snapshot", FProject});
  EXPECT_EQ(after.ExitCode, 0) << after.Err;
  const TRun validated = Vintrel({"validate", FProject});
  EXPECT_NE(validated.ExitCode, 2) << validated.Err;
}

TEST_F(FaultInjectionTest, ServerStopDuringARunRefusesUnlessForced) {
  ASSERT_EQ(Vintrel({"snapshot", FProject}).ExitCode, 0);
  const TState previous = Stored();
  Write("src/Extra.php", "<?php\nclass Extra {}\n");
  const pid_t run = StartPaused(ptDependencies);
  const TRun refused = Vintrel({"server", "stop"});
  EXPECT_EQ(refused.ExitCode, 1);
  EXPECT_THAT(refused.Err, HasSubstr("is in use"));
  EXPECT_THAT(refused.Err, HasSubstr("--force"));
  EXPECT_TRUE(TPrivateServer(FConfig->ServerDir()).IsRunning());

  const TRun forced = Vintrel({"server", "stop", "--force"});
  EXPECT_EQ(forced.ExitCode, 0) << forced.Err;
  EXPECT_FALSE(TPrivateServer(FConfig->ServerDir()).IsRunning());
  const TChildEnd end = ReleasePaused(run);
  EXPECT_EQ(end.Code, 1) << "the run ends with \"Import stopped\"";
  const TState after = Stored();
  EXPECT_EQ(after.Summary, previous.Summary);
  EXPECT_EQ(after.Files, previous.Files);
}

/// Drops the capabilities that let root read any directory, so that a directory with mode 000
/// is unreadable to this process as it is to a user.
void DropReadOverride() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  if (syscall(SYS_capget, &header, data) != 0) return;
  for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
    data[cap / 32].effective &= ~(1u << (cap % 32));
    data[cap / 32].permitted &= ~(1u << (cap % 32));
  }
  syscall(SYS_capset, &header, data);
}

TEST_F(FaultInjectionTest, HostileFilesAreErrorsAndNothingHangs) {
  ASSERT_EQ(mkfifo((FProject + "/src/fifo.php").c_str(), 0644), 0);
  {
    std::ofstream big(FProject + "/src/big.php", std::ios::binary);
    big << "<?php\nclass Big {}\n";
    const std::string block(1 << 20, '/');
    for (int i = 0; i < 50; ++i) big << "//" << block << '\n';
  }
  Write("locked/a.php", "<?php\nclass Locked {}\n");
  ASSERT_EQ(chmod((FProject + "/locked").c_str(), 0), 0);
  FLocked.push_back(FProject + "/locked");
  const std::string deep = std::string(200, 'd') + "/" + std::string(90, 'f') + ".php";
  Write(deep, "<?php\nclass Deep {}\n");
  ASSERT_EQ(Vintrel({"create", FProject}).ExitCode, 0);

  const std::string errors = FConfig->Dir() + "/entry-errors.txt";
  const TChildEnd end = Child([&] {
    DropReadOverride();
    return Import(ptSummary, ftNone, -1, -1, errors);
  });
  ASSERT_FALSE(end.TimedOut) << "the run hung";
  ASSERT_EQ(end.Code, 0) << "the run finishes: \"Import ready\"";

  std::ifstream in(errors);
  const std::string reported((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_THAT(reported, HasSubstr("/locked: Directory not readable: Permission denied"));
  EXPECT_THAT(reported, HasSubstr("/" + deep + ": Path longer than 255 characters"));
  EXPECT_THAT(reported, HasSubstr("errors 4"));

  EXPECT_EQ(One("SELECT name, has_error, error_msg FROM file WHERE has_error = '1' ORDER BY name"),
            "{\"name\":\"/src/big.php\",\"has_error\":\"1\",\"error_msg\":\"File larger then 500kB\"}\n"
            "{\"name\":\"/src/fifo.php\",\"has_error\":\"1\",\"error_msg\":\"Not read: the file is a "
            "FIFO\"}\n");
  // The refused text is not stored; no row holds a cut (and so wrong) path.
  EXPECT_EQ(One("SELECT LENGTH(c.content) AS n FROM file_content c JOIN file f ON f.id = c.file_id "
                "WHERE f.name = '/src/big.php'"),
            "{\"n\":\"0\"}\n");
  EXPECT_EQ(One("SELECT COUNT(*) AS n FROM file WHERE name LIKE '/ddd%'"), "{\"n\":\"0\"}\n");
  EXPECT_EQ(One("SELECT COUNT(*) AS n FROM node WHERE name LIKE 'fff%'"), "{\"n\":\"0\"}\n");
  EXPECT_EQ(One("SELECT COUNT(*) AS n FROM dir WHERE name = '/locked'"), "{\"n\":\"1\"}\n");
  EXPECT_EQ(One("SELECT COUNT(*) AS n FROM file WHERE has_error = '0'"), "{\"n\":\"12\"}\n");
}

TEST_F(FaultInjectionTest, AValueOverTheServersPacketSizeIsAFileErrorNotTheEndOfTheRun) {
  // A server that takes less than the program's own (a server of the team, say) and a size
  // limit that lets a large file through to the database.
  std::ofstream(FConfig->ConfigFile(), std::ios::app) << "[analysis]\nmax_file_chars=30000000\n";
  ASSERT_EQ(Vintrel({"create", FProject}).ExitCode, 0);
  // 4 MB: the smallest default of the servers in use.
  const TRun set = Vintrel({"query", FProject, "SET GLOBAL max_allowed_packet = 4194304"});
  ASSERT_EQ(set.ExitCode, 0) << set.Err;
  auto writeLarge = [&](const std::string& name, int lines) {
    std::ofstream large(FProject + "/src/" + name, std::ios::binary);
    large << "<?php\nclass " << name.substr(0, name.find('.')) << " {}\n";
    const std::string line = "// " + std::string(1000, 'x') + '\n';
    for (int i = 0; i < lines; ++i) large << line;
  };
  writeLarge("large.php", 4000);
  // Two texts that fit one value each but not one statement together.
  writeLarge("mid1.php", 1600);
  writeLarge("mid2.php", 1600);
  const TChildEnd end = Child([&] { return Import(ptSummary, ftNone); });
  ASSERT_FALSE(end.TimedOut);
  EXPECT_EQ(end.Code, 0) << "the run finishes";
  EXPECT_EQ(One("SELECT name, error_msg FROM file WHERE has_error = '1'"),
            "{\"name\":\"/src/large.php\",\"error_msg\":\"File larger than the database server "
            "takes in one value (max_allowed_packet)\"}\n");
  EXPECT_EQ(One("SELECT COUNT(*) AS n FROM file WHERE has_error = '0'"), "{\"n\":\"14\"}\n");
}

}  // namespace
}  // namespace vintrel
