#pragma once
// The "Data" tab of the project workspace: one tab per snapshot table with a grid over its
// record table, the detail pane and the filter panel at the right, "Export as CSV", and a
// double click that opens the code of a record, or the object viewer of a type. A table is read from the database the
// first time its tab is shown, through the table loader window. The browsing itself is TProjectDataBrowser; this window
// calls it and redraws.
#include <QStringList>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include "gui/app/AppDialogs.h"

class QLabel;
class QPushButton;
class QSplitter;
class QTabWidget;

namespace vintrel {
class TAppData;
class TRecordTable;
class TCodeDbData;
class TGridLayoutStore;
class TProjectDataBrowser;
struct TWorkspaceLayout;
}  // namespace vintrel

namespace vintrel::gui {

class TDBGridView;
class TFormCodeDataLoader;
class TFormCodeFileViewer;
class TFormDetails;
class TFormFilter;
class TFormObjectViewer;

class TFormProjectData : public QWidget {
  Q_OBJECT
 public:
  TFormProjectData(QWidget* owner, TAppData& appData, TCodeDbData& codeData, TFormCodeDataLoader& loader);
  ~TFormProjectData() override;

  /// Back to the start after a project was set or validated: the "Details" side, the filter
  /// inputs cleared, the "Files" tab shown.
  void ResetControls();
  /// The project goes: the grids write their layouts and leave the store, the filter inputs
  /// are cleared.
  void CloseProject();
  /// The Data tab's part of the workspace to keep: the active table and the filter inputs.
  void KeepWorkspace(TWorkspaceLayout& workspace) const;
  /// Takes a kept workspace back after ResetControls: the filter inputs (applied to the tables
  /// in memory) and the active table (loaded when it is not).
  void RestoreWorkspace(const TWorkspaceLayout& workspace);
  /// The tab of `item` ("Method") becomes the active one (its table is loaded when it is not).
  void ShowTab(const std::string& item);
  /// A double click on the current row of the active grid.
  void DoubleClickGrid();
  /// "Export as CSV": the active tab's rows in the grid's order, saved where the user says
  /// (`<project>_<table>.csv` proposed).
  void ExportCsv();

  TProjectDataBrowser& Browser() { return *FBrowser; }
  /// The grid view of a tab's item, nullptr for unknown items.
  TDBGridView* GridView(const std::string& item) const;
  /// The "3 of 12 rows" line under a tab's grid, nullptr for unknown items.
  QLabel* CountLabel(const std::string& item) const;
  /// Where the grids keep their column layouts (per project).
  TGridLayoutStore& LayoutStore() { return *FLayoutStore; }
  /// The item of the active tab.
  std::string ActiveItem() const;
  TFormDetails& FormDetails() { return *FFormDetails; }
  TFormFilter& FormFilter() { return *FFormFilter; }
  TFormCodeFileViewer& FormCodeFileViewer() { return *FFormCodeFileViewer; }
  TFormObjectViewer& FormObjectViewer() { return *FFormObjectViewer; }
  /// The table whose findings the code viewers (also those of the object viewer) show on the
  /// lines.
  void SetValidationResult(TRecordTable* results);
  /// The tables the loader window was asked for, in order.
  const QStringList& LoadedTables() const { return FLoadedTables; }

  /// Shows the code viewer modally (replaceable for tests).
  std::function<void(TFormCodeFileViewer&)> ShowCodeViewer;
  /// Shows the object viewer modally (replaceable for tests).
  std::function<void(TFormObjectViewer&)> ShowObjectViewer;
  /// Starts the desktop's program for the exported file (replaceable for tests).
  TStartProgram StartProgram;

  QPushButton* ButtonExportCsv = nullptr;
  QTabWidget* PageControl = nullptr;
  QTabWidget* PageControlStats = nullptr;
  QSplitter* Splitter = nullptr;

 private:
  void TabChanged();
  void LoadTable(const std::string& dataSetName);
  void RefreshGrids();
  /// Redraws a tab's grid with its count line and empty text.
  void RefreshGrid(const std::string& item);
  void UpdateCount(const std::string& item);
  void SetUpGrid(const std::string& item, TDBGridView* grid);
  void FilterByValue(int column, const std::string& value);
  void RefreshDetails();
  void ShowFilterError(const std::string& error);
  void OpenObjectViewer(const std::string& item, TRecordTable& table);

  TAppData& FAppData;
  TCodeDbData& FCodeData;
  TFormCodeDataLoader& FLoader;
  std::unique_ptr<TProjectDataBrowser> FBrowser;
  std::map<std::string, TDBGridView*> FGridViews;
  std::map<std::string, QLabel*> FCountLabels;
  std::unique_ptr<TGridLayoutStore> FLayoutStore;
  TFormDetails* FFormDetails = nullptr;
  TFormFilter* FFormFilter = nullptr;
  TFormCodeFileViewer* FFormCodeFileViewer = nullptr;
  TFormObjectViewer* FFormObjectViewer = nullptr;
  QStringList FLoadedTables;
};

}  // namespace vintrel::gui
