#pragma once
// The events of a long operation of the core (the snapshot import, a table load, a validation
// run) and the one way to stop it.
//
// An operation raises, in this order: OnStart once, then for each of its phases OnPhase
// followed by any number of OnProgress and OnMessage, and OnComplete once at the end, also
// after a stop or a failure. Each operation names its phases (an enum per operation, passed as
// the phase id) and the codes of its messages.
//
// Threading: every event is raised on the operation's own thread, synchronously; the
// operation waits for the handler. An implementer that shows the events in a window forwards
// them to the window's thread itself (queued, progress kept as state, see CONTRIBUTING.md).
// Stop() may be called from any thread, from a signal handler and from inside an event; the
// operation reads the request at its next progress event or phase end and then completes with
// success false and an empty message. A request is never taken back: one asked before the run
// begins ends it at its first check, and a stopped operation object stays stopped.
#include <atomic>
#include <cstdint>
#include <string>

namespace vintrel {

/// How a message of an operation counts.
enum TOperationMessageKind { omkInfo, omkWarning, omkError };

/// A message of an operation: a status text, or what happened to one item.
struct TOperationMessage {
  TOperationMessageKind Kind = omkInfo;
  /// What the message is about, in the operation's own codes (0: a status text).
  int Code = 0;
  /// The item it concerns (a relative file name); empty for a status text.
  std::string Subject;
  std::string Text;
  /// The line of the item the message is about (where a file's analysis failed); 0 when none.
  int LineNr = 0;
};

/// Where a phase stands.
struct TOperationProgress {
  int Position = 0;  ///< steps done
  int Total = 0;     ///< steps of the phase; 0 when not known
  std::string Item;  ///< the current step's item: a file name, a table's label, a rule's text
  /// Rows done of the current step, for a step that has rows of its own (a rule scanning a
  /// table); both 0 otherwise.
  int ItemPosition = 0;
  int ItemTotal = 0;
};

/// How an operation ended.
struct TOperationOutcome {
  bool Success = false;
  /// Why it failed; empty after a success and after a stop request.
  std::string Message;
  std::int64_t ElapsedMs = 0;
};

/// The receiver of an operation's events; every event does nothing unless overridden.
class TOperationEvents {
 public:
  virtual ~TOperationEvents() = default;

  /// The operation begins: its name and its number of steps (0 when not known).
  virtual void OnStart(const std::string& operation, int total) {
    static_cast<void>(operation);
    static_cast<void>(total);
  }
  /// A phase begins: its id (the operation's enum), its name and its steps (0 when not known).
  virtual void OnPhase(int phase, const std::string& name, int steps) {
    static_cast<void>(phase);
    static_cast<void>(name);
    static_cast<void>(steps);
  }
  virtual void OnProgress(const TOperationProgress& progress) { static_cast<void>(progress); }
  virtual void OnMessage(const TOperationMessage& message) { static_cast<void>(message); }
  /// The operation has ended, however it ended.
  virtual void OnComplete(const TOperationOutcome& outcome) { static_cast<void>(outcome); }

  /// The receiver that shows nothing.
  static TOperationEvents& None();
};

/// A stop request, shared between the operation and whoever may ask for the stop.
class TStopToken {
 public:
  /// Safe from any thread and from a signal handler.
  void Stop() noexcept { FStop.store(true); }
  bool StopRequested() const noexcept { return FStop.load(); }

 private:
  static_assert(std::atomic<bool>::is_always_lock_free, "Stop() must be safe in a signal handler");
  std::atomic<bool> FStop{false};
};

/// What every long operation has: the receiver of its events and its stop request.
class TLongOperation {
 public:
  /// The receiver of the events (not owned); nullptr for none. Set it before the run.
  void SetEvents(TOperationEvents* events) { FEvents = events != nullptr ? events : &TOperationEvents::None(); }
  TOperationEvents& Events() const { return *FEvents; }

  /// Asks a running operation to stop; see the threading notes above.
  void Stop() noexcept { FStopToken.Stop(); }
  bool StopRequested() const noexcept { return FStopToken.StopRequested(); }

 protected:
  TLongOperation() = default;
  ~TLongOperation() = default;
  TLongOperation(const TLongOperation&) = delete;
  TLongOperation& operator=(const TLongOperation&) = delete;

  TStopToken& StopToken() { return FStopToken; }

 private:
  TOperationEvents* FEvents = &TOperationEvents::None();
  TStopToken FStopToken;
};

/// The seconds of a run as the user reads them: "Time " + seconds + " seconds", the
/// milliseconds divided by 1000 and rounded to the nearest integer, ties to even.
std::string ElapsedTimeText(std::int64_t elapsedMs);

/// A duration as a clock shows it: "0:07", "12:34", "1:02:03" (seconds rounded down).
std::string ClockText(std::int64_t ms);

/// A count with thousands separators: 1116 -> "1,116".
std::string GroupedNumber(std::int64_t value);

/// The time line of a run window: "Elapsed 0:12", and while a phase of `total` items is
/// `done` items along, the time left for the rest of it at the pace so far ("Elapsed 0:12,
/// about 0:20 left to read the files"). No estimate before a twentieth of the items or a
/// second of the phase (too early to tell), nor once every item is done. `phaseMs` is the
/// time since the phase began.
std::string RunTimeText(std::int64_t elapsedMs, std::int64_t phaseMs, std::int64_t done, std::int64_t total,
                        const std::string& what);

}  // namespace vintrel
