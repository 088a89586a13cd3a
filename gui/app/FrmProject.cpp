/*
 * Builds the project workspace and runs its life cycle around one TCodeDbData that the views
 * share. The constructor creates each tab and its view once, with no database name set. SetProject
 * then points the shared code data at the open project's database, loads its tables and stored
 * validation results, and shows or hides the tabs that need a snapshot; CloseProject empties them
 * again. The snapshot, options and validation buttons run modal windows or worker jobs, then
 * reload the tables so the views show what is stored now. KeepWorkspace and RestoreWorkspace carry
 * the open tab, by object name, and the Data tab's layout between sessions.
 */
#include "gui/app/FrmProject.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <cmath>
#include <exception>

#include "app/AppData.h"
#include "gui/app/AppDialogs.h"
#include "app/AppProjects.h"
#include "app/GridLayoutStore.h"
#include "gui/app/FrmEditProject.h"
#include "browse/SummaryHtmlBuilder.h"
#include "snapshot/CodeDbData.h"
#include "db/DataBase.h"
#include "gui/browse/FrmCodeFileViewer.h"
#include "gui/browse/FrmProjectData.h"
#include "gui/snapshot/FrmCodeDataLoader.h"
#include "gui/snapshot/FrmPHPCodeImportMain.h"
#include "gui/rules/FrmValidate.h"
#include "gui/rules/FrmValidateConfig.h"
#include "gui/rules/FrmValidateResult.h"
#include "gui/structure/FrmProjectStructure.h"
#include "gui/structure/FrmProjectStructureConfig.h"
#include "gui/util/TavikWebBrowserHelper.h"
#include "gui/util/WorkWindow.h"
#include "rules/CodeRuleStoreXML.h"
#include "rules/ValidationDataSets.h"
#include "structure/DataSetNodeDef.h"
#include "structure/FileDefStructureValidator.h"
#include "validation/StoredValidation.h"

namespace vintrel::gui {

namespace {

// The application font as the page builder wants it: the pixel height, negative for a font
// sized in points.
THtmlFont ApplicationFont(const QWidget* widget) {
  const QFont font = QApplication::font();
  THtmlFont result;
  result.Name = StdStr(font.family());
  // A font set in pixels passes its size on unchanged and positive.
  if (font.pixelSize() > 0) {
    result.Height = font.pixelSize();
  } else {
    // Without a widget, 96 dpi is assumed. For example, 10 pt at 96 dpi gives 10 * 96 / 72 =
    // 13.33, which rounds to 13 and is stored as -13.
    const double dpi = widget != nullptr ? widget->logicalDpiY() : 96.0;
    result.Height = -static_cast<int>(std::lround(font.pointSizeF() * dpi / 72.0));
  }
  return result;
}

QWidget* EmptyPage(QWidget* parent, const QString& name) {
  auto* page = new QWidget(parent);
  // The object name is what KeepWorkspace stores and what RestoreWorkspace looks up with
  // findChild, so every tab needs a distinct one.
  page->setObjectName(name);
  return page;
}

}  // namespace

// FAppData is kept by reference, so the application data must outlive this widget. The constructor
// dereferences FAppData.FDataBase and FAppData.FProject, so both must exist before it runs.
TFormProject::TFormProject(QWidget* owner, TAppData& appData) : QWidget(owner), FAppData(appData) {
  setObjectName("FormProject");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  auto* top = new QHBoxLayout();
  top->setContentsMargins(8, 6, 8, 2);
  LabelProject = new QLabel("Project: ", this);
  LabelProject->setObjectName("LabelProject");
  QFont bold = LabelProject->font();
  bold.setBold(true);
  LabelProject->setFont(bold);
  LabelProject->setTextFormat(Qt::PlainText);
  top->addWidget(LabelProject);
  top->addStretch();
  auto addButton = [this, top](const QString& caption, const QString& name) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    top->addWidget(button);
    return button;
  };
  ButtonProjectOptions = addButton("Project Options", "ButtonProjectOptions");
  ButtonCreateSnapshot = addButton("Create Snapshot", "ButtonCreateSnapshot");
  ButtonUpdateSnapshot = addButton("Update Snapshot", "ButtonUpdateSnapshot");
  ButtonValidateSnapshot = addButton("Validate Snapshot", "ButtonValidateSnapshot");
  // Stays off until SetProject finds a valid snapshot for the open project.
  ButtonValidateSnapshot->setEnabled(false);
  layout->addLayout(top);

  PageControl = new QTabWidget(this);
  PageControl->setObjectName("PageControl");
  TabSummary = EmptyPage(PageControl, "TabSummary");
  auto* summaryLayout = new QVBoxLayout(TabSummary);
  summaryLayout->setContentsMargins(0, 0, 0, 0);
  BrowserSummary = new QTextBrowser(TabSummary);
  BrowserSummary->setObjectName("BrowserSummary");
  summaryLayout->addWidget(BrowserSummary);
  TabData = EmptyPage(PageControl, "TabData");
  TabProjectStructure = EmptyPage(PageControl, "TabProjectStructure");
  TabStructureConfig = EmptyPage(PageControl, "TabStructureConfig");
  TabCodeRules = EmptyPage(PageControl, "TabCodeRules");
  TabValidationResult = EmptyPage(PageControl, "TabValidationResult");
  PageControl->addTab(TabSummary, "Summary");
  PageControl->addTab(TabData, "Data");
  PageControl->addTab(TabProjectStructure, "Project node structure");
  PageControl->addTab(TabStructureConfig, "Node Structure Config");
  PageControl->addTab(TabCodeRules, "Code Rules");
  PageControl->addTab(TabValidationResult, "Validation Result");
  // Summary is the first tab and the default one; SetProject and CloseProject also return to it.
  PageControl->setCurrentIndex(0);
  layout->addWidget(PageControl, 1);

  FFormEditProject = new TFormEditProject(this);
  FFormEditProject->SetAppData(&FAppData);
  // The context starts with an empty database name; SetProject fills in the project's name before
  // anything is read.
  FCodeData = std::make_unique<TCodeDbData>(TCodeDbContext{*FAppData.FDataBase, std::string(), FAppData.FVersion});
  FFormCodeDataLoader = new TFormCodeDataLoader(this, *FCodeData, FAppData);
  FFormProjectData = new TFormProjectData(TabData, FAppData, *FCodeData, *FFormCodeDataLoader);
  auto* dataLayout = new QVBoxLayout(TabData);
  dataLayout->setContentsMargins(0, 0, 0, 0);
  dataLayout->addWidget(FFormProjectData);
  FDataSetNodeValue = std::make_unique<TDataSetNodeValue>();
  FDataSetValidationResult = std::make_unique<TDataSetValidationResult>();
  // The code viewers show the findings of the last run on their lines.
  FFormProjectData->SetValidationResult(FDataSetValidationResult.get());
  // The result view and the code viewers share this one result table, so a validation run, a load
  // of stored results or an emptying shows up in both.
  FFormValidateResult = new TFormValidateResult(TabValidationResult, FAppData, *FCodeData, *FDataSetValidationResult);
  auto* resultLayout = new QVBoxLayout(TabValidationResult);
  resultLayout->setContentsMargins(0, 0, 0, 0);
  resultLayout->addWidget(FFormValidateResult);
  FFormValidate = new TFormValidate(this, FAppData);
  FFormProjectStructure = new TFormProjectStructure(TabProjectStructure, *FDataSetNodeValue, *FDataSetValidationResult,
                                                    FCodeData->DataSetNode(), *FCodeData, FAppData);
  auto* structureLayout = new QVBoxLayout(TabProjectStructure);
  structureLayout->setContentsMargins(0, 0, 0, 0);
  structureLayout->addWidget(FFormProjectStructure);
  // These editors work directly on the project's own node parameter and definition tables, not on
  // copies.
  FFormProjectStructureConfig = new TFormProjectStructureConfig(
      TabStructureConfig, *FAppData.FProject->FDataSetNodeParam, *FAppData.FProject->FDataSetNodeDef, FAppData);
  auto* configLayout = new QVBoxLayout(TabStructureConfig);
  configLayout->setContentsMargins(0, 0, 0, 0);
  configLayout->addWidget(FFormProjectStructureConfig);
  FFormValidateConfig = new TFormValidateConfig(TabCodeRules, *FCodeData, FAppData);
  // While rules are being edited, the project and snapshot buttons are disabled through
  // OnEditModeChanged.
  FFormValidateConfig->FOnChangeEditModeEvent = [this](bool editing) { OnEditModeChanged(editing); };
  auto* rulesLayout = new QVBoxLayout(TabCodeRules);
  rulesLayout->setContentsMargins(0, 0, 0, 0);
  rulesLayout->addWidget(FFormValidateConfig);

  connect(ButtonProjectOptions, &QPushButton::clicked, this, &TFormProject::OnProjectOptions);
  connect(ButtonCreateSnapshot, &QPushButton::clicked, this, &TFormProject::OnCreateSnapshot);
  connect(ButtonUpdateSnapshot, &QPushButton::clicked, this, &TFormProject::OnUpdateSnapshot);
  connect(ButtonValidateSnapshot, &QPushButton::clicked, this, &TFormProject::OnValidateSnapshot);
  // "Add To Config" of the result view changes the definitions: the editor shows them afresh.
  connect(PageControl, &QTabWidget::currentChanged, this, [this] {
    // The refresh is skipped while the editor is in edit mode, so that changes still being made
    // are not replaced by the stored definitions.
    if (PageControl->currentWidget() == TabStructureConfig && !FFormProjectStructureConfig->Editing())
      FFormProjectStructureConfig->Refresh();
  });
}

// Members are destroyed before the QWidget base deletes its children. Deleting the views here,
// while FCodeData and the data sets still exist, keeps them from outliving the tables they hold
// references to.
TFormProject::~TFormProject() {
  // The windows that use the registry go before it.
  delete FFormProjectStructureConfig;
  delete FFormProjectStructure;
  delete FFormValidateConfig;
  delete FFormValidate;
  delete FFormValidateResult;
  delete FFormProjectData;
  delete FFormCodeDataLoader;
  delete FFormEditProject;
  // The code data goes last, after every view that holds a reference to it.
  FCodeData.reset();
}

void TFormProject::SetTabVisible(QWidget* tab, bool visible) {
  // The tab page stays in the tab widget and keeps its index; it is only hidden, so indexOf keeps
  // finding it.
  PageControl->setTabVisible(PageControl->indexOf(tab), visible);
}

void TFormProject::RefreshLabel() { LabelProject->setText("Project: " + QStr(FAppData.FProject->GetName())); }

bool TFormProject::LoadSnapshotTables() {
  // The loader runs modally and returns an error text, which is empty on success. Only the node,
  // file and summary tables are loaded.
  const std::string error = FFormCodeDataLoader->ShowModal({"DataSetNode", "DataSetFile", "DataSetSummary"});
  if (!error.empty()) ShowMessage("Can't load the snapshot", QStr(error));
  // The structure view is refreshed even after a failed load, so it never shows tables left from
  // before.
  FFormProjectStructure->Refresh();
  return error.empty();
}

bool TFormProject::SetProject() {
  // The tabs stay hidden while the project loads. If LoadProject fails, they stay hidden and the
  // answer is false.
  PageControl->hide();
  SetTabVisible(TabValidationResult, false);
  SetTabVisible(TabProjectStructure, false);
  SetTabVisible(TabData, false);
  RefreshLabel();
  ButtonValidateSnapshot->setEnabled(false);

  const std::string error = FAppData.FProject->LoadProject();
  if (!error.empty()) {
    MessageBox(this, QStr(error));
    return false;
  }
  if (FAppData.FProject->FDataSetValidationRule->RecordCount() == 0) {
    // A project without coderules.xml is shown and checked with the defaults, as on the
    // command line.
    std::string ignored;
    // Any load error goes to a throwaway string; an empty rule table is then tolerated.
    TCodeRuleStoreXML().Load(*FAppData.FProject->FDataSetValidationRule,
                             FAppData.FProject->GetValidationConfigFileName(), ignored);
  }
  FCodeData->Context().DataBaseName = FAppData.FProject->GetDataBaseName();
  // Clearing after the name change drops the tables of the project shown before.
  FCodeData->Clear();

  bool valid = false;
  try {
    // A database that cannot be read counts as no snapshot after its message is shown, so
    // SetProject still finishes with the snapshot tabs hidden.
    valid = FCodeData->HasValidDatabase();
  } catch (const std::exception& e) {
    ShowMessage("Can't read the snapshot", QStr(e.what()));
  }
  if (valid) {
    LoadSnapshotTables();
    SetTabVisible(TabProjectStructure, true);
    SetTabVisible(TabData, true);
    FFormProjectData->ResetControls();
  }
  // The results of the last validation of this snapshot, kept in its database.
  ShowStoredResults(valid);
  // A rule edit in progress keeps Validate and Update disabled even when a snapshot exists.
  ButtonValidateSnapshot->setEnabled(!FEditing && valid);
  ButtonUpdateSnapshot->setEnabled(!FEditing && valid);

  FFormValidateConfig->Clear();
  FFormProjectStructureConfig->Refresh();
  SetSummaryHtml();
  PageControl->setCurrentWidget(TabSummary);
  PageControl->show();
  return true;
}

void TFormProject::CloseProject() {
  FFormProjectData->CloseProject();
  SetTabVisible(TabValidationResult, false);
  SetTabVisible(TabProjectStructure, false);
  SetTabVisible(TabData, false);
  ButtonValidateSnapshot->setEnabled(false);
  ButtonUpdateSnapshot->setEnabled(false);
  // The results are emptied along with the other tables, so the code viewers show no findings from
  // the project that was closed.
  FDataSetValidationResult->EmptyDataSet();
  FDataSetNodeValue->EmptyDataSet();
  FCodeData->Clear();
  // With no database name set, nothing reads the closed project's snapshot until SetProject sets a
  // new one.
  FCodeData->Context().DataBaseName.clear();
  PageControl->setCurrentWidget(TabSummary);
}

void TFormProject::KeepWorkspace(TWorkspaceLayout& workspace) const {
  const QWidget* tab = PageControl->currentWidget();
  // Stores the object name, for example "TabData", or an empty string when no tab is current.
  workspace.Tab = tab != nullptr ? StdStr(tab->objectName()) : std::string();
  // Only when the Data tab is visible does it hold a loaded snapshot, so only then is its layout
  // worth keeping.
  if (PageControl->isTabVisible(PageControl->indexOf(TabData))) FFormProjectData->KeepWorkspace(workspace);
}

void TFormProject::RestoreWorkspace(const TWorkspaceLayout& workspace) {
  if (PageControl->isTabVisible(PageControl->indexOf(TabData))) FFormProjectData->RestoreWorkspace(workspace);
  // An unknown name gives nullptr. A tab hidden for this project, such as the result tab when
  // there are no stored results, is also passed over, so the tab chosen by SetProject stays
  // current.
  QWidget* tab = PageControl->findChild<QWidget*>(QStr(workspace.Tab));
  const int index = tab != nullptr ? PageControl->indexOf(tab) : -1;
  if (index >= 0 && PageControl->isTabVisible(index)) PageControl->setCurrentIndex(index);
}

void TFormProject::SetSummaryHtml() {
  try {
    FSummaryHtml = QStr(TSummaryHtmlBuilder(*FCodeData).Execute(ApplicationFont(this)));
  } catch (const std::exception& e) {
    // The error text is escaped before it goes into the page, so the summary view always gets a
    // valid page, one that explains the failure.
    FSummaryHtml = QStr(THtmlBuilder().Execute("Can't read the summary: " + THtmlBuilder::Escape(e.what()) + "<br>",
                                               ApplicationFont(this)));
  }
  TTavikWebBrowserHelper::LoadHtml(BrowserSummary, FSummaryHtml);
}

void TFormProject::OnEditModeChanged(bool editing) {
  FEditing = editing;
  ButtonProjectOptions->setEnabled(!editing);
  ButtonCreateSnapshot->setEnabled(!editing);
  // When editing ends, Validate and Update are enabled again only if the snapshot can still be
  // read.
  const bool valid = !editing && HasValidSnapshot();
  ButtonValidateSnapshot->setEnabled(valid);
  ButtonUpdateSnapshot->setEnabled(valid);
}

void TFormProject::OnProjectOptions() {
  // The dialog's answer is not checked: the vendor marks and summary are recomputed after OK and
  // Cancel alike.
  FFormEditProject->ShowModal(false);
  // The vendor marks follow the options on a worker; the grids wait meanwhile.
  std::string error;
  const std::string failure = TFormWork(this).Run("Updating the vendor marks ...", [this, &error] {
    // Without a valid snapshot there is nothing to mark, and the worker finishes without an error.
    if (!FCodeData->HasValidDatabase()) return;
    // Marks and figures together: a failure leaves both as they were.
    error = FCodeData->UpdateVendorMarksAndSummary(FAppData.FProject->VendorDirs);
    // The summary table is read again from the database after the update, so the summary page
    // built below shows the new figures.
    LoadDataSet(*FAppData.FDataBase, FCodeData->DataSetSummary(), "", "*");
  });
  // There are two sources of errors: the error text from the update inside the worker, and the
  // text that Run itself returns. Each gets its own message.
  if (!error.empty()) ShowMessage("Can't update the snapshot", QStr(error));
  if (!failure.empty()) ShowMessage("Can't update the snapshot", QStr(failure));
  SetSummaryHtml();
  // The options dialog may have changed the project, so the label is rebuilt as well.
  RefreshLabel();
}

void TFormProject::OnCreateSnapshot() {
  // The test hook takes the place of the import window; in both cases the answer is ignored.
  if (RunImport)
    RunImport();
  else
    ShowImportWindow();
  // Finished, stopped or failed: the workspace shows the snapshot that is stored now, never
  // the figures it showed before the run.
  SetProject();
}

void TFormProject::OnUpdateSnapshot() {
  if (RunUpdate)
    RunUpdate();
  else
    ShowImportWindow(true);
  // As after "Create Snapshot": the workspace shows the snapshot stored now.
  SetProject();
}

void TFormProject::ShowStoredResults(bool validSnapshot) {
  TDataSetValidationResult& results = *FDataSetValidationResult;
  TStoredValidation stored;
  std::string error;
  if (validSnapshot) {
    TAppProject& project = *FAppData.FProject;
    error = TFormWork(this).Run("Loading the validation results ...",
                                [this, &project, &results, &stored] {
                                  // Runs on the worker. It fills the shared result table and
                                  // reports through stored whether results were found and their
                                  // counts; the ignore table, if there is one, is passed along.
                                  stored = LoadValidationResults(*FCodeData, results, project.FDir,
                                                                 project.FDataSetIgnore.get());
                                },
                                {&results, &FCodeData->DataSetFile()});
    if (!error.empty()) ShowMessage("Can't load the validation results", QStr(error));
  }
  // The tab is shown only when results were found and loaded without an error.
  SetTabVisible(TabValidationResult, stored.Found && error.empty());
  if (stored.Found && error.empty()) {
    // The second argument comes from StaleResultsText and is passed together with the snapshot's
    // out-of-sync flag.
    FFormValidateResult->Init(stored.Counts.IsSnapshotOutOfSync, StaleResultsText(stored));
    return;
  }
  // Without a snapshot, or without results of it, the code viewers show no findings either; the
  // hidden view is built afresh by the next run.
  const bool filtered = results.Filtered();
  results.SetFiltered(false);
  results.EmptyDataSet();
  results.SetFiltered(filtered);
}

bool TFormProject::HasValidSnapshot() {
  try {
    // An exception while reading counts as no valid snapshot, with no message, unlike SetProject,
    // which shows one.
    return FCodeData->HasValidDatabase();
  } catch (const std::exception&) {
    return false;
  }
}

void TFormProject::OnValidateSnapshot() {
  TAppProject& project = *FAppData.FProject;
  TNodeDefStructureValidator definitionCheck(*project.FDataSetNodeDef, *project.FDataSetNodeParam);
  // Validation needs a node configuration that passes the structure check; otherwise nothing runs
  // and the result tab keeps its state.
  if (!definitionCheck.Execute()) {
    MessageBox(this, "Can't execute validation: the node config contains errors");
    return;
  }
  // The snapshot of a database that belongs to another folder is not this folder's.
  if (!TFormPHPCodeImportMain::AskToUseThisFolder(FAppData)) return;
  // The result tab is hidden while the dialog runs, because the shared result table may change
  // during it.
  SetTabVisible(TabValidationResult, false);
  FFormValidate->SetData(FCodeData.get(), project.FDataSetValidationRule.get(), FDataSetValidationResult.get(),
                         &FCodeData->DataSetDpc(), FDataSetNodeValue.get(), project.FDataSetNodeParam.get(),
                         project.FDataSetNodeDef.get());
  // The run count is taken before the dialog opens; a higher count afterwards means a run was
  // started before the dialog was cancelled.
  const int runs = FFormValidate->RunCount();
  if (FFormValidate->ShowModal() != QDialog::Accepted) {
    // A stopped run leaves the tables as its worker had them: the grids show the snapshot again,
    // and the result view the stored results, which such a run never replaces.
    const bool valid = HasValidSnapshot();
    // The tables are reloaded only after a run that actually started, and only while the snapshot
    // can still be read; a cancel without any run changes nothing.
    if (FFormValidate->RunCount() != runs && valid) {
      LoadSnapshotTables();
      FFormProjectData->ResetControls();
    }
    ShowStoredResults(valid);
    return;
  }

  if (HasValidSnapshot()) {
    // The tables are reloaded after a successful run, since the run may have changed them.
    LoadSnapshotTables();
    ButtonValidateSnapshot->setEnabled(true);
  }
  FFormProjectData->ResetControls();
  FFormValidateConfig->Clear();
  SetSummaryHtml();
  PageControl->setCurrentWidget(TabSummary);
  PageControl->show();

  // Results from this run are shown with the dialog's out-of-sync flag and no stale-results text.
  FFormValidateResult->Init(FFormValidate->FIsSnapshotOutOfSync);
  // Init went to the first result.
  SetTabVisible(TabValidationResult, true);
  PageControl->setCurrentWidget(TabValidationResult);
}

}  // namespace vintrel::gui

namespace vintrel::gui {

// Each call builds a new import form on the stack, so no state is carried from one import to the
// next. When update is true, the form is in update mode, as "Update Snapshot" uses it.
bool TFormProject::ShowImportWindow(bool update) {
  TFormPHPCodeImportMain form(this, FAppData);
  form.SetUpdate(update);
  return form.ShowModal() == QDialog::Accepted;
}

}  // namespace vintrel::gui
