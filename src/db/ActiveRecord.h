#pragma once
// Record writers: a reusable buffer for one row of one database table. The caller appends,
// sets fields and posts; the post handler (the repository) writes the row straight into the
// database. The same row may then be switched to edit, given more fields and posted again,
// which updates it. Row ids are handed out by the writer: 1, 2, 3 ... in the order of the
// appends, or reserved ahead of a row that is posted after the rows that refer to it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "util/RecordTypes.h"

namespace vintrel {

/// State of a record writer.
enum TActiveRecordState { fsNone, fsAppend, fsEdit };

/// One field of a record writer: its name, the type and value of the last setter and whether
/// it has a value to write. A value stays readable after the has-value flag was cleared.
class TActiveRecordField {
 public:
  explicit TActiveRecordField(std::string fieldName) : FFieldName(std::move(fieldName)) {}

  const std::string& FieldName() const { return FFieldName; }
  /// ftString, ftInteger, ftBoolean or ftFloat after a setter; ftUnknown before any.
  TFieldType DataType() const { return FType; }
  bool HasValue() const { return FHasValue; }
  void SetHasValue(bool value) { FHasValue = value; }

  const std::string& AsString() const { return FAsString; }
  std::int64_t AsInteger() const { return FAsInteger; }
  bool AsBoolean() const { return FAsBoolean; }
  double AsFloat() const { return FAsFloat; }

  void SetAsString(std::string_view value);
  void SetAsInteger(std::int64_t value);
  void SetAsBoolean(bool value);
  void SetAsFloat(double value);

 private:
  std::string FFieldName;
  TFieldType FType = ftUnknown;
  bool FHasValue = false;
  std::string FAsString;
  std::int64_t FAsInteger = 0;
  bool FAsBoolean = false;
  double FAsFloat = 0;
};

class TActiveRecord {
 public:
  /// Runs when a row is posted, after its id was settled and before the state returns to none.
  using TPostHandler = std::function<void(TActiveRecord&)>;

  /// Characters a text column of the writer's table holds (0: no limit), by column name; the
  /// writes cut longer texts to it (ColumnValues.h).
  using TColumnTextSizes = std::function<std::size_t(std::string_view column)>;

  /// A writer of `tableName` whose texts are cut to `textSizes` (none: no text is cut).
  explicit TActiveRecord(std::string tableName, TColumnTextSizes textSizes = {});
  TActiveRecord(const TActiveRecord&) = delete;
  TActiveRecord& operator=(const TActiveRecord&) = delete;

  const std::string& TableName() const { return FTableName; }
  /// The characters `column` holds (0: no limit).
  std::size_t TextSize(std::string_view column) const { return FTextSizes ? FTextSizes(column) : 0; }
  TActiveRecordState State() const { return FState; }
  /// The last id handed out (0 before the first append was posted).
  std::int64_t CurrId() const { return FCurrId; }
  /// The next appended row gets `lastId` + 1: an update goes on after the rows it keeps.
  void ContinueIdsAfter(std::int64_t lastId) { FCurrId = lastId; }
  /// Hands out the next id for a row appended and posted later with `id` set to it: the rows
  /// that refer to it can be written before it, and it is written once, with its final values.
  std::int64_t ReserveId() { return ++FCurrId; }

  /// The field with exactly this name; a missing one is added at the end of the list.
  /// The field `id` always exists and is the first.
  TActiveRecordField& FieldByName(std::string_view name);
  /// The field with exactly this name, nullptr when there is none.
  const TActiveRecordField* FindField(std::string_view name) const;
  int FieldCount() const { return static_cast<int>(FFields.size()); }
  const TActiveRecordField& Fields(int index) const { return *FFields.at(static_cast<std::size_t>(index)); }

  /// State append; every field loses its value flag; `id` is set to 0.
  void Append();
  /// State edit; every field except `id` loses its value flag: only fields set afterwards
  /// are written, and `id` names the row.
  void Edit();
  /// In append state: an `id` above 0 raises the counter to at least that id, otherwise the
  /// counter is raised by 1 and becomes `id`. Then the post handler runs and the state
  /// returns to none (also when the handler raises). After a post `id` holds the row's id.
  void Post();

  void SetPostHandler(TPostHandler handler) { FOnPost = std::move(handler); }

 private:
  std::string FTableName;
  TColumnTextSizes FTextSizes;
  /// Hashes names for lookups by string_view without building a string.
  struct TNameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };
  std::vector<std::unique_ptr<TActiveRecordField>> FFields;
  std::unordered_map<std::string, std::size_t, TNameHash, std::equal_to<>> FFieldIndex;
  /// The field after the last one looked up: writers set their fields in the same order row
  /// after row, so this is mostly the next one asked for.
  std::size_t FNextField = 0;
  std::int64_t FCurrId = 0;
  TActiveRecordState FState = fsNone;
  TPostHandler FOnPost;
};

}  // namespace vintrel
