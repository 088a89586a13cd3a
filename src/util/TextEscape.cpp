/*
 * Escapes text for HTML and for SQL names, and turns the current record of a table into a JSON
 * object; each result is built in a single pass over its input.
 */
#include "util/TextEscape.h"

#include "util/RecordTable.h"
#include "util/Utf8.h"

namespace vintrel {

std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      // Characters are replaced in one pass, so the '&' of an entity already written is never
      // escaped again.
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string QuoteSqlIdentifier(std::string_view name) {
  std::string quoted = "`";
  quoted.reserve(name.size() + 2);
  for (const char c : name) {
    // Doubling keeps a back quote inside the identifier; without it a name could end the quoting
    // early.
    if (c == '`') quoted += '`';
    quoted += c;
  }
  quoted += '`';
  return quoted;
}

nlohmann::ordered_json RecordToJson(const TRecordTable& table) {
  nlohmann::ordered_json row = nlohmann::ordered_json::object();
  for (int i = 0; i < table.FieldCount(); ++i) {
    const TField& field = table.Fields(i);
    switch (field.DataType()) {
      case ftInteger:
      case ftAutoInc:
        row[field.FieldName()] = field.IsNull() ? nlohmann::ordered_json() : nlohmann::ordered_json(field.AsInteger());
        break;
      case ftFloat:
        row[field.FieldName()] = field.IsNull() ? nlohmann::ordered_json() : nlohmann::ordered_json(field.AsFloat());
        break;
      case ftBoolean:
        row[field.FieldName()] = field.AsBoolean();
        break;
      default:
        // The text is made valid UTF-8 because nlohmann's dump throws on invalid UTF-8 by default.
        row[field.FieldName()] = ToValidUtf8(field.AsString());
    }
  }
  return row;
}

}  // namespace vintrel
