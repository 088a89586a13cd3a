#include "util/TavikControlHelper.h"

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

#include "util/TavikComboBoxHelper.h"

namespace vintrel::gui {

QString TTavikControlHelper::GetControlValue(const QWidget* Control) {
  if (auto* e = qobject_cast<const QLineEdit*>(Control)) return e->text();
  if (auto* e = qobject_cast<const QPlainTextEdit*>(Control)) return e->toPlainText();
  if (auto* e = qobject_cast<const QTextEdit*>(Control)) return e->toPlainText();
  if (auto* e = qobject_cast<const QSpinBox*>(Control)) return QString::number(e->value());
  if (auto* e = qobject_cast<const QDoubleSpinBox*>(Control))
    return QString::number(e->value(), 'f', e->decimals());
  if (auto* e = qobject_cast<const QLabel*>(Control)) return e->text();
  if (auto* e = qobject_cast<const QComboBox*>(Control)) return TTavikComboBoxHelper::GetValue(e);
  if (auto* e = qobject_cast<const QCheckBox*>(Control)) return e->isChecked() ? "1" : "0";
  if (auto* e = qobject_cast<const QDateEdit*>(Control)) return e->date().toString("yyyy-MM-dd");
  return {};
}

void TTavikControlHelper::SetControlValue(QWidget* Control, const QString& Value) {
  if (Control == nullptr) return;
  const QSignalBlocker blocker(Control);
  if (auto* e = qobject_cast<QLineEdit*>(Control)) {
    e->setText(Value);
  } else if (auto* e = qobject_cast<QPlainTextEdit*>(Control)) {
    e->setPlainText(Value);
  } else if (auto* e = qobject_cast<QTextEdit*>(Control)) {
    e->setPlainText(Value);
  } else if (auto* e = qobject_cast<QSpinBox*>(Control)) {
    e->setValue(Value.toInt());
  } else if (auto* e = qobject_cast<QLabel*>(Control)) {
    e->setText(Value);
  } else if (auto* e = qobject_cast<QComboBox*>(Control)) {
    TTavikComboBoxHelper::SetItem(e, Value);
  } else if (auto* e = qobject_cast<QCheckBox*>(Control)) {
    e->setChecked(Value == "1");
  } else if (auto* e = qobject_cast<QDateEdit*>(Control)) {
    bool isNumber = false;
    const qint64 seconds = Value.toLongLong(&isNumber);
    if (Value.contains('-'))
      e->setDate(QDate::fromString(Value.left(10), "yyyy-MM-dd"));
    else if (isNumber)
      e->setDateTime(QDateTime::fromSecsSinceEpoch(seconds));
    else
      e->setDateTime(QDateTime::currentDateTime());
  } else if (auto* e = qobject_cast<QGroupBox*>(Control)) {
    e->setTitle(Value);
  }
}

}  // namespace vintrel::gui
