/*
 * Builds one TActiveRecord writer per table name when constructed, and wires each writer's Post to
 * RecordPosted, which saves the row through TDataBase::Save and then tells the post listener. Open
 * and PostOpenRow let a caller reserve an id for a row being appended, announce the row to the
 * listener early, and write it later. FOpen records each open row as a writer and id pair, so that
 * the later Post is not announced a second time.
 */
#include "snapshot/ActiveRecordRepository.h"

#include <stdexcept>

#include "snapshot/ColumnSizes.h"
#include "db/DataBase.h"

namespace vintrel {

// The static list is built on the first call and returned by reference afterwards, so the order of
// the names never changes within a run.
const std::vector<std::string>& TActiveRecordRepository::TableNames() {
  static const std::vector<std::string> names = {"dir",
                                                 "file",
                                                 "file_content",
                                                 "name_space",
                                                 "name_space_usage",
                                                 "property",
                                                 "comment",
                                                 "method",
                                                 "function",
                                                 "class",
                                                 "const",
                                                 "interface_implement",
                                                 "trait",
                                                 "trait_use",
                                                 "argument",
                                                 "interface",
                                                 "interface_extend",
                                                 "doc_comment_param",
                                                 "var",
                                                 "var_usage",
                                                 "ternary_operator",
                                                 "string",
                                                 "enum",
                                                 "if_condition",
                                                 "object_create",
                                                 "return_statement",
                                                 "method_call",
                                                 "function_call",
                                                 "error_handling",
                                                 "loop_condition",
                                                 "dpc",
                                                 "summary",
                                                 "validation_result",
                                                 "project"};
  return names;
}

TActiveRecordRepository::TActiveRecordRepository(TDataBase& dataBase) : FDataBase(dataBase) {
  for (const std::string& name : TableNames()) {
    auto record = std::make_unique<TActiveRecord>(name, ColumnTextSizesOf(name));
    // Every writer's Post ends in RecordPosted. The lambda captures this, and copying the
    // repository is deleted, so the handlers always call back into the object that built them.
    record->SetPostHandler([this](TActiveRecord& posted) { RecordPosted(posted); });
    FRecords.emplace(name, std::move(record));
  }
}

TActiveRecord& TActiveRecordRepository::Record(std::string_view tableName) {
  auto it = FRecords.find(tableName);
  if (it == FRecords.end()) throw std::out_of_range("No record writer for table \"" + std::string(tableName) + "\"");
  return *it->second;
}

void TActiveRecordRepository::RecordPosted(TActiveRecord& record) {
  // The state is read before Save and handed to the listener unchanged, so the listener learns
  // whether the row was appended or edited.
  TActiveRecordState state = record.State();
  FDataBase.Save(record);
  // An appended row whose writer and id pair is in FOpen was already announced by Open, and
  // erasing the pair both closes it and skips the second notice. For example, Open returns 7 and
  // stores (&file, 7); the later Post with id 7 erases one entry and returns. The empty check
  // skips the id lookup when no row is open.
  if (state == fsAppend && !FOpen.empty() && FOpen.erase({&record, IdOf(record)}) > 0)
    return;  // the listener heard of it when it was opened
  if (FOnPosted) FOnPosted(record, state);
}

std::int64_t TActiveRecordRepository::IdOf(const TActiveRecord& record) {
  const TActiveRecordField* id = record.FindField("id");
  // A writer without an id field counts as id 0.
  return id ? id->AsInteger() : 0;
}

std::int64_t TActiveRecordRepository::Open(TActiveRecord& record) {
  if (record.State() != fsAppend) throw std::logic_error("Only a row being appended can be opened");
  // The reserved id is written into the row's id field so that the later Post carries it, and that
  // Post's pair then matches the one stored in FOpen.
  const std::int64_t id = record.ReserveId();
  record.FieldByName("id").SetAsInteger(id);
  FOpen.emplace(&record, id);
  if (FOnPosted) FOnPosted(record, fsAppend);
  return id;
}

void TActiveRecordRepository::PostOpenRow(TActiveRecord& record) {
  // Posts only while the writer still holds the open row, meaning it is appending and its pair is
  // in FOpen. If the row was already posted, which erased the pair, or was never opened, nothing
  // happens. The Post goes through RecordPosted, which closes the pair without a second notice.
  if (record.State() == fsAppend && FOpen.count({&record, IdOf(record)}) != 0) record.Post();
}

}  // namespace vintrel
