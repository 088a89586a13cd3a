#pragma once
// The "Node Structure Config" tab: the node definitions as an indented tree; adding children
// of the types that fit, editing a definition's template, description and flags, cut, copy,
// paste, delete and move through the context menu, and the name parameters with their dialog.
// Every change is checked (the definition check marks faulty definitions) and written to
// structure.xml at once.
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browse/DBGridList.h"
#include "util/RecordTable.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;

namespace vintrel {
class TAppData;
class TDataSetNodeDef;
class TNodeNameValidator;
}  // namespace vintrel

namespace vintrel::gui {

class TDBGridView;
class TFormFileParamEdit;
class TFormProjectStructureExample;
class TTavikButtonBar;

class TFormProjectStructureConfig : public QWidget {
  Q_OBJECT
 public:
  TFormProjectStructureConfig(QWidget* owner, TRecordTable& dataSetNodeParam, TDataSetNodeDef& dataSetNodeDef,
                              TAppData& appData);
  ~TFormProjectStructureConfig() override;

  /// The tables were reloaded (a project was opened): the grids show them from the root.
  void Refresh();
  /// Fills the inputs, check boxes, buttons and menu from the current definition.
  void ShowDefinition();
  /// Adds a child of `nodeType` under the current definition and starts editing it.
  void AddNode(const std::string& nodeType);
  /// Edit mode (never on the root definition): inputs on, grid and buttons off.
  void SetEnableInput(bool enabled);
  bool Editing() const { return FEditing; }
  void OnOk();
  void OnCancel();
  /// The context menu's entries for the current definition, in order.
  QStringList MenuEntries() const;
  /// Runs a context menu entry ("Cut", "Paste", "Delete", …) on the current definition.
  void MenuAction(const QString& entry);
  void OnAddParam();
  void OnEditParam();
  void OnDeleteParam();
  void OnShowExample();
  /// The definition check, then structure.xml; an error of the save is shown. True when saved.
  bool CheckAndSave();

  /// Shows the parameter dialog (replaceable for tests); its result.
  std::function<int(TFormFileParamEdit& dialog, bool insert)> RunParamDialog;
  /// Shows the example window (replaceable for tests).
  std::function<void(TFormProjectStructureExample& example)> RunExample;
  TFormFileParamEdit& FormFileParamEdit() { return *FFormFileParamEdit; }
  TFormProjectStructureExample& FormProjectStructureExample() { return *FFormProjectStructureExample; }
  TRecordTable& DataSetValues() { return FDataSetValues; }

  TDBGridView* DBGridFileDef = nullptr;
  TDBGridView* DBGridParams = nullptr;
  TDBGridView* DBGridValues = nullptr;
  QTabWidget* PageControlParams = nullptr;
  QWidget* PanelButtonBar = nullptr;
  QLineEdit* EditFileName = nullptr;
  QLineEdit* EditFileDescription = nullptr;
  QCheckBox* CheckBoxIsRequired = nullptr;
  QCheckBox* CheckBoxIsUnit = nullptr;
  QCheckBox* CheckBoxIsAbstract = nullptr;
  QCheckBox* CheckBoxIsReadonly = nullptr;
  QCheckBox* CheckBoxIsStatic = nullptr;
  QComboBox* ComboBoxAccess = nullptr;
  QComboBox* ComboBoxCodeRules = nullptr;
  QPushButton* ButtonShowExample = nullptr;
  QPushButton* ButtonCancel = nullptr;
  QPushButton* ButtonOk = nullptr;
  QPushButton* ButtonAddParam = nullptr;
  QPushButton* ButtonDeleteParam = nullptr;
  TTavikButtonBar& ButtonBar() { return *FButtonBar; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildInputs(QWidget* panel);
  void SetCheckBoxes(bool editing);
  void SetButtons();
  /// The "Values" list: the name parameters of the current definition's ancestors.
  void SetValues();
  void ShowContextMenu(const QPoint& at);
  std::string CurrentType() const;
  std::int64_t CurrentId() const;
  void SaveStructureShowingError();
  void RefreshGrids();

  TRecordTable& FDataSetNodeParam;
  TDataSetNodeDef& FDataSetNodeDef;
  TAppData& FAppData;
  TRecordTable FDataSetValues{"DataSetValues"};
  TDBGridList FGridList;
  std::unique_ptr<TNodeNameValidator> FNodeNameValidator;
  TTavikButtonBar* FButtonBar = nullptr;
  TFormFileParamEdit* FFormFileParamEdit = nullptr;
  TFormProjectStructureExample* FFormProjectStructureExample = nullptr;
  bool FEditing = false;
  bool FShowing = false;
};

}  // namespace vintrel::gui
