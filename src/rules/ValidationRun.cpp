#include "rules/ValidationRun.h"

#include <sys/stat.h>

#include <map>
#include <set>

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
      "DataSetFile",          "DataSetNameSpace",     "DataSetNameSpaceUsage", "DataSetConst",
      "DataSetEnum",          "DataSetClass",         "DataSetInterface",      "DataSetTrait",
      "DataSetProperty",      "DataSetMethod",        "DataSetArgument",       "DataSetVarUsage",
      "DataSetString",        "DataSetObjectCreate",  "DataSetIfCondition",    "DataSetTernaryOperator",
      "DataSetFunctionCall",  "DataSetMethodCall",    "DataSetErrorHandling",  "DataSetReturnStatement",
      "DataSetLoopCondition",
  };
  return names;
}

void TValidationRun::LoadTables() {
  TCodeDataLoader loader(FCodeData);
  if (OnLoadStart) loader.OnStart = OnLoadStart;
  if (OnLoadProgress) loader.OnProgress = OnLoadProgress;
  loader.Execute(CodeCheckDataSetNames());
}

TValidationRunResult TValidationRun::Execute() {
  TRecordTable& results = FDataSetValidationResult;
  results.SetFiltered(false);
  results.EmptyDataSet();

  {
    TPHPCodeValidator validator(FCodeData, results, FDataSetValidationRule);
    validator.FOnStartEvent = OnStart;
    validator.FOnStartValidationEvent = OnStartValidation;
    validator.FOnProgressValidationEvent = OnProgressValidation;
    validator.Execute();
  }

  // Ignore marking joins here with the ignore list.

  TValidationRunResult outcome;
  results.SetFiltered(false);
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
  results.DisableControls();
  for (results.First(); !results.Eof(); results.Next()) {
    if (OnCompareProgress) OnCompareProgress(++index);
    const std::string name = fileName.AsString();
    const std::int64_t id = fileId.AsInteger();
    files.insert(name);
    if (isIgnored.AsBoolean()) ++outcome.IgnoredCount;
    auto known = statusOf.find({name, id});
    if (known == statusOf.end()) {
      const std::string path = FProjectDir + name;
      struct stat st {};
      std::string status = "ok";
      if (name.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        status = "not found";
      } else if (TTavikFileHelper::Md5File(path) != FCodeData.GetFileMd5(id)) {
        status = "changed";
      }
      known = statusOf.emplace(std::make_pair(name, id), status).first;
    }
    if (known->second != "ok") {
      outcome.IsSnapshotOutOfSync = true;
      results.Edit();
      fileStatus.SetAsString(known->second);
      results.Post();
    }
  }
  results.EnableControls();
  results.First();
  outcome.FileCount = static_cast<int>(files.size());
  return outcome;
}

}  // namespace vintrel
