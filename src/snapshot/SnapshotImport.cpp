#include "snapshot/SnapshotImport.h"

#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <exception>
#include <memory>

#include "snapshot/ActiveRecordRepository.h"
#include "snapshot/CodeDataLoader.h"
#include "snapshot/CodeDataToSQL.h"
#include "snapshot/CodeDbData.h"
#include "snapshot/DataBase.h"
#include "snapshot/DpcCountCalculator.h"
#include "snapshot/DpcDataSetBuilder.h"
#include "snapshot/FileListImporter.h"
#include "snapshot/FileNodeStorage.h"
#include "util/TavikDirectory.h"

namespace vintrel {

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

std::int64_t NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

bool IsDirectory(const std::string& Dir) {
  struct stat st {};
  return !Dir.empty() && stat(Dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

/// Ends a batch however the run ends; a failing final flush is reported by the run itself.
struct TBatchScope {
  TDataBase& DataBase;
  TBatchScope(TDataBase& dataBase, bool batch) : DataBase(dataBase) {
    if (batch) DataBase.BeginBatch();
  }
  ~TBatchScope() {
    try {
      DataBase.EndBatch();
    } catch (const std::exception&) {
    }
  }
};

/// The registry's display updates stay off for the run.
struct TControlsScope {
  TCodeDbData& CodeDbData;
  explicit TControlsScope(TCodeDbData& codeDbData) : CodeDbData(codeDbData) {
    CodeDbData.DisableControls();
  }
  ~TControlsScope() { CodeDbData.EnableControls(); }
};

}  // namespace

std::string FormatDateTime(std::int64_t UnixSeconds) {
  std::time_t t = static_cast<std::time_t>(UnixSeconds);
  std::tm tm {};
  localtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
  return text;
}

TSnapshotImport::TSnapshotImport(TCodeDbData& CodeDbData, TSnapshotImportSettings Settings)
    : FCodeDbData(CodeDbData), FSettings(std::move(Settings)) {
  while (FSettings.ProjectDir.size() > 1 && FSettings.ProjectDir.back() == '/')
    FSettings.ProjectDir.pop_back();
}

bool TSnapshotImport::Phase(TSnapshotImportPhase Phase) {
  if (OnPhase) OnPhase(Phase);
  return FStop;
}

void TSnapshotImport::Message(const std::string& Text) {
  if (OnMessage) OnMessage(Text);
}

bool TSnapshotImport::AskStop(const std::function<void(bool&)>& Handler) {
  bool stop = FStop;
  Handler(stop);
  if (stop) FStop = true;
  return FStop;
}

TSnapshotImportResult TSnapshotImport::Execute() {
  TSnapshotImportResult result;
  const auto started = std::chrono::steady_clock::now();
  try {
    Run(result);
  } catch (const std::exception& e) {
    FStop = true;
    result.Success = false;
    result.Message = e.what();
  }
  result.ElapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now() - started)
                         .count();
  return result;
}

void TSnapshotImport::Run(TSnapshotImportResult& Result) {
  TDataBase& db = FCodeDbData.Context().DataBase;
  const std::string& dataBaseName = FCodeDbData.Context().DataBaseName;
  const std::int64_t startTime = NowSeconds();
  FStop = false;
  Phase(ipPrepare);

  // 1. Connection and the project's database.
  if (!db.Connect()) throw EDataBaseError(db.LastError());
  if (!db.DatabaseExists(dataBaseName) && !db.CreateDatabase(dataBaseName))
    throw EDataBaseError(db.LastError());
  db.SetDatabaseName(dataBaseName);
  if (db.Config().DataBaseName != dataBaseName)
    throw EDataBaseError("Database " + dataBaseName + " not found");
  FCodeDbData.Clear();

  // 2. All snapshot tables afresh.
  TCodeDataToSQL(db).Execute(FCodeDbData);

  // 3. Writers of the run; the registry's display stays off.
  TBatchScope batch(db, FSettings.Batch);
  TActiveRecordRepository runRecords(db);
  TControlsScope controlsOff(FCodeDbData);
  FCodeDbData.FIsCompletedImport = false;
  FCodeDbData.Clear();

  // 4.
  if (!IsDirectory(FSettings.ProjectDir)) {
    Message("Project directory not found");
    Result.Message = "Project directory not found";
    return;
  }

  // 5. The run record.
  TActiveRecord& project = runRecords.Project();
  project.Append();
  project.FieldByName("dir").SetAsString(FSettings.ProjectDir);
  project.FieldByName("version").SetAsString(FCodeDbData.Context().Version);
  project.FieldByName("is_completed").SetAsBoolean(false);
  project.FieldByName("start_date_time").SetAsString(FormatDateTime(startTime));
  project.Post();
  auto finishProject = [&](bool completed) {
    project.Edit();
    project.FieldByName("end_date_time").SetAsString(FormatDateTime(NowSeconds()));
    project.FieldByName("is_completed").SetAsBoolean(completed);
    project.Post();
  };

  // 6. The entries of the project.
  Phase(ipFindFiles);
  TTavikDirectory scan;
  scan.SetOnFileFound([&](const std::string& Path, bool, bool& Stop, bool) {
    if (OnFileFound && AskStop([&](bool& stop) { OnFileFound(Path, stop); })) Stop = true;
    if (FStop) Stop = true;
  });
  const TTavikFiles entries = scan.GetFiles(FSettings.ProjectDir, {"php", "md", "txt"});
  Result.EntryCount = static_cast<int>(entries.size());
  if (FStop) {
    db.Flush();
    return;
  }

  // 7.
  if (entries.empty()) {
    Message(" No files found");
    db.Flush();
    Result.Success = true;
    return;
  }

  // 8. The file phase, with writers and a node tree of its own.
  Message(" File count: " + std::to_string(entries.size() - 1));
  if (Phase(ipReadFiles)) {
    db.Flush();
    return;
  }
  const int total = static_cast<int>(entries.size());
  {
    TActiveRecordRepository fileRecords(db);
    TFileNodeStorage nodes(db);
    nodes.AddRoot();
    nodes.Attach(fileRecords);
    TFileListImporter importer(fileRecords, nodes, FSettings.ProjectDir, FSettings.VendorDirs,
                               FSettings.UseVendorSubdir);
    importer.FOnProgress = [&](int Index, const std::string& Name, bool& Stop) {
      if (OnFileProgress) AskStop([&](bool& stop) { OnFileProgress(Index, total, Name, stop); });
      Stop = FStop;
    };
    importer.FOnSkipFile = [&](const std::string& Name, const std::string& ErrorMsg) {
      ++Result.ErrorFileCount;
      if (OnSkipFile) OnSkipFile(Name, ErrorMsg);
    };
    importer.FOnFileNotFound = [&](const std::string& Name) {
      ++Result.ErrorFileCount;
      if (OnFileNotFound) OnFileNotFound(Name);
    };
    importer.Execute(entries);
    Result.PhpFileCount = importer.PhpFileCount();
  }

  // 9. A stop leaves the run record incomplete and builds no dependencies.
  if (FStop) {
    db.Flush();
    return;
  }

  // 10. What the dependency step reads.
  TCodeDataLoader loader(FCodeDbData);
  loader.Execute(TDpcDataSetBuilder::SourceDataSetNames());
  if (OnFileProgress) AskStop([&](bool& stop) { OnFileProgress(total, total, "", stop); });
  if (Phase(ipDependencies)) {
    finishProject(false);
    db.Flush();
    return;
  }

  // 11.
  for (const char* sql : kLookupIndexes) db.ExecSql(sql);

  // 12. Dependency records.
  {
    TDpcDataSetBuilder builder(FCodeDbData);
    builder.OnStart = [&](int Max) {
      if (OnDependencyStart) OnDependencyStart(Max);
    };
    builder.OnProgress = [&](int Index) {
      if (OnDependencyProgress) AskStop([&](bool& stop) { OnDependencyProgress(Index, stop); });
    };
    builder.Execute();
  }
  if (FStop || Phase(ipCounts)) {
    finishProject(false);
    db.Flush();
    return;
  }

  // 13. Dependency counts.
  TDpcCountCalculator counts;
  counts.OnStart = [&](int Max) {
    if (OnCountStart) OnCountStart(Max);
  };
  counts.OnProgress = [&](int Index, bool& Stop) {
    if (OnCountProgress) AskStop([&](bool& stop) { OnCountProgress(Index, stop); });
    Stop = FStop;
  };
  counts.Execute(FCodeDbData);
  if (FStop || Phase(ipSummary)) {
    finishProject(false);
    db.Flush();
    return;
  }

  // 14. The run is complete; the summary counts it.
  finishProject(true);
  db.Flush();
  FCodeDbData.UpdateSummaryData();
  FCodeDbData.FIsCompletedImport = true;
  Result.Success = true;
}

}  // namespace vintrel
