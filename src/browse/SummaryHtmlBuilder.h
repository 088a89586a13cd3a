#pragma once
// The summary page of the project workspace: which directory the snapshot was taken of, when,
// in which database, and the summary figures for project code, vendor code and both.
#include <string>

#include "browse/HtmlBuilder.h"

namespace vintrel {

class TCodeDbData;

class TSummaryHtmlBuilder {
 public:
  /// `codeData`: the snapshot store (not owned); the database name shown is the one of its
  /// context.
  explicit TSummaryHtmlBuilder(TCodeDbData& codeData) : FCodeData(codeData) {}

  /// The complete page. With a valid snapshot: the run table (directory, date, database),
  /// "<br>" and the summary table over the rows of "DataSetSummary" as they are loaded.
  /// Otherwise the no-data line. Every value taken from the snapshot is HTML-escaped.
  std::string Execute(const THtmlFont& font);

  /// The run table of the loaded "DataSetProject" row (first row).
  std::string GetRunTable();
  /// The summary table; empty when the project database does not exist.
  std::string GetSummaryTable();

 private:
  TCodeDbData& FCodeData;
};

}  // namespace vintrel
