/*
 * Drives the data browser's tabs without a window. The constructor sets up one grid per tab, and
 * ActivateTab points the filter panel and the detail pane at a tab and reports a table that is not
 * loaded. TabLoaded applies the pending filter once the caller has loaded that table, and
 * ExportCsv writes the active grid's table. FActiveItem is the state these steps share.
 */
#include "browse/ProjectDataBrowser.h"

#include "snapshot/CodeDbData.h"
#include "util/TavikDataSetToCsvExporter.h"

namespace vintrel {

TProjectDataBrowser::TProjectDataBrowser(TCodeDbData& codeData, char decimalSeparator)
    : FCodeData(codeData), FFilter(codeData) {
  for (const TProjectDataTab& tab : ProjectDataTabs())
    SetupProjectDataGrid(FGridList, tab, FCodeData.GetDataSet(tab.DataSetName()), FFieldInfo, decimalSeparator);
}

TDBGridListItem* TProjectDataBrowser::GridOf(const std::string& item) const { return FGridList.Find("DBGrid" + item); }

TBrowseStep TProjectDataBrowser::ActivateTab(const std::string& item) {
  const TProjectDataTab& tab = GetProjectDataTab(item);
  FActiveItem = tab.Item;
  FFilter.SetItem(tab.Item);
  TDataSetBase& dataSet = FCodeData.GetDataSet(tab.DataSetName());
  RefreshDetails();
  TBrowseStep step;
  // The step only names the table. The caller loads it, and the filter waits for TabLoaded.
  if (!dataSet.FIsLoaded) step.LoadDataSet = tab.DataSetName();
  return step;
}

TBrowseStep TProjectDataBrowser::TabLoaded() {
  TBrowseStep step;
  // FindCard skips tabs that have no filter card, and NeedsFilter skips an empty expression so
  // that an unfiltered table is left alone.
  if (!FActiveItem.empty() && FFilter.FindCard(FActiveItem) != nullptr && FFilter.NeedsFilter(FActiveItem))
    step.Error = FFilter.HandleFilter(FActiveItem);
  RefreshDetails();
  return step;
}

void TProjectDataBrowser::RefreshDetails() {
  if (FCodeData.IsDisabled()) return;
  FDetails.SetDetails(FActiveItem.empty() ? nullptr : GridOf(FActiveItem));
}

TBrowseStep TProjectDataBrowser::ResetControls() {
  FFilter.Reset();
  return ActivateTab(ProjectDataTabs().front().Item);
}

TBrowseStep TProjectDataBrowser::FilterFilesOnNameSpace(const std::string& nameSpace) {
  TBrowseStep step = ActivateTab("File");
  // The value is set before the load check, so TabLoaded finds it in the panel and applies it
  // after loading.
  FFilter.SetValue("namespace", nameSpace);
  if (!step.LoadDataSet.empty()) return step;
  step.Error = FFilter.HandleFilter("File");
  RefreshDetails();
  return step;
}

std::string TProjectDataBrowser::ExportCsv() const {
  const TDBGridListItem* grid = GridOf(FActiveItem);
  // With no active tab or an unknown item, the result is an empty text and not a CSV with only a
  // header.
  if (grid == nullptr) return {};
  TTavikDataSetExportConfig config = ExportConfigOf(*grid, FFieldInfo);
  // The rows in the order of the grid.
  config.LastRowFirst = grid->Descending();
  return TTavikDataSetToCsvExporter::Execute(config, grid->DataSet());
}

std::string TProjectDataBrowser::ExportBaseName(const std::string& projectName, const std::string& item) {
  return projectName + "_" + item + ".csv";
}

std::string TProjectDataBrowser::ExportFileName(const std::string& dir, const std::string& projectName,
                                                const std::string& item) {
  return dir + "/" + ExportBaseName(projectName, item);
}

}  // namespace vintrel
