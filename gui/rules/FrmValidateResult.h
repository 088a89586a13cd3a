#pragma once
// The result view of the "Validation Result" tab: the findings of the last validation in a
// grid that sorts by a click on a title and groups by file or by rule, a filter panel with one
// check box per rule that has findings (with their number), the total line, the choice between
// hiding, including and showing ignored findings (ignored ones grey and italic), "Ignore" /
// "Remove Ignore" (kept in ignore.xml), "Add To Config" for a node that no definition accepts,
// the CSV export of the grid as shown and the code viewer on a double click. Results kept from
// before an update of the snapshot are said so above the grid.
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "browse/DBGridList.h"
#include "browse/ValidationResultView.h"
#include "rules/PHPCodeRuleData.h"
#include "gui/app/AppDialogs.h"

class QCheckBox;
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
class TValidationResultModel;

class TFormValidateResult : public QWidget {
  Q_OBJECT
 public:
  TFormValidateResult(QWidget* owner, TAppData& appData, TCodeDbData& codeData, TRecordTable& dataSetValidationResult);
  ~TFormValidateResult() override;

  /// Rebuilds the rule filter panel from the results, applies the filter and shows the
  /// out-of-sync panel when `isSnapshotOutOfSync`; `staleText` (when not empty) is the line
  /// above the grid that tells results kept from before an update of the snapshot (instead of
  /// the out-of-sync panel).
  void Init(bool isSnapshotOutOfSync, const std::string& staleText = {});
  /// The filter of the checked rules and the drop-down, applied; the first row becomes current.
  void FilterChanged();
  /// The filter text FilterChanged applies.
  std::string FilterText() const;
  /// The checked rules of the filter panel, in catalogue order.
  std::vector<TResultRule> CheckedRules() const;
  TIgnoredChoice IgnoredChoice() const;
  TResultGrouping Grouping() const;
  /// A click on a column title: sorts by it ascending, a second click descending.
  void SortByColumn(int column);
  /// Sorts by a column (-1: by set and rule, as the run found them) in a direction.
  void SortBy(int column, bool descending);
  /// The sorted column (-1: none) and its direction.
  int SortColumn() const { return FSortColumn; }
  bool SortDescending() const { return FSortDescending; }
  /// The grid's columns by role: the group columns (shown while grouping by file or rule) and
  /// the first of the columns that the export writes.
  static constexpr int kColumnGroupFile = 0;
  static constexpr int kColumnGroupRule = 1;
  static constexpr int kColumnFirstData = 2;
  int ColumnOfField(const std::string& fieldName) const;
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
  /// "Group: none / file / rule".
  QComboBox* ComboBoxGroup = nullptr;
  QPushButton* ButtonExport = nullptr;
  /// "39,299 findings, 120 ignored, in 812 files" of the filter.
  QLabel* LabelTotal = nullptr;
  QLabel* PanelMsg = nullptr;
  /// "These results are from before the update of …; validate again".
  QLabel* LabelStale = nullptr;
  QScrollArea* ScrollBoxRules = nullptr;

  TFormCodeFileViewer& FormCodeFileViewer() { return *FFormCodeFileViewer; }
  /// Starts the desktop's program for the exported file (replaceable for tests).
  TStartProgram StartProgram;
  /// Shows the code viewer (replaceable for tests).
  std::function<void(TFormCodeFileViewer& viewer)> RunCodeViewer;

 private:
  void AddColumns(TDBGridListItem& grid);
  QWidget* CreateTopBar();
  void ClearRulePanel();
  /// The rule boxes' texts with their numbers for the choice; the panel as wide as they are.
  void UpdateRulePanel();
  /// The grid ordered by the grouping and the sort column; the arrow on the sorted title.
  void ApplyOrder();
  /// The grouping combo changed: the duplicate columns give way to the group column.
  void GroupingChanged();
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
  TValidationResultModel* FModel = nullptr;
  QWidget* FRulePanel = nullptr;
  /// The boxes of the filter panel with their rules, in catalogue order.
  std::vector<std::pair<QCheckBox*, TResultRule>> FRuleBoxes;
  TFormCodeFileViewer* FFormCodeFileViewer = nullptr;
  int FSortColumn = -1;
  bool FSortDescending = false;
};

}  // namespace vintrel::gui
