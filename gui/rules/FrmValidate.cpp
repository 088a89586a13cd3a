/*
 * Runs project validation on a worker from a modal dialog and mirrors its progress in three group
 * boxes. Start suspends the bound views and disables the tables' controls, then builds a
 * TValidateProject with TValidateEvents as its event sink. It hands Execute to FWork together with
 * a finish callback and a stop callback. Phase changes reach the dialog through OnWindowThread,
 * while progress is written into TValidateProgress under its mutex and drawn later by
 * ShowProgress. RunFinished frees the run, re-enables the tables, resumes the views, and then
 * either reports the totals and accepts or reports the failure.
 */
#include "gui/rules/FrmValidate.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>

#include "app/AppData.h"
#include "app/AppProjects.h"
#include "browse/ValidationResultView.h"
#include "gui/app/AppDialogs.h"
#include "snapshot/CodeDbData.h"
#include "structure/DataSetNodeDef.h"
#include "structure/StructureXml.h"
#include "util/OperationEvents.h"
#include "validation/ValidateProject.h"

namespace vintrel::gui {

/// The latest progress of a run, noted by the worker and shown by the dialog; -1: unchanged.
struct TValidateProgress {
  // Guards every field below. The worker writes them through NoteProgress, and the dialog reads
  // them in ShowProgress.
  std::mutex Lock;
  // ShowProgress clears this each time it copies the values out.
  bool UpdateAsked = false;
  int StructureMax = -1, StructurePosition = -1;
  int RuleMax = -1, RuleNumber = -1;
  int RowMax = -1, RowPosition = -1;
  std::string RuleItem;
  // Set only when a new rule starts and cleared when read, so the label changes once per rule.
  bool HasRuleItem = false;
  int CompareMax = -1, ComparePosition = -1;
};

/// The run's events on the worker, handed to the dialog as queued calls or noted as progress.
class TValidateEvents : public TOperationEvents {
 public:
  explicit TValidateEvents(TFormValidate& form) : FForm(form) {}

  void OnPhase(int phase, const std::string&, int steps) override {
    // FPhase and FLastRule are written and read only by the worker's events, never by the dialog's
    // thread.
    FPhase = phase;
    // Reset so that the first progress of the next phase counts as a new rule.
    FLastRule = -1;
    FForm.OnWindowThread([this, phase, steps] {
      FForm.ShowPhase(phase);
      if (phase == vpCodeChecks) SetBar(FForm.ProgressBarRule, 0, steps);
      if (phase == vpCompare) SetBar(FForm.ProgressBarCheckInSync, 0, steps);
    });
  }

  void OnProgress(const TOperationProgress& progress) override {
    // Progress in any other phase, such as vpLoadTables, is dropped.
    if (FPhase == vpStructure)
      FForm.NoteProgress([&progress](TValidateProgress& p) {
        p.StructureMax = progress.Total;
        p.StructurePosition = progress.Position;
      });
    else if (FPhase == vpCodeChecks)
      CodeCheckProgress(progress);
    else if (FPhase == vpCompare)
      FForm.NoteProgress([&progress](TValidateProgress& p) {
        p.CompareMax = progress.Total;
        p.ComparePosition = progress.Position;
      });
  }

  /// Moves a bar to a position at once: the platform would otherwise animate towards it.
  static void SetBar(QProgressBar* bar, int position, int max) {
    // A negative max keeps the current range. A max of 0 becomes 0..1, so the bar shows empty
    // rather than Qt's busy indicator. Example: position 5 of 10 gives range 0..10 and values 5,
    // 4, 5.
    if (max >= 0) bar->setRange(0, std::max(max, 1));
    bar->setValue(position);
    if (position > 0) bar->setValue(position - 1);
    bar->setValue(position);
  }

 private:
  void CodeCheckProgress(const TOperationProgress& progress) {
    // Position is the rule's number. Events 3, 3, 4 mark a new rule at the first 3 and at the 4.
    const bool newRule = progress.Position != FLastRule;
    FLastRule = progress.Position;
    FForm.NoteProgress([&progress, newRule](TValidateProgress& p) {
      p.RuleMax = progress.Total;
      p.RuleNumber = progress.Position;
      if (newRule) {
        // A new rule restarts the row bar at 0 and replaces the label text.
        p.RowPosition = 0;
        p.RuleItem = progress.Item;
        p.HasRuleItem = true;
      }
      // An ItemTotal of 0 keeps the previous row maximum.
      if (progress.ItemTotal > 0) p.RowMax = progress.ItemTotal;
      p.RowPosition = progress.ItemPosition;
    });
    // The hook runs only when it is set and only on a new rule. ShowProgress runs first so the
    // bars show that rule before the hook is called.
    if (newRule && FForm.OnRuleStepHook) {
      const int number = progress.Position;
      FForm.OnWindowThread(
          [this, number] {
            FForm.ShowProgress();
            FForm.OnRuleStepHook(number);
          },
          true);
    }
  }

  TFormValidate& FForm;
  // Starting in vpLoadTables means progress that comes before the first OnPhase matches no branch.
  int FPhase = vpLoadTables;
  int FLastRule = -1;
};

namespace {

QProgressBar* Bar(QWidget* parent, const QString& name) {
  auto* bar = new QProgressBar(parent);
  bar->setObjectName(name);
  bar->setTextVisible(false);
  // The range 0..1 starts the bar empty rather than busy.
  bar->setRange(0, 1);
  return bar;
}

}  // namespace

TFormValidate::TFormValidate(QWidget* owner, TAppData& appData)
    : TRunDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      FAppData(appData) {
  setObjectName("FormValidate");
  setWindowTitle("Run validation");
  setMinimumWidth(520);
  auto* layout = new QVBoxLayout(this);

  GroupBoxValidateStructure = new QGroupBox(" Structure ", this);
  GroupBoxValidateStructure->setObjectName("GroupBoxValidateStructure");
  auto* structure = new QVBoxLayout(GroupBoxValidateStructure);
  CheckBoxValidateStructure = new QCheckBox("Validate Structure", GroupBoxValidateStructure);
  CheckBoxValidateStructure->setObjectName("CheckBoxValidateStructure");
  CheckBoxValidateStructure->setChecked(true);
  ProgressBarValidateStructure = Bar(GroupBoxValidateStructure, "ProgressBarValidateStructure");
  structure->addWidget(CheckBoxValidateStructure);
  structure->addWidget(ProgressBarValidateStructure);
  layout->addWidget(GroupBoxValidateStructure);

  GroupBoxValidate = new QGroupBox(" Code ", this);
  GroupBoxValidate->setObjectName("GroupBoxValidate");
  auto* code = new QVBoxLayout(GroupBoxValidate);
  CheckBoxValidateCode = new QCheckBox("Validate Code", GroupBoxValidate);
  CheckBoxValidateCode->setObjectName("CheckBoxValidateCode");
  CheckBoxValidateCode->setChecked(true);
  ProgressBarRule = Bar(GroupBoxValidate, "ProgressBarRule");
  ProgressBarValidate = Bar(GroupBoxValidate, "ProgressBarValidate");
  LabelRuleName = new QLabel(GroupBoxValidate);
  LabelRuleName->setObjectName("LabelRuleName");
  LabelRuleName->setTextFormat(Qt::PlainText);
  code->addWidget(CheckBoxValidateCode);
  code->addWidget(ProgressBarRule);
  code->addWidget(ProgressBarValidate);
  code->addWidget(LabelRuleName);
  layout->addWidget(GroupBoxValidate);

  GroupBoxCheckInSync = new QGroupBox("Check if snapshot errors are in files that are deleted or changed ", this);
  GroupBoxCheckInSync->setObjectName("GroupBoxCheckInSync");
  auto* sync = new QVBoxLayout(GroupBoxCheckInSync);
  ProgressBarCheckInSync = Bar(GroupBoxCheckInSync, "ProgressBarCheckInSync");
  sync->addWidget(ProgressBarCheckInSync);
  layout->addWidget(GroupBoxCheckInSync);

  auto* buttons = new QHBoxLayout();
  ButtonStart = new QPushButton("Start", this);
  ButtonStart->setObjectName("ButtonStart");
  // Without auto-default, Enter in the dialog does not press Start.
  ButtonStart->setAutoDefault(false);
  buttons->addWidget(ButtonStart);
  buttons->addStretch();
  layout->addLayout(buttons);

  connect(ButtonStart, &QPushButton::clicked, this, &TFormValidate::Start);
  // Reset also runs in SetData and at each Start, so a new run begins with empty bars.
  Reset();
}

TFormValidate::~TFormValidate() {
  // A dialog destroyed during a run (the program ends) stops it and waits for the worker.
  FWork.Abandon();
}

// The pointers are not owned. Start needs codeData and the result table set. SetControlsOfTables
// skips a null table, and RunFinished checks the definitions and parameters for null.
void TFormValidate::SetData(TCodeDbData* codeData, TRecordTable* dataSetValidationRule,
                            TRecordTable* dataSetValidationResult, TRecordTable* dataSetDpc,
                            TRecordTable* dataSetNodeValue, TRecordTable* dataSetNodeParam,
                            TDataSetNodeDef* dataSetNodeDef) {
  FCodeData = codeData;
  FDataSetValidationRule = dataSetValidationRule;
  FDataSetValidationResult = dataSetValidationResult;
  FDataSetDpc = dataSetDpc;
  FDataSetNodeValue = dataSetNodeValue;
  FDataSetNodeParam = dataSetNodeParam;
  FDataSetNodeDef = dataSetNodeDef;
  Reset();
}

int TFormValidate::ShowModal() {
  // The rule bar goes back to 0 while keeping its range.
  TValidateEvents::SetBar(ProgressBarRule, 0, -1);
  return exec();
}

void TFormValidate::Reset() {
  LabelRuleName->clear();
  for (QProgressBar* bar :
       {ProgressBarValidateStructure, ProgressBarRule, ProgressBarValidate, ProgressBarCheckInSync}) {
    bar->setRange(0, 1);
    bar->setValue(0);
  }
  ButtonStart->setEnabled(true);
  SetBoldGroup(nullptr);
}

// A null group leaves every title normal.
void TFormValidate::SetBoldGroup(QGroupBox* group) {
  for (QGroupBox* g : {GroupBoxValidateStructure, GroupBoxValidate, GroupBoxCheckInSync}) {
    QFont font = g->font();
    font.setBold(g == group);
    g->setFont(font);
    // The controls inside keep the normal font.
    for (QWidget* child : g->findChildren<QWidget*>()) {
      QFont normal = child->font();
      normal.setBold(false);
      child->setFont(normal);
    }
  }
}

void TFormValidate::ShowPhase(int phase) {
  // Any other phase leaves the bold title as it is.
  switch (phase) {
    case vpStructure:
      SetBoldGroup(GroupBoxValidateStructure);
      break;
    case vpCodeChecks:
      SetBoldGroup(GroupBoxValidate);
      break;
    case vpCompare:
      SetBoldGroup(GroupBoxCheckInSync);
      break;
    default:
      break;
  }
}

void TFormValidate::NoteProgress(const std::function<void(TValidateProgress&)>& change) {
  NoteProgressIn(*FProgress, change, [this] { ShowProgress(); });
}

void TFormValidate::ShowProgress() {
  // After RunFinished frees FProgress, a queued call that arrives late does nothing.
  if (!FProgress) return;
  int structureMax = 0, structurePosition = 0, ruleMax = 0, ruleNumber = 0, rowMax = 0, rowPosition = 0;
  int compareMax = 0, comparePosition = 0;
  std::string item;
  bool hasItem = false;
  {
    std::lock_guard<std::mutex> guard(FProgress->Lock);
    TValidateProgress& p = *FProgress;
    structureMax = p.StructureMax;
    structurePosition = p.StructurePosition;
    ruleMax = p.RuleMax;
    ruleNumber = p.RuleNumber;
    rowMax = p.RowMax;
    rowPosition = p.RowPosition;
    compareMax = p.CompareMax;
    comparePosition = p.ComparePosition;
    item = p.RuleItem;
    hasItem = p.HasRuleItem;
    p.HasRuleItem = false;
    p.UpdateAsked = false;
  }
  if (structurePosition >= 0) TValidateEvents::SetBar(ProgressBarValidateStructure, structurePosition, structureMax);
  if (ruleNumber >= 0) TValidateEvents::SetBar(ProgressBarRule, ruleNumber, ruleMax);
  if (rowPosition >= 0) TValidateEvents::SetBar(ProgressBarValidate, rowPosition, rowMax);
  if (comparePosition >= 0) TValidateEvents::SetBar(ProgressBarCheckInSync, comparePosition, compareMax);
  // The run names a step "<set label>: <rule label>", or "?" for a rule the catalogue lacks.
  if (hasItem) LabelRuleName->setText(QStr(item));
}

void TFormValidate::SetControlsOfTables(bool enabled) {
  // Bound views do not follow the tables while the worker fills and reads them.
  std::vector<TRecordTable*> tables = {FDataSetValidationResult, FDataSetDpc, FDataSetNodeValue};
  for (const char* name : {"DataSetNode", "DataSetFile", "DataSetSummary"})
    tables.push_back(&FCodeData->GetDataSet(name));
  for (const std::string& name : TValidationRun::CodeCheckDataSetNames())
    tables.push_back(&FCodeData->GetDataSet(name));
  std::sort(tables.begin(), tables.end());
  tables.erase(std::unique(tables.begin(), tables.end()), tables.end());
  for (TRecordTable* table : tables) {
    if (table == nullptr) continue;
    if (enabled)
      table->EnableControls();
    else
      table->DisableControls();
  }
}

void TFormValidate::Start() {
  // A second Start while a run is active, or a Start before SetData, is ignored.
  if (FActive || FCodeData == nullptr) return;
  const bool validateStructure = CheckBoxValidateStructure->isChecked();
  const bool validateCode = CheckBoxValidateCode->isChecked();
  if (!validateStructure && !validateCode) {
    ShowMessage("No validation option selected");
    return;
  }
  Reset();
  ButtonStart->setEnabled(false);
  FActive = true;
  FStop = false;
  FIsSnapshotOutOfSync = false;
  StoreError.clear();
  // The grids show nothing and read nothing while the worker fills and filters the tables.
  FSuspendViews = std::make_unique<TSuspendViews>();
  SetControlsOfTables(false);
  FDataSetValidationResult->SetFiltered(false);

  TValidateProjectSettings settings;
  settings.ProjectDir = FAppData.FProject->FDir;
  settings.ValidateStructure = validateStructure;
  settings.ValidateCode = validateCode;
  // Each run gets fresh progress with every field at -1.
  FProgress = std::make_unique<TValidateProgress>();
  FEvents = std::make_unique<TValidateEvents>(*this);
  FRun = std::make_unique<TValidateProject>(*FCodeData, *FDataSetValidationResult, FDataSetNodeValue, settings);
  FRun->SetEvents(FEvents.get());
  // The run on a worker; its end comes back as a queued call. The dialog's thread does not
  // touch the registry, the connection or the tables of the run meanwhile.
  auto result = std::make_shared<TValidateProjectResult>();
  FWork.Start([this, result] { *result = FRun->Execute(); },
              [this, result](const std::string& error) {
                // An exception's text marks the run Failed, even if Execute had filled the result
                // in part.
                if (!error.empty()) {
                  result->Status = TValidateProjectStatus::Failed;
                  result->Error = error;
                }
                RunFinished(*result);
              },
              [this] { FRun->Stop(); });
}

void TFormValidate::RunFinished(const TValidateProjectResult& result) {
  // Called first, while FProgress still exists, so the bars show the final values.
  ShowProgress();
  FRun.reset();
  FEvents.reset();
  FProgress.reset();
  FActive = false;
  FIsSnapshotOutOfSync = result.Run.IsSnapshotOutOfSync;
  StoreError = result.StoreError;
  SetBoldGroup(nullptr);
  // The tables are re-enabled before the views resume, so the resumed views read enabled tables.
  SetControlsOfTables(true);
  FSuspendViews.reset();
  // The run gave a project without definitions the root alone: the workspace's definitions
  // become that root too, so that "Add To Config" adds below it.
  if (result.DefaultStructure && FDataSetNodeDef != nullptr && FDataSetNodeParam != nullptr &&
      FDataSetNodeDef->IsEmpty())
    SetDefaultStructure(*FDataSetNodeDef, *FDataSetNodeParam);
  if (result.Ok()) {
    // What the run found, before the result tab shows it.
    TResultTotals totals;
    // Example: 12 results with 3 ignored give 9 findings.
    totals.Findings = result.Run.ResultCount - result.Run.IgnoredCount;
    totals.Ignored = result.Run.IgnoredCount;
    totals.Files = result.Run.FileCount;
    std::string info = ResultTotalsLine(totals);
    if (!result.StoreError.empty())
      info += "\n\nThe results could not be stored with the snapshot (the stored ones stay): " + result.StoreError;
    ShowMessage("Validation ready", QStr(info));
    done(QDialog::Accepted);
    return;
  }
  // On failure Start is enabled again. The dialog closes only when the user asked for the stop.
  ButtonStart->setEnabled(true);
  std::string info = result.Error;
  for (const std::string& line : result.DefinitionErrors) info += "\n" + line;
  ShowMessage("Validation stopped", QStr(info));
  if (FStop) done(QDialog::Rejected);
}

bool TFormValidate::AskStop() {
  if (!Confirm("Stop validation?", "The results found so far are not shown.")) return false;
  // FStop is set before FWork.Stop, so RunFinished closes the dialog as rejected when the run
  // ends.
  FStop = true;
  FWork.Stop();
  return true;
}

}  // namespace vintrel::gui
