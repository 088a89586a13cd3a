/*
 * Loads named registry tables from the project database, in the given order, inside one reported
 * operation. Execute gives most tables their registry field definitions when they have none and
 * then loads them. The node table instead goes through LoadNodeDataSet, where a per-row callback
 * drops or adjusts rows during the query, and then SetNodeParentIds writes each node's ancestor
 * list. Only after that is the visibility filter applied. TControlsOff keeps display updates off
 * while a table is filled and turns them back on even when an exception leaves the scope.
 */
#include "snapshot/CodeDataLoader.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <unordered_map>
#include <unordered_set>

#include "snapshot/CodeDbData.h"
#include "db/DataBase.h"
#include "snapshot/DataSets.h"

namespace vintrel {

namespace {

// The five constant columns give the loaded rows the validation and visibility fields, all
// starting at 0, for the row callback and later views to set.
constexpr const char* kNodeSelect =
    "SELECT *, 0 as file_def_id, 0 as is_valid, 0 as is_validated, 0 as is_visible, "
    "0 as has_visible_childs FROM node";

/// Switches a table's display updates off for the life of the object.
struct TControlsOff {
  TRecordTable& Table;
  explicit TControlsOff(TRecordTable& table) : Table(table) { Table.DisableControls(); }
  ~TControlsOff() { Table.EnableControls(); }
};

// Exact match, so "PHP" is not the same kind as "php".
bool Contains(const std::vector<std::string>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

/// The text after the last "." of a name, "" when it has none.
std::string ExtensionOf(const std::string& name) {
  // Uses the last dot: "a.tar.gz" gives "gz", "README" gives "", and ".md" gives "md".
  std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

}  // namespace

TCodeDataLoader::TCodeDataLoader(TCodeDbData& codeDbData, std::vector<std::string> allFileExtensions,
                                 std::vector<std::string> phpFileExtensions)
    : FCodeDbData(codeDbData),
      FAllFileExtensions(std::move(allFileExtensions)),
      FPHPFileExtensions(std::move(phpFileExtensions)) {}

bool TCodeDataLoader::Execute(const std::vector<std::string>& dataSetNames) {
  const auto started = std::chrono::steady_clock::now();
  // Reports the milliseconds since Execute began; each exit path calls it once.
  auto complete = [&](bool success, const std::string& message) {
    const auto elapsed = std::chrono::steady_clock::now() - started;
    Events().OnComplete(
        TOperationOutcome{success, message, std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()});
  };
  const int count = static_cast<int>(dataSetNames.size());
  Events().OnStart("Table load", count);
  Events().OnPhase(lpLoadTables, "Loading tables", count);
  TDataBase& db = FCodeDbData.Context().DataBase;
  try {
    std::vector<std::string> tableNames = db.GetTableNames();
    // An empty table list alone is a valid empty database; it counts as a failure only when the
    // database also reports an error.
    if (tableNames.empty() && !db.LastError().empty()) throw EDataBaseError(db.LastError());
    std::unordered_set<std::string> tables(tableNames.begin(), tableNames.end());
    TOperationProgress progress;
    progress.Total = count;
    for (const std::string& name : dataSetNames) {
      TDataSetBase& dataSet = FCodeDbData.GetDataSet(name, false);
      ++progress.Position;
      // Drops the first seven characters; a name of seven characters or fewer gets an empty label.
      progress.Item = name.size() > 7 ? name.substr(7) : std::string();
      Events().OnProgress(progress);
      // Tables loaded before the stop stay loaded and marked.
      if (StopRequested()) {
        complete(false, {});
        return false;
      }
      if (name == "DataSetFileContent" || dataSet.FIsLoaded) continue;
      if (!tables.count(dataSet.TableName())) continue;
      if (name == "DataSetNode") {
        LoadNodeDataSet(dataSet);
        continue;
      }
      TControlsOff controlsOff(dataSet);
      // A data set without fields is closed and rebuilt from the registry's definitions before any
      // rows are read into it.
      if (dataSet.FieldCount() == 0) {
        dataSet.Close();
        dataSet.FieldDefs() = FCodeDbData.GetFieldDefs(name);
        dataSet.CreateDataSet();
      }
      LoadDataSet(db, dataSet, "", "*");
    }
  } catch (const std::exception& e) {
    // Rethrowing with a bare throw keeps the exception's own type for the caller.
    complete(false, e.what());
    throw;
  }
  complete(true, {});
  return true;
}

void TCodeDataLoader::LoadNodeDataSet(TDataSetBase& nodeTable) {
  TControlsOff controlsOff(nodeTable);
  // The filter comes off first so that rows hidden by an earlier load do not escape the load or
  // the ancestor pass.
  nodeTable.SetFiltered(false);
  nodeTable.FIsLoaded = false;
  TDataBase& db = FCodeDbData.Context().DataBase;
  db.LoadQuery(nodeTable, kNodeSelect, [this](TRecordTable& table) {
    TField& nodeType = table.FieldByName("node_type");
    std::string type = nodeType.AsString();
    std::string name = table.FieldByName("name").AsString();
    // Only directories are checked for a leading dot; a file such as ".md" is kept when its
    // extension is listed.
    if (type == "dir" && !name.empty() && name[0] == '.') return false;
    if (type == "file") {
      std::string extension = ExtensionOf(name);
      if (!Contains(FAllFileExtensions, extension)) return false;
      if (!Contains(FPHPFileExtensions, extension)) nodeType.SetAsString("doc");
    }
    // Levels 1 and 2 start visible, and level 1 is marked as having visible children, so the root
    // shows opened.
    std::int32_t level = table.FieldByName("level").AsInteger();
    if (level == 1) table.FieldByName("has_visible_childs").SetAsBoolean(true);
    if (level == 1 || level == 2) table.FieldByName("is_visible").SetAsBoolean(true);
    return true;
  });
  nodeTable.FIsLoaded = true;
  // Runs while the filter is still off, so every row gets its list and can find its parents.
  SetNodeParentIds(nodeTable);
  nodeTable.First();
  nodeTable.SetFilter("is_visible=true");
  nodeTable.SetFiltered(true);
}

void SetNodeParentIds(TDataSetBase& nodeTable) {
  TControlsOff controlsOff(nodeTable);
  TField& id = nodeTable.FieldByName("id");
  TField& parentId = nodeTable.FieldByName("parent_id");
  TField& parentIds = nodeTable.FieldByName("__parent_ids");
  std::unordered_map<std::int64_t, std::int64_t> parents;
  // The first pass maps each id to its parent, so the second pass can walk chains without moving
  // the cursor.
  for (nodeTable.First(); !nodeTable.Eof(); nodeTable.Next()) parents.emplace(id.AsInteger(), parentId.AsInteger());
  for (nodeTable.First(); !nodeTable.Eof(); nodeTable.Next()) {
    std::string list;
    // The row's own id starts in the seen set, so a cycle through the row itself also stops the
    // walk.
    std::unordered_set<std::int64_t> seen{id.AsInteger()};
    std::int64_t current = parentId.AsInteger();
    while (current > 0 && seen.insert(current).second) {
      list += std::to_string(current) + ",";
      auto it = parents.find(current);
      current = it == parents.end() ? 0 : it->second;
    }
    list += "0";
    // Rows whose list is already correct are not edited or posted.
    if (parentIds.AsString() == list) continue;
    nodeTable.Edit();
    parentIds.SetAsString(list);
    nodeTable.Post();
  }
}

}  // namespace vintrel
