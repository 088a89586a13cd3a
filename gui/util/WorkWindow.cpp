/*
 * Shows a frameless modal dialog with a busy bar and a plain-text label while one work function
 * runs through TLongWork with views suspended. Run starts the work and then blocks in exec. The
 * completion callback stores the error text and calls accept, which ends exec so that Run can
 * return that text.
 */
#include "gui/util/WorkWindow.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <memory>

namespace vintrel::gui {

TFormWork::TFormWork(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName("FormWork");
  setFixedSize(360, 70);
  auto* layout = new QVBoxLayout(this);
  ProgressBar = new QProgressBar(this);
  ProgressBar->setObjectName("ProgressBar");
  ProgressBar->setTextVisible(false);
  ProgressBar->setRange(0, 0);  // busy: the work tells no steps
  LabelText = new QLabel(this);
  LabelText->setObjectName("LabelText");
  LabelText->setTextFormat(Qt::PlainText);
  layout->addWidget(ProgressBar);
  layout->addWidget(LabelText);
}

std::string TFormWork::Run(const QString& text, std::function<void()> work, std::vector<const TRecordTable*> tables) {
  FError.clear();
  LabelText->setText(text);
  if (parentWidget() != nullptr) move(parentWidget()->window()->geometry().center() - rect().center());
  auto suspended = std::make_shared<TSuspendViews>(std::move(tables));
  // Started before the window's loop: the end arrives as a queued call inside it.
  FWork.Start(std::move(work), [this, suspended](const std::string& error) mutable {
    suspended.reset();
    FError = error;
    accept();
  });
  exec();
  return FError;
}

void TFormWork::reject() {
  // While the work runs, close requests are refused, so the accept in the completion callback is
  // what ends exec.
  if (FWork.Running()) return;
  QDialog::reject();
}

}  // namespace vintrel::gui
