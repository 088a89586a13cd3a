#pragma once
// Writes a record table as CSV text: a title line, then one line per visible row, fields
// joined by ";", lines joined by CR LF (no line break at the end). Values are written as their
// text, without quoting or escaping, unless the configuration asks for quoting: then a value (or
// title) holding ";", a double quote or a line break is put in double quotes with its double
// quotes doubled (RFC 4180 quoting with ";" as separator), so that it stays one field of its row.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vintrel {

class TRecordTable;

struct TTavikDataSetExportConfigField {
  std::string Name;         ///< the field
  std::string ColumnTitle;  ///< its title in the first line
};

class TTavikDataSetExportConfig {
 public:
  void AddField(const std::string& fieldName, const std::string& columnTitle) {
    FFields.push_back({fieldName, columnTitle});
  }
  const std::vector<TTavikDataSetExportConfigField>& Fields() const { return FFields; }
  /// Quote values and titles that hold ";", '"', CR or LF (see CsvField).
  bool QuoteValues = false;
  /// The visible rows from the last to the first (the order of a grid sorted descending).
  bool LastRowFirst = false;

 private:
  std::vector<TTavikDataSetExportConfigField> FFields;
};

/// A configured field the table does not have.
class ETavikCsvExportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A value as a CSV field: unchanged, or quoted when it holds ";", '"', CR or LF.
std::string CsvField(std::string_view value);

class TTavikDataSetToCsvExporter {
 public:
  /// The CSV text of the table's visible rows from the first (from the last with
  /// LastRowFirst); the table returns to the row it was on. Raises ETavikCsvExportError "Field <name>not found in
  /// dataset" for a field the table lacks.
  static std::string Execute(const TTavikDataSetExportConfig& config, TRecordTable& dataSet);
};

}  // namespace vintrel
