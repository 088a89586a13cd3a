#pragma once
// The result view of the "Validation Result" tab: the findings of the last validation in a
// grid, a filter panel with one check box per rule that has findings, the choice between
// hiding, including and showing ignored findings, "Ignore" / "Remove Ignore" (kept in
// ignore.xml), "Add To Config" for a node that no definition accepts, the CSV export and the
// code viewer on a double click.
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "browse/DBGridList.h"
#include "rules/PHPCodeRuleData.h"
#include "gui/app/AppDialogs.h"

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace vintrel {
class TAppData;
class TCodeDbData;
class TRecordTable;
}  // namespace vintrel

namespace vintrel::gui {

class TDBGridView;
class TFormCodeFileViewer;

class TFormValidateResult : public QWidget {
  Q_OBJECT
 public:
  TFormValidateResult(QWidget* owner, TAppData& appData, TCodeDbData& codeData, TRecordTable& dataSetValidationResult);
  ~TFormValidateResult() override;

  /// Rebuilds the rule filter panel from the results, applies the filter and shows the
  /// out-of-sync panel when `isSnapshotOutOfSync`.
  void Init(bool isSnapshotOutOfSync);
  /// The filter of the checked rules and the drop-down, applied; the first row becomes current.
  void FilterChanged();
  /// The filter text FilterChanged applies.
  std::string FilterText() const;
  /// The enabled states of the buttons for the current row.
  void UpdateButtons();

  void AddIgnore();
  void RemoveIgnore();
  void AddToNodeDefConfig();
  void ExportCsv();
  /// Opens the code viewer at the current result's file and line.
  void ShowCodeViewer();

  TDBGridView* DBGridValidationResult = nullptr;
  QPushButton* ButtonAddToNodeDefConfig = nullptr;
  QPushButton* ButtonAddIgnore = nullptr;
  QPushButton* ButtonRemoveIgnore = nullptr;
  QComboBox* ComboBoxSelection = nullptr;
  QPushButton* ButtonExport = nullptr;
  QLabel* PanelMsg = nullptr;
  QScrollArea* ScrollBoxRules = nullptr;

  TFormCodeFileViewer& FormCodeFileViewer() { return *FFormCodeFileViewer; }
  /// Starts the desktop's program for the exported file (replaceable for tests).
  TStartProgram StartProgram;
  /// Shows the code viewer (replaceable for tests).
  std::function<void(TFormCodeFileViewer& viewer)> RunCodeViewer;
  /// Where the CSV file goes: the system's temporary directory unless a test says otherwise.
  QString TempDir;

 private:
  void ClearRulePanel();
  /// Sets or clears `is_ignored` on every result of the file, set and rule; the table's view
  /// is kept.
  void MarkIgnored(const std::string& fileName, const std::string& groupName, const std::string& ruleName, bool value);
  std::string RuleLabel(const std::string& groupName, const std::string& ruleName) const;
  void RefreshGrid();

  TAppData& FAppData;
  TCodeDbData& FCodeData;
  TRecordTable& FDataSetValidationResult;
  TCodeRuleSpec FCodeRuleSpec;
  TDBGridList FGridList;
  QWidget* FRulePanel = nullptr;
  TFormCodeFileViewer* FFormCodeFileViewer = nullptr;
};

}  // namespace vintrel::gui
