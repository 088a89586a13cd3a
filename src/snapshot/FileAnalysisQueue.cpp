/*
 * Runs PHP file analysis on worker threads while the consumer takes the results strictly in job
 * order. Workers claim job indexes under FLock and are allowed at most FWindow jobs past
 * FConsumed. Each result goes into ring slot index % FWindow, and Next waits on FReady until its
 * slot is filled. Models passed to Done are queued back to the worker that made them, which frees
 * them outside the lock. FSpace wakes workers when room opens, when a model comes back, or on
 * stop.
 */
#include "snapshot/FileAnalysisQueue.h"

#include <algorithm>
#include <exception>

#include "analysis/PHPCodeStructure.h"
#include "analysis/PHPCodeToCSFileConverter.h"

namespace vintrel {

// The window is at least 1, so the modulo arithmetic never divides by zero.
TFileAnalysisQueue::TFileAnalysisQueue(std::vector<TJob> jobs, int workers, std::size_t window, TAnalyse analyse)
    : FJobs(std::move(jobs)), FWindow(std::max<std::size_t>(1, window)), FAnalyse(std::move(analyse)) {
  // No jobs means no threads. One more converter than threads is created, and the last one is used
  // by Next on the calling thread.
  const int threads = FJobs.empty() ? 0 : std::max(0, workers);
  for (int i = 0; i <= threads; ++i) FAnalysers.push_back(std::make_unique<TPHPCodeToCSFileConverter>());
  // Without workers, no ring is needed, because Next analyses each file synchronously.
  if (threads == 0) return;
  FRing.resize(FWindow);
  FFilled.assign(FWindow, false);
  FReturned.resize(static_cast<std::size_t>(threads));
  for (int i = 0; i < threads; ++i) FThreads.emplace_back([this, i] { Work(i); });
}

TFileAnalysisQueue::~TFileAnalysisQueue() {
  {
    std::lock_guard<std::mutex> guard(FLock);
    FStop = true;
  }
  // Workers wake, free any returned models, then see FStop; a worker busy analysing finishes
  // before it checks.
  FSpace.notify_all();
  for (std::thread& t : FThreads) t.join();
  // What is left (at most a window's worth) is freed here.
}

int TFileAnalysisQueue::DefaultWorkers() { return std::max(1, static_cast<int>(std::thread::hardware_concurrency())); }

TFileAnalysisQueue::TResult TFileAnalysisQueue::Analyse(std::size_t index, TPHPCodeToCSFileConverter& analyser,
                                                        int worker) const {
  TResult result;
  result.Worker = worker;
  try {
    result.File = FAnalyse(FJobs[index], analyser);
  } catch (const std::exception& e) {
    result.File.reset();
    result.Error = e.what();
  } catch (...) {
    result.File.reset();
    result.Error = "Unknown error while analysing " + FJobs[index].Name;
  }
  return result;
}

void TFileAnalysisQueue::Work(int worker) {
  TPHPCodeToCSFileConverter& analyser = *FAnalysers[static_cast<std::size_t>(worker)];
  std::vector<TResult>& returned = FReturned[static_cast<std::size_t>(worker)];
  std::unique_lock<std::mutex> lock(FLock);
  for (;;) {
    FSpace.wait(lock, [&] {
      // The ring bound keeps a job index below FConsumed + FWindow. For example, with window 4 and
      // 2 consumed, jobs up to index 5 may run, so an unconsumed slot is never overwritten.
      return FStop || !returned.empty() || (FNextJob < FJobs.size() && FNextJob < FConsumed + FWindow);
    });
    // Freeing returned models takes priority over stopping, so a worker frees its models before it
    // exits.
    if (!returned.empty()) {
      // Freed on this thread, outside the lock: the memory goes back to this thread's lists.
      std::vector<TResult> models = std::move(returned);
      returned.clear();
      lock.unlock();
      models.clear();
      lock.lock();
      continue;
    }
    if (FStop) return;
    // The index is claimed under the lock, so each job is analysed exactly once.
    const std::size_t index = FNextJob++;
    lock.unlock();
    TResult result = Analyse(index, analyser, worker);
    lock.lock();
    FRing[index % FWindow] = std::move(result);
    FFilled[index % FWindow] = true;
    FReady.notify_all();
  }
}

TFileAnalysisQueue::TResult TFileAnalysisQueue::Next() {
  // With no workers, the file is analysed here, and Worker -1 marks the result so that Done frees
  // it on this thread.
  if (FThreads.empty()) return Analyse(FConsumed++, *FAnalysers.back(), -1);
  std::unique_lock<std::mutex> lock(FLock);
  const std::size_t slot = FConsumed % FWindow;
  FReady.wait(lock, [&] { return FFilled[slot]; });
  TResult result = std::move(FRing[slot]);
  FFilled[slot] = false;
  ++FConsumed;
  lock.unlock();
  FSpace.notify_all();
  return result;
}

void TFileAnalysisQueue::Done(TResult result) {
  // A model made on the caller's thread, or a null model, is destroyed when `result` goes out of
  // scope here.
  if (result.Worker < 0 || !result.File) return;  // freed here
  {
    std::lock_guard<std::mutex> guard(FLock);
    FReturned[static_cast<std::size_t>(result.Worker)].push_back(std::move(result));
  }
  FSpace.notify_all();
}

}  // namespace vintrel
