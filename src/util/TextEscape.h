#pragma once
// Texts put into other languages: HTML text and attribute values, SQL identifiers, and a record
// of a table as a JSON object.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vintrel {

class TRecordTable;

/// `text` for HTML text or a quoted attribute value: & < > " ' written as entities.
std::string EscapeHtml(std::string_view text);

/// `name` as a back-quoted SQL identifier, a back quote in it doubled: "a`b" gives "`a``b`".
std::string QuoteSqlIdentifier(std::string_view name);

/// The current record of `table` as a JSON object keyed by field name, in field order: whole
/// numbers and floats as numbers (null when the field is null), booleans as booleans, every
/// other value as its text made valid UTF-8.
nlohmann::ordered_json RecordToJson(const TRecordTable& table);

}  // namespace vintrel
