#pragma once
// The lock of one project: at most one process at a time takes a snapshot of a project (or
// validates it while a snapshot is in progress). The lock is an exclusive flock on
// `.code/snapshot.lock` in the project root, which also holds the pid of the holder; the
// kernel releases it however the holder ends (a crash or kill included), so a lock is never
// left behind.
#include <string>

namespace vintrel {

class TProjectLock {
 public:
  /// Tries to take the lock of the project in `projectDir` at once (no waiting). Without a
  /// `.code` directory, or with one the user may not write to, there is nothing to lock and
  /// the lock counts as held.
  /// `holder` says what takes it ("snapshot", "validation", "export", ...): it is written
  /// beside the pid, so that a refused run can say what holds the project.
  explicit TProjectLock(const std::string& projectDir, const std::string& holder = "snapshot");
  ~TProjectLock();
  TProjectLock(const TProjectLock&) = delete;
  TProjectLock& operator=(const TProjectLock&) = delete;

  /// True when this object holds the lock (or the project has no `.code`).
  bool Held() const { return FError.empty(); }
  /// Why the lock is not held: "Another snapshot of this project is running (pid N)" when a
  /// snapshot holds it, "A validation of this project is running (pid N)" (and so on) for
  /// another holder, or the system's reason when the lock file cannot be used. Empty when held.
  const std::string& Error() const { return FError; }

  /// The lock file of a project root.
  static std::string LockFileName(const std::string& projectDir);

 private:
  int FFd = -1;
  std::string FError;
};

}  // namespace vintrel
