#pragma once
// The main window: the start card with the project buttons, the setup button and the links,
// and, once a project is open, the project workspace.
#include <QMainWindow>
#include <QUrl>
#include <functional>
#include <memory>
#include <string>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;

namespace vintrel {
class TAppData;
}

namespace vintrel::gui {

class TFormSelectDir;
class TFormEditProject;
class TFormEditSetup;
class TFormProject;

/// The address behind the link in the top bar.
extern const char* const kProductWebSite;

class TFormMain : public QMainWindow {
  Q_OBJECT
 public:
  /// `configFileName`: the config.ini to use (empty: the default place).
  explicit TFormMain(const std::string& configFileName = std::string(), QWidget* parent = nullptr);
  ~TFormMain() override;

  TAppData& AppData() { return *FAppData; }
  TFormSelectDir& FormSelectDir() { return *FFormSelectDir; }
  TFormEditSetup& FormEditSetup() { return *FFormEditSetup; }
  TFormProject& FormProject() { return *FFormProject; }
  /// True while the start card is shown.
  bool IsStartCardShown() const;

  /// Reads the configuration and enables "Reopen last Project" when its directory exists
  /// (runs 100 ms after an activation while no project is open).
  void ConfigTimerTimeout();
  /// "Create Project", "Open Project", "Reopen last Project".
  void CreateProjectClick();
  void OpenProjectClick();
  void ReopenLastProjectClick();
  /// Opens the project of `dir` and shows the workspace; true on success.
  bool OpenProject(const std::string& dir);
  /// Opens a link address; failure shows "Kon de link niet openen: " and the address.
  void OpenLink(const QString& address);

  /// Opens an address with the desktop's handler; replaceable for tests.
  std::function<bool(const QUrl&)> OpenUrl;

  QLabel* LabelWebSite = nullptr;
  QPushButton* ButtonSetup = nullptr;
  QStackedWidget* CardPanel = nullptr;
  /// The start card (object name "CardManuel").
  QWidget* StartCard = nullptr;
  QWidget* CardProject = nullptr;
  QPushButton* ButtonCreateProject = nullptr;
  QPushButton* ButtonOpenProject = nullptr;
  QPushButton* ButtonReopenLastProject = nullptr;
  /// The folder "Reopen last Project" opens, or that it is gone.
  QLabel* LabelLastProject = nullptr;
  QLabel* StatusPanel = nullptr;
  /// Reads the configuration shortly after an activation (object name "Timer1").
  QTimer* ConfigTimer = nullptr;

 protected:
  bool event(QEvent* e) override;

 private:
  QWidget* CreateStartCard();
  void SetProjectButtonsEnabled(bool enabled);
  void ShowWorkspace();

  std::unique_ptr<TAppData> FAppData;
  TFormSelectDir* FFormSelectDir = nullptr;
  TFormEditProject* FFormEditProject = nullptr;
  TFormEditSetup* FFormEditSetup = nullptr;
  TFormProject* FFormProject = nullptr;
  bool FConfigErrorShown = false;
};

}  // namespace vintrel::gui
