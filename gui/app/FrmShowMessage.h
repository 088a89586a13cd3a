#pragma once
// The shared message dialog: a message in bold and, when there is one, an info text below it.
#include <QDialog>

class QLabel;
class QGroupBox;
class QPushButton;

namespace vintrel::gui {

class TFormShowMessage : public QDialog {
  Q_OBJECT
 public:
  explicit TFormShowMessage(QWidget* parent = nullptr);

  /// Shows `message` and, in the group " Info ", `info` (the group is hidden when it is
  /// empty); "Ok" or Escape closes it.
  void ShowModal(const QString& message, const QString& info);
  /// Fills the dialog as ShowModal does, without showing it.
  void SetTexts(const QString& message, const QString& info);

  QLabel* LabelMessage = nullptr;
  QGroupBox* GroupInfo = nullptr;
  QLabel* LabelInfo = nullptr;
  QPushButton* ButtonOk = nullptr;
};

}  // namespace vintrel::gui
