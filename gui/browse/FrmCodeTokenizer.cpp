/*
 * Shows a small borderless modal window whose progress bar follows a tokenizer run on FWork.
 * ShowModal stores the target table and the text, resets the progress, centres the window over its
 * owner's window, starts the work and only then enters the dialog loop. The worker reports
 * percentages through FPercent, whose callback sets the bar. When the work ends, Finished releases
 * the suspended grids, fills the bar and starts the single-shot timer that closes the window.
 * Escape is ignored while the work runs.
 */
#include "gui/browse/FrmCodeTokenizer.h"

#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

#include "analysis/TokenData.h"
#include "browse/CodeFileView.h"
#include "util/RecordTable.h"

namespace vintrel::gui {

TFormCodeTokenizer::TFormCodeTokenizer(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName("FormCodeTokenizer");
  setFixedSize(543, 72);
  auto* layout = new QVBoxLayout(this);
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName("ProgressBar1");
  ProgressBar1->setRange(0, 100);
  layout->addWidget(ProgressBar1);
  TimerCloseForm = new QTimer(this);
  TimerCloseForm->setObjectName("TimerCloseForm");
  TimerCloseForm->setInterval(1000);
  TimerCloseForm->setSingleShot(true);
  // The window always closes through accept(), so ShowModal answers Accepted even after a failed
  // run.
  connect(TimerCloseForm, &QTimer::timeout, this, [this] { accept(); });
  FPercent =
      std::make_unique<TLatestProgress<int>>(FWork, [this](const int& percent) { ProgressBar1->setValue(percent); });
}

TFormCodeTokenizer::~TFormCodeTokenizer() = default;

int TFormCodeTokenizer::ShowModal(TTokenData& dataSetToken, const std::string& code) {
  FDataSetToken = &dataSetToken;
  FCode = code;
  // Clears the previous run's value so that a reused window starts at 0.
  FPercent->Reset(0);
  ProgressBar1->setValue(0);
  if (parentWidget() != nullptr) move(parentWidget()->window()->geometry().center() - rect().center());
  // The worker starts before the window's loop: its end arrives as a queued call inside it,
  // and Escape is refused from the first moment on.
  TokenizeCode();
  return exec();
}

void TFormCodeTokenizer::reject() {
  if (FWork.Running()) return;
  QDialog::reject();
}

void TFormCodeTokenizer::TokenizeCode() {
  // The grids over the token table stay suspended for the whole run; the guard is released only in
  // Finished.
  FSuspendViews = std::make_unique<TSuspendViews>(std::vector<const TRecordTable*>{&FDataSetToken->FDataSetToken});
  FWork.Start(
      [this] {
        vintrel::TokenizeCode(FCode, *FDataSetToken,
                              [this](int percent) { FPercent->Note([percent](int& p) { p = percent; }); });
      },
      [this](const std::string& error) { Finished(error); });
}

void TFormCodeTokenizer::Finished(const std::string& error) {
  // A text the tokenizer cannot take leaves the token list empty.
  if (!error.empty()) FDataSetToken->Clear();
  // Ends the suspension only after the table holds its final content, whether it was filled or
  // cleared.
  FSuspendViews.reset();
  FPercent->Show();
  ProgressBar1->setValue(100);
  TimerCloseForm->start();
}

}  // namespace vintrel::gui
