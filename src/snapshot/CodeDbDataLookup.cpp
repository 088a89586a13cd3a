// Lookups of the registry (files, types by name or id) and its questions to the database.
#include <algorithm>
#include <limits>
#include <optional>

#include "snapshot/CodeDbData.h"
#include "db/DataBase.h"

namespace vintrel {

namespace {

// Ids outside the signed 32-bit range are rejected before any lookup: 2147483648 makes
// GetFileField return an empty string and ItemExists return false.
bool FitsInteger(std::int64_t id) {
  return id >= std::numeric_limits<std::int32_t>::min() && id <= std::numeric_limits<std::int32_t>::max();
}

// Records the table's current order, both as field names and as a named index, so a lookup can
// switch to its own key order and then put the previous order back.
struct TSavedOrder {
  std::string FieldNames;
  std::string Name;
  explicit TSavedOrder(const TRecordTable& t) : FieldNames(t.IndexFieldNames()), Name(t.IndexName()) {}
  void Restore(TRecordTable& t) const {
    // Only one of the two is set; SetIndexName("") leaves a field-names order alone.
    t.SetIndexFieldNames(FieldNames);
    t.SetIndexName(Name);
  }
};

}  // namespace

// Saves the controls state (only when controls are enabled), drops the filter, orders by id and
// looks the file up. It returns an empty string for an out-of-range id, an unknown id or an empty
// field, so callers cannot tell these apart. The state is restored on success and before an
// exception is rethrown.
std::string TCodeDbData::GetFileField(std::int64_t fileId, const char* field) {
  TDataSetBase& ds = GetDataSet("DataSetFile", true);
  if (!FitsInteger(fileId)) return {};
  std::optional<TTavikDataSetState> state;
  if (!FIsDisabled) state = TTavikDataSetHelper::GetState(ds);
  std::string result;
  try {
    const TSavedOrder order(ds);
    // Without this, a file row hidden by the current filter would not be found.
    ds.SetFiltered(false);
    SetIndex(ds, {"id"});
    if (ds.FindKey({TFieldValue{fileId}})) result = ds.FieldByName(field).AsString();
    order.Restore(ds);
  } catch (...) {
    if (state) TTavikDataSetHelper::SetState(ds, *state);
    throw;
  }
  if (state) TTavikDataSetHelper::SetState(ds, *state);
  return result;
}

std::string TCodeDbData::GetFileName(std::int64_t fileId) { return GetFileField(fileId, "name"); }

std::string TCodeDbData::GetFileMd5(std::int64_t fileId) { return GetFileField(fileId, "md5"); }

// The values must be given in the same order as fieldNames, because FindKey matches them against
// the index just set. An exception still puts the previous order back before it is rethrown.
bool TCodeDbData::LookupKey(TDataSetBase& dataSet, const std::vector<std::string>& fieldNames,
                            const std::vector<TFieldValue>& values) {
  const TSavedOrder order(dataSet);
  SetIndex(dataSet, fieldNames);
  bool found = false;
  try {
    found = dataSet.FindKey(values);
  } catch (...) {
    order.Restore(dataSet);
    throw;
  }
  // With controls disabled the lookup order stays: the import and the validation look up
  // thousands of names in a row.
  if (!FIsDisabled) order.Restore(dataSet);
  return found;
}

// Matches namespace and name together, so the same name in another namespace is a different item.
bool TCodeDbData::ItemExists(TDataSetBase& dataSet, const std::string& nameSpace, const std::string& name) {
  return LookupKey(dataSet, {"namespace", "name"}, {TFieldValue{nameSpace}, TFieldValue{name}});
}

bool TCodeDbData::ItemExists(TDataSetBase& dataSet, std::int64_t id) {
  if (!FitsInteger(id)) return false;
  return LookupKey(dataSet, {"id"}, {TFieldValue{id}});
}

// Each of the type checks below goes through ItemExists on that type's own data set, by namespace
// and name or by id.
bool TCodeDbData::ClassExists(const std::string& nameSpace, const std::string& name) {
  return ItemExists(*FDataSetClass, nameSpace, name);
}
bool TCodeDbData::ClassExists(std::int64_t id) { return ItemExists(*FDataSetClass, id); }
bool TCodeDbData::EnumExists(const std::string& nameSpace, const std::string& name) {
  return ItemExists(*FDataSetEnum, nameSpace, name);
}
bool TCodeDbData::EnumExists(std::int64_t id) { return ItemExists(*FDataSetEnum, id); }
bool TCodeDbData::InterfaceExists(const std::string& nameSpace, const std::string& name) {
  return ItemExists(*FDataSetInterface, nameSpace, name);
}
bool TCodeDbData::InterfaceExists(std::int64_t id) { return ItemExists(*FDataSetInterface, id); }
bool TCodeDbData::TraitExists(const std::string& nameSpace, const std::string& name) {
  return ItemExists(*FDataSetTrait, nameSpace, name);
}
bool TCodeDbData::TraitExists(std::int64_t id) { return ItemExists(*FDataSetTrait, id); }
// Unlike GetFileField, this lookup keeps the data set's filter, so a filtered-out file reports
// false.
bool TCodeDbData::FileExists(std::int64_t id) { return ItemExists(*FDataSetFile, id); }

// --- database --------------------------------------------------------------------------

std::string TCodeDbData::GetFileContent(std::int64_t id) { return FContext.DataBase.GetFileContent(id); }

// Only checks that the server answers and the database exists; it neither selects nor creates the
// database.
bool TCodeDbData::HasDatabase() {
  TDataBase& db = FContext.DataBase;
  return db.Connect() && db.DatabaseExists(FContext.DataBaseName);
}

// Returns true only when the project table's first row has the context's version and is_completed
// is true. A missing database is created and reported as false.
bool TCodeDbData::HasValidDatabase() {
  TDataBase& db = FContext.DataBase;
  // Without a connection nothing can be told (and nothing should be created).
  if (!db.Connect()) return false;
  if (!db.DatabaseExists(FContext.DataBaseName)) {
    db.CreateDatabase(FContext.DataBaseName);
    return false;
  }
  // The database is selected first so that GetTableNames lists its tables.
  db.SetDatabaseName(FContext.DataBaseName);
  const std::vector<std::string> tables = db.GetTableNames();
  // SameFieldName decides whether a table counts as "project", so no exact spelling is required.
  const bool hasProject =
      std::any_of(tables.begin(), tables.end(), [](const std::string& t) { return SameFieldName(t, "project"); });
  if (!hasProject) return false;
  TDataSetBase& project = GetDataSet("DataSetProject");
  LoadDataSet(db, project, "", "*");
  project.First();
  // An empty project table means no snapshot was recorded, which counts as invalid.
  if (project.IsEmpty()) return false;
  return project.FieldByName("version").AsString() == FContext.Version &&
         project.FieldByName("is_completed").AsBoolean();
}

}  // namespace vintrel
