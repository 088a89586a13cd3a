#include "gui/app/FrmHelp.h"

#include <QLabel>
#include <QMap>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace vintrel::gui {

namespace {

const QMap<QString, QString>& HelpTexts() {
  static const QMap<QString, QString> texts = {
      {"ButtonSetup",
       "Opens the setup dialog with the MySQL connection. Without a host the "
       "program uses its own private MariaDB server."},
      {"ButtonCreateProject",
       "Makes a directory the root of a new project: choose the directory, "
       "confirm, and the storage directory \".code\" is created in it."},
      {"ButtonOpenProject", "Opens a project: choose a directory that holds \".code\"."},
      {"ButtonReopenLastProject",
       "Opens the project that was opened last. Disabled when that "
       "directory no longer exists."},
      {"ButtonProjectOptions", "Vendor directories and extra file extensions of the project."},
      {"ButtonCreateSnapshot",
       "Opens the import window, which rebuilds the snapshot of the "
       "project from scratch."},
      {"ButtonUpdateSnapshot", "Not available yet."},
      {"ButtonValidateSnapshot",
       "Checks the snapshot against the code rules and the node "
       "structure. Not available in this version."},
      {"BrowserSummary",
       "The summary of the last snapshot: directory, date, database and the "
       "number of rows per table for project code, vendor code and both."},
      {"EditHost", "Host name of the MySQL server. Leave empty to use the private server."},
      {"SpinEditPort", "TCP port of the MySQL server (3306 by default)."},
      {"EditUserName", "User name of the MySQL account."},
      {"EditPassword", "Password of the MySQL account; stored scrambled in config.ini."},
      {"ButtonTestConnection",
       "Tries a connection with the values shown, without saving them. While it runs the button reads \"Cancel Test\": "
       "press it to stop waiting."},
      {"MemoVendorDirs",
       "Directories with third-party code, one per line, relative to the "
       "project root."},
      {"MemoPhpExtensions", "File extensions other than '.php' that hold PHP code, one per line."},
      {"MemoDocExtensions", "File extensions of documents, one per line."},
      {"ButtonStart", "Starts the import of the project's files."},
      {"ButtonStop", "Asks to stop the running import."},
  };
  return texts;
}

}  // namespace

TFormHelp::TFormHelp(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Help");
  setObjectName("FormHelp");
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  resize(420, 240);
  auto* layout = new QVBoxLayout(this);
  LabelTopic = new QLabel(this);
  LabelTopic->setObjectName("LabelTopic");
  QFont bold = LabelTopic->font();
  bold.setBold(true);
  LabelTopic->setFont(bold);
  layout->addWidget(LabelTopic);
  TextHelp = new QTextBrowser(this);
  TextHelp->setObjectName("TextHelp");
  layout->addWidget(TextHelp, 1);
}

QString TFormHelp::HelpText(const QString& controlName) {
  const auto it = HelpTexts().find(controlName);
  if (it != HelpTexts().end()) return it.value();
  return "There is no help text for this control.";
}

void TFormHelp::ShowTopic(QWidget* window, QWidget* control) {
  QString name = control != nullptr ? control->objectName() : QString();
  // A control without a name of its own (the inside of a spin box) takes its parent's.
  for (QWidget* w = control; name.isEmpty() && w != nullptr && w != window; w = w->parentWidget())
    name = w->objectName();
  LabelTopic->setText(name.isEmpty() ? QString("(no control)") : name);
  TextHelp->setPlainText(HelpText(name));
  show();
  raise();
  activateWindow();
}

TFormHelp& FormHelp() {
  static TFormHelp* help = new TFormHelp();
  return *help;
}

}  // namespace vintrel::gui
