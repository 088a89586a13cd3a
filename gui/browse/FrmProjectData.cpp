/*
 * Hosts the data browser: tab pages of grids, one per table listed by ProjectDataTabs, beside a
 * side tab control with the details and filter forms, plus a CSV export button.
 * TProjectDataBrowser holds the grid data, filters and details; this widget relays user actions to
 * it and refreshes grids, count labels and details after each. Activating a tab calls ActivateTab,
 * which may name a data set to load; LoadTable loads it through the modal loader and TabLoaded
 * finishes the step. Grid column layouts are kept in a TGridLayoutStore under the project
 * directory, attached in ResetControls and detached on close and destruction. ShowCodeViewer,
 * ShowObjectViewer and StartProgram are replaceable members that default to modal exec and
 * StartDesktopProgram.
 */
#include "gui/browse/FrmProjectData.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "app/AppData.h"
#include "app/AppProjects.h"
#include "app/GridLayoutStore.h"
#include "browse/ProjectDataBrowser.h"
#include "gui/app/AppDialogs.h"
#include "gui/browse/FrmCodeFileViewer.h"
#include "gui/browse/FrmDetails.h"
#include "gui/browse/FrmFilter.h"
#include "gui/browse/FrmObjectViewer.h"
#include "gui/browse/RecordTableModel.h"
#include "gui/snapshot/FrmCodeDataLoader.h"
#include "snapshot/CodeDbData.h"

namespace vintrel::gui {

namespace {

// Keeps the details and filter tabs wide enough for the filter inputs, whose minimum width is 310.
constexpr int kMinSideWidth = 340;

// Answers the locale's decimal point when it is one ASCII character (',' in a locale that writes
// 1,5), else '.'.
char DecimalSeparator() {
  const QString separator = QLocale().decimalPoint();
  return separator.size() == 1 && separator[0].unicode() < 128 ? static_cast<char>(separator[0].unicode()) : '.';
}

}  // namespace

TFormProjectData::TFormProjectData(QWidget* owner, TAppData& appData, TCodeDbData& codeData,
                                   TFormCodeDataLoader& loader)
    : QWidget(owner),
      FAppData(appData),
      FCodeData(codeData),
      FLoader(loader),
      FBrowser(std::make_unique<TProjectDataBrowser>(codeData, DecimalSeparator())),
      FLayoutStore(std::make_unique<TGridLayoutStore>(TGridLayoutStore::DefaultFileName())) {
  // A missing or broken file: the grids start with widths that fit their contents.
  FLayoutStore->Load();
  setObjectName("FormProjectData");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* top = new QHBoxLayout();
  top->setContentsMargins(6, 4, 6, 2);
  top->addStretch();
  ButtonExportCsv = new QPushButton("Export as CSV", this);
  ButtonExportCsv->setObjectName("ButtonExportCsv");
  top->addWidget(ButtonExportCsv);
  layout->addLayout(top);

  Splitter = new QSplitter(Qt::Horizontal, this);
  Splitter->setObjectName("Splitter");
  Splitter->setChildrenCollapsible(false);
  PageControl = new QTabWidget(Splitter);
  PageControl->setObjectName("PageControl");
  PageControl->setUsesScrollButtons(true);
  for (const TProjectDataTab& tab : ProjectDataTabs()) {
    auto* page = new QWidget(PageControl);
    // ActiveItem and ShowTab read the item back from the page name after "TabSheet", so the page
    // names must keep that prefix.
    page->setObjectName(QStr(tab.TabName()));
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto* grid = new TDBGridView(*FBrowser->GridOf(tab.Item), page);
    SetUpGrid(tab.Item, grid);
    pageLayout->addWidget(grid, 1);
    auto* count = new QLabel(page);
    count->setObjectName(QStr("LabelCount" + tab.Item));
    count->setContentsMargins(6, 2, 6, 3);
    pageLayout->addWidget(count);
    FCountLabels[tab.Item] = count;
    PageControl->addTab(page, QStr(tab.Caption));
  }
  PageControlStats = new QTabWidget(Splitter);
  PageControlStats->setObjectName("PageControlStats");
  PageControlStats->setMinimumWidth(kMinSideWidth);
  FFormDetails = new TFormDetails(PageControlStats, FBrowser->Details());
  FFormFilter = new TFormFilter(PageControlStats, FBrowser->Filters());
  PageControlStats->addTab(FFormDetails, "Details");
  PageControlStats->addTab(FFormFilter, "Filters");
  Splitter->addWidget(PageControl);
  Splitter->addWidget(PageControlStats);
  Splitter->setStretchFactor(0, 1);
  Splitter->setStretchFactor(1, 0);
  layout->addWidget(Splitter, 1);

  FFormCodeFileViewer = new TFormCodeFileViewer(this, FCodeData);
  // Kept as replaceable functions so the modal exec can be swapped; DoubleClickGrid calls only
  // these.
  ShowCodeViewer = [](TFormCodeFileViewer& viewer) { viewer.exec(); };
  FFormObjectViewer = new TFormObjectViewer(this, FAppData, FCodeData);
  ShowObjectViewer = [](TFormObjectViewer& viewer) { viewer.exec(); };
  StartProgram = StartDesktopProgram;

  // The grid re-reads its columns and writes its layout to the store, so a column change from the
  // detail pane is kept for the project.
  FFormDetails->OnColumnsChanged = [this] {
    if (TDBGridView* grid = GridView(ActiveItem())) {
      grid->ApplyColumns();
      grid->SaveLayout();
    }
  };
  FFormFilter->OnFiltered = [this] {
    RefreshGrids();
    RefreshDetails();
  };
  connect(PageControl, &QTabWidget::currentChanged, this, [this] { TabChanged(); });
  connect(ButtonExportCsv, &QPushButton::clicked, this, &TFormProjectData::ExportCsv);
}

TFormProjectData::~TFormProjectData() {
  // The grids are deleted after the store: they write what is waiting now.
  for (const auto& [item, grid] : FGridViews) grid->SetLayoutStore(nullptr, {});
}

void TFormProjectData::SetUpGrid(const std::string& item, TDBGridView* grid) {
  FGridViews[item] = grid;
  grid->SetFrozenFirstColumn(true);
  grid->OnRecordChanged = [this] { RefreshDetails(); };
  connect(grid, &TDBGridView::OpenRequested, this, [this] { DoubleClickGrid(); });
  grid->OnFilterByValue = [this](int column, const std::string& value) { FilterByValue(column, value); };
  grid->CanFilterColumn = [this, grid](int column) {
    // A column the filter panel has no input for offers no "filter by value".
    return FBrowser->Filters().HasInput(grid->Grid().Columns().at(std::size_t(column)).FieldName);
  };
  // Only columns that the detail pane can show again.
  grid->CanHideColumn = [this, grid](int column) {
    const TFieldInfoItem* info =
        FBrowser->Details().FieldInfo().Get(grid->Grid().Columns().at(std::size_t(column)).FieldName);
    // A column is hidden only if the detail pane knows its field and the field is not one that
    // must always show (csOn).
    return info != nullptr && info->ColumnShow != csOn;
  };
  grid->OnColumnsChanged = [this] { RefreshDetails(); };
}

QLabel* TFormProjectData::CountLabel(const std::string& item) const {
  auto found = FCountLabels.find(item);
  return found == FCountLabels.end() ? nullptr : found->second;
}

void TFormProjectData::FilterByValue(int column, const std::string& value) {
  TDBGridListItem* grid = FBrowser->GridOf(ActiveItem());
  // A click outside the active grid's columns, or with no active table, does nothing.
  if (grid == nullptr || column < 0 || column >= static_cast<int>(grid->Columns().size())) return;
  // When the panel refuses the value, the inputs, filter and side tab stay as they were.
  if (!FBrowser->Filters().FilterByValue(grid->Columns()[std::size_t(column)].FieldName, value)) return;
  // Inputs are reloaded before applying, so the filter form shows the value it filters on.
  FFormFilter->LoadValues();
  FFormFilter->HandleFilter();
  PageControlStats->setCurrentWidget(FFormFilter);
}

TDBGridView* TFormProjectData::GridView(const std::string& item) const {
  auto found = FGridViews.find(item);
  return found == FGridViews.end() ? nullptr : found->second;
}

std::string TFormProjectData::ActiveItem() const {
  const QWidget* page = PageControl->currentWidget();
  const std::string name = page != nullptr ? StdStr(page->objectName()) : std::string();
  // "TabSheetClass" gives "Class"; a page named otherwise gives an empty item, which TabChanged
  // and ExportCsv treat as no table.
  return name.rfind("TabSheet", 0) == 0 ? name.substr(8) : std::string();
}

void TFormProjectData::ResetControls() {
  // The grids take the column layouts kept for this project.
  const std::string projectKey = FAppData.FProject != nullptr ? FAppData.FProject->FDir : std::string();
  // Without an open project the layouts are kept under an empty key.
  for (const auto& [item, grid] : FGridViews) grid->SetLayoutStore(FLayoutStore.get(), projectKey);
  PageControlStats->setCurrentIndex(0);
  FBrowser->Filters().Reset();
  // The filtered tables in memory follow the cleared inputs.
  for (const TFilterCard& card : FBrowser->Filters().Cards()) {
    const TDataSetBase& dataSet = FCodeData.GetDataSet("DataSet" + card.Item);
    // Only tables already loaded and still filtered are refiltered; unloaded tables get the
    // cleared inputs when their tab first loads them.
    if (dataSet.FIsLoaded && dataSet.Filtered()) ShowFilterError(FBrowser->Filters().HandleFilter(card.Item));
  }
  FFormFilter->LoadValues();
  RefreshGrids();
  {
    // Blocked so that moving to the first tab does not run TabChanged here; it runs exactly once
    // below, even when the first tab was already current.
    const QSignalBlocker blocker(PageControl);
    PageControl->setCurrentIndex(0);
  }
  TabChanged();
}

void TFormProjectData::CloseProject() {
  for (const auto& [item, grid] : FGridViews) grid->SetLayoutStore(nullptr, {});
  // Empty inputs, reloaded into the form so no entered value of the closed project stays visible.
  FBrowser->Filters().SetInputs({});
  FFormFilter->LoadValues();
}

void TFormProjectData::KeepWorkspace(TWorkspaceLayout& workspace) const {
  workspace.DataTab = ActiveItem();
  workspace.Filters = FBrowser->Filters().EnteredInputs();
}

void TFormProjectData::RestoreWorkspace(const TWorkspaceLayout& workspace) {
  TFilterPanel& filters = FBrowser->Filters();
  if (!workspace.Filters.empty()) {
    filters.SetInputs(workspace.Filters);
    for (const TFilterCard& card : filters.Cards()) {
      const TDataSetBase& dataSet = FCodeData.GetDataSet("DataSet" + card.Item);
      // Tables not yet loaded get the restored filter when their tab loads them.
      if (dataSet.FIsLoaded && filters.NeedsFilter(card.Item)) ShowFilterError(filters.HandleFilter(card.Item));
    }
    FFormFilter->LoadValues();
    RefreshGrids();
  }
  if (!workspace.DataTab.empty()) ShowTab(workspace.DataTab);
}

void TFormProjectData::ShowTab(const std::string& item) {
  QWidget* page = findChild<QWidget*>(QStr("TabSheet" + item));
  if (page == nullptr) return;
  const int index = PageControl->indexOf(page);
  // Selecting the current index emits no currentChanged, so the tab's activation is run directly.
  if (index == PageControl->currentIndex())
    TabChanged();
  else
    PageControl->setCurrentIndex(index);
}

void TFormProjectData::TabChanged() {
  const std::string item = ActiveItem();
  if (item.empty()) return;
  TBrowseStep step;
  try {
    // A failure is reported and leaves the filter card and grid as they were.
    step = FBrowser->ActivateTab(item);
  } catch (const std::exception& e) {
    ShowMessage("Can't show the table", QStr(e.what()));
    return;
  }
  FFormFilter->ShowActiveCard();
  // When ActivateTab named a data set, it is loaded first; TabLoaded then applies what waited for
  // it, and its error goes to the filter form.
  if (!step.LoadDataSet.empty()) {
    LoadTable(step.LoadDataSet);
    step = FBrowser->TabLoaded();
    ShowFilterError(step.Error);
  }
  // The order the grid had when the project was last open, now that its table is here.
  if (TDBGridView* grid = GridView(item)) grid->ApplyKeptSort();
  RefreshGrid(item);
  FFormDetails->Refresh();
}

void TFormProjectData::LoadTable(const std::string& dataSetName) {
  // Each table loaded through this widget is recorded by its data set name.
  FLoadedTables << QStr(dataSetName);
  // The worker fills the table: the grid shows no rows until it is done.
  TDBGridView* grid = GridView(ActiveItem());
  // While suspended the model shows no rows and UpdateCount counts 0 shown; suspension ends even
  // when loading fails.
  if (grid != nullptr) grid->Model().SetSuspended(true);
  const std::string error = FLoader.ShowModal({dataSetName});
  if (grid != nullptr) grid->Model().SetSuspended(false);
  if (!error.empty()) ShowMessage("Can't load the table", QStr(error));
}

void TFormProjectData::RefreshGrids() {
  for (const auto& [item, grid] : FGridViews) RefreshGrid(item);
}

void TFormProjectData::RefreshGrid(const std::string& item) {
  TDBGridView* grid = GridView(item);
  if (grid == nullptr) return;
  grid->Refresh();
  UpdateCount(item);
}

void TFormProjectData::UpdateCount(const std::string& item) {
  TDBGridView* grid = GridView(item);
  QLabel* label = CountLabel(item);
  if (grid == nullptr || label == nullptr) return;
  // Shown rows come from the filtered data set; the total ignores the filter, as in "12 of 340".
  const int shown = grid->Model().Suspended() ? 0 : grid->Grid().DataSet().RecordCount();
  const int total = grid->Grid().TotalRecordCount();
  label->setText(QStr(GridCountText(shown, total)));
  grid->SetEmptyText(QStr(GridEmptyText(shown, total)));
}

void TFormProjectData::RefreshDetails() {
  FBrowser->RefreshDetails();
  FFormDetails->Refresh();
}

void TFormProjectData::ShowFilterError(const std::string& error) {
  // An empty error leaves the label as it is, so a message from an earlier step is not cleared
  // here.
  if (error.empty()) return;
  FFormFilter->LabelFilterError->setText(QStr(error));
  FFormFilter->LabelFilterError->show();
}

void TFormProjectData::DoubleClickGrid() {
  const std::string item = ActiveItem();
  TDBGridListItem* grid = FBrowser->GridOf(item);
  // An empty table, or an item without a grid, ignores the double click.
  if (grid == nullptr || grid->DataSet().IsEmpty()) return;
  TRecordTable& table = grid->DataSet();
  switch (DoubleClickActionOf(item)) {
    case ddcFilterFilesOnNameSpace: {
      if (!Confirm("Filter files using namespace?",
                   "For showing files in a namespace: filter \"Files\" on field \"namespace\""))
        return;
      // The row's "name" field is the namespace the files are filtered on.
      const std::string nameSpace = table.FieldByName("name").AsString();
      TBrowseStep step = FBrowser->FilterFilesOnNameSpace(nameSpace);
      {
        // Blocked so TabChanged does not run; this path loads the table and applies the filter
        // itself below.
        const QSignalBlocker blocker(PageControl);
        PageControl->setCurrentWidget(findChild<QWidget*>("TabSheetFile"));
      }
      FFormFilter->ShowActiveCard();
      if (!step.LoadDataSet.empty()) {
        LoadTable(step.LoadDataSet);
        step = FBrowser->TabLoaded();
      }
      // Reloaded after the browser set the namespace filter, so the "Files" card shows it.
      FFormFilter->LoadValues();
      ShowFilterError(step.Error);
      RefreshGrid("File");
      FFormDetails->Refresh();
      PageControlStats->setCurrentWidget(FFormFilter);
      return;
    }
    case ddcObjectViewer:
      OpenObjectViewer(item, table);
      return;
    case ddcCodeViewerFile:
    case ddcCodeViewer:
      FFormCodeFileViewer->SetDataSet(&table, FAppData.FProject->FDir, grid);
      // Runs modally by default; the code viewer may move the table's cursor while open.
      ShowCodeViewer(*FFormCodeFileViewer);
      // "Prev" and "Next" moved the table's cursor.
      GridView(item)->SelectCurrentRecord();
      RefreshDetails();
      return;
  }
}

void TFormProjectData::SetValidationResult(TRecordTable* results) {
  FFormCodeFileViewer->SetValidationResult(results);
  FFormObjectViewer->SetValidationResult(results);
}

void TFormProjectData::OpenObjectViewer(const std::string& item, TRecordTable& table) {
  // The type word is the table's name without "DataSet", in lower case: "class", "enum", ...
  const std::string objectType = QStr(item).toLower().toStdString();
  const QSize mainSize = window()->size();
  // The viewer is 80 pixels smaller than the main window each way, at least 400 by 300; a 1280 by
  // 800 window gives 1200 by 720.
  FFormObjectViewer->resize(std::max(400, mainSize.width() - 80), std::max(300, mainSize.height() - 80));
  try {
    // A missing field or unreadable value throws and is reported; the viewer is then not shown.
    FFormObjectViewer->SetObject(table.FieldByName("file_id").AsInteger(), table.FieldByName("line_nr").AsInteger(),
                                 table.FieldByName("name").AsString(), table.FieldByName("namespace").AsString(),
                                 objectType, table.FieldByName("char_nr").AsInteger());
  } catch (const std::exception& e) {
    ShowMessage("Can't show the type", QStr(e.what()));
    return;
  }
  ShowObjectViewer(*FFormObjectViewer);
}

void TFormProjectData::ExportCsv() {
  const std::string item = ActiveItem();
  if (item.empty()) return;
  std::string text;
  try {
    // The browser exports the active table; a failure is reported and no file is written.
    text = FBrowser->ExportCsv();
  } catch (const std::exception& e) {
    ShowMessage("Can't export the table", QStr(e.what()));
    return;
  }
  // The file's base name comes from the project name and the item.
  ExportToFile(this, QStr(TProjectDataBrowser::ExportBaseName(FAppData.FProject->GetName(), item)), text, StartProgram);
}

}  // namespace vintrel::gui
