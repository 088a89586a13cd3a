/*
 * Implements the view logic of validation results over a record table of findings.
 * TallyResultRules counts every non-deleted physical row per set and rule, whatever the filter.
 * ResultFilterText turns the checked rules and the ignored choice into a filter for that table,
 * and ResultTotals then counts the records left visible, taking its ignored count from the
 * tallies. ResultOrderFields yields the grid order, which ResultGroupStarts needs in order to find
 * runs of equal keys. Fields are looked up by name, and a missing one reads as empty text and as
 * not ignored.
 */
#include "browse/ValidationResultView.h"

#include "util/OperationEvents.h"

#include <set>

#include "browse/ColumnRenderers.h"
#include "browse/DBGridList.h"
#include "util/RecordTable.h"
#include "util/TavikDataSetToCsvExporter.h"

namespace vintrel {

namespace {

/// A value in a filter text: in single quotes, a quote inside written twice.
std::string Quoted(const std::string& value) {
  // Example: O'Neil becomes 'O''Neil'.
  std::string result = "'";
  for (char c : value) {
    result += c;
    if (c == '\'') result += '\'';
  }
  return result + "'";
}

// Returns -1 when the table has no such field; TextOf and IgnoredRow read -1 as empty text and as
// false.
int FieldIndex(const TRecordTable& table, const char* name) {
  const TField* field = table.FindField(name);
  return field != nullptr ? field->Index() : -1;
}

std::string TextOf(const TRecordTable& table, std::uint32_t row, int field) {
  return field >= 0 ? std::string(table.CellOfRow(row, field).Text) : std::string();
}

// Without an is_ignored field, every row counts as a finding.
bool IgnoredRow(const TRecordTable& table, std::uint32_t row, int field) {
  return field >= 0 && CellBoolean(table, row, field);
}

// Example: 1 gives "1 file", and 0 gives "0 files".
std::string Counted(int count, const char* one, const char* many) {
  return GroupedNumber(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::map<TResultRule, TRuleTally> TallyResultRules(const TRecordTable& results) {
  std::map<TResultRule, TRuleTally> tallies;
  if (!results.Active()) return tallies;
  const int group = FieldIndex(results, "group_name");
  const int rule = FieldIndex(results, "rule_name");
  const int ignored = FieldIndex(results, "is_ignored");
  // Walks physical rows rather than records, so the table's current filter hides nothing; only
  // deleted rows are skipped.
  for (std::uint32_t row = 0; row < results.PhysicalRowCount(); ++row) {
    if (results.RowDeleted(row)) continue;
    TRuleTally& tally = tallies[{TextOf(results, row, group), TextOf(results, row, rule)}];
    // Exactly one of the two counters is incremented per row.
    ++(IgnoredRow(results, row, ignored) ? tally.Ignored : tally.Findings);
  }
  return tallies;
}

// Hide counts only findings, Show counts only ignored ones, and Include counts their sum.
int TallyShown(const TRuleTally& tally, TIgnoredChoice choice) {
  switch (choice) {
    case TIgnoredChoice::Hide:
      return tally.Findings;
    case TIgnoredChoice::Show:
      return tally.Ignored;
    case TIgnoredChoice::Include:
      break;
  }
  return tally.Findings + tally.Ignored;
}

std::string ResultFilterText(const std::vector<TResultRule>& checked, TIgnoredChoice choice) {
  std::string terms;
  for (const auto& [setName, ruleName] : checked) {
    if (!terms.empty()) terms += " or ";
    terms += "(group_name=" + Quoted(setName) + " and rule_name=" + Quoted(ruleName) + ")";
  }
  // With Include and nothing checked this returns "", meaning no filter.
  if (choice == TIgnoredChoice::Include) return terms;
  const std::string ignored = choice == TIgnoredChoice::Show ? "is_ignored=1" : "is_ignored=0";
  // Example: Hide with one checked rule ("method", "x") gives "is_ignored=0 AND
  // ((group_name='method' and rule_name='x'))".
  return terms.empty() ? ignored : ignored + " AND (" + terms + ")";
}

TResultTotals ResultTotals(const TRecordTable& results, const std::map<TResultRule, TRuleTally>& tallies,
                           const std::vector<TResultRule>& checked) {
  TResultTotals totals;
  if (!results.Active()) return totals;
  const int fileName = FieldIndex(results, "file_name");
  const int ignored = FieldIndex(results, "is_ignored");
  std::set<std::string, std::less<>> files;
  // Walks records 1 to RecordCount through RowAtRecNo, so only the rows the current filter leaves
  // visible are counted. A table without file_name counts a single empty file name.
  for (int recNo = 1; recNo <= results.RecordCount(); ++recNo) {
    const std::uint32_t row = results.RowAtRecNo(recNo);
    if (!IgnoredRow(results, row, ignored)) ++totals.Findings;
    const std::string_view name = fileName >= 0 ? results.CellOfRow(row, fileName).Text : std::string_view();
    if (files.find(name) == files.end()) files.emplace(name);
  }
  totals.Files = static_cast<int>(files.size());
  // The ignored count comes from the tallies, not from the visible rows, so it is the same under
  // any ignored choice.
  if (checked.empty()) {
    for (const auto& [rule, tally] : tallies) totals.Ignored += tally.Ignored;
  } else {
    for (const TResultRule& rule : checked)
      if (auto found = tallies.find(rule); found != tallies.end()) totals.Ignored += found->second.Ignored;
  }
  return totals;
}

std::string ResultTotalsLine(const TResultTotals& totals) {
  return Counted(totals.Findings, "finding", "findings") + ", " + GroupedNumber(totals.Ignored) + " ignored, in " +
         Counted(totals.Files, "file", "files");
}

std::string ResultOrderFields(TResultGrouping grouping, const std::string& sortField) {
  std::vector<std::string> fields;
  // add drops empty names and names already listed, so each field appears once.
  auto add = [&fields](const std::string& field) {
    if (field.empty()) return;
    for (const std::string& present : fields)
      if (present == field) return;
    fields.push_back(field);
  };
  if (grouping == TResultGrouping::File) add("file_name");
  if (grouping == TResultGrouping::Rule) {
    add("group_name");
    add("rule_name");
  }
  if (sortField.empty()) {
    add("group_name");
    add("rule_name");
  }
  add(sortField);
  // Example: grouping File with sort "line_nr" gives "file_name;line_nr;char_nr". Grouping None
  // with no sort field gives "group_name;rule_name;file_name;line_nr;char_nr".
  for (const char* tie : {"file_name", "line_nr", "char_nr"}) add(tie);
  std::string text;
  for (const std::string& field : fields) {
    if (!text.empty()) text += ';';
    text += field;
  }
  return text;
}

std::string ResultGroupKey(const TRecordTable& results, std::uint32_t row, TResultGrouping grouping) {
  switch (grouping) {
    case TResultGrouping::File:
      return TextOf(results, row, FieldIndex(results, "file_name"));
    case TResultGrouping::Rule:
      // Joins set and rule with '\n' so that both form one comparable key.
      return TextOf(results, row, FieldIndex(results, "group_name")) + '\n' +
             TextOf(results, row, FieldIndex(results, "rule_name"));
    case TResultGrouping::None:
      break;
  }
  return {};
}

std::unordered_map<std::uint32_t, int> ResultGroupStarts(const TDBGridListItem& grid, TResultGrouping grouping) {
  std::unordered_map<std::uint32_t, int> starts;
  const TRecordTable& results = grid.DataSet();
  if (grouping == TResultGrouping::None || !results.Active()) return starts;
  std::string key;
  std::uint32_t start = 0;
  const int count = results.RecordCount();
  for (int gridRow = 0; gridRow < count; ++gridRow) {
    const std::uint32_t row = grid.RowAt(gridRow);
    std::string rowKey = ResultGroupKey(results, row, grouping);
    // A group starts at the first grid row and wherever the key differs from the previous row's.
    // The map key is the physical row of that start, and the value counts the rows of the group.
    // Example: keys A, A, B give {row of 0: 2, row of 2: 1}.
    if (gridRow == 0 || rowKey != key) {
      start = row;
      key = std::move(rowKey);
    }
    ++starts[start];
  }
  return starts;
}

std::string RelativeFileName(const std::string& fileName) {
  // Removes a single leading "/" only: "/src/a.php" gives "src/a.php", and "" stays "".
  return !fileName.empty() && fileName.front() == '/' ? fileName.substr(1) : fileName;
}

std::string ResultExportBaseName(const std::string& projectName) { return projectName + "_validation.csv"; }

std::string GridAsCsv(const TDBGridListItem& grid, const std::vector<int>& columns) {
  std::string text;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) text += ';';
    // at() throws std::out_of_range for a column index outside the grid's columns.
    text += CsvField(grid.Columns().at(static_cast<std::size_t>(columns[i])).Title);
  }
  const TRecordTable& table = grid.DataSet();
  const int count = table.Active() ? table.RecordCount() : 0;
  for (int gridRow = 0; gridRow < count; ++gridRow) {
    const std::uint32_t row = grid.RowAt(gridRow);
    // Each data row is preceded by CR LF, so the text has no trailing line break; an inactive
    // table gives the title line alone.
    text += "\r\n";
    for (std::size_t i = 0; i < columns.size(); ++i) {
      std::string cell;
      // A cell's text is the concatenation of the spans its renderer produces for that row and
      // column.
      for (const TCellSpan& span : grid.CellSpans(row, columns[i])) cell += span.Text;
      if (i > 0) text += ';';
      text += CsvField(cell);
    }
  }
  return text;
}

}  // namespace vintrel
