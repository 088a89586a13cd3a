// `vintrel validate DIR [--only structure|code] [--format text|json|csv|sarif] [--output FILE]`:
// validates the last complete snapshot of DIR: the node definitions are checked first
// (structure.xml), then the node structure validation and the code checks with the project's
// rule values (coderules.xml; the defaults when the project has no such file) fill one result
// list, the ignore list (ignore.xml) marks its entries, and the result files are compared with
// the project. Exit 0 when no finding is left, 1 when there are findings, 2 for bad usage or a
// failure (message on stderr). On a terminal the current part, rule and rows done show on one
// updating line of stderr.
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <ostream>
#include <sstream>

#include "CmdProjectSupport.h"
#include "CmdSnapshotSupport.h"
#include "Commands.h"
#include "app/AppData.h"
#include "app/AppProjectOps.h"
#include "app/AppProjects.h"
#include "rules/CodeRuleStoreXML.h"
#include "rules/PHPCodeValidatorBase.h"
#include "rules/ValidationDataSets.h"
#include "rules/ValidationReport.h"
#include "rules/ValidationRun.h"
#include "snapshot/CodeDbData.h"
#include "snapshot/DataBase.h"
#include "snapshot/DataBaseOwner.h"
#include "structure/DataSetNodeDef.h"
#include "structure/FileDefStructureValidator.h"
#include "structure/FileStructureValidator.h"
#include "structure/StructureXml.h"
#include "util/RecordFilter.h"
#include "util/OperationEvents.h"
#include "util/TavikFileHelper.h"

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
  const std::string noSnapshot = "No complete snapshot in " + dir + ": run vintrel snapshot " + dir + " first";
  if (!TAppProject::IsProjectDir(dir)) {
    err << kCommand << ": " << noSnapshot << '\n';
    return 2;
  }

  TAppData appData(options.ConfigFile);
  if (!LoadConfiguration(appData, kCommand, err)) return 2;
  const TProjectOpResult opened = OpenProject(appData, dir);
  if (!opened.Ok()) {
    WriteProjectOpError(err, kCommand, opened);
    return 2;
  }
  TAppProject& project = *appData.FProject;
  const bool validateStructure = only != "code";
  const bool validateCode = only != "structure";
  // The node structure and the ignore list: a file that does not parse stops here.
  if (std::string error = project.LoadStructure(); !error.empty()) {
    err << kCommand << ": " << error << '\n';
    return 2;
  }
  // A project without node definitions (no structure.xml) is checked against the root alone,
  // which accepts every node, as a new project's structure does.
  if (project.FDataSetNodeDef->RecordCount() == 0)
    SetDefaultStructure(*project.FDataSetNodeDef, *project.FDataSetNodeParam);
  {
    std::string ignoreError;
    project.LoadIgnore(ignoreError);
    if (!ignoreError.empty()) {
      err << kCommand << ": " << ignoreError << '\n';
      return 2;
    }
  }
  // The definitions are checked before anything else: with errors nothing is validated.
  if (validateStructure) {
    TNodeDefStructureValidator definitionCheck(*project.FDataSetNodeDef, *project.FDataSetNodeParam);
    if (!definitionCheck.Execute()) {
      err << kCommand << ": Can't execute validation: the node config contains errors\n";
      for (const std::string& line : definitionCheck.ErrorLines()) err << "  " << line << '\n';
      return 2;
    }
  }
  // The rule values: a value that is no whole number stops here, before anything is checked.
  std::string ruleError;
  project.LoadValidationConfig(ruleError);
  if (!ruleError.empty()) {
    err << kCommand << ": " << ruleError << '\n';
    return 2;
  }
  if (project.FDataSetValidationRule->RecordCount() == 0) {
    // A project without coderules.xml is checked with the defaults.
    std::string ignored;
    TCodeRuleStoreXML().Load(*project.FDataSetValidationRule, project.GetValidationConfigFileName(), ignored);
  }
  if (std::string error = UseProjectDataBase(appData); !error.empty()) {
    err << kCommand << ": " << error << '\n';
    return 2;
  }

  TCodeDbData codeData(TCodeDbContext{*appData.FDataBase, project.GetDataBaseName(), appData.FVersion});
  TDataSetValidationResult results;
  TDataSetNodeValue nodeValues;
  std::vector<std::string> templateErrors;
  TValidationRunResult outcome;
  // While the snapshot is read, no snapshot run may swap a new one in under it; a database
  // that belongs to another folder (a copied project) is not this folder's snapshot.
  auto projectLock =
      std::make_unique<TProjectDataBaseClaim>(*appData.FDataBase, project.GetDataBaseName(), dir, "validation");
  if (!projectLock->Held()) {
    err << kCommand << ": " << projectLock->Error() << '\n';
    return 2;
  }
  try {
    // A stopped run or a snapshot of another program version is no complete snapshot.
    if (!codeData.HasValidDatabase()) {
      err << kCommand << ": " << noSnapshot << '\n';
      return 2;
    }
    const bool terminal = &err == &std::cerr && isatty(STDERR_FILENO);
    TValidateProgress progress(err, terminal);
    TValidationRun run(codeData, *project.FDataSetValidationRule, results, dir);
    run.ValidateCode = validateCode;
    run.Ignore = project.FDataSetIgnore.get();
    if (validateStructure) {
      run.ExtraDataSetNames = {"DataSetNode", "DataSetFile", "DataSetDpc"};
      run.StructurePart = [&](TRecordTable& resultTable) {
        TNodeStructureValidator structure(codeData, resultTable, codeData.DataSetDpc(), nodeValues,
                                          *project.FDataSetNodeParam, *project.FDataSetNodeDef, codeData.DataSetNode());
        int levels = 0;
        structure.FOnStartEvent = [&](int max) { levels = max; };
        structure.FOnProgressEvent = [&](int position) {
          progress.Show("Structure " + std::to_string(position) + "/" + std::to_string(levels), false);
        };
        structure.Execute();
        templateErrors = structure.TemplateErrors();
      };
    }
    TValidateEvents events(progress);
    run.SetEvents(&events);
    run.LoadTables();
    projectLock.reset();
    outcome = run.Execute();
    progress.Clear();
  } catch (const EDataBaseError& e) {
    err << kCommand << ": " << e.what() << '\n';
    return 2;
  } catch (const std::exception& e) {
    err << kCommand << ": " << e.what() << '\n';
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
  for (const std::string& line : templateErrors)
    err << kCommand << ": a name template matched nothing because of an error: " << line << '\n';
  if (outcome.IsSnapshotOutOfSync)
    err << kCommand << ": findings lie in files that were changed or removed since the snapshot; take a new snapshot\n";
  return outcome.ResultCount - outcome.IgnoredCount > 0 ? 1 : 0;
}

}  // namespace vintrel::cli
