#include <QApplication>

#include "app/FrmMain.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("vintrel");
  vintrel::gui::TFormMain window;
  window.show();
  return QApplication::exec();
}
