/*
 * Loads the snapshot tables the checks need, then fills the result table with the node structure
 * validation and the PHP code checks, marks the ignored results, and compares each result's file
 * with the project's file on disk. Begin and Finish bracket a run: LoadTables and Execute both
 * call Begin, FStarted lets only the first raise OnStart, and Finish raises OnComplete and clears
 * it. A stop is read at phase boundaries and at progress events. CompareResultFiles is also
 * callable alone, and works out each distinct file status only once through ResultFileStatus.
 */
#include "validation/ValidationRun.h"

#include <sys/stat.h>

#include <algorithm>
#include <exception>
#include <map>
#include <set>

#include "rules/IgnoreList.h"
#include "rules/PHPCodeRuleData.h"
#include "rules/PHPCodeValidator.h"
#include "snapshot/CodeDataLoader.h"
#include "snapshot/CodeDbData.h"
#include "structure/DataSetNodeDef.h"
#include "structure/FileStructureValidator.h"
#include "util/RecordTable.h"
#include "util/TavikFileHelper.h"
#include "util/Utf8.h"

namespace vintrel {

TValidationRun::TValidationRun(TCodeDbData& codeData, TRecordTable& dataSetValidationRule,
                               TRecordTable& dataSetValidationResult, std::string projectDir)
    : FCodeData(codeData),
      FDataSetValidationRule(dataSetValidationRule),
      FDataSetValidationResult(dataSetValidationResult),
      FProjectDir(std::move(projectDir)) {}

// Built once on first use and returned by reference: the 21 tables, DataSetFile among them, that
// the code checks read.
const std::vector<std::string>& TValidationRun::CodeCheckDataSetNames() {
  static const std::vector<std::string> names = {
      "DataSetFile",          "DataSetNameSpace",    "DataSetNameSpaceUsage", "DataSetConst",
      "DataSetEnum",          "DataSetClass",        "DataSetInterface",      "DataSetTrait",
      "DataSetProperty",      "DataSetMethod",       "DataSetArgument",       "DataSetVarUsage",
      "DataSetString",        "DataSetObjectCreate", "DataSetIfCondition",    "DataSetTernaryOperator",
      "DataSetFunctionCall",  "DataSetMethodCall",   "DataSetErrorHandling",  "DataSetReturnStatement",
      "DataSetLoopCondition",
  };
  return names;
}

std::string ValidationRunPhaseName(TValidationRunPhase phase) {
  switch (phase) {
    case vpLoadTables:
      return "Loading tables";
    case vpStructure:
      return "Structure";
    case vpCodeChecks:
      return "Code checks";
    case vpCompare:
      return "Comparing result files";
  }
  // Reached only for a value outside the enum, which gets an empty name.
  return {};
}

namespace {

/// Ends the code checks from inside one of their events when a stop was asked for.
struct TCodeChecksStopped {};

/// Hands the load's progress on as the run's own, and the run's stop request to the load.
class TLoadEvents : public TOperationEvents {
 public:
  // Only progress is passed on. The stop is checked after each progress event, so it reaches the
  // load no sooner than its next report.
  TLoadEvents(TOperationEvents& runEvents, TLongOperation& run, TLongOperation& load)
      : FRunEvents(runEvents), FRun(run), FLoad(load) {}
  void OnProgress(const TOperationProgress& progress) override {
    FRunEvents.OnProgress(progress);
    if (FRun.StopRequested()) FLoad.Stop();
  }

 private:
  TOperationEvents& FRunEvents;
  TLongOperation& FRun;
  TLongOperation& FLoad;
};

}  // namespace

void TValidationRun::Begin() {
  // After a successful LoadTables no Finish has run, so the Begin in Execute does nothing and the
  // elapsed time counts from the load.
  if (FStarted) return;
  FStarted = true;
  FStartTime = std::chrono::steady_clock::now();
  Events().OnStart("Validation", vpCompare + 1);
}

bool TValidationRun::Phase(TValidationRunPhase phase, int steps) {
  Events().OnPhase(phase, ValidationRunPhaseName(phase), steps);
  return StopRequested();
}

void TValidationRun::Finish(bool success, const std::string& message) {
  // Elapsed time since the Begin that opened this run. Clearing FStarted lets a later LoadTables
  // or Execute raise OnStart again.
  const auto elapsed = std::chrono::steady_clock::now() - FStartTime;
  Events().OnComplete(
      TOperationOutcome{success, message, std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()});
  FStarted = false;
}

bool TValidationRun::LoadTables() {
  Begin();
  // Example: ValidateCode false with Structure set gives DataSetFile, DataSetNode, DataSetDpc.
  // That is 3 steps, because DataSetFile is not added twice.
  std::vector<std::string> names = ValidateCode ? CodeCheckDataSetNames() : std::vector<std::string>{"DataSetFile"};
  if (Structure)
    for (const char* name : {"DataSetNode", "DataSetFile", "DataSetDpc"})
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  // A stop before any table is read still raises OnComplete, so the caller always hears the end.
  if (Phase(vpLoadTables, static_cast<int>(names.size()))) {
    Finish(false, {});
    return false;
  }
  TCodeDataLoader loader(FCodeData);
  TLoadEvents loadEvents(Events(), *this, loader);
  loader.SetEvents(&loadEvents);
  // OnComplete comes before the rethrow, so a caller catching the error knows the run has already
  // told its end.
  try {
    if (loader.Execute(names)) return true;
  } catch (const std::exception& e) {
    Finish(false, e.what());
    throw;
  }
  // The loader returned false, which follows a stop passed on by TLoadEvents.
  Finish(false, {});
  return false;
}

void TValidationRun::RunStructure(TRecordTable& results) {
  TNodeStructureValidator structure(FCodeData, results, FCodeData.DataSetDpc(), Structure->Values, Structure->Params,
                                    Structure->Defs, FCodeData.DataSetNode());
  TOperationProgress progress;
  // Both callbacks update one progress record, so each event carries both the total and the
  // current level.
  structure.FOnStartEvent = [&](int max) {
    progress.Total = max;
    Events().OnProgress(progress);
  };
  structure.FOnProgressEvent = [&](int position) {
    progress.Position = position;
    Events().OnProgress(progress);
  };
  structure.Execute();
  FTemplateErrors = structure.TemplateErrors();
}

void TValidationRun::RunCodeChecks(TRecordTable& results) {
  TPHPCodeValidator validator(FCodeData, results, FDataSetValidationRule);
  TOperationProgress progress;
  // The rule count is only stored here; the first event comes with the first rule.
  validator.FOnStartEvent = [&](int ruleCount) { progress.Total = ruleCount; };
  validator.FOnStartValidationEvent = [&](const std::string& groupName, const std::string& ruleName, int recordCount,
                                          int ruleNumber) {
    const TCodeRuleSet* set = validator.CodeRuleSpec().GetRuleSet(groupName);
    const TCodeRule* rule = validator.CodeRuleSpec().GetRule(groupName, ruleName);
    progress.Position = ruleNumber;
    // Falls back to "?" when the rule catalogue has no such set or rule.
    progress.Item = set != nullptr && rule != nullptr ? set->Text + ": " + rule->Text : std::string("?");
    progress.ItemPosition = 0;
    progress.ItemTotal = recordCount;
    Events().OnProgress(progress);
    // Throwing is the only way out of validator.Execute from inside its callback; Execute catches
    // this type and reads the stop itself.
    if (StopRequested()) throw TCodeChecksStopped();
  };
  validator.FOnProgressValidationEvent = [&](int recNo) {
    progress.ItemPosition = recNo;
    Events().OnProgress(progress);
    if (StopRequested()) throw TCodeChecksStopped();
  };
  validator.Execute();
}

TValidationRunResult TValidationRun::Execute() {
  Begin();
  TRecordTable& results = FDataSetValidationResult;
  // The filter is switched off before emptying, so the table is handled as a whole.
  results.SetFiltered(false);
  results.EmptyDataSet();
  TValidationRunResult outcome;
  try {
    FTemplateErrors.clear();
    // Phase raises OnPhase and then reports a stop, so a stop asked for earlier still announces
    // the phase but skips the part.
    if (Structure && !Phase(vpStructure, 0)) RunStructure(results);
    if (ValidateCode && !StopRequested() && !Phase(vpCodeChecks, 0)) {
      try {
        RunCodeChecks(results);
      } catch (const TCodeChecksStopped&) {
        // the stop is read below
      }
    }
    // A stopped run leaves every result unmarked, and its IgnoredCount is set only if the
    // comparison runs.
    if (!StopRequested() && Ignore) MarkIgnoredResults(results, *Ignore);
    results.SetFiltered(false);
    outcome.ResultCount = results.RecordCount();
    // Short-circuit order: a stop skips the comparison and leaves Success false. The compare phase
    // gets one step per result.
    outcome.Success = !StopRequested() && !Phase(vpCompare, outcome.ResultCount) && CompareFiles(results, outcome);
  } catch (const std::exception& e) {
    // OnComplete with the reason comes first; the exception then reaches the caller unchanged.
    Finish(false, e.what());
    throw;
  }
  Finish(outcome.Success, {});
  return outcome;
}

bool TValidationRun::CompareFiles(TRecordTable& results, TValidationRunResult& outcome) {
  return CompareResultFiles(FCodeData, results, FProjectDir, outcome, [this](const TOperationProgress& progress) {
    Events().OnProgress(progress);
    return !StopRequested();
  });
}

namespace {

/// How the file of a result is now: "ok", "changed" or "not found".
std::string ResultFileStatus(TCodeDbData& codeData, const std::string& projectDir, TRecordTable& results,
                             const std::string& name, std::int64_t id) {
  // The result's file name is appended straight to the project root.
  std::string path = projectDir + FileNameBytes(name);
  struct stat st {};
  // A structure finding names a node: a directory (as a node path from "/root" when it is
  // the parent of a missing node), a file, or a member below a file. A directory that is
  // there is no change; a member is compared through the file that holds it.
  bool directory = false;
  if (results.FieldByName("group_name").AsString() == "structure") {
    std::string nodePath = name;
    // Strips the five characters of "/root". Example: "/root/src/a" becomes "/src/a", and "/root"
    // becomes empty, then "/".
    if (nodePath == "/root" || nodePath.rfind("/root/", 0) == 0) nodePath = nodePath.substr(5);
    if (nodePath.empty()) nodePath.push_back('/');
    path = projectDir;
    path += FileNameBytes(nodePath);
    // Walks back one '/' at a time, taking the first prefix that is a regular file, or the full
    // path if it exists in any form. Example: "/src/a.php/Foo/bar" stops at the file "/src/a.php".
    // For "/src/missing" the directory "/src" is passed over, so the stat below reports "not
    // found".
    for (std::size_t end = nodePath.size(); end != std::string::npos && end > 0; end = nodePath.rfind('/', end - 1)) {
      const std::string prefix = projectDir + FileNameBytes(nodePath.substr(0, end));
      if (stat(prefix.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || end == nodePath.size())) {
        path = prefix;
        directory = S_ISDIR(st.st_mode);
        break;
      }
    }
    // The project root is always a directory, so it is always "ok".
    if (nodePath == "/") directory = true;
  }
  if (directory) return "ok";  // nothing to compare
  // An empty name never matches a file.
  if (name.empty() || stat(path.c_str(), &st) != 0) return "not found";
  // A result of a file row the snapshot no longer holds was made before an update that
  // analysed the file again (or removed it): the file changed since.
  if (id > 0 && codeData.GetFileName(id).empty()) return "changed";
  const std::string stored = id > 0 ? codeData.GetFileMd5(id) : std::string();
  // The snapshot keeps no digest of a file that is not PHP (a structure result of a "doc"
  // node) nor of one it did not read (a FIFO, a link out of the project): nothing to compare,
  // which is no change.
  if (stored.empty()) return "ok";
  // Something other than a regular file at the path, such as a directory, counts as a change even
  // when a digest is stored.
  if (!S_ISREG(st.st_mode) || TTavikFileHelper::Md5File(path) != stored) return "changed";
  return "ok";
}

}  // namespace

bool CompareResultFiles(TCodeDbData& codeData, TRecordTable& results, const std::string& projectDir,
                        TValidationRunResult& outcome,
                        const std::function<bool(const TOperationProgress&)>& onProgress) {
  // Each file is read and hashed once, however many results it has.
  std::map<std::pair<std::string, std::int64_t>, std::string> statusOf;
  std::set<std::string> files;
  results.SetFiltered(false);
  outcome.ResultCount = results.RecordCount();
  outcome.IgnoredCount = 0;
  outcome.IsSnapshotOutOfSync = false;
  TField& fileName = results.FieldByName("file_name");
  TField& fileId = results.FieldByName("file_id");
  TField& fileStatus = results.FieldByName("file_status");
  TField& fileExists = results.FieldByName("file_exists");
  TField& isIgnored = results.FieldByName("is_ignored");
  TOperationProgress progress;
  progress.Total = outcome.ResultCount;
  bool stopped = false;
  // The table is returned to its first row afterwards.
  results.DisableControls();
  for (results.First(); !results.Eof(); results.Next()) {
    // Counted before the callback, so the first report shows Position 1. On a stop, that row is
    // left out of IgnoredCount and FileCount.
    ++progress.Position;
    if (onProgress && !onProgress(progress)) {
      stopped = true;
      break;
    }
    const std::string name = fileName.AsString();
    const std::int64_t id = fileId.AsInteger();
    files.insert(name);
    if (isIgnored.AsBoolean()) ++outcome.IgnoredCount;
    auto known = statusOf.find({name, id});
    if (known == statusOf.end())
      known =
          statusOf.emplace(std::make_pair(name, id), ResultFileStatus(codeData, projectDir, results, name, id)).first;
    const bool exists = known->second != "not found";
    if (known->second != "ok") outcome.IsSnapshotOutOfSync = true;
    // Rows are written only when a value differs or file_exists is null, so a repeated comparison
    // leaves unchanged rows untouched.
    if (known->second != fileStatus.AsString() || exists != fileExists.AsBoolean() || fileExists.IsNull()) {
      results.Edit();
      fileStatus.SetAsString(known->second);
      fileExists.SetAsBoolean(exists);
      results.Post();
    }
  }
  results.EnableControls();
  results.First();
  // Distinct names, including an empty one, of the rows visited.
  outcome.FileCount = static_cast<int>(files.size());
  return !stopped;
}

}  // namespace vintrel
