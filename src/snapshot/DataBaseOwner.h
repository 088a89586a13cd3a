#pragma once
// The project database is the unit of ownership and locking. A copied project folder (or a
// second checkout of a repository that keeps `.code/`) has the same database name as the
// original, so the folder alone cannot tell whose database it is: the database records the
// folder it belongs to, in a one-row table `project_owner` beside the snapshot's tables (the
// snapshot's swap and the update leave it alone). A run (snapshot, update, validation) of
// another folder is refused with the way out; a database without the record is taken by the
// first folder that runs on it, so databases made before the record existed lose nothing.
//
// Two runs on one database never interleave: besides the project lock of the folder, a run
// holds a lock of the server keyed by the database (GET_LOCK, on a connection of its own, so
// the server drops it however the program ends); a second run is refused at once.
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vintrel {

class TDataBase;
class TProjectLock;

/// The folder a project database belongs to.
struct TDataBaseOwner {
  std::string Folder;  ///< the project root, absolute, as the run that recorded it named it
  std::string Host;    ///< the name of the machine that folder is on (empty: unknown)
};

/// The table that holds the owner, in the project database.
inline constexpr const char* kDataBaseOwnerTable = "project_owner";

/// This machine's name (gethostname); empty when it has none.
std::string ThisHostName();

/// The owner recorded in the database `dataBaseName`; nullopt when the database or its record
/// does not exist. Raises EDataBaseError when the server fails.
std::optional<TDataBaseOwner> ReadDataBaseOwner(TDataBase& db, const std::string& dataBaseName);

/// Records `folder` of this machine as the owner of `dataBaseName` (created when missing),
/// replacing any other record. Empty on success, else the server's reason.
std::string WriteDataBaseOwner(TDataBase& db, const std::string& dataBaseName, const std::string& folder);

/// Whether `owner` is `folder`: the same path, or another path of the same directory (a link
/// to it). With `compareHost` (a server that more than one machine may use) the machine's name
/// must match as well.
bool IsSameOwner(const TDataBaseOwner& owner, const std::string& folder, bool compareHost);

/// The refusal of a run of `folder` on a database that belongs to `owner`: says whose it is
/// and how to go on (a database of its own, or taking this one over after a move).
std::string ForeignOwnerMessage(const std::string& dataBaseName, const TDataBaseOwner& owner, const std::string& folder,
                                bool withHost);

/// The refusal when `folder` may not use `dataBaseName` because another folder owns it; empty
/// when the database has no owner yet or `folder` is it. `owner` receives the record when given.
/// Raises EDataBaseError when the server fails.
std::string CheckDataBaseOwner(TDataBase& db, const std::string& dataBaseName, const std::string& folder,
                               TDataBaseOwner* owner = nullptr);

/// A lock of the server keyed by a database: held by a connection of its own (with the
/// settings of `db`) from construction to destruction, taken at once or not at all.
class TDataBaseLock {
 public:
  TDataBaseLock(const TDataBase& db, const std::string& dataBaseName);
  ~TDataBaseLock();
  TDataBaseLock(const TDataBaseLock&) = delete;
  TDataBaseLock& operator=(const TDataBaseLock&) = delete;

  bool Held() const { return FError.empty(); }
  /// Why the lock is not held: another run holds it, or the server's reason. Empty when held.
  const std::string& Error() const { return FError; }
  /// The name of the server's lock of a database (at most 64 characters).
  static std::string LockName(const std::string& dataBaseName);

 private:
  std::unique_ptr<TDataBase> FConnection;
  std::string FName;
  std::string FError;
};

/// What a run takes before it touches the project database, in this order: the project lock
/// of the folder (TProjectLock, with `holder`), the lock of the database, the owner check. A
/// database without an owner is recorded as the folder's. Released with the object, or after
/// the work it was handed to (ReleaseAfter); a claim of this process first waits for such work
/// on the same database.
class TProjectDataBaseClaim {
 public:
  TProjectDataBaseClaim(TDataBase& db, const std::string& dataBaseName, const std::string& projectDir,
                        const std::string& holder);
  ~TProjectDataBaseClaim();
  TProjectDataBaseClaim(const TProjectDataBaseClaim&) = delete;
  TProjectDataBaseClaim& operator=(const TProjectDataBaseClaim&) = delete;

  bool Held() const { return FError.empty(); }
  /// Why not: the project lock's or the database lock's refusal, the foreign owner
  /// (ForeignOwnerMessage), or the server's reason. Empty when held.
  const std::string& Error() const { return FError; }

  /// Runs `work` on a thread of its own and releases `claim` when it is done: the tidying up
  /// of a run that nobody needs to wait for (a stopped run's tables), while no other run may
  /// take the database yet. The program waits for such work before it ends.
  static void ReleaseAfter(std::unique_ptr<TProjectDataBaseClaim> claim, std::function<void()> work);
  /// Waits until the work of the claims on `dataBaseName` handed to ReleaseAfter in this
  /// process is done and they are released (every such claim when `dataBaseName` is empty).
  static void WaitForRelease(const std::string& dataBaseName = {});

 private:
  std::string FDataBaseName;
  std::unique_ptr<TProjectLock> FProjectLock;
  std::unique_ptr<TDataBaseLock> FDataBaseLock;
  std::string FError;
};

/// Makes `projectDir` the owner of `dataBaseName` (a project folder that moved, or a copy that
/// is to take the database over): takes the locks as a run does, then records the folder.
/// Empty on success, else why not.
std::string TakeOverDataBase(TDataBase& db, const std::string& dataBaseName, const std::string& projectDir);

}  // namespace vintrel
