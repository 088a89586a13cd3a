#pragma once
// The program's ways of telling the user something or asking a question: the shared message
// and confirm dialogs, plain message boxes and the warning question. Every window goes through
// these functions, so that a test can answer them (`DialogHooks`) instead of a person.
#include <QString>
#include <QStringList>
#include <functional>
#include <string>

class QWidget;

namespace vintrel::gui {

class TFormShowMessage;
class TFormConfirm;

/// Answers in place of the dialogs; a hook that is set replaces the dialog it names.
struct TDialogHooks {
  /// The shared message dialog (message, info text).
  std::function<void(const QString& message, const QString& info)> OnMessage;
  /// The shared confirm dialog (question, info text) -> yes.
  std::function<bool(const QString& question, const QString& info)> OnConfirm;
  /// A plain message box (text).
  std::function<void(const QString& text)> OnMessageBox;
  /// A warning with Yes / No (text) -> yes.
  std::function<bool(const QString& text)> OnWarningYesNo;
  /// The dialog that chooses a file to save (caption, proposed path, name filter) -> the chosen
  /// path, empty for "Cancel".
  std::function<QString(const QString& caption, const QString& proposedPath, const QString& filter)> OnSaveFileName;
  /// A message with the buttons Open and Close (text, info) -> Open.
  std::function<bool(const QString& text, const QString& info)> OnOpenOrClose;
};

TDialogHooks& DialogHooks();

/// The shared dialogs, created on first use (the program creates them at start).
TFormShowMessage& FormShowMessage();
TFormConfirm& FormConfirm();
/// Creates both shared dialogs now (program start).
void CreateSharedDialogs();
/// Frees both shared dialogs (program end).
void FreeSharedDialogs();

/// The message in the shared message dialog.
void ShowMessage(const QString& message, const QString& info = QString());
/// The question in the shared confirm dialog; true for "Yes".
bool Confirm(const QString& question, const QString& info = QString());
/// A plain message box with the text and "OK".
void MessageBox(QWidget* parent, const QString& text);
/// A warning with the buttons Yes and No; true for Yes.
bool WarningYesNo(QWidget* parent, const QString& text);

/// The save-file dialog: a path chosen by the user, empty for "Cancel".
QString SaveFileName(QWidget* parent, const QString& caption, const QString& proposedPath, const QString& filter);
/// A message with the buttons Open and Close; true for Open.
bool OpenOrClose(QWidget* parent, const QString& text, const QString& info);

/// Starts a program with an argument list in a working directory; false when it could not start.
using TStartProgram =
    std::function<bool(const QString& program, const QStringList& arguments, const QString& workingDir)>;
/// The folder of the last export of this session; the home folder before the first one.
QString LastExportDir();
void SetLastExportDir(const QString& dir);
/// An export: asks where to save (`defaultName` in the last export folder), writes `text`
/// there, then names the file written and offers to open it with the desktop's program
/// (xdg-open through `startProgram`). The path written; empty when the user cancelled or the
/// file could not be written (said in a message).
QString ExportToFile(QWidget* parent, const QString& defaultName, const std::string& text,
                     const TStartProgram& startProgram);

/// Bytes of the core (UTF-8 where valid) as a QString and back.
QString QStr(const std::string& text);
std::string StdStr(const QString& text);

}  // namespace vintrel::gui
