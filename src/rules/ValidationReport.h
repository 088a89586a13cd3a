#pragma once
// The result table of a validation run written out: as text lines, JSON Lines, the CSV of the
// result view, or SARIF 2.1.0 for code-scanning services. Rows go out in the order the run
// wrote them.
#include <functional>
#include <string>

namespace vintrel {

class TRecordTable;
class TCodeRuleSpec;

/// Calls `onRow` with the table on each result row in the order the run wrote them, whatever the
/// table's order and filter, which are kept.
void ForEachResultInRunOrder(TRecordTable& results, const std::function<void()>& onRow);

/// One line per finding that is not ignored, "file_name:line_nr:char_nr: msg [group/rule]"
/// (line breaks inside a message become spaces), then "N findings, M ignored, in F files".
std::string ValidationResultsAsText(TRecordTable& results);
/// One JSON object per result row, ignored ones included, keyed by the table's field names.
std::string ValidationResultsAsJsonLines(TRecordTable& results);
/// The result view's export (Group, Rule, Info, Filename, Status, Line, Char) of the results
/// that are not ignored, with a line break after the last line.
std::string ValidationResultsAsCsv(TRecordTable& results);
/// SARIF 2.1.0: one run of the tool "vintrel" with one rule per catalogue rule that has
/// findings, locations relative to the project root (base "SRCROOT"); ignored findings carry
/// a suppression.
std::string ValidationResultsAsSarif(TRecordTable& results, const TCodeRuleSpec& spec, const std::string& projectDir,
                                     const std::string& version);

}  // namespace vintrel
