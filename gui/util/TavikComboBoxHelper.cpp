#include "gui/util/TavikComboBoxHelper.h"

#include <QComboBox>
#include <QStringList>

namespace vintrel::gui {

void TTavikComboBoxHelper::AddItem(QComboBox* Combo, const QString& Value, const QString& Text) {
  Combo->addItem(Text.isEmpty() ? Value : Text, Value);
}

void TTavikComboBoxHelper::AddItemAfter(QComboBox* Combo, const QString& Value, const QString& AfterValue,
                                        const QString& Text) {
  QStringList captions;
  QStringList values;
  for (int i = 0; i < Combo->count(); ++i) {
    captions << Combo->itemText(i);
    values << Combo->itemData(i).toString();
    if (values.back() == AfterValue) {
      captions << Combo->itemText(i) + " -> " + Text;
      values << Value;
    }
  }
  const QString selected = GetValue(Combo);
  Combo->clear();
  for (int i = 0; i < captions.size(); ++i) Combo->addItem(captions[i], values[i]);
  SetItem(Combo, selected);
}

void TTavikComboBoxHelper::UpdateItem(QComboBox* Combo, const QString& Value, const QString& Text) {
  const int index = Combo->findData(Value);
  if (index < 0) return;
  Combo->setItemText(index, Text);
  Combo->setCurrentIndex(index);
}

void TTavikComboBoxHelper::SetItem(QComboBox* Combo, const QString& Value) {
  if (Combo->count() == 0) return;
  Combo->setCurrentIndex(0);
  const int index = Combo->findData(Value);
  if (index >= 0) Combo->setCurrentIndex(index);
}

QString TTavikComboBoxHelper::GetValue(const QComboBox* Combo) {
  if (Combo->currentIndex() < 0) return {};
  return Combo->itemData(Combo->currentIndex()).toString();
}

QString TTavikComboBoxHelper::GetText(const QComboBox* Combo) {
  if (Combo->currentIndex() < 0) return {};
  return Combo->itemText(Combo->currentIndex());
}

void TTavikComboBoxHelper::DeleteItem(QComboBox* Combo, const QString& Value) {
  for (int i = Combo->count() - 1; i >= 0; --i) {
    if (Combo->itemData(i).toString() == Value) {
      Combo->removeItem(i);
      break;
    }
  }
  Combo->setEnabled(Combo->count() > 0);
}

void TTavikComboBoxHelper::Clear(QComboBox* Combo) { Combo->clear(); }

}  // namespace vintrel::gui
