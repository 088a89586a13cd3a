#pragma once
// A small window without border for a short work of a window that has no run dialog of its own
// (the vendor refresh of "Project Options"): a text and a busy bar while the work runs on a
// worker (TLongWork) with the bound views suspended; it closes itself at the end. The window is
// modal: its owner paints and moves but takes no input meanwhile.
#include <QDialog>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "gui/util/LongWork.h"

class QLabel;
class QProgressBar;

namespace vintrel {
class TRecordTable;
}

namespace vintrel::gui {

class TFormWork : public QDialog {
  Q_OBJECT
 public:
  explicit TFormWork(QWidget* owner);

  /// Shows `text` and runs `work` on the worker while the views of `tables` (all bound views
  /// when none are named) are suspended; returns once it has ended, with the text of an
  /// exception that left the work (empty when none did).
  std::string Run(const QString& text, std::function<void()> work, std::vector<const TRecordTable*> tables = {});

  /// Escape does not close the window while the work runs.
  void reject() override;

  QLabel* LabelText = nullptr;
  QProgressBar* ProgressBar = nullptr;

 private:
  std::string FError;
  TLongWork FWork;
};

}  // namespace vintrel::gui
