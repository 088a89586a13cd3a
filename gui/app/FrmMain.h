#pragma once
// The main window: the start card with the project buttons, the setup button and the links,
// and, once a project is open, the project workspace.
#include <QMainWindow>
#include <QUrl>
#include <functional>
#include <memory>
#include <string>

class QAction;
class QLabel;
class QMenu;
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
  /// (runs 100 ms after an activation while no project is open; nothing while one is).
  void ConfigTimerTimeout();
  /// "Create Project", "Open Project", "Reopen last Project".
  void CreateProjectClick();
  void OpenProjectClick();
  void ReopenLastProjectClick();
  /// Opens the project of `dir` and shows the workspace; true on success. An open project is
  /// closed first (its workspace kept); the same project again changes nothing.
  bool OpenProject(const std::string& dir);
  /// "Close Project": keeps the workspace of the open project, lets go of it and shows the
  /// start card. False when no project is open.
  bool CloseProject();
  /// True while a project is open.
  bool IsProjectOpen() const { return !IsStartCardShown(); }
  /// Fills "Recent Projects" from the configuration: one entry per folder ("name  path"), a
  /// folder that is gone disabled with "(no longer there)".
  void FillRecentMenu();
  /// Writes the open project's workspace (window geometry, tabs, filters) to the layout store.
  void SaveWorkspace();
  /// Opens a link address; failure shows "Kon de link niet openen: " and the address.
  void OpenLink(const QString& address);

  /// Opens an address with the desktop's handler; replaceable for tests.
  std::function<bool(const QUrl&)> OpenUrl;

  QLabel* LabelWebSite = nullptr;
  QPushButton* ButtonSetup = nullptr;
  /// The "Project" menu: Create, Open, Recent Projects, Close, Setup, Quit.
  QMenu* MenuProject = nullptr;
  QMenu* MenuRecentProjects = nullptr;
  QAction* ActionCreateProject = nullptr;
  QAction* ActionOpenProject = nullptr;
  QAction* ActionCloseProject = nullptr;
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
  void closeEvent(QCloseEvent* e) override;

 private:
  QWidget* CreateStartCard();
  void CreateMenus();
  void RestoreWorkspace();
  /// Closes an open project before another one is created or opened.
  void CloseForAnother();
  void SetProjectButtonsEnabled(bool enabled);
  void ShowWorkspace();
  /// Back to the start card; an open project is let go of first.
  void ShowStartCard();

  std::unique_ptr<TAppData> FAppData;
  TFormSelectDir* FFormSelectDir = nullptr;
  TFormEditProject* FFormEditProject = nullptr;
  TFormEditSetup* FFormEditSetup = nullptr;
  TFormProject* FFormProject = nullptr;
  bool FConfigErrorShown = false;
};

}  // namespace vintrel::gui
