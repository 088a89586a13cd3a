#pragma once
// Shorthands of the snapshot converter's source files for setting a writer's fields.
// Abbreviations: CS = code structure, the model of an analysed PHP file.
#include <cstdint>
#include <string_view>

#include "analysis/PHPCodeStructure.h"
#include "db/ActiveRecord.h"

namespace vintrel::csfile_rows {

inline void S(TActiveRecord& r, std::string_view field, std::string_view value) {
  r.FieldByName(field).SetAsString(value);
}
inline void I(TActiveRecord& r, std::string_view field, std::int64_t value) {
  r.FieldByName(field).SetAsInteger(value);
}
inline void B(TActiveRecord& r, std::string_view field, bool value) { r.FieldByName(field).SetAsBoolean(value); }
inline void F(TActiveRecord& r, std::string_view field, double value) { r.FieldByName(field).SetAsFloat(value); }

/// The item's file and its position (line and character of its first token).
inline void SetPosition(TActiveRecord& r, std::int64_t fileId, const TCSObject& item) {
  I(r, "file_id", fileId);
  I(r, "line_nr", item.LineNr);
  I(r, "char_nr", item.CharNr);
}

}  // namespace vintrel::csfile_rows
