/*
 * Runs one work at a time on a std::thread; its end comes back to the window's thread as a queued
 * Finished call, which joins the worker and hands the error text to `done`. With `wait`,
 * OnWindowThread blocks the worker on a TWaiter until the window has run the call. Abandon sets
 * FClosing and releases every waiter, so joining never deadlocks. A static registry of bound views
 * and live TSuspendViews scopes makes a view registered during a scope start suspended, and drops
 * a destroyed view from every scope's list.
 */
#include "gui/util/LongWork.h"

#include <QMetaObject>
#include <QThread>
#include <algorithm>
#include <exception>

namespace vintrel::gui {

TLongWork::TLongWork(QObject* owner) : QObject(owner) {}

TLongWork::~TLongWork() { Abandon(); }

void TLongWork::Abandon() {
  // Set first: OnWindowThread checks it under FWaitersLock, so no waiter can be added once the
  // loop below has run.
  FClosing = true;
  {
    // A worker that waits for a call of this window is let go: the call will never run.
    std::lock_guard<std::mutex> guard(FWaitersLock);
    for (const std::shared_ptr<TWaiter>& waiter : FWaiters) {
      std::lock_guard<std::mutex> lock(waiter->Lock);
      waiter->Released = true;
      waiter->Changed.notify_all();
    }
  }
  // FStop runs only if Stop has not already called it.
  if (FRunning && !FStopAsked && FStop) FStop();
  FStopAsked = FRunning;
  if (FWorker.joinable()) FWorker.join();
  FRunning = false;
  // Cleared after the join, so a Finished call still queued finds no `done` to call.
  FDone = nullptr;
  FStop = nullptr;
}

bool TLongWork::Start(std::function<void()> work, std::function<void(const std::string&)> done,
                      std::function<void()> stop) {
  if (FRunning) return false;
  // Assigning to a joinable std::thread terminates the program, so a leftover worker is joined
  // first.
  if (FWorker.joinable()) FWorker.join();
  FRunning = true;
  FStopAsked = false;
  ++FStartCount;
  FDone = std::move(done);
  FStop = std::move(stop);
  FWorker = std::thread([this, work = std::move(work)] {
    std::string error;
    try {
      work();
    } catch (const std::exception& e) {
      error = e.what();
      // A failing work always yields a non-empty error, so `done` can tell failure by emptiness.
      if (error.empty()) error = "The work failed.";
    } catch (...) {
      error = "The work failed.";
    }
    // Queued behind every call the work sent before: the window has seen them all first.
    QMetaObject::invokeMethod(
        this, [this, error] { Finished(error); }, Qt::QueuedConnection);
  });
  return true;
}

void TLongWork::Stop() {
  if (!FRunning || FStopAsked) return;
  FStopAsked = true;
  if (FStop) FStop();
}

void TLongWork::Finished(const std::string& error) {
  if (FWorker.joinable()) FWorker.join();
  FRunning = false;
  FStop = nullptr;
  // `done` may start the next work.
  std::function<void(const std::string&)> done = std::move(FDone);
  FDone = nullptr;
  if (done) done(error);
}

void TLongWork::OnWindowThread(std::function<void()> call, bool wait) {
  if (QThread::currentThread() == thread()) {
    call();
    return;
  }
  if (!wait) {
    // Once closing, nothing more is queued for the window.
    if (FClosing) return;
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
    return;
  }
  auto waiter = std::make_shared<TWaiter>();
  {
    std::lock_guard<std::mutex> guard(FWaitersLock);
    // Checked under the lock Abandon releases waiters with, so every added waiter is later
    // released.
    if (FClosing) return;
    FWaiters.push_back(waiter);
  }
  QMetaObject::invokeMethod(
      this,
      [waiter, call = std::move(call)] {
        call();
        std::lock_guard<std::mutex> lock(waiter->Lock);
        waiter->Released = true;
        waiter->Changed.notify_all();
      },
      Qt::QueuedConnection);
  {
    std::unique_lock<std::mutex> lock(waiter->Lock);
    // Woken by the queued call after it ran or by Abandon; the predicate ignores spurious
    // wake-ups.
    waiter->Changed.wait(lock, [&waiter] { return waiter->Released; });
  }
  std::lock_guard<std::mutex> guard(FWaitersLock);
  FWaiters.erase(std::remove(FWaiters.begin(), FWaiters.end(), waiter), FWaiters.end());
}

namespace {

/// The views and the running scopes; used on the window thread only.
struct TViewRegistry {
  std::vector<TBoundView*> Views;
  std::vector<TSuspendViews*> Scopes;
};

TViewRegistry& Registry() {
  static TViewRegistry registry;
  return registry;
}

}  // namespace

TBoundView::~TBoundView() {
  if (!FRegistered) return;
  TViewRegistry& registry = Registry();
  registry.Views.erase(std::remove(registry.Views.begin(), registry.Views.end(), this), registry.Views.end());
  // Open scopes still list this view; Forget removes it so their destructors never resume a
  // destroyed view.
  for (TSuspendViews* scope : registry.Scopes) scope->Forget(*this);
}

const std::vector<TBoundView*>& TBoundView::Registered() { return Registry().Views; }

void TBoundView::RegisterView() {
  if (FRegistered) return;
  FRegistered = true;
  TViewRegistry& registry = Registry();
  registry.Views.push_back(this);
  for (TSuspendViews* scope : registry.Scopes)
    if (scope->Covers(*this)) scope->Suspend(*this);
}

TSuspendViews::TSuspendViews(std::vector<const TRecordTable*> tables) : FTables(std::move(tables)) {
  TViewRegistry& registry = Registry();
  for (TBoundView* view : registry.Views)
    if (Covers(*view)) Suspend(*view);
  registry.Scopes.push_back(this);
}

TSuspendViews::~TSuspendViews() {
  // One view at a time off the list: a view that goes meanwhile leaves it by Forget.
  while (!FViews.empty()) {
    TBoundView* view = FViews.back();
    FViews.pop_back();
    // Each view gets one resume per suspend by this scope, so under nested scopes it stays
    // suspended until the last one ends.
    view->SuspendView(false);
  }
  TViewRegistry& registry = Registry();
  registry.Scopes.erase(std::remove(registry.Scopes.begin(), registry.Scopes.end(), this), registry.Scopes.end());
}

bool TSuspendViews::Covers(const TBoundView& view) const {
  // An empty list covers every view; otherwise the view's table address must be in the list.
  return FTables.empty() || std::find(FTables.begin(), FTables.end(), &view.BoundTable()) != FTables.end();
}

void TSuspendViews::Suspend(TBoundView& view) {
  view.SuspendView(true);
  FViews.push_back(&view);
}

void TSuspendViews::Forget(TBoundView& view) {
  FViews.erase(std::remove(FViews.begin(), FViews.end(), &view), FViews.end());
}

}  // namespace vintrel::gui
