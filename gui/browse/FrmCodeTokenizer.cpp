#include "gui/browse/FrmCodeTokenizer.h"

#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

#include "analysis/TokenData.h"
#include "browse/CodeFileView.h"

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
  connect(TimerCloseForm, &QTimer::timeout, this, [this] { accept(); });
}

TFormCodeTokenizer::~TFormCodeTokenizer() {
  if (FWorker.joinable()) FWorker.join();
}

int TFormCodeTokenizer::ShowModal(TTokenData& dataSetToken, const std::string& code) {
  FDataSetToken = &dataSetToken;
  FCode = code;
  FPercent = 0;
  ProgressBar1->setValue(0);
  if (parentWidget() != nullptr) move(parentWidget()->window()->geometry().center() - rect().center());
  // The worker starts before the window's loop: its end arrives as a queued call inside it,
  // and Escape is refused from the first moment on.
  TokenizeCode();
  return exec();
}

void TFormCodeTokenizer::reject() {
  if (FWorker.joinable()) return;
  QDialog::reject();
}

void TFormCodeTokenizer::TokenizeCode() {
  FWorker = std::thread([this] {
    try {
      vintrel::TokenizeCode(FCode, *FDataSetToken, [this](int percent) {
        FPercent = percent;
        if (!FUpdatePending.exchange(true))
          QMetaObject::invokeMethod(this, &TFormCodeTokenizer::ShowProgress, Qt::QueuedConnection);
      });
    } catch (const std::exception&) {
      // A text the tokenizer cannot take leaves the token list empty.
      FDataSetToken->Clear();
    }
    QMetaObject::invokeMethod(this, &TFormCodeTokenizer::Finished, Qt::QueuedConnection);
  });
}

void TFormCodeTokenizer::ShowProgress() {
  FUpdatePending = false;
  ProgressBar1->setValue(FPercent);
}

void TFormCodeTokenizer::Finished() {
  if (FWorker.joinable()) FWorker.join();
  ProgressBar1->setValue(100);
  TimerCloseForm->start();
}

}  // namespace vintrel::gui
