/*
 * Sends every message, question, save-path prompt and open-or-close prompt either to the hook set
 * in DialogHooks() or, when that hook is empty, to a real dialog. The two shared dialogs live in
 * file-level unique pointers, created on first use and destroyed by FreeSharedDialogs.
 * ExportToFile chains the save dialog, the file write and the open prompt, and it remembers the
 * folder of the last export for the rest of the session.
 */
#include "gui/app/AppDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <memory>

#include "gui/app/FrmConfirm.h"
#include "gui/app/FrmShowMessage.h"
#include "util/Utf8.h"

namespace vintrel::gui {

namespace {
// Owned here; after FreeSharedDialogs, the next FormShowMessage or FormConfirm call builds a fresh
// dialog.
std::unique_ptr<TFormShowMessage> gFormShowMessage;
std::unique_ptr<TFormConfirm> gFormConfirm;
// Stays empty until the first export, so LastExportDir falls back to the home folder.
QString gLastExportDir;
}  // namespace

TDialogHooks& DialogHooks() {
  // One hooks object for the whole process; a test sets its fields and every function below checks
  // them before showing anything.
  static TDialogHooks hooks;
  return hooks;
}

// Creates only the dialogs that don't exist yet, so repeated calls keep the existing ones and
// their state.
void CreateSharedDialogs() {
  if (!gFormShowMessage) gFormShowMessage = std::make_unique<TFormShowMessage>();
  if (!gFormConfirm) gFormConfirm = std::make_unique<TFormConfirm>();
}

void FreeSharedDialogs() {
  gFormShowMessage.reset();
  gFormConfirm.reset();
}

TFormShowMessage& FormShowMessage() {
  CreateSharedDialogs();
  return *gFormShowMessage;
}

TFormConfirm& FormConfirm() {
  CreateSharedDialogs();
  return *gFormConfirm;
}

void ShowMessage(const QString& message, const QString& info) {
  // A set hook takes the place of the dialog entirely; the return keeps the dialog from showing as
  // well.
  if (DialogHooks().OnMessage) {
    DialogHooks().OnMessage(message, info);
    return;
  }
  FormShowMessage().ShowModal(message, info);
}

bool Confirm(const QString& question, const QString& info) {
  if (DialogHooks().OnConfirm) return DialogHooks().OnConfirm(question, info);
  return FormConfirm().ShowModal(question, info);
}

void MessageBox(QWidget* parent, const QString& text) {
  if (DialogHooks().OnMessageBox) {
    DialogHooks().OnMessageBox(text);
    return;
  }
  QMessageBox::information(parent, "Vintrel", text);
}

bool WarningYesNo(QWidget* parent, const QString& text) {
  if (DialogHooks().OnWarningYesNo) return DialogHooks().OnWarningYesNo(text);
  // No is the default button, so pressing Enter answers no.
  return QMessageBox::warning(parent, "Vintrel", text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
         QMessageBox::Yes;
}

QString QStr(const std::string& text) { return QString::fromUtf8(ToValidUtf8(text)); }

std::string StdStr(const QString& text) { return text.toUtf8().toStdString(); }

QString SaveFileName(QWidget* parent, const QString& caption, const QString& proposedPath, const QString& filter) {
  if (DialogHooks().OnSaveFileName) return DialogHooks().OnSaveFileName(caption, proposedPath, filter);
  return QFileDialog::getSaveFileName(parent, caption, proposedPath, filter);
}

bool OpenOrClose(QWidget* parent, const QString& text, const QString& info) {
  if (DialogHooks().OnOpenOrClose) return DialogHooks().OnOpenOrClose(text, info);
  // Created with no standard buttons so that Open and Close can be added with their own roles.
  QMessageBox box(QMessageBox::Information, "Vintrel", text, QMessageBox::NoButton, parent);
  box.setInformativeText(info);
  QPushButton* open = box.addButton("Open", QMessageBox::AcceptRole);
  QPushButton* close = box.addButton("Close", QMessageBox::RejectRole);
  // Close is both default and escape button, so Enter and Escape pick Close; only an explicit
  // click on Open returns true.
  box.setDefaultButton(close);
  box.setEscapeButton(close);
  box.exec();
  return box.clickedButton() == open;
}

QString LastExportDir() {
  if (gLastExportDir.isEmpty()) return QDir::homePath();
  return gLastExportDir;
}

void SetLastExportDir(const QString& dir) { gLastExportDir = dir; }

QString ExportToFile(QWidget* parent, const QString& defaultName, const std::string& text,
                     const TStartProgram& startProgram) {
  // The proposal is the last export folder joined with defaultName, e.g. "/home/a" and
  // "method.csv" give "/home/a/method.csv".
  const QString path = SaveFileName(parent, "Export as CSV", QDir(LastExportDir()).filePath(defaultName),
                                    "CSV files (*.csv);;All files (*)");
  // An empty path means Cancel: nothing is written and the remembered folder stays as it was.
  if (path.isEmpty()) return {};
  const QString dir = QFileInfo(path).absolutePath();
  // The folder is remembered before writing, so it is proposed again next time even if this write
  // fails.
  SetLastExportDir(dir);
  QFile file(path);
  // Truncate replaces any older content; a short write or a failed flush counts as failure just
  // like a failed open.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) || !file.flush()) {
    ShowMessage("Can't write the file", path + ": " + file.errorString());
    return {};
  }
  file.close();
  // Choosing Close still returns the path, because the file has been written.
  if (!OpenOrClose(parent, "The file was written.", path)) return path;
  // The desktop opens the file with its program for CSV files.
  if (!startProgram("xdg-open", {path}, dir))
    ShowMessage("Can't open the file", "The file was written anyway: " + path + "\n\nxdg-open could not be started.");
  // Returned even when xdg-open could not start, since the file exists.
  return path;
}

}  // namespace vintrel::gui
