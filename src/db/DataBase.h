#pragma once
// The program's one door to the MySQL / MariaDB server: one connection, database and table
// lists, creation of the project database, statements, single-record writes for the record
// writers, whole-table loads into record tables and stored file texts.
//
// Built on MariaDB Connector/C. The connection speaks utf8mb4, never reconnects by itself and
// runs its session in strict mode ('STRICT_ALL_TABLES,NO_ENGINE_SUBSTITUTION'): a value that
// does not fit its column fails its statement. The texts of the record writers are cut to
// their columns on purpose, at a character boundary, before they are sent (ColumnValues.h).
//
// Texts are bytes (one byte = one character). Texts sent to the server are made valid UTF-8
// with ToValidUtf8 (bytes that are no UTF-8 become U+0080..U+00FF); texts read back are kept
// as the server gives them.
//
// Everything runs on one thread; one object must not be used from two threads at once.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "util/RecordTypes.h"
#include "util/TavikEncryption.h"

typedef struct st_mysql MYSQL;
typedef struct st_mysql_stmt MYSQL_STMT;

namespace vintrel {

class TRecordTable;
class TActiveRecord;
struct TBatchRow;
struct TBatchTable;

/// Errors of the database access that reach the caller: record writes, loads, queries.
/// The message is the server's text (or the writer's own for a record in a wrong state).
class EDataBaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Connection settings. An empty `Host` means: connect through the unix socket `Socket`
/// (the program's private server); with a host, TCP on `Port` is used.
struct TDataBaseConfig {
  std::string Host;
  int Port = 3306;
  std::string UserName;
  std::string Password;
  std::string DataBaseName;
  std::string Socket;

  bool operator==(const TDataBaseConfig&) const = default;
};

/// A value of a record statement as it is sent to the server.
struct TRecordStatementValue {
  enum TKind { rvText, rvInteger, rvFloat, rvNull };
  TKind Kind = rvNull;
  std::string Text;      ///< rvText: the text as sent (valid UTF-8)
  std::int64_t Int = 0;  ///< rvInteger
  double Float = 0;      ///< rvFloat
};

/// A record statement of `TDataBase::Save`, built without running it.
struct TRecordStatement {
  /// The statement in its readable form: "INSERT INTO file SET `id` = 1,\r\n`name` = :name
  /// \r\n\r\n" with ":name" markers for texts, literal numbers, booleans as "1"/"0" and the
  /// stored file content as a double-quoted literal.
  std::string Sql;
  /// The values of the ":name" markers (string and memo fields), in field order, as the writer
  /// holds them (bytes, not yet made UTF-8).
  std::vector<std::string> Params;
  /// The names of the ":name" markers, in the same order.
  std::vector<std::string> ParamNames;

  /// The form that is prepared on the server: the same statement with the table name quoted
  /// and every value (texts, numbers, booleans, the file content) a "?" placeholder. It only
  /// depends on the table, the state and which fields are written, so prepared statements are
  /// reused between rows.
  std::string SendSql;
  /// The values of the placeholders of `SendSql`, in order.
  std::vector<TRecordStatementValue> SendValues;
};

/// A row read by `TDataBase::QueryRows`: one entry per column, nullopt-like flag for NULL.
struct TQueryRow {
  std::vector<std::string> Values;
  std::vector<bool> IsNull;
};

class TDataBase {
 public:
  TDataBase();
  ~TDataBase();
  TDataBase(const TDataBase&) = delete;
  TDataBase& operator=(const TDataBase&) = delete;

  /// Stores new settings. Nothing happens when they equal the current ones; otherwise an open
  /// connection is closed first.
  void SetConfig(const TDataBaseConfig& config);
  const TDataBaseConfig& Config() const { return FConfig; }

  /// Stores `name` as the settings' database name, only when that database exists on the
  /// server (connecting when needed). Later operations then work in that database.
  void SetDatabaseName(const std::string& name);

  /// Makes `name` the settings' database without asking the server whether it exists; the
  /// next operation selects it (and fails with the server's message when it is missing).
  void UseDatabase(const std::string& name) { FConfig.DataBaseName = name; }

  /// The keys of stored file contents (`ContentKey`); the default is the program's.
  void SetEncryptionSettings(const TTavikEncryptionSettings& settings) { FEncryption = settings; }
  const TTavikEncryptionSettings& EncryptionSettings() const { return FEncryption; }

  /// True at once when connected; otherwise connects with the settings (without selecting a
  /// database). False on any error; the server's or client's message is in LastError().
  bool Connect();
  /// Closes the connection (and its prepared statements); harmless when not connected.
  void Disconnect();
  bool Connected() const { return FConnection != nullptr; }

  /// The message of the last failed operation (connect, statement, query); empty after a
  /// successful Connect.
  const std::string& LastError() const { return FLastError; }

  /// The server's database names (connecting when needed); empty with LastError() set when
  /// the server cannot be reached (LastError() is cleared first).
  std::vector<std::string> GetDatabaseNames();
  /// False when not connected; else true when the server has the database (letter case ignored).
  bool DatabaseExists(const std::string& name);
  /// The tables of the current database; the settings' database is made current when none is.
  /// Empty with LastError() set on failure (LastError() is cleared first).
  std::vector<std::string> GetTableNames();

  /// Runs one statement in the settings' database. Errors are swallowed (the answer is false
  /// and LastError() holds the message); a result set is read and dropped.
  bool ExecSql(const std::string& sql);

  /// Runs statements of the program's own text that do not depend on each other (each works on
  /// a table of its own) like ExecSql; while batching they are shared with the batch's second
  /// connection, so that the server runs two at a time. Every statement runs; false with the
  /// message of the first one that failed in LastError(). With `stop`, no statement starts once
  /// it is asked for (those left are not run; no failure).
  bool ExecSqlShared(const std::vector<std::string>& statements, const std::function<bool()>& stop = {});

  /// Creates the database when the server does not have it yet (otherwise runs nothing). The
  /// name is always sent as a quoted identifier. False with LastError() when it failed.
  bool CreateDatabase(const std::string& name);

  /// The readable statement, its parameters and the form sent to the server for one record
  /// writer. Raises EDataBaseError for a writer in state none or in edit state without an id.
  TRecordStatement BuildRecordStatement(const TActiveRecord& record) const;
  /// Writes one record: builds its statement and runs it as a prepared statement with bound
  /// values (prepared statements are kept per distinct statement). Raises EDataBaseError with
  /// the server's message on failure.
  void Save(const TActiveRecord& record);

  /// The stored text of a file (from `file_content`), deciphered; empty when there is none.
  /// Raises EDataBaseError when the query fails.
  std::string GetFileContent(std::int64_t fileId);

  /// Fills a record table from a database table: empties (or opens) it,
  /// "SELECT <fieldList> FROM <tableName>[ WHERE <condition>]", copies the result's fields by
  /// name, goes to the first row. The caller gives a condition that is already safe SQL and a
  /// field list of its schema. Answers true when every row of the table was read (no
  /// condition). Raises EDataBaseError when the query fails.
  bool LoadTable(TRecordTable& table, const std::string& tableName, const std::string& condition,
                 const std::string& fieldList);
  /// Called for every result row after its fields were copied, before it is posted; answering
  /// false drops the row.
  using TRowHook = std::function<bool(TRecordTable&)>;
  /// Empties (or opens) `table` and appends one row per result row of `sql`, fields copied by
  /// name (result columns the table lacks are ignored; of two columns of the same name the
  /// later one wins), then goes to the first row. Raises EDataBaseError on failure.
  void LoadQuery(TRecordTable& table, const std::string& sql, const TRowHook& beforePost = {});
  /// Runs a query in the settings' database and returns its rows. Raises EDataBaseError.
  std::vector<TQueryRow> QueryRows(const std::string& sql);

  // --- statements with bound values (DataBaseParams.cpp) ---
  /// Runs one statement of the program's own text whose values travel apart from it: every
  /// "?" of `sql` is a placeholder, filled in order from `values` (texts are made valid UTF-8
  /// first). Values never become SQL text, so names and patterns from the project cannot
  /// change the statement. Errors are swallowed like those of ExecSql: the answer is false
  /// and LastError() holds the message.
  bool ExecSqlWithValues(const std::string& sql, const std::vector<TRecordStatementValue>& values);
  /// A text value for ExecSqlWithValues.
  static TRecordStatementValue TextParam(std::string_view text);
  /// An integer value for ExecSqlWithValues.
  static TRecordStatementValue IntegerParam(std::int64_t value);

  // --- batched record writes and statistics (DataBaseBatch.cpp) ---
  /// Switches batching on: from now on `Save` keeps appended rows in memory, per table, and
  /// writes them as multi-row INSERT statements with bound values, many rows per statement
  /// and the statements of one flush inside one transaction. The rows and ids are exactly
  /// those that single writes give. An edit of a row still held is applied to it in memory;
  /// edits of rows already written are gathered per row (the later value of a column wins)
  /// and written in multi-row form too. Held rows are written (flushed):
  ///  - when a table holds many rows or much text;
  ///  - before any other operation touches the database (ExecSql, ExecSqlWithValues, loads,
  ///    queries, table lists, stored file texts), so whatever reads the tables sees them;
  ///  - by `Flush` and `EndBatch`.
  /// When the held rows reach their bounds while rows are being saved, they are written on a
  /// thread of their own while the caller goes on (one such write at a time); every other
  /// operation waits for it first, and its failure is raised by the next call that waits.
  /// Such a write, and a flush, share the tables between this connection and a second one
  /// (opened at the first write with the same settings, closed by EndBatch and Disconnect): a
  /// table stays with the connection that first wrote it, so each keeps its own order. When the
  /// second connection cannot be opened, this one writes alone.
  /// A failing flush raises EDataBaseError with the server's message from the call that
  /// triggered it (even from ExecSql, which otherwise swallows its own errors); statements of
  /// the flush that succeeded before it are kept. `Disconnect` drops rows not yet written.
  void BeginBatch();
  /// Writes every held row and switches batching off. Raises like `Flush`.
  void EndBatch();
  /// Drops every held row and update unwritten (a stopped run's rows, which nobody will read)
  /// and switches batching off. A write on its way is waited for; its failure no longer counts.
  void DiscardBatch();
  /// Writes every held row and update. Raises EDataBaseError on failure.
  void Flush();
  bool Batching() const;
  /// Whether held rows may travel as one prepared statement executed for an array of rows
  /// (MariaDB servers); otherwise, or when the server cannot, as multi-row statements.
  void SetArrayBinding(bool allowed) { FArrayBinding = allowed; }
  /// Whether held rows may be appended by LOAD DATA LOCAL INFILE, fed from memory (when the
  /// server allows it); otherwise they travel as the statements above. The rows are the same.
  void SetLocalInfile(bool allowed) { FLocalInfileAllowed = allowed; }
  /// The bounds at which held rows are written (values of all tables, bytes of text); the
  /// defaults keep a snapshot's memory low. Small bounds let tests write in the background.
  void SetBatchBounds(std::size_t maxValues, std::size_t maxTextBytes);
  /// Rows and updates held, not yet written.
  std::size_t PendingCount() const;

  /// A transaction around several operations (a snapshot update changes the live tables in
  /// one): the statements, loads and batched writes that follow all run in it, on this
  /// connection only (the batch's second connection and shared statements stay unused), and
  /// a flush of held rows no longer commits on its own. Should the connection be lost inside
  /// it, the server rolls back, and every later operation fails ("The connection to the
  /// server was lost inside a transaction") until Rollback: no statement may run outside the
  /// transaction it belonged to. Raises EDataBaseError when the transaction cannot begin.
  void BeginTransaction();
  /// Writes the held rows and commits. Raises EDataBaseError on failure (the server then
  /// rolled back, or rolls back when the connection ends: call Rollback).
  void Commit();
  /// Drops the held rows (they are never written), waits for a background write and rolls
  /// back; ends the transaction whatever happens. Never throws.
  void Rollback() noexcept;
  bool InTransaction() const { return FInTransaction; }

  /// Work done since the last ResetStats: time spent inside the database operations (the
  /// program's own calls into the server, rows read included), rows inserted and updated
  /// through `Save`, and statements sent for them.
  struct TStats {
    std::int64_t Nanoseconds = 0;
    std::int64_t RowsInserted = 0;
    std::int64_t RowsUpdated = 0;
    std::int64_t Statements = 0;
  };
  const TStats& Stats() const { return FStats; }
  void ResetStats() { FStats = TStats(); }

  /// Number of prepared statements held for record writes.
  std::size_t PreparedStatementCount() const { return FStatements.size(); }

  /// A text as an SQL literal (made valid UTF-8, its bytes written in hex), which no text can
  /// turn into SQL: for the lists of names a statement of the program's own compares with.
  static std::string TextLiteral(std::string_view text);
  /// "`" + name + "`" with every backquote of the name doubled.
  static std::string QuoteIdentifier(std::string_view name);
  /// Text of a float in SQL: shortest decimal form with a point, whatever the locale.
  static std::string FloatToSql(double value);
  static std::string Base64Encode(std::string_view bytes);
  /// Characters outside the alphabet are skipped; decoding stops at the first "=".
  static std::string Base64Decode(std::string_view text);

 private:
  struct TPrepared;

  /// Connects when needed and makes the settings' database current when it is not.
  /// Returns false with LastError() set.
  bool EnsureDatabase();
  bool RunQuery(const std::string& sql);
  bool ReadNameList(const char* sql, std::vector<std::string>& names);
  void ClearStatements();
  /// The held prepared statement of `sql`, prepared now when it is not held yet (the held ones
  /// are dropped first when there are too many). nullptr with LastError() set, the connection
  /// dropped when it was lost.
  TPrepared* Prepare(const std::string& sql);
  void SetError(const std::string& text) { FLastError = text; }
  void SetErrorFromConnection();
  /// Sets the error of a failed server call: its text (or its number when it has none), made
  /// to say which disk is full when it means that (ServerErrors.h).
  void SetServerError(unsigned errorNo, const char* text);
  [[noreturn]] void Raise();
  void Execute(const TRecordStatement& statement);

  struct TBatch;
  struct TTimer;
  friend struct TTimer;
  /// Buffers an appended or edited record when batching; false when it must be written now.
  bool SaveBatched(const TActiveRecord& record);
  /// Flushes held rows before another operation; nothing when none are held or a flush runs.
  void FlushPending();
  void FlushBatch(TBatch& batch);
  /// Takes the held rows out of the batch (they are no longer held).
  static std::vector<TBatchTable> TakeHeld(TBatch& batch);
  /// Writes taken rows in one transaction; marks them written in `markWritten` when given.
  void WriteTables(std::vector<TBatchTable>& tables, TBatch* markWritten);
  struct TTableWriter;
  friend struct TTableWriter;
  /// Starts writing the held rows on the batch's writer thread and returns at once.
  void FlushInBackground(TBatch& batch);
  /// The connection that writes part of a background flush, connected to the same database;
  /// nullptr when there is none.
  TDataBase* SecondWriter(TBatch& batch);
  /// Moves part of `tables` to `second`, so that both hold about the same work.
  static void SplitTables(TBatch& batch, std::vector<TBatchTable>& tables, std::vector<TBatchTable>& second);
  /// Waits for a write started by FlushInBackground; raises its failure.
  void WaitForWriter();
  /// Drops the held rows and updates after any background write ended (its failure no longer
  /// matters); nothing on the writer thread.
  void DropHeldRows();
  /// Batching off, the second connection and the tables of the batch let go (after its rows).
  void CloseBatch();
  /// True on the batch's writer thread.
  bool OnWriterThread() const;
  /// The database whose background write runs on the calling thread, nullptr on other threads.
  static const TDataBase*& WritingFor();
  static std::size_t DefaultMaxHeldValues();
  static std::size_t DefaultMaxHeldBytes();

  struct TLocalInfile;
  /// Sets the connection's local-infile handler, which serves only the rows of LoadRows.
  void InstallLocalInfile(MYSQL* connection);
  bool LocalInfileUsable() const;
  /// Appends `rows` to `tableName` by one LOAD DATA LOCAL INFILE of the columns `columns`
  /// (indexes into `columnNames`, all set by every row). False with LastError() set, also
  /// when the server skipped a row or warned.
  bool LoadRows(const std::string& tableName, const std::vector<std::string>& columnNames,
                const std::vector<std::size_t>& columns, const std::vector<const TBatchRow*>& rows);

  std::unique_ptr<TBatch> FBatch;
  std::unique_ptr<TLocalInfile> FLocalInfile;
  bool FLocalInfileAllowed = true;
  std::size_t FMaxHeldValues = DefaultMaxHeldValues();
  std::size_t FMaxHeldBytes = DefaultMaxHeldBytes();
  bool FServerLocalInfile = false;  ///< the server takes LOAD DATA LOCAL
  TStats FStats;
  int FTimerDepth = 0;
  bool FArrayBinding = true;
  bool FInTransaction = false;
  /// The connection was lost inside the transaction: nothing runs until Rollback.
  bool FTransactionLost = false;
  TDataBaseConfig FConfig;
  TTavikEncryptionSettings FEncryption;
  MYSQL* FConnection = nullptr;
  std::string FCurrentDatabase;      ///< database selected on the connection, empty: none
  std::size_t FServerMaxPacket = 0;  ///< the server's max_allowed_packet, 0: not known
  std::string FServerDataDir;        ///< the server's data folder (@@datadir), for messages
  std::string FLastError;
  std::map<std::string, std::unique_ptr<TPrepared>> FStatements;
};

/// A transaction that ends with its scope: begun at construction (raising as BeginTransaction),
/// rolled back at the end unless it was committed meanwhile.
class TTransactionScope {
 public:
  explicit TTransactionScope(TDataBase& db) : FDb(db) { FDb.BeginTransaction(); }
  ~TTransactionScope() { FDb.Rollback(); }  // nothing left to roll back after a commit
  TTransactionScope(const TTransactionScope&) = delete;
  TTransactionScope& operator=(const TTransactionScope&) = delete;

 private:
  TDataBase& FDb;
};

}  // namespace vintrel
