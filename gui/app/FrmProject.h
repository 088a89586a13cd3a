#pragma once
// The project workspace: the project's views in tabs and the buttons that start the snapshot
// import, the options dialog and the validation.
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTabWidget;
class QTextBrowser;

namespace vintrel {
class TAppData;
class TCodeDbData;
class TDataSetNodeValue;
class TDataSetValidationResult;
struct TWorkspaceLayout;
}  // namespace vintrel

namespace vintrel::gui {

class TFormEditProject;
class TFormCodeDataLoader;
class TFormProjectData;
class TFormValidate;
class TFormValidateResult;
class TFormValidateConfig;
class TFormProjectStructure;
class TFormProjectStructureConfig;

class TFormProject : public QWidget {
  Q_OBJECT
 public:
  TFormProject(QWidget* owner, TAppData& appData);
  ~TFormProject() override;

  /// Prepares the workspace for the open project: loads its settings (an error text is shown
  /// and the answer is false), loads the node, file and summary tables when the project has a
  /// valid snapshot and the results of its last validation (the "Validation Result" tab shows
  /// them), rebuilds the summary page and makes "Summary" the active tab.
  bool SetProject();
  /// Lets go of the open project: the tables are emptied, the tabs that need a snapshot
  /// hidden, the grids' layouts written.
  void CloseProject();
  /// The workspace to keep for the project: the open tab and the Data tab's part.
  void KeepWorkspace(TWorkspaceLayout& workspace) const;
  /// Takes a kept workspace back after SetProject: the Data tab's part, then the open tab
  /// when it is shown for this project.
  void RestoreWorkspace(const TWorkspaceLayout& workspace);
  /// Builds the summary page with the application's font and shows it.
  void SetSummaryHtml();
  /// The edit-mode event of the rule configuration view.
  void OnEditModeChanged(bool editing);

  TCodeDbData& CodeData() { return *FCodeData; }
  TFormEditProject& FormEditProject() { return *FFormEditProject; }
  TFormCodeDataLoader& FormCodeDataLoader() { return *FFormCodeDataLoader; }
  TFormProjectData& FormProjectData() { return *FFormProjectData; }
  TFormValidate& FormValidate() { return *FFormValidate; }
  TFormValidateResult& FormValidateResult() { return *FFormValidateResult; }
  TFormValidateConfig& FormValidateConfig() { return *FFormValidateConfig; }
  TFormProjectStructure& FormProjectStructure() { return *FFormProjectStructure; }
  TFormProjectStructureConfig& FormProjectStructureConfig() { return *FFormProjectStructureConfig; }
  /// The results of the last validation (the result view's table).
  TDataSetValidationResult& DataSetValidationResult() { return *FDataSetValidationResult; }
  /// "Validate Snapshot": checks the node definitions, runs the validation dialog and shows
  /// its results on the "Validation Result" tab.
  void OnValidateSnapshot();
  /// The HTML last put into the summary view.
  const QString& SummaryHtml() const { return FSummaryHtml; }

  /// Shows the import window modally; true when it closed with OK. Replaceable for tests.
  std::function<bool()> RunImport;
  /// Shows the import window in update mode ("Update Snapshot"); as RunImport.
  std::function<bool()> RunUpdate;

  QLabel* LabelProject = nullptr;
  QPushButton* ButtonProjectOptions = nullptr;
  QPushButton* ButtonCreateSnapshot = nullptr;
  QPushButton* ButtonUpdateSnapshot = nullptr;
  QPushButton* ButtonValidateSnapshot = nullptr;
  QTabWidget* PageControl = nullptr;
  QTextBrowser* BrowserSummary = nullptr;
  QWidget* TabSummary = nullptr;
  QWidget* TabData = nullptr;
  QWidget* TabProjectStructure = nullptr;
  QWidget* TabStructureConfig = nullptr;
  QWidget* TabCodeRules = nullptr;
  QWidget* TabValidationResult = nullptr;

 private:
  void SetTabVisible(QWidget* tab, bool visible);
  void RefreshLabel();
  bool LoadSnapshotTables();
  void OnProjectOptions();
  void OnCreateSnapshot();
  void OnUpdateSnapshot();
  bool ShowImportWindow(bool update = false);
  bool HasValidSnapshot();
  /// Loads the results stored with the snapshot (none without a valid one) into the result
  /// table and shows them on the "Validation Result" tab, marked when an update came since;
  /// the tab is hidden when there are none.
  void ShowStoredResults(bool validSnapshot);

  TAppData& FAppData;
  std::unique_ptr<TCodeDbData> FCodeData;
  TFormEditProject* FFormEditProject = nullptr;
  TFormCodeDataLoader* FFormCodeDataLoader = nullptr;
  TFormProjectData* FFormProjectData = nullptr;
  std::unique_ptr<TDataSetNodeValue> FDataSetNodeValue;
  std::unique_ptr<TDataSetValidationResult> FDataSetValidationResult;
  TFormValidate* FFormValidate = nullptr;
  TFormValidateResult* FFormValidateResult = nullptr;
  TFormValidateConfig* FFormValidateConfig = nullptr;
  TFormProjectStructure* FFormProjectStructure = nullptr;
  TFormProjectStructureConfig* FFormProjectStructureConfig = nullptr;
  QString FSummaryHtml;
  bool FEditing = false;
};

}  // namespace vintrel::gui
