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
#include "snapshot/DataBase.h"
#include "snapshot/DataSets.h"
#include "snapshot/CountColumns.h"
#include "analysis/PHPTokenListValidator.h"
#include "snapshot/DpcCountCalculator.h"
#include "snapshot/DpcDataSetBuilder.h"
#include "snapshot/FileListImporter.h"
#include "snapshot/FileNodeStorage.h"
#include "snapshot/SnapshotImport.h"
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

/// The path of a node below its parent's path ("/" the root).
std::string ChildPath(const std::string& parentPath, const std::string& name) {
  return parentPath == "/" ? "/" + name : parentPath + "/" + name;
}

/// The directory and file nodes of a node table by path: the root, which always stays, and the
/// latest node of every path (a later node of a path replaces an earlier one, as the node
/// storage's own map of directories does).
struct TNodePaths {
  std::int64_t RootId = 0;
  TPathIds Dirs;
  /// File nodes: path -> (node id, `code_file_id`, `file_id`).
  struct TFileNode {
    std::int64_t Id = 0;
    std::int64_t CodeFileId = 0;
    std::int64_t FileId = 0;
  };
  std::map<std::string, TFileNode, std::less<>> Files;
  std::map<std::string, std::int64_t, std::less<>> DirFileIds;  // dir path -> its `file_id`
  std::map<std::int64_t, std::string> DirPaths;                  // dir node id -> path
  /// Every directory and file node, in or outside the tree.
  std::set<std::int64_t> AllIds;

  /// Takes in rows of `id, parent_id, node_type, name, code_file_id, file_id` in the order of
  /// their ids (parents are written before their children, so their ids are lower).
  void Add(const std::vector<TQueryRow>& rows) {
    for (const TQueryRow& row : rows) {
      const std::int64_t id = IntegerOf(row, 0);
      const std::int64_t parentId = IntegerOf(row, 1);
      const std::string type = TextOf(row, 2);
      const std::string name = TextOf(row, 3);
      AllIds.insert(id);
      if (RootId == 0 && parentId == 0 && type == "dir") {
        RootId = id;
        DirPaths[id] = "/";
        Dirs["/"] = id;
        continue;
      }
      const auto parent = DirPaths.find(parentId);
      if (parent == DirPaths.end()) continue;  // outside the tree: not taken over
      const std::string path = ChildPath(parent->second, name);
      if (type == "dir") {
        DirPaths[id] = path;
        Dirs[path] = id;
        DirFileIds[path] = IntegerOf(row, 5);
      } else {
        Files[path] = {id, IntegerOf(row, 4), IntegerOf(row, 5)};
      }
    }
  }
  /// Forgets the nodes of these ids.
  void Remove(const std::set<std::int64_t>& ids) {
    for (auto at = Dirs.begin(); at != Dirs.end();) {
      if (ids.count(at->second) == 0) {
        ++at;
        continue;
      }
      DirFileIds.erase(at->first);
      DirPaths.erase(at->second);
      at = Dirs.erase(at);
    }
    std::erase_if(Files, [&ids](const auto& file) { return ids.count(file.second.Id) != 0; });
    for (std::int64_t id : ids) AllIds.erase(id);
  }
};

constexpr const char* kNodePathColumns = "SELECT id, parent_id, node_type, name, code_file_id, file_id FROM ";

TNodePaths ReadNodePaths(TDataBase& db, const std::string& qualifiedNode) {
  TNodePaths result;
  result.Add(db.QueryRows(kNodePathColumns + qualifiedNode + " WHERE node_type IN ('dir', 'file') ORDER BY id"));
  return result;
}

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

void TSnapshotImport::RunUpdate(TSnapshotImportResult& result) {
  TDataBase& db = FCodeDbData.Context().DataBase;
  const std::string& dataBaseName = FCodeDbData.Context().DataBaseName;
  const std::string staging = StagingDatabaseName(dataBaseName);
  const std::string qTarget = TDataBase::QuoteIdentifier(dataBaseName);
  const std::string qStaging = TDataBase::QuoteIdentifier(staging);
  const std::int64_t startTime = NowSeconds();
  auto check = [&db](bool ok) {
    if (!ok) throw EDataBaseError(db.LastError());
  };
  auto target = [&](const std::string& table) { return qTarget + "." + TDataBase::QuoteIdentifier(table); };
  if (Phase(ipPrepare)) return;

  db.SetDatabaseName(dataBaseName);
  if (db.Config().DataBaseName != dataBaseName) throw EDataBaseError("Database " + dataBaseName + " not found");
  FCodeDbData.Clear();
  if (!IsDirectory(FSettings.ProjectDir)) {
    Message(omkError, imStatus, {}, "Project directory not found");
    result.Message = "Project directory not found";
    return;
  }
  const std::size_t maxStoredChars = MaxStoredChars(db);

  // What the current snapshot holds: its PHP files, directories and nodes by name, read on a
  // connection of its own while the project is scanned.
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
  std::future<TStored> storedReading =
      std::async(std::launch::async, [config = db.Config(), fileTable = target("file"), dirTable = target("dir"),
                                      nodeTable = target("node")] {
        TDataBase reader;
        reader.SetConfig(config);
        TStored stored;
        for (const TQueryRow& row :
             reader.QueryRows("SELECT id, name, md5, dir_name, is_vendor, has_error, error_msg FROM " + fileTable))
          stored.Files[TextOf(row, 1)] = {IntegerOf(row, 0), TextOf(row, 2), TextOf(row, 3), TextOf(row, 4) == "1",
                                          TextOf(row, 5) == "1", TextOf(row, 6) == kCloseTagBeforeEnd,
                                          TextOf(row, 6).rfind("Not read: the file is ", 0) == 0,
                                          TextOf(row, 6) == kLinkLeadsOutOfProject};
        for (const TQueryRow& row : reader.QueryRows("SELECT id, name, is_vendor FROM " + dirTable)) {
          stored.Dirs[TextOf(row, 1)] = IntegerOf(row, 0);
          stored.DirIsVendor[TextOf(row, 1)] = TextOf(row, 2) == "1";
        }
        stored.Nodes = ReadNodePaths(reader, nodeTable);
        return stored;
      });

  TBatchScope batch(db, FSettings.Batch);
  TActiveRecordRepository runRecords(db);
  TControlsScope controlsOff(FCodeDbData);
  FCodeDbData.FIsCompletedImport = false;
  FCodeDbData.Clear();

  // The scan; every PHP file is hashed as soon as it is found.
  if (Phase(ipFindFiles)) return;
  THashPool hashPool(AnalysisThreads());
  const TTavikFiles entries = ScanProject(result, [&hashPool](const std::string& path) {
    if (path.size() >= 4 && path.compare(path.size() - 4, 4, ".php") == 0) hashPool.Add(path);
  });
  if (StopRequested()) return;
  std::unordered_map<std::string, std::string> hashes = hashPool.Finish();
  const TStored snapshotHeld = storedReading.get();
  const std::map<std::string, TStoredFile, std::less<>>& storedFiles = snapshotHeld.Files;
  const TPathIds& storedDirs = snapshotHeld.Dirs;
  const TNodePaths& storedNodes = snapshotHeld.Nodes;

  // An empty project gets an empty snapshot, which stays incomplete, as after a full run.
  if (entries.empty()) {
    Message(omkInfo, imStatus, {}, " No files found");
    result.DeletedFileCount = static_cast<int>(storedFiles.size());
    check(db.ExecSql("DROP DATABASE IF EXISTS " + qStaging));
    check(db.CreateDatabase(staging));
    db.UseDatabase(staging);
    if (std::string e = TCodeDataToSQL(db).Execute(FCodeDbData, true); !e.empty()) throw EDataBaseError(e);
    AppendRunRecord(runRecords.Project(), startTime);
    if (std::string e = TCodeDataToSQL(db).AddNameIndexes(FCodeDbData); !e.empty()) throw EDataBaseError(e);
    SwapIn();
    result.Success = true;
    return;
  }

  TActiveRecordRepository fileRecords(db);
  TFileNodeStorage nodes(db);
  nodes.Attach(fileRecords);
  TFileListImporter importer(fileRecords, nodes, FSettings.ProjectDir, FSettings.VendorDirs,
                             FSettings.UseVendorSubdir);

  // Which entries stay as they are and which go through the file phase again.
  TTavikFiles changed;
  TIdList keptFiles;
  TIdList keptDirs;
  TIdList keptNodes{storedNodes.RootId};
  TPathIds dirNodes{{"/", storedNodes.RootId}};
  std::size_t keptTextNodes = 0;
  std::map<std::string, std::size_t, std::less<>> scanIndex;
  std::set<std::string, std::less<>> phpNames;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const TTavikFile& entry = entries[i];
    const std::string name = importer.RelativeName(entry.Path);
    scanIndex.emplace(name, i);
    if (!TFileListImporter::PathFits(name)) {
      changed.push_back(entry);  // reported again, as a snapshot would
      continue;
    }
    if (entry.IsDir) {
      const auto dir = storedDirs.find(name);
      const auto node = storedNodes.Dirs.find(name);
      if (!entry.Error.empty() || dir == storedDirs.end() || node == storedNodes.Dirs.end()) {
        changed.push_back(entry);
        continue;
      }
      keptDirs.push_back(dir->second);
      if (node->second != storedNodes.RootId) keptNodes.push_back(node->second);
      dirNodes[name] = node->second;
    } else if (entry.Extension == ".php") {
      phpNames.insert(name);
      const auto stored = storedFiles.find(name);
      // What a snapshot does not read never counts as a change: a FIFO, socket or device stays
      // the file error it was; a dangling link or a file gone since the scan is told again by
      // the file phase (as a full run tells it) without counting as new or changed.
      if (entry.LeadsOut) {
        // Never read: stays the file error it was, or is told by the file phase.
        if (stored != storedFiles.end() && stored->second.LeadsOut) {
          keptFiles.push_back(stored->second.Id);
          ++result.KeptFileCount;
        } else {
          changed.push_back(entry);
          ++result.ChangedFileCount;
        }
        continue;
      }
      struct stat st {};
      if (stat(entry.Path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
          changed.push_back(entry);
          continue;
        }
      } else if (!S_ISREG(st.st_mode) && stored != storedFiles.end() && stored->second.NotRegular) {
        keptFiles.push_back(stored->second.Id);
        ++result.KeptFileCount;
        continue;
      }
      std::string& md5 = hashes[entry.Path];
      if (md5.empty() && stored != storedFiles.end()) md5 = TTavikFileHelper::Md5File(entry.Path);
      // A file refused for its inline HTML is analysed again once the project asks for PHP
      // mixed with HTML to be analysed.
      if (stored == storedFiles.end() || md5.empty() || md5 != stored->second.Md5 ||
          (FSettings.AnalyseMixedHtml && stored->second.RefusedForHtml)) {
        changed.push_back(entry);
        ++result.ChangedFileCount;
        continue;
      }
      keptFiles.push_back(stored->second.Id);
      ++result.KeptFileCount;
    } else {
      const auto node = storedNodes.Files.find(name);
      if (node == storedNodes.Files.end() || node->second.CodeFileId != 0) {
        changed.push_back(entry);
        continue;
      }
      keptNodes.push_back(node->second.Id);
      ++keptTextNodes;
    }
  }
  for (const auto& [name, stored] : storedFiles)
    if (phpNames.count(name) == 0) ++result.DeletedFileCount;
  Message(omkInfo, imStatus, {},
          " File count: " + std::to_string(entries.empty() ? 0 : entries.size() - 1) +
              ", changed: " + std::to_string(result.ChangedFileCount) +
              ", deleted: " + std::to_string(result.DeletedFileCount));

  // When most files changed, deleting and writing their rows in place costs more than a full
  // snapshot (about twice as much with every file changed): the caller takes one instead.
  if (FSettings.FullSnapshotShare > 0 &&
      static_cast<double>(result.ChangedFileCount + result.DeletedFileCount) >
          FSettings.FullSnapshotShare * static_cast<double>(storedFiles.size())) {
    result.FullSnapshot = true;
    result.FullSnapshotReason = "Most PHP files changed";
    return;
  }

  // The vendor marks of the kept files and directories that the project's vendor directories
  // now set otherwise (new rows get the current ones when they are written), and the kept files
  // stored with an error, which count as a snapshot counts them.
  const std::set<std::int64_t> keptFileSet(keptFiles.begin(), keptFiles.end());
  const std::set<std::int64_t> keptDirSet(keptDirs.begin(), keptDirs.end());
  TIdList filesOn, filesOff, dirsOn, dirsOff;
  int keptErrorCount = 0;
  {
    TActiveRecordRepository scratch(db);
    const TCSFileToDatasetConverter vendor(scratch, FSettings.VendorDirs, FSettings.UseVendorSubdir);
    for (const auto& [name, file] : storedFiles) {
      if (keptFileSet.count(file.Id) == 0) continue;
      if (file.HasError) ++keptErrorCount;
      const bool flag = vendor.IsVendorDir(file.DirName);
      if (flag != file.IsVendor) (flag ? filesOn : filesOff).push_back(file.Id);
    }
    for (const auto& [name, isVendor] : snapshotHeld.DirIsVendor) {
      const std::int64_t id = storedDirs.at(name);
      const bool flag = vendor.IsVendorDir(name);
      if (keptDirSet.count(id) != 0 && flag != isVendor) (flag ? dirsOn : dirsOff).push_back(id);
    }
  }
  const bool vendorChanged = !filesOn.empty() || !filesOff.empty() || !dirsOn.empty() || !dirsOff.empty();

  // Nothing to do when no file, directory or vendor mark changed: the stored snapshot is the
  // current one, and only the run record tells of the update.
  {
    std::size_t storedTextNodes = 0;
    for (const auto& [path, node] : storedNodes.Files)
      if (node.CodeFileId == 0) ++storedTextNodes;
    if (changed.empty() && result.DeletedFileCount == 0 && keptDirs.size() == storedDirs.size() &&
        keptTextNodes == storedTextNodes && !vendorChanged) {
      check(db.ExecSql("DROP DATABASE IF EXISTS " + qStaging));
      db.UseDatabase(dataBaseName);
      check(db.ExecSqlWithValues(
          "INSERT INTO project (version, project_id, dir, start_date_time, end_date_time, is_completed) "
          "VALUES (?, 'update', ?, ?, ?, '1')",
          {TDataBase::TextParam(FCodeDbData.Context().Version), TDataBase::TextParam(FSettings.ProjectDir),
           TDataBase::TextParam(FormatDateTime(startTime)), TDataBase::TextParam(FormatDateTime(NowSeconds()))}));
      result.ErrorFileCount = keptErrorCount;
      result.PhpFileCount = result.KeptFileCount;
      MakeDurable();
      FCodeDbData.FIsCompletedImport = true;
      result.Success = true;
      return;
    }
  }

  // A staging database left by a run that was killed goes now: dropping it later would end
  // the transaction below.
  check(db.ExecSql("DROP DATABASE IF EXISTS " + qStaging));
  db.UseDatabase(dataBaseName);

  // From here on the live tables change, in one transaction: a stop or a failure rolls it back
  // (a lost program or server too), so the previous snapshot stays as it was until the commit.
  struct TTransactionScope {
    TDataBase& Db;
    explicit TTransactionScope(TDataBase& dataBase) : Db(dataBase) { Db.BeginTransaction(); }
    ~TTransactionScope() { Db.Rollback(); }  // nothing left to roll back after the commit
    TTransactionScope(const TTransactionScope&) = delete;
    TTransactionScope& operator=(const TTransactionScope&) = delete;
  } transaction(db);

  // Every table's highest id: new rows go on after it, and the rows above it are the new ones.
  std::map<std::string, std::int64_t, std::less<>> lastIds;
  for (const std::string& dataSetName : FCodeDbData.DataSetNames()) {
    const std::string table = FCodeDbData.GetTableName(dataSetName);
    const std::vector<TQueryRow> rows = db.QueryRows("SELECT MAX(id) FROM " + TDataBase::QuoteIdentifier(table));
    lastIds[table] = rows.empty() ? 0 : IntegerOf(rows[0], 0);
  }
  auto lastId = [&lastIds](const std::string& table) {
    const auto at = lastIds.find(table);
    return at == lastIds.end() ? std::int64_t{0} : at->second;
  };
  auto newRows = [&lastId](const std::string& table) { return "id > " + std::to_string(lastId(table)); };

  // What goes: the stored PHP files analysed again or deleted, the directories and the nodes of
  // directories and text files that are not kept, and every row of those files.
  const std::set<std::int64_t> keptNodeSet(keptNodes.begin(), keptNodes.end());
  TIdList removedFiles, removedDirs, removedNodes;
  for (const auto& [name, stored] : storedFiles)
    if (keptFileSet.count(stored.Id) == 0) removedFiles.push_back(stored.Id);
  for (const auto& [name, id] : storedDirs)
    if (keptDirSet.count(id) == 0) removedDirs.push_back(id);
  for (const auto& [path, id] : storedNodes.Dirs)
    if (id != storedNodes.RootId && keptNodeSet.count(id) == 0) removedNodes.push_back(id);
  for (const auto& [path, node] : storedNodes.Files)
    if (node.CodeFileId == 0 && keptNodeSet.count(node.Id) == 0) removedNodes.push_back(node.Id);

  // The ids from `from` to before `to`, comma-separated.
  auto idList = [](const TIdList& ids, std::size_t from = 0, std::size_t to = static_cast<std::size_t>(-1)) {
    std::string list;
    for (std::size_t i = from; i < std::min(ids.size(), to); ++i)
      list += (i == from ? "" : ",") + std::to_string(ids[i]);
    return list;
  };
  // Runs `sqlBefore` + id list + `sqlAfter` for the ids, a few thousand at a time.
  auto forIds = [&](const TIdList& ids, const std::string& sqlBefore, const std::string& sqlAfter) {
    constexpr std::size_t kChunk = 5000;
    for (std::size_t start = 0; start < ids.size(); start += kChunk)
      check(db.ExecSql(sqlBefore + idList(ids, start, start + kChunk) + sqlAfter));
  };
  auto deleteIds = [&](const std::string& table, const TIdList& ids) {
    forIds(ids, "DELETE FROM " + TDataBase::QuoteIdentifier(table) + " WHERE id IN (", ")");
  };
  auto textList = [](const std::set<std::string>& texts) {
    std::string list;
    for (const std::string& text : texts) list += (list.empty() ? "" : ",") + TDataBase::TextLiteral(text);
    return list;
  };

  // Rows counted by the summary that leave, per table: all, project code, vendor code.
  struct TCounts {
    std::int64_t All = 0, Project = 0, Vendor = 0;
  };
  std::map<std::string, TCounts, std::less<>> removedCounts;
  std::set<std::string> varNames;       // variables whose usages change
  std::set<std::string> typeNames;      // classes, interfaces, enums and traits that come or go (by name)
  std::set<std::string> objectNames;    // types whose dependency count may change (by name)
  std::set<std::int64_t> removedOwners[4];  // class, enum, trait, interface ids that go
  const char* const kOwnerTables[4] = {"class", "enum", "trait", "interface"};
  const std::string removedFileList = idList(removedFiles);
  check(db.ExecSql("DELETE FROM validation_result"));  // they belong to the old state

  // The rows of the files that go, read first (each read scans its table: they run two at a
  // time, on this connection and one of their own), then deleted by id.
  struct TRead {
    std::string Table;
    std::string Sql;
    std::vector<TQueryRow> Rows;
  };
  std::vector<TRead> reads;
  for (const std::string& dataSetName : FCodeDbData.DataSetNames()) {
    const std::string table = FCodeDbData.GetTableName(dataSetName);
    const TDataSetBase& set = FCodeDbData.GetDataSet(dataSetName);
    if (table == "file" || table == "dir" || table == "node" || table == "project" || table == "summary" ||
        table == "validation_result" || table == "name_space" || table == "var" || table == "interface_implement" ||
        table == "interface_extend")
      continue;  // handled on their own
    if (set.FindField("file_id") == nullptr)
      throw EDataBaseError("The update does not know which rows of table " + table + " to remove");
    if (removedFiles.empty()) continue;
    const bool hasVendor = set.FindField("is_vendor") != nullptr;
    std::string extra = "''";
    if (table == "var_usage") extra = "name";
    if (table == "dpc") extra = "object_name";
    if (std::find(std::begin(kOwnerTables), std::end(kOwnerTables), table) != std::end(kOwnerTables)) extra = "name";
    reads.push_back({table, "SELECT id, " + std::string(hasVendor ? "is_vendor" : "''") + ", " + extra + " FROM " +
                                TDataBase::QuoteIdentifier(table) + " WHERE file_id IN (" + removedFileList + ")", {}});
  }
  // The nodes of a PHP file follow its file node, up to the next directory or file node: a
  // range of ids each (the scan of the table only for a file without a node of its own).
  std::set<std::int64_t> goneFileNodes;
  {
    std::map<std::int64_t, std::int64_t> fileNodeOf;  // `code_file_id` -> file node id
    for (const auto& [path, node] : storedNodes.Files)
      if (node.CodeFileId > 0) fileNodeOf[node.CodeFileId] = node.Id;
    TIdList withoutNode;
    for (std::int64_t fileId : removedFiles) {
      const auto at = fileNodeOf.find(fileId);
      if (at == fileNodeOf.end()) {
        withoutNode.push_back(fileId);
        continue;
      }
      const auto next = storedNodes.AllIds.upper_bound(at->second);
      const std::int64_t last = next == storedNodes.AllIds.end() ? lastId("node") : *next - 1;
      goneFileNodes.insert(at->second);
      check(db.ExecSql("DELETE FROM node WHERE id BETWEEN " + std::to_string(at->second) + " AND " +
                       std::to_string(last) + " AND code_file_id = " + std::to_string(fileId)));
    }
    if (!withoutNode.empty())
      reads.push_back({"node", "SELECT id FROM node WHERE code_file_id IN (" + idList(withoutNode) + ")", {}});
  }
  {
    // The largest tables first, taken by whichever connection is free.
    std::sort(reads.begin(), reads.end(),
              [&lastId](const TRead& a, const TRead& b) { return lastId(a.Table) > lastId(b.Table); });
    std::atomic<std::size_t> next{0};
    auto readSome = [&reads, &next](TDataBase& reader) {
      for (std::size_t i = next++; i < reads.size(); i = next++) reads[i].Rows = reader.QueryRows(reads[i].Sql);
    };
    TDataBase helper;
    helper.SetConfig(db.Config());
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
      readSome(db);
    } catch (...) {
      if (other.joinable()) other.join();
      throw;
    }
    if (other.joinable()) other.join();
    if (helperFailure) std::rethrow_exception(helperFailure);
  }
  for (const TRead& read : reads) {
    const std::string& table = read.Table;
    TIdList ids;
    if (table == "node") {
      for (const TQueryRow& row : read.Rows) removedNodes.push_back(IntegerOf(row, 0));
      continue;
    }
    const auto owner = std::find(std::begin(kOwnerTables), std::end(kOwnerTables), table);
    TCounts& counts = removedCounts[table];
    for (const TQueryRow& row : read.Rows) {
      const std::int64_t id = IntegerOf(row, 0);
      ids.push_back(id);
      ++counts.All;
      (TextOf(row, 1) == "1" ? counts.Vendor : counts.Project) += 1;
      if (table == "var_usage") varNames.insert(TextOf(row, 2));
      if (table == "dpc") objectNames.insert(TextOf(row, 2));
      if (owner != std::end(kOwnerTables)) {
        removedOwners[owner - std::begin(kOwnerTables)].insert(id);
        typeNames.insert(TextOf(row, 2));
      }
    }
    deleteIds(table, ids);
  }
  {
    // Interfaces implemented go with their type (class, else enum, else trait), extended ones
    // with their interface.
    TIdList ids;
    for (const TQueryRow& row : db.QueryRows("SELECT id, class_id, enum_id, trait_id FROM interface_implement")) {
      const std::int64_t classId = IntegerOf(row, 1), enumId = IntegerOf(row, 2), traitId = IntegerOf(row, 3);
      const bool gone = classId > 0   ? removedOwners[0].count(classId) != 0
                        : enumId > 0 ? removedOwners[1].count(enumId) != 0
                                     : removedOwners[2].count(traitId) != 0;
      if (gone) ids.push_back(IntegerOf(row, 0));
    }
    deleteIds("interface_implement", ids);
    ids.clear();
    for (const TQueryRow& row : db.QueryRows("SELECT id, interface_id FROM interface_extend"))
      if (removedOwners[3].count(IntegerOf(row, 1)) != 0) ids.push_back(IntegerOf(row, 0));
    deleteIds("interface_extend", ids);
  }
  deleteIds("node", removedNodes);
  deleteIds("dir", removedDirs);
  deleteIds("file", removedFiles);

  // The new rows follow the highest ids; new nodes hang under the kept ones.
  for (const std::string& table : TActiveRecordRepository::TableNames()) {
    fileRecords.Record(table).ContinueIdsAfter(lastId(table));
    runRecords.Record(table).ContinueIdsAfter(lastId(table));
  }
  nodes.Resume(lastId("node"), std::move(dirNodes));

  // The run record of the update.
  const std::int64_t projectId = AppendRunRecord(runRecords.Project(), startTime, "update");

  // The file phase over what changed.
  const int total = static_cast<int>(changed.size());
  if (Phase(ipReadFiles, total)) return;
  SetUpImporter(importer, result, total, maxStoredChars);
  importer.Execute(changed);
  result.PhpFileCount = importer.PhpFileCount() + result.KeptFileCount;
  if (StopRequested()) return;
  result.ErrorFileCount += keptErrorCount;
  db.Flush();

  // Sets a column of the rows with these ids to a value of the program's own (a number or a
  // quoted flag).
  auto setColumn = [&](const std::string& table, const std::string& column, const std::string& value,
                       const TIdList& ids) {
    forIds(ids, "UPDATE `" + table + "` SET `" + column + "` = " + value + " WHERE id IN (", ")");
  };

  // Vendor marks of the whole snapshot, when the vendor directories changed since.
  {
    auto updateFlags = [&](const std::string& table, const TIdList& ids, bool value) {
      setColumn(table, "is_vendor", value ? "\"1\"" : "\"0\"", ids);
    };
    updateFlags("dir", dirsOn, true);
    updateFlags("dir", dirsOff, false);
    if (!filesOn.empty() || !filesOff.empty()) {
      updateFlags("file", filesOn, true);
      updateFlags("file", filesOff, false);
      for (const std::string& dataSetName : FCodeDbData.DataSetNames()) {
        const std::string table = FCodeDbData.GetTableName(dataSetName);
        const TDataSetBase& set = FCodeDbData.GetDataSet(dataSetName);
        if (table == "file" || set.FindField("is_vendor") == nullptr || set.FindField("file_id") == nullptr) continue;
        check(db.ExecSql("UPDATE `" + table + "` x JOIN file f ON f.id = x.file_id SET x.is_vendor = f.is_vendor " +
                         "WHERE x.is_vendor <> f.is_vendor"));
      }
      // Rows without a file take their owner's mark.
      check(db.ExecSql(
          "UPDATE interface_implement x JOIN class o ON o.id = x.class_id SET x.is_vendor = o.is_vendor "
          "WHERE x.class_id > 0"));
      check(db.ExecSql(
          "UPDATE interface_implement x JOIN enum o ON o.id = x.enum_id SET x.is_vendor = o.is_vendor "
          "WHERE COALESCE(x.class_id, 0) <= 0 AND x.enum_id > 0"));
      check(db.ExecSql(
          "UPDATE interface_implement x JOIN trait o ON o.id = x.trait_id SET x.is_vendor = o.is_vendor "
          "WHERE COALESCE(x.class_id, 0) <= 0 AND COALESCE(x.enum_id, 0) <= 0"));
    }
  }

  // Files in the order of the scan, for what depends on which file came first; the files that
  // declare a namespace.
  std::map<std::int64_t, std::size_t> fileOrder;  // file id -> index into `entries`
  std::set<std::int64_t> newFiles;
  const std::vector<TQueryRow> fileRows = db.QueryRows("SELECT id, name, namespace, is_vendor, space_count FROM file");
  for (const TQueryRow& row : fileRows) {
    const auto at = scanIndex.find(TextOf(row, 1));
    const std::int64_t id = IntegerOf(row, 0);
    fileOrder[id] = at == scanIndex.end() ? entries.size() : at->second;
    if (id > lastId("file")) newFiles.insert(id);
  }
  auto orderOf = [&fileOrder, &entries](std::int64_t fileId) {
    const auto at = fileOrder.find(fileId);
    return at == fileOrder.end() ? entries.size() : at->second;
  };

  // Namespaces: one row per name that a file declares, vendor code while only vendor files
  // declare it; the rows of names that stay are kept (the file phase wrote rows of its own for
  // the names of the files it analysed), and the usages point at the row of their name.
  {
    std::map<std::string, bool> spaces;  // name -> vendor code only
    std::map<std::string, std::size_t> firstOrder;
    for (const TQueryRow& row : fileRows) {
      if (IntegerOf(row, 4) <= 0) continue;
      const std::string name = TextOf(row, 2);
      auto [at, added] = spaces.try_emplace(name, true);
      if (TextOf(row, 3) != "1") at->second = false;
      const std::size_t order = orderOf(IntegerOf(row, 0));
      auto [first, none] = firstOrder.try_emplace(name, order);
      first->second = std::min(first->second, order);
    }
    std::map<std::string, std::int64_t> idOf;
    TIdList gone, vendorOn, vendorOff;
    for (const TQueryRow& row : db.QueryRows("SELECT id, name, is_vendor FROM name_space ORDER BY id")) {
      const std::int64_t id = IntegerOf(row, 0);
      const std::string name = TextOf(row, 1);
      const auto wanted = spaces.find(name);
      if (wanted == spaces.end() || !idOf.try_emplace(name, id).second) {
        gone.push_back(id);
        continue;
      }
      if ((TextOf(row, 2) == "1") != wanted->second) (wanted->second ? vendorOn : vendorOff).push_back(id);
    }
    deleteIds("name_space", gone);
    setColumn("name_space", "is_vendor", "\"1\"", vendorOn);
    setColumn("name_space", "is_vendor", "\"0\"", vendorOff);
    // Names no row holds yet (none after the file phase, which wrote every name it met).
    std::vector<std::pair<std::size_t, std::string>> missing;
    for (const auto& [name, vendorOnly] : spaces)
      if (idOf.count(name) == 0) missing.emplace_back(firstOrder[name], name);
    std::sort(missing.begin(), missing.end());
    TActiveRecord& ns = fileRecords.NameSpace();
    for (const auto& [order, name] : missing) {
      ns.Append();
      ns.FieldByName("name").SetAsString(name);
      ns.FieldByName("is_vendor").SetAsBoolean(spaces[name]);
      ns.FieldByName("segment_count").SetAsInteger(static_cast<std::int64_t>(std::count(name.begin(), name.end(), '\\')) +
                                                   1);
      for (const char* field : {"file_count", "class_count", "interface_count", "trait_count"})
        ns.FieldByName(field).SetAsInteger(0);
      ns.Post();
      idOf[name] = ns.FieldByName("id").AsInteger();
    }
    db.Flush();
    std::map<std::int64_t, TIdList> moves;
    for (const TQueryRow& row : db.QueryRows("SELECT id, name, namespace_nr FROM name_space_usage")) {
      const auto at = idOf.find(TextOf(row, 1));
      const std::int64_t nr = at == idOf.end() ? 0 : at->second;
      if (nr != IntegerOf(row, 2)) moves[nr].push_back(IntegerOf(row, 0));
    }
    for (const auto& [nr, ids] : moves) setColumn("name_space_usage", "namespace_nr", std::to_string(nr), ids);
  }

  // Variables whose usages changed (all of them when the vendor marks changed): one row per
  // name with the usage count of the whole snapshot; the other fields come from the first
  // usage in scan order. Each usage carries its own global mark (its function's `global`
  // statement, or a superglobal); the name is global while all its usages are.
  {
    for (const TQueryRow& row : db.QueryRows("SELECT name FROM var WHERE " + newRows("var")))
      varNames.insert(TextOf(row, 0));
    const bool all = vendorChanged;
    const std::string names = all ? std::string() : " WHERE name IN (" + textList(varNames) + ")";
    if (all || !varNames.empty()) {
      struct TUsage {
        std::size_t Order = 0;
        std::int64_t Id = 0;
        std::string Name, NameCase;
        std::int64_t WordCount = 0;
        std::string IsVendor, IsGlobal;
        std::int64_t ArrayDimensions = 0;
      };
      std::vector<TUsage> usages;
      for (const TQueryRow& row :
           db.QueryRows("SELECT id, file_id, name, name_case, name_word_count, is_vendor, is_global, array_dimensions "
                        "FROM var_usage" + names)) {
        if (!all && varNames.count(TextOf(row, 2)) == 0) continue;  // another letter case
        usages.push_back({orderOf(IntegerOf(row, 1)), IntegerOf(row, 0), TextOf(row, 2), TextOf(row, 3),
                          IntegerOf(row, 4), TextOf(row, 5), TextOf(row, 6), IntegerOf(row, 7)});
      }
      std::sort(usages.begin(), usages.end(), [](const TUsage& a, const TUsage& b) {
        return a.Order != b.Order ? a.Order < b.Order : a.Id < b.Id;
      });
      struct TFirst {
        const TUsage* Usage;
        std::int64_t Count = 0;
        bool AllGlobal = true;
      };
      std::map<std::string, std::size_t> firstOf;  // name -> index into `firsts`
      std::vector<TFirst> firsts;
      for (const TUsage& usage : usages) {
        auto [at, added] = firstOf.try_emplace(usage.Name, firsts.size());
        if (added) firsts.push_back({&usage});
        TFirst& first = firsts[at->second];
        ++first.Count;
        first.AllGlobal = first.AllGlobal && usage.IsGlobal == "1";
      }
      TIdList oldVars;
      for (const TQueryRow& row : db.QueryRows("SELECT id, name FROM var" + names))
        if (all || varNames.count(TextOf(row, 1)) != 0) oldVars.push_back(IntegerOf(row, 0));
      deleteIds("var", oldVars);
      TActiveRecord& v = fileRecords.Var();
      for (const TFirst& first : firsts) {
        v.Append();
        v.FieldByName("name").SetAsString(first.Usage->Name);
        v.FieldByName("name_case").SetAsString(first.Usage->NameCase);
        v.FieldByName("name_word_count").SetAsInteger(first.Usage->WordCount);
        v.FieldByName("is_vendor").SetAsBoolean(first.Usage->IsVendor == "1");
        v.FieldByName("usage_count").SetAsInteger(first.Count);
        v.FieldByName("is_global").SetAsBoolean(first.AllGlobal);
        v.FieldByName("array_dimensions").SetAsInteger(first.Usage->ArrayDimensions);
        v.Post();
      }
      db.Flush();
    }
  }

  // Directory and file nodes name the file node written before them in scan order.
  {
    TNodePaths now = storedNodes;
    std::set<std::int64_t> goneNodes(removedNodes.begin(), removedNodes.end());
    goneNodes.insert(goneFileNodes.begin(), goneFileNodes.end());
    now.Remove(goneNodes);
    now.Add(db.QueryRows(std::string(kNodePathColumns) + "node WHERE " + newRows("node") +
                         " AND node_type IN ('dir', 'file') ORDER BY id"));
    std::int64_t lastFileNode = 0;
    for (const TTavikFile& entry : entries) {
      const std::string name = importer.RelativeName(entry.Path);
      std::int64_t id = 0;
      std::int64_t fileId = 0;
      bool isFile = false;
      if (entry.IsDir) {
        const auto at = now.Dirs.find(name);
        if (at == now.Dirs.end() || at->second == now.RootId) continue;
        id = at->second;
        fileId = now.DirFileIds.at(name);
      } else {
        const auto at = now.Files.find(name);
        if (at == now.Files.end()) continue;
        id = at->second.Id;
        fileId = at->second.FileId;
        isFile = true;
      }
      if (fileId != lastFileNode)
        check(db.ExecSqlWithValues("UPDATE node SET file_id = ? WHERE id = ?",
                                   {TDataBase::IntegerParam(lastFileNode), TDataBase::IntegerParam(id)}));
      if (isFile) lastFileNode = id;
    }
  }

  // Dependency records of the files analysed again; the kept ones that depend on a type that
  // came or went take their type letter and file anew.
  if (Progress(total, total, "") || Phase(ipDependencies)) return;
  {
    for (const std::string table : {"class", "enum", "interface", "trait"})
      for (const TQueryRow& row : db.QueryRows("SELECT name FROM `" + table + "` WHERE " + newRows(table))) {
        objectNames.insert(TextOf(row, 0));
        typeNames.insert(TextOf(row, 0));
      }
    // The source rows of the new files; the types in full, which the lookups need (only the
    // fields the dependency records take: the tables are not marked loaded).
    // Of two classes of the same name, the lookups find the one first in the order of the
    // rows, which a snapshot writes in scan order: where names repeat, the classes are read in
    // the scan order of their files, which the ids of kept and new files no longer follow.
    const std::string classFields = "id, file_id, line_nr, char_nr, namespace, name, extends_namespace, extends_class_name";
    std::string classOrder = " ORDER BY id";
    {
      std::set<std::int64_t> repeated;
      for (const TQueryRow& row : db.QueryRows(
               "SELECT c.file_id FROM class c JOIN (SELECT namespace, name FROM class GROUP BY namespace, name "
               "HAVING COUNT(*) > 1) d ON d.namespace = c.namespace AND d.name = c.name"))
        repeated.insert(IntegerOf(row, 0));
      if (!repeated.empty()) {
        std::vector<std::pair<std::size_t, std::int64_t>> inScanOrder;
        for (std::int64_t id : repeated) inScanOrder.emplace_back(orderOf(id), id);
        std::sort(inScanOrder.begin(), inScanOrder.end());
        // The other classes come first (FIELD gives them 0); their order does not matter.
        classOrder = " ORDER BY FIELD(file_id";
        for (const auto& [order, id] : inScanOrder) classOrder += "," + std::to_string(id);
        classOrder += "), id";
      }
    }
    for (const std::string& dataSetName : TDpcDataSetBuilder::SourceDataSetNames()) {
      TDataSetBase& set = FCodeDbData.GetDataSet(dataSetName);
      const std::string table = FCodeDbData.GetTableName(dataSetName);
      if (table == "class") {
        db.LoadQuery(set, "SELECT " + classFields + " FROM class" + classOrder);
        set.FIsLoaded = false;
      } else if (table == "enum" || table == "trait" || table == "interface") {
        db.LoadDataSet(set, {}, "id, file_id, line_nr, char_nr, namespace, name");
        set.FIsLoaded = false;
      } else {
        db.LoadDataSet(set, newRows(table), "*");
      }
    }
    TDpcDataSetBuilder builder(FCodeDbData);
    builder.NameContexts = &FNameContexts;
    builder.ClassReferences = &FClassReferences;
    builder.ExecuteForFiles(newFiles, lastId("dpc"));
    db.Flush();
    for (const TQueryRow& row : db.QueryRows("SELECT object_name FROM dpc WHERE " + newRows("dpc")))
      objectNames.insert(TextOf(row, 0));
    if (!typeNames.empty()) {
      for (const TQueryRow& row : db.QueryRows(
               "SELECT id, dpc_type, dpc_object_type, dpc_object_namespace, dpc_object_name, dpc_file_id FROM dpc "
               "WHERE id <= " + std::to_string(lastId("dpc")) + " AND dpc_object_name IN (" + textList(typeNames) +
               ")")) {
        std::int64_t fileId = 0;
        const std::string letter = TDpcDataSetBuilder::DeclaredTypeLetter(
            FCodeDbData, TextOf(row, 3), TextOf(row, 4), TDpcDataSetBuilder::UndeclaredTypeLetter(TextOf(row, 1)),
            fileId);
        if (letter != TextOf(row, 2) || fileId != IntegerOf(row, 5))
          check(db.ExecSqlWithValues("UPDATE dpc SET dpc_object_type = ?, dpc_file_id = ? WHERE id = ?",
                                     {TDataBase::TextParam(letter), TDataBase::IntegerParam(fileId),
                                      TDataBase::IntegerParam(IntegerOf(row, 0))}));
      }
    }
  }
  if (StopRequested() || Phase(ipCounts)) return;

  // Dependency counts of the types whose records came or went, and of the new types.
  if (!objectNames.empty()) {
    const std::string names = textList(objectNames);
    for (const char* item : {"class", "enum", "interface", "trait"})
      check(db.ExecSql(TDpcCountCalculator::GetSQL(item) + " WHERE c.name IN (" + names + ")"));
  }
  // The counts that span files (namespaces, directories, parents, related dependencies) anew.
  if (std::string e = TCountColumns::Execute(db); !e.empty()) throw EDataBaseError(e);
  if (StopRequested() || Phase(ipSummary)) return;

  // The summary: the tables of rows per file by the rows that came and went, the others counted
  // anew; everything counted anew when the vendor marks changed.
  if (vendorChanged) {
    if (std::string e = FCodeDbData.WriteSummaryData(); !e.empty()) throw EDataBaseError(e);
  } else {
    std::map<std::string, TCounts> counts;
    for (const TQueryRow& row : db.QueryRows("SELECT name, t_value, p_value, v_value FROM summary"))
      counts[TextOf(row, 0)] = {IntegerOf(row, 1), IntegerOf(row, 2), IntegerOf(row, 3)};
    const std::vector<std::string>& counted = TCodeDbData::SummaryTableNames();
    for (const std::string& dataSetName : FCodeDbData.DataSetNames()) {
      const std::string table = FCodeDbData.GetTableName(dataSetName);
      const TDataSetBase& set = FCodeDbData.GetDataSet(dataSetName);
      if (std::find(counted.begin(), counted.end(), table) == counted.end() || set.FindField("is_vendor") == nullptr)
        continue;
      const std::string label = dataSetName.substr(7);
      const bool byFile = removedCounts.count(table) != 0 || (set.FindField("file_id") != nullptr && table != "file");
      const std::string countSql = "SELECT COUNT(*), COALESCE(SUM(is_vendor=\"0\"), 0), COALESCE(SUM(is_vendor=\"1\"), 0) "
                                   "FROM " + TDataBase::QuoteIdentifier(table);
      const std::vector<TQueryRow> rows = db.QueryRows(byFile ? countSql + " WHERE " + newRows(table) : countSql);
      TCounts now{IntegerOf(rows.at(0), 0), IntegerOf(rows.at(0), 1), IntegerOf(rows.at(0), 2)};
      const auto old = counts.find(label);
      if (byFile) {
        if (old == counts.end()) throw EDataBaseError("The summary has no row for " + label);
        const TCounts& gone = removedCounts[table];
        now = {old->second.All - gone.All + now.All, old->second.Project - gone.Project + now.Project,
               old->second.Vendor - gone.Vendor + now.Vendor};
      }
      if (old != counts.end() && old->second.All == now.All && old->second.Project == now.Project &&
          old->second.Vendor == now.Vendor)
        continue;
      if (old == counts.end()) {
        check(db.ExecSqlWithValues("INSERT INTO summary (name, t_value, p_value, v_value) VALUES (?, ?, ?, ?)",
                                   {TDataBase::TextParam(label), TDataBase::IntegerParam(now.All),
                                    TDataBase::IntegerParam(now.Project), TDataBase::IntegerParam(now.Vendor)}));
      } else {
        check(db.ExecSqlWithValues("UPDATE summary SET t_value = ?, p_value = ?, v_value = ? WHERE name = ?",
                                   {TDataBase::IntegerParam(now.All), TDataBase::IntegerParam(now.Project),
                                    TDataBase::IntegerParam(now.Vendor), TDataBase::TextParam(label)}));
      }
    }
  }

  // The run record completes the update, in the same transaction as everything else.
  check(db.ExecSqlWithValues("UPDATE project SET end_date_time = ?, is_completed = \"1\" WHERE id = ?",
                             {TDataBase::TextParam(FormatDateTime(NowSeconds())), TDataBase::IntegerParam(projectId)}));
  db.Commit();
  MakeDurable();
  FCodeDbData.Clear();  // what the steps above loaded is partial
  FCodeDbData.FIsCompletedImport = true;
  result.Success = true;
}

}  // namespace vintrel
