#pragma once
// The main window of vintrel-gui.
#include <QMainWindow>

namespace vintrel::gui {

class TFormMain : public QMainWindow {
  Q_OBJECT
 public:
  explicit TFormMain(QWidget* parent = nullptr);
};

}  // namespace vintrel::gui
