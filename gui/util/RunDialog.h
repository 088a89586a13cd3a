#pragma once
// Base of the dialogs that run a long operation of the core on a worker thread (the import
// window, the validation run dialog) through their TLongWork: the run's events reach the dialog
// as queued calls, and while a run is active, closing the dialog (Escape, the title bar's
// button) asks as "Stop" does; the dialog closes only once the stopped run has ended.
#include <QDialog>
#include <atomic>
#include <functional>
#include <mutex>
#include <utility>

#include "gui/util/LongWork.h"

class QCloseEvent;

namespace vintrel::gui {

class TRunDialog : public QDialog {
 public:
  using QDialog::QDialog;

  /// True while a run is going on.
  bool IsActive() const { return FActive; }
  /// The number of runs started so far.
  int RunCount() const { return FWork.StartCount(); }
  /// During a run: asks (AskStop) instead of closing.
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  /// Asks whether to stop the run; on yes sets FStop, asks the run to stop and returns true.
  virtual bool AskStop() = 0;
  /// Runs `call` on the dialog's thread: at once when called there, else queued; with `wait`
  /// the calling worker waits until it has run.
  void OnWindowThread(std::function<void()> call, bool wait = false) { FWork.OnWindowThread(std::move(call), wait); }

  /// From the worker: changes the shared progress state under its lock and, unless an update
  /// is already on its way, queues `show` on the window's thread (at most one pending update,
  /// however fast the run reports). `TProgress` has `Lock` and `UpdateAsked`; `show` clears
  /// `UpdateAsked` when it takes the state.
  template <class TProgress>
  void NoteProgressIn(TProgress& progress, const std::function<void(TProgress&)>& change, std::function<void()> show) {
    bool ask = false;
    {
      std::lock_guard<std::mutex> guard(progress.Lock);
      change(progress);
      ask = !progress.UpdateAsked;
      progress.UpdateAsked = true;
    }
    if (ask) OnWindowThread(std::move(show));
  }

  std::atomic<bool> FStop{false};
  bool FActive = false;
  /// The dialog's runs. A base member goes after the derived dialog's members: the derived
  /// destructor calls FWork.Abandon() first, so the run never outlives what it uses.
  TLongWork FWork;
};

}  // namespace vintrel::gui
