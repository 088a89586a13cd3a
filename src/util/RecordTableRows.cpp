// Record table: lifecycle and row changes (append, insert, edit, post, cancel, delete).
#include <algorithm>
#include <atomic>

#include "util/RecordFilter.h"
#include "util/RecordTable.h"

namespace vintrel {

TRecordTable::TRecordTable(std::string name) : FName(std::move(name)) {}

TRecordTable::~TRecordTable() = default;

TField& TRecordTable::Fields(int index) const {
  if (index < 0 || index >= FieldCount())
    throw ERecordTableError("Field index " + std::to_string(index) + " out of range");
  return *FFields[static_cast<std::size_t>(index)];
}

TField* TRecordTable::FindField(std::string_view name) const {
  for (const auto& f : FFields)
    if (SameFieldName(f->FieldName(), name)) return f.get();
  return nullptr;
}

TField& TRecordTable::FieldByName(std::string_view name) const {
  if (TField* f = FindField(name)) return *f;
  throw ERecordTableError("Field '" + std::string(name) + "' not found");
}

void TRecordTable::CheckActive() const {
  if (FState == dsInactive) throw ERecordTableError("Cannot perform this operation on a closed dataset");
}

void TRecordTable::NotifyChange(TDataChangeKind kind) {
  if (FDisableCount == 0 && OnDataChange) OnDataChange(*this, kind);
}

// Extra calls at zero are ignored; reaching zero sends one dcDataSet.
void TRecordTable::EnableControls() {
  if (FDisableCount == 0) return;
  if (--FDisableCount == 0) NotifyChange(dcDataSet);
}

// --- lifecycle -------------------------------------------------------------------------

void TRecordTable::ResetRows() {
  // Drops all rows and everything derived from them and leaves no current row. State, fields, the
  // autoinc counter and the order and filter settings are kept.
  for (TRecordColumn& c : FColumns) c.Clear();
  FRowCount = 0;
  FDeadBits.clear();
  FDeadCount = 0;
  FNatural.clear();
  // Natural order is physical order until the first insert in the middle.
  FNaturalIsPhysical = true;
  FNaturalDeadSeen = 0;
  FSortCaches.clear();
  FView.clear();
  FViewValid = false;
  FViewCovered = 0;
  FCurPos = -1;
  FCurRow = kNoRow;
  FEditRow = kNoRow;
  FBof = FEof = true;
  FModified = false;
  // A fresh number over all tables, so that no old bookmark, nor one of another table, fits.
  static std::atomic<std::uint64_t> nextEpoch{1};
  FEpoch = ++nextEpoch;
}

// FFieldDefs is copied, so later changes to it reach the columns only at the next CreateDataSet.
void TRecordTable::CreateDataSet() {
  if (FState != dsInactive) Close();
  if (FFieldDefs.Count() == 0) throw ERecordTableError("Table " + FName + " has no field definitions");
  FCreatedDefs = FFieldDefs;
  FFields.clear();
  FColumns.clear();
  for (int i = 0; i < FCreatedDefs.Count(); ++i) {
    FFields.push_back(std::unique_ptr<TField>(new TField(this, FCreatedDefs[i], i)));
    FColumns.emplace_back(FCreatedDefs[i].DataType);
  }
  FBuffer.assign(FFields.size(), TBufferValue{});
  FKeyBuffer.assign(FFields.size(), TBufferValue{});
  FCreated = true;
  ResetRows();
  FState = dsBrowse;
  // Order and filter were possibly set before the fields existed.
  std::string pending;
  // A bad order or filter does not abort creation: that setting is cleared, the table stays open,
  // and the first message is rethrown at the end.
  try {
    ApplyOrder();
  } catch (const ERecordTableError& e) {
    FIndexFieldNames.clear();
    FIndexName.clear();
    FActiveKey.clear();
    pending = e.what();
  }
  if (FFiltered) {
    try {
      RecompileFilter();
    } catch (const ERecordTableError& e) {
      FFiltered = false;
      FFilterExpr.reset();
      if (pending.empty()) pending = e.what();
    }
  }
  InvalidateView();
  // Callers that catch this still have an open, created table.
  if (!pending.empty()) throw ERecordTableError(pending);
}

// Later opens reuse the fields. Since Close empties the rows, a reopened table starts empty.
void TRecordTable::Open() {
  if (FState != dsInactive) return;
  if (!FCreated) {
    CreateDataSet();
    return;
  }
  ResetRows();
  FState = dsBrowse;
  InvalidateView();
  NotifyChange(dcDataSet);
}

// Pending edits are dropped, not posted.
void TRecordTable::Close() {
  if (FState == dsInactive) return;
  FState = dsInactive;
  ResetRows();
  NotifyChange(dcDataSet);
}

void TRecordTable::SetActive(bool value) {
  if (value)
    Open();
  else
    Close();
}

// Keeps fields and settings; the new epoch invalidates earlier bookmarks.
void TRecordTable::EmptyDataSet() {
  CheckActive();
  if (FState != dsBrowse) Cancel();
  ResetRows();
  InvalidateView();
  NotifyChange(dcDataSet);
}

// --- buffers ---------------------------------------------------------------------------

void TRecordTable::ClearBuffer(std::vector<TBufferValue>& buffer) const {
  // Only Null is reset; Int, Float and Bool keep old values, so readers check Null first.
  for (TBufferValue& b : buffer) {
    b.Null = true;
    b.Text.clear();  // keeps its capacity for the next row
  }
}

// Text bytes are copied into the buffer's own string.
void TRecordTable::LoadBuffer(std::uint32_t row) {
  for (std::size_t f = 0; f < FColumns.size(); ++f) {
    const TCellValue c = CellOfRow(row, static_cast<int>(f));
    TBufferValue& b = FBuffer[f];
    b.Null = c.Null;
    b.Int = c.Int;
    b.Float = c.Float;
    b.Bool = c.Bool;
    b.Text.assign(c.Text.data(), c.Text.size());
  }
}

// Two nulls are equal whatever stale payload they hold.
bool TRecordTable::BufferDiffers(std::uint32_t row, int field) const {
  const TCellValue c = CellOfRow(row, field);
  const TBufferValue& b = FBuffer[static_cast<std::size_t>(field)];
  if (c.Null != b.Null) return true;
  if (c.Null) return false;
  switch (FColumns[static_cast<std::size_t>(field)].DataType()) {
    case ftInteger:
    case ftAutoInc:
      return c.Int != b.Int;
    case ftFloat:
      return c.Float != b.Float;
    case ftBoolean:
      return c.Bool != b.Bool;
    default:
      return c.Text != b.Text;
  }
}

// Every field is written, changed or not; a null is written only when the cell is not null
// already. Integers are stored through a std::int32_t cast.
void TRecordTable::WriteBufferToRow(std::uint32_t row) {
  for (std::size_t f = 0; f < FColumns.size(); ++f) {
    TRecordColumn& col = FColumns[f];
    const TBufferValue& b = FBuffer[f];
    if (b.Null) {
      if (!col.IsNull(row)) col.SetNull(row);
      continue;
    }
    switch (col.DataType()) {
      case ftInteger:
      case ftAutoInc:
        col.SetInteger(row, static_cast<std::int32_t>(b.Int));
        break;
      case ftFloat:
        col.SetFloat(row, b.Float);
        break;
      case ftBoolean:
        col.SetBoolean(row, b.Bool);
        break;
      default:
        col.SetString(row, b.Text);
        break;
    }
  }
}

// The cap keeps row numbers below the kNoRow marker. FDeadBits gains a word when the new row
// number is a multiple of 64, so each word holds 64 rows; row 70 is bit 6 of word 1.
std::uint32_t TRecordTable::AllocRow() {
  if (FRowCount == kNoRow - 1) throw ERecordTableError("Table " + FName + " is full");
  for (TRecordColumn& c : FColumns) c.PushNull();
  if ((FRowCount & 63) == 0) FDeadBits.push_back(0);
  return FRowCount++;
}

// --- row changes -----------------------------------------------------------------------

void TRecordTable::CheckBrowseMode() {
  // Edit or insert ends by posting if something was modified, else by cancelling; key mode returns
  // to the saved state.
  CheckActive();
  if (FState == dsEdit || FState == dsInsert) {
    if (FModified)
      Post();
    else
      Cancel();
  } else if (FState == dsSetKey) {
    FState = FKeyPrevState;
  }
}

// Nothing is added until Post; FInsertAppends makes PostInsert put the row at the end.
void TRecordTable::Append() {
  CheckBrowseMode();
  ClearBuffer(FBuffer);
  FInsertAppends = true;
  FState = dsInsert;
  FModified = false;
}

// At Post the row goes in front of the current row in natural order.
void TRecordTable::Insert() {
  CheckBrowseMode();
  ClearBuffer(FBuffer);
  FInsertAppends = false;
  FState = dsInsert;
  FModified = false;
}

// A second call while editing keeps the pending changes. FEditRow fixes which row PostEdit writes.
void TRecordTable::Edit() {
  CheckActive();
  if (FState == dsEdit || FState == dsInsert) return;
  CheckBrowseMode();
  if (FCurRow == kNoRow) throw ERecordTableError("Cannot perform this operation on an empty dataset");
  LoadBuffer(FCurRow);
  FEditRow = FCurRow;
  FState = dsEdit;
  FModified = false;
}

// The buffer keeps its contents; dcRecord makes listeners show the stored values again.
void TRecordTable::Cancel() {
  if (FState == dsSetKey) {
    FState = FKeyPrevState;
    return;
  }
  if (FState != dsEdit && FState != dsInsert) return;
  FState = dsBrowse;
  FModified = false;
  FEditRow = kNoRow;
  NotifyChange(dcRecord);
}

// Fields are matched by name and set through SetAsVariant; fields the source lacks are skipped.
void TRecordTable::CopyRecord(const TRecordTable& source) {
  if (FState != dsEdit && FState != dsInsert) throw ERecordTableError("Dataset not in edit or insert mode");
  for (const auto& f : FFields) {
    const TField* s = source.FindField(f->FieldName());
    if (s == nullptr) continue;
    f->SetAsVariant(s->AsVariant());
  }
}

// Outside edit and insert it returns without notifying.
void TRecordTable::Post() {
  CheckActive();
  if (FState == dsInsert)
    PostInsert();
  else if (FState == dsEdit)
    PostEdit();
  else
    return;
  FModified = false;
  NotifyChange(dcDataSet);
}

void TRecordTable::PostInsert() {
  // Number autoinc fields that were left empty.
  for (std::size_t f = 0; f < FFields.size(); ++f) {
    if (FFields[f]->DataType() != ftAutoInc) continue;
    TBufferValue& b = FBuffer[f];
    if (b.Null) {
      b.Int = FAutoIncNext;
      b.Null = false;
    }
    // The counter also moves past explicit values. With FAutoIncNext 5, a row given 10 stores 10
    // and the next empty row gets 11. All autoinc fields share one counter.
    FAutoIncNext = std::max<std::int64_t>(FAutoIncNext, b.Int + 1);
  }
  const std::uint32_t previous = FCurRow;
  // A middle insert needs a current row; Append or an empty table puts the row at the end.
  const bool middle = !FInsertAppends && previous != kNoRow;
  std::int64_t previousPos = -1;
  if (middle) previousPos = CurPos();  // brings the view up to date before the new row

  const std::uint32_t row = AllocRow();
  WriteBufferToRow(row);
  FState = dsBrowse;

  if (middle) {
    if (FNaturalIsPhysical) {
      // Natural order was the physical order so far; from now on it is kept as a list.
      FNatural.clear();
      FNatural.reserve(row + 1);
      // Only live rows before the new one are listed here; the new row is placed below.
      for (std::uint32_t r = 0; r < row; ++r)
        if (!RowDeleted(r)) FNatural.push_back(r);
      FNaturalDeadSeen = FDeadCount;
      FNaturalIsPhysical = false;
    }
    auto it = std::find(FNatural.begin(), FNatural.end(), previous);
    // The row is placed just before the previous current row. If that row is missing, find returns
    // end and the row goes last.
    FNatural.insert(it, row);
  } else if (!FNaturalIsPhysical) {
    FNatural.push_back(row);
  }

  const bool passes = RowPassesFilter(row);
  if (middle && !KeyOrderActive() && FViewValid) {
    // Natural order: the row takes the place of the previous current row.
    if (passes) FView.insert(FView.begin() + previousPos, row);
    // Marking the new row as covered stops MergePendingIntoView from appending it again at the
    // end. Example: view [3,7,9] with 7 current; Insert adds row 10, the view becomes [3,10,7,9],
    // and 10 is current at position 1.
    FViewCovered = FRowCount;
  }
  if (passes) {
    FCurRow = row;
    // Under key order the position is unknown; -1 makes CurPos find it.
    FCurPos = middle && !KeyOrderActive() ? previousPos : -1;
  } else {
    // The new row is hidden by the filter: stay on the previous row when it is visible.
    FCurRow = previous;
    FCurPos = -1;
    // Resync moves to the first visible row when the previous one is gone or hidden.
    if (FCurRow == kNoRow || CurPos() < 0) Resync();
  }
  // No RecordCount here: with an index active that would merge every appended row at once.
  FBof = FEof = FCurRow == kNoRow;
}

bool TRecordTable::FieldsTouch(const std::vector<int>& fields, const std::vector<bool>& changed) const {
  for (int f : fields)
    if (changed[static_cast<std::size_t>(f)]) return true;
  return false;
}

// With nothing changed, no cell is written. View work happens only when a changed field feeds the
// filter or the active key.
void TRecordTable::PostEdit() {
  const std::uint32_t row = FEditRow;
  std::vector<bool> changed(FFields.size(), false);
  bool any = false;
  for (std::size_t f = 0; f < FFields.size(); ++f) {
    changed[f] = BufferDiffers(row, static_cast<int>(f));
    any = any || changed[f];
  }
  FState = dsBrowse;
  FEditRow = kNoRow;
  if (!any) return;

  bool filterTouched = false;
  if (FFiltered && FFilterExpr)
    for (std::size_t f = 0; f < changed.size(); ++f)
      if (changed[f] && FFilterFields[f]) filterTouched = true;
  const bool orderTouched = KeyOrderActive() && FieldsTouch(FActiveKey, changed);

  // Take the row out of the view and of the sorted caches while its old values still order it.
  std::int64_t pos = -1;
  if (filterTouched || orderTouched) {
    pos = CurPos();
    if (pos >= 0) FView.erase(FView.begin() + pos);
  }
  std::vector<TSortCache*> resort;
  for (auto& [key, cache] : FSortCaches) {
    // Caches not yet covering the row, or whose fields are unchanged, are skipped; EnsureSorted
    // adds uncovered rows later.
    if (!cache.Valid || row >= cache.Covered || !FieldsTouch(cache.FieldNos, changed)) continue;
    const auto& fields = cache.FieldNos;
    auto it = std::lower_bound(cache.Rows.begin(), cache.Rows.end(), row, [&](std::uint32_t a, std::uint32_t b) {
      const int c = CompareRows(a, b, fields);
      return c < 0 || (c == 0 && a < b);
    });
    if (it != cache.Rows.end() && *it == row) {
      cache.Rows.erase(it);
      resort.push_back(&cache);
    } else {
      cache.Valid = false;  // should not happen; rebuild on next use
    }
  }

  WriteBufferToRow(row);

  // Reinserting with the new values keeps each cache sorted without a full re-sort.
  for (TSortCache* cache : resort) {
    const auto& fields = cache->FieldNos;
    auto it = std::lower_bound(cache->Rows.begin(), cache->Rows.end(), row, [&](std::uint32_t a, std::uint32_t b) {
      const int c = CompareRows(a, b, fields);
      return c < 0 || (c == 0 && a < b);
    });
    cache->Rows.insert(it, row);
  }

  if (pos >= 0) {
    if (RowPassesFilter(row)) {
      // Under key order the row moves to its new sorted place and the cursor follows; under
      // natural order it returns to its old position.
      if (KeyOrderActive()) {
        auto it = std::lower_bound(FView.begin(), FView.end(), row, [&](std::uint32_t a, std::uint32_t b) {
          const int c = CompareRows(a, b, FActiveKey);
          return c < 0 || (c == 0 && a < b);
        });
        pos = it - FView.begin();
        FView.insert(it, row);
      } else {
        FView.insert(FView.begin() + pos, row);
      }
      FCurRow = row;
      FCurPos = pos;
    } else if (FView.empty()) {
      FCurRow = kNoRow;
      FCurPos = -1;
      FBof = FEof = true;
    } else {
      // The row left the view: the cursor goes to the row that took its place.
      if (pos >= static_cast<std::int64_t>(FView.size())) pos = static_cast<std::int64_t>(FView.size()) - 1;
      // Example: in view [2,5,8], row 8 at position 2 is now filtered out, leaving [2,5]; the
      // position clamps to 1 and row 5 becomes current.
      FCurRow = FView[static_cast<std::size_t>(pos)];
      FCurPos = pos;
    }
  }
}

// Insert mode just drops the unsaved row; an edit is cancelled, not posted. Only the dead bit is
// set; caches and the natural list drop dead rows later by comparing dead counts. Deleting 9 at
// position 2 of [4,6,9] leaves 6 current with EOF set.
void TRecordTable::Delete() {
  CheckActive();
  if (FState == dsInsert) {
    Cancel();
    return;
  }
  if (FState == dsEdit || FState == dsSetKey) Cancel();
  const std::int64_t pos = CurPos();
  if (FCurRow == kNoRow || pos < 0) throw ERecordTableError("Cannot perform this operation on an empty dataset");
  const std::uint32_t row = FCurRow;
  FView.erase(FView.begin() + pos);
  FDeadBits[row >> 6] |= 1ULL << (row & 63);
  ++FDeadCount;
  if (FView.empty()) {
    FCurRow = kNoRow;
    FCurPos = -1;
    FBof = FEof = true;
  } else if (pos < static_cast<std::int64_t>(FView.size())) {
    FCurRow = FView[static_cast<std::size_t>(pos)];
    FCurPos = pos;
    FBof = FEof = false;
  } else {
    FCurRow = FView.back();
    FCurPos = static_cast<std::int64_t>(FView.size()) - 1;
    FBof = false;
    FEof = true;
  }
  NotifyChange(dcDataSet);
}

// An estimate from capacities: 8 bytes per dead-bit word, 4 per row number, plus each column's own
// figure.
std::size_t TRecordTable::MemoryBytes() const {
  std::size_t bytes = FDeadBits.capacity() * 8 + FNatural.capacity() * 4 + FView.capacity() * 4;
  for (const TRecordColumn& c : FColumns) bytes += c.MemoryBytes();
  for (const auto& [key, cache] : FSortCaches) bytes += cache.Rows.capacity() * 4;
  return bytes;
}

}  // namespace vintrel
