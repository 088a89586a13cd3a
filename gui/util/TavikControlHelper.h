#pragma once
// Reads and writes the value of a control as text, whatever kind of control it is.
#include <QString>

class QWidget;

namespace vintrel::gui {

class TTavikControlHelper {
 public:
  /// Line edit, plain or rich text edit, spin box, label: the text. Combo box: the value behind
  /// the selected entry. Check box: "1" / "0". Date edit: "yyyy-mm-dd". Double spin box: the
  /// number. Anything else: empty.
  static QString GetControlValue(const QWidget* control);
  /// The reverse; a group box or frame takes the text as its title. A date edit reads a text
  /// with "-" as a date, an integer as Unix time, anything else as now. Signals of the control
  /// are blocked while it is written.
  static void SetControlValue(QWidget* control, const QString& value);
};

}  // namespace vintrel::gui
