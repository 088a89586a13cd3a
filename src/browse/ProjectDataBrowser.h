#pragma once
// The data browser without the window: the grids of the 24 tabs over the registry's tables,
// the detail pane and the filter panel, and what a tab change, a double click on a namespace
// and "Export as CSV" do to them. Loading a table is left to the caller (the table loader runs
// away from the window): a tab change answers which table still has to be loaded.
#include <memory>
#include <string>
#include <vector>

#include "browse/DBGridList.h"
#include "browse/DetailsPane.h"
#include "browse/FilterPanel.h"
#include "browse/ProjectDataTabs.h"

namespace vintrel {

class TCodeDbData;

/// What the window has to do after a browser step.
struct TBrowseStep {
  /// A table ("DataSetMethod") to load before the step is complete, "" for none; after loading
  /// the window calls TabLoaded.
  std::string LoadDataSet;
  /// A refused filter or the server's message, shown beside the filter input.
  std::string Error;
};

class TProjectDataBrowser {
 public:
  /// Sets up every tab's grid (the registry's tables are created, nothing is read).
  explicit TProjectDataBrowser(TCodeDbData& codeData, char decimalSeparator = '.');

  TDBGridList& Grids() { return FGridList; }
  TDetailsPane& Details() { return FDetails; }
  TFilterPanel& Filters() { return FFilter; }
  /// The grid of a tab's item, nullptr for unknown items.
  TDBGridListItem* GridOf(const std::string& item) const;
  const std::string& ActiveItem() const { return FActiveItem; }

  /// Makes `item` the active tab: the filter panel's item and the detail pane follow; asks for
  /// the table to be loaded when it is not loaded yet.
  TBrowseStep ActivateTab(const std::string& item);
  /// After the table of the active tab was loaded: its filter is applied when the panel has
  /// one for it, and the detail pane shows it.
  TBrowseStep TabLoaded();
  /// Shows the current record of the active tab in the detail pane (skipped while the
  /// registry's tables are disabled).
  void RefreshDetails();
  /// Back to the start: the filter inputs cleared, the first tab ("Files") active.
  TBrowseStep ResetControls();

  /// A double click on a namespace row, answered Yes: the "Files" tab with its namespace input
  /// set to `nameSpace` and the filter applied (by TabLoaded when the table is loaded first).
  TBrowseStep FilterFilesOnNameSpace(const std::string& nameSpace);

  /// The CSV text of the active tab's table: every column, hidden ones included, the rows in
  /// the grid's order (a descending sort included).
  std::string ExportCsv() const;
  /// The proposed name of an export: project name + "_" + item + ".csv".
  static std::string ExportBaseName(const std::string& projectName, const std::string& item);
  /// directory + "/" + ExportBaseName.
  static std::string ExportFileName(const std::string& dir, const std::string& projectName, const std::string& item);

 private:
  TCodeDbData& FCodeData;
  TFieldInfo FFieldInfo;
  TDBGridList FGridList;
  TDetailsPane FDetails;
  TFilterPanel FFilter;
  std::string FActiveItem;
};

}  // namespace vintrel
