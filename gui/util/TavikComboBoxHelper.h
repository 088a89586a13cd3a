#pragma once
// Keeps a value behind each entry of a drop-down list (the entry's user data).
#include <QString>

class QComboBox;

namespace vintrel::gui {

class TTavikComboBoxHelper {
 public:
  /// Appends an entry showing `text` (`value` when `text` is empty) with that value.
  static void AddItem(QComboBox* combo, const QString& value, const QString& text = QString());
  /// After each entry whose value is `afterValue`, inserts an entry with `value` whose caption
  /// is that entry's caption + " -> " + `text`.
  static void AddItemAfter(QComboBox* combo, const QString& value, const QString& afterValue, const QString& text);
  /// Changes the caption of the first entry with `value` and selects it.
  static void UpdateItem(QComboBox* combo, const QString& value, const QString& text);
  /// Selects the first entry, then the first entry with `value` if there is one.
  static void SetItem(QComboBox* combo, const QString& value);
  /// The value / the caption of the selected entry; empty without one.
  static QString GetValue(const QComboBox* combo);
  static QString GetText(const QComboBox* combo);
  /// Deletes the last entry with `value`; the list is enabled only while it has entries.
  static void DeleteItem(QComboBox* combo, const QString& value);
  /// Deletes all entries.
  static void Clear(QComboBox* combo);
};

}  // namespace vintrel::gui
