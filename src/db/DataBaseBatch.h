#pragma once
// Parts of TDataBase's batched record writes shared by its source files: the rows held per
// table and the stopwatch of the statistics.
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "db/DataBase.h"

namespace vintrel {

/// Bytes a held value adds to a statement (its text and a little for the rest).
inline std::size_t ValueBytes(const TRecordStatementValue& value) { return value.Text.size() + 8; }

/// One held row: a value per column of its table's column list; a column the row does not
/// set stays unset (written as DEFAULT, as a single INSERT without that column would leave it).
struct TBatchRow {
  std::vector<TRecordStatementValue> Cells;
  std::vector<bool> IsSet;
  void Set(std::size_t column, TRecordStatementValue value) {
    if (Cells.size() <= column) {
      Cells.resize(column + 1);
      IsSet.resize(column + 1, false);
    }
    Cells[column] = std::move(value);
    IsSet[column] = true;
  }
};

/// The held rows and updates of one table.
struct TBatchTable {
  std::string Name;
  /// Every column any held row or update has set, in the order first seen.
  std::vector<std::string> Columns;
  std::unordered_map<std::string, std::size_t> ColumnIndex;
  /// Appended rows not yet written, in the order of their appends.
  std::vector<TBatchRow> Rows;
  /// id -> index into Rows.
  std::unordered_map<std::int64_t, std::size_t> RowById;
  /// Updates of rows already written, by id; columns of later edits overwrite earlier ones.
  std::map<std::int64_t, TBatchRow> Updates;
  /// Ids written through the batch, as closed ranges lo -> hi.
  std::map<std::int64_t, std::int64_t> Written;
  /// Bytes of text held (rows and updates), to bound a statement's size.
  std::size_t Bytes = 0;
  std::size_t CellCount = 0;

  /// What a field of the record writers of this table turns into: its column, the characters
  /// the column holds (0: no limit) and whether it is the id or the stored file content.
  struct TFieldSlot {
    std::string Name;  ///< the field's name, which the slot is valid for
    std::size_t Column = 0;
    std::size_t TextSize = 0;
    bool IsContent = false;
    bool IsId = false;
  };
  /// Slots by the writer's field index (a writer's fields only ever grow at the end).
  std::vector<TFieldSlot> Slots;

  std::size_t Column(const std::string& name);
  /// The slot of the writer's field `index`, named `fieldName`, of `record`.
  const TFieldSlot& Slot(std::size_t index, const std::string& fieldName, const TActiveRecord& record);
  bool WasWritten(std::int64_t id) const;
  void MarkWritten(std::int64_t id);
  bool Empty() const { return Rows.empty() && Updates.empty(); }
};

struct TDataBase::TBatch {
  bool Active = false;
  bool Flushing = false;
  /// Writes the rows of the last full batch while the caller goes on holding new ones; joined
  /// before anything else touches the connection. Its failure is raised by the call that joins.
  std::thread Writer;
  std::string WriterError;
  /// The second connection of the writer (made at its first write), which writes part of the
  /// tables of a batch at the same time; off when it could not connect.
  std::unique_ptr<TDataBase> Second;
  bool UseSecondWriter = true;
  /// The connection each table is written by: 0 this one, 1 the second.
  std::map<std::string, int, std::less<>> Lanes;
  TBatch() = default;
  TBatch(const TBatch&) = delete;
  TBatch& operator=(const TBatch&) = delete;
  ~TBatch() {
    if (Writer.joinable()) Writer.join();
  }
  std::map<std::string, TBatchTable, std::less<>> Tables;
  /// The table of the last row held (the next one is mostly of the same table).
  TBatchTable* LastTable = nullptr;
  /// The values of the row being held, reused row after row.
  std::vector<std::pair<std::size_t, TRecordStatementValue>> Values;
  std::size_t Pending = 0;     ///< rows and updates held
  std::size_t TotalBytes = 0;  ///< text held over all tables
  std::size_t TotalCells = 0;  ///< values held over all tables
  void ClearPending();
};

/// The local-infile handler of the connection (DataBaseLocalInfile.cpp): the rows of the
/// LOAD DATA statement that is running, encoded while the server reads them.
struct TDataBase::TLocalInfile {
  const std::vector<std::size_t>* Columns = nullptr;  ///< null: no statement of ours is running
  const std::vector<const TBatchRow*>* Rows = nullptr;
  std::size_t NextRow = 0;
  std::string Pending;  ///< encoded rows not yet handed over, from `Offset`
  std::size_t Offset = 0;
  std::string Error;

  void EncodeRow(const TBatchRow& row);
  /// Up to `size` bytes of the encoded rows; 0 at the end.
  int Read(char* buffer, unsigned size);

  // The connector's callbacks; the user data is the object itself.
  static int Init(void** handle, const char* name, void* userData);
  static int ReadCallback(void* handle, char* buffer, unsigned int size);
  static void End(void* handle);
  static int ErrorCallback(void* handle, char* message, unsigned int size);
};

/// Adds the time from construction to destruction to the statistics of the outermost timed
/// operation (nested operations are not counted twice).
struct TDataBase::TTimer {
  TDataBase& DataBase;
  std::chrono::steady_clock::time_point Start;
  explicit TTimer(TDataBase& dataBase) : DataBase(dataBase), Start(std::chrono::steady_clock::now()) {
    ++DataBase.FTimerDepth;
  }
  ~TTimer() {
    if (--DataBase.FTimerDepth == 0)
      DataBase.FStats.Nanoseconds +=
          std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - Start).count();
  }
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;
};

}  // namespace vintrel
