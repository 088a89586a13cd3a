// The update run of TSnapshotImport: the project is scanned as for a snapshot, and only the
// PHP files whose MD5 differs from the stored one (or that are new) are analysed again. The
// staging database gets fresh tables, the rows of the files, directories and nodes that stay
// are copied into it from the current snapshot, the new rows follow with ids after the highest
// of each table, and everything that depends on more than one file is computed again for the
// whole snapshot: namespaces and variables (first seen in scan order), vendor marks, the links
// of the directory and file nodes, dependency records, counts and the summary. The staging
// database then moves in as after a full run, so a stopped or failed update leaves the
// previous snapshot as it was.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "snapshot/ActiveRecordRepository.h"
#include "snapshot/CSFileToSQLDatabase.h"
#include "snapshot/CodeDataToSQL.h"
#include "snapshot/CodeDbData.h"
#include "snapshot/DataBase.h"
#include "snapshot/DataSets.h"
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

/// Helper tables of the staging database that list the ids of the rows an update keeps; they
/// are dropped before the staging tables move in.
constexpr const char* kKeptFiles = "update_kept_file";
constexpr const char* kKeptDirs = "update_kept_dir";
constexpr const char* kKeptNodes = "update_kept_node";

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
  std::int64_t MaxId = 0;
  TPathIds Dirs;
  /// File nodes: path -> (node id, `code_file_id`, `file_id`).
  struct TFileNode {
    std::int64_t Id = 0;
    std::int64_t CodeFileId = 0;
    std::int64_t FileId = 0;
  };
  std::map<std::string, TFileNode, std::less<>> Files;
  std::map<std::string, std::int64_t, std::less<>> DirFileIds;  // dir path -> its `file_id`
};

TNodePaths ReadNodePaths(TDataBase& db, const std::string& qualifiedNode) {
  TNodePaths result;
  std::map<std::int64_t, std::string> pathOf;
  // Parents are written before their children, so their ids are lower.
  for (const TQueryRow& row :
       db.QueryRows("SELECT id, parent_id, node_type, name, code_file_id, file_id FROM " + qualifiedNode +
                    " WHERE node_type IN ('dir', 'file') ORDER BY id")) {
    const std::int64_t id = IntegerOf(row, 0);
    const std::int64_t parentId = IntegerOf(row, 1);
    const std::string type = TextOf(row, 2);
    const std::string name = TextOf(row, 3);
    result.MaxId = std::max(result.MaxId, id);
    if (result.RootId == 0 && parentId == 0 && type == "dir") {
      result.RootId = id;
      pathOf[id] = "/";
      result.Dirs["/"] = id;
      continue;
    }
    const auto parent = pathOf.find(parentId);
    if (parent == pathOf.end()) continue;  // outside the tree: not taken over
    const std::string path = ChildPath(parent->second, name);
    if (type == "dir") {
      pathOf[id] = path;
      result.Dirs[path] = id;
      result.DirFileIds[path] = IntegerOf(row, 5);
    } else {
      result.Files[path] = {id, IntegerOf(row, 4), IntegerOf(row, 5)};
    }
  }
  const std::vector<TQueryRow> maxRows = db.QueryRows("SELECT MAX(id) FROM " + qualifiedNode);
  if (!maxRows.empty()) result.MaxId = std::max(result.MaxId, IntegerOf(maxRows[0], 0));
  return result;
}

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
  auto stage = [&](const std::string& table) { return qStaging + "." + TDataBase::QuoteIdentifier(table); };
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

  // What the current snapshot holds: its PHP files, directories and nodes by name.
  struct TStoredFile {
    std::int64_t Id = 0;
    std::string Md5;
  };
  std::map<std::string, TStoredFile, std::less<>> storedFiles;
  for (const TQueryRow& row : db.QueryRows("SELECT id, name, md5 FROM " + target("file")))
    storedFiles[TextOf(row, 1)] = {IntegerOf(row, 0), TextOf(row, 2)};
  TPathIds storedDirs;
  for (const TQueryRow& row : db.QueryRows("SELECT id, name FROM " + target("dir")))
    storedDirs[TextOf(row, 1)] = IntegerOf(row, 0);
  const TNodePaths storedNodes = ReadNodePaths(db, target("node"));

  TBatchScope batch(db, FSettings.Batch);
  TActiveRecordRepository runRecords(db);
  TControlsScope controlsOff(FCodeDbData);
  FCodeDbData.FIsCompletedImport = false;
  FCodeDbData.Clear();

  // The scan.
  if (Phase(ipFindFiles)) return;
  const TTavikFiles entries = ScanProject(result);
  if (StopRequested()) return;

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
  // The MD5 of every stored PHP file, computed on as many threads as the analysis uses.
  std::vector<std::string> hashes(entries.size());
  {
    std::vector<std::size_t> toHash;
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (!entries[i].IsDir && entries[i].Extension == ".php" &&
          storedFiles.count(importer.RelativeName(entries[i].Path)) != 0)
        toHash.push_back(i);
    const int threads = std::max(1, AnalysisThreads());
    std::atomic<std::size_t> next{0};
    auto hashSome = [&] {
      for (std::size_t k = next++; k < toHash.size(); k = next++)
        hashes[toHash[k]] = TTavikFileHelper::Md5File(entries[toHash[k]].Path);
    };
    std::vector<std::thread> workers;
    for (int t = 1; t < threads && static_cast<std::size_t>(t) < toHash.size(); ++t) workers.emplace_back(hashSome);
    hashSome();
    for (std::thread& worker : workers) worker.join();
  }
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
      const std::string& md5 = hashes[i];
      if (stored == storedFiles.end() || md5.empty() || md5 != stored->second.Md5) {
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

  // Nothing to do when no file, directory or vendor mark changed: the stored snapshot is the
  // current one, and only the run record tells of the update.
  {
    std::size_t storedTextNodes = 0;
    for (const auto& [path, node] : storedNodes.Files)
      if (node.CodeFileId == 0) ++storedTextNodes;
    bool unchanged = changed.empty() && result.DeletedFileCount == 0 && keptDirs.size() == storedDirs.size() &&
                     keptTextNodes == storedTextNodes;
    if (unchanged) {
      TActiveRecordRepository scratch(db);
      const TCSFileToDatasetConverter vendor(scratch, FSettings.VendorDirs, FSettings.UseVendorSubdir);
      for (const TQueryRow& row : db.QueryRows("SELECT dir_name, is_vendor FROM " + target("file")))
        if (vendor.IsVendorDir(TextOf(row, 0)) != (TextOf(row, 1) == "1")) unchanged = false;
      for (const TQueryRow& row : db.QueryRows("SELECT name, is_vendor FROM " + target("dir")))
        if (vendor.IsVendorDir(TextOf(row, 0)) != (TextOf(row, 1) == "1")) unchanged = false;
    }
    if (unchanged) {
      check(db.ExecSql("DROP DATABASE IF EXISTS " + qStaging));
      db.UseDatabase(dataBaseName);
      check(db.ExecSqlWithValues(
          "INSERT INTO project (version, project_id, dir, start_date_time, end_date_time, is_completed) "
          "VALUES (?, 'update', ?, ?, ?, '1')",
          {TDataBase::TextParam(FCodeDbData.Context().Version), TDataBase::TextParam(FSettings.ProjectDir),
           TDataBase::TextParam(FormatDateTime(startTime)), TDataBase::TextParam(FormatDateTime(NowSeconds()))}));
      for (const TQueryRow& row :
           db.QueryRows("SELECT COUNT(*) FROM " + target("file") + " WHERE has_error = \"1\""))
        result.ErrorFileCount = static_cast<int>(IntegerOf(row, 0));
      result.PhpFileCount = result.KeptFileCount;
      MakeDurable();
      FCodeDbData.FIsCompletedImport = true;
      result.Success = true;
      return;
    }
  }

  // Fresh staging tables; the helper tables of the kept ids beside them.
  check(db.ExecSql("DROP DATABASE IF EXISTS " + qStaging));
  check(db.CreateDatabase(staging));
  db.UseDatabase(staging);
  if (std::string e = TCodeDataToSQL(db).Execute(FCodeDbData, true); !e.empty()) throw EDataBaseError(e);
  for (const char* table : {kKeptFiles, kKeptDirs, kKeptNodes})
    check(db.ExecSql(std::string("CREATE TABLE `") + table + "` (id BIGINT NOT NULL PRIMARY KEY)"));

  // The kept rows move over.
  auto fillIds = [&](const char* table, const TIdList& ids) {
    constexpr std::size_t kChunk = 5000;
    for (std::size_t start = 0; start < ids.size(); start += kChunk) {
      std::string sql = std::string("INSERT IGNORE INTO `") + table + "` (id) VALUES ";
      for (std::size_t i = start; i < std::min(ids.size(), start + kChunk); ++i)
        sql += (i == start ? "(" : ",(") + std::to_string(ids[i]) + ")";
      check(db.ExecSql(sql));
    }
  };
  fillIds(kKeptFiles, keptFiles);
  fillIds(kKeptDirs, keptDirs);
  fillIds(kKeptNodes, keptNodes);
  const std::string keptFileIds = "(SELECT id FROM " + stage(kKeptFiles) + ")";
  // Each copy fills a table of its own: they run two at a time (ExecSqlShared), those that
  // look at another copied table after it.
  std::vector<std::string> copies;
  std::vector<std::string> laterCopies;
  for (const std::string& dataSetName : FCodeDbData.DataSetNames()) {
    const std::string table = FCodeDbData.GetTableName(dataSetName);
    const std::string copy = "INSERT INTO " + stage(table) + " SELECT t.* FROM " + target(table) + " t";
    if (table == "dpc" || table == "summary" || table == "validation_result" || table == "name_space" ||
        table == "var") {
      continue;  // computed again for the whole snapshot (validation results belong to the old state)
    } else if (table == "project") {
      // The records of the earlier runs stay, incomplete until this run completes.
      copies.push_back(copy);
      laterCopies.push_back("UPDATE " + stage(table) + " SET is_completed = \"0\"");
    } else if (table == "file") {
      copies.push_back(copy + " WHERE t.id IN " + keptFileIds);
    } else if (table == "dir") {
      copies.push_back(copy + " WHERE t.id IN (SELECT id FROM " + stage(kKeptDirs) + ")");
    } else if (table == "node") {
      copies.push_back(copy + " WHERE t.id IN (SELECT id FROM " + stage(kKeptNodes) + ") OR (t.code_file_id > 0 AND " +
                       "t.code_file_id IN " + keptFileIds + ")");
    } else if (table == "interface_implement") {
      // No file of its own: it goes with its owner (class, else enum, else trait).
      laterCopies.push_back(copy + " WHERE (COALESCE(t.class_id, 0) > 0 AND t.class_id IN (SELECT id FROM " +
                       stage("class") + ")) OR (COALESCE(t.class_id, 0) <= 0 AND COALESCE(t.enum_id, 0) > 0 AND " +
                       "t.enum_id IN (SELECT id FROM " + stage("enum") + ")) OR (COALESCE(t.class_id, 0) <= 0 AND " +
                       "COALESCE(t.enum_id, 0) <= 0 AND t.trait_id IN (SELECT id FROM " + stage("trait") + "))");
    } else if (table == "interface_extend") {
      laterCopies.push_back(copy + " WHERE t.interface_id IN (SELECT id FROM " + stage("interface") + ")");
    } else if (FCodeDbData.GetDataSet(dataSetName).FindField("file_id") != nullptr) {
      copies.push_back(copy + " WHERE t.file_id IN " + keptFileIds);
    } else {
      throw EDataBaseError("The update does not know which rows of table " + table + " to keep");
    }
  }
  check(db.ExecSqlShared(copies));
  check(db.ExecSqlShared(laterCopies));

  // New rows go on after the highest id of each table; new nodes hang under the kept ones.
  for (const std::string& table : TActiveRecordRepository::TableNames()) {
    const std::vector<TQueryRow> rows = db.QueryRows("SELECT MAX(id) FROM " + target(table));
    const std::int64_t last = rows.empty() ? 0 : IntegerOf(rows[0], 0);
    fileRecords.Record(table).ContinueIdsAfter(last);
    runRecords.Record(table).ContinueIdsAfter(last);
  }
  nodes.Resume(storedNodes.MaxId, std::move(dirNodes));

  // The run record of the update.
  const std::int64_t projectId = AppendRunRecord(runRecords.Project(), startTime, "update");

  // The file phase over what changed.
  const int total = static_cast<int>(changed.size());
  if (Phase(ipReadFiles, total)) return;
  SetUpImporter(importer, result, total, maxStoredChars);
  importer.Execute(changed);
  result.PhpFileCount = importer.PhpFileCount() + result.KeptFileCount;
  // The kept files that were stored with an error count as a snapshot counts them.
  for (const TQueryRow& row : db.QueryRows(std::string("SELECT COUNT(*) FROM file f JOIN `") + kKeptFiles +
                                           "` k ON k.id = f.id WHERE f.has_error = \"1\""))
    result.ErrorFileCount += static_cast<int>(IntegerOf(row, 0));
  if (StopRequested()) return;
  db.Flush();

  // Sets a column of the rows with these ids to a value of the program's own (a number or a
  // quoted flag), in statements of a few thousand ids.
  auto setColumn = [&](const std::string& table, const std::string& column, const std::string& value,
                       const TIdList& ids) {
    constexpr std::size_t kChunk = 5000;
    for (std::size_t start = 0; start < ids.size(); start += kChunk) {
      std::string list;
      for (std::size_t i = start; i < std::min(ids.size(), start + kChunk); ++i)
        list += (i == start ? "" : ",") + std::to_string(ids[i]);
      check(db.ExecSql("UPDATE `" + table + "` SET `" + column + "` = " + value + " WHERE id IN (" + list + ")"));
    }
  };

  // Vendor marks of the whole snapshot: the vendor directories may have changed since.
  {
    TActiveRecordRepository scratch(db);
    const TCSFileToDatasetConverter vendor(scratch, FSettings.VendorDirs, FSettings.UseVendorSubdir);
    auto updateFlags = [&](const std::string& table, const TIdList& ids, bool value) {
      setColumn(table, "is_vendor", value ? "\"1\"" : "\"0\"", ids);
    };
    TIdList dirsOn, dirsOff;
    for (const TQueryRow& row : db.QueryRows("SELECT id, name, is_vendor FROM dir")) {
      const bool flag = vendor.IsVendorDir(TextOf(row, 1));
      if (flag != (TextOf(row, 2) == "1")) (flag ? dirsOn : dirsOff).push_back(IntegerOf(row, 0));
    }
    updateFlags("dir", dirsOn, true);
    updateFlags("dir", dirsOff, false);
    TIdList filesOn, filesOff;
    for (const TQueryRow& row : db.QueryRows("SELECT id, dir_name, is_vendor FROM file")) {
      const bool flag = vendor.IsVendorDir(TextOf(row, 1));
      if (flag != (TextOf(row, 2) == "1")) (flag ? filesOn : filesOff).push_back(IntegerOf(row, 0));
    }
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

  // Files in the order of the scan, for what depends on which file came first.
  std::map<std::int64_t, std::size_t> fileOrder;
  for (const TQueryRow& row : db.QueryRows("SELECT id, name FROM file")) {
    const auto at = scanIndex.find(TextOf(row, 1));
    fileOrder[IntegerOf(row, 0)] = at == scanIndex.end() ? entries.size() : at->second;
  }
  auto orderOf = [&fileOrder, &entries](std::int64_t fileId) {
    const auto at = fileOrder.find(fileId);
    return at == fileOrder.end() ? entries.size() : at->second;
  };

  // Namespaces: one row per name that a file declares, vendor code while only vendor files
  // declare it, in the order the names first appear; their usages point at the new rows.
  {
    struct TSpace {
      std::size_t Order = 0;
      std::string Name;
      bool IsVendor = true;
    };
    std::map<std::string, TSpace> spaces;
    for (const TQueryRow& row : db.QueryRows("SELECT id, namespace, is_vendor FROM file WHERE space_count > 0")) {
      const std::size_t order = orderOf(IntegerOf(row, 0));
      const std::string name = TextOf(row, 1);
      auto [at, added] = spaces.try_emplace(name, TSpace{order, name, true});
      at->second.Order = std::min(at->second.Order, order);
      if (TextOf(row, 2) != "1") at->second.IsVendor = false;
    }
    std::vector<const TSpace*> ordered;
    for (const auto& [name, space] : spaces) ordered.push_back(&space);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const TSpace* a, const TSpace* b) { return a->Order < b->Order; });
    check(db.ExecSql("DELETE FROM name_space"));
    TActiveRecord& ns = fileRecords.NameSpace();
    ns.ContinueIdsAfter(0);
    for (const TSpace* space : ordered) {
      ns.Append();
      ns.FieldByName("name").SetAsString(space->Name);
      ns.FieldByName("is_vendor").SetAsBoolean(space->IsVendor);
      ns.FieldByName("segment_count").SetAsInteger(
          static_cast<std::int64_t>(std::count(space->Name.begin(), space->Name.end(), '\\')) + 1);
      for (const char* field : {"file_count", "class_count", "interface_count", "trait_count"})
        ns.FieldByName(field).SetAsInteger(0);
      ns.Post();
    }
    db.Flush();
    // Usages point at the new rows (by id lists: the name columns have no index yet).
    std::map<std::string, std::int64_t> idOf;
    for (std::size_t i = 0; i < ordered.size(); ++i) idOf[ordered[i]->Name] = static_cast<std::int64_t>(i) + 1;
    std::map<std::int64_t, TIdList> moves;
    for (const TQueryRow& row : db.QueryRows("SELECT id, name, namespace_nr FROM name_space_usage")) {
      const auto at = idOf.find(TextOf(row, 1));
      const std::int64_t nr = at == idOf.end() ? 0 : at->second;
      if (nr != IntegerOf(row, 2)) moves[nr].push_back(IntegerOf(row, 0));
    }
    for (const auto& [nr, ids] : moves) setColumn("name_space_usage", "namespace_nr", std::to_string(nr), ids);
  }

  // Variables: one row per name with the usage count of the whole snapshot; the other
  // fields come from the first usage in scan order.
  {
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
                      "FROM var_usage")) {
      usages.push_back({orderOf(IntegerOf(row, 1)), IntegerOf(row, 0), TextOf(row, 2), TextOf(row, 3),
                        IntegerOf(row, 4), TextOf(row, 5), TextOf(row, 6), IntegerOf(row, 7)});
    }
    std::sort(usages.begin(), usages.end(), [](const TUsage& a, const TUsage& b) {
      return a.Order != b.Order ? a.Order < b.Order : a.Id < b.Id;
    });
    std::map<std::string, std::size_t> firstOf;  // name -> index into `firsts`
    std::vector<std::pair<const TUsage*, std::int64_t>> firsts;
    for (const TUsage& usage : usages) {
      auto [at, added] = firstOf.try_emplace(usage.Name, firsts.size());
      if (added) firsts.emplace_back(&usage, 0);
      ++firsts[at->second].second;
    }
    check(db.ExecSql("DELETE FROM var"));
    TActiveRecord& v = fileRecords.Var();
    v.ContinueIdsAfter(0);
    for (const auto& [usage, count] : firsts) {
      v.Append();
      v.FieldByName("name").SetAsString(usage->Name);
      v.FieldByName("name_case").SetAsString(usage->NameCase);
      v.FieldByName("name_word_count").SetAsInteger(usage->WordCount);
      v.FieldByName("is_vendor").SetAsBoolean(usage->IsVendor == "1");
      v.FieldByName("usage_count").SetAsInteger(count);
      v.FieldByName("is_global").SetAsBoolean(usage->IsGlobal == "1");
      v.FieldByName("array_dimensions").SetAsInteger(usage->ArrayDimensions);
      v.Post();
    }
    db.Flush();
    // Every usage carries the mark of its variable.
    TIdList globalOn, globalOff;
    for (const TUsage& usage : usages) {
      const std::string& mark = firsts[firstOf.at(usage.Name)].first->IsGlobal;
      if (usage.IsGlobal != mark) (mark == "1" ? globalOn : globalOff).push_back(usage.Id);
    }
    setColumn("var_usage", "is_global", "\"1\"", globalOn);
    setColumn("var_usage", "is_global", "\"0\"", globalOff);
  }

  // Directory and file nodes name the file node written before them in scan order.
  {
    const TNodePaths now = ReadNodePaths(db, "node");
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

  for (const char* table : {kKeptFiles, kKeptDirs, kKeptNodes})
    check(db.ExecSql(std::string("DROP TABLE `") + table + "`"));
  FinishRun(result, total, projectId);
}

}  // namespace vintrel
