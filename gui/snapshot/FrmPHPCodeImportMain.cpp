/*
 * Runs a PHP code import into the project database on a worker thread, in a dialog with group
 * boxes for finding files, reading and parsing them and building dependencies, a list of files
 * with errors, a run clock and Start, Stop and Close. Start checks who owns the database and
 * whether it is valid, asks before a new snapshot, then builds TSnapshotImport with TImportEvents
 * and starts it on FWork. The events act on the worker: phase changes, error files and status
 * texts go to the window as queued calls through OnWindowThread, while counters are noted into
 * TLatestProgress, which hands the latest state to ShowProgress. ImportFinished reports the result
 * and either closes the dialog or keeps it open for the error list; FActive marks a run, and Reset
 * and EndRun return the controls to idle.
 */
#include "gui/snapshot/FrmPHPCodeImportMain.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <exception>

#include "app/AppData.h"
#include "gui/app/AppDialogs.h"
#include "app/AppProjects.h"
#include "app/AppSnapshotSettings.h"
#include "browse/CodeFileView.h"
#include "gui/browse/FrmCodeFileViewer.h"
#include "snapshot/CodeDbData.h"
#include "db/DataBase.h"
#include "snapshot/DataBaseOwner.h"
#include "snapshot/SnapshotImport.h"
#include "util/OperationEvents.h"
#include "util/RecordTable.h"

namespace vintrel::gui {

/// The latest progress of a run, noted by the worker and shown by the window.
struct TImportProgress {
  std::string Found;
  // HasFound marks a newly found path; the reset lambda in the constructor clears it so a path is
  // not shown twice.
  bool HasFound = false;
  // Index -1 means the read phase has not reported yet; ShowProgress then leaves the file bar
  // alone.
  int Index = -1, Total = 0;
  std::string Name;
  // -1 leaves the matching dependency bar untouched.
  int Dependency = -1, Count = -1;
};

/// The run's events, on the worker: what the window shows goes to it as a queued call (with
/// copies of the texts); progress is noted as state. The stop goes through the run's Stop().
class TImportEvents : public TOperationEvents {
 public:
  explicit TImportEvents(TFormPHPCodeImportMain& form) : FForm(form) {}

  void OnPhase(int phase, const std::string&, int) override {
    // The phase is kept on the worker so OnProgress knows which counters the following progress
    // events feed.
    FPhase = phase;
    FForm.OnWindowThread([this, phase] { FForm.ShowPhase(phase); });
  }

  void OnProgress(const TOperationProgress& progress) override {
    switch (FPhase) {
      case ipFindFiles:
        FForm.NoteProgress([&progress](TImportProgress& p) {
          p.Found = progress.Item;
          p.HasFound = true;
        });
        break;
      case ipReadFiles:
        ReadFilesProgress(progress);
        break;
      case ipDependencies:
      case ipCounts:
        BarProgress(progress, FPhase == ipDependencies);
        break;
      default:
        break;
    }
  }

  void OnMessage(const TOperationMessage& message) override {
    if (message.Code != imStatus) {
      // Entry is true for every code except imSkipFile; OpenErrorFile refuses to open the code
      // viewer for such rows.
      const TImportErrorFile file{message.Subject, message.LineNr, message.Text, message.Code != imSkipFile};
      FForm.OnWindowThread([this, file] { FForm.AddErrorFile(file); });
      return;
    }
    // Error status messages are left out here, since the run's result carries them.
    if (message.Kind == omkError) return;  // reported as the run's message
    const std::string text = message.Text;
    FForm.OnWindowThread([this, text] { FForm.PanelFind->setText(QStr(text)); });
  }

 private:
  void ReadFilesProgress(const TOperationProgress& progress) {
    const int index = progress.Position;
    const int total = progress.Total;
    // Every field is written on each step, so the window always sees a consistent index, total and
    // name.
    FForm.NoteProgress([&](TImportProgress& p) {
      p.Index = index;
      p.Total = total;
      p.Name = progress.Item;
    });
    if (FForm.OnFileProgressHook) {
      // The window shows this very step before the hook acts; the worker waits for both.
      FForm.OnWindowThread(
          [this, index, total] {
            FForm.FProgress->Show();
            FForm.OnFileProgressHook(index, total);
          },
          true);
    }
  }

  /// The dependency and count bars: a progress at 0 starts the bar with its end.
  void BarProgress(const TOperationProgress& progress, bool dependency) {
    // A progress at position 0 only sets the bar's range; a total of 0 still gives 0..1, because a
    // 0..0 range would make QProgressBar show a busy indicator.
    if (progress.Position == 0) {
      const int max = progress.Total;
      FForm.OnWindowThread([this, max, dependency] {
        QProgressBar* bar = dependency ? FForm.ProgressBarDpc : FForm.ProgressBarDpcCount;
        bar->setRange(0, std::max(max, 1));
        bar->setValue(0);
      });
      return;
    }
    const int index = progress.Position;
    // The ternary picks which counter field to write, e.g. position 5 in the count phase sets
    // Count to 5.
    FForm.NoteProgress([index, dependency](TImportProgress& p) { (dependency ? p.Dependency : p.Count) = index; });
  }

  TFormPHPCodeImportMain& FForm;
  int FPhase = ipPrepare;
};

namespace {

QLabel* LinePanel(QWidget* parent, const QString& name) {
  auto* panel = new QLabel(parent);
  panel->setObjectName(name);
  panel->setFrameShape(QFrame::StyledPanel);
  panel->setFrameShadow(QFrame::Sunken);
  // Plain text keeps paths and messages from being read as rich text.
  panel->setTextFormat(Qt::PlainText);
  panel->setMinimumHeight(22);
  return panel;
}

/// The list of the files with import errors: file, line, message.
QTreeWidget* ErrorFileList(QWidget* parent) {
  auto* list = new QTreeWidget(parent);
  list->setObjectName("ListErrorFiles");
  list->setColumnCount(3);
  list->setHeaderLabels({"File", "Line", "Error"});
  list->setRootIsDecorated(false);
  list->setUniformRowHeights(true);
  list->setAlternatingRowColors(true);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setMinimumHeight(140);
  // Long paths keep their start and their file name.
  list->setTextElideMode(Qt::ElideMiddle);
  list->header()->setStretchLastSection(true);
  list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  list->setColumnWidth(0, 340);
  return list;
}

QProgressBar* Bar(QWidget* parent, const QString& name) {
  auto* bar = new QProgressBar(parent);
  bar->setObjectName(name);
  bar->setTextVisible(false);
  // A 0..1 range with value 0 shows an empty bar instead of a busy indicator.
  bar->setRange(0, 1);
  return bar;
}

}  // namespace

TFormPHPCodeImportMain::TFormPHPCodeImportMain(QWidget* owner, TAppData& appData)
    : TRunDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), FAppData(appData) {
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
  LabelFileCount = new QLabel(GroupRead);
  LabelFileCount->setObjectName("LabelFileCount");
  read->addWidget(LabelFileCount);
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
  ListErrorFiles = ErrorFileList(this);
  // The filter lets eventFilter catch Return and Enter in the list.
  ListErrorFiles->installEventFilter(this);
  connect(ListErrorFiles, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item) { OpenErrorFile(ListErrorFiles->indexOfTopLevelItem(item)); });
  layout->addWidget(ListErrorFiles, 1);
  LabelTime = new QLabel(this);
  LabelTime->setObjectName("LabelTime");
  layout->addWidget(LabelTime);
  FClockTimer = new QTimer(this);
  // The clock line is refreshed every 500 ms while a run is active.
  FClockTimer->setInterval(500);
  connect(FClockTimer, &QTimer::timeout, this, &TFormPHPCodeImportMain::ShowTime);

  auto* buttons = new QHBoxLayout();
  ButtonStart = new QPushButton("Start", this);
  ButtonStart->setObjectName("ButtonStart");
  ButtonStop = new QPushButton("Stop", this);
  ButtonStop->setObjectName("ButtonStop");
  ButtonClose = new QPushButton("Close", this);
  ButtonClose->setObjectName("ButtonClose");
  // With auto-default off, Enter in the error list cannot press one of the buttons.
  for (QPushButton* b : {ButtonStart, ButtonStop, ButtonClose}) b->setAutoDefault(false);
  buttons->addWidget(ButtonStart);
  buttons->addWidget(ButtonStop);
  buttons->addStretch();
  buttons->addWidget(ButtonClose);
  layout->addLayout(buttons);

  // The database name is left empty here; Start fills in the name and version before every run.
  FCodeData = std::make_unique<TCodeDbData>(TCodeDbContext{*FAppData.FDataBase, std::string(), FAppData.FVersion});
  // The viewer reads the files from disk (no file ids) and no findings: it leaves the run's
  // registry and connection alone, so it may open while the run goes on.
  FNoFindings = std::make_unique<TRecordTable>("DataSetNoFindings");
  // The viewer gets an empty findings table, so it never shows validation results.
  CodeViewer = new TFormCodeFileViewer(this, *FCodeData);
  CodeViewer->SetValidationResult(FNoFindings.get());

  // Room for the paths and messages of the error list.
  resize(780, sizeHint().height());
  connect(ButtonStart, &QPushButton::clicked, this, &TFormPHPCodeImportMain::Start);
  connect(ButtonStop, &QPushButton::clicked, this, &TFormPHPCodeImportMain::StopClick);
  connect(ButtonClose, &QPushButton::clicked, this, &TFormPHPCodeImportMain::reject);
  // The reset lambda clears HasFound after a showing, so a path that was already shown is not
  // shown again.
  FProgress = std::make_unique<TLatestProgress<TImportProgress>>(
      FWork, [this](const TImportProgress& progress) { ShowProgress(progress); },
      [](TImportProgress& progress) { progress.HasFound = false; });
  // Reset needs the widgets and FCodeData made above, and through EndRun it puts the buttons into
  // their idle state.
  Reset();
}

void TFormPHPCodeImportMain::NoteProgress(const std::function<void(TImportProgress&)>& change) {
  FProgress->Note(change);
}

void TFormPHPCodeImportMain::ShowProgress(const TImportProgress& now) {
  if (now.HasFound) PanelFind->setText(QStr(now.Found));
  if (now.Index >= 0) {
    // At least 1 as the maximum, so a total of 0 gives an empty bar rather than a busy one.
    ProgressBarFiles->setRange(0, std::max(now.Total, 1));
    ProgressBarFiles->setValue(now.Index);
    PanelFileName->setText(" " + QStr(now.Name));
    // The counts are kept for ShowTime's estimate and for ShowPhase, which fills the bar when
    // reading ends.
    FFilesDone = now.Index;
    FFilesTotal = now.Total;
    LabelFileCount->setText(
        QStr(GroupedNumber(now.Index) + " of " + GroupedNumber(now.Total) + " files and directories"));
    ShowTime();
  }
  if (now.Dependency >= 0) ProgressBarDpc->setValue(now.Dependency);
  if (now.Count >= 0) ProgressBarDpcCount->setValue(now.Count);
}

TFormPHPCodeImportMain::~TFormPHPCodeImportMain() {
  // A window destroyed during a run (the program ends) stops it and waits for the worker.
  FWork.Abandon();
  // The viewer goes before the registry it was given.
  delete CodeViewer;
  CodeViewer = nullptr;
}

void TFormPHPCodeImportMain::ShowTime() {
  // Between runs the clock is invalid and the line keeps its last text; before the read phase the
  // phase time is 0.
  if (!FRunClock.isValid()) return;
  const std::int64_t phaseMs = FReadClock.isValid() ? FReadClock.elapsed() : 0;
  LabelTime->setText(QStr(RunTimeText(FRunClock.elapsed(), phaseMs, FFilesDone, FFilesTotal, "to read the files")));
}

int TFormPHPCodeImportMain::ShowModal() {
  // Errors from an earlier run are cleared before the window opens again.
  ClearErrorFiles();
  Reset();
  return exec();
}

void TFormPHPCodeImportMain::SetBoldGroup(QGroupBox* group) {
  // Only the group of the current phase is bold; nullptr makes every group normal.
  for (QGroupBox* g : {GroupFind, GroupRead, GroupDependencies}) {
    QFont font = g->font();
    font.setBold(g == group);
    g->setFont(font);
    // The children keep the normal font.
    for (QWidget* child : g->findChildren<QWidget*>()) {
      // Giving each child an explicit font keeps it from inheriting the bold font of its group.
      QFont normal = child->font();
      normal.setBold(false);
      child->setFont(normal);
    }
  }
}

void TFormPHPCodeImportMain::Reset() {
  // The code data is cleared only while a run is marked active.
  if (FActive) FCodeData->Clear();
  // The project folder is read here; Start and the code viewer both use this copy.
  FProjectDir = FAppData.FProject->FDir;
  setWindowTitle(QStr(FAppData.FProject->GetName()));
  PanelFind->clear();
  PanelFileName->clear();
  LabelFileCount->clear();
  LabelTime->clear();
  FFilesDone = FFilesTotal = 0;
  FRunClock.invalidate();
  FReadClock.invalidate();
  for (QProgressBar* bar : {ProgressBarFiles, ProgressBarDpc, ProgressBarDpcCount}) {
    bar->setRange(0, 1);
    bar->setValue(0);
  }
  // Until a run succeeds, reject does not close with Accepted.
  FImportReady = false;
  EndRun();
}

void TFormPHPCodeImportMain::AddErrorFile(const TImportErrorFile& file) {
  ++FErrorFileCount;
  LabelErrors->setText(" Number of files with import errors: " + QString::number(FErrorFileCount));
  // FErrorFiles grows in step with the list's rows, so OpenErrorFile can use a row number as an
  // index.
  FErrorFiles.push_back(file);
  auto* item = new QTreeWidgetItem(
      ListErrorFiles,
      {QStr(file.Name), file.LineNr > 0 ? QString::number(file.LineNr) : QString(), QStr(file.Message)});
  item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
  item->setToolTip(0, QStr(file.Name));
  item->setToolTip(2, QStr(file.Message));
}

void TFormPHPCodeImportMain::ClearErrorFiles() {
  FErrorFileCount = 0;
  FErrorFiles.clear();
  ListErrorFiles->clear();
  LabelErrors->clear();
}

void TFormPHPCodeImportMain::OpenErrorFile(int row) {
  // indexOfTopLevelItem gives -1 when there is no current item, and this guard drops it.
  if (row < 0 || row >= static_cast<int>(FErrorFiles.size())) return;
  const TImportErrorFile& file = FErrorFiles[static_cast<std::size_t>(row)];
  if (file.Entry) {
    ShowMessage("Can't show the code", QStr(file.Name + ": " + file.Message));
    return;
  }
  TCodeFileSource source;
  source.FileName = file.Name;
  source.LineNr = file.LineNr;
  source.Message = file.Message;
  // The viewer reads the file from disk below the project folder and marks the error's line and
  // message.
  CodeViewer->SetFileSource(FProjectDir, source);
  CodeViewer->exec();
}

bool TFormPHPCodeImportMain::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ListErrorFiles && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      OpenErrorFile(ListErrorFiles->indexOfTopLevelItem(ListErrorFiles->currentItem()));
      // Returning true keeps the key from reaching the dialog.
      return true;
    }
  }
  return TRunDialog::eventFilter(watched, event);
}

void TFormPHPCodeImportMain::ShowPhase(int phase) {
  switch (phase) {
    case ipFindFiles:
      SetBoldGroup(GroupFind);
      break;
    case ipReadFiles:
      // Errors listed before the read phase are dropped when reading starts, and the phase clock
      // starts here.
      ClearErrorFiles();
      FReadClock.start();
      SetBoldGroup(GroupRead);
      break;
    case ipDependencies:
      // When reading ends, the file bar is filled and the count line shows the total twice, e.g.
      // 812 of 812.
      ProgressBarFiles->setValue(ProgressBarFiles->maximum());
      FFilesDone = FFilesTotal;
      if (FFilesTotal > 0)
        LabelFileCount->setText(
            QStr(GroupedNumber(FFilesTotal) + " of " + GroupedNumber(FFilesTotal) + " files and directories"));
      SetBoldGroup(GroupDependencies);
      break;
    case ipSummary:
      PanelFileName->clear();
      break;
    default:
      break;
  }
}

bool TFormPHPCodeImportMain::AskToUseThisFolder(TAppData& appData) {
  TAppProject& project = *appData.FProject;
  const std::string name = project.GetDataBaseName();
  TDataBaseOwner owner;
  try {
    // The dialog asks only when the owner check returns text, meaning the database belongs to
    // another folder; with no connection or an empty check the run goes ahead.
    if (!appData.Connect() || CheckDataBaseOwner(*appData.FDataBase, name, project.FDir, &owner).empty()) return true;
  } catch (const std::exception&) {
    return true;  // the run itself reports what the server says
  }
  const std::string info =
      "The database " + name + " belongs to the project in " + owner.Folder + ", not to " + project.FDir +
      " (a copied or moved project folder keeps the database name of .code/project.xml).\n\nYes: this folder takes "
      "the database over (the project moved here); runs of the other folder are then refused.\nNo: nothing runs; "
      "give this folder a database of its own with: vintrel create --new-database " +
      project.FDir;
  if (!Confirm("Use this folder?", QStr(info))) return false;
  // On Yes this folder takes the database over; if that fails, nothing runs.
  if (std::string error = TakeOverDataBase(*appData.FDataBase, name, project.FDir); !error.empty()) {
    ShowMessage("Can't use this folder", QStr(error));
    return false;
  }
  return true;
}

void TFormPHPCodeImportMain::Start() {
  // A second Start during a run does nothing.
  if (FActive) return;
  TAppProject& project = *FAppData.FProject;
  FCodeData->Context().DataBaseName = project.GetDataBaseName();
  FCodeData->Context().Version = FAppData.FVersion;
  if (!AskToUseThisFolder(FAppData)) return;
  bool valid = false;
  try {
    // A missing project database is created here.
    valid = FCodeData->HasValidDatabase();
  } catch (const std::exception& e) {
    ShowMessage("Import stopped", QStr(e.what()));
    return;
  }
  // The dialog asks only when a valid snapshot exists and a full snapshot is asked for; update
  // runs and fresh databases go ahead without asking.
  if (valid && !FUpdate &&
      !Confirm("Continue?",
               "A new snapshot of the project is taken. The present one stays until the new one is complete; a "
               "stopped or failed run leaves it as it is."))
    return;

  FErrorMessage.clear();
  FStop = false;
  ClearErrorFiles();
  LabelFileCount->clear();
  FFilesDone = FFilesTotal = 0;
  FRunClock.start();
  FReadClock.invalidate();
  FClockTimer->start();
  ShowTime();
  FActive = true;
  ButtonStart->setEnabled(false);
  ButtonStop->setEnabled(true);
  ButtonClose->setVisible(false);

  TSnapshotImportSettings settings = ProjectSnapshotImportSettings(FAppData);
  settings.ProjectDir = FProjectDir;
  // The folder and the update flag override what the project's settings give.
  settings.Update = FUpdate;
  FProgress->Reset();
  FImport = std::make_unique<TSnapshotImport>(*FCodeData, settings);
  FImportEvents = std::make_unique<TImportEvents>(*this);
  FImport->SetEvents(FImportEvents.get());
  // FResult is written on the worker and read only in the end callback.
  FResult = std::make_unique<TSnapshotImportResult>();
  // The run on a worker; its end comes back as a queued call. The window's thread does not
  // touch the run's registry or connection meanwhile.
  FWork.Start([this] { *FResult = FImport->Execute(); },
              [this](const std::string& error) {
                // A non-empty error from the worker turns the result into a failure with that
                // message.
                if (!error.empty()) {
                  FResult->Success = false;
                  FResult->Message = error;
                }
                // The result is moved out before ImportFinished runs.
                const TSnapshotImportResult result = std::move(*FResult);
                ImportFinished(result);
              },
              [this] { FImport->Stop(); });
}

void TFormPHPCodeImportMain::ImportFinished(const TSnapshotImportResult& result) {
  // The run and its events are released once the run has ended.
  FImport.reset();
  FImportEvents.reset();
  FImportReady = result.Success;
  FErrorMessage = result.Message;
  EndRun();

  if (result.Success) {
    QString info = QStr(ElapsedTimeText(result.ElapsedMs));
    if (result.FullSnapshot)
      info += "\n" + QStr(result.FullSnapshotReason) + ": took a full snapshot";
    else if (FUpdate)
      info += QString("\nUpdated: %1 new or changed, %2 deleted, %3 unchanged PHP files")
                  .arg(result.ChangedFileCount)
                  .arg(result.DeletedFileCount)
                  .arg(result.KeptFileCount);
    // Entries no row holds are told here: the snapshot does not show them.
    for (const TSnapshotEntryError& entry : result.EntryErrors)
      info += "\n" + QStr(entry.Name) + ": " + QStr(entry.Message);
    ShowMessage("Import ready", info);
    FImportReady = true;
  } else {
    ShowMessage("Import stopped", QStr(FErrorMessage));
  }
  // With no error files the viewer is closed and the dialog ends with Accepted on success,
  // Rejected on failure.
  if (FErrorFiles.empty()) {
    if (CodeViewer->isVisible()) CodeViewer->reject();
    done(result.Success ? QDialog::Accepted : QDialog::Rejected);
  } else {
    // The window stays for a look at the files with errors; "Close" ends it as above.
    ListErrorFiles->setCurrentItem(ListErrorFiles->topLevelItem(0));
    ListErrorFiles->setFocus();
  }
  // RunEnded is emitted whether or not the dialog closed.
  emit RunEnded();
}

void TFormPHPCodeImportMain::EndRun() {
  FClockTimer->stop();
  // The final run time replaces the running clock text.
  if (FRunClock.isValid()) LabelTime->setText("Took " + QStr(ClockText(FRunClock.elapsed())));
  FRunClock.invalidate();
  PanelFileName->clear();
  ButtonStart->setEnabled(true);
  ButtonStop->setEnabled(false);
  ButtonClose->setVisible(true);
  SetBoldGroup(nullptr);
  FActive = false;
}

bool TFormPHPCodeImportMain::AskStop() {
  if (!Confirm("Stop PHP code import?", "User clicked button \"Stop\".")) return false;
  // FStop keeps StopClick from asking a second time while the worker winds down.
  FStop = true;
  FWork.Stop();
  return true;
}

void TFormPHPCodeImportMain::StopClick() {
  if (FActive && !FStop) AskStop();
}

void TFormPHPCodeImportMain::reject() {
  // After a successful import, Close or Escape ends the dialog with Accepted; otherwise TRunDialog
  // decides.
  if (!FActive && FImportReady) {
    done(QDialog::Accepted);
    return;
  }
  TRunDialog::reject();
}

}  // namespace vintrel::gui
