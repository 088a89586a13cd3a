// `vintrel validate DIR [--only structure|code] [--format text|json|csv|sarif] [--output FILE]`:
// validates the last complete snapshot of DIR: the node definitions are checked first
// (structure.xml), then the node structure validation and the code checks with the project's
// rule values (coderules.xml; the defaults when the project has no such file) fill one result
// list, the ignore list (ignore.xml) marks its entries, and the result files are compared with
// the project. The results of a finished run are stored with the snapshot, where the window
// shows them. Exit 0 when no finding is left, 1 when there are findings, 2 for bad usage or a
// failure (message on stderr). On a terminal the current part, rule and rows done show on one
// updating line of stderr.
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <ostream>
#include <sstream>

#include "CmdProjectOpen.h"
#include "CmdProjectSupport.h"
#include "CmdSnapshotSupport.h"
#include "Commands.h"
#include "app/AppConfig.h"
#include "app/AppData.h"
#include "app/AppProjectOps.h"
#include "app/AppProjects.h"
#include "rules/PHPCodeRuleData.h"
#include "rules/ValidationDataSets.h"
#include "rules/ValidationReport.h"
#include "snapshot/CodeDbData.h"
#include "db/DataBase.h"
#include "util/OperationEvents.h"
#include "validation/ValidateProject.h"

namespace vintrel::cli {

namespace {

constexpr const char* kCommand = "vintrel validate";
constexpr const char* kUsage =
    "usage: vintrel validate DIR [--only structure|code] [--format text|json|csv|sarif] [--output FILE]";

/// The one updating progress line on a terminal.
class TValidateProgress {
 public:
  explicit TValidateProgress(std::ostream& out, bool shown) : FOut(out), FShown(shown) {}
  ~TValidateProgress() { Clear(); }
  void Show(const std::string& text, bool always) {
    if (!FShown) return;
    const auto now = std::chrono::steady_clock::now();
    if (!always && now - FLast < std::chrono::milliseconds(100)) return;
    FLast = now;
    std::string line = text.size() > 78 ? text.substr(0, 75) + "..." : text;
    FOut << "\r\033[K" << line << std::flush;
    FDirty = true;
  }
  void Clear() {
    if (FDirty) FOut << "\r\033[K" << std::flush;
    FDirty = false;
  }

 private:
  std::ostream& FOut;
  bool FShown;
  bool FDirty = false;
  std::chrono::steady_clock::time_point FLast{};
};

/// The run's progress on the progress line: the tables loaded, each rule with the rows it
/// scanned, the result files compared.
class TValidateEvents : public TOperationEvents {
 public:
  explicit TValidateEvents(TValidateProgress& progress) : FProgress(progress) {}

  void OnPhase(int phase, const std::string&, int) override { FPhase = phase; }
  void OnProgress(const TOperationProgress& progress) override {
    const std::string step = std::to_string(progress.Position) + "/" + std::to_string(progress.Total);
    switch (FPhase) {
      case vpLoadTables:
        FProgress.Show("Loading " + progress.Item + " (" + step + ")", true);
        break;
      case vpStructure:
        FProgress.Show("Structure " + step, false);
        break;
      case vpCodeChecks:
        if (progress.ItemPosition == 0)
          FProgress.Show(step + " " + progress.Item, true);
        else
          FProgress.Show(step + " " + progress.Item + "  " + std::to_string(progress.ItemPosition) + "/" +
                             std::to_string(progress.ItemTotal),
                         false);
        break;
      case vpCompare:
        FProgress.Show("Comparing result files " + step, false);
        break;
      default:
        break;
    }
  }

 private:
  TValidateProgress& FProgress;
  int FPhase = vpLoadTables;
};

}  // namespace

int CmdValidate(const TGlobalOptions& options, const std::vector<std::string>& args, std::ostream& out,
                std::ostream& err) {
  std::string dirArg, format = "text", outputFile, only;
  bool haveOutput = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--only" && i + 1 < args.size()) {
      only = args[++i];
    } else if (arg.rfind("--only=", 0) == 0) {
      only = arg.substr(7);
    } else if ((arg == "--format" || arg == "--output") && i + 1 < args.size()) {
      if (arg == "--format")
        format = args[++i];
      else {
        outputFile = args[++i];
        haveOutput = true;
      }
    } else if (arg.rfind("--format=", 0) == 0) {
      format = arg.substr(9);
    } else if (arg.rfind("--output=", 0) == 0) {
      outputFile = arg.substr(9);
      haveOutput = true;
    } else if (!arg.empty() && arg[0] != '-' && dirArg.empty()) {
      dirArg = arg;
    } else {
      err << kCommand << ": " << kUsage << '\n';
      return 2;
    }
  }
  if (dirArg.empty() || (format != "text" && format != "json" && format != "csv" && format != "sarif") ||
      (haveOutput && outputFile.empty()) || (!only.empty() && only != "structure" && only != "code")) {
    err << kCommand << ": " << kUsage << '\n';
    return 2;
  }
  const std::string dir = ProjectDirArgument(dirArg);
  if (!TAppProject::IsProjectDir(dir)) {
    err << kCommand << ": " << NoProjectMessage(dir) << '\n';
    return kCannotReadProject;
  }

  TAppData appData(options.ConfigFile);
  if (!LoadConfiguration(appData, kCommand, err)) return 2;
  // project.xml names the database; the run reads the project's other files itself.
  TAppProject& project = *appData.FProject;
  project.FDir = dir;
  project.LoadProject();
  if (!appData.Connect()) {
    WriteProjectOpError(err, kCommand, TProjectOpResult{"Can't connect to server", appData.ConnectError()});
    return 2;
  }
  if (std::string error = UseProjectDataBase(appData); !error.empty()) {
    err << kCommand << ": " << error << '\n';
    return 2;
  }

  TCodeDbData codeData(TCodeDbContext{*appData.FDataBase, project.GetDataBaseName(), appData.FVersion});
  TDataSetValidationResult results;
  const bool terminal = &err == &std::cerr && isatty(STDERR_FILENO);
  TValidateProgress progress(err, terminal);
  TValidateEvents events(progress);
  TValidateProjectSettings settings;
  settings.ProjectDir = dir;
  settings.ValidateStructure = only != "code";
  settings.ValidateCode = only != "structure";
  TValidateProject validation(codeData, results, nullptr, settings);
  validation.SetEvents(&events);
  const TValidateProjectResult outcome = validation.Execute();
  progress.Clear();
  switch (outcome.Status) {
    case TValidateProjectStatus::Done:
    case TValidateProjectStatus::Stopped:
      break;
    case TValidateProjectStatus::NoSnapshot:
      err << kCommand << ": " << NoSnapshotMessage(dir) << '\n';
      return kCannotReadProject;
    default:
      err << kCommand << ": " << outcome.Error << '\n';
      for (const std::string& line : outcome.DefinitionErrors) err << "  " << line << '\n';
      return 2;
  }

  std::string text;
  if (format == "json")
    text = ValidationResultsAsJsonLines(results);
  else if (format == "csv")
    text = ValidationResultsAsCsv(results);
  else if (format == "sarif")
    text = ValidationResultsAsSarif(results, TCodeRuleSpec(), dir, appData.FVersion);
  else
    text = ValidationResultsAsText(results);
  if (haveOutput) {
    if (std::string error = WriteOutputFile(outputFile, text); !error.empty()) {
      err << kCommand << ": " << outputFile << ": " << error << '\n';
      return 2;
    }
  } else {
    out << text << std::flush;
  }
  for (const std::string& line : outcome.TemplateErrors)
    err << kCommand << ": a name template matched nothing because of an error: " << line << '\n';
  if (!outcome.StoreError.empty())
    err << kCommand
        << ": the results could not be stored with the snapshot (the stored ones stay): " << outcome.StoreError << '\n';
  if (outcome.Run.IsSnapshotOutOfSync)
    err << kCommand << ": findings lie in files that were changed or removed since the snapshot; take a new snapshot\n";
  return outcome.Run.ResultCount - outcome.Run.IgnoredCount > 0 ? 1 : 0;
}

}  // namespace vintrel::cli
