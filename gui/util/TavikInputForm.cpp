#include "gui/util/TavikInputForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>

#include "gui/app/AppDialogs.h"
#include "gui/util/TavikControlHelper.h"

namespace vintrel::gui {

void TTavikInputForm::AddControl(const QString& FieldName, QWidget* Control, QLabel* Label) {
  FControls[FieldName] = Control;
  if (Label != nullptr) FLabels[FieldName] = Label;
  FValues[FieldName] = TTavikControlHelper::GetControlValue(Control);
  auto changed = [this, Control] {
    ResetControl(Control);
    TriggerAfterChangeEvent();
  };
  if (auto* lineEdit = qobject_cast<QLineEdit*>(Control)) {
    connect(lineEdit, &QLineEdit::textEdited, this, changed);
  } else if (auto* plainTextEdit = qobject_cast<QPlainTextEdit*>(Control)) {
    connect(plainTextEdit, &QPlainTextEdit::textChanged, this, changed);
  } else if (auto* textEdit = qobject_cast<QTextEdit*>(Control)) {
    connect(textEdit, &QTextEdit::textChanged, this, changed);
  } else if (auto* comboBox = qobject_cast<QComboBox*>(Control)) {
    connect(comboBox, &QComboBox::activated, this, changed);
  } else if (auto* spinBox = qobject_cast<QSpinBox*>(Control)) {
    connect(spinBox, &QSpinBox::valueChanged, this, changed);
  } else if (auto* checkBox = qobject_cast<QCheckBox*>(Control)) {
    connect(checkBox, &QCheckBox::clicked, this, changed);
  }
}

QWidget* TTavikInputForm::GetControl(const QString& FieldName) const {
  const auto it = FControls.find(FieldName);
  return it == FControls.end() ? nullptr : it->second;
}

void TTavikInputForm::SetValue(const QString& FieldName, const QString& Value) {
  QWidget* control = GetControl(FieldName);
  if (control == nullptr) {
    MessageBox(nullptr, "Control not found");
    return;
  }
  TTavikControlHelper::SetControlValue(control, Value);
  ResetControl(control);
  FValues[FieldName] = TTavikControlHelper::GetControlValue(control);
  TriggerAfterChangeEvent();
}

QString TTavikInputForm::GetValue(const QString& FieldName) const {
  QWidget* control = GetControl(FieldName);
  if (control == nullptr) {
    MessageBox(nullptr, "Control not found");
    return {};
  }
  return TTavikControlHelper::GetControlValue(control);
}

bool TTavikInputForm::IsChanged() const {
  for (const auto& [name, control] : FControls) {
    const auto stored = FValues.find(name);
    if (stored == FValues.end() || TTavikControlHelper::GetControlValue(control) != stored->second) return true;
  }
  return false;
}

void TTavikInputForm::CopyValues() {
  for (const auto& [name, control] : FControls) FValues[name] = TTavikControlHelper::GetControlValue(control);
  SetLabels();
}

void TTavikInputForm::Clear() {
  for (const auto& entry : FControls) {
    TTavikControlHelper::SetControlValue(entry.second, QString());
    ResetControl(entry.second);
  }
}

void TTavikInputForm::Enable() {
  for (const auto& entry : FControls) entry.second->setEnabled(true);
}

void TTavikInputForm::Disable() {
  for (const auto& entry : FControls) entry.second->setEnabled(false);
}

void TTavikInputForm::SetError(const QString& FieldName, const QString& Message) {
  if (QWidget* control = GetControl(FieldName)) SetControl(control, QColor(Qt::red), Message, QColor(Qt::white));
}

void TTavikInputForm::SetControl(QWidget* Control, const QColor& Background, const QString& Message,
                                 const QColor& Text) {
  if (Control == nullptr) return;
  Control->setToolTip(Message);
  QPalette palette = Control->palette();
  palette.setColor(QPalette::Base, Background);
  palette.setColor(QPalette::Text, Text);
  Control->setPalette(palette);
  Control->update();
}

void TTavikInputForm::ResetControl(QWidget* Control) {
  if (Control == nullptr) return;
  Control->setToolTip(QString());
  Control->setPalette(QPalette());
}

void TTavikInputForm::SetLabels() {
  for (const auto& [name, label] : FLabels) {
    QFont font = label->font();
    const auto stored = FValues.find(name);
    const QWidget* control = GetControl(name);
    font.setBold(control != nullptr && stored != FValues.end() &&
                 TTavikControlHelper::GetControlValue(control) != stored->second);
    label->setFont(font);
  }
}

void TTavikInputForm::TriggerAfterChangeEvent() {
  SetLabels();
  if (FOnAfterChange) FOnAfterChange(*this);
}

}  // namespace vintrel::gui
