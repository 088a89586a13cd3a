/*
 * Converts between a widget's state and a text by trying each supported widget class with
 * qobject_cast in turn; the first match wins. Values take fixed forms: "1" or "0" for check boxes,
 * yyyy-MM-dd for dates, and the value behind a combo entry rather than its caption.
 */
#include "gui/util/TavikControlHelper.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextEdit>

#include "gui/util/TavikComboBoxHelper.h"

namespace vintrel::gui {

QString TTavikControlHelper::GetControlValue(const QWidget* control) {
  if (auto* e = qobject_cast<const QLineEdit*>(control)) return e->text();
  if (auto* e = qobject_cast<const QPlainTextEdit*>(control)) return e->toPlainText();
  if (auto* e = qobject_cast<const QTextEdit*>(control)) return e->toPlainText();
  if (auto* e = qobject_cast<const QSpinBox*>(control)) return QString::number(e->value());
  // Formatted with the box's own decimals: 2.5 with 2 decimals reads "2.50".
  if (auto* e = qobject_cast<const QDoubleSpinBox*>(control)) return QString::number(e->value(), 'f', e->decimals());
  if (auto* e = qobject_cast<const QLabel*>(control)) return e->text();
  if (auto* e = qobject_cast<const QComboBox*>(control)) return TTavikComboBoxHelper::GetValue(e);
  if (auto* e = qobject_cast<const QCheckBox*>(control)) return e->isChecked() ? "1" : "0";
  if (auto* e = qobject_cast<const QDateEdit*>(control)) return e->date().toString("yyyy-MM-dd");
  return {};
}

void TTavikControlHelper::SetControlValue(QWidget* control, const QString& value) {
  if (control == nullptr) return;
  // Blocking signals keeps the write from looking like a user edit to listeners such as
  // TTavikInputForm.
  const QSignalBlocker blocker(control);
  if (auto* lineEdit = qobject_cast<QLineEdit*>(control)) {
    lineEdit->setText(value);
  } else if (auto* plainTextEdit = qobject_cast<QPlainTextEdit*>(control)) {
    plainTextEdit->setPlainText(value);
  } else if (auto* textEdit = qobject_cast<QTextEdit*>(control)) {
    textEdit->setPlainText(value);
  } else if (auto* spinBox = qobject_cast<QSpinBox*>(control)) {
    // Non-numeric text becomes 0 through toInt.
    spinBox->setValue(value.toInt());
  } else if (auto* label = qobject_cast<QLabel*>(control)) {
    label->setText(value);
  } else if (auto* comboBox = qobject_cast<QComboBox*>(control)) {
    TTavikComboBoxHelper::SetItem(comboBox, value);
  } else if (auto* checkBox = qobject_cast<QCheckBox*>(control)) {
    checkBox->setChecked(value == "1");
  } else if (auto* dateEdit = qobject_cast<QDateEdit*>(control)) {
    bool isNumber = false;
    // isNumber separates a count of seconds from other text; empty text is no number and gives the
    // current date.
    const qint64 seconds = value.toLongLong(&isNumber);
    // Only the first 10 characters are parsed as yyyy-MM-dd, so a trailing time part is ignored.
    if (value.contains('-'))
      dateEdit->setDate(QDate::fromString(value.left(10), "yyyy-MM-dd"));
    else if (isNumber)
      dateEdit->setDateTime(QDateTime::fromSecsSinceEpoch(seconds));
    else
      dateEdit->setDateTime(QDateTime::currentDateTime());
  } else if (auto* groupBox = qobject_cast<QGroupBox*>(control)) {
    groupBox->setTitle(value);
  }
}

}  // namespace vintrel::gui
