#pragma once
// The snapshot import as one operation, without a window: recreates the project's snapshot
// tables, scans the project, analyses every PHP file and writes its rows, loads what the
// dependency step needs, builds the dependency records and counts, and writes the summary.
// The caller receives the progress through the operation events (TOperationEvents) and may
// ask for a stop (Stop()), which is read at the next progress event or phase end. Asking
// whether an existing valid snapshot may be replaced is the caller's business.
//
// Rows are written in batches (TDataBase::BeginBatch) for the whole run and flushed before
// anything reads them back.
//
// A snapshot is complete or it is not. The run builds the new snapshot in a database of its
// own beside the project's (StagingDatabaseName), marks it complete as its very last write, in
// the transaction that writes the summary, and only then moves its tables into the project's
// database in one atomic RENAME TABLE. A run that stops or fails, however it ends (a killed
// server or program included), leaves the project's previous snapshot exactly as it was.
// A stop ends the run at once: the rows still held are dropped unwritten, and the staging
// database goes on a connection of its own while the run's claim on the project stays held
// until it is gone (TProjectDataBaseClaim::ReleaseAfter).
// Every statement's error counts: the first one ends the run with its message. On the
// private server, whose commits do not wait for the disk, the run waits for its log to reach
// the disk before it reports success.
//
// An update (TSnapshotImportSettings::Update) instead changes the project's tables in place,
// inside one transaction that the completion of its run record ends: until its commit, every
// reader sees the previous snapshot, and a stop or failure rolls it back.
//
// One run per project at a time: the run holds the project lock (TProjectLock) and ends at
// once with "Another snapshot of this project is running (pid N)" when another holds it; it
// then holds the lock of the project's database and ends when the database belongs to another
// folder (TProjectDataBaseClaim, DataBaseOwner.h).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analysis/PHPCodeStructure.h"
#include "snapshot/CSFileToSQLDatabase.h"
#include "snapshot/SnapshotRules.h"
#include "util/OperationEvents.h"
#include "util/TavikDirectory.h"

namespace vintrel {

class TActiveRecord;
class TCodeDbData;
class TProjectDataBaseClaim;
class TFileListImporter;

/// Phases of a run, in order. An update runs the same phases.
enum TSnapshotImportPhase { ipPrepare, ipFindFiles, ipReadFiles, ipDependencies, ipCounts, ipSummary };

/// What a run needs of the open project.
struct TSnapshotImportSettings {
  std::string ProjectDir;  ///< the project root (no trailing "/")
  std::string VendorDirs;  ///< one per line
  bool UseVendorSubdir = false;
  /// Rows written in batches (the default) or one statement per row; the rows are the same.
  bool Batch = true;
  /// PHP files with more characters are not analysed (and their text is not kept).
  std::size_t MaxFileChars = 150000;
  /// PHP mixed with HTML (a "?>" with more than blanks after it) is analysed as PHP runs it,
  /// the inline HTML passed over; off, such a file is refused ("close tag found before end of
  /// file").
  bool AnalyseMixedHtml = false;
  /// Threads that read and analyse PHP files while the rows of earlier ones are written: -1
  /// one per processor, 0 none (each file is analysed when its rows are written). The rows
  /// and ids are the same either way.
  int AnalysisThreads = -1;
  /// An update instead of a full snapshot: only new and changed PHP files (by their MD5) are
  /// analysed, the rows of the others stay, and what depends on more than one file is brought
  /// up to date. Without a valid snapshot to start from, the run takes a full one
  /// (TSnapshotImportResult::FullSnapshot).
  bool Update = false;
  /// An update takes a full snapshot instead when its new, changed and deleted PHP files are
  /// more than this share of the stored ones (a full snapshot is then the faster way to the
  /// same rows); 0 or less: never.
  double FullSnapshotShare = 0.4;
};

/// A directory or file that could not be taken into the snapshot at all (no row holds it): an
/// unreadable directory, a path too long for its column, a file gone since the scan, a link
/// that leads nowhere, a link to a directory outside the project.
struct TSnapshotEntryError {
  std::string Name;  ///< relative name, "/" separated
  std::string Message;
};

/// Outcome of a run.
struct TSnapshotImportResult {
  bool Success = false;        ///< true: "Import ready"; false: "Import stopped"
  std::string Message;         ///< why it stopped: the server's message; empty after a stop request
  std::int64_t ElapsedMs = 0;  ///< from the start of the run to its end
  int ErrorFileCount = 0;      ///< files with import errors (skip file and file not found)
  int EntryCount = 0;          ///< directories and files found by the scan
  int PhpFileCount = 0;        ///< PHP files handled
  /// Entries that are errors of the run (also counted in ErrorFileCount).
  std::vector<TSnapshotEntryError> EntryErrors;
  /// An update was asked for, but a full snapshot was taken, for FullSnapshotReason: "No valid
  /// snapshot to update" or "Most PHP files changed" (see FullSnapshotShare).
  bool FullSnapshot = false;
  std::string FullSnapshotReason;
  /// Update only: PHP files analysed again (new or changed), kept as they were, and gone.
  int ChangedFileCount = 0;
  int KeptFileCount = 0;
  int DeletedFileCount = 0;
};

/// The codes of the run's messages (TOperationMessage::Code).
enum TSnapshotImportMessage {
  /// A status text of the run: " File count: " + n, " No files found", "Project directory not
  /// found".
  imStatus,
  /// A PHP file that could not be analysed (stored with its error; LineNr: the line where the
  /// analysis failed, 0 when not known) or written (warning).
  imSkipFile,
  /// A file listed by the scan that no longer exists (warning).
  imFileNotFound,
  /// An entry that could not be taken in at all, see TSnapshotEntryError (error).
  imEntryError,
};

/// The name of a phase as the run reports it ("Reading files").
std::string SnapshotImportPhaseName(TSnapshotImportPhase phase);

/// The run reports through TOperationEvents:
///  - OnStart ("Snapshot import", number of phases), then OnPhase for each phase reached, in
///    the order of TSnapshotImportPhase, with its steps when known (the entries for the file
///    phase);
///  - OnProgress per phase: finding files: Position = entries found so far, Item = the path just
///    found (found or not); reading files: before each entry Position = entries done, Total =
///    entries in all, Item = the name of the entry handled before (empty for the first), once
///    more with Position = Total at the end; dependencies and counts: Position of Total, first
///    with Position 0;
///  - OnMessage with the codes of TSnapshotImportMessage (Subject = the entry's relative name);
///  - OnComplete with the outcome of the result.
/// Stop() is read at the next progress event or phase end.
class TSnapshotImport : public TLongOperation {
  friend class TSnapshotUpdate;  ///< the phases of an update (SnapshotUpdate.cpp)

 public:
  /// The registry of the run; its context names the database object, the project's database
  /// and the program version written into the `project` row.
  TSnapshotImport(TCodeDbData& codeDbData, TSnapshotImportSettings settings);

  /// Runs the import. Never throws: a failure ends the run with its message.
  TSnapshotImportResult Execute();

  /// The database a run of the project database `dataBaseName` builds its snapshot in.
  static std::string StagingDatabaseName(const std::string& dataBaseName);
  /// The database the previous snapshot's tables move to while the new ones move in; dropped
  /// right after.
  static std::string RetiredDatabaseName(const std::string& dataBaseName);

 private:
  /// Raises OnPhase; true when a stop was asked for.
  bool Phase(TSnapshotImportPhase phase, int steps = 0);
  /// Raises OnProgress; true when a stop was asked for.
  bool Progress(int position, int total, const std::string& item);
  void Message(TOperationMessageKind kind, TSnapshotImportMessage code, const std::string& subject,
               const std::string& text, int lineNr = 0);
  void Run(TSnapshotImportResult& result);
  /// Whether the project's database holds a complete snapshot of this program version with
  /// every table, which an update can start from.
  bool CanUpdate();
  /// The update run (SnapshotUpdate.cpp). Sets FullSnapshot, having changed nothing, when a
  /// full snapshot is the better way.
  void RunUpdate(TSnapshotImportResult& result);
  /// The project's entries (directories, PHP and text files), with progress; the caller asks
  /// for a stop afterwards. `onFile` gets the path of every file taken as soon as it is found.
  TTavikFiles ScanProject(TSnapshotImportResult& result,
                          const std::function<void(const std::string& path)>& onFile = {});
  /// Appends the run record, not completed yet, and answers its id; `projectId` is the text of
  /// its `project_id` field (none when empty).
  std::int64_t AppendRunRecord(TActiveRecord& project, std::int64_t startTime, const std::string& projectId = {});
  /// The analysis threads of the run.
  int AnalysisThreads() const;
  /// The file importer's limits, threads, stop and events, counted into `result`.
  void SetUpImporter(TFileListImporter& importer, TSnapshotImportResult& result, int total, std::size_t maxStoredChars);
  /// The steps of a full run after the file phase: name indexes, dependency records, counts,
  /// the summary with the completion, the swap. An update runs the rules that span files over
  /// what changed instead (TSnapshotUpdate, SnapshotRules.h).
  void FinishRun(TSnapshotImportResult& result, int total, std::int64_t projectId,
                 const std::vector<snapshot_rules::TScanEntry>& scanEntries);
  /// The dependency records of the run's files; false when the run was asked to stop.
  bool BuildDependencyRecords();
  /// The entries of the scan by their names relative to the project root, in scan order.
  static std::vector<snapshot_rules::TScanEntry> ScanEntries(const TTavikFiles& entries,
                                                             const TFileListImporter& importer);
  /// Drops the staging database of a run that did not complete. After a stop (`stopped`) that
  /// happens on a connection of its own while the run ends at once; the claim on the project
  /// is released when the tables are gone.
  void DropStaging(std::unique_ptr<TProjectDataBaseClaim> claim, bool stopped);
  /// The summary and the completion of the run record, in one transaction.
  void Complete(std::int64_t projectId);
  /// Moves the staging tables into the project database in one statement.
  void SwapIn();
  /// On the private server, whose commits do not wait for the disk: writes the redo log to
  /// disk and waits for it, so that a completed snapshot survives a crash of the machine.
  void MakeDurable();

  TCodeDbData& FCodeDbData;
  TSnapshotImportSettings FSettings;
  /// The namespace and class imports of the PHP files analysed in this run, by `file` id, for
  /// the dependency records.
  std::map<std::int64_t, TCSNameContext> FNameContexts;
  /// The classes the function bodies of this run name by static members, instanceof and catch.
  std::vector<TClassReferenceRecord> FClassReferences;
};

/// "yyyy-mm-dd hh:nn:ss" of a time in local time.
std::string FormatDateTime(std::int64_t unixSeconds);
/// The time now in seconds since the epoch, as FormatDateTime and the run records take it.
std::int64_t NowSeconds();

}  // namespace vintrel
