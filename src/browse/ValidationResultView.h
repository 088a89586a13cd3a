#pragma once
// The validation result view without the window: the filter of the checked rules and of the
// choice about ignored findings, the number of findings per rule, the total line, the order of
// the grid (a sort column, optionally below a grouping by file or by rule), where the groups
// start, and the CSV text of a grid as it is shown.
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vintrel {

class TRecordTable;
class TDBGridListItem;

/// What the view shows of the ignored findings.
enum class TIgnoredChoice { Hide, Include, Show };
/// How the grid groups the findings.
enum class TResultGrouping { None, File, Rule };

/// A rule of the results: its set (`group_name`, "method") and its name (`rule_name`).
using TResultRule = std::pair<std::string, std::string>;

/// The findings of one rule: those not ignored and the ignored ones.
struct TRuleTally {
  int Findings = 0;
  int Ignored = 0;
  bool operator==(const TRuleTally&) const = default;
};

/// The findings per rule over every row of the table, whatever its filter.
std::map<TResultRule, TRuleTally> TallyResultRules(const TRecordTable& results);
/// The number of a rule's findings the view lists under the choice.
int TallyShown(const TRuleTally& tally, TIgnoredChoice choice);

/// The filter text of the checked rules (any rule when none is checked) and the choice:
/// "is_ignored=0 AND ((group_name='method' and rule_name='x') or ...)".
std::string ResultFilterText(const std::vector<TResultRule>& checked, TIgnoredChoice choice);

struct TResultTotals {
  int Findings = 0;  ///< shown rows that are not ignored
  int Ignored = 0;   ///< ignored rows of the checked rules, shown or not
  int Files = 0;     ///< files of the shown rows
  bool operator==(const TResultTotals&) const = default;
};
/// The totals of the table's visible rows; the ignored ones are counted from `tallies` over the
/// checked rules (every rule when none is checked), so that "Hide ignored" still tells them.
TResultTotals ResultTotals(const TRecordTable& results, const std::map<TResultRule, TRuleTally>& tallies,
                           const std::vector<TResultRule>& checked);
/// "39,299 findings, 120 ignored, in 812 files" (singular for one).
std::string ResultTotalsLine(const TResultTotals& totals);

/// The ";" field list the grid is ordered by: the grouping's fields, then `sortField` (none:
/// set and rule), then file, line and column for the rows that are equal so far.
std::string ResultOrderFields(TResultGrouping grouping, const std::string& sortField);

/// The group of a row: its file, or its set and rule; "" without grouping.
std::string ResultGroupKey(const TRecordTable& results, std::uint32_t row, TResultGrouping grouping);
/// The physical rows that start a group in the grid's order, each with the number of rows of
/// its group. The grid must be ordered by the grouping's fields first; empty without grouping.
std::unordered_map<std::uint32_t, int> ResultGroupStarts(const TDBGridListItem& grid, TResultGrouping grouping);

/// A file name of the snapshot ("/src/a.php") as shown: relative to the project root, without
/// the leading "/".
std::string RelativeFileName(const std::string& fileName);

/// The proposed name of the results' export: project name + "_validation.csv".
std::string ResultExportBaseName(const std::string& projectName);

/// The CSV text of a grid as the screen shows it: the titles of `columns` (indexes into the
/// grid's columns), then the rows in the grid's order (a descending sort included), each cell
/// the text its renderer draws; fields joined by ";", values holding ";", a quote or a line
/// break quoted, lines joined by CR LF.
std::string GridAsCsv(const TDBGridListItem& grid, const std::vector<int>& columns);

}  // namespace vintrel
