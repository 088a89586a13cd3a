#pragma once
// What the GUI tests share: recorded answers of the dialogs, temporary directories, config.ini
// files and snapshot tables on the private test server.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/AppData.h"
#include "app/AppProjectOps.h"
#include "app/AppProjects.h"
#include "gui/app/AppDialogs.h"
#include "gui/app/FrmProject.h"
#include "gui/snapshot/FrmCodeDataLoader.h"
#include "snapshot/CodeDbData.h"
#include "snapshot/SnapshotImport.h"

namespace vintrel::gui::test {

/// Answers the dialogs while it lives and records what they were asked.
class TDialogRecorder {
 public:
  TDialogRecorder() {
    TDialogHooks& h = DialogHooks();
    h.OnMessage = [this](const QString& m, const QString& i) {
      Messages << m;
      Infos << i;
    };
    h.OnConfirm = [this](const QString& q, const QString& i) {
      Questions << q;
      QuestionInfos << i;
      return ConfirmAnswer;
    };
    h.OnMessageBox = [this](const QString& t) { MessageBoxes << t; };
    h.OnWarningYesNo = [this](const QString& t) {
      Warnings << t;
      return WarningAnswer;
    };
    h.OnSaveFileName = [this](const QString& caption, const QString& proposed, const QString&) {
      SaveCaptions << caption;
      SaveProposals << proposed;
      return SaveTakesProposal ? proposed : SaveAnswer;
    };
    h.OnOpenOrClose = [this](const QString& t, const QString& i) {
      OpenQuestions << t;
      OpenQuestionInfos << i;
      return OpenAnswer;
    };
  }
  ~TDialogRecorder() { DialogHooks() = TDialogHooks(); }
  TDialogRecorder(const TDialogRecorder&) = delete;
  TDialogRecorder& operator=(const TDialogRecorder&) = delete;

  QStringList Messages, Infos, Questions, QuestionInfos, MessageBoxes, Warnings;
  bool ConfirmAnswer = true;
  bool WarningAnswer = true;
  /// The save-file dialog: the captions and proposed paths; the chosen path (empty: "Cancel"),
  /// or the proposed one when SaveTakesProposal.
  QStringList SaveCaptions, SaveProposals;
  QString SaveAnswer;
  bool SaveTakesProposal = false;
  /// The Open / Close messages (text, info); the answer (true: Open).
  QStringList OpenQuestions, OpenQuestionInfos;
  bool OpenAnswer = false;
};

/// Runs `action` once `dialog` is on screen (its modal loop runs), checking every few ms.
inline void WhenShown(QWidget* dialog, std::function<void()> action) {
  QTimer::singleShot(5, dialog, [dialog, action] {
    if (dialog->isVisible())
      action();
    else
      WhenShown(dialog, action);
  });
}

/// Shows `window` as the active window (its shortcuts work) with the focus on `focus`; false
/// when it did not get there.
inline bool ActivateWithFocus(QWidget* window, QWidget* focus) {
  window->show();
  window->activateWindow();
  if (!QTest::qWaitForWindowActive(window)) return false;
  // The offscreen platform activates a dialog that has a parent without the application
  // following it: the application is told.
  if (QApplication::activeWindow() != window) QApplication::setActiveWindow(window);
  focus->setFocus();
  return QTest::qWaitFor([focus] { return focus->hasFocus(); }, 5000);
}

/// Writes `text` to `path`; false on failure.
inline bool WriteFile(const QString& path, const QString& text) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  QTextStream(&f) << text;
  return true;
}

inline QString ReadFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll());
}

/// A config.ini whose MySQL host refuses connections at once.
inline QString UnreachableConfig(const QString& dir, const QString& lastProject = QString()) {
  const QString path = dir + "/config.ini";
  WriteFile(path,
            "[database]\ntype=MySQL\nhost=127.0.0.1\nport=1\nusername=nobody\npassword=\n"
            "[project]\ndir=" +
                lastProject + "\n");
  return path;
}

/// Makes `dir` a project of `app` and takes its snapshot (`vendorDirs`: the vendor directories,
/// one per line; empty: none). Empty on success, else what failed.
inline std::string CreateProjectWithSnapshot(TAppData& app, const QString& dir, const std::string& vendorDirs = {}) {
  const TProjectOpResult created = CreateProject(app, StdStr(dir));
  if (!created.Ok()) return created.Error + " " + created.Info;
  TCodeDbData data(TCodeDbContext{*app.FDataBase, app.FProject->GetDataBaseName(), app.FVersion});
  TSnapshotImportSettings settings;
  settings.ProjectDir = StdStr(dir);
  if (!vendorDirs.empty()) {
    settings.VendorDirs = vendorDirs;
    settings.UseVendorSubdir = true;
  }
  const TSnapshotImportResult result = TSnapshotImport(data, settings).Execute();
  return result.Success ? std::string() : result.Message;
}

/// The workspace window on the open project of `app`: short table loader delays, shown at
/// `width` x `height` and set to the project. Null when it could not be shown or set.
inline std::unique_ptr<TFormProject> ShowWorkspace(TAppData& app, int width, int height) {
  auto project = std::make_unique<TFormProject>(nullptr, app);
  project->FormCodeDataLoader().StartDelayMs = 5;
  project->FormCodeDataLoader().CloseDelayMs = 5;
  project->resize(width, height);
  project->show();
  if (!QTest::qWaitForWindowExposed(project.get()) || !project->SetProject()) return nullptr;
  return project;
}

}  // namespace vintrel::gui::test
