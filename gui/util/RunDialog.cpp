#include "gui/util/RunDialog.h"

#include <QCloseEvent>
#include <QMetaObject>
#include <QThread>
#include <utility>

namespace vintrel::gui {

void TRunDialog::reject() {
  if (FActive) {
    if (!FStop) AskStop();
    return;
  }
  QDialog::reject();
}

void TRunDialog::closeEvent(QCloseEvent* event) {
  if (FActive) {
    event->ignore();
    if (!FStop) AskStop();
    return;
  }
  QDialog::closeEvent(event);
}

void TRunDialog::OnWindowThread(std::function<void()> call, bool wait) {
  if (QThread::currentThread() == thread()) {
    call();
    return;
  }
  QMetaObject::invokeMethod(this, std::move(call), wait ? Qt::BlockingQueuedConnection : Qt::QueuedConnection);
}

}  // namespace vintrel::gui
