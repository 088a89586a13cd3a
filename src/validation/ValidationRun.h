#pragma once
// The checks of a validation over a loaded snapshot: the snapshot tables the checks read are
// loaded, the node structure validation and the code checks fill the result table, the ignore
// list marks its entries, then every result's file is compared with the project's file as it is
// now ("changed", "not found"). TValidateProject (ValidateProject.h) runs it for a project.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "util/OperationEvents.h"

namespace vintrel {

class TCodeDbData;
class TDataSetIgnore;
class TDataSetNodeDef;
class TRecordTable;

/// Outcome of a run.
struct TValidationRunResult {
  int ResultCount = 0;   ///< rows in the result table
  int IgnoredCount = 0;  ///< of them marked as ignored
  int FileCount = 0;     ///< different files among the results
  /// True when a result lies in a file that was changed or removed since the snapshot.
  bool IsSnapshotOutOfSync = false;
  /// False when a stop ended the run before the comparison was done (the counts then cover
  /// what was done).
  bool Success = false;
};

/// Compares each result's file with the project's file as it is now: sets `file_status` ("ok",
/// "changed", "not found") and `file_exists` of every row (the filter is switched off) and
/// counts the results, the ignored ones and their files into `outcome`. A result whose file row
/// the snapshot no longer holds (an update analysed the file again, or removed it) lies in a
/// file changed since. `onProgress` hears of each result first and answers false to stop; the
/// answer is false when it stopped.
bool CompareResultFiles(TCodeDbData& codeData, TRecordTable& results, const std::string& projectDir,
                        TValidationRunResult& outcome,
                        const std::function<bool(const TOperationProgress&)>& onProgress = {});

/// The phases of a run, in order.
enum TValidationRunPhase { vpLoadTables, vpStructure, vpCodeChecks, vpCompare };

/// The name of a phase as the run reports it ("Code checks").
std::string ValidationRunPhaseName(TValidationRunPhase phase);

/// Reports through TOperationEvents. OnStart ("Validation", number of phases) comes with the
/// first of LoadTables and Execute, OnComplete once at the end of Execute (or of a load that
/// failed or was stopped). Phases (TValidationRunPhase) and their progress:
///  - vpLoadTables: Position of Total tables, Item = the table's label ("File");
///  - vpStructure: Position of Total levels of the node structure validation;
///  - vpCodeChecks: Position of Total steps (rules), Item = "<rule set>: <rule>" as the rule
///    catalogue names them, ItemPosition of ItemTotal = rows of the step's table scanned;
///  - vpCompare: Position of Total results compared.
/// Stop() is read at each progress event and phase end; a stopped Execute returns what it has
/// with Success false.
class TValidationRun : public TLongOperation {
 public:
  /// The snapshot store, the project's rule table, the result table and the project root.
  TValidationRun(TCodeDbData& codeData, TRecordTable& dataSetValidationRule, TRecordTable& dataSetValidationResult,
                 std::string projectDir);

  /// The node structure validation's tables: the project's definitions and name parameters, and
  /// the table that receives the values the names captured.
  struct TStructureTables {
    TDataSetNodeDef& Defs;
    TRecordTable& Params;
    TRecordTable& Values;
  };

  /// The parts of a run, in their order: the node structure validation when `Structure` is
  /// set, the code checks when `ValidateCode`, the marking of the results the ignore list names
  /// (`Ignore`, when set), then the comparison with the project files.
  const TStructureTables* Structure = nullptr;
  bool ValidateCode = true;
  TDataSetIgnore* Ignore = nullptr;

  /// Templates of the structure part whose matching stopped at a limit or whose pattern does
  /// not compile ("template: reason"), after Execute.
  const std::vector<std::string>& TemplateErrors() const { return FTemplateErrors; }

  /// The snapshot tables the code checks read.
  static const std::vector<std::string>& CodeCheckDataSetNames();

  /// Loads the snapshot tables the checks read that are not loaded yet; false after a stop.
  /// Database failures raise EDataBaseError.
  bool LoadTables();
  /// Empties the result table, runs the parts, then compares the result files with the
  /// project. The tables must be loaded (LoadTables).
  TValidationRunResult Execute();

 private:
  TCodeDbData& FCodeData;
  TRecordTable& FDataSetValidationRule;
  TRecordTable& FDataSetValidationResult;
  std::string FProjectDir;
  bool FStarted = false;
  std::chrono::steady_clock::time_point FStartTime{};

  /// Raises OnStart unless the run has started.
  void Begin();
  /// Raises OnPhase; true when a stop was asked for.
  bool Phase(TValidationRunPhase phase, int steps);
  /// Raises OnComplete.
  void Finish(bool success, const std::string& message);
  std::vector<std::string> FTemplateErrors;

  void RunStructure(TRecordTable& results);
  void RunCodeChecks(TRecordTable& results);
  /// Compares each result's file with the project's; false when stopped.
  bool CompareFiles(TRecordTable& results, TValidationRunResult& outcome);
};

}  // namespace vintrel
