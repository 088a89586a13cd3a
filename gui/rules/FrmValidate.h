#pragma once
// The "Run validation" dialog: runs the validation of the open project (TValidateProject: the
// project's files, its last snapshot, the node structure validation and the code checks, the
// ignore list, the comparison of the result files with the project) on a worker thread. The run's events reach the
// dialog as queued calls; progress is state (the worker notes the latest values and asks for one update at a time).
// "Start" is disabled while a run goes on; closing the dialog then asks to stop it.
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "gui/util/RunDialog.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace vintrel {
class TAppData;
class TCodeDbData;
class TDataSetNodeDef;
class TRecordTable;
class TValidateProject;
struct TValidateProjectResult;
}  // namespace vintrel

namespace vintrel::gui {

class TValidateEvents;
struct TValidateProgress;

class TFormValidate : public TRunDialog {
  Q_OBJECT
 public:
  TFormValidate(QWidget* owner, TAppData& appData);
  ~TFormValidate() override;

  /// Stores the tables of a run and resets the dialog.
  void SetData(TCodeDbData* codeData, TRecordTable* dataSetValidationRule, TRecordTable* dataSetValidationResult,
               TRecordTable* dataSetDpc, TRecordTable* dataSetNodeValue, TRecordTable* dataSetNodeParam,
               TDataSetNodeDef* dataSetNodeDef);
  /// Shows the dialog modally; QDialog::Accepted when a run has finished.
  int ShowModal();
  /// Label empty, all bars at 0, "Start" enabled, group titles in the normal font.
  void Reset();
  /// "Start": runs the checked parts on a worker thread; the dialog closes with OK at the end.
  void Start();

  /// True when a result lies in a file that was changed or removed since the snapshot.
  bool FIsSnapshotOutOfSync = false;
  /// Why the results of the last finished run could not be stored with the snapshot (empty:
  /// they were).
  std::string StoreError;

  /// Called on the dialog's thread at every step of the code checks (step number), after the
  /// dialog shows it; the worker waits meanwhile, so tests and pictures can act at a known point.
  std::function<void(int ruleNumber)> OnRuleStepHook;

  QGroupBox* GroupBoxValidateStructure = nullptr;
  QCheckBox* CheckBoxValidateStructure = nullptr;
  QProgressBar* ProgressBarValidateStructure = nullptr;
  QGroupBox* GroupBoxValidate = nullptr;
  QCheckBox* CheckBoxValidateCode = nullptr;
  QProgressBar* ProgressBarRule = nullptr;
  QProgressBar* ProgressBarValidate = nullptr;
  QLabel* LabelRuleName = nullptr;
  QGroupBox* GroupBoxCheckInSync = nullptr;
  QProgressBar* ProgressBarCheckInSync = nullptr;
  QPushButton* ButtonStart = nullptr;

 private:
  friend class TValidateEvents;

  void SetBoldGroup(QGroupBox* group);
  void ShowPhase(int phase);
  void ShowProgress();
  void NoteProgress(const std::function<void(TValidateProgress&)>& change);
  void RunFinished(const TValidateProjectResult& result);
  void SetControlsOfTables(bool enabled);
  bool AskStop() override;

  TAppData& FAppData;
  TCodeDbData* FCodeData = nullptr;
  TRecordTable* FDataSetValidationRule = nullptr;
  TRecordTable* FDataSetValidationResult = nullptr;
  TRecordTable* FDataSetDpc = nullptr;
  TRecordTable* FDataSetNodeValue = nullptr;
  TRecordTable* FDataSetNodeParam = nullptr;
  TDataSetNodeDef* FDataSetNodeDef = nullptr;
  std::unique_ptr<TValidateProject> FRun;
  std::unique_ptr<TValidateEvents> FEvents;
  std::unique_ptr<TValidateProgress> FProgress;
  std::unique_ptr<TSuspendViews> FSuspendViews;
};

}  // namespace vintrel::gui
