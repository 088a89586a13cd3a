#pragma once
// The "Code Rules" page of the workspace: the rule configuration editor with the buttons
// "Edit", "Cancel" and "Save". "Save" writes the rule table to coderules.xml; the page tells
// the workspace when editing begins and ends, so that it can lock what must wait.
#include <QWidget>
#include <functional>

class QPushButton;

namespace vintrel {
class TAppData;
class TCodeDbData;
}  // namespace vintrel

namespace vintrel::gui {

class TFormEditValidateConfig;

class TFormValidateConfig : public QWidget {
  Q_OBJECT
 public:
  TFormValidateConfig(QWidget* owner, TCodeDbData& codeData, TAppData& appData);

  /// Reloads the editor from the rule table and returns to view mode.
  void Clear();
  void OnEdit();
  void OnCancel();
  /// Writes the inputs into the rule table and coderules.xml; a write error is shown and the
  /// page stays in edit mode.
  void OnSave();

  TFormEditValidateConfig& FormEditValidateConfig() { return *FFormEditValidateConfig; }
  /// Raised with true when editing begins and false when it ends.
  std::function<void(bool isEditing)> FOnChangeEditModeEvent;

  QPushButton* ButtonEdit = nullptr;
  QPushButton* ButtonCancel = nullptr;
  QPushButton* ButtonSave = nullptr;

 private:
  void SetButtons(bool editing);
  void ChangeEditMode(bool editing);

  TAppData& FAppData;
  TFormEditValidateConfig* FFormEditValidateConfig = nullptr;
};

}  // namespace vintrel::gui
