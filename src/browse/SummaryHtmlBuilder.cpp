/*
 * Builds the HTML of the project summary page from two data sets of the snapshot store: the
 * project data set for the run table and the summary data set for the figures. Execute picks
 * either both tables or a no-data line. Both table methods move their data set's cursor;
 * GetRunTable puts the project data set back on its first row afterwards.
 */
#include "browse/SummaryHtmlBuilder.h"

#include "snapshot/CodeDbData.h"
#include "validation/StoredValidation.h"

namespace vintrel {

namespace {

// Reads the field of the current record and HTML-escapes it. A missing field or an empty table
// gives "", so callers concatenate the result without any checks.
std::string FieldText(TRecordTable& table, const char* name) {
  TField* field = table.FindField(name);
  if (field == nullptr || table.IsEmpty()) return {};
  return THtmlBuilder::Escape(field->AsString());
}

}  // namespace

std::string TSummaryHtmlBuilder::Execute(const THtmlFont& font) {
  std::string content;
  if (FCodeData.HasValidDatabase())
    content = GetRunTable() + "<br>" + GetSummaryTable();
  else
    content = "No data found, click on button \"Create Snapshot\" to read the project's PHP files<br>";
  return THtmlBuilder().Execute(content, font);
}

std::string TSummaryHtmlBuilder::GetRunTable() {
  TDataSetBase& project = FCodeData.DataSetProject();
  if (project.Active()) project.First();
  std::string s;
  s += "<table style=\"xwidth:100%\">";
  s += "  <tr>";
  s += "    <td style=\"width:150px\">Directory</td><td><b>" + FieldText(project, "dir") + "</b></td>";
  s += "  </tr>";
  s += "  <tr>";
  s += "    <td>Date</td><td><b>" + FieldText(project, "end_date_time") + "</b></td>";
  s += "  </tr>";
  // The rows after the first are the updates of that snapshot and the validations: the last
  // update tells how current the tables are.
  std::string updated;
  // The first row is the snapshot itself. Rows two onward are scanned, validation runs are
  // skipped, and the end_date_time of the last other row is kept. For rows snapshot, update A,
  // validation, update B, "Updated" shows B.
  if (project.Active() && project.RecordCount() > 1) {
    for (project.Next(); !project.Eof(); project.Next())
      if (project.FieldByName("project_id").AsString() != kValidationRunRecordId)
        updated = FieldText(project, "end_date_time");
    // Puts the cursor back on the snapshot row so that later readers of the data set see the first
    // record.
    project.First();
  }
  if (!updated.empty()) {
    s += "  <tr>";
    s += "    <td>Updated</td><td><b>" + updated + "</b></td>";
    s += "  </tr>";
  }
  s += "  <tr>";
  s += "    <td>Datebase</td><td><b>" + THtmlBuilder::Escape(FCodeData.Context().DataBaseName) + "</b></td>";
  s += "  </tr>";
  s += "</table>";
  return s;
}

std::string TSummaryHtmlBuilder::GetSummaryTable() {
  // Tests HasDatabase, not the HasValidDatabase that Execute checks.
  if (!FCodeData.HasDatabase()) return {};
  std::string s;
  s += "<table style=\"xwidth:100%\">";
  s += "  <tr>";
  s += "    <th width=\"150\">&nbsp;</td>";
  s += "    <th width=\"150\" align=\"left\">Project</td>";
  s += "    <th width=\"150\" align=\"left\">Vendor</td>";
  s += "    <th width=\"150\" align=\"left\">Total</td>";
  s += "  </tr>";
  TDataSetBase& summary = FCodeData.DataSetSummary();
  // Writes one row per summary record, in the data set's order. An inactive data set yields the
  // header row alone.
  if (summary.Active()) {
    summary.First();
    while (!summary.Eof()) {
      s += "  <tr>";
      s += "    <td>" + FieldText(summary, "name") + "</td>";
      s += "    <td>" + FieldText(summary, "p_value") + "</td>";
      s += "    <td>" + FieldText(summary, "v_value") + "</td>";
      s += "    <td>" + FieldText(summary, "t_value") + "</td>";
      s += "  </tr>";
      summary.Next();
    }
  }
  s += "</table>";
  return s;
}

}  // namespace vintrel
