#include "snapshot/SnapshotImport.h"

#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <exception>
#include <iterator>
#include <memory>
#include <set>

#include "snapshot/ActiveRecordRepository.h"
#include "snapshot/CodeDataLoader.h"
#include "snapshot/CodeDataToSQL.h"
#include "snapshot/CodeDbData.h"
#include "db/DataBase.h"
#include "snapshot/DataBaseOwner.h"
#include "snapshot/DpcCountCalculator.h"
#include "snapshot/DpcDataSetBuilder.h"
#include "snapshot/FileAnalysisQueue.h"
#include "snapshot/CountColumns.h"
#include "snapshot/FileListImporter.h"
#include "snapshot/FileNodeStorage.h"
#include "snapshot/ProjectLock.h"
#include "snapshot/SnapshotRunSupport.h"
#include "util/TavikDirectory.h"

namespace vintrel {

using namespace snapshot_run;

namespace {

/// Lookup indexes the dependency step and the browser rely on.
const char* const kLookupIndexes[] = {
    "alter table class add index `idx_name__namespace` (`namespace`, `name`)",
    "alter table enum add index `idx_name__namespace` (`namespace`, `name`)",
    "alter table interface add index `idx_name__namespace` (`namespace`, `name`)",
    "alter table trait add index `idx_name__namespace` (`namespace`, `name`)",
    ("alter table dpc add index `idx_object_type__object_namespace__object_name` (`object_type`, "
     "`object_namespace`, `object_name`)"),
};

/// Hands a stop of the run on to an operation it runs, which reads it at its progress events.
class TStopForwarder : public TOperationEvents {
 public:
  TStopForwarder(const TLongOperation& run, TLongOperation& step) : FRun(run), FStep(step) {}
  void OnProgress(const TOperationProgress&) override {
    if (FRun.StopRequested()) FStep.Stop();
  }

 private:
  const TLongOperation& FRun;
  TLongOperation& FStep;
};

/// Thrown by a progress event of a step that has no stop of its own, when a stop was asked for.
struct TRunStopped {};

}  // namespace

std::int64_t NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string FormatDateTime(std::int64_t unixSeconds) {
  std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
  return text;
}

TSnapshotImport::TSnapshotImport(TCodeDbData& codeDbData, TSnapshotImportSettings settings)
    : FCodeDbData(codeDbData), FSettings(std::move(settings)) {
  while (FSettings.ProjectDir.size() > 1 && FSettings.ProjectDir.back() == '/') FSettings.ProjectDir.pop_back();
}

std::string SnapshotImportPhaseName(TSnapshotImportPhase phase) {
  switch (phase) {
    case ipPrepare:
      return "Preparing";
    case ipFindFiles:
      return "Finding files";
    case ipReadFiles:
      return "Reading files";
    case ipDependencies:
      return "Dependencies";
    case ipCounts:
      return "Dependency counts";
    case ipSummary:
      return "Summary";
  }
  return {};
}

bool TSnapshotImport::Phase(TSnapshotImportPhase phase, int steps) {
  Events().OnPhase(phase, SnapshotImportPhaseName(phase), steps);
  return StopRequested();
}

bool TSnapshotImport::Progress(int position, int total, const std::string& item) {
  TOperationProgress progress;
  progress.Position = position;
  progress.Total = total;
  progress.Item = item;
  Events().OnProgress(progress);
  return StopRequested();
}

void TSnapshotImport::Message(TOperationMessageKind kind, TSnapshotImportMessage code, const std::string& subject,
                              const std::string& text, int lineNr) {
  Events().OnMessage(TOperationMessage{kind, code, subject, text, lineNr});
}

std::string TSnapshotImport::StagingDatabaseName(const std::string& dataBaseName) { return dataBaseName + "-new"; }

std::string TSnapshotImport::RetiredDatabaseName(const std::string& dataBaseName) { return dataBaseName + "-old"; }

TSnapshotImportResult TSnapshotImport::Execute() {
  TSnapshotImportResult result;
  const auto started = std::chrono::steady_clock::now();
  TDataBase& db = FCodeDbData.Context().DataBase;
  const std::string target = FCodeDbData.Context().DataBaseName;
  Events().OnStart("Snapshot import", ipSummary + 1);
  // The folder's lock, the database's lock and the database's owner (TProjectDataBaseClaim).
  auto claim = std::make_unique<TProjectDataBaseClaim>(db, target, FSettings.ProjectDir, "snapshot");
  if (!claim->Held()) {
    result.Message = claim->Error();
  } else {
    try {
      if (!FSettings.Update) {
        Run(result);
      } else {
        const bool canUpdate = CanUpdate();
        if (canUpdate) RunUpdate(result);
        if (!canUpdate || result.FullSnapshot) {
          // A full snapshot instead, with a result of its own.
          const std::string reason = canUpdate ? result.FullSnapshotReason : "No valid snapshot to update";
          result = TSnapshotImportResult();
          result.FullSnapshot = true;
          result.FullSnapshotReason = reason;
          Message(omkInfo, imStatus, {}, reason + ": taking a full snapshot");
          Run(result);
        }
      }
    } catch (const std::exception& e) {
      Stop();
      result.Success = false;
      result.Message = e.what();
    }
    // The operations after the run work in the project's database again.
    db.UseDatabase(target);
    // What a stopped or failed run built is of no use.
    if (!result.Success) DropStaging(std::move(claim), result.Message.empty() && StopRequested());
  }
  claim.reset();
  result.ElapsedMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
  Events().OnComplete(TOperationOutcome{result.Success, result.Message, result.ElapsedMs});
  return result;
}

void TSnapshotImport::DropStaging(std::unique_ptr<TProjectDataBaseClaim> claim, bool stopped) {
  TDataBase& db = FCodeDbData.Context().DataBase;
  // Should the server be gone, the next run drops it.
  if (!db.Connected() || db.PendingCount() != 0) return;
  const std::string drop =
      "DROP DATABASE IF EXISTS " + TDataBase::QuoteIdentifier(StagingDatabaseName(FCodeDbData.Context().DataBaseName));
  if (!stopped) {
    db.ExecSql(drop);
    return;
  }
  // A stop ends at once: the server deleting the tables' files may take seconds on a busy disk.
  // The tables go on a connection of their own while the run's claim stays held, so that no
  // other run meets them.
  TDataBaseConfig config = db.Config();
  TProjectDataBaseClaim::ReleaseAfter(std::move(claim), [config, drop] {
    TDataBase cleaner;
    cleaner.SetConfig(config);
    if (cleaner.Connect()) cleaner.ExecSql(drop);
  });
}

void TSnapshotImport::Complete(std::int64_t projectId) {
  TDataBase& db = FCodeDbData.Context().DataBase;
  auto check = [&db](bool ok) {
    if (!ok) throw EDataBaseError(db.LastError());
  };
  db.Flush();
  check(db.ExecSql("START TRANSACTION"));
  struct TRollback {
    TDataBase& Db;
    bool Open = true;
    ~TRollback() {
      if (Open && Db.Connected()) Db.ExecSql("ROLLBACK");
    }
  } rollback{db};
  if (std::string e = FCodeDbData.WriteSummaryData(); !e.empty()) throw EDataBaseError(e);
  // The run record is the last thing written: complete means everything before succeeded.
  check(db.ExecSqlWithValues("UPDATE project SET end_date_time = ? WHERE id = ?",
                             {TDataBase::TextParam(FormatDateTime(NowSeconds())), TDataBase::IntegerParam(projectId)}));
  // An update keeps the records of the earlier runs, held incomplete until now.
  check(db.ExecSql("UPDATE project SET is_completed = \"1\""));
  rollback.Open = false;
  check(db.ExecSql("COMMIT"));
}

void TSnapshotImport::SwapIn() {
  TDataBase& db = FCodeDbData.Context().DataBase;
  const std::string target = FCodeDbData.Context().DataBaseName;
  const std::string staging = StagingDatabaseName(target);
  const std::string retired = RetiredDatabaseName(target);
  const std::string qTarget = TDataBase::QuoteIdentifier(target);
  const std::string qStaging = TDataBase::QuoteIdentifier(staging);
  const std::string qRetired = TDataBase::QuoteIdentifier(retired);
  auto check = [&db](bool ok) {
    if (!ok) throw EDataBaseError(db.LastError());
  };
  db.Flush();
  std::set<std::string> present;
  for (const TQueryRow& row : db.QueryRows("SHOW TABLES FROM " + qTarget))
    if (!row.Values.empty()) present.insert(row.Values[0]);
  check(db.ExecSql("DROP DATABASE IF EXISTS " + qRetired));
  check(db.ExecSql("CREATE DATABASE " + qRetired + " CHARACTER SET utf8mb4"));
  // One statement: the server renames all tables or none, so the project's database holds
  // either the old snapshot or the new one, never a mixture.
  std::string sql = "RENAME TABLE ";
  bool first = true;
  for (const std::string& name : FCodeDbData.DataSetNames()) {
    const std::string table = TDataBase::QuoteIdentifier(FCodeDbData.GetTableName(name));
    if (!first) sql += ", ";
    first = false;
    if (present.count(FCodeDbData.GetTableName(name)) != 0)
      sql += qTarget + "." + table + " TO " + qRetired + "." + table + ", ";
    sql += qStaging + "." + table + " TO " + qTarget + "." + table;
  }
  check(db.ExecSql(sql));
  db.UseDatabase(target);
  // Leftovers only; a failure here leaves them for the next run.
  db.ExecSql("DROP DATABASE IF EXISTS " + qRetired);
  db.ExecSql("DROP DATABASE IF EXISTS " + qStaging);
}

void TSnapshotImport::MakeDurable() {
  TDataBase& db = FCodeDbData.Context().DataBase;
  // Only the program's own server runs with commits that do not wait for the disk; a
  // configured server is left as its administrator set it.
  if (!db.Config().Host.empty()) return;
  auto check = [&db](bool ok) {
    if (!ok) throw EDataBaseError(db.LastError());
  };
  const std::vector<TQueryRow> rows = db.QueryRows("SELECT @@GLOBAL.innodb_flush_log_at_trx_commit");
  if (rows.empty() || rows[0].Values.empty() || rows[0].IsNull[0] || rows[0].Values[0] == "1") return;
  const std::string previous = std::to_string(std::stoi(rows[0].Values[0]));
  // Writing the engine's log waits for the disk only while commits do.
  check(db.ExecSql("SET GLOBAL innodb_flush_log_at_trx_commit = 1"));
  const bool flushed = db.ExecSql("FLUSH ENGINE LOGS");
  const std::string error = db.LastError();
  check(db.ExecSql("SET GLOBAL innodb_flush_log_at_trx_commit = " + previous));
  if (!flushed) throw EDataBaseError(error);
}

void TSnapshotImport::Run(TSnapshotImportResult& result) {
  TDataBase& db = FCodeDbData.Context().DataBase;
  const std::string& dataBaseName = FCodeDbData.Context().DataBaseName;
  const std::string staging = StagingDatabaseName(dataBaseName);
  const std::int64_t startTime = NowSeconds();
  auto check = [&db](bool ok) {
    if (!ok) throw EDataBaseError(db.LastError());
  };
  if (Phase(ipPrepare)) return;

  // 1. Connection and the project's database.
  if (!db.Connect()) throw EDataBaseError(db.LastError());
  if (!db.DatabaseExists(dataBaseName) && !db.CreateDatabase(dataBaseName)) throw EDataBaseError(db.LastError());
  db.SetDatabaseName(dataBaseName);
  if (db.Config().DataBaseName != dataBaseName) throw EDataBaseError("Database " + dataBaseName + " not found");
  FCodeDbData.Clear();
  const std::size_t maxStoredChars = MaxStoredChars(db);

  // 4. Nothing is touched for a project directory that is not there.
  if (!IsDirectory(FSettings.ProjectDir)) {
    Message(omkError, imStatus, {}, "Project directory not found");
    result.Message = "Project directory not found";
    return;
  }

  // 2. All snapshot tables afresh, in the staging database (left over by a run that failed).
  check(db.ExecSql("DROP DATABASE IF EXISTS " + TDataBase::QuoteIdentifier(staging)));
  check(db.CreateDatabase(staging));
  db.UseDatabase(staging);
  // The indexes on `name` are built after the file phase, in one pass over each table.
  if (std::string e = TCodeDataToSQL(db).Execute(FCodeDbData, true); !e.empty()) throw EDataBaseError(e);

  // 3. Writers of the run; the registry's display stays off.
  TBatchScope batch(db, FSettings.Batch, &StopToken());
  TActiveRecordRepository runRecords(db);
  TControlsScope controlsOff(FCodeDbData);
  FCodeDbData.FIsCompletedImport = false;
  FCodeDbData.Clear();

  // 5. The run record.
  const std::int64_t projectId = AppendRunRecord(runRecords.Project(), startTime);

  // 6. The entries of the project.
  if (Phase(ipFindFiles)) return;
  const TTavikFiles entries = ScanProject(result);
  if (StopRequested()) return;

  // 7. An empty project gets an empty snapshot, which stays incomplete.
  if (entries.empty()) {
    Message(omkInfo, imStatus, {}, " No files found");
    if (std::string e = TCodeDataToSQL(db).AddNameIndexes(FCodeDbData); !e.empty()) throw EDataBaseError(e);
    SwapIn();
    result.Success = true;
    return;
  }

  // 8. The file phase, with writers and a node tree of its own.
  Message(omkInfo, imStatus, {}, " File count: " + std::to_string(entries.size() - 1));
  const int total = static_cast<int>(entries.size());
  if (Phase(ipReadFiles, total)) return;
  std::vector<snapshot_rules::TScanEntry> scanEntries;
  {
    TActiveRecordRepository fileRecords(db);
    TFileNodeStorage nodes(db);
    nodes.AddRoot();
    nodes.Attach(fileRecords);
    TFileListImporter importer(fileRecords, nodes, FSettings.ProjectDir, FSettings.VendorDirs,
                               FSettings.UseVendorSubdir);
    SetUpImporter(importer, result, total, maxStoredChars);
    importer.Execute(entries);
    result.PhpFileCount = importer.PhpFileCount();
    scanEntries = ScanEntries(entries, importer);
  }

  // 9. A stop builds no dependencies; the project keeps its previous snapshot.
  if (StopRequested()) return;
  FinishRun(result, total, projectId, scanEntries);
}

std::vector<snapshot_rules::TScanEntry> TSnapshotImport::ScanEntries(const TTavikFiles& entries,
                                                                     const TFileListImporter& importer) {
  std::vector<snapshot_rules::TScanEntry> result;
  result.reserve(entries.size());
  for (const TTavikFile& entry : entries) result.push_back({importer.RelativeName(entry.Path), entry.IsDir});
  return result;
}

TTavikFiles TSnapshotImport::ScanProject(TSnapshotImportResult& result,
                                         const std::function<void(const std::string& path)>& onFile) {
  TTavikDirectory scan;
  scan.SetStayInside(true);
  int found = 0;
  scan.SetOnFileFound([&](const std::string& path, bool taken, bool& stop, bool isDir) {
    if (taken && !isDir && onFile) onFile(path);
    if (Progress(++found, 0, path)) stop = true;
  });
  TTavikFiles entries = scan.GetFiles(FSettings.ProjectDir, {"php", "md", "txt"});
  result.EntryCount = static_cast<int>(entries.size());
  return entries;
}

std::int64_t TSnapshotImport::AppendRunRecord(TActiveRecord& project, std::int64_t startTime,
                                              const std::string& projectId) {
  project.Append();
  project.FieldByName("dir").SetAsString(FSettings.ProjectDir);
  project.FieldByName("version").SetAsString(FCodeDbData.Context().Version);
  if (!projectId.empty()) project.FieldByName("project_id").SetAsString(projectId);
  project.FieldByName("is_completed").SetAsBoolean(false);
  project.FieldByName("start_date_time").SetAsString(FormatDateTime(startTime));
  project.Post();
  return project.FieldByName("id").AsInteger();
}

int TSnapshotImport::AnalysisThreads() const {
  return FSettings.AnalysisThreads < 0 ? TFileAnalysisQueue::DefaultWorkers() : FSettings.AnalysisThreads;
}

void TSnapshotImport::SetUpImporter(TFileListImporter& importer, TSnapshotImportResult& result, int total,
                                    std::size_t maxStoredChars) {
  FNameContexts.clear();
  FClassReferences.clear();
  importer.SetNameContexts(&FNameContexts);
  importer.SetClassReferences(&FClassReferences);
  importer.MaxFileChars = FSettings.MaxFileChars;
  importer.AnalyseMixedHtml = FSettings.AnalyseMixedHtml;
  importer.MaxStoredChars = maxStoredChars;
  importer.AnalysisThreads = AnalysisThreads();
  importer.StopToken = &StopToken();
  importer.FOnProgress = [this, total](int index, const std::string& name) { Progress(index, total, name); };
  importer.OnSkipFile = [this, &result](const std::string& name, const std::string& errorMsg, int lineNr) {
    ++result.ErrorFileCount;
    Message(omkWarning, imSkipFile, name, errorMsg, lineNr);
  };
  importer.OnFileNotFound = [this, &result](const std::string& name, const std::string& text) {
    // No row holds it either: told with the entries, so a person sees which file it was.
    ++result.ErrorFileCount;
    result.EntryErrors.push_back({name, text});
    Message(omkWarning, imFileNotFound, name, text);
  };
  importer.OnEntryError = [this, &result](const std::string& name, const std::string& text) {
    ++result.ErrorFileCount;
    result.EntryErrors.push_back({name, text});
    Message(omkError, imEntryError, name, text);
  };
}

bool TSnapshotImport::BuildDependencyRecords() {
  TDpcDataSetBuilder builder(FCodeDbData);
  builder.NameContexts = &FNameContexts;
  builder.ClassReferences = &FClassReferences;
  int dependencyMax = 0;
  builder.OnStart = [&](int max) {
    dependencyMax = max;
    Progress(0, max, "");
  };
  // A stop leaves the builder at the row it was at.
  builder.OnProgress = [&](int index) {
    if (Progress(index, dependencyMax, "")) throw TRunStopped();
  };
  try {
    builder.Execute();
  } catch (const TRunStopped&) {
    return false;
  }
  return !StopRequested();
}

void TSnapshotImport::FinishRun(TSnapshotImportResult& result, int total, std::int64_t projectId,
                                const std::vector<snapshot_rules::TScanEntry>& scanEntries) {
  TDataBase& db = FCodeDbData.Context().DataBase;
  auto check = [&db](bool ok) {
    if (!ok) throw EDataBaseError(db.LastError());
  };
  const auto stop = [this] { return StopRequested(); };
  // The index of the node types lets an update read the directory and file nodes without
  // reading the whole node tree; it comes with the node table's index on `name`.
  if (std::string e =
          TCodeDataToSQL(db).AddNameIndexes(FCodeDbData, {{"node", "ADD INDEX `idx_node_type` (`node_type`)"}}, stop);
      !e.empty())
    throw EDataBaseError(e);
  if (StopRequested()) return;
  // The links of the directory and file nodes, as the node storage wrote them in scan order.
  snapshot_rules::LinkNodes(db, snapshot_rules::ReadNodePaths(db, "node"), scanEntries);
  if (StopRequested()) return;

  // 10. What the dependency step reads.
  TCodeDataLoader loader(FCodeDbData);
  TStopForwarder loaderStop(*this, loader);
  loader.SetEvents(&loaderStop);
  loader.Execute(TDpcDataSetBuilder::SourceDataSetNames());
  if (Progress(total, total, "") || Phase(ipDependencies)) return;

  // 11.
  check(db.ExecSqlShared(std::vector<std::string>(std::begin(kLookupIndexes), std::end(kLookupIndexes)), stop));
  if (StopRequested()) return;

  // 12.
  if (!BuildDependencyRecords() || Phase(ipCounts)) return;

  // 13. Dependency counts.
  TDpcCountCalculator counts;
  int countMax = 0;
  counts.OnStart = [&](int max) {
    countMax = max;
    Progress(0, max, "");
  };
  counts.OnProgress = [&](int index, bool& stopCounting) { stopCounting = Progress(index, countMax, ""); };
  if (std::string e = counts.Execute(FCodeDbData); !e.empty()) throw EDataBaseError(e);
  if (StopRequested()) return;
  // The directory rows were written after the last file with their counts.
  if (std::string e = TCountColumns::Execute(db, false); !e.empty()) throw EDataBaseError(e);
  if (StopRequested() || Phase(ipSummary)) return;

  // 14. The summary and the completion in one transaction, then the new snapshot moves in.
  Complete(projectId);
  SwapIn();
  MakeDurable();
  FCodeDbData.FIsCompletedImport = true;
  result.Success = true;
}

}  // namespace vintrel
