// Reading from the database: whole tables into record tables, query rows.
#include <mysql.h>

#include "db/DataBase.h"
#include "db/DataBaseBatch.h"
#include "db/DataBaseInternal.h"
#include "util/RecordTable.h"

namespace vintrel {

namespace {

/// Switches a table's display updates off for the life of the object.
struct TControlsOff {
  TRecordTable& Table;
  explicit TControlsOff(TRecordTable& table) : Table(table) { Table.DisableControls(); }
  ~TControlsOff() { Table.EnableControls(); }
};

}  // namespace

bool TDataBase::LoadTable(TRecordTable& table, const std::string& tableName, const std::string& condition,
                          const std::string& fieldList) {
  std::string sql = "SELECT " + fieldList + " FROM " + QuoteIdentifier(tableName);
  if (!condition.empty()) sql += " WHERE " + condition;
  LoadQuery(table, sql);
  return condition.empty();
}

void TDataBase::LoadQuery(TRecordTable& table, const std::string& sql, const TRowHook& beforePost) {
  TTimer timer(*this);
  FlushPending();
  TControlsOff controlsOff(table);
  if (table.Active()) table.EmptyDataSet();
  table.Open();
  if (!EnsureDatabase() || !RunQuery(sql)) Raise();
  // Rows are read one by one as they arrive; the guard drains the rest on an early exit.
  TResultGuard result{mysql_use_result(FConnection)};
  if (!result.Res) {
    if (mysql_field_count(FConnection) == 0) return;  // a statement without rows
    SetErrorFromConnection();
    Raise();
  }
  unsigned columnCount = mysql_num_fields(result.Res);
  MYSQL_FIELD* columns = mysql_fetch_fields(result.Res);
  std::vector<TField*> targets(columnCount, nullptr);
  for (unsigned i = 0; i < columnCount; ++i)
    targets[i] = table.FindField(std::string_view(columns[i].name, columns[i].name_length));
  while (MYSQL_ROW row = mysql_fetch_row(result.Res)) {
    unsigned long* lengths = mysql_fetch_lengths(result.Res);
    table.Append();
    try {
      for (unsigned i = 0; i < columnCount; ++i) {
        if (!targets[i]) continue;
        if (!row[i])
          targets[i]->Clear();
        else
          targets[i]->SetAsString(std::string_view(row[i], lengths[i]));
      }
      if (beforePost && !beforePost(table))
        table.Cancel();
      else
        table.Post();
    } catch (...) {
      table.Cancel();
      throw;
    }
  }
  if (mysql_errno(FConnection) != 0) {
    // The result belongs to the connection, which a lost connection closes: free it first.
    mysql_free_result(result.Res);
    result.Res = nullptr;
    SetErrorFromConnection();
    Raise();
  }
  table.First();
}

std::vector<TQueryRow> TDataBase::QueryRows(const std::string& sql) {
  TTimer timer(*this);
  FlushPending();
  std::vector<TQueryRow> rows;
  if (!EnsureDatabase() || !RunQuery(sql)) Raise();
  TResultGuard result{mysql_store_result(FConnection)};
  if (!result.Res) {
    if (mysql_field_count(FConnection) == 0) return rows;
    SetErrorFromConnection();
    Raise();
  }
  unsigned columnCount = mysql_num_fields(result.Res);
  while (MYSQL_ROW row = mysql_fetch_row(result.Res)) {
    unsigned long* lengths = mysql_fetch_lengths(result.Res);
    TQueryRow& out = rows.emplace_back();
    out.Values.resize(columnCount);
    out.IsNull.resize(columnCount);
    for (unsigned i = 0; i < columnCount; ++i) {
      out.IsNull[i] = row[i] == nullptr;
      if (row[i]) out.Values[i].assign(row[i], lengths[i]);
    }
  }
  return rows;
}

}  // namespace vintrel
