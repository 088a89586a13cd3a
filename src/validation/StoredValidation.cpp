#include "validation/StoredValidation.h"

#include <vector>

#include "db/ColumnValues.h"
#include "db/DataBase.h"
#include "rules/IgnoreList.h"
#include "rules/ValidationReport.h"
#include "snapshot/CodeDbData.h"
#include "snapshot/DataSets.h"
#include "snapshot/SnapshotImport.h"
#include "util/RecordTable.h"

namespace vintrel {

namespace {

/// Rows of one INSERT statement: a few thousand values, far below the server's limits.
constexpr std::size_t kRowsPerStatement = 200;
/// Characters of the run record's `dir` column (ProjectFields).
constexpr std::size_t kDirChars = 255;

void Check(TDataBase& db, bool ok) {
  if (!ok) throw EDataBaseError(db.LastError());
}

/// The stored columns (all but `id`, which the table counts itself, so that the rows keep the
/// run's order) that the result table has.
std::vector<const TFieldSpec*> StoredColumns(const TRecordTable& results) {
  std::vector<const TFieldSpec*> columns;
  for (const TFieldSpec& spec : ValidationResultFields())
    if (std::string_view(spec.Name) != "id" && results.FindField(spec.Name) != nullptr) columns.push_back(&spec);
  return columns;
}

TRecordStatementValue ColumnValue(const TFieldSpec& spec, TField& field) {
  if (field.IsNull()) return {};
  switch (spec.DataType) {
    case ftInteger:
      return TDataBase::IntegerParam(IntegerForColumn(spec.Name, field.AsInteger()));
    case ftBoolean:
      return TDataBase::TextParam(field.AsBoolean() ? "1" : "0");
    default:
      return TDataBase::TextParam(TextForSize(field.AsString(), static_cast<std::size_t>(spec.Size)));
  }
}

/// Appends every row of `results` to `validation_result`, many rows per statement.
void InsertRows(TDataBase& db, TRecordTable& results) {
  const std::vector<const TFieldSpec*> columns = StoredColumns(results);
  std::vector<TField*> fields;
  std::string head = "INSERT INTO validation_result (";
  std::string placeholders = "(";
  for (const TFieldSpec* spec : columns) {
    head += (fields.empty() ? "" : ", ") + TDataBase::QuoteIdentifier(spec->Name);
    placeholders += fields.empty() ? "?" : ", ?";
    fields.push_back(&results.FieldByName(spec->Name));
  }
  head += ") VALUES ";
  placeholders += ")";
  std::string sql;
  std::vector<TRecordStatementValue> values;
  std::size_t rows = 0;
  auto flush = [&] {
    if (rows == 0) return;
    Check(db, db.ExecSqlWithValues(head + sql, values));
    sql.clear();
    values.clear();
    rows = 0;
  };
  // In the order of the run: read back, the rows are as the run left them.
  ForEachResultInRunOrder(results, [&] {
    sql += (rows == 0 ? "" : ", ") + placeholders;
    for (std::size_t i = 0; i < columns.size(); ++i) values.push_back(ColumnValue(*columns[i], *fields[i]));
    if (++rows == kRowsPerStatement) flush();
  });
  flush();
}

/// Sets `is_ignored` of every result to whether `ignore` names its file, set and rule.
void MarkIgnoredAfresh(TRecordTable& results, TDataSetIgnore& ignore) {
  TField& isIgnored = results.FieldByName("is_ignored");
  results.SetFiltered(false);
  results.DisableControls();
  for (results.First(); !results.Eof(); results.Next()) {
    if (!isIgnored.AsBoolean()) continue;
    results.Edit();
    isIgnored.SetAsBoolean(false);
    results.Post();
  }
  results.EnableControls();
  MarkIgnoredResults(results, ignore);
}

std::string TextOf(const TQueryRow& row, std::size_t column) {
  return column < row.Values.size() && !row.IsNull[column] ? row.Values[column] : std::string();
}

/// Reads the last validation's run record into `stored` and its rows into `results`; false
/// when there is none.
bool ReadStoredResults(TCodeDbData& codeData, TRecordTable& results, TStoredValidation& stored) {
  TDataBase& db = codeData.Context().DataBase;
  db.UseDatabase(codeData.Context().DataBaseName);
  // Both reads see one state of the database, even while a run stores its results.
  const TTransactionScope read(db);
  // The run records in their order: the last validation, then the first update after it.
  const std::vector<TQueryRow> runs =
      db.QueryRows("SELECT project_id, start_date_time, end_date_time FROM project ORDER BY id");
  std::size_t last = runs.size();
  for (std::size_t i = 0; i < runs.size(); ++i)
    if (TextOf(runs[i], 0) == kValidationRunRecordId) last = i;
  if (last == runs.size()) return false;
  stored.Found = true;
  stored.StartedAt = TextOf(runs[last], 1);
  stored.EndedAt = TextOf(runs[last], 2);
  for (std::size_t i = last + 1; i < runs.size() && stored.UpdatedAt.empty(); ++i)
    if (TextOf(runs[i], 0) == "update") stored.UpdatedAt = TextOf(runs[i], 2);
  // The rows as the run left them: `id` only keeps their order.
  std::string columns;
  for (const TFieldSpec* spec : StoredColumns(results))
    columns += (columns.empty() ? "" : ", ") + TDataBase::QuoteIdentifier(spec->Name);
  db.LoadQuery(results, "SELECT " + columns + " FROM validation_result ORDER BY id");
  return true;
}

}  // namespace

std::string StaleResultsText(const TStoredValidation& stored) {
  if (!stored.Stale()) return {};
  return "These results are from before the update of " + stored.UpdatedAt + "; validate again";
}

std::string StoreValidationResults(TDataBase& db, TRecordTable& results, const std::string& version,
                                   const std::string& projectDir, std::int64_t startTime) {
  try {
    const TTransactionScope transaction(db);
    Check(db, db.ExecSql("DELETE FROM validation_result"));
    InsertRows(db, results);
    Check(db,
          db.ExecSqlWithValues(
              "INSERT INTO project (version, project_id, dir, start_date_time, end_date_time, is_completed) "
              "VALUES (?, ?, ?, ?, ?, '1')",
              {TDataBase::TextParam(version), TDataBase::TextParam(kValidationRunRecordId),
               TDataBase::TextParam(TextForSize(projectDir, kDirChars)),
               TDataBase::TextParam(FormatDateTime(startTime)), TDataBase::TextParam(FormatDateTime(NowSeconds()))}));
    db.Commit();
  } catch (const EDataBaseError& e) {
    return e.what();
  }
  return {};
}

TStoredValidation LoadValidationResults(TCodeDbData& codeData, TRecordTable& results, const std::string& projectDir,
                                        TDataSetIgnore* ignore) {
  TStoredValidation stored;
  if (!results.Active()) results.CreateDataSet();
  results.SetFiltered(false);
  results.EmptyDataSet();
  if (!ReadStoredResults(codeData, results, stored)) return stored;
  if (ignore != nullptr) MarkIgnoredAfresh(results, *ignore);
  CompareResultFiles(codeData, results, projectDir, stored.Counts);
  stored.Counts.Success = true;
  return stored;
}

}  // namespace vintrel
