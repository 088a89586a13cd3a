#include <QApplication>
#include <cstdio>
#include <string>

#include "app/AppDialogs.h"
#include "app/FrmMain.h"
#include "app/ScreenshotRun.h"

namespace {

const char* kUsage =
    "Usage: vintrel-gui [--config FILE]\n\n"
    "  --config FILE   use FILE as config.ini instead of the default place\n";

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Vintrel");
  QApplication::setApplicationDisplayName("Vintrel");

  std::string configFile;
  std::string screenshotDir;
  std::string screenshotProject;
  const QStringList args = QApplication::arguments();
  for (qsizetype i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (a == "--config" && i + 1 < args.size()) {
      configFile = args[++i].toStdString();
    } else if (a.startsWith("--config=")) {
      configFile = a.mid(9).toStdString();
    } else if (a == "--screenshots" && i + 2 < args.size()) {
      // Not for users: writes the pictures of the README (scripts/screenshots.sh).
      screenshotDir = args[++i].toStdString();
      screenshotProject = args[++i].toStdString();
    } else {
      std::fprintf(stderr, "vintrel-gui: unknown or incomplete option '%s'\n\n%s",
                   a.toLocal8Bit().constData(), kUsage);
      return 2;
    }
  }

  int result = 0;
  {
    vintrel::gui::TFormMain window(configFile);
    vintrel::gui::CreateSharedDialogs();
    if (!screenshotDir.empty()) {
      window.resize(1100, 700);
      window.show();
      vintrel::gui::StartScreenshotRun(window, screenshotDir, screenshotProject);
    } else {
      window.showMaximized();
    }
    result = QApplication::exec();
    vintrel::gui::FreeSharedDialogs();
  }
  return result;
}
