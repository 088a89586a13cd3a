#pragma once
// The parameter dialog of the structure editor: a name parameter's name, description, value
// limits and listed values, checked before the row is stored; a renamed parameter is renamed in
// every definition's template.
#include <QDialog>
#include <cstdint>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace vintrel {
class TDataSetNodeDef;
class TRecordTable;
}  // namespace vintrel

namespace vintrel::gui {

class TFormFileParamEdit : public QDialog {
  Q_OBJECT
 public:
  TFormFileParamEdit(QWidget* owner, TRecordTable& dataSetNodeParam, TDataSetNodeDef& dataSetNodeDef);

  /// Insert: empty fields ("Min chars" 3, "Max chars" 50); edit: the current parameter row.
  /// Accepted when the row was stored.
  int ShowModal(std::int64_t definitionId, bool insert);
  /// Sets the fields for a run (ShowModal without the modal loop).
  void Prepare(bool insert);
  /// "Save": the checks in order; the first that fails is shown and the dialog stays open.
  void OnSave();

  QLineEdit* EditName = nullptr;
  QLineEdit* EditDescription = nullptr;
  QCheckBox* CheckBoxUseValues = nullptr;
  QSpinBox* EditMinChars = nullptr;
  QSpinBox* EditMaxChars = nullptr;
  QPlainTextEdit* MemoValues = nullptr;
  QPushButton* ButtonSave = nullptr;
  QPushButton* ButtonCancel = nullptr;

 private:
  /// The first failed check's message shown; false then.
  bool Check();
  void Store();

  TRecordTable& FDataSetNodeParam;
  TDataSetNodeDef& FDataSetNodeDef;
  bool FInsert = true;
};

}  // namespace vintrel::gui
