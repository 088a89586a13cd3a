/*
 * Embeds a TFormEditValidateConfig editor above a row of "Edit", "Cancel" and "Save" buttons,
 * loads the editor and starts in view mode. Every switch of mode goes through ChangeEditMode,
 * which sets the editor's mode, enables "Edit" only outside editing and "Cancel"/"Save" only
 * inside it, and raises FOnChangeEditModeEvent. "Save" first writes the inputs through the editor,
 * then has the project save the configuration; a save error is shown and the mode is left
 * unchanged.
 */
#include "gui/rules/FrmValidateConfig.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/AppData.h"
#include "app/AppProjects.h"
#include "gui/app/AppDialogs.h"
#include "gui/rules/FrmEditValidateConfig.h"

namespace vintrel::gui {

TFormValidateConfig::TFormValidateConfig(QWidget* owner, TCodeDbData& codeData, TAppData& appData)
    : QWidget(owner), FAppData(appData) {
  setObjectName("FormValidateConfig");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FFormEditValidateConfig = new TFormEditValidateConfig(this, codeData, appData);
  layout->addWidget(FFormEditValidateConfig, 1);

  auto* buttons = new QHBoxLayout();
  buttons->setContentsMargins(6, 2, 6, 4);
  auto addButton = [this, buttons](const QString& caption, const QString& name) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    buttons->addWidget(button);
    return button;
  };
  ButtonEdit = addButton("Edit", "ButtonEdit");
  ButtonCancel = addButton("Cancel", "ButtonCancel");
  ButtonSave = addButton("Save", "ButtonSave");
  buttons->addStretch();
  layout->addLayout(buttons);

  connect(ButtonEdit, &QPushButton::clicked, this, &TFormValidateConfig::OnEdit);
  connect(ButtonCancel, &QPushButton::clicked, this, &TFormValidateConfig::OnCancel);
  connect(ButtonSave, &QPushButton::clicked, this, &TFormValidateConfig::OnSave);
  // A double click in the editor starts editing only while "Edit" is enabled, that is in view
  // mode; during editing it does nothing.
  connect(FFormEditValidateConfig, &TFormEditValidateConfig::DoubleClicked, this, [this] {
    if (ButtonEdit->isEnabled()) OnEdit();
  });
  FFormEditValidateConfig->SetConfig();
  // Only the buttons are set here, not ChangeEditMode, so construction neither changes the
  // editor's mode nor raises FOnChangeEditModeEvent.
  SetButtons(false);
}

void TFormValidateConfig::SetButtons(bool editing) {
  ButtonEdit->setEnabled(!editing);
  ButtonCancel->setEnabled(editing);
  ButtonSave->setEnabled(editing);
}

void TFormValidateConfig::ChangeEditMode(bool editing) {
  FFormEditValidateConfig->SetEditMode(editing);
  SetButtons(editing);
  if (FOnChangeEditModeEvent) FOnChangeEditModeEvent(editing);
}

void TFormValidateConfig::OnEdit() { ChangeEditMode(true); }

void TFormValidateConfig::OnCancel() {
  // What was typed stays in the inputs; the view shows the stored values.
  ChangeEditMode(false);
}

void TFormValidateConfig::OnSave() {
  FFormEditValidateConfig->Save();
  std::string error;
  FAppData.FProject->SaveValidationConfig(error);
  // On an error the page stays in edit mode so the inputs can be corrected and saved again; the
  // editor's Save has already run by then.
  if (!error.empty()) {
    MessageBox(this, QStr(error));
    return;
  }
  ChangeEditMode(false);
}

void TFormValidateConfig::Clear() {
  FFormEditValidateConfig->SetConfig();
  // Raises FOnChangeEditModeEvent(false) even when the page was not editing.
  ChangeEditMode(false);
}

}  // namespace vintrel::gui
