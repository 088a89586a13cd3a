#pragma once
// What the GUI tests share: recorded answers of the dialogs, temporary directories, config.ini
// files and snapshot tables on the private test server.
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "gui/app/AppDialogs.h"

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
  }
  ~TDialogRecorder() { DialogHooks() = TDialogHooks(); }
  TDialogRecorder(const TDialogRecorder&) = delete;
  TDialogRecorder& operator=(const TDialogRecorder&) = delete;

  QStringList Messages, Infos, Questions, QuestionInfos, MessageBoxes, Warnings;
  bool ConfirmAnswer = true;
  bool WarningAnswer = true;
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

}  // namespace vintrel::gui::test
