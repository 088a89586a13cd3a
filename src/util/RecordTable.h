#pragma once
// The in-memory record table: typed fields, rows with a cursor, indexes and key lookup,
// filters and bookmarks. Every table of the program is one (through TDataSetBase), also
// small working lists.
//
// Storage is by column (see RecordColumn.h); a row is a physical slot that keeps its number
// for the table's life, so bookmarks survive inserts and deletes of other rows. The visible
// rows (after filter, in index order) are kept in a view that is brought up to date lazily:
// appending many rows costs no sorting until the rows are looked at.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "util/RecordColumn.h"
#include "util/RecordTypes.h"

namespace vintrel {

class TRecordTable;
class TRecordFilter;

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey };

/// Options of Locate.
enum TLocateOption : unsigned { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = unsigned;

/// Options of the filter.
enum TFilterOption : unsigned { foCaseInsensitive = 1 };
using TFilterOptions = unsigned;

/// What changed, for OnDataChange.
enum TDataChangeKind { dcRecord, dcDataSet };

/// A saved position. Stays valid while its row exists; EmptyDataSet, Close and
/// CreateDataSet make every bookmark of the table invalid, and a bookmark of one table
/// never fits another.
struct TBookmark {
  std::uint64_t Epoch = 0;
  std::uint32_t Row = 0xFFFFFFFFU;
  bool IsEmpty() const { return Row == 0xFFFFFFFFU; }
};

struct TRecordIndexDef {
  std::string Name;
  std::string Fields;  // ";" list
};

/// A field of an open table. Reads give the value of the current row (or of the edit
/// buffer while editing or inserting, or of the key buffer after SetKey); writes need the
/// table in edit, insert or set-key state.
class TField {
 public:
  const std::string& FieldName() const { return FName; }
  TFieldType DataType() const { return FType; }
  int Size() const { return FSize; }
  int Index() const { return FIndex; }
  TRecordTable& DataSet() const { return *FTable; }

  bool IsNull() const;
  /// Text of the value: integers in decimal, floats in shortest form with a ".",
  /// booleans "True" / "False", null as "".
  std::string AsString() const;
  /// Like AsString without a copy for text fields; valid until the table changes.
  std::string_view AsStringView() const;
  /// Null gives 0; text that is not an integer raises ERecordTableError.
  std::int32_t AsInteger() const;
  double AsFloat() const;
  /// Null gives false; text "1"/"0", "true"/"false" (any case) and numbers convert.
  bool AsBoolean() const;
  TFieldValue AsVariant() const;

  /// Text longer than the size of an ftString field is cut to the size.
  void SetAsString(std::string_view value);
  void SetAsInteger(std::int64_t value);
  void SetAsFloat(double value);
  void SetAsBoolean(bool value);
  void SetAsVariant(const TFieldValue& value);
  void Clear();

 private:
  friend class TRecordTable;
  TField(TRecordTable* table, const TFieldDef& def, int index)
      : FTable(table), FName(def.Name), FType(def.DataType), FSize(def.Size), FIndex(index) {}
  TRecordTable* FTable;
  std::string FName;
  TFieldType FType;
  int FSize;
  int FIndex;
};

class TRecordTable {
 public:
  explicit TRecordTable(std::string name = {});
  virtual ~TRecordTable();
  TRecordTable(const TRecordTable&) = delete;
  TRecordTable& operator=(const TRecordTable&) = delete;

  const std::string& Name() const { return FName; }
  void SetName(std::string name) { FName = std::move(name); }
  int Tag() const { return FTag; }
  void SetTag(int tag) { FTag = tag; }

  // --- schema ---
  TFieldDefs& FieldDefs() { return FFieldDefs; }
  const TFieldDefs& FieldDefs() const { return FFieldDefs; }
  /// Fields of the created table (0 before CreateDataSet).
  int FieldCount() const { return static_cast<int>(FFields.size()); }
  TField& Fields(int index) const;
  /// Field by name, letter case ignored; ERecordTableError "Field 'x' not found".
  TField& FieldByName(std::string_view name) const;
  TField* FindField(std::string_view name) const;

  // --- lifecycle ---
  /// Builds the fields from the definitions and opens the table empty.
  void CreateDataSet();
  /// Opens a table that was created before (or creates it from the definitions).
  void Open();
  /// Closes the table; rows are dropped, fields and indexes are kept.
  void Close();
  bool Active() const { return FState != dsInactive; }
  void SetActive(bool value);
  /// Drops all rows, keeps fields, indexes, filter and order.
  void EmptyDataSet();
  TDataSetState State() const { return FState; }
  bool Modified() const { return FModified; }

  // --- rows ---
  void Append();
  /// Starts a new row that is placed before the current row (in natural order).
  void Insert();
  void Edit();
  /// Stores the edit buffer. A new row becomes the current row (when the filter hides it
  /// the cursor stays where it was); an edited row that the filter now hides leaves the view
  /// and the cursor takes the row that follows it. Moving the cursor while editing posts
  /// a changed buffer first, and cancels an unchanged one.
  void Post();
  void Cancel();
  /// Deletes the current row; the following row becomes current (the new last row, with
  /// Eof set, when the last row was deleted).
  void Delete();
  /// Copies every field of the source's current row into this table's edit buffer by field
  /// name (letter case ignored); fields missing in the source stay as they are.
  void CopyRecord(const TRecordTable& source);

  // --- navigation (over the visible rows: filtered, in index order) ---
  void First();
  void Next();
  void Prior();
  void Last();
  bool Eof() const { return FEof; }
  bool Bof() const { return FBof; }
  bool IsEmpty() const { return RecordCount() == 0; }
  int RecordCount() const;
  /// 1-based position of the current row, 0 when there is none.
  int RecNo() const;
  /// Moves to the 1-based position; positions outside 1..RecordCount are ignored.
  void SetRecNo(int recNo);
  /// Physical row at the 1-based position of the visible rows, without moving the cursor
  /// (for views that draw rows); 0xFFFFFFFF outside 1..RecordCount.
  std::uint32_t RowAtRecNo(int recNo) const;

  TBookmark GetBookmark() const;
  /// False, cursor unchanged, when the row was deleted or is not visible.
  bool GotoBookmark(const TBookmark& bookmark);
  bool BookmarkValid(const TBookmark& bookmark) const;
  void FreeBookmark(TBookmark& bookmark) const { bookmark = TBookmark{}; }

  void DisableControls() { ++FDisableCount; }
  /// Ends one DisableControls; the last one fires OnDataChange(dcDataSet).
  void EnableControls();
  bool ControlsDisabled() const { return FDisableCount > 0; }
  int DisableCount() const { return FDisableCount; }

  // --- keys ---
  const std::string& IndexFieldNames() const { return FIndexFieldNames; }
  /// Orders the rows by a ";" list of fields; clears IndexName. Empty: natural order.
  void SetIndexFieldNames(std::string_view fields);
  /// Defines a named index; a name already defined raises ERecordTableError.
  void AddIndex(std::string_view name, std::string_view fields);
  /// The named index (letter case ignored), nullptr when there is none.
  const TRecordIndexDef* FindIndex(std::string_view name) const;
  const std::string& IndexName() const { return FIndexName; }
  /// Makes a named index the active order; clears IndexFieldNames. Empty: leaves a
  /// field-names order alone, otherwise natural order.
  void SetIndexName(std::string_view name);

  /// Key buffer for GotoKey: assign the fields of the active index after SetKey.
  void SetKey();
  /// Exact match on all fields of the active index; moves there and answers true, or
  /// answers false and leaves the cursor. Raises when no index is active.
  bool GotoKey();
  /// SetKey, assign the values to the index fields in order, GotoKey.
  bool FindKey(const std::vector<TFieldValue>& values);
  /// First visible row whose fields (";" list) equal the values. loPartialKey: a text field
  /// matches when it starts with the value. loCaseInsensitive: letter case ignored.
  bool Locate(std::string_view fields, const std::vector<TFieldValue>& values, TLocateOptions options = 0);

  // --- filter ---
  const std::string& Filter() const { return FFilterText; }
  /// A text that does not parse raises ERecordFilterError while Filtered is on; the table
  /// keeps its previous filter then.
  void SetFilter(std::string_view text);
  bool Filtered() const { return FFiltered; }
  /// Switching on a text that does not parse raises ERecordFilterError; Filtered stays off.
  void SetFiltered(bool value);
  TFilterOptions FilterOptions() const { return FFilterOptions; }
  void SetFilterOptions(TFilterOptions options);

  /// Fired after the current row or the rows change, only while controls are enabled.
  std::function<void(TRecordTable&, TDataChangeKind)> OnDataChange;

  // --- physical rows (for filters, exporters and measurements) ---
  /// A stored value; Text is valid until the table changes.
  struct TCellValue {
    bool Null = true;
    std::int64_t Int = 0;
    double Float = 0;
    bool Bool = false;
    std::string_view Text;
  };
  TCellValue CellOfRow(std::uint32_t row, int field) const;
  std::uint32_t PhysicalRowCount() const { return FRowCount; }
  bool RowDeleted(std::uint32_t row) const { return (FDeadBits[row >> 6] >> (row & 63)) & 1U; }
  const TRecordColumn& Column(int field) const { return FColumns[static_cast<std::size_t>(field)]; }
  /// Physical row of the cursor, or 0xFFFFFFFF when there is none.
  std::uint32_t CurrentRow() const { return FCurRow; }
  /// Bytes held by the rows, views and indexes of the table.
  std::size_t MemoryBytes() const;

 private:
  friend class TField;
  static constexpr std::uint32_t kNoRow = 0xFFFFFFFFU;

  struct TBufferValue {
    bool Null = true;
    std::int64_t Int = 0;
    double Float = 0;
    bool Bool = false;
    std::string Text;
  };
  struct TSortCache {
    std::vector<int> FieldNos;
    std::vector<std::uint32_t> Rows;  // live rows in key order (ties by row number)
    std::uint32_t Covered = 0;        // physical rows below this are in Rows
    std::uint64_t DeadSeen = 0;       // deletions already taken out of Rows
    bool Valid = false;
  };

  // helpers in RecordTable.cpp
  static TCellValue CellOfBuffer(const TBufferValue& b, TFieldType type);
  TCellValue ReadFieldCell(int field) const;
  void CheckActive() const;
  void CheckBrowseMode();
  void ClearBuffer(std::vector<TBufferValue>& buffer) const;
  void LoadBuffer(std::uint32_t row);
  void WriteBufferToRow(std::uint32_t row);
  bool BufferDiffers(std::uint32_t row, int field) const;
  std::uint32_t AllocRow();
  void NotifyChange(TDataChangeKind kind);
  const TBufferValue* ReadBuffer() const;
  TBufferValue& WriteBuffer(int field);
  std::vector<int> ResolveFieldList(std::string_view fields) const;
  void ResetRows();
  void RecompileFilter();

  // helpers in RecordTableView.cpp
  void InvalidateView();
  void EnsureView() const;
  void RebuildView() const;
  void MergePendingIntoView() const;
  TSortCache& SortCacheFor(const std::vector<int>& fields) const;
  void EnsureSorted(TSortCache& cache) const;
  /// Sorts physical rows by the fields, ties by row number.
  void SortRows(std::vector<std::uint32_t>& rows, const std::vector<int>& fields) const;
  int CompareRows(std::uint32_t a, std::uint32_t b, const std::vector<int>& fields) const;
  int CompareRowToBuffer(std::uint32_t row, const std::vector<int>& fields, const std::vector<TBufferValue>& key) const;
  bool RowPassesFilter(std::uint32_t row) const;
  /// Position of the row in the view, -1 when not visible.
  std::int64_t FindInView(std::uint32_t row) const;
  std::int64_t CurPos() const;
  void MoveToPos(std::int64_t pos);
  void ApplyOrder();
  void PostEdit();
  void PostInsert();
  /// After the view or the order changed: stay on the current row when it is visible,
  /// else go to the first row.
  void Resync();
  bool FieldsTouch(const std::vector<int>& fields, const std::vector<bool>& changed) const;
  bool KeyOrderActive() const { return !FActiveKey.empty(); }

  std::string FName;
  int FTag = 0;
  TFieldDefs FFieldDefs;
  TFieldDefs FCreatedDefs;
  std::vector<std::unique_ptr<TField>> FFields;
  std::vector<TRecordColumn> FColumns;
  TDataSetState FState = dsInactive;
  bool FCreated = false;
  bool FModified = false;

  std::uint32_t FRowCount = 0;           // physical rows, deleted ones included
  std::vector<std::uint64_t> FDeadBits;  // one bit per physical row
  std::uint64_t FDeadCount = 0;
  std::uint64_t FEpoch = 0;  // row generation, see ResetRows
  std::int64_t FAutoIncNext = 1;
  // Natural order: the physical order until a row is inserted in the middle; from then on
  // the list FNatural (which may still hold deleted rows).
  mutable std::vector<std::uint32_t> FNatural;
  bool FNaturalIsPhysical = true;
  mutable std::uint64_t FNaturalDeadSeen = 0;

  std::vector<TBufferValue> FBuffer;     // edit / insert buffer
  std::vector<TBufferValue> FKeyBuffer;  // set-key buffer
  TDataSetState FKeyPrevState = dsBrowse;
  std::uint32_t FEditRow = kNoRow;
  bool FInsertAppends = true;

  std::uint32_t FCurRow = kNoRow;
  bool FBof = true;
  bool FEof = true;
  int FDisableCount = 0;

  std::string FIndexFieldNames;
  std::string FIndexName;
  std::vector<TRecordIndexDef> FIndexDefs;
  std::vector<int> FActiveKey;  // fields of the active order, empty: natural

  std::string FFilterText;
  bool FFiltered = false;
  TFilterOptions FFilterOptions = 0;
  std::unique_ptr<TRecordFilter> FFilterExpr;  // compiled while Filtered is on
  std::vector<bool> FFilterFields;             // fields the filter reads

  // view (mutable: brought up to date by const readers)
  mutable std::vector<std::uint32_t> FView;
  mutable bool FViewValid = false;
  mutable std::uint32_t FViewCovered = 0;  // physical rows below this were considered
  mutable std::int64_t FCurPos = -1;       // cached position of FCurRow, -1: unknown
  mutable std::map<std::string, TSortCache> FSortCaches;
};

}  // namespace vintrel
