// Record table: indexes, key lookup, Locate and the filter settings.
#include <algorithm>
#include <cstring>

#include "util/RecordFilter.h"
#include "util/tavik_functions.h"
#include "util/RecordTable.h"

namespace vintrel {

namespace {

int CompareInts(std::int64_t a, std::int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

// Null sorts before any non-null value and two nulls are equal; integer, float and boolean types
// compare their member, and every other type compares Text byte by byte. CompareRows orders stored
// rows the same way, and GotoKey's binary search over the sorted view depends on that.
int CompareCells(const TRecordTable::TCellValue& a, const TRecordTable::TCellValue& b, TFieldType t) {
  if (a.Null || b.Null) return a.Null == b.Null ? 0 : (a.Null ? -1 : 1);
  switch (t) {
    case ftInteger:
    case ftAutoInc:
      return CompareInts(a.Int, b.Int);
    case ftFloat:
      return a.Float < b.Float ? -1 : (a.Float > b.Float ? 1 : 0);
    case ftBoolean:
      return CompareInts(a.Bool, b.Bool);
    default: {
      const int c = a.Text.compare(b.Text);
      return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
  }
}

// Only the first prefix.size() bytes of s are compared, so s may be longer than prefix; a longer
// prefix never matches.
bool StartsWith(std::string_view s, std::string_view prefix, bool ignoreCase) {
  if (prefix.size() > s.size()) return false;
  if (!ignoreCase) return std::memcmp(s.data(), prefix.data(), prefix.size()) == 0;
  return tavik_same_text(s.substr(0, prefix.size()), prefix);
}

}  // namespace

// key is indexed by field number, not by position in fields; the first nonzero field result
// decides.
int TRecordTable::CompareRowToBuffer(std::uint32_t row, const std::vector<int>& fields,
                                     const std::vector<TBufferValue>& key) const {
  for (int f : fields) {
    const TFieldType t = FColumns[static_cast<std::size_t>(f)].DataType();
    const int c = CompareCells(CellOfRow(row, f), CellOfBuffer(key[static_cast<std::size_t>(f)], t), t);
    if (c != 0) return c;
  }
  return 0;
}

// --- indexes ---------------------------------------------------------------------------

std::vector<int> TRecordTable::ResolveFieldList(std::string_view fields) const {
  // Splits a ';'-separated list into field numbers, trimming spaces. Empty segments are skipped,
  // so "Name;;Id;" equals "Name;Id". Duplicates are kept, and an unknown name throws.
  std::vector<int> out;
  // Before CreateDataSet, names are checked against the pending FFieldDefs.
  const TFieldDefs& defs = FCreated ? FCreatedDefs : FFieldDefs;
  while (!fields.empty()) {
    const std::size_t semi = fields.find(';');
    std::string_view name = fields.substr(0, semi);
    fields = semi == std::string_view::npos ? std::string_view() : fields.substr(semi + 1);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    if (name.empty()) continue;
    const int i = defs.IndexOf(name);
    if (i < 0) throw ERecordTableError("Field '" + std::string(name) + "' not found");
    out.push_back(i);
  }
  return out;
}

const TRecordIndexDef* TRecordTable::FindIndex(std::string_view name) const {
  for (const TRecordIndexDef& d : FIndexDefs)
    if (SameFieldName(d.Name, name)) return &d;
  return nullptr;
}

// The field list is checked only once field definitions exist; otherwise ApplyOrder resolves it at
// creation. The active order does not change.
void TRecordTable::AddIndex(std::string_view name, std::string_view fields) {
  if (name.empty()) throw ERecordTableError("Index name missing");
  if (FindIndex(name)) throw ERecordTableError("Index '" + std::string(name) + "' already exists");
  if (FCreated || FFieldDefs.Count() > 0) ResolveFieldList(fields);  // checks the names
  FIndexDefs.push_back({std::string(name), std::string(fields)});
}

// A named index wins over IndexFieldNames. On a missing index or an unknown field it throws before
// FActiveKey is replaced.
void TRecordTable::ApplyOrder() {
  std::vector<int> key;
  if (!FIndexName.empty()) {
    const TRecordIndexDef* d = FindIndex(FIndexName);
    if (!d) throw ERecordTableError("Index '" + FIndexName + "' not found");
    key = ResolveFieldList(d->Fields);
  } else {
    key = ResolveFieldList(FIndexFieldNames);
  }
  FActiveKey = std::move(key);
  InvalidateView();
}

// A non-empty list replaces any named index; on a table not yet created, CreateDataSet applies the
// order.
void TRecordTable::SetIndexFieldNames(std::string_view fields) {
  if (FState != dsInactive) CheckBrowseMode();
  // Clearing an order that is already clear sends no notification.
  if (fields.empty() && FIndexFieldNames.empty()) return;
  if (FCreated || FFieldDefs.Count() > 0) ResolveFieldList(fields);  // raises before changing
  FIndexFieldNames = std::string(fields);
  if (!fields.empty()) FIndexName.clear();
  if (FCreated) ApplyOrder();
  if (FState != dsInactive) {
    Resync();
    NotifyChange(dcDataSet);
  }
}

// Stores the index's own spelling and clears IndexFieldNames; an unknown name throws before
// anything changes.
void TRecordTable::SetIndexName(std::string_view name) {
  if (FState != dsInactive) CheckBrowseMode();
  if (name.empty()) {
    if (FIndexName.empty()) return;
    FIndexName.clear();
  } else {
    const TRecordIndexDef* d = FindIndex(name);
    if (!d) throw ERecordTableError("Index '" + std::string(name) + "' not found");
    FIndexName = d->Name;
    FIndexFieldNames.clear();
  }
  if (FCreated) ApplyOrder();
  if (FState != dsInactive) {
    Resync();
    NotifyChange(dcDataSet);
  }
}

// --- key lookup ------------------------------------------------------------------------

void TRecordTable::SetKey() {
  // The previous state is saved for GotoKey, Cancel and CheckBrowseMode to restore. FindKey and
  // Locate set fields in this state and then read the values from FKeyBuffer.
  CheckBrowseMode();
  ClearBuffer(FKeyBuffer);
  FKeyPrevState = FState;
  FState = dsSetKey;
}

// Key fields left unset are null and match only null cells. With key Name;Id and only Name set to
// "Ann", row ("Ann", 5) compares greater, so only ("Ann", null) is found. Rows hidden by the
// filter are never found.
bool TRecordTable::GotoKey() {
  CheckActive();
  // The state is restored before the index check, so even the throw leaves key mode.
  if (FState == dsSetKey) FState = FKeyPrevState;
  if (!KeyOrderActive()) throw ERecordTableError("GotoKey on table " + FName + " needs an active index");
  EnsureView();
  auto it = std::lower_bound(FView.begin(), FView.end(), 0U, [&](std::uint32_t row, std::uint32_t) {
    return CompareRowToBuffer(row, FActiveKey, FKeyBuffer) < 0;
  });
  // lower_bound gives the first row not below the key; on a miss the cursor stays put.
  if (it == FView.end() || CompareRowToBuffer(*it, FActiveKey, FKeyBuffer) != 0) return false;
  MoveToPos(it - FView.begin());
  FBof = FEof = false;
  NotifyChange(dcRecord);
  return true;
}

// Extra values are ignored; key fields without a value stay null.
bool TRecordTable::FindKey(const std::vector<TFieldValue>& values) {
  SetKey();
  try {
    for (std::size_t i = 0; i < values.size() && i < FActiveKey.size(); ++i)
      FFields[static_cast<std::size_t>(FActiveKey[i])]->SetAsVariant(values[i]);
  } catch (...) {
    FState = FKeyPrevState;
    throw;
  }
  return GotoKey();
}

// Linear scan of the visible rows; the first match becomes current. The options affect text fields
// only: with loPartialKey a text matches when it starts with the value, so "Sm" finds "Smith";
// without it the lengths must also be equal. Null matches only null.
bool TRecordTable::Locate(std::string_view fields, const std::vector<TFieldValue>& values, TLocateOptions options) {
  CheckBrowseMode();
  const std::vector<int> nos = ResolveFieldList(fields);
  if (nos.size() != values.size())
    throw ERecordTableError("Locate on table " + FName + ": " + std::to_string(nos.size()) + " fields but " +
                            std::to_string(values.size()) + " values");
  // Convert the values to the field types once, through the key buffer.
  const TDataSetState saved = FState;
  FKeyPrevState = saved;
  FState = dsSetKey;
  // Borrowing the key buffer discards any key set earlier with SetKey.
  ClearBuffer(FKeyBuffer);
  std::vector<bool> convertible(nos.size(), true);
  for (std::size_t i = 0; i < nos.size(); ++i) {
    try {
      FFields[static_cast<std::size_t>(nos[i])]->SetAsVariant(values[i]);
    } catch (const ERecordTableError&) {
      convertible[i] = false;  // such a value matches no row
    }
  }
  FState = saved;
  for (bool c : convertible)
    if (!c) return false;
  const bool partial = (options & loPartialKey) != 0;
  const bool ignoreCase = (options & loCaseInsensitive) != 0;
  EnsureView();
  for (std::size_t pos = 0; pos < FView.size(); ++pos) {
    const std::uint32_t row = FView[pos];
    bool match = true;
    for (std::size_t i = 0; i < nos.size() && match; ++i) {
      const int f = nos[i];
      const TFieldType t = FColumns[static_cast<std::size_t>(f)].DataType();
      const TCellValue have = CellOfRow(row, f);
      const TCellValue want = CellOfBuffer(FKeyBuffer[static_cast<std::size_t>(f)], t);
      if (have.Null || want.Null) {
        match = have.Null == want.Null;
      } else if (IsTextFieldType(t)) {
        match = partial ? StartsWith(have.Text, want.Text, ignoreCase)
                        : have.Text.size() == want.Text.size() && StartsWith(have.Text, want.Text, ignoreCase);
      } else {
        match = CompareCells(have, want, t) == 0;
      }
    }
    if (match) {
      MoveToPos(static_cast<std::int64_t>(pos));
      FBof = FEof = false;
      NotifyChange(dcRecord);
      return true;
    }
  }
  return false;
}

// --- filter ----------------------------------------------------------------------------

void TRecordTable::RecompileFilter() {
  // Parse runs first, so an error thrown there leaves the old expression and flags. FFilterFields
  // marks the fields the expression reads, letting PostEdit skip view work for edits outside them.
  std::unique_ptr<TRecordFilter> expr = TRecordFilter::Parse(FFilterText, FCreatedDefs);
  FFilterFields.assign(static_cast<std::size_t>(FCreatedDefs.Count()), false);
  for (int f : expr->FieldNos()) FFilterFields[static_cast<std::size_t>(f)] = true;
  FFilterExpr = std::move(expr);
}

// The text is stored even when filtering is off or the table is not created, and compiled only
// when both hold; a parse error restores the old text.
void TRecordTable::SetFilter(std::string_view text) {
  if (FState != dsInactive) CheckBrowseMode();
  if (text == FFilterText) return;
  const std::string old = FFilterText;
  FFilterText = std::string(text);
  if (FFiltered && FCreated) {
    try {
      RecompileFilter();
    } catch (...) {
      FFilterText = old;
      throw;
    }
    InvalidateView();
    if (FState != dsInactive) {
      Resync();
      NotifyChange(dcDataSet);
    }
  }
}

void TRecordTable::SetFiltered(bool value) {
  if (FState != dsInactive) CheckBrowseMode();
  if (value == FFiltered) return;
  if (value && FCreated) RecompileFilter();  // raises with Filtered still off
  FFiltered = value;
  // With no expression, RowPassesFilter lets every row through.
  if (!value) FFilterExpr.reset();
  InvalidateView();
  if (FState != dsInactive) {
    Resync();
    NotifyChange(dcDataSet);
  }
}

// Comparing before CheckBrowseMode means that setting equal options never ends a pending edit.
void TRecordTable::SetFilterOptions(TFilterOptions options) {
  if (options == FFilterOptions) return;
  if (FState != dsInactive) CheckBrowseMode();
  FFilterOptions = options;
  if (FFiltered) {
    InvalidateView();
    if (FState != dsInactive) {
      Resync();
      NotifyChange(dcDataSet);
    }
  }
}

}  // namespace vintrel
