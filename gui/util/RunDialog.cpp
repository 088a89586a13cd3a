/*
 * While a run is active, Escape and the close button call AskStop instead of closing, only until
 * FStop is set.
 */
#include "gui/util/RunDialog.h"

#include <QCloseEvent>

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

}  // namespace vintrel::gui
