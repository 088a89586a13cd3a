/*
 * Looks up every configured field before the table moves, so a missing one raises with nothing
 * changed, then writes one line per visible row while the table walks with display updates off.
 */
#include "util/TavikDataSetToCsvExporter.h"

#include "util/RecordTable.h"

namespace vintrel {

std::string CsvField(std::string_view value) {
  // Only values holding a separator, a quote or a line break are quoted: x"y becomes "x""y", while
  // abc stays abc.
  if (value.find_first_of(";\"\r\n") == std::string_view::npos) return std::string(value);
  std::string quoted = "\"";
  for (char c : value) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

std::string TTavikDataSetToCsvExporter::Execute(const TTavikDataSetExportConfig& config, TRecordTable& dataSet) {
  std::vector<TField*> fields;
  std::string text;
  for (const TTavikDataSetExportConfigField& field : config.Fields()) {
    TField* found = dataSet.FindField(field.Name);
    if (found == nullptr) throw ETavikCsvExportError("Field " + field.Name + "not found in dataset");
    fields.push_back(found);
    if (fields.size() > 1) text += ';';
    text += config.QuoteValues ? CsvField(field.ColumnTitle) : field.ColumnTitle;
  }
  // An empty bookmark is not gone back to after the walk, so the cursor then stays where the walk
  // ended.
  const TBookmark bookmark = dataSet.GetBookmark();
  dataSet.DisableControls();
  auto writeRow = [&] {
    text += "\r\n";
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i > 0) text += ';';
      text += config.QuoteValues ? CsvField(fields[i]->AsString()) : fields[i]->AsString();
    }
  };
  if (config.LastRowFirst) {
    // Prior from the first visible row sets Bof, which ends the backward walk only after that row
    // has been written.
    for (dataSet.Last(); !dataSet.Bof(); dataSet.Prior()) writeRow();
  } else {
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) writeRow();
  }
  if (!bookmark.IsEmpty()) dataSet.GotoBookmark(bookmark);
  dataSet.EnableControls();
  return text;
}

}  // namespace vintrel
