/*
 * Treats each entry's user data as its value and the shown text as its caption; entries are found
 * by value through findData or by scanning itemData.
 */
#include "gui/util/TavikComboBoxHelper.h"

#include <QComboBox>
#include <QStringList>

namespace vintrel::gui {

void TTavikComboBoxHelper::AddItem(QComboBox* combo, const QString& value, const QString& text) {
  combo->addItem(text.isEmpty() ? value : text, value);
}

void TTavikComboBoxHelper::AddItemAfter(QComboBox* combo, const QString& value, const QString& afterValue,
                                        const QString& text) {
  QStringList captions;
  QStringList values;
  // The list is rebuilt so that new entries land right after each match; values a, b with
  // afterValue a become a, new, b.
  for (int i = 0; i < combo->count(); ++i) {
    captions << combo->itemText(i);
    values << combo->itemData(i).toString();
    if (values.back() == afterValue) {
      captions << combo->itemText(i) + " -> " + text;
      values << value;
    }
  }
  // The selection is kept by value across the clear; SetItem falls back to the first entry.
  const QString selected = GetValue(combo);
  combo->clear();
  for (int i = 0; i < captions.size(); ++i) combo->addItem(captions[i], values[i]);
  SetItem(combo, selected);
}

void TTavikComboBoxHelper::UpdateItem(QComboBox* combo, const QString& value, const QString& text) {
  const int index = combo->findData(value);
  if (index < 0) return;
  combo->setItemText(index, text);
  combo->setCurrentIndex(index);
}

void TTavikComboBoxHelper::SetItem(QComboBox* combo, const QString& value) {
  if (combo->count() == 0) return;
  // Selecting index 0 first leaves the first entry selected when `value` is not found.
  combo->setCurrentIndex(0);
  const int index = combo->findData(value);
  if (index >= 0) combo->setCurrentIndex(index);
}

QString TTavikComboBoxHelper::GetValue(const QComboBox* combo) {
  if (combo->currentIndex() < 0) return {};
  return combo->itemData(combo->currentIndex()).toString();
}

QString TTavikComboBoxHelper::GetText(const QComboBox* combo) {
  if (combo->currentIndex() < 0) return {};
  return combo->itemText(combo->currentIndex());
}

void TTavikComboBoxHelper::DeleteItem(QComboBox* combo, const QString& value) {
  // Searched from the end, so only the last matching entry is removed.
  for (int i = combo->count() - 1; i >= 0; --i) {
    if (combo->itemData(i).toString() == value) {
      combo->removeItem(i);
      break;
    }
  }
  // An emptied list is disabled; a non-empty one is enabled again.
  combo->setEnabled(combo->count() > 0);
}

void TTavikComboBoxHelper::Clear(QComboBox* combo) { combo->clear(); }

}  // namespace vintrel::gui
