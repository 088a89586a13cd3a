#pragma once
// The shared yes/no dialog: a question in bold and, when there is one, an info text below it.
#include <QDialog>

class QLabel;
class QGroupBox;
class QPushButton;

namespace vintrel::gui {

class TFormConfirm : public QDialog {
  Q_OBJECT
 public:
  explicit TFormConfirm(QWidget* parent = nullptr);

  /// Asks `question` ("?" appended unless it ends with one) with `info` in the group " Info "
  /// (hidden when empty). "No" has the focus; Escape answers no. True for "Yes".
  bool ShowModal(const QString& question, const QString& info);
  /// Fills the dialog as ShowModal does, without showing it.
  void SetTexts(const QString& question, const QString& info);

  QLabel* LabelQuestion = nullptr;
  QGroupBox* GroupInfo = nullptr;
  QLabel* LabelInfo = nullptr;
  QPushButton* ButtonNo = nullptr;
  QPushButton* ButtonYes = nullptr;
};

}  // namespace vintrel::gui
