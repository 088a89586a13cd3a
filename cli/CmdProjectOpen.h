#pragma once
// What the commands that work on an existing project share: the check that the directory is
// one, and (query, summary, export) the project opened on its database, or the reason why not.
#include <iosfwd>
#include <memory>
#include <string>

#include "Commands.h"

namespace vintrel {
class TAppData;
class TCodeDbData;
class TProjectDataBaseClaim;
}  // namespace vintrel

namespace vintrel::cli {

/// Whether `dir` is a project root; when not, writes "<command>: <dir> is no project (it has no
/// .code directory)" to `err`.
bool CheckProjectDir(const std::string& dir, const std::string& command, std::ostream& err);

/// Loads the configuration of `appData`, opens the project in `dir` and makes its database the
/// current one, writing a failure as "<command>: <reason>" to `err`. Returns 0 when the
/// project's database is ready, else the command's exit code: 2 when the configuration cannot be
/// read, 1 when the project or its database cannot be opened.
int OpenProjectDataBase(TAppData& appData, const std::string& dir, const std::string& command, std::ostream& err);

/// The exit code of a command that cannot read the project: no project, no complete snapshot,
/// another run holding it. A command's own failure (the server, a file) is 1.
inline constexpr int kCannotReadProject = 2;

/// "<dir> is no project (it has no .code directory); take a snapshot with: vintrel snapshot <dir>"
std::string NoProjectMessage(const std::string& dir);
/// "No complete snapshot in <dir>: run vintrel snapshot <dir> first"
std::string NoSnapshotMessage(const std::string& dir);

/// The last complete snapshot of a project opened for a command that reads it (summary,
/// export, deps, used): the configuration, the project on its database, the project's claim (no
/// snapshot run swaps a new snapshot in while it is read; a copied folder does not read the
/// database of another) and the check that the snapshot is complete. Every refusal is written as
/// "<command>: <message>" with one message and one exit code per state (kCannotReadProject).
class TSnapshotForReading {
 public:
  TSnapshotForReading();
  ~TSnapshotForReading();
  TSnapshotForReading(const TSnapshotForReading&) = delete;
  TSnapshotForReading& operator=(const TSnapshotForReading&) = delete;

  /// `holder` names the command in the project's claim; empty: no claim is taken (a command that
  /// reads with one statement), only the database's owner is checked.
  /// 0 when the snapshot is open, else the exit code after the reason was written to `err`:
  /// kCannotReadProject for no project, no complete snapshot, a held project or database and a
  /// configuration that cannot be read; 1 when the project or the server fails.
  int Open(const TGlobalOptions& options, const std::string& dir, const std::string& command, const std::string& holder,
           std::ostream& err);
  TAppData& AppData() { return *FAppData; }
  TCodeDbData& CodeData() { return *FCodeData; }
  /// Lets another run take the project (once what is needed was read).
  void Release();

 private:
  std::unique_ptr<TAppData> FAppData;
  std::unique_ptr<TCodeDbData> FCodeData;
  std::unique_ptr<TProjectDataBaseClaim> FClaim;
};

}  // namespace vintrel::cli
