// Writing held rows: per table, inserts as array-bound executions of one prepared statement
// (MariaDB servers) or as multi-row statements, then the gathered updates of written rows,
// all inside one transaction.
#include <mysql.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <thread>

#include "db/DataBaseBatch.h"
#include "db/DataBaseInternal.h"

namespace vintrel {

namespace {

/// Placeholders of one multi-row statement at most (the protocol allows 65535; larger
/// statements cost more to prepare than they save).
constexpr std::size_t kMaxStatementParams = 2000;
/// Rows of one execution of an array-bound statement at most.
constexpr std::size_t kMaxBulkRows = 1000;
/// Text per row from which appended rows travel as bound values rather than as LOAD DATA.
constexpr std::size_t kWideRowBytes = 1024;
/// Text of one statement at most, well below the server's default packet limit.
constexpr std::size_t kMaxStatementBytesDefault = 8u << 20;

/// Frees a prepared statement at the end of the scope.
struct TStatementGuard {
  MYSQL_STMT* Stmt = nullptr;
  ~TStatementGuard() {
    if (Stmt) mysql_stmt_close(Stmt);
  }
};

/// One statement with its values, built from held rows.
struct TBoundStatement {
  std::string Sql;
  std::vector<const TRecordStatementValue*> Values;
};

/// The updates of written rows of `table`, grouped by the columns they set (a flag per column).
std::map<std::vector<bool>, std::vector<const TBatchRow*>> UpdatesByColumns(const TBatchTable& table) {
  std::map<std::vector<bool>, std::vector<const TBatchRow*>> groups;
  for (const auto& [id, row] : table.Updates) {
    std::vector<bool> key = row.IsSet;
    key.resize(table.Columns.size(), false);
    groups[key].push_back(&row);
  }
  return groups;
}

/// The appended rows of `table`, grouped by the columns they set (a flag per column), groups in
/// the order first seen, rows in their order within a group. Rows of a table mostly set the
/// same columns: a row is compared with the group of the row before it first.
std::vector<std::pair<std::vector<bool>, std::vector<const TBatchRow*>>> RowsByColumns(const TBatchTable& table) {
  std::vector<std::pair<std::vector<bool>, std::vector<const TBatchRow*>>> groups;
  const std::size_t columnCount = table.Columns.size();
  auto sameColumns = [columnCount](const TBatchRow& row, const std::vector<bool>& key) {
    for (std::size_t c = 0; c < columnCount; ++c)
      if ((c < row.IsSet.size() && row.IsSet[c]) != key[c]) return false;
    return true;
  };
  std::size_t last = 0;
  for (const TBatchRow& row : table.Rows) {
    if (groups.empty() || !sameColumns(row, groups[last].first)) {
      last = 0;
      while (last < groups.size() && !sameColumns(row, groups[last].first)) ++last;
      if (last == groups.size()) {
        std::vector<bool> key = row.IsSet;
        key.resize(columnCount, false);
        groups.emplace_back(std::move(key), std::vector<const TBatchRow*>());
      }
    }
    groups[last].second.push_back(&row);
  }
  return groups;
}

}  // namespace

std::vector<TBatchTable> TDataBase::TakeHeld(TBatch& batch) {
  // Taken out first: whatever happens, they are not written twice.
  std::vector<TBatchTable> tables;
  for (auto& [name, table] : batch.Tables) {
    if (table.Empty()) continue;
    TBatchTable taken;
    taken.Name = table.Name;
    taken.Columns = table.Columns;
    taken.ColumnIndex = table.ColumnIndex;
    taken.Rows = std::move(table.Rows);
    taken.Updates = std::move(table.Updates);
    tables.push_back(std::move(taken));
  }
  batch.ClearPending();
  return tables;
}

void TDataBase::FlushBatch(TBatch& batch) {
  WaitForWriter();
  if (!FConnection) {  // Disconnect drops held rows; this is only a safeguard
    batch.ClearPending();
    SetError("Not connected to the MySQL server");
    Raise();
  }
  if (SecondWriter(batch)) {
    // Both connections write, as in the background.
    FlushInBackground(batch);
    WaitForWriter();
    return;
  }
  batch.Flushing = true;
  struct TFlushingOff {
    TBatch& Batch;
    ~TFlushingOff() { Batch.Flushing = false; }
  } flushingOff{batch};
  std::vector<TBatchTable> tables = TakeHeld(batch);
  WriteTables(tables, &batch);
}

void TDataBase::FlushInBackground(TBatch& batch) {
  WaitForWriter();
  if (!FConnection) {
    FlushBatch(batch);  // reports it
    return;
  }
  auto tables = std::make_shared<std::vector<TBatchTable>>(TakeHeld(batch));
  // The rows count as written from now on: an edit of one of them is gathered as an update,
  // which a later flush writes after this one.
  for (const TBatchTable& table : *tables) {
    auto id = table.ColumnIndex.find("id");
    if (id == table.ColumnIndex.end()) continue;
    TBatchTable& held = batch.Tables[table.Name];
    for (const TBatchRow& row : table.Rows) held.MarkWritten(row.Cells[id->second].Int);
  }
  // A second connection takes part of the tables, so that the server writes two tables at a
  // time; without it (it could not connect) everything goes through this one.
  auto second = std::make_shared<std::vector<TBatchTable>>();
  TDataBase* helper = SecondWriter(batch);
  if (helper) SplitTables(batch, *tables, *second);
  batch.WriterError.clear();
  batch.Writer = std::thread([this, tables, second, helper, &batch] {
    std::string secondError;
    std::thread secondWriter;
    if (!second->empty()) {
      secondWriter = std::thread([&] {
        try {
          helper->WriteTables(*second, nullptr);
        } catch (const std::exception& e) {
          secondError = e.what();
          if (secondError.empty()) secondError = "Writing rows failed";
        }
      });
    }
    WritingFor() = this;
    try {
      WriteTables(*tables, nullptr);
    } catch (const std::exception& e) {
      batch.WriterError = e.what();
      if (batch.WriterError.empty()) batch.WriterError = "Writing rows failed";
    }
    WritingFor() = nullptr;
    if (secondWriter.joinable()) secondWriter.join();
    if (batch.WriterError.empty()) batch.WriterError = secondError;
  });
}

TDataBase* TDataBase::SecondWriter(TBatch& batch) {
  if (!batch.UseSecondWriter || FInTransaction) return nullptr;
  if (!batch.Second) {
    batch.Second = std::make_unique<TDataBase>();
    batch.Second->SetConfig(FConfig);
    batch.Second->SetEncryptionSettings(FEncryption);
    batch.Second->SetArrayBinding(FArrayBinding);
    batch.Second->SetLocalInfile(FLocalInfileAllowed);
  }
  batch.Second->UseDatabase(FCurrentDatabase);
  if (!batch.Second->EnsureDatabase()) {
    // Not reachable now: this connection writes alone from here on.
    batch.Second.reset();
    batch.UseSecondWriter = false;
    return nullptr;
  }
  return batch.Second.get();
}

bool TDataBase::ExecSqlShared(const std::vector<std::string>& statements, const std::function<bool()>& stop) {
  TTimer timer(*this);
  FlushPending();
  if (!EnsureDatabase()) return false;
  TDataBase* second =
      FBatch && FBatch->Active && !FInTransaction && statements.size() > 1 ? SecondWriter(*FBatch) : nullptr;
  // Every statement runs; the first failure (in the order of the statements) is reported.
  std::vector<std::string> errors(statements.size());
  auto run = [&statements, &errors, &stop](TDataBase& db, std::size_t first, std::size_t step) {
    for (std::size_t i = first; i < statements.size() && !(stop && stop()); i += step)
      if (!db.ExecSql(statements[i])) errors[i] = db.LastError().empty() ? "Statement failed" : db.LastError();
  };
  if (second) {
    // Every other statement goes to the second connection.
    std::thread other([&] { run(*second, 1, 2); });
    run(*this, 0, 2);
    other.join();
  } else {
    run(*this, 0, 1);
  }
  for (const std::string& error : errors)
    if (!error.empty()) {
      SetError(error);
      return false;
    }
  return true;
}

void TDataBase::SplitTables(TBatch& batch, std::vector<TBatchTable>& tables, std::vector<TBatchTable>& second) {
  // A table stays with the connection that wrote it first (a connection may hold its tables
  // until its transaction ends). A table new to the writers goes to the side with less work so
  // far, the costlier tables first; a table's cost grows with its rows, values and text.
  std::vector<std::pair<std::size_t, std::size_t>> costs;  // cost, index
  for (std::size_t i = 0; i < tables.size(); ++i) {
    std::size_t cost = 0;
    if (!batch.Lanes.contains(tables[i].Name)) {
      for (const TBatchRow& row : tables[i].Rows) {
        cost += 16;
        for (std::size_t c = 0; c < row.Cells.size(); ++c)
          if (row.IsSet[c]) cost += 2 + row.Cells[c].Text.size() / 16;
      }
      cost += 64 * tables[i].Updates.size();
    }
    costs.emplace_back(cost, i);
  }
  std::sort(costs.begin(), costs.end(), std::greater<>());
  std::vector<bool> toSecond(tables.size(), false);
  std::size_t work[2] = {0, 0};
  for (const auto& [cost, i] : costs) {
    auto [lane, added] = batch.Lanes.try_emplace(tables[i].Name, work[1] < work[0] ? 1 : 0);
    toSecond[i] = lane->second == 1;
    work[lane->second] += cost;
  }
  std::vector<TBatchTable> kept;
  for (std::size_t i = 0; i < tables.size(); ++i) (toSecond[i] ? second : kept).push_back(std::move(tables[i]));
  tables = std::move(kept);
}

void TDataBase::WaitForWriter() {
  if (!FBatch || !FBatch->Writer.joinable()) return;
  FBatch->Writer.join();
  if (!FBatch->WriterError.empty()) {
    SetError(FBatch->WriterError);
    FBatch->WriterError.clear();
    Raise();
  }
}

/// Writes the taken rows of one flush, table by table: appended rows as LOAD DATA where the
/// server takes it, inserts as array-bound executions of one prepared statement (MariaDB
/// servers) or as multi-row statements, then the gathered updates of written rows. Every
/// part answers false with the database's LastError() set.
struct TDataBase::TTableWriter {
  TDataBase& Db;
  TBatch* MarkWritten;
  /// Statements stay well below the largest packet the server takes.
  std::size_t MaxStatementBytes = kMaxStatementBytesDefault;
  bool Bulk = false;         ///< array binding
  bool Load = false;         ///< LOAD DATA LOCAL INFILE
  std::size_t IdColumn = 0;  ///< of the table being written

  TTableWriter(TDataBase& db, TBatch* markWritten) : Db(db), MarkWritten(markWritten) {
    if (Db.FServerMaxPacket > 0)
      MaxStatementBytes = std::min<std::size_t>(kMaxStatementBytesDefault, Db.FServerMaxPacket / 2);
    // Array binding (one prepared statement per table and column list, many rows per
    // execution) where the server offers it; otherwise multi-row statements.
    std::uint64_t capabilities = 0, extended = 0;
    mariadb_get_infov(Db.FConnection, MARIADB_CONNECTION_SERVER_CAPABILITIES, &capabilities);
    mariadb_get_infov(Db.FConnection, MARIADB_CONNECTION_EXTENDED_SERVER_CAPABILITIES, &extended);
    Bulk = Db.FArrayBinding && !(capabilities & CLIENT_MYSQL) &&
           (extended & (MARIADB_CLIENT_STMT_BULK_OPERATIONS >> 32)) != 0;
    Load = Db.LocalInfileUsable();
  }

  bool Write(TBatchTable& table) {
    const auto id = table.ColumnIndex.find("id");
    IdColumn = id == table.ColumnIndex.end() ? 0 : id->second;
    if (Load && !table.Rows.empty() && !LoadAppended(table)) return false;
    if (Bulk) return InsertBulk(table) && UpdateBulk(table);
    return InsertMultiRow(table) && UpdateMultiRow(table);
  }

  /// Marks a row of the table being written as written in MarkWritten, when given.
  void Mark(const TBatchTable& table, const TBatchRow& row) {
    if (MarkWritten) MarkWritten->Tables[table.Name].MarkWritten(row.Cells[IdColumn].Int);
  }

  /// Appended rows as data, one LOAD DATA per set of columns. Rows of long texts (stored file
  /// contents) stay for the array-bound statement where the server has it: their values travel
  /// as they are instead of being scanned for escapes on both sides.
  bool LoadAppended(TBatchTable& table) {
    std::vector<TBatchRow> wide;
    for (const auto& [key, rows] : RowsByColumns(table)) {
      if (Bulk) {
        std::size_t textBytes = 0;
        for (const TBatchRow* row : rows)
          for (const TRecordStatementValue& value : row->Cells) textBytes += value.Text.size();
        if (textBytes >= kWideRowBytes * rows.size()) {
          for (const TBatchRow* row : rows) wide.push_back(std::move(*const_cast<TBatchRow*>(row)));
          continue;
        }
      }
      std::vector<std::size_t> columns;
      for (std::size_t c = 0; c < key.size(); ++c)
        if (key[c]) columns.push_back(c);
      if (!Db.LoadRows(table.Name, table.Columns, columns, rows)) return false;
      for (const TBatchRow* row : rows) Mark(table, *row);
    }
    table.Rows = std::move(wide);
    return true;
  }

  /// Inserts by array binding: every column some row sets, rows in chunks.
  bool InsertBulk(TBatchTable& table) {
    std::vector<bool> used(table.Columns.size(), false);
    for (const TBatchRow& row : table.Rows)
      for (std::size_t c = 0; c < row.IsSet.size(); ++c)
        if (row.IsSet[c]) used[c] = true;
    std::vector<std::size_t> columns;
    std::string columnList, marks;
    for (std::size_t c = 0; c < used.size(); ++c)
      if (used[c]) {
        columnList += (columns.empty() ? "" : ",") + QuoteIdentifier(table.Columns[c]);
        marks += columns.empty() ? "?" : ",?";
        columns.push_back(c);
      }
    const std::string sql =
        "INSERT INTO " + QuoteIdentifier(table.Name) + " (" + columnList + ") VALUES (" + marks + ")";
    std::size_t first = 0;
    while (first < table.Rows.size()) {
      std::vector<const TBatchRow*> chunk;
      std::size_t bytes = 0;
      for (std::size_t r = first; r < table.Rows.size(); ++r) {
        std::size_t rowBytes = 0;
        for (std::size_t c : columns)
          if (c < table.Rows[r].Cells.size()) rowBytes += ValueBytes(table.Rows[r].Cells[c]);
        if (!chunk.empty() && (chunk.size() >= kMaxBulkRows || bytes + rowBytes > MaxStatementBytes)) break;
        chunk.push_back(&table.Rows[r]);
        bytes += rowBytes;
      }
      if (!RunBulk(sql, columns, chunk)) return false;
      for (const TBatchRow* row : chunk) Mark(table, *row);
      first += chunk.size();
    }
    return true;
  }

  /// Updates of written rows by array binding, grouped by the columns they set.
  bool UpdateBulk(const TBatchTable& table) {
    for (auto& [key, rows] : UpdatesByColumns(table)) {
      std::vector<std::size_t> columns;
      std::string list, marks, sets;
      for (std::size_t c = 0; c < key.size(); ++c) {
        if (!key[c]) continue;
        const std::string name = QuoteIdentifier(table.Columns[c]);
        list += (columns.empty() ? "" : ",") + name;
        marks += columns.empty() ? "?" : ",?";
        columns.push_back(c);
        if (table.Columns[c] != "id") sets += (sets.empty() ? "" : ",") + name + "=VALUES(" + name + ")";
      }
      if (sets.empty()) continue;  // nothing but the id: an update that changes nothing
      const std::string sql = "INSERT INTO " + QuoteIdentifier(table.Name) + " (" + list + ") VALUES (" + marks +
                              ") ON DUPLICATE KEY UPDATE " + sets;
      for (std::size_t at = 0; at < rows.size(); at += kMaxBulkRows) {
        std::vector<const TBatchRow*> chunk(rows.begin() + static_cast<long>(at),
                                            rows.begin() + static_cast<long>(std::min(rows.size(), at + kMaxBulkRows)));
        if (!RunBulk(sql, columns, chunk)) return false;
      }
    }
    return true;
  }

  /// Runs `sql` (one row of placeholders for `columns`) once for every row of `rows`; a column a
  /// row does not set gets the column's default.
  bool RunBulk(const std::string& sql, const std::vector<std::size_t>& columns,
               const std::vector<const TBatchRow*>& rows) {
    if (!Db.FStatements.contains(sql)) ++Db.FStats.Statements;  // the prepare goes to the server too
    TPrepared* prepared = Db.Prepare(sql);
    if (!prepared) return false;
    MYSQL_STMT* stmt = prepared->Stmt;
    const std::size_t n = rows.size();
    std::vector<std::string> numbers;  // texts of numbers, kept while the statement runs
    numbers.reserve(n * columns.size());
    std::vector<std::vector<char*>> buffers(columns.size(), std::vector<char*>(n, nullptr));
    std::vector<std::vector<unsigned long>> lengths(columns.size(), std::vector<unsigned long>(n, 0));
    std::vector<std::vector<char>> indicators(columns.size(), std::vector<char>(n, STMT_INDICATOR_NONE));
    std::vector<MYSQL_BIND> binds(columns.size());
    for (std::size_t k = 0; k < columns.size(); ++k) {
      const std::size_t c = columns[k];
      for (std::size_t r = 0; r < n; ++r) {
        const TBatchRow& row = *rows[r];
        if (c >= row.IsSet.size() || !row.IsSet[c]) {
          indicators[k][r] = STMT_INDICATOR_DEFAULT;
          continue;
        }
        const TRecordStatementValue& value = row.Cells[c];
        const std::string* text = &value.Text;
        switch (value.Kind) {
          case TRecordStatementValue::rvText:
            break;
          case TRecordStatementValue::rvInteger:
            text = &numbers.emplace_back(std::to_string(value.Int));
            break;
          case TRecordStatementValue::rvFloat:
            text = &numbers.emplace_back(FloatToSql(value.Float));
            break;
          case TRecordStatementValue::rvNull:
            indicators[k][r] = STMT_INDICATOR_NULL;
            continue;
        }
        buffers[k][r] = const_cast<char*>(text->data());
        lengths[k][r] = text->size();
      }
      MYSQL_BIND& bind = binds[k];
      std::memset(&bind, 0, sizeof bind);
      bind.buffer_type = MYSQL_TYPE_STRING;
      bind.buffer = buffers[k].data();
      bind.length = lengths[k].data();
      bind.u.indicator = indicators[k].data();
    }
    unsigned int arraySize = static_cast<unsigned int>(n);
    ++Db.FStats.Statements;
    if (prepared->ParamCount != columns.size() || mysql_stmt_attr_set(stmt, STMT_ATTR_ARRAY_SIZE, &arraySize) ||
        mysql_stmt_bind_param(stmt, binds.data()) || mysql_stmt_execute(stmt) != 0) {
      const unsigned errorNo = mysql_stmt_errno(stmt);
      Db.SetServerError(errorNo, mysql_stmt_error(stmt));
      Db.FStatements.erase(sql);
      if (IsConnectionLost(errorNo)) Db.Disconnect();
      return false;
    }
    return true;
  }

  /// Inserts as multi-row statements, in chunks; each chunk names the columns its rows set.
  bool InsertMultiRow(const TBatchTable& table) {
    std::size_t first = 0;
    while (first < table.Rows.size()) {
      std::vector<bool> used(table.Columns.size(), false);
      const std::size_t last = ChunkEnd(table, first, used);
      TBoundStatement st;
      st.Sql = "INSERT INTO " + QuoteIdentifier(table.Name) + " (";
      bool firstColumn = true;
      for (std::size_t c = 0; c < table.Columns.size(); ++c)
        if (used[c]) {
          if (!firstColumn) st.Sql += ',';
          st.Sql += QuoteIdentifier(table.Columns[c]);
          firstColumn = false;
        }
      st.Sql += ") VALUES ";
      for (std::size_t r = first; r < last; ++r) {
        const TBatchRow& row = table.Rows[r];
        st.Sql += r == first ? "(" : ",(";
        bool firstCell = true;
        for (std::size_t c = 0; c < table.Columns.size(); ++c) {
          if (!used[c]) continue;
          if (!firstCell) st.Sql += ',';
          firstCell = false;
          if (c < row.IsSet.size() && row.IsSet[c]) {
            st.Sql += '?';
            st.Values.push_back(&row.Cells[c]);
          } else {
            st.Sql += "DEFAULT";
          }
        }
        st.Sql += ')';
      }
      if (!RunBound(st)) return false;
      // Every held row has its id (rows without one are written on their own).
      for (std::size_t r = first; r < last; ++r) Mark(table, table.Rows[r]);
      first = last;
    }
    return true;
  }

  /// The end of the chunk of rows from `first` that one multi-row statement takes (within its
  /// placeholders and bytes), with the columns its rows set in `used`.
  std::size_t ChunkEnd(const TBatchTable& table, std::size_t first, std::vector<bool>& used) const {
    std::size_t usedCount = 0, bytes = 0, last = first;
    while (last < table.Rows.size()) {
      const TBatchRow& row = table.Rows[last];
      std::size_t extra = 0, rowBytes = 0;
      for (std::size_t c = 0; c < row.IsSet.size(); ++c)
        if (row.IsSet[c]) {
          if (!used[c]) ++extra;
          rowBytes += ValueBytes(row.Cells[c]);
        }
      const std::size_t params = (usedCount + extra) * (last - first + 1);
      if (last > first && (params > kMaxStatementParams || bytes + rowBytes > MaxStatementBytes)) break;
      for (std::size_t c = 0; c < row.IsSet.size(); ++c)
        if (row.IsSet[c] && !used[c]) {
          used[c] = true;
          ++usedCount;
        }
      bytes += rowBytes;
      ++last;
    }
    return last;
  }

  /// Updates of written rows as multi-row statements, grouped by the columns they set.
  bool UpdateMultiRow(const TBatchTable& table) {
    const std::string head = "INSERT INTO " + QuoteIdentifier(table.Name) + " (";
    for (auto& [key, rows] : UpdatesByColumns(table)) {
      std::vector<std::size_t> columns;
      for (std::size_t c = 0; c < key.size(); ++c)
        if (key[c]) columns.push_back(c);
      std::string tail = " ON DUPLICATE KEY UPDATE ";
      bool firstSet = true;
      std::string columnList;
      for (std::size_t c : columns) {
        if (!columnList.empty()) columnList += ',';
        columnList += QuoteIdentifier(table.Columns[c]);
        if (table.Columns[c] == "id") continue;
        if (!firstSet) tail += ',';
        firstSet = false;
        tail += QuoteIdentifier(table.Columns[c]) + "=VALUES(" + QuoteIdentifier(table.Columns[c]) + ")";
      }
      if (firstSet) continue;  // nothing but the id: an update that changes nothing
      std::size_t at = 0;
      while (at < rows.size()) {
        TBoundStatement st;
        st.Sql = head + columnList + ") VALUES ";
        std::size_t bytes = 0;
        const std::size_t start = at;
        while (at < rows.size()) {
          std::size_t rowBytes = 0;
          for (std::size_t c : columns) rowBytes += ValueBytes(rows[at]->Cells[c]);
          if (at > start &&
              ((at - start + 1) * columns.size() > kMaxStatementParams || bytes + rowBytes > MaxStatementBytes))
            break;
          st.Sql += at == start ? "(" : ",(";
          for (std::size_t i = 0; i < columns.size(); ++i) {
            st.Sql += i ? ",?" : "?";
            st.Values.push_back(&rows[at]->Cells[columns[i]]);
          }
          st.Sql += ')';
          bytes += rowBytes;
          ++at;
        }
        st.Sql += tail;
        if (!RunBound(st)) return false;
      }
    }
    return true;
  }

  /// Runs one statement with its bound values.
  bool RunBound(const TBoundStatement& st) {
    TStatementGuard guard{mysql_stmt_init(Db.FConnection)};
    if (!guard.Stmt) {
      Db.SetErrorFromConnection();
      return false;
    }
    std::vector<MYSQL_BIND> binds(st.Values.size());
    std::vector<unsigned long> lengths(st.Values.size());
    for (std::size_t i = 0; i < binds.size(); ++i) BindValue(*st.Values[i], binds[i], lengths[i]);
    ++Db.FStats.Statements;
    if (mysql_stmt_prepare(guard.Stmt, st.Sql.data(), st.Sql.size()) != 0 ||
        (!binds.empty() && mysql_stmt_bind_param(guard.Stmt, binds.data())) || mysql_stmt_execute(guard.Stmt) != 0) {
      const unsigned errorNo = mysql_stmt_errno(guard.Stmt);
      Db.SetServerError(errorNo, mysql_stmt_error(guard.Stmt));
      if (IsConnectionLost(errorNo)) {
        mysql_stmt_close(guard.Stmt);
        guard.Stmt = nullptr;
        Db.Disconnect();
      }
      return false;
    }
    return true;
  }
};

void TDataBase::WriteTables(std::vector<TBatchTable>& tables, TBatch* markWritten) {
  // Inside the caller's transaction the rows go into it; otherwise a flush is one of its own.
  const bool ownTransaction = !FInTransaction;
  if (ownTransaction && !RunQuery("START TRANSACTION")) Raise();
  TTableWriter writer(*this, markWritten);
  for (TBatchTable& table : tables) {
    if (writer.Write(table)) continue;
    // Keep what the statements before the failing one wrote.
    if (FConnection && ownTransaction) {
      std::string message = FLastError;
      RunQuery("COMMIT");
      FLastError = message;
    }
    Raise();
  }
  if (ownTransaction && !RunQuery("COMMIT")) Raise();
}

}  // namespace vintrel
