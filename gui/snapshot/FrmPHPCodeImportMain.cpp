#include "snapshot/FrmPHPCodeImportMain.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <exception>

#include "app/AppConfig.h"
#include "app/AppData.h"
#include "app/AppDialogs.h"
#include "app/AppProjects.h"
#include "snapshot/CodeDbData.h"
#include "snapshot/DataBase.h"
#include "snapshot/SnapshotImport.h"

namespace vintrel::gui {

namespace {

QLabel* LinePanel(QWidget* parent, const QString& name) {
  auto* panel = new QLabel(parent);
  panel->setObjectName(name);
  panel->setFrameShape(QFrame::StyledPanel);
  panel->setFrameShadow(QFrame::Sunken);
  panel->setTextFormat(Qt::PlainText);
  panel->setMinimumHeight(22);
  return panel;
}

QProgressBar* Bar(QWidget* parent, const QString& name) {
  auto* bar = new QProgressBar(parent);
  bar->setObjectName(name);
  bar->setTextVisible(false);
  bar->setRange(0, 1);
  return bar;
}

}  // namespace

TFormPHPCodeImportMain::TFormPHPCodeImportMain(QWidget* owner, TAppData& AppData)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      FAppData(AppData) {
  setObjectName("FormPHPCodeImportMain");
  setWindowTitle("Import");
  setMinimumWidth(560);
  auto* layout = new QVBoxLayout(this);

  GroupFind = new QGroupBox("Find PHP files in directory  ", this);
  auto* find = new QVBoxLayout(GroupFind);
  PanelFind = LinePanel(GroupFind, "PanelFind");
  find->addWidget(PanelFind);
  layout->addWidget(GroupFind);

  GroupRead = new QGroupBox(" Read and parse PHP files  ", this);
  auto* read = new QVBoxLayout(GroupRead);
  read->addWidget(new QLabel("Overall file progress", GroupRead));
  ProgressBarFiles = Bar(GroupRead, "ProgressBarFiles");
  read->addWidget(ProgressBarFiles);
  PanelFileName = LinePanel(GroupRead, "PanelFileName");
  read->addWidget(PanelFileName);
  layout->addWidget(GroupRead);

  GroupDependencies = new QGroupBox(" Dependencies ", this);
  auto* dpc = new QVBoxLayout(GroupDependencies);
  ProgressBarDpc = Bar(GroupDependencies, "ProgressBarDpc");
  ProgressBarDpcCount = Bar(GroupDependencies, "ProgressBarDpcCount");
  dpc->addWidget(ProgressBarDpc);
  dpc->addWidget(ProgressBarDpcCount);
  layout->addWidget(GroupDependencies);

  LabelErrors = new QLabel(this);
  LabelErrors->setObjectName("LabelErrors");
  layout->addWidget(LabelErrors);

  auto* buttons = new QHBoxLayout();
  ButtonStart = new QPushButton("Start", this);
  ButtonStart->setObjectName("ButtonStart");
  ButtonStop = new QPushButton("Stop", this);
  ButtonStop->setObjectName("ButtonStop");
  ButtonClose = new QPushButton("Close", this);
  ButtonClose->setObjectName("ButtonClose");
  for (QPushButton* b : {ButtonStart, ButtonStop, ButtonClose}) b->setAutoDefault(false);
  buttons->addWidget(ButtonStart);
  buttons->addWidget(ButtonStop);
  buttons->addStretch();
  buttons->addWidget(ButtonClose);
  layout->addLayout(buttons);

  FCodeData = std::make_unique<TCodeDbData>(
      TCodeDbContext{*FAppData.FDataBase, std::string(), FAppData.FVersion});

  connect(ButtonStart, &QPushButton::clicked, this, &TFormPHPCodeImportMain::Start);
  connect(ButtonStop, &QPushButton::clicked, this, &TFormPHPCodeImportMain::StopClick);
  connect(ButtonClose, &QPushButton::clicked, this, &TFormPHPCodeImportMain::reject);
  Reset();
}

TFormPHPCodeImportMain::~TFormPHPCodeImportMain() = default;

int TFormPHPCodeImportMain::ShowModal() {
  LabelErrors->clear();
  Reset();
  return exec();
}

void TFormPHPCodeImportMain::SetBoldGroup(QGroupBox* Group) {
  for (QGroupBox* g : {GroupFind, GroupRead, GroupDependencies}) {
    QFont font = g->font();
    font.setBold(g == Group);
    g->setFont(font);
    // The children keep the normal font.
    for (QWidget* child : g->findChildren<QWidget*>()) {
      QFont normal = child->font();
      normal.setBold(false);
      child->setFont(normal);
    }
  }
}

void TFormPHPCodeImportMain::Reset() {
  if (FActive) FCodeData->Clear();
  FProjectDir = FAppData.FProject->FDir;
  setWindowTitle(QStr(FAppData.FProject->GetName()));
  PanelFind->clear();
  PanelFileName->clear();
  for (QProgressBar* bar : {ProgressBarFiles, ProgressBarDpc, ProgressBarDpcCount}) {
    bar->setRange(0, 1);
    bar->setValue(0);
  }
  FImportReady = false;
  ButtonStart->setEnabled(true);
  ButtonStop->setEnabled(false);
  ButtonClose->setVisible(true);
  SetBoldGroup(nullptr);
  QCoreApplication::processEvents();
  FActive = false;
}

void TFormPHPCodeImportMain::AddErrorFile() {
  ++FErrorFileCount;
  LabelErrors->setText(" Number of files with import errors: " + QString::number(FErrorFileCount));
}

void TFormPHPCodeImportMain::ConnectEvents(TSnapshotImport& Import) {
  Import.OnPhase = [this](TSnapshotImportPhase phase) {
    switch (phase) {
      case ipPrepare:
        break;
      case ipFindFiles:
        SetBoldGroup(GroupFind);
        break;
      case ipReadFiles:
        FErrorFileCount = 0;
        SetBoldGroup(GroupRead);
        break;
      case ipDependencies:
        ProgressBarFiles->setValue(ProgressBarFiles->maximum());
        SetBoldGroup(GroupDependencies);
        break;
      case ipCounts:
        break;
      case ipSummary:
        PanelFileName->clear();
        break;
    }
    QCoreApplication::processEvents();
  };
  Import.OnMessage = [this](const std::string& text) {
    if (text == "Project directory not found") return;  // reported as the run's message
    PanelFind->setText(QStr(text));
  };
  Import.OnFileFound = [this](const std::string& path, bool& stop) {
    PanelFind->setText(QStr(path));
    QCoreApplication::processEvents();
    stop = FStop;
  };
  Import.OnFileProgress = [this](int index, int total, const std::string& name, bool& stop) {
    ProgressBarFiles->setRange(0, std::max(total, 1));
    ProgressBarFiles->setValue(index);
    PanelFileName->setText(" " + QStr(name));
    QCoreApplication::processEvents();
    if (FOnFileProgressHook) FOnFileProgressHook(index, total);
    stop = FStop;
  };
  Import.OnSkipFile = [this](const std::string&, const std::string&) { AddErrorFile(); };
  Import.OnFileNotFound = [this](const std::string&) { AddErrorFile(); };
  Import.OnEntryError = [this](const std::string&, const std::string&) { AddErrorFile(); };
  Import.OnDependencyStart = [this](int max) {
    ProgressBarDpc->setRange(0, std::max(max, 1));
    ProgressBarDpc->setValue(0);
  };
  Import.OnDependencyProgress = [this](int index, bool& stop) {
    ProgressBarDpc->setValue(index);
    stop = FStop;
  };
  Import.OnCountStart = [this](int max) {
    ProgressBarDpcCount->setRange(0, std::max(max, 1));
    ProgressBarDpcCount->setValue(0);
  };
  Import.OnCountProgress = [this](int index, bool& stop) {
    ProgressBarDpcCount->setValue(index);
    QCoreApplication::processEvents();
    stop = FStop;
  };
}

void TFormPHPCodeImportMain::Start() {
  if (FActive) return;
  TAppProject& project = *FAppData.FProject;
  FCodeData->Context().DataBaseName = project.GetDataBaseName();
  FCodeData->Context().Version = FAppData.FVersion;
  bool valid = false;
  try {
    // A missing project database is created here.
    valid = FCodeData->HasValidDatabase();
  } catch (const std::exception& e) {
    ShowMessage("Import stopped", QStr(e.what()));
    return;
  }
  if (valid && !Confirm("Continue?", "The active project data will be cleared.")) return;

  FErrorMessage.clear();
  FStop = false;
  FErrorFileCount = 0;
  LabelErrors->clear();
  FActive = true;
  ButtonStart->setEnabled(false);
  ButtonStop->setEnabled(true);
  ButtonClose->setVisible(false);

  TSnapshotImportSettings settings;
  settings.ProjectDir = FProjectDir;
  settings.VendorDirs = project.VendorDirs;
  settings.UseVendorSubdir = project.UseVendorSubdir;
  settings.MaxFileChars = static_cast<std::size_t>(FAppData.FConfig->FMaxFileChars);
  TSnapshotImport import(*FCodeData, settings);
  ConnectEvents(import);
  const TSnapshotImportResult result = import.Execute();
  FImportReady = result.Success;
  FErrorMessage = result.Message;
  Reset();

  if (result.Success) {
    // Seconds rounded to the nearest integer, ties to even.
    const double seconds = std::nearbyint(static_cast<double>(result.ElapsedMs) / 1000.0);
    QString info = "Time " + QString::number(static_cast<long long>(seconds)) + " seconds";
    // Entries no row holds are told here: the snapshot does not show them.
    for (const TSnapshotEntryError& entry : result.EntryErrors)
      info += "\n" + QStr(entry.Name) + ": " + QStr(entry.Message);
    ShowMessage("Import ready", info);
    FImportReady = true;
    done(QDialog::Accepted);
  } else {
    ShowMessage("Import stopped", QStr(FErrorMessage));
    done(QDialog::Rejected);
  }
}

void TFormPHPCodeImportMain::StopClick() {
  if (Confirm("Stop PHP code import?", "User clicked button \"Stop\".")) FStop = true;
}

void TFormPHPCodeImportMain::reject() {
  if (FActive) return;  // no closing during a run
  QDialog::reject();
}

void TFormPHPCodeImportMain::closeEvent(QCloseEvent* event) {
  if (FActive) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

}  // namespace vintrel::gui
