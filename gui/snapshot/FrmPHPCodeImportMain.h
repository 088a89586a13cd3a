#pragma once
// The import window of "Create Snapshot": runs the snapshot import of the open project and
// shows its phases and progress; "Stop" asks the run to end.
#include <QDialog>
#include <functional>
#include <memory>
#include <string>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace vintrel {
class TAppData;
class TCodeDbData;
class TSnapshotImport;
}  // namespace vintrel

namespace vintrel::gui {

class TFormPHPCodeImportMain : public QDialog {
  Q_OBJECT
 public:
  TFormPHPCodeImportMain(QWidget* owner, TAppData& AppData);
  ~TFormPHPCodeImportMain() override;

  /// Resets the window and shows it modally; QDialog::Accepted after a finished import.
  int ShowModal();
  /// Back to idle: caption = project name, panels empty, bars at 0, "Start" enabled, "Stop"
  /// disabled, "Close" visible, groups in normal font.
  void Reset();
  /// "Start": asks before replacing a valid snapshot, runs the import, shows "Import ready"
  /// or "Import stopped" and closes the window (OK or Cancel).
  void Start();
  /// "Stop": asks "Stop PHP code import?"; Yes raises the stop flag.
  void StopClick();

  bool IsActive() const { return FActive; }
  bool IsImportReady() const { return FImportReady; }
  bool StopRequested() const { return FStop; }
  int ErrorFileCount() const { return FErrorFileCount; }
  TCodeDbData& CodeData() { return *FCodeData; }

  /// Called at every file progress event of a run (index, total), after the window was
  /// updated; lets tests and the documentation pictures act during a run.
  std::function<void(int Index, int Total)> FOnFileProgressHook;

  QGroupBox* GroupFind = nullptr;
  QLabel* PanelFind = nullptr;
  QGroupBox* GroupRead = nullptr;
  QProgressBar* ProgressBarFiles = nullptr;
  QLabel* PanelFileName = nullptr;
  QGroupBox* GroupDependencies = nullptr;
  QProgressBar* ProgressBarDpc = nullptr;
  QProgressBar* ProgressBarDpcCount = nullptr;
  QLabel* LabelErrors = nullptr;
  QPushButton* ButtonStart = nullptr;
  QPushButton* ButtonStop = nullptr;
  QPushButton* ButtonClose = nullptr;

  /// Escape and "Close": closes the window unless a run is active.
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void SetBoldGroup(QGroupBox* Group);
  void ConnectEvents(TSnapshotImport& Import);
  void AddErrorFile();

  TAppData& FAppData;
  std::unique_ptr<TCodeDbData> FCodeData;
  bool FStop = false;
  bool FActive = false;
  bool FImportReady = false;
  int FErrorFileCount = 0;
  std::string FErrorMessage;
  std::string FProjectDir;
};

}  // namespace vintrel::gui
