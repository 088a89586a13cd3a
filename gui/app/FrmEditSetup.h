#pragma once
// The setup dialog: the MySQL connection kept in config.ini, with a connection test.
#include <QDialog>
#include <QPointer>
#include <string>

#include "db/DataBase.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace vintrel {
class TAppData;
}

namespace vintrel::gui {

class TLongWork;

/// What a connection test tries: a server by its connection values, or the private server of a
/// directory (started when needed).
struct TConnectionTest {
  TDataBaseConfig Config;
  /// Without a host: the private server's directory (its socket and user go into Config).
  std::string PrivateServerDir;
  /// A test that cannot be tried at all (no directory for the private server).
  std::string Error;
};

/// Tries a connection: empty on success, otherwise the server's reason. Takes as long as the
/// server takes to answer or the connection to time out; safe on any thread.
std::string RunConnectionTest(const TConnectionTest& test);

/// A connection test on a worker thread. It lives apart from the window that started it (under
/// the application object) and goes when its worker ends, so a window may close or give up on
/// it at once, while the connection attempt runs on to its time-out.
class TConnectionTester : public QObject {
  Q_OBJECT
 public:
  /// Starts the test; Finished follows on the window's thread.
  static TConnectionTester* Start(const TConnectionTest& test);

 signals:
  /// The reason the connection failed, empty on success.
  void Finished(const QString& error);

 private:
  TConnectionTester();
  TLongWork* FWork;
};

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

  /// What "Test Connection" tries with the values of the fields (they go into the
  /// configuration in memory, not saved): a separate connection; without a host, the private
  /// server of the configuration.
  TConnectionTest ConnectionTestOfFields();
  /// True while a test runs ("Test Connection" then reads "Cancel Test").
  bool Testing() const { return !FTester.isNull(); }

  QLineEdit* EditHost = nullptr;
  QSpinBox* SpinEditPort = nullptr;
  QLineEdit* EditUserName = nullptr;
  QLineEdit* EditPassword = nullptr;
  /// [analysis] max_file_chars: PHP files with more characters are not analysed.
  QSpinBox* SpinEditMaxFileChars = nullptr;
  QPushButton* ButtonTestConnection = nullptr;
  /// "Connecting to HOST ..." with a busy bar while a test runs, its outcome after.
  QLabel* LabelTestState = nullptr;
  QProgressBar* ProgressTest = nullptr;
  QPushButton* ButtonCancel = nullptr;
  QPushButton* ButtonSave = nullptr;

 private:
  void CopyFieldsToConfig();
  void OnSave();
  void OnTestConnection();
  void TestFinished(const QString& error);
  /// Gives up waiting for the running test: the window answers again at once.
  void CancelTest(const QString& state);
  void ShowTesting(bool testing);

  TAppData* FAppData = nullptr;
  QPointer<TConnectionTester> FTester;
};

}  // namespace vintrel::gui
