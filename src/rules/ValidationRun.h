#pragma once
// A whole validation run without a window, shared by the desktop dialog and the command line:
// the snapshot tables the checks read are loaded, the code checks fill the result table, then
// every result's file is compared with the project's file as it is now ("changed", "not found").
#include <functional>
#include <string>
#include <vector>

namespace vintrel {

class TCodeDbData;
class TDataSetIgnore;
class TRecordTable;

/// Outcome of a run.
struct TValidationRunResult {
  int ResultCount = 0;   ///< rows in the result table
  int IgnoredCount = 0;  ///< of them marked as ignored
  int FileCount = 0;     ///< different files among the results
  /// True when a result lies in a file that was changed or removed since the snapshot.
  bool IsSnapshotOutOfSync = false;
};

class TValidationRun {
 public:
  /// The snapshot store, the project's rule table, the result table and the project root.
  TValidationRun(TCodeDbData& codeData, TRecordTable& dataSetValidationRule, TRecordTable& dataSetValidationResult,
                 std::string projectDir);

  /// Loading the snapshot tables: their number, then each table by number and label.
  std::function<void(int count)> OnLoadStart;
  std::function<void(int number, const std::string& label)> OnLoadProgress;
  /// The code checks (see TPHPCodeValidatorBase).
  std::function<void(int ruleCount)> OnStart;
  std::function<void(const std::string& groupName, const std::string& ruleName, int recordCount, int ruleNumber)>
      OnStartValidation;
  std::function<void(int recNo)> OnProgressValidation;
  /// The comparison with the project files: the number of results, then each result done.
  std::function<void(int max)> OnCompareStart;
  std::function<void(int index)> OnCompareProgress;

  /// The parts of a run, in their order: the structure part (a caller's step that fills the
  /// emptied result table first, for the node structure validation, which lives above this
  /// layer), the code checks when `ValidateCode`, the marking of the results the ignore list
  /// names (`Ignore`, when set), then the comparison with the project files.
  std::function<void(TRecordTable& results)> StructurePart;
  bool ValidateCode = true;
  TDataSetIgnore* Ignore = nullptr;
  /// Tables to load besides those of the code checks (those of the structure part).
  std::vector<std::string> ExtraDataSetNames;

  /// The snapshot tables the code checks read.
  static const std::vector<std::string>& CodeCheckDataSetNames();

  /// Loads the snapshot tables the checks read that are not loaded yet. Database failures
  /// raise EDataBaseError.
  void LoadTables();
  /// Empties the result table, runs the parts, then compares the result files with the
  /// project. The tables must be loaded (LoadTables).
  TValidationRunResult Execute();

 private:
  TCodeDbData& FCodeData;
  TRecordTable& FDataSetValidationRule;
  TRecordTable& FDataSetValidationResult;
  std::string FProjectDir;
};

}  // namespace vintrel
