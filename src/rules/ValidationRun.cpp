/*
 * Runs a validation of a project snapshot and marks results whose files no longer match it.
 * LoadTables comes first and loads the tables the checks read. Execute then empties the result
 * table and fills it from the optional structure part and the PHP code validator. It then marks
 * ignored results and walks every row, comparing each named file on disk with the digest stored in
 * the snapshot. Loader callbacks are passed on only when set.
 */
#include "rules/ValidationRun.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <set>

#include "rules/IgnoreList.h"
#include "rules/PHPCodeValidator.h"
#include "snapshot/CodeDataLoader.h"
#include "snapshot/CodeDbData.h"
#include "util/RecordTable.h"
#include "util/TavikFileHelper.h"

namespace vintrel {

TValidationRun::TValidationRun(TCodeDbData& codeData, TRecordTable& dataSetValidationRule,
                               TRecordTable& dataSetValidationResult, std::string projectDir)
    : FCodeData(codeData),
      FDataSetValidationRule(dataSetValidationRule),
      FDataSetValidationResult(dataSetValidationResult),
      FProjectDir(std::move(projectDir)) {}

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

void TValidationRun::LoadTables() {
  TCodeDataLoader loader(FCodeData);
  if (OnLoadStart) loader.OnStart = OnLoadStart;
  if (OnLoadProgress) loader.OnProgress = OnLoadProgress;
  // Without code validation only the file table is loaded; extra names are appended once each, so
  // a name already listed is not loaded twice.
  std::vector<std::string> names = ValidateCode ? CodeCheckDataSetNames() : std::vector<std::string>{"DataSetFile"};
  for (const std::string& name : ExtraDataSetNames)
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  loader.Execute(names);
}

TValidationRunResult TValidationRun::Execute() {
  TRecordTable& results = FDataSetValidationResult;
  // The filter is cleared before emptying so every old row goes, and so that later counts cover
  // all rows.
  results.SetFiltered(false);
  results.EmptyDataSet();

  // Structure results are written before code results, which fixes the run order that the reports
  // follow.
  if (StructurePart) StructurePart(results);
  if (ValidateCode) {
    TPHPCodeValidator validator(FCodeData, results, FDataSetValidationRule);
    validator.FOnStartEvent = OnStart;
    validator.FOnStartValidationEvent = OnStartValidation;
    validator.FOnProgressValidationEvent = OnProgressValidation;
    validator.Execute();
  }
  // Ignoring runs after both parts, so it applies to structure and code findings alike.
  if (Ignore) MarkIgnoredResults(results, *Ignore);

  TValidationRunResult outcome;
  results.SetFiltered(false);
  // ResultCount includes ignored rows; IgnoredCount is tallied separately in the loop.
  outcome.ResultCount = results.RecordCount();
  if (OnCompareStart) OnCompareStart(outcome.ResultCount);
  // Each file is read and hashed once, however many results it has.
  std::map<std::pair<std::string, std::int64_t>, std::string> statusOf;
  std::set<std::string> files;
  TField& fileName = results.FieldByName("file_name");
  TField& fileId = results.FieldByName("file_id");
  TField& fileStatus = results.FieldByName("file_status");
  TField& isIgnored = results.FieldByName("is_ignored");
  int index = 0;
  // Controls stay disabled while rows are edited; they are re-enabled before the cursor returns to
  // the first row.
  results.DisableControls();
  for (results.First(); !results.Eof(); results.Next()) {
    if (OnCompareProgress) OnCompareProgress(++index);
    const std::string name = fileName.AsString();
    const std::int64_t id = fileId.AsInteger();
    files.insert(name);
    if (isIgnored.AsBoolean()) ++outcome.IgnoredCount;
    auto known = statusOf.find({name, id});
    if (known == statusOf.end()) {
      std::string path = FProjectDir + name;
      struct stat st {};
      std::string status = "ok";
      // A structure finding names a node: a directory (as a node path from "/root" when it is
      // the parent of a missing node), a file, or a member below a file. A directory that is
      // there is no change; a member is compared through the file that holds it.
      bool directory = false;
      if (results.FieldByName("group_name").AsString() == "structure") {
        std::string nodePath = name;
        // A path under "/root" becomes relative to the project: "/root/src" turns into "/src" and
        // "/root" alone into "/".
        if (nodePath == "/root" || nodePath.rfind("/root/", 0) == 0) nodePath = nodePath.substr(5);
        if (nodePath.empty()) nodePath = "/";
        path = FProjectDir + nodePath;
        // Walks back from the whole path one "/" at a time. The first prefix that is a regular
        // file wins, and a directory is accepted only as the whole path. Example: for
        // "/src/a.php/A" the whole path fails stat, then "/src/a.php" is a file and gets compared.
        for (std::size_t end = nodePath.size(); end != std::string::npos && end > 0;
             end = nodePath.rfind('/', end - 1)) {
          const std::string prefix = FProjectDir + nodePath.substr(0, end);
          if (stat(prefix.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || end == nodePath.size())) {
            path = prefix;
            directory = S_ISDIR(st.st_mode);
            break;
          }
        }
        // The project root counts as a directory whatever the loop found.
        if (nodePath == "/") directory = true;
      }
      if (directory) {
        // nothing to compare
      } else if (name.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        // Reached for an empty name, a path that fails stat, or one that is not a regular file.
        status = "not found";
      } else if (const std::string stored = id > 0 ? FCodeData.GetFileMd5(id) : std::string(); stored.empty()) {
        // The snapshot keeps no digest of a file that is not PHP (a structure result of a
        // "doc" node): nothing to compare, which is no change.
      } else if (TTavikFileHelper::Md5File(path) != stored) {
        // Only a file with a stored digest different from its current content's digest is
        // "changed"; a file id of zero or less looks up no digest.
        status = "changed";
      }
      known = statusOf.emplace(std::make_pair(name, id), status).first;
    }
    // Only a status other than "ok" is written to the row and marks the snapshot out of sync; rows
    // sharing a file get the same status.
    if (known->second != "ok") {
      outcome.IsSnapshotOutOfSync = true;
      results.Edit();
      fileStatus.SetAsString(known->second);
      results.Post();
    }
  }
  results.EnableControls();
  results.First();
  // FileCount counts distinct names, those of ignored results included.
  outcome.FileCount = static_cast<int>(files.size());
  return outcome;
}

}  // namespace vintrel
