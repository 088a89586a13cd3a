#include "gui/app/AppDialogs.h"

#include <QFile>
#include <QMessageBox>
#include <memory>

#include "gui/app/FrmConfirm.h"
#include "gui/app/FrmShowMessage.h"
#include "util/Utf8.h"

namespace vintrel::gui {

namespace {
std::unique_ptr<TFormShowMessage> gFormShowMessage;
std::unique_ptr<TFormConfirm> gFormConfirm;
}  // namespace

TDialogHooks& DialogHooks() {
  static TDialogHooks hooks;
  return hooks;
}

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
  return QMessageBox::warning(parent, "Vintrel", text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
         QMessageBox::Yes;
}

QString QStr(const std::string& text) { return QString::fromUtf8(ToValidUtf8(text)); }

std::string StdStr(const QString& text) { return text.toUtf8().toStdString(); }

void SaveAndOpenExport(const QString& path, const std::string& text, const TStartProgram& startProgram,
                       const QString& workingDir) {
  for (;;) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
        file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size()))
      break;
    // Another program holds the file (or it cannot be written): ask to close it and try again.
    if (!Confirm("Save?", "Close file " + path)) return;
  }
  if (!startProgram("xdg-open", {path}, workingDir))
    ShowMessage("Can't open the file", "xdg-open \"" + path + "\" could not be started.");
}

}  // namespace vintrel::gui
