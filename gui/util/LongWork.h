#pragma once
// How a window runs long work: TLongWork runs one function at a time on a worker thread and
// hands its end back to the window's thread; TLatestProgress carries progress as state (the
// worker notes the latest values, the window is asked for at most one update at a time, so a
// fast run cannot flood its event queue); TSuspendViews suspends the views bound to record
// tables (the grids) while work changes or reads those tables on the worker, and refreshes
// them after. The window keeps answering all the while: nothing waits in the window's thread.
#include <QObject>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vintrel {
class TRecordTable;
}

namespace vintrel::gui {

/// A window holds its TLongWork as its last member: it goes first, so the work it waits for
/// still finds everything it uses.
class TLongWork : public QObject {
  Q_OBJECT
 public:
  explicit TLongWork(QObject* owner = nullptr);
  /// Abandon()s a running work.
  ~TLongWork() override;
  TLongWork(const TLongWork&) = delete;
  TLongWork& operator=(const TLongWork&) = delete;

  /// Runs `work` on a worker thread. `stop` asks the work to end (it must be safe from another
  /// thread, as TLongOperation::Stop is); `done` runs on the window's thread once the worker has
  /// ended, with the text of an exception that left `work` (empty when none did). Answers false,
  /// starting nothing, while another work runs.
  bool Start(std::function<void()> work, std::function<void(const std::string& error)> done,
             std::function<void()> stop = {});
  /// From Start until just before `done` is called.
  bool Running() const { return FRunning; }
  /// Asks the running work to stop (calls its `stop` once); nothing when none runs. The work
  /// ends when it sees the request, and `done` follows as after any other end.
  void Stop();
  /// True after Stop during the current (or last) run.
  bool StopAsked() const { return FStopAsked; }
  /// The number of works started so far.
  int StartCount() const { return FStartCount; }
  /// For a window that goes during a run (the program ends): asks the work to stop, releases a
  /// worker that waits for the window, and waits for the worker; `done` is not called, and
  /// nothing more is sent to the window.
  void Abandon();

  /// Runs `call` on the window's thread: at once when called there, else queued. With `wait`
  /// the calling worker waits until it has run, or until the window goes.
  void OnWindowThread(std::function<void()> call, bool wait = false);

 private:
  /// The worker's end, on the window's thread.
  void Finished(const std::string& error);

  struct TWaiter {
    std::mutex Lock;
    std::condition_variable Changed;
    bool Released = false;
  };

  std::thread FWorker;
  std::function<void(const std::string&)> FDone;
  std::function<void()> FStop;
  bool FRunning = false;
  bool FStopAsked = false;
  int FStartCount = 0;
  std::atomic<bool> FClosing{false};
  std::mutex FWaitersLock;
  std::vector<std::shared_ptr<TWaiter>> FWaiters;
};

/// The latest progress of a work, of a copyable state type: the worker changes it, the window
/// shows a copy. At most one update is on its way at any time.
template <class TState>
class TLatestProgress {
 public:
  /// `show` runs on the window's thread with a copy of the state; `taken`, when given, then
  /// changes the kept state (to clear what is shown once, such as a list of new texts).
  TLatestProgress(TLongWork& work, std::function<void(const TState&)> show, std::function<void(TState&)> taken = {})
      : FWork(work), FShow(std::move(show)), FTaken(std::move(taken)) {}

  /// From the worker (or the window): changes the state and asks for an update unless one is
  /// already on its way.
  void Note(const std::function<void(TState&)>& change) {
    bool ask = false;
    {
      std::lock_guard<std::mutex> guard(FLock);
      change(FState);
      ask = !FUpdateAsked;
      FUpdateAsked = true;
    }
    if (ask) FWork.OnWindowThread([this] { Show(); });
  }
  /// On the window's thread: shows the state now (as at the end of a run).
  void Show() {
    TState copy;
    {
      std::lock_guard<std::mutex> guard(FLock);
      copy = FState;
      if (FTaken) FTaken(FState);
      FUpdateAsked = false;
    }
    FShow(copy);
  }
  /// Back to the start state, before a run.
  void Reset(TState state = {}) {
    std::lock_guard<std::mutex> guard(FLock);
    FState = std::move(state);
  }

 private:
  TLongWork& FWork;
  std::function<void(const TState&)> FShow;
  std::function<void(TState&)> FTaken;
  std::mutex FLock;
  TState FState{};
  bool FUpdateAsked = false;
};

/// A view that draws the rows of a record table (a grid). It is known to the views' registry
/// while it lives, so that long work can suspend it. The registry lives on the window thread.
class TBoundView {
 public:
  TBoundView() = default;
  virtual ~TBoundView();
  TBoundView(const TBoundView&) = delete;
  TBoundView& operator=(const TBoundView&) = delete;

  /// The table the view reads.
  virtual const TRecordTable& BoundTable() const = 0;
  /// Suspended, the view shows no rows and reads nothing of its table; resumed, it reads the
  /// table afresh. Suspensions nest: the view resumes with the last resume.
  virtual void SuspendView(bool suspend) = 0;
  /// True while suspended, by a scope or by its window.
  virtual bool ViewSuspended() const = 0;

  /// The registered views, in the order they came.
  static const std::vector<TBoundView*>& Registered();

 protected:
  /// Enters the registry; called at the end of the derived view's constructor. A view made
  /// while a TSuspendViews covers its table starts suspended.
  void RegisterView();

 private:
  bool FRegistered = false;
};

/// While it lives, the registered views of `tables` (all registered views when none are named)
/// are suspended; views of those tables made meanwhile too. At its end each view reads its
/// table afresh.
class TSuspendViews {
 public:
  explicit TSuspendViews(std::vector<const TRecordTable*> tables = {});
  ~TSuspendViews();
  TSuspendViews(const TSuspendViews&) = delete;
  TSuspendViews& operator=(const TSuspendViews&) = delete;

  bool Covers(const TBoundView& view) const;

 private:
  friend class TBoundView;
  void Suspend(TBoundView& view);
  void Forget(TBoundView& view);

  std::vector<const TRecordTable*> FTables;
  std::vector<TBoundView*> FViews;
};

}  // namespace vintrel::gui
