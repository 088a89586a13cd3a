#pragma once
// Keeps a value behind each entry of a drop-down list (the entry's user data).
#include <QString>

class QComboBox;

namespace vintrel::gui {

class TTavikComboBoxHelper {
 public:
  /// Appends an entry showing `Text` (`Value` when `Text` is empty) with that value.
  static void AddItem(QComboBox* Combo, const QString& Value, const QString& Text = QString());
  /// After each entry whose value is `AfterValue`, inserts an entry with `Value` whose caption
  /// is that entry's caption + " -> " + `Text`.
  static void AddItemAfter(QComboBox* Combo, const QString& Value, const QString& AfterValue, const QString& Text);
  /// Changes the caption of the first entry with `Value` and selects it.
  static void UpdateItem(QComboBox* Combo, const QString& Value, const QString& Text);
  /// Selects the first entry, then the first entry with `Value` if there is one.
  static void SetItem(QComboBox* Combo, const QString& Value);
  /// The value / the caption of the selected entry; empty without one.
  static QString GetValue(const QComboBox* Combo);
  static QString GetText(const QComboBox* Combo);
  /// Deletes the last entry with `Value`; the list is enabled only while it has entries.
  static void DeleteItem(QComboBox* Combo, const QString& Value);
  /// Deletes all entries.
  static void Clear(QComboBox* Combo);
};

}  // namespace vintrel::gui
