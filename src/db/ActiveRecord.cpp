/*
 * Keeps one reusable row per table. Its fields are looked up by name through an index, with a fast
 * path for fields asked for in the same order each row. Append, Edit and Post drive the row's
 * state, and Post hands out ids from a counter before it calls the post handler.
 */
#include "db/ActiveRecord.h"

namespace vintrel {

// Each setter overwrites the field's type as well as its value and marks it as having a value to
// write.
void TActiveRecordField::SetAsString(std::string_view value) {
  FType = ftString;
  FAsString.assign(value);
  FHasValue = true;
}

void TActiveRecordField::SetAsInteger(std::int64_t value) {
  FType = ftInteger;
  FAsInteger = value;
  FHasValue = true;
}

void TActiveRecordField::SetAsBoolean(bool value) {
  FType = ftBoolean;
  FAsBoolean = value;
  FHasValue = true;
}

void TActiveRecordField::SetAsFloat(double value) {
  FType = ftFloat;
  FAsFloat = value;
  FHasValue = true;
}

TActiveRecord::TActiveRecord(std::string tableName, TColumnTextSizes textSizes)
    : FTableName(std::move(tableName)), FTextSizes(std::move(textSizes)) {
  // Creating `id` here puts it at index 0, which the first check in FindField relies on.
  FieldByName("id");
}

TActiveRecordField& TActiveRecord::FieldByName(std::string_view name) {
  // Example: with fields id, name, size, a lookup of `id` leaves FNextField at 1, so the next
  // lookup of `name` matches without a hash lookup. A miss uses the index and moves the cursor
  // past the field found.
  if (FNextField < FFields.size() && FFields[FNextField]->FieldName() == name) return *FFields[FNextField++];
  auto it = FFieldIndex.find(name);
  if (it != FFieldIndex.end()) {
    FNextField = it->second + 1;
    return *FFields[it->second];
  }
  FFields.push_back(std::make_unique<TActiveRecordField>(std::string(name)));
  FFieldIndex.emplace(std::string(name), FFields.size() - 1);
  FNextField = FFields.size();
  return *FFields.back();
}

const TActiveRecordField* TActiveRecord::FindField(std::string_view name) const {
  if (!FFields.empty() && FFields.front()->FieldName() == name) return FFields.front().get();  // mostly `id`
  auto it = FFieldIndex.find(name);
  return it == FFieldIndex.end() ? nullptr : FFields[it->second].get();
}

void TActiveRecord::Append() {
  FState = fsAppend;
  for (auto& field : FFields) field->SetHasValue(false);
  FieldByName("id").SetAsInteger(0);
}

void TActiveRecord::Edit() {
  FState = fsEdit;
  for (auto& field : FFields)
    if (field->FieldName() != "id") field->SetHasValue(false);
}

void TActiveRecord::Post() {
  if (FState == fsAppend) {
    TActiveRecordField& id = FieldByName("id");
    // Example: with the counter at 5, a posted id of 9 raises it to 9, and the next append left at
    // 0 gets 10.
    if (id.AsInteger() > 0) {
      if (id.AsInteger() > FCurrId) FCurrId = id.AsInteger();
    } else {
      ++FCurrId;
      id.SetAsInteger(FCurrId);
    }
  }
  // The guard resets the state when it goes out of scope, even when the handler throws.
  struct TResetState {
    TActiveRecordState& State;
    ~TResetState() { State = fsNone; }
  } reset{FState};
  if (FOnPost) FOnPost(*this);
}

}  // namespace vintrel
