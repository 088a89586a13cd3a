#pragma once
// The setup dialog: the MySQL connection kept in config.ini, with a connection test.
#include <QDialog>
#include <string>

class QLineEdit;
class QPushButton;
class QSpinBox;

namespace vintrel {
class TAppData;
}

namespace vintrel::gui {

class TFormEditSetup : public QDialog {
  Q_OBJECT
 public:
  explicit TFormEditSetup(QWidget* parent = nullptr);

  void SetAppData(TAppData* appData) { FAppData = appData; }
  /// Fills the fields from the configuration, enables "Save" and shows the dialog. True when
  /// it closed with "Save".
  bool ShowModal();
  /// Fills the fields from the configuration (what ShowModal does before showing).
  void LoadFields();

  /// Tries a separate connection with the values of the fields, as "Test Connection" does,
  /// without the message: empty on success, otherwise the server's reason. Without a host the
  /// private server of the configuration is tried (started when needed).
  std::string TestConnection();

  QLineEdit* EditHost = nullptr;
  QSpinBox* SpinEditPort = nullptr;
  QLineEdit* EditUserName = nullptr;
  QLineEdit* EditPassword = nullptr;
  /// [analysis] max_file_chars: PHP files with more characters are not analysed.
  QSpinBox* SpinEditMaxFileChars = nullptr;
  QPushButton* ButtonTestConnection = nullptr;
  QPushButton* ButtonCancel = nullptr;
  QPushButton* ButtonSave = nullptr;

 private:
  void CopyFieldsToConfig();
  void OnSave();
  void OnTestConnection();

  TAppData* FAppData = nullptr;
};

}  // namespace vintrel::gui
