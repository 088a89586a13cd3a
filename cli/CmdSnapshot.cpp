// `vintrel snapshot DIR [--update] [--stats] [--no-batch]`: takes a snapshot of DIR as "Create
// Snapshot" does, making DIR a project first when it has no .code directory (and saying so). An
// existing snapshot is replaced without asking: the user asked for this one. With --update only
// the PHP files that changed since the snapshot are analysed again ("Update Snapshot"); without
// a complete snapshot to update, a full one is taken, and the output says so.
//
// On a terminal one line shows the progress (phase, entries done of all, elapsed time, current
// file); on a pipe only the outcome is printed: "Import ready" and "Time N seconds", or (on
// stderr) "Import stopped" and the reason, then the number of files with import errors.
// Entries that no row can hold (unreadable directories, over-long paths) are told on stderr.
// Ctrl+C asks the import to stop (its Stop()), which it reads at its next progress event; a
// second one ends the program.
// --stats adds the figures of the run (rows written, time spent in the database);
// --no-batch writes one statement per row (for comparisons).
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <ostream>
#include <sstream>
#include <utility>
#include <vector>
#include <sys/stat.h>

#include "CmdProjectSupport.h"
#include "CmdSnapshotSupport.h"
#include "Commands.h"
#include "app/AppConfig.h"
#include "app/AppData.h"
#include "app/AppProjectOps.h"
#include "app/AppProjects.h"
#include "app/AppSnapshotSettings.h"
#include "snapshot/CodeDbData.h"
#include "db/DataBase.h"
#include "snapshot/DataBaseOwner.h"
#include "snapshot/SnapshotImport.h"
#include "util/OperationEvents.h"

namespace vintrel::cli {

namespace {

constexpr const char* kCommand = "vintrel snapshot";

/// The operation Ctrl+C stops, while one runs.
std::atomic<TLongOperation*> gRunning{nullptr};
static_assert(std::atomic<TLongOperation*>::is_always_lock_free, "read in a signal handler");

extern "C" void OnInterrupt(int) {
  if (TLongOperation* operation = gRunning.load()) operation->Stop();
}

/// SIGINT asks the import to stop while the object lives; the handler resets itself, so a
/// second Ctrl+C ends the program as usual.
class TInterruptScope {
 public:
  explicit TInterruptScope(TLongOperation& operation) {
    gRunning = &operation;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    FInstalled = sigaction(SIGINT, &action, &FPrevious) == 0;
  }
  ~TInterruptScope() {
    if (FInstalled) sigaction(SIGINT, &FPrevious, nullptr);
    gRunning = nullptr;
  }
  TInterruptScope(const TInterruptScope&) = delete;
  TInterruptScope& operator=(const TInterruptScope&) = delete;

 private:
  struct sigaction FPrevious {};
  bool FInstalled = false;
};

/// The one updating progress line of a terminal.
class TProgressLine {
 public:
  explicit TProgressLine(std::ostream& out) : FOut(out), FStart(std::chrono::steady_clock::now()) {}

  void Phase(const std::string& name) {
    FPhase = name;
    FDone = FTotal = 0;
    FName.clear();
    Show(true);
  }
  void Progress(int done, int total, const std::string& name) {
    FDone = done;
    FTotal = total;
    if (!name.empty()) FName = name;
    Show(false);
  }
  void Clear() {
    if (FShown) FOut << "\r\033[K" << std::flush;
    FShown = false;
  }

 private:
  void Show(bool always) {
    const auto now = std::chrono::steady_clock::now();
    if (!always && now - FLast < std::chrono::milliseconds(100)) return;
    FLast = now;
    const double seconds = std::chrono::duration<double>(now - FStart).count();
    std::ostringstream line;
    line.setf(std::ios::fixed);
    line.precision(1);
    line << FPhase;
    if (FTotal > 0) line << "  " << FDone << "/" << FTotal;
    line << "  " << seconds << " s";
    std::string text = line.str();
    if (!FName.empty()) {
      std::string name = FName;
      // Keep the line on one row of an 80-column terminal: the end of a long name.
      const std::size_t room = text.size() + 2 < 78 ? 78 - text.size() - 2 : 0;
      if (name.size() > room) name = "..." + name.substr(name.size() - room + std::min<std::size_t>(room, 3));
      text += "  " + name;
    }
    FOut << "\r\033[K" << text << std::flush;
    FShown = true;
  }

  std::ostream& FOut;
  std::chrono::steady_clock::time_point FStart;
  std::chrono::steady_clock::time_point FLast{};
  std::string FPhase;
  std::string FName;
  int FDone = 0;
  int FTotal = 0;
  bool FShown = false;
};

/// What the command shows of the run: the progress line on a terminal, entries that no row
/// holds on stderr at once (nothing in the snapshot shows them), and the seconds of each phase
/// for --stats.
class TSnapshotEvents : public TOperationEvents {
 public:
  TSnapshotEvents(std::ostream& out, std::ostream& err, bool terminal) : FLine(out), FErr(err), FTerminal(terminal) {}

  void OnPhase(int phase, const std::string& name, int) override {
    EndPhase();
    FPhase = phase;
    FPhaseSeconds.emplace_back(name, 0.0);
    if (FTerminal) FLine.Phase(name);
  }
  void OnProgress(const TOperationProgress& progress) override {
    if (FTerminal && (FPhase == ipReadFiles || FPhase == ipDependencies))
      FLine.Progress(progress.Position, progress.Total, progress.Item);
  }
  void OnMessage(const TOperationMessage& message) override {
    if (message.Code != imEntryError && message.Code != imFileNotFound) return;
    if (FTerminal) FLine.Clear();
    FErr << kCommand << ": " << message.Subject << ": " << message.Text << '\n';
  }
  void OnComplete(const TOperationOutcome&) override {
    EndPhase();
    FLine.Clear();
  }

  const std::vector<std::pair<std::string, double>>& PhaseSeconds() const { return FPhaseSeconds; }

 private:
  void EndPhase() {
    const auto now = std::chrono::steady_clock::now();
    if (!FPhaseSeconds.empty()) FPhaseSeconds.back().second = std::chrono::duration<double>(now - FPhaseStart).count();
    FPhaseStart = now;
  }

  TProgressLine FLine;
  std::ostream& FErr;
  bool FTerminal;
  int FPhase = ipPrepare;
  std::vector<std::pair<std::string, double>> FPhaseSeconds;
  std::chrono::steady_clock::time_point FPhaseStart = std::chrono::steady_clock::now();
};

bool IsDirectory(const std::string& dir) {
  struct stat st {};
  return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

int CmdSnapshot(const TGlobalOptions& options, const std::vector<std::string>& args, std::ostream& out,
                std::ostream& err) {
  std::string dirArg;
  bool stats = false, batch = true, update = false, usage = false;
  for (const std::string& a : args) {
    if (a == "--update")
      update = true;
    else if (a == "--stats")
      stats = true;
    else if (a == "--no-batch")
      batch = false;
    else if (dirArg.empty() && !a.empty())
      dirArg = a;
    else
      usage = true;
  }
  if (usage || dirArg.empty()) {
    err << kCommand << ": usage: vintrel snapshot DIR [--update] [--stats] [--no-batch]\n";
    return 2;
  }
  const std::string dir = ProjectDirArgument(dirArg);
  if (!IsDirectory(dir)) {
    err << kCommand << ": Directory not accessible. (" << dir << ")\n";
    return 2;
  }
  TAppData appData(options.ConfigFile);
  if (!LoadConfiguration(appData, kCommand, err)) return 2;

  if (!TAppProject::IsProjectDir(dir)) {
    const TProjectOpResult created = CreateProject(appData, dir);
    if (!created.Ok()) {
      WriteProjectOpError(err, kCommand, created, " (" + dir + ")");
      return 2;
    }
    out << "Created project " << appData.FProject->GetName() << " in " << dir << '\n';
  } else {
    const TProjectOpResult opened = OpenProject(appData, dir);
    if (!opened.Ok()) {
      WriteProjectOpError(err, kCommand, opened);
      return 1;
    }
  }
  if (std::string error = UseProjectDataBase(appData); !error.empty()) {
    err << kCommand << ": " << error << '\n';
    return 1;
  }

  TAppProject& project = *appData.FProject;
  TDataBase& db = *appData.FDataBase;
  TCodeDbData codeDbData(TCodeDbContext{db, project.GetDataBaseName(), appData.FVersion});
  TSnapshotImportSettings settings = ProjectSnapshotImportSettings(appData);
  settings.Batch = batch;
  settings.Update = update;
  TSnapshotImport import(codeDbData, settings);
  TSnapshotEvents events(out, err, &out == &std::cout && isatty(STDOUT_FILENO));
  import.SetEvents(&events);

  db.ResetStats();
  TSnapshotImportResult result;
  {
    TInterruptScope interruptScope(import);
    result = import.Execute();
  }

  if (result.Success) {
    out << "Import ready\n" << ElapsedTimeText(result.ElapsedMs) << '\n';
    if (result.FullSnapshot)
      out << result.FullSnapshotReason << ": took a full snapshot\n";
    else if (update)
      out << "Updated: " << result.ChangedFileCount << " new or changed, " << result.DeletedFileCount << " deleted, "
          << result.KeptFileCount << " unchanged PHP files\n";
    out << "Number of files with import errors: " << result.ErrorFileCount << '\n';
  } else {
    // A failure is no output of the command: it goes where failures go.
    err << "Import stopped\n";
    if (!result.Message.empty()) err << result.Message << '\n';
    err << "Number of files with import errors: " << result.ErrorFileCount << '\n';
  }
  if (stats) {
    const TDataBase::TStats& s = db.Stats();
    const double elapsed = static_cast<double>(result.ElapsedMs) / 1000.0;
    const double dbSeconds = static_cast<double>(s.Nanoseconds) / 1e9;
    std::ostringstream text;
    text.setf(std::ios::fixed);
    text.precision(3);
    text << "Entries: " << result.EntryCount << '\n'
         << "PHP files: " << result.PhpFileCount << '\n'
         << "Rows written: " << s.RowsInserted << '\n'
         << "Rows updated: " << s.RowsUpdated << '\n'
         << "Statements: " << s.Statements << '\n'
         << "Elapsed seconds: " << elapsed << '\n'
         << "Database seconds: " << dbSeconds << '\n';
    for (const auto& [phase, seconds] : events.PhaseSeconds()) text << "Phase " << phase << ": " << seconds << " s\n";
    text.precision(1);
    text << "Database share: " << (elapsed > 0 ? 100.0 * dbSeconds / elapsed : 0.0) << "%\n";
    out << text.str();
  }
  // The tables of a stopped run may still be going (TSnapshotImport): the command ends after them.
  TProjectDataBaseClaim::WaitForRelease();
  return result.Success ? 0 : 1;
}

}  // namespace vintrel::cli
