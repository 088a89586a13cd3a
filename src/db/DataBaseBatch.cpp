// Batched record writes: appended rows held per table (written by DataBaseBatchFlush.cpp);
// edits of held rows applied in memory, edits of written rows gathered per row and written
// later as INSERT ... ON DUPLICATE KEY UPDATE on their ids (which only ever meets existing
// rows: an id is gathered so only after the batch wrote it).
#include "db/DataBaseBatch.h"

#include <cmath>
#include <memory>

#include "db/ActiveRecord.h"
#include "db/ColumnValues.h"
#include "db/DataBaseInternal.h"

namespace vintrel {

namespace {

/// When the held rows of all tables reach either bound, everything is written. The bounds set
/// the memory a run needs; larger ones showed no gain once rows travel as LOAD DATA.
constexpr std::size_t kMaxHeldCells = 300000;
constexpr std::size_t kMaxHeldBytes = 16u << 20;

}  // namespace

std::size_t TBatchTable::Column(const std::string& name) {
  auto it = ColumnIndex.find(name);
  if (it != ColumnIndex.end()) return it->second;
  Columns.push_back(name);
  ColumnIndex.emplace(name, Columns.size() - 1);
  return Columns.size() - 1;
}

const TBatchTable::TFieldSlot& TBatchTable::Slot(std::size_t index, const std::string& fieldName,
                                                 const TActiveRecord& record) {
  if (index < Slots.size() && Slots[index].Name == fieldName) return Slots[index];
  if (Slots.size() <= index) Slots.resize(index + 1);
  TFieldSlot& slot = Slots[index];
  slot.Name = fieldName;
  slot.Column = Column(fieldName);
  slot.TextSize = record.TextSize(fieldName);
  slot.IsContent = fieldName == "content";
  slot.IsId = fieldName == "id";
  return slot;
}

bool TBatchTable::WasWritten(std::int64_t id) const {
  auto it = Written.upper_bound(id);
  if (it == Written.begin()) return false;
  --it;
  return id >= it->first && id <= it->second;
}

void TBatchTable::MarkWritten(std::int64_t id) {
  // Ids mostly come in rising order: extend the last range, else add one (merging neighbours).
  auto next = Written.upper_bound(id);
  if (next != Written.begin()) {
    auto prev = std::prev(next);
    if (id <= prev->second) return;
    if (id == prev->second + 1) {
      prev->second = id;
      if (next != Written.end() && next->first == id + 1) {
        prev->second = next->second;
        Written.erase(next);
      }
      return;
    }
  }
  if (next != Written.end() && next->first == id + 1) {
    const std::int64_t hi = next->second;
    Written.erase(next);
    Written.emplace(id, hi);
    return;
  }
  Written.emplace(id, id);
}

void TDataBase::TBatch::ClearPending() {
  for (auto& [name, table] : Tables) {
    table.Rows.clear();
    table.RowById.clear();
    table.Updates.clear();
    table.Bytes = 0;
    table.CellCount = 0;
  }
  Pending = 0;
  TotalBytes = 0;
  TotalCells = 0;
}

void TDataBase::SetBatchBounds(std::size_t maxValues, std::size_t maxTextBytes) {
  FMaxHeldValues = maxValues;
  FMaxHeldBytes = maxTextBytes;
}

std::size_t TDataBase::DefaultMaxHeldValues() { return kMaxHeldCells; }
std::size_t TDataBase::DefaultMaxHeldBytes() { return kMaxHeldBytes; }

void TDataBase::BeginBatch() {
  if (!FBatch) FBatch = std::make_unique<TBatch>();
  FBatch->Active = true;
  FBatch->UseSecondWriter = true;
}

void TDataBase::EndBatch() {
  if (!FBatch) return;
  Flush();
  CloseBatch();
}

void TDataBase::DiscardBatch() {
  if (!FBatch) return;
  DropHeldRows();
  CloseBatch();
}

void TDataBase::CloseBatch() {
  FBatch->Active = false;
  FBatch->Second.reset();
  FBatch->Lanes.clear();
  FBatch->LastTable = nullptr;
  FBatch->Tables.clear();
}

void TDataBase::BeginTransaction() {
  TTimer timer(*this);
  FlushPending();
  if (FInTransaction) {
    SetError("A transaction is open already");
    Raise();
  }
  if (!EnsureDatabase() || !RunQuery("START TRANSACTION")) Raise();
  FInTransaction = true;
  FTransactionLost = false;
}

void TDataBase::Commit() {
  TTimer timer(*this);
  Flush();
  if (!FInTransaction) return;
  if (FTransactionLost || !FConnection) {
    SetError("The connection to the server was lost inside a transaction");
    Raise();
  }
  if (!RunQuery("COMMIT")) Raise();
  FInTransaction = false;
}

void TDataBase::Rollback() noexcept {
  if (!FInTransaction) return;
  DropHeldRows();
  const std::string error = FLastError;
  if (FConnection && !FTransactionLost) RunQuery("ROLLBACK");
  FLastError = error;
  FInTransaction = false;
  FTransactionLost = false;
}

void TDataBase::DropHeldRows() {
  if (!FBatch || OnWriterThread()) return;
  if (FBatch->Writer.joinable()) FBatch->Writer.join();  // its failure no longer matters
  FBatch->WriterError.clear();
  FBatch->ClearPending();
}

void TDataBase::Flush() {
  if (!FBatch || FBatch->Flushing || OnWriterThread()) return;
  TTimer timer(*this);
  WaitForWriter();
  if (FBatch->Pending == 0) return;
  FlushBatch(*FBatch);
}

const TDataBase*& TDataBase::WritingFor() {
  thread_local const TDataBase* dataBase = nullptr;
  return dataBase;
}

bool TDataBase::OnWriterThread() const {
  // Told by the thread itself: the writer may run before its handle is stored in the batch.
  return WritingFor() == this;
}

void TDataBase::FlushPending() { Flush(); }

bool TDataBase::Batching() const { return FBatch && FBatch->Active; }

std::size_t TDataBase::PendingCount() const { return FBatch ? FBatch->Pending : 0; }

bool TDataBase::SaveBatched(const TActiveRecord& record) {
  if (!FBatch || !FBatch->Active || FBatch->Flushing) return false;
  const TActiveRecordState state = record.State();
  const TActiveRecordField* idField = record.FindField("id");
  const bool hasId = idField && idField->HasValue();
  if (state == fsNone || (state == fsEdit && !hasId)) return false;  // the single write raises
  const std::int64_t id = hasId ? idField->AsInteger() : 0;

  // While rows are written in the background the connection is the writer's; it was in the
  // right database when the write began.
  if (!FBatch->Writer.joinable() && !EnsureDatabase()) Raise();
  TBatch& batch = *FBatch;
  if (batch.LastTable == nullptr || batch.LastTable->Name != record.TableName()) {
    batch.LastTable = &batch.Tables[record.TableName()];
    if (batch.LastTable->Name.empty()) batch.LastTable->Name = record.TableName();
  }
  TBatchTable& table = *batch.LastTable;

  // The values as a single write sends them, with their columns.
  std::vector<std::pair<std::size_t, TRecordStatementValue>>& values = batch.Values;
  values.clear();
  for (int i = 0; i < record.FieldCount(); ++i) {
    const TActiveRecordField& field = record.Fields(i);
    if (!field.HasValue()) continue;
    const TBatchTable::TFieldSlot& slot = table.Slot(static_cast<std::size_t>(i), field.FieldName(), record);
    if (state == fsEdit && slot.IsId) continue;  // the id names the row
    TRecordStatementValue value;
    if (slot.IsContent) {
      value.Kind = TRecordStatementValue::rvText;
      value.Text = Base64Encode(TavikEncryption::Encrypt(field.AsString(), FEncryption.ContentKey, FEncryption));
    } else {
      switch (field.DataType()) {
        case ftString:
        case ftMemo:
          value.Kind = TRecordStatementValue::rvText;
          value.Text = TextForSize(field.AsString(), slot.TextSize);
          break;
        case ftBoolean:
          value.Kind = TRecordStatementValue::rvText;
          value.Text.assign(1, field.AsBoolean() ? '1' : '0');
          break;
        case ftInteger:
          value.Kind = TRecordStatementValue::rvInteger;
          value.Int = IntegerForColumn(field.FieldName(), field.AsInteger());
          break;
        case ftFloat:
          if (std::isfinite(field.AsFloat())) {
            value.Kind = TRecordStatementValue::rvFloat;
            value.Float = FloatForColumn(field.AsFloat());
          }  // else NULL, as the single write sends it
          break;
        default:
          Flush();  // a type the statement cannot carry: the single write reports it
          return false;
      }
    }
    values.emplace_back(slot.Column, std::move(value));
  }

  TBatchRow* row = nullptr;
  bool newEntry = false;
  if (state == fsAppend) {
    if (id <= 0 || table.RowById.count(id) || table.WasWritten(id)) {
      // No id of its own, or an id given twice: written on its own, after what is held, so
      // that order and errors are those of single writes.
      Flush();
      return false;
    }
    table.RowById.emplace(id, table.Rows.size());
    row = &table.Rows.emplace_back();
    row->Cells.resize(table.Columns.size());
    row->IsSet.assign(table.Columns.size(), false);
    newEntry = true;
  } else {
    auto held = table.RowById.find(id);
    if (held != table.RowById.end()) {
      row = &table.Rows[held->second];
    } else if (table.WasWritten(id)) {
      auto [it, inserted] = table.Updates.try_emplace(id);
      row = &it->second;
      newEntry = inserted;
      if (inserted) {
        // The id names the row in the statement.
        TRecordStatementValue idValue;
        idValue.Kind = TRecordStatementValue::rvInteger;
        idValue.Int = id;
        row->Set(table.Column("id"), std::move(idValue));
      }
    } else {
      Flush();  // not a row of this batch: updated on its own
      return false;
    }
  }
  for (auto& [column, value] : values) {
    const std::size_t bytes = ValueBytes(value);
    table.Bytes += bytes;
    batch.TotalBytes += bytes;
    ++table.CellCount;
    ++batch.TotalCells;
    row->Set(column, std::move(value));
  }
  if (newEntry) ++batch.Pending;
  if (state == fsAppend)
    ++FStats.RowsInserted;
  else
    ++FStats.RowsUpdated;

  if (batch.TotalCells >= FMaxHeldValues || batch.TotalBytes >= FMaxHeldBytes) FlushInBackground(batch);
  return true;
}

}  // namespace vintrel
