#include "app/FrmMain.h"

#include <QLabel>

namespace vintrel::gui {

TFormMain::TFormMain(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle("Vintrel");
  resize(1000, 700);
  auto* label = new QLabel("Vintrel", this);
  label->setAlignment(Qt::AlignCenter);
  setCentralWidget(label);
}

}  // namespace vintrel::gui
