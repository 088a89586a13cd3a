#include <QApplication>
#include <cstdio>
#include <string>

#include "gui/app/AppDialogs.h"
#include "gui/app/FrmMain.h"
#include "gui/app/ScreenshotRun.h"
#include "snapshot/DataBaseOwner.h"

namespace {

const char* kUsage =
    "Usage: vintrel-gui [--config FILE]\n\n"
    "  --config FILE   use FILE as config.ini instead of the default place\n";

}  // namespace

int main(int argc, char** argv) {
  // Our options begin with "--"; options of the window toolkit (one "-") are left to it.
  // They are read before the toolkit starts, so that --help and mistakes need no display.
  std::string configFile;
  std::string screenshotDir;
  std::string screenshotProject;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--", 0) != 0) continue;
    if (a == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (a == "--config" && i + 1 < argc) {
      configFile = argv[++i];
    } else if (a.rfind("--config=", 0) == 0) {
      configFile = a.substr(9);
    } else if (a == "--screenshots" && i + 2 < argc) {
      // Not for users: writes the pictures of the README (scripts/screenshots.sh).
      screenshotDir = argv[++i];
      screenshotProject = argv[++i];
    } else {
      std::fprintf(stderr, "vintrel-gui: unknown or incomplete option '%s'\n\n%s", a.c_str(), kUsage);
      return 2;
    }
  }

  QApplication app(argc, argv);
  QApplication::setApplicationName("Vintrel");
  QApplication::setApplicationDisplayName("Vintrel");

  int result = 0;
  {
    vintrel::gui::TFormMain window(configFile);
    vintrel::gui::CreateSharedDialogs();
    if (!screenshotDir.empty()) {
      window.resize(1600, 1000);
      window.show();
      vintrel::gui::StartScreenshotRun(window, screenshotDir, screenshotProject);
    } else {
      window.showMaximized();
    }
    result = QApplication::exec();
    vintrel::gui::FreeSharedDialogs();
  }
  // The tables of a stopped import may still be going: the program ends after them.
  vintrel::TProjectDataBaseClaim::WaitForRelease();
  return result;
}
