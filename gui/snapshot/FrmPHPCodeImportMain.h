#pragma once
// The import window of "Create Snapshot" and "Update Snapshot": runs the snapshot import of the open project on a
// worker thread (the dialog's TLongWork) and shows its phases and progress, which reach the
// window as queued calls through the window's receiver of the operation events;
// the window keeps answering throughout, and "Stop" (or closing the window, which asks the
// same) asks the run to end. The files with import errors are listed as the run meets them; a
// double click (or Enter) on one opens the code viewer at its error line, on top of the window.
// Abbreviations: Dpc = dependency, a type that another type uses.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QElapsedTimer>

#include "gui/util/RunDialog.h"

class QGroupBox;
class QTimer;
class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;

namespace vintrel {
class TAppData;
class TCodeDbData;
class TRecordTable;
class TSnapshotImport;
struct TSnapshotImportResult;
}  // namespace vintrel

namespace vintrel::gui {

class TFormCodeFileViewer;

/// A file or entry of a run with an import error, as the window lists it.
struct TImportErrorFile {
  std::string Name;  ///< relative name, "/" separated
  int LineNr = 0;    ///< where the analysis failed; 0 when not known
  std::string Message;
  /// An entry that no snapshot row holds (gone since the scan, unreadable, path too long): it
  /// has no code to show.
  bool Entry = false;
};

class TFormPHPCodeImportMain : public TRunDialog {
  Q_OBJECT
 public:
  TFormPHPCodeImportMain(QWidget* owner, TAppData& appData);
  ~TFormPHPCodeImportMain() override;

  /// Resets the window and shows it modally; QDialog::Accepted after a finished import.
  int ShowModal();
  /// Update mode ("Update Snapshot"): "Start" updates the stored snapshot with the files that
  /// changed, without asking (nothing is cleared); without a valid snapshot it takes a full
  /// one, and the closing message says so.
  void SetUpdate(bool update) { FUpdate = update; }
  bool IsUpdate() const { return FUpdate; }
  /// Back to idle: caption = project name, panels empty, bars at 0, "Start" enabled, "Stop"
  /// disabled, "Close" visible, groups in normal font.
  void Reset();
  /// "Start": asks before replacing a valid snapshot and starts the import on a worker
  /// thread. When it ends the window shows "Import ready" or "Import stopped" and closes (OK
  /// or Cancel); when files with import errors are listed it stays open for them, and
  /// "Close" then ends it the same way.
  void Start();
  /// "Stop": asks "Stop PHP code import?"; Yes asks the running import to stop.
  void StopClick();
  /// During a run: asks as "Stop" does; after a finished import: closes with OK.
  void reject() override;
  /// Opens the code viewer (modal, on top of this window) at the file and line of row `row`
  /// of the error list; the file as it is on disk, since the run's rows are no snapshot of the
  /// project before it completes. An entry without code is told in a message instead.
  void OpenErrorFile(int row);
  /// When the project's database belongs to another folder (the project was copied or moved):
  /// asks "Use this folder?"; Yes makes the project's folder the database's owner. False when
  /// the run must not start (No, or the take-over failed, which is shown). True at once when
  /// the database is the folder's or has no owner yet. Also asked before a validation.
  static bool AskToUseThisFolder(TAppData& appData);

  bool IsImportReady() const { return FImportReady; }
  bool StopRequested() const { return FStop; }
  int ErrorFileCount() const { return FErrorFileCount; }
  /// The files with import errors of the last run, in the order the run met them.
  const std::vector<TImportErrorFile>& ErrorFiles() const { return FErrorFiles; }
  TCodeDbData& CodeData() { return *FCodeData; }

  /// Called at every file progress event of a run (index, total), after the window was
  /// updated, on the window's thread; while it runs the worker waits, so tests and the
  /// documentation pictures can act at a known point of a run.
  std::function<void(int index, int total)> OnFileProgressHook;

  QGroupBox* GroupFind = nullptr;
  QLabel* PanelFind = nullptr;
  QGroupBox* GroupRead = nullptr;
  QProgressBar* ProgressBarFiles = nullptr;
  /// "512 of 1,304 files and directories" while the entries of the project are read, and after.
  QLabel* LabelFileCount = nullptr;
  QLabel* PanelFileName = nullptr;
  QGroupBox* GroupDependencies = nullptr;
  QProgressBar* ProgressBarDpc = nullptr;
  QProgressBar* ProgressBarDpcCount = nullptr;
  QLabel* LabelErrors = nullptr;
  /// The files with import errors: file, line, message.
  QTreeWidget* ListErrorFiles = nullptr;
  TFormCodeFileViewer* CodeViewer = nullptr;
  /// "Elapsed 0:12, about 0:20 left to read the files" during a run; "Took 0:31" after it.
  QLabel* LabelTime = nullptr;
  QPushButton* ButtonStart = nullptr;
  QPushButton* ButtonStop = nullptr;
  QPushButton* ButtonClose = nullptr;

 signals:
  /// A run has ended and the window has shown how ("Import ready", "Import stopped").
  void RunEnded();

 protected:
  /// Enter on the error list opens the file of its current row.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  /// The receiver of the run's events: runs on the worker and hands the window what it shows.
  friend class TImportEvents;

  void SetBoldGroup(QGroupBox* group);
  /// The time line, every half second of a run and at every file.
  void ShowTime();
  /// The run's end: the buttons as before a run, the bars, counts and times as they ended.
  void EndRun();
  /// What a phase changes in the window, on the window's thread.
  void ShowPhase(int phase);
  void AddErrorFile(const TImportErrorFile& file);
  void ClearErrorFiles();
  /// The end of a run, on the window's thread: the result shown.
  void ImportFinished(const TSnapshotImportResult& result);
  /// Progress is state, not a stream: the worker notes the latest values and asks for one
  /// update at a time, so that a fast run cannot flood the window's event queue.
  void NoteProgress(const std::function<void(struct TImportProgress&)>& change);
  void ShowProgress(const struct TImportProgress& progress);
  bool AskStop() override;

  TAppData& FAppData;
  std::unique_ptr<TCodeDbData> FCodeData;
  std::unique_ptr<TSnapshotImport> FImport;
  std::unique_ptr<class TImportEvents> FImportEvents;
  std::unique_ptr<TLatestProgress<struct TImportProgress>> FProgress;
  std::unique_ptr<TSnapshotImportResult> FResult;
  bool FImportReady = false;
  bool FUpdate = false;
  int FErrorFileCount = 0;
  std::vector<TImportErrorFile> FErrorFiles;
  /// The viewer's findings: none (the run has not been validated).
  std::unique_ptr<TRecordTable> FNoFindings;
  /// The files read so far and in all (the read phase's progress).
  int FFilesDone = 0, FFilesTotal = 0;
  QElapsedTimer FRunClock, FReadClock;
  QTimer* FClockTimer = nullptr;
  std::string FErrorMessage;
  std::string FProjectDir;
};

}  // namespace vintrel::gui
