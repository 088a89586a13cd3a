#include "app/ScreenshotRun.h"

#include <QApplication>
#include <QTimer>

namespace vintrel::gui {

void StartScreenshotRun(TFormMain& Window, const std::string& OutputDir,
                        const std::string& ProjectDir) {
  (void)Window;
  (void)OutputDir;
  (void)ProjectDir;
  QTimer::singleShot(0, [] { QApplication::exit(1); });
}

}  // namespace vintrel::gui
