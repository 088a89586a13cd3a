/*
 * Edits the database connection and the largest-file limit of the shared configuration, saves them
 * on "Save", and tests a connection on a worker thread. ConnectionTestOfFields copies the fields
 * into the in-memory configuration and builds a TConnectionTest. TConnectionTester::Start runs
 * RunConnectionTest through a TLongWork and emits Finished. The dialog holds the tester in a
 * QPointer, so Testing() turns false once the tester deletes itself. Cancelling only cuts the
 * dialog off from the tester, which runs on until its attempt ends. SetAppData must come first:
 * without application data these methods do nothing or report an error.
 */
#include "gui/app/FrmEditSetup.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <climits>

#include "app/AppConfig.h"
#include "app/AppData.h"
#include "gui/app/AppDialogs.h"
#include "db/DataBase.h"
#include "db/PrivateServer.h"
#include "gui/util/LongWork.h"

namespace vintrel::gui {

// Steps in order: a ready-made error ends the test at once; a private-server directory means that
// server is started first and its error returned; only then does a fresh TDataBase connect and
// disconnect. A failed connect with no reason from the database gets a fixed text, so a failure
// never comes back empty.
std::string RunConnectionTest(const TConnectionTest& test) {
  if (!test.Error.empty()) return test.Error;
  if (!test.PrivateServerDir.empty()) {
    if (std::string error = TPrivateServer(test.PrivateServerDir).EnsureRunning(); !error.empty()) return error;
  }
  TDataBase dataBase;
  dataBase.SetConfig(test.Config);
  if (dataBase.Connect()) {
    dataBase.Disconnect();
    return {};
  }
  return dataBase.LastError().empty() ? std::string("the connection failed") : dataBase.LastError();
}

// Parented to the application object rather than the dialog, so closing the dialog does not delete
// a tester whose worker still runs.
TConnectionTester::TConnectionTester() : QObject(QCoreApplication::instance()), FWork(new TLongWork(this)) {}

// The result lives in a shared string held by both lambdas: the work lambda writes it on the
// worker and the finish lambda reads it. A non-empty failure reported by TLongWork itself wins
// over the test's own result. The tester deletes itself with deleteLater after emitting, which
// nulls the dialog's QPointer.
TConnectionTester* TConnectionTester::Start(const TConnectionTest& test) {
  auto* tester = new TConnectionTester();
  auto error = std::make_shared<std::string>();
  tester->FWork->Start([test, error] { *error = RunConnectionTest(test); },
                       [tester, error](const std::string& failure) {
                         emit tester->Finished(QStr(failure.empty() ? *error : failure));
                         tester->deleteLater();
                       });
  return tester;
}

TFormEditSetup::TFormEditSetup(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Setup");
  setObjectName("FormEditSetup");
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(" MySQL database connection ", this);
  auto* form = new QFormLayout(group);
  EditHost = new QLineEdit(group);
  EditHost->setObjectName("EditHost");
  SpinEditPort = new QSpinBox(group);
  SpinEditPort->setObjectName("SpinEditPort");
  SpinEditPort->setRange(INT_MIN, INT_MAX);
  EditUserName = new QLineEdit(group);
  EditUserName->setObjectName("EditUserName");
  EditPassword = new QLineEdit(group);
  EditPassword->setObjectName("EditPassword");
  EditPassword->setEchoMode(QLineEdit::Password);
  ButtonTestConnection = new QPushButton("Test Connection", group);
  ButtonTestConnection->setObjectName("ButtonTestConnection");
  form->addRow("Host", EditHost);
  form->addRow("Port", SpinEditPort);
  form->addRow("User", EditUserName);
  form->addRow("Password", EditPassword);
  LabelTestState = new QLabel(group);
  LabelTestState->setObjectName("LabelTestState");
  LabelTestState->setWordWrap(true);
  ProgressTest = new QProgressBar(group);
  ProgressTest->setObjectName("ProgressTest");
  ProgressTest->setRange(0, 0);  // busy: no figure to show
  ProgressTest->setTextVisible(false);
  // The busy bar is half as tall as the test button.
  ProgressTest->setMaximumHeight(ButtonTestConnection->sizeHint().height() / 2);
  ProgressTest->hide();
  form->addRow("", ButtonTestConnection);
  form->addRow("", ProgressTest);
  form->addRow("", LabelTestState);
  layout->addWidget(group);

  auto* analysis = new QGroupBox(" Analysis ", this);
  auto* analysisForm = new QFormLayout(analysis);
  SpinEditMaxFileChars = new QSpinBox(analysis);
  SpinEditMaxFileChars->setObjectName("SpinEditMaxFileChars");
  // At least 1 character; the upper bound comes from TAppConfig::MaxMaxFileChars.
  SpinEditMaxFileChars->setRange(1, TAppConfig::MaxMaxFileChars);
  SpinEditMaxFileChars->setGroupSeparatorShown(true);
  SpinEditMaxFileChars->setToolTip("PHP files with more characters are not analysed");
  analysisForm->addRow("Largest file (characters)", SpinEditMaxFileChars);
  layout->addWidget(analysis);

  auto* buttons = new QHBoxLayout();
  ButtonCancel = new QPushButton("Cancel", this);
  ButtonCancel->setObjectName("ButtonCancel");
  ButtonSave = new QPushButton("Save", this);
  ButtonSave->setObjectName("ButtonSave");
  buttons->addWidget(ButtonCancel);
  buttons->addStretch();
  buttons->addWidget(ButtonSave);
  layout->addLayout(buttons);
  setMinimumWidth(420);

  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(ButtonSave, &QPushButton::clicked, this, &TFormEditSetup::OnSave);
  connect(ButtonTestConnection, &QPushButton::clicked, this, &TFormEditSetup::OnTestConnection);
}

void TFormEditSetup::LoadFields() {
  // Without application data the fields keep whatever they hold.
  if (FAppData == nullptr) return;
  const TAppConfigDatabase& db = FAppData->FConfig->FDatabase;
  EditHost->setText(QStr(db.Host));
  SpinEditPort->setValue(db.Port);
  EditUserName->setText(QStr(db.UserName));
  EditPassword->setText(QStr(db.Password));
  SpinEditMaxFileChars->setValue(FAppData->FConfig->MaxFileChars);
  ButtonSave->setEnabled(true);
}

bool TFormEditSetup::ShowModal() {
  LoadFields();
  EditHost->setFocus();
  return exec() == QDialog::Accepted;
}

void TFormEditSetup::CopyFieldsToConfig() {
  TAppConfigDatabase& db = FAppData->FConfig->FDatabase;
  // The host is trimmed, so a host of only spaces counts as empty and selects the private server
  // in ConnectionTestOfFields. The user name and password are stored exactly as typed.
  db.Host = StdStr(EditHost->text().trimmed());
  db.Port = SpinEditPort->value();
  db.UserName = StdStr(EditUserName->text());
  db.Password = StdStr(EditPassword->text());
}

void TFormEditSetup::OnSave() {
  if (FAppData == nullptr) return;
  // The fields go into the configuration before Save. When saving fails, the dialog stays open and
  // the new values remain in memory. accept runs only after a successful save, which is what makes
  // ShowModal return true.
  CopyFieldsToConfig();
  FAppData->FConfig->MaxFileChars = SpinEditMaxFileChars->value();
  const std::string error = FAppData->FConfig->Save();
  if (!error.empty()) {
    ShowMessage("Can't save the configuration", QStr(error));
    return;
  }
  accept();
}

TConnectionTest TFormEditSetup::ConnectionTestOfFields() {
  TConnectionTest test;
  if (FAppData == nullptr) {
    test.Error = "no application state";
    return test;
  }
  // The values go into the configuration in memory only: no save, no change event.
  CopyFieldsToConfig();
  const TAppConfigDatabase& db = FAppData->FConfig->FDatabase;
  test.Config.Host = db.Host;
  test.Config.Port = db.Port;
  test.Config.UserName = db.UserName;
  test.Config.Password = db.Password;
  // With an empty host, the socket path, the connect user and an empty password of the private
  // server replace the typed user and password, while the host stays empty.
  if (test.Config.Host.empty()) {
    // Without a host the program works with its private server: test that one.
    test.PrivateServerDir = FAppData->FConfig->GetPrivateServerDir();
    if (test.PrivateServerDir.empty()) {
      test.Error = "No MySQL host is configured and there is no home directory for the private MariaDB server";
      return test;
    }
    test.Config.Socket = TPrivateServer(test.PrivateServerDir).SocketPath();
    test.Config.UserName = TPrivateServer::ConnectUserName();
    test.Config.Password.clear();
  }
  return test;
}

void TFormEditSetup::ShowTesting(bool testing) {
  ButtonTestConnection->setText(testing ? "Cancel Test" : "Test Connection");
  ProgressTest->setVisible(testing);
  if (testing)
    setCursor(Qt::BusyCursor);
  else
    unsetCursor();
}

void TFormEditSetup::OnTestConnection() {
  // The button toggles: while a test runs, a click cancels it instead of starting a second one.
  if (Testing()) {
    CancelTest("Test cancelled.");
    return;
  }
  const TConnectionTest test = ConnectionTestOfFields();
  // Started even when test.Error is set; RunConnectionTest then returns that error at once, and it
  // arrives through Finished.
  FTester = TConnectionTester::Start(test);
  connect(FTester, &TConnectionTester::Finished, this, &TFormEditSetup::TestFinished);
  // The text is chosen by the empty host, as for the private-server case; for example, host "db"
  // and port 3306 show "Connecting to db:3306 ...".
  LabelTestState->setText(test.Config.Host.empty()
                              ? QString("Connecting to the private database server ...")
                              : QString("Connecting to %1:%2 ...").arg(QStr(test.Config.Host)).arg(test.Config.Port));
  ShowTesting(true);
}

void TFormEditSetup::CancelTest(const QString& state) {
  // Dropping every connection from the tester to this dialog keeps a later Finished from the
  // still-running tester away from TestFinished. Clearing FTester makes Testing() false at once.
  if (FTester) disconnect(FTester, nullptr, this, nullptr);
  FTester = nullptr;
  LabelTestState->setText(state);
  ShowTesting(false);
}

void TFormEditSetup::TestFinished(const QString& error) {
  // CancelTest is reused to reset the button, bar and cursor and to set the outcome text before
  // the message box appears.
  CancelTest(error.isEmpty() ? QString("Connected.") : QString("Not connected: %1").arg(error));
  if (error.isEmpty())
    ShowMessage("Successfully connected to the database.");
  else
    ShowMessage("Can't connect to MySQL server", error);
}

}  // namespace vintrel::gui
