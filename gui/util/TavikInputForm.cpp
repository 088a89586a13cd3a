/*
 * Binds field names to controls and keeps, per field, a stored value: taken at registration, by
 * SetValue or by CopyValues. IsChanged and the label bolding compare each control's current value
 * against it. A user edit or SetValue clears the control's error highlight, re-bolds labels and
 * then fires FOnAfterChange with the form. SetError colours a control red, with the message as its
 * tooltip, until that control next changes.
 */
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

void TTavikInputForm::AddControl(const QString& fieldName, QWidget* control, QLabel* label) {
  // Registering a name again replaces its control; the stored value is the control's current one.
  FControls[fieldName] = control;
  if (label != nullptr) FLabels[fieldName] = label;
  FValues[fieldName] = TTavikControlHelper::GetControlValue(control);
  // Hooked to a user-edit signal per control type; writes by SetControlValue block signals, so
  // only edits reach this lambda.
  auto changed = [this, control] {
    ResetControl(control);
    TriggerAfterChangeEvent();
  };
  if (auto* lineEdit = qobject_cast<QLineEdit*>(control)) {
    connect(lineEdit, &QLineEdit::textEdited, this, changed);
  } else if (auto* plainTextEdit = qobject_cast<QPlainTextEdit*>(control)) {
    connect(plainTextEdit, &QPlainTextEdit::textChanged, this, changed);
  } else if (auto* textEdit = qobject_cast<QTextEdit*>(control)) {
    connect(textEdit, &QTextEdit::textChanged, this, changed);
  } else if (auto* comboBox = qobject_cast<QComboBox*>(control)) {
    connect(comboBox, &QComboBox::activated, this, changed);
  } else if (auto* spinBox = qobject_cast<QSpinBox*>(control)) {
    connect(spinBox, &QSpinBox::valueChanged, this, changed);
  } else if (auto* checkBox = qobject_cast<QCheckBox*>(control)) {
    connect(checkBox, &QCheckBox::clicked, this, changed);
  }
}

QWidget* TTavikInputForm::GetControl(const QString& fieldName) const {
  const auto it = FControls.find(fieldName);
  return it == FControls.end() ? nullptr : it->second;
}

void TTavikInputForm::SetValue(const QString& fieldName, const QString& value) {
  QWidget* control = GetControl(fieldName);
  if (control == nullptr) {
    // An unknown field name shows a message box and changes nothing.
    MessageBox(nullptr, "Control not found");
    return;
  }
  TTavikControlHelper::SetControlValue(control, value);
  ResetControl(control);
  // The written value becomes the stored one, so a field set this way does not count as changed.
  FValues[fieldName] = TTavikControlHelper::GetControlValue(control);
  TriggerAfterChangeEvent();
}

QString TTavikInputForm::GetValue(const QString& fieldName) const {
  QWidget* control = GetControl(fieldName);
  if (control == nullptr) {
    MessageBox(nullptr, "Control not found");
    return {};
  }
  return TTavikControlHelper::GetControlValue(control);
}

bool TTavikInputForm::IsChanged() const {
  for (const auto& [name, control] : FControls) {
    const auto stored = FValues.find(name);
    // A control without a stored value counts as changed.
    if (stored == FValues.end() || TTavikControlHelper::GetControlValue(control) != stored->second) return true;
  }
  return false;
}

void TTavikInputForm::CopyValues() {
  // Accepts the current values: afterwards IsChanged is false and no label is bold.
  for (const auto& [name, control] : FControls) FValues[name] = TTavikControlHelper::GetControlValue(control);
  SetLabels();
}

void TTavikInputForm::Clear() {
  for (const auto& entry : FControls) {
    // Stored values are kept and no change event fires, so cleared fields count as changed but
    // labels are not re-bolded here.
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

void TTavikInputForm::SetError(const QString& fieldName, const QString& message) {
  if (QWidget* control = GetControl(fieldName)) SetControl(control, QColor(Qt::red), message, QColor(Qt::white));
}

void TTavikInputForm::SetControl(QWidget* control, const QColor& background, const QString& message,
                                 const QColor& text) {
  if (control == nullptr) return;
  control->setToolTip(message);
  QPalette palette = control->palette();
  palette.setColor(QPalette::Base, background);
  palette.setColor(QPalette::Text, text);
  control->setPalette(palette);
  control->update();
}

void TTavikInputForm::ResetControl(QWidget* control) {
  if (control == nullptr) return;
  control->setToolTip(QString());
  // A default QPalette replaces the control's palette, dropping the error colours SetControl set.
  control->setPalette(QPalette());
}

void TTavikInputForm::SetLabels() {
  for (const auto& [name, label] : FLabels) {
    QFont font = label->font();
    const auto stored = FValues.find(name);
    const QWidget* control = GetControl(name);
    // Bold only when the field's control differs from its stored value.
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
