#include "validation/ValidateProject.h"

#include <exception>
#include <optional>
#include <utility>

#include "rules/CodeRuleStoreXML.h"
#include "rules/IgnoreList.h"
#include "rules/ValidationDataSets.h"
#include "snapshot/CodeDbData.h"
#include "snapshot/DataBaseOwner.h"
#include "snapshot/SnapshotImport.h"
#include "structure/DataSetNodeDef.h"
#include "structure/FileDefStructureValidator.h"
#include "structure/StructureXml.h"
#include "validation/StoredValidation.h"

namespace vintrel {

const char* const kDefinitionErrorsMessage = "Can't execute validation: the node config contains errors";

namespace {

/// Hands the run's events on as the project validation's own, and its stop request to the run.
class TRunEvents : public TOperationEvents {
 public:
  TRunEvents(TLongOperation& outer, TLongOperation& run) : FOuter(outer), FRun(run) {}
  void OnStart(const std::string& operation, int total) override { FOuter.Events().OnStart(operation, total); }
  void OnPhase(int phase, const std::string& name, int steps) override {
    PassStop();
    FOuter.Events().OnPhase(phase, name, steps);
    PassStop();
  }
  void OnProgress(const TOperationProgress& progress) override {
    PassStop();
    FOuter.Events().OnProgress(progress);
    PassStop();
  }
  void OnMessage(const TOperationMessage& message) override { FOuter.Events().OnMessage(message); }
  void OnComplete(const TOperationOutcome& outcome) override {
    Completed = true;
    FOuter.Events().OnComplete(outcome);
  }
  /// True once the run has told its end.
  bool Completed = false;

 private:
  void PassStop() {
    if (FOuter.StopRequested()) FRun.Stop();
  }
  TLongOperation& FOuter;
  TLongOperation& FRun;
};

}  // namespace

TValidateProject::TValidateProject(TCodeDbData& codeData, TRecordTable& results, TRecordTable* nodeValues,
                                   TValidateProjectSettings settings)
    : FCodeData(codeData),
      FResults(results),
      FNodeValues(nodeValues),
      FSettings(std::move(settings)),
      FDefs(std::make_unique<TDataSetNodeDef>()),
      FParams(std::make_unique<TDataSetNodeParam>()),
      FRules(std::make_unique<TDataSetValidationRule>()),
      FIgnore(std::make_unique<TDataSetIgnore>()) {
  if (FNodeValues == nullptr) {
    FOwnNodeValues = std::make_unique<TDataSetNodeValue>();
    FNodeValues = FOwnNodeValues.get();
  }
}

TValidateProject::~TValidateProject() = default;

void TValidateProject::Refuse(TValidateProjectResult& result, TValidateProjectStatus status, const std::string& error) {
  result.Status = status;
  result.Error = error;
  Events().OnStart("Validation", vpCompare + 1);
  Events().OnComplete(TOperationOutcome{false, error, 0});
}

bool TValidateProject::ReadProject(TValidateProjectResult& result) {
  const std::string storageDir = FSettings.ProjectDir + "/.code";
  if (std::string error = LoadStructure(storageDir, *FDefs, *FParams); !error.empty()) {
    Refuse(result, TValidateProjectStatus::ProjectFileError, error);
    return false;
  }
  // A project without node definitions (no structure.xml) is checked against the root alone,
  // which accepts every node, as a new project's structure does.
  if (FDefs->RecordCount() == 0) {
    SetDefaultStructure(*FDefs, *FParams);
    result.DefaultStructure = true;
  }
  if (std::string error = LoadIgnore(storageDir, *FIgnore); !error.empty()) {
    Refuse(result, TValidateProjectStatus::ProjectFileError, error);
    return false;
  }
  // The definitions are checked before anything else: with errors nothing is validated.
  if (FSettings.ValidateStructure) {
    TNodeDefStructureValidator definitionCheck(*FDefs, *FParams);
    if (!definitionCheck.Execute()) {
      result.DefinitionErrors = definitionCheck.ErrorLines();
      Refuse(result, TValidateProjectStatus::DefinitionErrors, kDefinitionErrorsMessage);
      return false;
    }
  }
  // The rule values (the defaults without coderules.xml): a value that is no whole number
  // stops here, before anything is checked.
  if (std::string error = TCodeRuleStoreXML().LoadProjectFile(*FRules, storageDir + "/coderules.xml"); !error.empty()) {
    Refuse(result, TValidateProjectStatus::ProjectFileError, error);
    return false;
  }
  return true;
}

void TValidateProject::Run(TValidateProjectResult& result) {
  TValidationRun run(FCodeData, *FRules, FResults, FSettings.ProjectDir);
  TRunEvents events(*this, run);
  run.SetEvents(&events);
  run.ValidateCode = FSettings.ValidateCode;
  run.Ignore = FIgnore.get();
  const TValidationRun::TStructureTables structure{*FDefs, *FParams, *FNodeValues};
  if (FSettings.ValidateStructure) run.Structure = &structure;
  const std::int64_t startTime = NowSeconds();
  // From the read of the snapshot to the store of the results no snapshot run may swap a new
  // one in or update it: the stored results belong to the snapshot they were made on. A
  // database that belongs to another folder (a copied project) is not this folder's snapshot.
  std::optional<TProjectDataBaseClaim> claim;
  try {
    claim.emplace(FCodeData.Context().DataBase, FCodeData.Context().DataBaseName, FSettings.ProjectDir, "validation");
    if (!claim->Held()) return Refuse(result, TValidateProjectStatus::Refused, claim->Error());
    // A stopped run or a snapshot of another program version is no complete snapshot.
    if (!FCodeData.HasValidDatabase())
      return Refuse(result, TValidateProjectStatus::NoSnapshot, "No complete snapshot: take a snapshot first");
    if (StopRequested()) run.Stop();
    if (!run.LoadTables()) {
      result.Status = TValidateProjectStatus::Stopped;
      return;
    }
  } catch (const std::exception& e) {
    // A load that failed has told its end; the server's refusal before it began has not.
    if (!events.Completed) return Refuse(result, TValidateProjectStatus::Failed, e.what());
    result.Status = TValidateProjectStatus::Failed;
    result.Error = e.what();
    return;
  }
  try {
    result.Run = run.Execute();
  } catch (const std::exception& e) {
    result.Status = TValidateProjectStatus::Failed;
    result.Error = e.what();
    return;
  }
  result.TemplateErrors = run.TemplateErrors();
  result.Status = result.Run.Success ? TValidateProjectStatus::Done : TValidateProjectStatus::Stopped;
  // Only a finished run replaces the stored results.
  if (result.Ok() && FSettings.StoreResults)
    result.StoreError = StoreValidationResults(FCodeData.Context().DataBase, FResults, FCodeData.Context().Version,
                                               FSettings.ProjectDir, startTime);
}

TValidateProjectResult TValidateProject::Execute() {
  TValidateProjectResult result;
  if (ReadProject(result)) Run(result);
  return result;
}

}  // namespace vintrel
