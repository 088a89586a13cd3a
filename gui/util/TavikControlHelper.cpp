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

QString TTavikControlHelper::GetControlValue(const QWidget* Control) {
  if (auto* e = qobject_cast<const QLineEdit*>(Control)) return e->text();
  if (auto* e = qobject_cast<const QPlainTextEdit*>(Control)) return e->toPlainText();
  if (auto* e = qobject_cast<const QTextEdit*>(Control)) return e->toPlainText();
  if (auto* e = qobject_cast<const QSpinBox*>(Control)) return QString::number(e->value());
  if (auto* e = qobject_cast<const QDoubleSpinBox*>(Control)) return QString::number(e->value(), 'f', e->decimals());
  if (auto* e = qobject_cast<const QLabel*>(Control)) return e->text();
  if (auto* e = qobject_cast<const QComboBox*>(Control)) return TTavikComboBoxHelper::GetValue(e);
  if (auto* e = qobject_cast<const QCheckBox*>(Control)) return e->isChecked() ? "1" : "0";
  if (auto* e = qobject_cast<const QDateEdit*>(Control)) return e->date().toString("yyyy-MM-dd");
  return {};
}

void TTavikControlHelper::SetControlValue(QWidget* Control, const QString& Value) {
  if (Control == nullptr) return;
  const QSignalBlocker blocker(Control);
  if (auto* lineEdit = qobject_cast<QLineEdit*>(Control)) {
    lineEdit->setText(Value);
  } else if (auto* plainTextEdit = qobject_cast<QPlainTextEdit*>(Control)) {
    plainTextEdit->setPlainText(Value);
  } else if (auto* textEdit = qobject_cast<QTextEdit*>(Control)) {
    textEdit->setPlainText(Value);
  } else if (auto* spinBox = qobject_cast<QSpinBox*>(Control)) {
    spinBox->setValue(Value.toInt());
  } else if (auto* label = qobject_cast<QLabel*>(Control)) {
    label->setText(Value);
  } else if (auto* comboBox = qobject_cast<QComboBox*>(Control)) {
    TTavikComboBoxHelper::SetItem(comboBox, Value);
  } else if (auto* checkBox = qobject_cast<QCheckBox*>(Control)) {
    checkBox->setChecked(Value == "1");
  } else if (auto* dateEdit = qobject_cast<QDateEdit*>(Control)) {
    bool isNumber = false;
    const qint64 seconds = Value.toLongLong(&isNumber);
    if (Value.contains('-'))
      dateEdit->setDate(QDate::fromString(Value.left(10), "yyyy-MM-dd"));
    else if (isNumber)
      dateEdit->setDateTime(QDateTime::fromSecsSinceEpoch(seconds));
    else
      dateEdit->setDateTime(QDateTime::currentDateTime());
  } else if (auto* groupBox = qobject_cast<QGroupBox*>(Control)) {
    groupBox->setTitle(Value);
  }
}

}  // namespace vintrel::gui
