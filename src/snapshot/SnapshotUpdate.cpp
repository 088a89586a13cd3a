// The update run of TSnapshotImport: the project is scanned as for a snapshot, and only the
// PHP files whose MD5 differs from the stored one (or that are new) are analysed again. The
// live tables change in place, inside one transaction: the rows of the changed and deleted
// files (and of the directories and text files that went) are deleted, the new rows follow
// with ids after the highest of each table, and what depends on more than one file is brought
// up to date where it can have changed: namespaces, the variables whose usages changed (first
// seen in scan order), vendor marks when the vendor directories changed, the links of the
// directory and file nodes, the dependency records of the new files and of the kept records
// that name a class or enum that came or went, the dependency counts of the types concerned,
// and the summary. The run record is completed in the same transaction, so a stopped or failed
// update (a lost program or server too) leaves the previous snapshot exactly as it was.
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "snapshot/ActiveRecordRepository.h"
#include "snapshot/CSFileToSQLDatabase.h"
#include "snapshot/CodeDataToSQL.h"
#include "snapshot/CodeDbData.h"
#include "db/DataBase.h"
#include "snapshot/DataSets.h"
#include "snapshot/CountColumns.h"
#include "analysis/PHPTokenListValidator.h"
#include "snapshot/DpcCountCalculator.h"
#include "snapshot/DpcDataSetBuilder.h"
#include "snapshot/FileListImporter.h"
#include "snapshot/FileNodeStorage.h"
#include "snapshot/SnapshotImport.h"
#include "snapshot/SnapshotRules.h"
#include "snapshot/SnapshotRunSupport.h"
#include "util/TavikDirectory.h"
#include "util/TavikFileHelper.h"

namespace vintrel {

using namespace snapshot_run;

namespace {

using TIdList = std::vector<std::int64_t>;
using TPathIds = std::map<std::string, std::int64_t, std::less<>>;

std::int64_t IntegerOf(const TQueryRow& row, std::size_t column) {
  if (column >= row.Values.size() || row.IsNull[column] || row.Values[column].empty()) return 0;
  return std::stoll(row.Values[column]);
}

std::string TextOf(const TQueryRow& row, std::size_t column) {
  return column < row.Values.size() && !row.IsNull[column] ? row.Values[column] : std::string();
}

using snapshot_rules::TNodePaths;

/// Computes the MD5s of files on threads of its own while the caller goes on finding them.
class THashPool {
 public:
  explicit THashPool(int threads) {
    for (int t = 0; t < std::max(1, threads); ++t) FWorkers.emplace_back([this] { Work(); });
  }
  ~THashPool() {
    {
      const std::lock_guard<std::mutex> lock(FMutex);
      FQueue.clear();  // a run that ends early needs no more
    }
    Finish();
  }
  THashPool(const THashPool&) = delete;
  THashPool& operator=(const THashPool&) = delete;

  void Add(std::string path) {
    {
      const std::lock_guard<std::mutex> lock(FMutex);
      FQueue.push_back(std::move(path));
    }
    FReady.notify_one();
  }
  /// Waits for the files added; the MD5 of each by path (empty when it could not be read).
  std::unordered_map<std::string, std::string> Finish() {
    {
      const std::lock_guard<std::mutex> lock(FMutex);
      FDone = true;
    }
    FReady.notify_all();
    for (std::thread& worker : FWorkers)
      if (worker.joinable()) worker.join();
    return std::move(FHashes);
  }

 private:
  void Work() {
    for (;;) {
      std::string path;
      {
        std::unique_lock<std::mutex> lock(FMutex);
        FReady.wait(lock, [this] { return FDone || !FQueue.empty(); });
        if (FQueue.empty()) return;
        path = std::move(FQueue.front());
        FQueue.pop_front();
      }
      std::string md5 = TTavikFileHelper::Md5File(path);
      const std::lock_guard<std::mutex> lock(FMutex);
      FHashes[std::move(path)] = std::move(md5);
    }
  }

  std::mutex FMutex;
  std::condition_variable FReady;
  std::deque<std::string> FQueue;
  bool FDone = false;
  std::unordered_map<std::string, std::string> FHashes;
  std::vector<std::thread> FWorkers;
};

}  // namespace

bool TSnapshotImport::CanUpdate() {
  TDataBase& db = FCodeDbData.Context().DataBase;
  const std::string& dataBaseName = FCodeDbData.Context().DataBaseName;
  if (!db.Connect()) throw EDataBaseError(db.LastError());
  if (!db.DatabaseExists(dataBaseName)) return false;
  const std::string qTarget = TDataBase::QuoteIdentifier(dataBaseName);
  std::set<std::string> present;
  for (const TQueryRow& row : db.QueryRows("SHOW TABLES FROM " + qTarget))
    if (!row.Values.empty()) present.insert(row.Values[0]);
  for (const std::string& name : FCodeDbData.DataSetNames())
    if (present.count(FCodeDbData.GetTableName(name)) == 0) return false;
  const std::vector<TQueryRow> rows =
      db.QueryRows("SELECT version, is_completed FROM " + qTarget + ".`project` ORDER BY id LIMIT 1");
  return !rows.empty() && TextOf(rows[0], 0) == FCodeDbData.Context().Version && TextOf(rows[0], 1) == "1";
}

namespace {

/// What the current snapshot holds: its PHP files, directories and nodes by name.
struct TStoredFile {
  std::int64_t Id = 0;
  std::string Md5;
  std::string DirName;
  bool IsVendor = false;
  bool HasError = false;
  bool RefusedForHtml = false;  ///< refused for code after a closing tag
  bool NotRegular = false;      ///< a FIFO, socket or device stored as a file error
  bool LeadsOut = false;        ///< a link out of the project stored as a file error
};
struct TStored {
  std::map<std::string, TStoredFile, std::less<>> Files;
  TPathIds Dirs;
  std::map<std::string, bool, std::less<>> DirIsVendor;
  TNodePaths Nodes;
};

/// Reads the stored lists on a connection of its own.
TStored ReadStored(const TDataBaseConfig& config, const std::string& fileTable, const std::string& dirTable,
                   const std::string& nodeTable) {
  TDataBase reader;
  reader.SetConfig(config);
  TStored stored;
  for (const TQueryRow& row :
       reader.QueryRows("SELECT id, name, md5, dir_name, is_vendor, has_error, error_msg FROM " + fileTable))
    stored.Files[TextOf(row, 1)] = {IntegerOf(row, 0),
                                    TextOf(row, 2),
                                    TextOf(row, 3),
                                    TextOf(row, 4) == "1",
                                    TextOf(row, 5) == "1",
                                    TextOf(row, 6) == kCloseTagBeforeEnd,
                                    TextOf(row, 6).rfind("Not read: the file is ", 0) == 0,
                                    TextOf(row, 6) == kLinkLeadsOutOfProject};
  for (const TQueryRow& row : reader.QueryRows("SELECT id, name, is_vendor FROM " + dirTable)) {
    stored.Dirs[TextOf(row, 1)] = IntegerOf(row, 0);
    stored.DirIsVendor[TextOf(row, 1)] = TextOf(row, 2) == "1";
  }
  stored.Nodes = snapshot_rules::ReadNodePaths(reader, nodeTable);
  return stored;
}

const char* const kOwnerTables[4] = {"class", "enum", "trait", "interface"};

}  // namespace

/// The update run, phase by phase, in the order of a full run: the scan, what stays and what
/// goes, the rows of the files that go deleted, the file phase over what changed, then the rules
/// that span files for what they can have changed, the summary and the completion.
class TSnapshotUpdate {
 public:
  TSnapshotUpdate(TSnapshotImport& run, TSnapshotImportResult& result)
      : FRun(run), FResult(result), FDb(run.FCodeDbData.Context().DataBase) {}

  void Execute() {
    if (!Prepare() || !FindFiles() || EmptyProject()) return;
    SortEntries();
    if (MostFilesChanged()) return;
    FindVendorFlips();
    if (NothingChanged()) return;
    BeginChanges();
    RemoveRowsThatGo();
    if (!ReadFiles()) return;
    WriteVendorMarks();
    LinkNodes();
    FOrder = snapshot_rules::ReadScanOrder(FDb);
    snapshot_rules::WriteNameSpaces(FDb, FFileRecords->NameSpace(), FOrder);
    WriteVariables();
    if (FRun.Progress(FTotal, FTotal, "") || FRun.Phase(ipDependencies)) return;
    WriteDependencies();
    if (FRun.StopRequested() || FRun.Phase(ipCounts)) return;
    CountDependencies();
    if (FRun.StopRequested() || FRun.Phase(ipSummary)) return;
    WriteSummary();
    Complete();
  }

 private:
  void Check(bool ok) {
    if (!ok) throw EDataBaseError(FDb.LastError());
  }
  std::string Target(const std::string& table) const { return FQTarget + "." + TDataBase::QuoteIdentifier(table); }
  std::int64_t LastId(const std::string& table) const {
    const auto at = FLastIds.find(table);
    return at == FLastIds.end() ? std::int64_t{0} : at->second;
  }
  std::string NewRows(const std::string& table) const { return "id > " + std::to_string(LastId(table)); }
  void DeleteIds(const std::string& table, const TIdList& ids) {
    snapshot_rules::ForIds(FDb, ids, "DELETE FROM " + TDataBase::QuoteIdentifier(table) + " WHERE id IN (", ")");
  }
  bool VendorChanged() const { return !FFileFlips.Empty() || !FDirFlips.Empty(); }
  static std::string IdList(const TIdList& ids) {
    std::string list;
    for (std::size_t i = 0; i < ids.size(); ++i) list += (i == 0 ? "" : ",") + std::to_string(ids[i]);
    return list;
  }

  bool Prepare();
  bool FindFiles();
  bool EmptyProject();
  void SortEntries();
  void SortPhpFile(const TTavikFile& entry, const std::string& name);
  bool MostFilesChanged();
  void FindVendorFlips();
  bool NothingChanged();
  void BeginChanges();
  void RemoveRowsThatGo();
  void CollectRemovedRows(std::vector<std::pair<std::string, std::string>>& reads);
  void RemoveFileNodes(std::vector<std::pair<std::string, std::string>>& reads);
  void RemoveOwnedRows();
  bool ReadFiles();
  void WriteVendorMarks();
  void LinkNodes();
  void WriteVariables();
  void WriteDependencies();
  void CountDependencies();
  void WriteSummary();
  void Complete();

  TSnapshotImport& FRun;
  TSnapshotImportResult& FResult;
  TDataBase& FDb;
  std::string FQTarget, FQStaging;
  std::int64_t FStartTime = 0;
  std::size_t FMaxStoredChars = 0;
  std::future<TStored> FStoredReading;
  TStored FStored;
  TTavikFiles FEntries;
  std::unordered_map<std::string, std::string> FHashes;
  // The writers of the run, in the order they end (the transaction rolls back first).
  std::optional<TBatchScope> FBatch;
  std::optional<TActiveRecordRepository> FRunRecords;
  std::optional<TControlsScope> FControlsOff;
  std::optional<TActiveRecordRepository> FFileRecords;
  std::optional<TFileNodeStorage> FNodes;
  std::optional<TFileListImporter> FImporter;
  /// From here on the live tables change, in one transaction: a stop or a failure rolls it
  /// back (a lost program or server too), so the previous snapshot stays as it was until the
  /// commit.
  std::optional<TTransactionScope> FTransaction;
  // What stays and what goes through the file phase again.
  TTavikFiles FChanged;
  TIdList FKeptFiles, FKeptDirs, FKeptNodes;
  TPathIds FDirNodes;
  std::size_t FKeptTextNodes = 0;
  std::set<std::string, std::less<>> FPhpNames;
  snapshot_rules::TVendorFlips FFileFlips, FDirFlips;
  int FKeptErrorCount = 0;
  // What goes.
  std::map<std::string, std::int64_t, std::less<>> FLastIds;
  TIdList FRemovedFiles, FRemovedDirs, FRemovedNodes;
  std::set<std::int64_t> FGoneFileNodes;
  std::map<std::string, snapshot_rules::TRowCounts, std::less<>> FRemovedCounts;
  std::set<std::string> FVarNames;           // variables whose usages change
  std::set<std::string> FTypeNames;          // classes, interfaces, enums and traits that come or go (by name)
  std::set<std::string> FObjectNames;        // types whose dependency count may change (by name)
  std::set<std::int64_t> FRemovedOwners[4];  // class, enum, trait, interface ids that go
  // The file phase.
  std::int64_t FProjectId = 0;
  int FTotal = 0;
  std::set<std::int64_t> FNewFiles;
  snapshot_rules::TScanOrder FOrder;
};

bool TSnapshotUpdate::Prepare() {
  const std::string& dataBaseName = FRun.FCodeDbData.Context().DataBaseName;
  FQTarget = TDataBase::QuoteIdentifier(dataBaseName);
  FQStaging = TDataBase::QuoteIdentifier(TSnapshotImport::StagingDatabaseName(dataBaseName));
  FStartTime = NowSeconds();
  if (FRun.Phase(ipPrepare)) return false;
  FDb.SetDatabaseName(dataBaseName);
  if (FDb.Config().DataBaseName != dataBaseName) throw EDataBaseError("Database " + dataBaseName + " not found");
  FRun.FCodeDbData.Clear();
  if (!IsDirectory(FRun.FSettings.ProjectDir)) {
    FRun.Message(omkError, imStatus, {}, "Project directory not found");
    FResult.Message = "Project directory not found";
    return false;
  }
  FMaxStoredChars = MaxStoredChars(FDb);
  // The stored lists are read on a connection of their own while the project is scanned.
  FStoredReading =
      std::async(std::launch::async, ReadStored, FDb.Config(), Target("file"), Target("dir"), Target("node"));
  FBatch.emplace(FDb, FRun.FSettings.Batch);
  FRunRecords.emplace(FDb);
  FControlsOff.emplace(FRun.FCodeDbData);
  FRun.FCodeDbData.FIsCompletedImport = false;
  FRun.FCodeDbData.Clear();
  return true;
}

bool TSnapshotUpdate::FindFiles() {
  // The scan; every PHP file is hashed as soon as it is found.
  if (FRun.Phase(ipFindFiles)) return false;
  THashPool hashPool(FRun.AnalysisThreads());
  FEntries = FRun.ScanProject(FResult, [&hashPool](const std::string& path) {
    if (path.size() >= 4 && path.compare(path.size() - 4, 4, ".php") == 0) hashPool.Add(path);
  });
  if (FRun.StopRequested()) return false;
  FHashes = hashPool.Finish();
  FStored = FStoredReading.get();
  return true;
}

bool TSnapshotUpdate::EmptyProject() {
  // An empty project gets an empty snapshot, which stays incomplete, as after a full run.
  if (!FEntries.empty()) return false;
  FRun.Message(omkInfo, imStatus, {}, " No files found");
  FResult.DeletedFileCount = static_cast<int>(FStored.Files.size());
  const std::string staging = TSnapshotImport::StagingDatabaseName(FRun.FCodeDbData.Context().DataBaseName);
  Check(FDb.ExecSql("DROP DATABASE IF EXISTS " + FQStaging));
  Check(FDb.CreateDatabase(staging));
  FDb.UseDatabase(staging);
  if (std::string e = TCodeDataToSQL(FDb).Execute(FRun.FCodeDbData, true); !e.empty()) throw EDataBaseError(e);
  FRun.AppendRunRecord(FRunRecords->Project(), FStartTime);
  if (std::string e = TCodeDataToSQL(FDb).AddNameIndexes(FRun.FCodeDbData); !e.empty()) throw EDataBaseError(e);
  FRun.SwapIn();
  FResult.Success = true;
  return true;
}

void TSnapshotUpdate::SortEntries() {
  FFileRecords.emplace(FDb);
  FNodes.emplace(FDb);
  FNodes->Attach(*FFileRecords);
  const TSnapshotImportSettings& settings = FRun.FSettings;
  FImporter.emplace(*FFileRecords, *FNodes, settings.ProjectDir, settings.VendorDirs, settings.UseVendorSubdir);
  const TNodePaths& storedNodes = FStored.Nodes;
  FKeptNodes = {storedNodes.RootId};
  FDirNodes = {{"/", storedNodes.RootId}};
  for (const TTavikFile& entry : FEntries) {
    const std::string name = FImporter->RelativeName(entry.Path);
    if (!TFileListImporter::PathFits(name)) {
      FChanged.push_back(entry);  // reported again, as a snapshot would
    } else if (entry.IsDir) {
      const auto dir = FStored.Dirs.find(name);
      const auto node = storedNodes.Dirs.find(name);
      if (!entry.Error.empty() || dir == FStored.Dirs.end() || node == storedNodes.Dirs.end()) {
        FChanged.push_back(entry);
        continue;
      }
      FKeptDirs.push_back(dir->second);
      if (node->second != storedNodes.RootId) FKeptNodes.push_back(node->second);
      FDirNodes[name] = node->second;
    } else if (entry.Extension == ".php") {
      SortPhpFile(entry, name);
    } else {
      const auto node = storedNodes.Files.find(name);
      if (node == storedNodes.Files.end() || node->second.CodeFileId != 0) {
        FChanged.push_back(entry);
        continue;
      }
      FKeptNodes.push_back(node->second.Id);
      ++FKeptTextNodes;
    }
  }
  for (const auto& [name, stored] : FStored.Files)
    if (FPhpNames.count(name) == 0) ++FResult.DeletedFileCount;
  FRun.Message(omkInfo, imStatus, {},
               " File count: " + std::to_string(FEntries.size() - 1) + ", changed: " +
                   std::to_string(FResult.ChangedFileCount) + ", deleted: " + std::to_string(FResult.DeletedFileCount));
}

void TSnapshotUpdate::SortPhpFile(const TTavikFile& entry, const std::string& name) {
  FPhpNames.insert(name);
  const auto stored = FStored.Files.find(name);
  auto keep = [&] {
    FKeptFiles.push_back(stored->second.Id);
    ++FResult.KeptFileCount;
  };
  auto change = [&](bool counted) {
    FChanged.push_back(entry);
    if (counted) ++FResult.ChangedFileCount;
  };
  // What a snapshot does not read never counts as a change: a FIFO, socket or device stays the
  // file error it was; a dangling link or a file gone since the scan is told again by the file
  // phase (as a full run tells it) without counting as new or changed.
  if (entry.LeadsOut) {
    // Never read: stays the file error it was, or is told by the file phase.
    if (stored != FStored.Files.end() && stored->second.LeadsOut)
      keep();
    else
      change(true);
    return;
  }
  struct stat st {};
  if (stat(entry.Path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return change(false);
  } else if (!S_ISREG(st.st_mode) && stored != FStored.Files.end() && stored->second.NotRegular) {
    return keep();
  }
  std::string& md5 = FHashes[entry.Path];
  if (md5.empty() && stored != FStored.Files.end()) md5 = TTavikFileHelper::Md5File(entry.Path);
  // A file refused for its inline HTML is analysed again once the project asks for PHP mixed
  // with HTML to be analysed.
  if (stored == FStored.Files.end() || md5.empty() || md5 != stored->second.Md5 ||
      (FRun.FSettings.AnalyseMixedHtml && stored->second.RefusedForHtml))
    return change(true);
  keep();
}

bool TSnapshotUpdate::MostFilesChanged() {
  // When most files changed, deleting and writing their rows in place costs more than a full
  // snapshot (about twice as much with every file changed): the caller takes one instead.
  const double share = FRun.FSettings.FullSnapshotShare;
  if (share <= 0 || static_cast<double>(FResult.ChangedFileCount + FResult.DeletedFileCount) <=
                        share * static_cast<double>(FStored.Files.size()))
    return false;
  FResult.FullSnapshot = true;
  FResult.FullSnapshotReason = "Most PHP files changed";
  return true;
}

void TSnapshotUpdate::FindVendorFlips() {
  // The vendor marks of the kept files and directories that the project's vendor directories
  // now set otherwise (new rows get the current ones when they are written), and the kept files
  // stored with an error, which count as a snapshot counts them.
  const std::set<std::int64_t> keptFiles(FKeptFiles.begin(), FKeptFiles.end());
  const std::set<std::int64_t> keptDirs(FKeptDirs.begin(), FKeptDirs.end());
  const snapshot_rules::TVendorRule rule(FRun.FSettings.VendorDirs, FRun.FSettings.UseVendorSubdir);
  for (const auto& [name, file] : FStored.Files) {
    if (keptFiles.count(file.Id) == 0) continue;
    if (file.HasError) ++FKeptErrorCount;
    const bool flag = rule.IsVendor(file.DirName);
    if (flag != file.IsVendor) (flag ? FFileFlips.On : FFileFlips.Off).push_back(file.Id);
  }
  for (const auto& [name, isVendor] : FStored.DirIsVendor) {
    const std::int64_t id = FStored.Dirs.at(name);
    const bool flag = rule.IsVendor(name);
    if (keptDirs.count(id) != 0 && flag != isVendor) (flag ? FDirFlips.On : FDirFlips.Off).push_back(id);
  }
}

bool TSnapshotUpdate::NothingChanged() {
  // Nothing to do when no file, directory or vendor mark changed: the stored snapshot is the
  // current one, and only the run record tells of the update.
  std::size_t storedTextNodes = 0;
  for (const auto& [path, node] : FStored.Nodes.Files)
    if (node.CodeFileId == 0) ++storedTextNodes;
  if (!FChanged.empty() || FResult.DeletedFileCount != 0 || FKeptDirs.size() != FStored.Dirs.size() ||
      FKeptTextNodes != storedTextNodes || !FFileFlips.Empty() || !FDirFlips.Empty())
    return false;
  Check(FDb.ExecSql("DROP DATABASE IF EXISTS " + FQStaging));
  FDb.UseDatabase(FRun.FCodeDbData.Context().DataBaseName);
  Check(FDb.ExecSqlWithValues(
      "INSERT INTO project (version, project_id, dir, start_date_time, end_date_time, is_completed) "
      "VALUES (?, 'update', ?, ?, ?, '1')",
      {TDataBase::TextParam(FRun.FCodeDbData.Context().Version), TDataBase::TextParam(FRun.FSettings.ProjectDir),
       TDataBase::TextParam(FormatDateTime(FStartTime)), TDataBase::TextParam(FormatDateTime(NowSeconds()))}));
  FResult.ErrorFileCount = FKeptErrorCount;
  FResult.PhpFileCount = FResult.KeptFileCount;
  FRun.MakeDurable();
  FRun.FCodeDbData.FIsCompletedImport = true;
  FResult.Success = true;
  return true;
}

void TSnapshotUpdate::BeginChanges() {
  // A staging database left by a run that was killed goes now: dropping it later would end the
  // transaction below.
  Check(FDb.ExecSql("DROP DATABASE IF EXISTS " + FQStaging));
  FDb.UseDatabase(FRun.FCodeDbData.Context().DataBaseName);
  FTransaction.emplace(FDb);
  // Every table's highest id: new rows go on after it, and the rows above it are the new ones.
  for (const std::string& dataSetName : FRun.FCodeDbData.DataSetNames()) {
    const std::string table = FRun.FCodeDbData.GetTableName(dataSetName);
    const std::vector<TQueryRow> rows = FDb.QueryRows("SELECT MAX(id) FROM " + TDataBase::QuoteIdentifier(table));
    FLastIds[table] = rows.empty() ? 0 : IntegerOf(rows[0], 0);
  }
}

void TSnapshotUpdate::RemoveRowsThatGo() {
  // What goes: the stored PHP files analysed again or deleted, the directories and the nodes of
  // directories and text files that are not kept, and every row of those files.
  const std::set<std::int64_t> keptFiles(FKeptFiles.begin(), FKeptFiles.end());
  const std::set<std::int64_t> keptDirs(FKeptDirs.begin(), FKeptDirs.end());
  const std::set<std::int64_t> keptNodes(FKeptNodes.begin(), FKeptNodes.end());
  const TNodePaths& storedNodes = FStored.Nodes;
  for (const auto& [name, stored] : FStored.Files)
    if (keptFiles.count(stored.Id) == 0) FRemovedFiles.push_back(stored.Id);
  for (const auto& [name, id] : FStored.Dirs)
    if (keptDirs.count(id) == 0) FRemovedDirs.push_back(id);
  for (const auto& [path, id] : storedNodes.Dirs)
    if (id != storedNodes.RootId && keptNodes.count(id) == 0) FRemovedNodes.push_back(id);
  for (const auto& [path, node] : storedNodes.Files)
    if (node.CodeFileId == 0 && keptNodes.count(node.Id) == 0) FRemovedNodes.push_back(node.Id);
  // The stored validation results stay: the run record of this update marks them as made
  // before it (StoredValidation.h).

  // The rows of the files that go, read first (each read scans its table: they run two at a
  // time, on this connection and one of their own), then deleted by id.
  std::vector<std::pair<std::string, std::string>> reads;  // table, statement
  CollectRemovedRows(reads);
  RemoveFileNodes(reads);
  std::sort(reads.begin(), reads.end(),
            [this](const auto& a, const auto& b) { return LastId(a.first) > LastId(b.first); });
  std::vector<std::vector<TQueryRow>> results(reads.size());
  {
    // The largest tables first, taken by whichever connection is free.
    std::atomic<std::size_t> next{0};
    auto readSome = [&](TDataBase& reader) {
      for (std::size_t i = next++; i < reads.size(); i = next++) results[i] = reader.QueryRows(reads[i].second);
    };
    TDataBase helper;
    helper.SetConfig(FDb.Config());
    std::exception_ptr helperFailure;
    std::thread other;
    if (reads.size() > 1)
      other = std::thread([&] {
        try {
          readSome(helper);
        } catch (...) {
          helperFailure = std::current_exception();
        }
      });
    try {
      readSome(FDb);
    } catch (...) {
      if (other.joinable()) other.join();
      throw;
    }
    if (other.joinable()) other.join();
    if (helperFailure) std::rethrow_exception(helperFailure);
  }
  for (std::size_t r = 0; r < reads.size(); ++r) {
    const std::string& table = reads[r].first;
    if (table == "node") {
      for (const TQueryRow& row : results[r]) FRemovedNodes.push_back(IntegerOf(row, 0));
      continue;
    }
    const auto owner = std::find(std::begin(kOwnerTables), std::end(kOwnerTables), table);
    snapshot_rules::TRowCounts& counts = FRemovedCounts[table];
    TIdList ids;
    for (const TQueryRow& row : results[r]) {
      const std::int64_t id = IntegerOf(row, 0);
      ids.push_back(id);
      ++counts.All;
      (TextOf(row, 1) == "1" ? counts.Vendor : counts.Project) += 1;
      if (table == "var_usage") FVarNames.insert(TextOf(row, 2));
      if (table == "dpc") FObjectNames.insert(TextOf(row, 2));
      if (owner != std::end(kOwnerTables)) {
        FRemovedOwners[owner - std::begin(kOwnerTables)].insert(id);
        FTypeNames.insert(TextOf(row, 2));
      }
    }
    DeleteIds(table, ids);
  }
  RemoveOwnedRows();
  DeleteIds("node", FRemovedNodes);
  DeleteIds("dir", FRemovedDirs);
  DeleteIds("file", FRemovedFiles);
}

void TSnapshotUpdate::CollectRemovedRows(std::vector<std::pair<std::string, std::string>>& reads) {
  const std::string removedFileList = IdList(FRemovedFiles);
  for (const std::string& dataSetName : FRun.FCodeDbData.DataSetNames()) {
    const std::string table = FRun.FCodeDbData.GetTableName(dataSetName);
    const TDataSetBase& set = FRun.FCodeDbData.GetDataSet(dataSetName);
    if (table == "file" || table == "dir" || table == "node" || table == "project" || table == "summary" ||
        table == "validation_result" || table == "name_space" || table == "var" || table == "interface_implement" ||
        table == "interface_extend")
      continue;  // handled on their own
    if (set.FindField("file_id") == nullptr)
      throw EDataBaseError("The update does not know which rows of table " + table + " to remove");
    if (FRemovedFiles.empty()) continue;
    const bool hasVendor = set.FindField("is_vendor") != nullptr;
    std::string extra = "''";
    if (table == "var_usage") extra = "name";
    if (table == "dpc") extra = "object_name";
    if (std::find(std::begin(kOwnerTables), std::end(kOwnerTables), table) != std::end(kOwnerTables)) extra = "name";
    reads.emplace_back(table, "SELECT id, " + std::string(hasVendor ? "is_vendor" : "''") + ", " + extra + " FROM " +
                                  TDataBase::QuoteIdentifier(table) + " WHERE file_id IN (" + removedFileList + ")");
  }
}

void TSnapshotUpdate::RemoveFileNodes(std::vector<std::pair<std::string, std::string>>& reads) {
  // The nodes of a PHP file follow its file node, up to the next directory or file node: a
  // range of ids each (the scan of the table only for a file without a node of its own).
  std::map<std::int64_t, std::int64_t> fileNodeOf;  // `code_file_id` -> file node id
  for (const auto& [path, node] : FStored.Nodes.Files)
    if (node.CodeFileId > 0) fileNodeOf[node.CodeFileId] = node.Id;
  TIdList withoutNode;
  for (std::int64_t fileId : FRemovedFiles) {
    const auto at = fileNodeOf.find(fileId);
    if (at == fileNodeOf.end()) {
      withoutNode.push_back(fileId);
      continue;
    }
    const auto next = FStored.Nodes.AllIds.upper_bound(at->second);
    const std::int64_t last = next == FStored.Nodes.AllIds.end() ? LastId("node") : *next - 1;
    FGoneFileNodes.insert(at->second);
    Check(FDb.ExecSql("DELETE FROM node WHERE id BETWEEN " + std::to_string(at->second) + " AND " +
                      std::to_string(last) + " AND code_file_id = " + std::to_string(fileId)));
  }
  if (!withoutNode.empty())
    reads.emplace_back("node", "SELECT id FROM node WHERE code_file_id IN (" + IdList(withoutNode) + ")");
}

void TSnapshotUpdate::RemoveOwnedRows() {
  // Interfaces implemented go with their type (class, else enum, else trait), extended ones
  // with their interface.
  TIdList ids;
  for (const TQueryRow& row : FDb.QueryRows("SELECT id, class_id, enum_id, trait_id FROM interface_implement")) {
    const std::int64_t classId = IntegerOf(row, 1), enumId = IntegerOf(row, 2), traitId = IntegerOf(row, 3);
    const bool gone = classId > 0  ? FRemovedOwners[0].count(classId) != 0
                      : enumId > 0 ? FRemovedOwners[1].count(enumId) != 0
                                   : FRemovedOwners[2].count(traitId) != 0;
    if (gone) ids.push_back(IntegerOf(row, 0));
  }
  DeleteIds("interface_implement", ids);
  ids.clear();
  for (const TQueryRow& row : FDb.QueryRows("SELECT id, interface_id FROM interface_extend"))
    if (FRemovedOwners[3].count(IntegerOf(row, 1)) != 0) ids.push_back(IntegerOf(row, 0));
  DeleteIds("interface_extend", ids);
}

bool TSnapshotUpdate::ReadFiles() {
  // The new rows follow the highest ids; new nodes hang under the kept ones.
  for (const std::string& table : TActiveRecordRepository::TableNames()) {
    FFileRecords->Record(table).ContinueIdsAfter(LastId(table));
    FRunRecords->Record(table).ContinueIdsAfter(LastId(table));
  }
  FNodes->Resume(LastId("node"), std::move(FDirNodes));
  FProjectId = FRun.AppendRunRecord(FRunRecords->Project(), FStartTime, "update");

  // The file phase over what changed.
  FTotal = static_cast<int>(FChanged.size());
  if (FRun.Phase(ipReadFiles, FTotal)) return false;
  FRun.SetUpImporter(*FImporter, FResult, FTotal, FMaxStoredChars);
  FImporter->Execute(FChanged);
  FResult.PhpFileCount = FImporter->PhpFileCount() + FResult.KeptFileCount;
  if (FRun.StopRequested()) return false;
  FResult.ErrorFileCount += FKeptErrorCount;
  FDb.Flush();
  for (const TQueryRow& row : FDb.QueryRows("SELECT id FROM file WHERE " + NewRows("file")))
    FNewFiles.insert(IntegerOf(row, 0));
  return true;
}

void TSnapshotUpdate::WriteVendorMarks() {
  // Vendor marks of the kept rows, when the vendor directories changed since.
  snapshot_rules::ApplyVendorFlips(FDb, "dir", FDirFlips);
  if (FFileFlips.Empty()) return;
  snapshot_rules::ApplyVendorFlips(FDb, "file", FFileFlips);
  snapshot_rules::FollowFileVendorMarks(FDb, FRun.FCodeDbData);
}

void TSnapshotUpdate::LinkNodes() {
  // The stored directory and file nodes that stay and the new ones, linked in scan order.
  TNodePaths now = FStored.Nodes;
  std::set<std::int64_t> goneNodes(FRemovedNodes.begin(), FRemovedNodes.end());
  goneNodes.insert(FGoneFileNodes.begin(), FGoneFileNodes.end());
  now.Remove(goneNodes);
  now.Add(FDb.QueryRows(std::string(snapshot_rules::kNodePathsSql) + "node WHERE " + NewRows("node") +
                        " AND node_type IN ('dir', 'file') ORDER BY id"));
  snapshot_rules::LinkNodes(FDb, now, TSnapshotImport::ScanEntries(FEntries, *FImporter));
}

void TSnapshotUpdate::WriteVariables() {
  // The variables whose usages changed; all of them when the vendor marks changed.
  for (const TQueryRow& row : FDb.QueryRows("SELECT name FROM var WHERE " + NewRows("var")))
    FVarNames.insert(TextOf(row, 0));
  snapshot_rules::WriteVariables(FDb, FFileRecords->Var(), VendorChanged() ? nullptr : &FVarNames, FOrder);
}

void TSnapshotUpdate::WriteDependencies() {
  // Dependency records of the files analysed again; the kept ones that depend on a type that
  // came or went take their type letter and file anew.
  for (const std::string table : {"class", "enum", "interface", "trait"})
    for (const TQueryRow& row : FDb.QueryRows("SELECT name FROM `" + table + "` WHERE " + NewRows(table))) {
      FObjectNames.insert(TextOf(row, 0));
      FTypeNames.insert(TextOf(row, 0));
    }
  // The source rows of the new files; the types in full, which the lookups need (only the
  // fields the dependency records take: the tables are not marked loaded).
  // Of a type declared twice, the lookups find the declaration a fresh snapshot would find
  // first: the rows of repeated names are read in the scan order of their files.
  TCodeDbData& data = FRun.FCodeDbData;
  for (const std::string& dataSetName : TDpcDataSetBuilder::SourceDataSetNames()) {
    TDataSetBase& set = data.GetDataSet(dataSetName);
    const std::string table = data.GetTableName(dataSetName);
    if (table == "class") {
      FDb.LoadQuery(set,
                    "SELECT id, file_id, line_nr, char_nr, namespace, name, extends_namespace, extends_class_name "
                    "FROM class" +
                        snapshot_rules::DeclarationScanOrder(FDb, table, FOrder));
      set.FIsLoaded = false;
    } else if (table == "enum" || table == "trait" || table == "interface") {
      FDb.LoadQuery(set, "SELECT id, file_id, line_nr, char_nr, namespace, name FROM " +
                             TDataBase::QuoteIdentifier(table) +
                             snapshot_rules::DeclarationScanOrder(FDb, table, FOrder));
      set.FIsLoaded = false;
    } else {
      LoadDataSet(FDb, set, NewRows(table), "*");
    }
  }
  TDpcDataSetBuilder builder(data);
  builder.NameContexts = &FRun.FNameContexts;
  builder.ClassReferences = &FRun.FClassReferences;
  builder.ExecuteForFiles(FNewFiles, LastId("dpc"));
  FDb.Flush();
  for (const TQueryRow& row : FDb.QueryRows("SELECT object_name FROM dpc WHERE " + NewRows("dpc")))
    FObjectNames.insert(TextOf(row, 0));
  // The kept records that depend on a type that came or went.
  builder.RetypeRecords(FTypeNames, LastId("dpc"));
}

void TSnapshotUpdate::CountDependencies() {
  // Dependency counts of the types whose records came or went, and of the new types.
  TDpcCountCalculator counts;
  if (std::string e = counts.Execute(FRun.FCodeDbData, &FObjectNames); !e.empty()) throw EDataBaseError(e);
  // The counts that span files (namespaces, directories, parents, related dependencies) anew.
  if (std::string e = TCountColumns::Execute(FDb); !e.empty()) throw EDataBaseError(e);
}

void TSnapshotUpdate::WriteSummary() {
  // The summary by the rows that came and went; everything counted anew when the vendor marks
  // changed.
  const snapshot_rules::TSummaryChanges changes{FRemovedCounts, FLastIds};
  snapshot_rules::WriteSummary(FDb, FRun.FCodeDbData, VendorChanged() ? nullptr : &changes);
}

void TSnapshotUpdate::Complete() {
  // The run record completes the update, in the same transaction as everything else.
  Check(
      FDb.ExecSqlWithValues("UPDATE project SET end_date_time = ?, is_completed = \"1\" WHERE id = ?",
                            {TDataBase::TextParam(FormatDateTime(NowSeconds())), TDataBase::IntegerParam(FProjectId)}));
  FDb.Commit();
  FRun.MakeDurable();
  FRun.FCodeDbData.Clear();  // what the steps above loaded is partial
  FRun.FCodeDbData.FIsCompletedImport = true;
  FResult.Success = true;
}

void TSnapshotImport::RunUpdate(TSnapshotImportResult& result) { TSnapshotUpdate(*this, result).Execute(); }

}  // namespace vintrel
