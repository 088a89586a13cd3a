#pragma once
// The help window (F1): what the focused control is (its caption, or the window's title) and a
// short text about it or the nearest parent that has one.
#include <QDialog>

class QLabel;
class QTextBrowser;

namespace vintrel::gui {

class TFormHelp : public QDialog {
  Q_OBJECT
 public:
  explicit TFormHelp(QWidget* parent = nullptr);

  /// Shows the help of `control` (in `window`) and brings the window up.
  void ShowTopic(QWidget* window, QWidget* control);
  /// The short text for a control name; a plain note when there is none.
  static QString HelpText(const QString& controlName);

  QLabel* LabelTopic = nullptr;
  QTextBrowser* TextHelp = nullptr;
};

/// The one help window, created on first use.
TFormHelp& FormHelp();

}  // namespace vintrel::gui
