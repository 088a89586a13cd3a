#pragma once
// The validation of a project, the one operation behind the window's "Run validation" and
// `vintrel validate`: it reads the project's files (structure.xml, ignore.xml, coderules.xml)
// once, with their errors, gives a project without node definitions the root alone, refuses
// definitions with errors, takes the project and its database (TProjectDataBaseClaim) for the
// rest of the run, reads the last complete snapshot, runs the node structure validation and the
// code checks, marks the ignored findings and compares the result files with the project
// (TValidationRun), and stores the results of a finished run with the snapshot
// (StoredValidation.h). The callers only present the result.
#include <memory>
#include <string>
#include <vector>

#include "util/OperationEvents.h"
#include "validation/ValidationRun.h"

namespace vintrel {

class TCodeDbData;
class TDataSetIgnore;
class TDataSetNodeDef;
class TRecordTable;

/// What a validation is asked to do.
struct TValidateProjectSettings {
  /// The project root; its storage directory ".code" holds the files the run reads.
  std::string ProjectDir;
  bool ValidateStructure = true;
  bool ValidateCode = true;
  /// A finished run stores its results in the project database (StoredValidation.h).
  bool StoreResults = true;
};

/// How a validation ended.
enum class TValidateProjectStatus {
  Done,              ///< the checks ran; the findings are in the result table
  Stopped,           ///< a stop ended the run (the result table holds what was done)
  ProjectFileError,  ///< structure.xml, ignore.xml or coderules.xml can't be read (Error names it)
  DefinitionErrors,  ///< the node definitions have errors (DefinitionErrors lists them)
  Refused,           ///< another run holds the project or its database, or the database is another folder's
  NoSnapshot,        ///< no complete snapshot of this program version
  Failed,            ///< the server or the run failed (Error)
};

struct TValidateProjectResult {
  TValidateProjectStatus Status = TValidateProjectStatus::Failed;
  /// The message of every status but Done and Stopped.
  std::string Error;
  /// The faulty definitions as "node path: message" lines (DefinitionErrors).
  std::vector<std::string> DefinitionErrors;
  /// Templates whose matching stopped at a limit or whose pattern does not compile.
  std::vector<std::string> TemplateErrors;
  /// True when the project has no node definitions and was validated against the root alone.
  bool DefaultStructure = false;
  /// The counts of the findings (Done and Stopped).
  TValidationRunResult Run;
  /// Why the results of a finished run could not be stored (empty: stored, or not asked to be);
  /// the stored results of the run before are kept then.
  std::string StoreError;

  bool Ok() const { return Status == TValidateProjectStatus::Done; }
};

/// "Can't execute validation: the node config contains errors"
extern const char* const kDefinitionErrorsMessage;

/// Reports through TOperationEvents as TValidationRun does (phases TValidationRunPhase); a run
/// refused before the snapshot is read raises OnStart and OnComplete with the reason. Stop()
/// may come from any thread.
class TValidateProject : public TLongOperation {
 public:
  /// `codeData`: the snapshot store on the project's database (its context names it);
  /// `results`: the result table the run empties and fills; `nodeValues`: the table of the
  /// values the node names captured (null: the run keeps them to itself).
  TValidateProject(TCodeDbData& codeData, TRecordTable& results, TRecordTable* nodeValues,
                   TValidateProjectSettings settings);
  ~TValidateProject();

  TValidateProjectResult Execute();

  /// The project's files as the run read them (with the root alone when structure.xml holds no
  /// definitions).
  TDataSetNodeDef& NodeDefs() { return *FDefs; }
  TRecordTable& NodeParams() { return *FParams; }
  TRecordTable& Rules() { return *FRules; }
  TDataSetIgnore& Ignore() { return *FIgnore; }

 private:
  TCodeDbData& FCodeData;
  TRecordTable& FResults;
  TRecordTable* FNodeValues;
  TValidateProjectSettings FSettings;
  std::unique_ptr<TDataSetNodeDef> FDefs;
  std::unique_ptr<TRecordTable> FParams;
  std::unique_ptr<TRecordTable> FRules;
  std::unique_ptr<TDataSetIgnore> FIgnore;
  std::unique_ptr<TRecordTable> FOwnNodeValues;

  /// Reads the three files and checks the definitions; false (with the result set) on a fault.
  bool ReadProject(TValidateProjectResult& result);
  /// Takes the project, checks and loads the snapshot, runs the checks.
  void Run(TValidateProjectResult& result);
  /// A run that ends before the checks: OnStart, OnComplete with the reason.
  void Refuse(TValidateProjectResult& result, TValidateProjectStatus status, const std::string& error);
};

}  // namespace vintrel
