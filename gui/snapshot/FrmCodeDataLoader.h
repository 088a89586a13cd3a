#pragma once
// A small window that shows the loading of snapshot tables: a progress bar and a text line.
// The tables load on a worker thread (TLongWork); the grids of those tables are suspended
// meanwhile, and the progress reaches the window as state, one update at a time.
#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "gui/util/LongWork.h"

class QLabel;
class QProgressBar;

namespace vintrel {
class TAppData;
class TCodeDbData;
class TCodeDataLoader;
}  // namespace vintrel

namespace vintrel::gui {

class TFormCodeDataLoader : public QDialog {
  Q_OBJECT
 public:
  TFormCodeDataLoader(QWidget* owner, TCodeDbData& codeData, TAppData& appData);
  ~TFormCodeDataLoader() override;

  /// Shows the window and, once it is on screen (after 300 ms), loads the tables of `names`;
  /// it closes itself 300 ms after the load. Returns the error text of a failed load, empty
  /// on success.
  std::string ShowModal(const std::vector<std::string>& names);

  /// Milliseconds before the load starts and after it ends (300; tests may shorten them).
  int StartDelayMs = 300;
  int CloseDelayMs = 300;
  /// The texts the line showed during the last load, in order.
  std::vector<std::string> ShownTexts;

  QProgressBar* ProgressBar = nullptr;
  QLabel* LabelText = nullptr;

  /// Escape does not close the window while the tables load (the caller reads them after).
  void reject() override;

 private:
  /// Starts the load on the worker.
  void Execute();
  /// The end of the load, on the window's thread: closes after the delay.
  void LoadFinished(const std::string& error);
  void ShowProgress(const struct TLoaderProgress& progress);

  friend class TLoaderEvents;

  TCodeDbData& FCodeData;
  TAppData& FAppData;
  std::unique_ptr<TCodeDataLoader> FLoader;
  std::unique_ptr<class TLoaderEvents> FLoaderEvents;
  std::unique_ptr<TLatestProgress<struct TLoaderProgress>> FProgress;
  std::unique_ptr<TSuspendViews> FSuspendViews;
  std::vector<std::string> FNames;
  std::string FError;
  TLongWork FWork;
};

}  // namespace vintrel::gui
