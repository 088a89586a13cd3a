#pragma once
// The tokenizer's progress window: a small window without border with one progress bar. The
// text is tokenized on a worker thread into a token table; the bar follows the tokenizer's
// percentage (the worker notes the latest value and asks for one update at a time); the window
// closes itself a moment after the end.
#include <QDialog>
#include <atomic>
#include <string>
#include <thread>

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
  void ShowProgress();
  void Finished();

  TTokenData* FDataSetToken = nullptr;
  std::string FCode;
  std::thread FWorker;
  std::atomic<int> FPercent{0};
  std::atomic<bool> FUpdatePending{false};
};

}  // namespace vintrel::gui
