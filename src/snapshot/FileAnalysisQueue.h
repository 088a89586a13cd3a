#pragma once
// Reading and analysing the PHP files of a snapshot ahead of the writer: worker threads take
// the files in order, each with an analysis driver of its own, and the writer takes the
// analysed models (CS: code structure, the model of a PHP file) one by one in the order of the
// files, so that rows and ids are exactly those of a run without workers. At most `Window`
// files are analysed and not yet taken, which bounds the memory whatever the project's size.
//
// The parts of a model come from free lists kept per thread (TCSObject): a model taken by the
// writer is handed back (Done) and freed by the worker that made it, so that each worker keeps
// reusing its own memory.
//
// Next and Done are called from one thread (the writer's). With no workers, Next analyses the
// file on the calling thread.
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vintrel {

class TCSFile;
class TPHPCodeToCSFileConverter;

class TFileAnalysisQueue {
 public:
  /// One file to analyse: its full path and its relative name.
  struct TJob {
    std::string Path;
    std::string Name;
  };
  /// An analysed file. `Error` holds the message of an exception of the analysis (the model is
  /// then null); `Worker` names the thread that made the model (-1: the calling thread).
  struct TResult {
    std::unique_ptr<TCSFile> File;
    std::string Error;
    int Worker = -1;
  };
  /// Reads and analyses one file with the given driver; may throw.
  using TAnalyse = std::function<std::unique_ptr<TCSFile>(const TJob&, TPHPCodeToCSFileConverter&)>;

  /// `workers` threads (0: none) analyse `jobs` ahead of the writer, at most `window` at a time.
  TFileAnalysisQueue(std::vector<TJob> jobs, int workers, std::size_t window, TAnalyse analyse);
  /// Stops the workers (a file being analysed is finished first) and frees what is left.
  ~TFileAnalysisQueue();
  TFileAnalysisQueue(const TFileAnalysisQueue&) = delete;
  TFileAnalysisQueue& operator=(const TFileAnalysisQueue&) = delete;

  /// The next file in the order of the jobs, waiting for it when it is not analysed yet. Must
  /// not be called more often than there are jobs.
  TResult Next();
  /// Hands a model taken by Next back to be freed by the thread that made it.
  void Done(TResult result);

  /// The number of workers a run uses by default: one per processor, at least one.
  static int DefaultWorkers();

 private:
  void Work(int worker);
  TResult Analyse(std::size_t index, TPHPCodeToCSFileConverter& analyser, int worker) const;

  std::vector<TJob> FJobs;
  std::size_t FWindow;
  TAnalyse FAnalyse;
  std::vector<std::unique_ptr<TPHPCodeToCSFileConverter>> FAnalysers;  ///< per worker, the last one the caller's
  std::mutex FLock;
  std::condition_variable FReady;  ///< a result arrived
  std::condition_variable FSpace;  ///< room in the window, a model handed back, or stop
  std::vector<TResult> FRing;      ///< results by job index modulo the window
  std::vector<bool> FFilled;
  std::vector<std::vector<TResult>> FReturned;  ///< per worker: models to free
  std::size_t FNextJob = 0;                     ///< next job a worker takes
  std::size_t FConsumed = 0;                    ///< jobs taken by Next
  bool FStop = false;
  std::vector<std::thread> FThreads;
};

}  // namespace vintrel
