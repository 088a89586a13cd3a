// Record table: the view of visible rows (filter, order), sorting, navigation, bookmarks.
#include <algorithm>
#include <bit>

#include "util/RecordFilter.h"
#include "util/RecordTable.h"

namespace vintrel {

namespace {

int CompareInts(std::int64_t a, std::int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

// --- comparisons -----------------------------------------------------------------------

int TRecordTable::CompareRows(std::uint32_t a, std::uint32_t b, const std::vector<int>& fields) const {
  // Same order as CompareCells: nulls first, and a tie moves to the next field. The result is 0
  // for rows equal on every field; callers then break ties by row number, giving the strict order
  // that sorted views and caches use.
  for (int f : fields) {
    const TRecordColumn& col = FColumns[static_cast<std::size_t>(f)];
    const bool na = col.IsNull(a), nb = col.IsNull(b);
    if (na || nb) {
      if (na != nb) return na ? -1 : 1;
      continue;
    }
    int c = 0;
    switch (col.DataType()) {
      case ftInteger:
      case ftAutoInc:
        c = CompareInts(col.GetInteger(a), col.GetInteger(b));
        break;
      case ftFloat: {
        const double x = col.GetFloat(a), y = col.GetFloat(b);
        c = x < y ? -1 : (x > y ? 1 : 0);
        break;
      }
      case ftBoolean:
        c = CompareInts(col.GetBoolean(a), col.GetBoolean(b));
        break;
      default: {
        const int r = col.GetString(a).compare(col.GetString(b));
        c = r < 0 ? -1 : (r > 0 ? 1 : 0);
        break;
      }
    }
    if (c != 0) return c;
  }
  return 0;
}

// Every row passes while filtering is off or no expression is compiled.
bool TRecordTable::RowPassesFilter(std::uint32_t row) const {
  if (!FFiltered || !FFilterExpr) return true;
  return FFilterExpr->Matches(*this, row, (FFilterOptions & foCaseInsensitive) != 0);
}

// --- sorted caches ---------------------------------------------------------------------

void TRecordTable::SortRows(std::vector<std::uint32_t>& rows, const std::vector<int>& fields) const {
  // Sort on a key made from the first field (for a text its first 16 bytes and the text
  // itself), which keeps most comparisons away from the columns; equal keys fall back to
  // the full order of the remaining fields.
  struct TEntry {
    std::uint64_t Key;
    std::uint64_t Key2;
    std::string_view Text;
    std::uint32_t Row;
    bool NotNull;
  };
  if (fields.empty()) {
    std::sort(rows.begin(), rows.end());
    return;
  }
  const int first = fields.front();
  const TRecordColumn& col = FColumns[static_cast<std::size_t>(first)];
  const TFieldType type = col.DataType();
  const bool text = IsTextFieldType(type);
  std::vector<TEntry> entries(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::uint32_t r = rows[i];
    TEntry& e = entries[i];
    e.Row = r;
    e.NotNull = !col.IsNull(r);
    e.Key = e.Key2 = 0;
    if (!e.NotNull) continue;
    switch (type) {
      case ftInteger:
      case ftAutoInc:
        // Adding 2^31 turns signed values into ascending unsigned keys: -1 becomes 0x7FFFFFFF and
        // 0 becomes 0x80000000.
        e.Key = static_cast<std::uint64_t>(static_cast<std::int64_t>(col.GetInteger(r)) + 0x80000000LL);
        break;
      case ftBoolean:
        e.Key = col.GetBoolean(r) ? 1 : 0;
        break;
      case ftFloat: {
        const std::uint64_t bits = std::bit_cast<std::uint64_t>(col.GetFloat(r) + 0.0);  // -0 as 0
        // Negative doubles get all bits inverted and others get the sign bit set, so unsigned key
        // order is numeric order: -2.0 < -1.0 < 0.0 < 1.0.
        e.Key = (bits >> 63) ? ~bits : (bits | (1ULL << 63));
        break;
      }
      default: {
        e.Text = col.GetString(r);
        // Bytes 0-7 go big-endian into Key and bytes 8-15 into Key2, padded with zero bytes, so
        // key order matches byte order over the first 16 bytes.
        for (std::size_t k = 0; k < 16; ++k) {
          const std::uint64_t byte = k < e.Text.size() ? static_cast<unsigned char>(e.Text[k]) : 0U;
          if (k < 8)
            e.Key = (e.Key << 8) | byte;
          else
            e.Key2 = (e.Key2 << 8) | byte;
        }
        break;
      }
    }
  }
  const std::vector<int> rest(fields.begin() + 1, fields.end());
  // This order must agree with CompareRows on fields followed by row number, since the cache and
  // the view are later searched with that comparator. Nulls come first.
  std::sort(entries.begin(), entries.end(), [&](const TEntry& a, const TEntry& b) {
    if (a.NotNull != b.NotNull) return b.NotNull;
    if (a.Key != b.Key) return a.Key < b.Key;
    if (a.Key2 != b.Key2) return a.Key2 < b.Key2;
    if (text && a.NotNull && a.Text.size() > 16 && b.Text.size() > 16) {
      const int t = a.Text.compare(16, std::string_view::npos, b.Text.substr(16));
      if (t != 0) return t < 0;
    } else if (text && a.NotNull && a.Text.size() != b.Text.size()) {
      return a.Text.size() < b.Text.size();  // equal 16 bytes: the shorter one first
    }
    const int c = rest.empty() ? 0 : CompareRows(a.Row, b.Row, rest);
    return c < 0 || (c == 0 && a.Row < b.Row);
  });
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = entries[i].Row;
}

// The key string lists field numbers in order, such as "2,0," for [2,0], so [0,2] gets a separate
// cache; operator[] creates the entry on first use.
TRecordTable::TSortCache& TRecordTable::SortCacheFor(const std::vector<int>& fields) const {
  std::string key;
  for (int f : fields) key += std::to_string(f) + ",";
  TSortCache& cache = FSortCaches[key];
  if (cache.FieldNos.empty()) cache.FieldNos = fields;
  return cache;
}

// Brings a cache up to date in one of three ways. An invalid cache is rebuilt from all live rows.
// Rows deleted since DeadSeen are filtered out. Rows past Covered are added: up to 16 by binary
// insertion, more by sorting them and merging.
void TRecordTable::EnsureSorted(TSortCache& cache) const {
  const auto& fields = cache.FieldNos;
  auto less = [&](std::uint32_t a, std::uint32_t b) {
    const int c = CompareRows(a, b, fields);
    return c < 0 || (c == 0 && a < b);
  };
  auto dead = [&](std::uint32_t r) { return RowDeleted(r); };
  if (!cache.Valid) {
    cache.Rows.clear();
    cache.Rows.reserve(FRowCount - FDeadCount);
    for (std::uint32_t r = 0; r < FRowCount; ++r)
      if (!RowDeleted(r)) cache.Rows.push_back(r);
    SortRows(cache.Rows, fields);
    cache.Covered = FRowCount;
    cache.DeadSeen = FDeadCount;
    cache.Valid = true;
    return;
  }
  if (cache.DeadSeen != FDeadCount) {
    cache.Rows.erase(std::remove_if(cache.Rows.begin(), cache.Rows.end(), dead), cache.Rows.end());
    cache.DeadSeen = FDeadCount;
  }
  if (cache.Covered < FRowCount) {
    const std::size_t old = cache.Rows.size();
    for (std::uint32_t r = cache.Covered; r < FRowCount; ++r)
      if (!RowDeleted(r)) cache.Rows.push_back(r);
    std::vector<std::uint32_t> fresh(cache.Rows.begin() + static_cast<std::ptrdiff_t>(old), cache.Rows.end());
    cache.Covered = FRowCount;
    if (fresh.size() <= 16) {
      cache.Rows.resize(old);
      for (std::uint32_t r : fresh)
        cache.Rows.insert(std::lower_bound(cache.Rows.begin(), cache.Rows.end(), r, less), r);
      return;
    }
    SortRows(fresh, fields);
    std::copy(fresh.begin(), fresh.end(), cache.Rows.begin() + static_cast<std::ptrdiff_t>(old));
    std::inplace_merge(cache.Rows.begin(), cache.Rows.begin() + static_cast<std::ptrdiff_t>(old), cache.Rows.end(),
                       less);
    cache.Covered = FRowCount;
  }
}

// --- the view --------------------------------------------------------------------------

void TRecordTable::InvalidateView() {
  // FCurRow is kept, so CurPos finds the current row again after the rebuild.
  FViewValid = false;
  FCurPos = -1;
}

// Key order filters the shared sorted cache, so changing the filter does not re-sort. Natural
// order scans row numbers, or scans FNatural once a middle insert has made it a list, pruning dead
// rows from it first.
void TRecordTable::RebuildView() const {
  FView.clear();
  if (KeyOrderActive()) {
    TSortCache& cache = SortCacheFor(FActiveKey);
    EnsureSorted(cache);
    if (!FFiltered || !FFilterExpr) {
      FView = cache.Rows;
    } else {
      for (std::uint32_t r : cache.Rows)
        if (RowPassesFilter(r)) FView.push_back(r);
    }
  } else {
    if (FNaturalIsPhysical) {
      FView.reserve(FRowCount - FDeadCount);
      for (std::uint32_t r = 0; r < FRowCount; ++r)
        if (!RowDeleted(r) && RowPassesFilter(r)) FView.push_back(r);
    } else {
      if (FNaturalDeadSeen != FDeadCount) {
        FNatural.erase(std::remove_if(FNatural.begin(), FNatural.end(), [&](std::uint32_t r) { return RowDeleted(r); }),
                       FNatural.end());
        FNaturalDeadSeen = FDeadCount;
      }
      FView.reserve(FNatural.size());
      for (std::uint32_t r : FNatural)
        if (!RowDeleted(r) && RowPassesFilter(r)) FView.push_back(r);
    }
  }
  FViewCovered = FRowCount;
  FViewValid = true;
  FCurPos = -1;
}

// Picks up rows allocated since the view was built, skipping dead or filtered ones. PostInsert
// raises FViewCovered past rows it placed itself, so those are not added twice.
void TRecordTable::MergePendingIntoView() const {
  std::vector<std::uint32_t> pending;
  for (std::uint32_t r = FViewCovered; r < FRowCount; ++r)
    if (!RowDeleted(r) && RowPassesFilter(r)) pending.push_back(r);
  FViewCovered = FRowCount;
  if (pending.empty()) return;
  if (!KeyOrderActive()) {
    // Appended rows come last in natural order; positions before them stay.
    FView.insert(FView.end(), pending.begin(), pending.end());
    return;
  }
  auto less = [&](std::uint32_t a, std::uint32_t b) {
    const int c = CompareRows(a, b, FActiveKey);
    return c < 0 || (c == 0 && a < b);
  };
  // Sorted inserts shift positions, so the cached cursor position is dropped.
  FCurPos = -1;
  if (pending.size() <= 16) {
    // A few rows (lookups between appends): put each in its place.
    for (std::uint32_t r : pending) FView.insert(std::lower_bound(FView.begin(), FView.end(), r, less), r);
    return;
  }
  // With many rows, they are sorted once and merged instead of inserted one by one.
  SortRows(pending, FActiveKey);
  const std::size_t old = FView.size();
  FView.insert(FView.end(), pending.begin(), pending.end());
  std::inplace_merge(FView.begin(), FView.begin() + static_cast<std::ptrdiff_t>(old), FView.end(), less);
  FCurPos = -1;
}

// Deleted rows need nothing here: Delete erases them from FView itself.
void TRecordTable::EnsureView() const {
  if (!FViewValid)
    RebuildView();
  else if (FViewCovered < FRowCount)
    MergePendingIntoView();
}

// Returns -1 for the no-row marker, an unknown or deleted row, or one hidden by the filter. Key
// order uses a binary search by key and row number; physical natural order relies on the view
// holding ascending row numbers; otherwise the search is linear.
std::int64_t TRecordTable::FindInView(std::uint32_t row) const {
  EnsureView();
  if (row == kNoRow || row >= FRowCount || RowDeleted(row)) return -1;
  if (KeyOrderActive()) {
    auto it = std::lower_bound(FView.begin(), FView.end(), row, [&](std::uint32_t a, std::uint32_t b) {
      const int c = CompareRows(a, b, FActiveKey);
      return c < 0 || (c == 0 && a < b);
    });
    return it != FView.end() && *it == row ? it - FView.begin() : -1;
  }
  if (FNaturalIsPhysical) {
    auto it = std::lower_bound(FView.begin(), FView.end(), row);
    return it != FView.end() && *it == row ? it - FView.begin() : -1;
  }
  auto it = std::find(FView.begin(), FView.end(), row);
  return it != FView.end() ? it - FView.begin() : -1;
}

// Trusts the cached position only if the view still has FCurRow there; otherwise it searches and
// caches the result. Returns -1 when the current row is not visible.
std::int64_t TRecordTable::CurPos() const {
  EnsureView();
  if (FCurRow == kNoRow) return -1;
  if (FCurPos >= 0 && FCurPos < static_cast<std::int64_t>(FView.size()) &&
      FView[static_cast<std::size_t>(FCurPos)] == FCurRow)
    return FCurPos;
  FCurPos = FindInView(FCurRow);
  return FCurPos;
}

void TRecordTable::MoveToPos(std::int64_t pos) {
  FCurRow = FView[static_cast<std::size_t>(pos)];
  FCurPos = pos;
}

// Keeps the current row if it is still visible, else takes the first; it sends no notification, so
// callers do.
void TRecordTable::Resync() {
  EnsureView();
  if (FView.empty()) {
    FCurRow = kNoRow;
    FCurPos = -1;
    FBof = FEof = true;
    return;
  }
  if (CurPos() < 0) MoveToPos(0);
  FBof = FEof = false;
}

// --- navigation ------------------------------------------------------------------------

void TRecordTable::First() {
  CheckBrowseMode();
  EnsureView();
  if (FView.empty()) {
    FCurRow = kNoRow;
    FCurPos = -1;
    FBof = FEof = true;
  } else {
    MoveToPos(0);
    FBof = true;
    FEof = false;
  }
  NotifyChange(dcRecord);
}

void TRecordTable::Last() {
  CheckBrowseMode();
  EnsureView();
  if (FView.empty()) {
    FCurRow = kNoRow;
    FCurPos = -1;
    FBof = FEof = true;
  } else {
    MoveToPos(static_cast<std::int64_t>(FView.size()) - 1);
    FBof = false;
    FEof = true;
  }
  NotifyChange(dcRecord);
}

// At the last row only EOF is set, with no move or notification. A current row that is not visible
// sends the cursor to the first row without notifying.
void TRecordTable::Next() {
  CheckBrowseMode();
  const std::int64_t pos = CurPos();
  if (pos < 0) {
    Resync();
    return;
  }
  if (pos + 1 >= static_cast<std::int64_t>(FView.size())) {
    FEof = true;
    return;
  }
  MoveToPos(pos + 1);
  FBof = FEof = false;
  NotifyChange(dcRecord);
}

// Mirror of Next: at position 0 only BOF is set.
void TRecordTable::Prior() {
  CheckBrowseMode();
  const std::int64_t pos = CurPos();
  if (pos < 0) {
    Resync();
    return;
  }
  if (pos == 0) {
    FBof = true;
    return;
  }
  MoveToPos(pos - 1);
  FBof = FEof = false;
  NotifyChange(dcRecord);
}

// Counts visible rows, with filtered ones excluded; the call also merges rows appended since the
// last view update.
int TRecordTable::RecordCount() const {
  if (FState == dsInactive) return 0;
  EnsureView();
  return static_cast<int>(FView.size());
}

// Returns a 1-based number, or 0 when closed or when the current row is not visible.
int TRecordTable::RecNo() const {
  if (FState == dsInactive) return 0;
  const std::int64_t pos = CurPos();
  return pos < 0 ? 0 : static_cast<int>(pos + 1);
}

// Out-of-range numbers are ignored: with 3 rows, 3 moves to position 2 and 4 does nothing.
void TRecordTable::SetRecNo(int recNo) {
  CheckBrowseMode();
  EnsureView();
  if (recNo < 1 || recNo > static_cast<int>(FView.size())) return;
  MoveToPos(recNo - 1);
  FBof = FEof = false;
  NotifyChange(dcRecord);
}

// Gives the physical row at a 1-based position without moving the cursor; kNoRow when closed or
// out of range.
std::uint32_t TRecordTable::RowAtRecNo(int recNo) const {
  if (FState == dsInactive) return kNoRow;
  EnsureView();
  if (recNo < 1 || recNo > static_cast<int>(FView.size())) return kNoRow;
  return FView[static_cast<std::size_t>(recNo - 1)];
}

// --- bookmarks -------------------------------------------------------------------------

TBookmark TRecordTable::GetBookmark() const {
  // A bookmark names the physical row, so it survives reordering and filtering. ResetRows gives a
  // new epoch, which voids it after Close, EmptyDataSet or reopening.
  TBookmark b;
  if (FState == dsInactive || FCurRow == kNoRow) return b;
  b.Epoch = FEpoch;
  b.Row = FCurRow;
  return b;
}

bool TRecordTable::BookmarkValid(const TBookmark& bookmark) const {
  // Also false when the row was deleted or is now filtered out.
  if (FState == dsInactive || bookmark.IsEmpty() || bookmark.Epoch != FEpoch) return false;
  return FindInView(bookmark.Row) >= 0;
}

bool TRecordTable::GotoBookmark(const TBookmark& bookmark) {
  // These checks come before CheckBrowseMode, so a stale bookmark leaves a pending edit alone; a
  // current one ends it, even if its row is then not found.
  if (FState == dsInactive || bookmark.IsEmpty() || bookmark.Epoch != FEpoch) return false;
  CheckBrowseMode();
  const std::int64_t pos = FindInView(bookmark.Row);
  if (pos < 0) return false;
  MoveToPos(pos);
  FBof = FEof = false;
  NotifyChange(dcRecord);
  return true;
}

}  // namespace vintrel
