#include "gui/app/FrmEditSetup.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <climits>

#include "app/AppConfig.h"
#include "app/AppData.h"
#include "gui/app/AppDialogs.h"
#include "db/DataBase.h"
#include "db/PrivateServer.h"

namespace vintrel::gui {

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
  form->addRow("", ButtonTestConnection);
  layout->addWidget(group);

  auto* analysis = new QGroupBox(" Analysis ", this);
  auto* analysisForm = new QFormLayout(analysis);
  SpinEditMaxFileChars = new QSpinBox(analysis);
  SpinEditMaxFileChars->setObjectName("SpinEditMaxFileChars");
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
  db.Host = StdStr(EditHost->text().trimmed());
  db.Port = SpinEditPort->value();
  db.UserName = StdStr(EditUserName->text());
  db.Password = StdStr(EditPassword->text());
}

void TFormEditSetup::OnSave() {
  if (FAppData == nullptr) return;
  CopyFieldsToConfig();
  FAppData->FConfig->MaxFileChars = SpinEditMaxFileChars->value();
  const std::string error = FAppData->FConfig->Save();
  if (!error.empty()) {
    ShowMessage("Can't save the configuration", QStr(error));
    return;
  }
  accept();
}

std::string TFormEditSetup::TestConnection() {
  if (FAppData == nullptr) return "no application state";
  // The values go into the configuration in memory only: no save, no change event.
  CopyFieldsToConfig();
  const TAppConfigDatabase& db = FAppData->FConfig->FDatabase;
  TDataBaseConfig config;
  config.Host = db.Host;
  config.Port = db.Port;
  config.UserName = db.UserName;
  config.Password = db.Password;
  if (config.Host.empty()) {
    // Without a host the program works with its private server: test that one.
    if (std::string error = FAppData->EnsurePrivateServer(); !error.empty()) return error;
    config.Socket = TPrivateServer(FAppData->FConfig->GetPrivateServerDir()).SocketPath();
    config.UserName = TPrivateServer::ConnectUserName();
    config.Password.clear();
  }
  TDataBase dataBase;
  dataBase.SetConfig(config);
  if (dataBase.Connect()) {
    dataBase.Disconnect();
    return {};
  }
  return dataBase.LastError().empty() ? std::string("the connection failed") : dataBase.LastError();
}

void TFormEditSetup::OnTestConnection() {
  const std::string error = TestConnection();
  if (error.empty())
    ShowMessage("Successfully connected to the database.");
  else
    ShowMessage("Can't connect to MySQL server", QStr(error));
}

}  // namespace vintrel::gui
