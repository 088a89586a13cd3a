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
#include "gui/app/FrmEditProject.h"
#include "browse/SummaryHtmlBuilder.h"
#include "snapshot/CodeDbData.h"
#include "snapshot/DataBase.h"
#include "gui/browse/FrmProjectData.h"
#include "gui/snapshot/FrmCodeDataLoader.h"
#include "gui/snapshot/FrmPHPCodeImportMain.h"
#include "gui/util/TavikWebBrowserHelper.h"

namespace vintrel::gui {

namespace {

// The application font as the page builder wants it: the pixel height, negative for a font
// sized in points.
THtmlFont ApplicationFont(const QWidget* widget) {
  const QFont font = QApplication::font();
  THtmlFont result;
  result.Name = StdStr(font.family());
  if (font.pixelSize() > 0) {
    result.Height = font.pixelSize();
  } else {
    const double dpi = widget != nullptr ? widget->logicalDpiY() : 96.0;
    result.Height = -static_cast<int>(std::lround(font.pointSizeF() * dpi / 72.0));
  }
  return result;
}

QWidget* EmptyPage(QWidget* parent, const QString& name) {
  auto* page = new QWidget(parent);
  page->setObjectName(name);
  return page;
}

}  // namespace

TFormProject::TFormProject(QWidget* owner, TAppData& AppData) : QWidget(owner), FAppData(AppData) {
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
  // The validation is not part of this version; its button stays disabled.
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
  PageControl->setCurrentIndex(0);
  layout->addWidget(PageControl, 1);

  FFormEditProject = new TFormEditProject(this);
  FFormEditProject->SetAppData(&FAppData);
  FCodeData = std::make_unique<TCodeDbData>(TCodeDbContext{*FAppData.FDataBase, std::string(), FAppData.FVersion});
  FFormCodeDataLoader = new TFormCodeDataLoader(this, *FCodeData, FAppData);
  FFormProjectData = new TFormProjectData(TabData, FAppData, *FCodeData, *FFormCodeDataLoader);
  auto* dataLayout = new QVBoxLayout(TabData);
  dataLayout->setContentsMargins(0, 0, 0, 0);
  dataLayout->addWidget(FFormProjectData);

  connect(ButtonProjectOptions, &QPushButton::clicked, this, &TFormProject::OnProjectOptions);
  connect(ButtonCreateSnapshot, &QPushButton::clicked, this, &TFormProject::OnCreateSnapshot);
  connect(ButtonUpdateSnapshot, &QPushButton::clicked, this, &TFormProject::OnUpdateSnapshot);
}

TFormProject::~TFormProject() {
  // The windows that use the registry go before it.
  delete FFormProjectData;
  delete FFormCodeDataLoader;
  delete FFormEditProject;
  FCodeData.reset();
}

void TFormProject::SetTabVisible(QWidget* Tab, bool Visible) {
  PageControl->setTabVisible(PageControl->indexOf(Tab), Visible);
}

void TFormProject::RefreshLabel() { LabelProject->setText("Project: " + QStr(FAppData.FProject->GetName())); }

bool TFormProject::LoadSnapshotTables() {
  const std::string error = FFormCodeDataLoader->ShowModal({"DataSetNode", "DataSetFile", "DataSetSummary"});
  if (!error.empty()) ShowMessage("Can't load the snapshot", QStr(error));
  return error.empty();
}

bool TFormProject::SetProject() {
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
  FCodeData->Context().DataBaseName = FAppData.FProject->GetDataBaseName();
  FCodeData->Clear();

  bool valid = false;
  try {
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
  ButtonUpdateSnapshot->setEnabled(!FEditing && valid);

  SetSummaryHtml();
  PageControl->setCurrentWidget(TabSummary);
  PageControl->show();
  return true;
}

void TFormProject::SetSummaryHtml() {
  try {
    FSummaryHtml = QStr(TSummaryHtmlBuilder(*FCodeData).Execute(ApplicationFont(this)));
  } catch (const std::exception& e) {
    FSummaryHtml = QStr(THtmlBuilder().Execute("Can't read the summary: " + THtmlBuilder::Escape(e.what()) + "<br>",
                                               ApplicationFont(this)));
  }
  TTavikWebBrowserHelper::LoadHtml(BrowserSummary, FSummaryHtml);
}

void TFormProject::OnEditModeChanged(bool Editing) {
  FEditing = Editing;
  ButtonProjectOptions->setEnabled(!Editing);
  ButtonCreateSnapshot->setEnabled(!Editing);
  // The validation is not available in this version.
  ButtonValidateSnapshot->setEnabled(false);
  bool valid = false;
  if (!Editing) {
    try {
      valid = FCodeData->HasValidDatabase();
    } catch (const std::exception&) {
      valid = false;
    }
  }
  ButtonUpdateSnapshot->setEnabled(!Editing && valid);
}

void TFormProject::OnProjectOptions() {
  FFormEditProject->ShowModal(false);
  try {
    if (FCodeData->HasValidDatabase()) {
      // Marks and figures together: a failure leaves both as they were.
      const std::string error = FCodeData->UpdateVendorMarksAndSummary(FAppData.FProject->VendorDirs);
      if (!error.empty()) ShowMessage("Can't update the snapshot", QStr(error));
      TDataSetBase& summary = FCodeData->DataSetSummary();
      FAppData.FDataBase->LoadDataSet(summary, "", "*");
    }
  } catch (const std::exception& e) {
    ShowMessage("Can't update the snapshot", QStr(e.what()));
  }
  SetSummaryHtml();
  RefreshLabel();
}

void TFormProject::OnCreateSnapshot() {
  if (RunImport)
    RunImport();
  else
    ShowImportWindow();
  // Finished, stopped or failed: the workspace shows the snapshot that is stored now, never
  // the figures it showed before the run.
  SetProject();
}

void TFormProject::OnUpdateSnapshot() { ShowMessage("Work in progress.."); }

}  // namespace vintrel::gui

namespace vintrel::gui {

bool TFormProject::ShowImportWindow() {
  TFormPHPCodeImportMain form(this, FAppData);
  return form.ShowModal() == QDialog::Accepted;
}

}  // namespace vintrel::gui
