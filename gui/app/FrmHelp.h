#pragma once
// The help window (F1): what the control is (its caption, the field of a table's column, or the
// window's title), a short text about it or the nearest parent that has one, and the README's
// section of the window it is in.
#include <QDialog>

class QLabel;
class QTextBrowser;

namespace vintrel::gui {

class TFormHelp : public QDialog {
  Q_OBJECT
 public:
  explicit TFormHelp(QWidget* parent = nullptr);

  /// Shows the help of `control` (in `window`) and brings the window up. On a table of the
  /// snapshot the column under the mouse pointer (else the current one) names the field.
  void ShowTopic(QWidget* window, QWidget* control);
  /// Whether the control or one of its parents up to `window` has a text of its own (a table
  /// has the tables').
  static bool HasOwnText(QWidget* window, QWidget* control);
  /// The short text for a control name; a plain note when there is none.
  static QString HelpText(const QString& controlName);

  QLabel* LabelTopic = nullptr;
  QTextBrowser* TextHelp = nullptr;
};

/// The one help window, created on first use.
TFormHelp& FormHelp();

}  // namespace vintrel::gui
