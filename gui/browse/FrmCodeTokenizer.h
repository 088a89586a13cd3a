#pragma once
// The tokenizer's progress window: a small window without border with one progress bar. The
// text is tokenized on a worker thread (TLongWork) into a token table, whose grids are suspended
// meanwhile; the bar follows the tokenizer's percentage (the worker notes the latest value and
// asks for one update at a time); the window closes itself a moment after the end.
#include <QDialog>
#include <memory>
#include <string>

#include "gui/util/LongWork.h"

class QProgressBar;
class QTimer;

namespace vintrel {
class TTokenData;
}

namespace vintrel::gui {

class TFormCodeTokenizer : public QDialog {
  Q_OBJECT
 public:
  explicit TFormCodeTokenizer(QWidget* owner);
  ~TFormCodeTokenizer() override;

  /// Tokenizes `code` into `dataSetToken` (whitespace left out) while the window is shown
  /// modally. The table is filled by the worker: nothing may read it until this returns.
  int ShowModal(TTokenData& dataSetToken, const std::string& code);

  /// Escape does not close the window while the worker runs.
  void reject() override;

  QProgressBar* ProgressBar1 = nullptr;
  /// Closes the window after the run (one second; tests may shorten it).
  QTimer* TimerCloseForm = nullptr;

 private:
  void TokenizeCode();
  void Finished(const std::string& error);

  TTokenData* FDataSetToken = nullptr;
  std::string FCode;
  std::unique_ptr<TSuspendViews> FSuspendViews;
  std::unique_ptr<TLatestProgress<int>> FPercent;
  TLongWork FWork;
};

}  // namespace vintrel::gui
