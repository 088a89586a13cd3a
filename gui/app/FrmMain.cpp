/*
 * The main window switches between a start card and a project card holding the TFormProject
 * workspace, both kept in one QStackedWidget. The start card holds the project buttons and the
 * instructions. The window owns the shared TAppData and the setup, project-options and directory
 * dialogs. Create, open, reopen and close go through the app-level project operations, and each
 * project's window geometry and workspace state are saved to and restored from the grid layout
 * store. While the start card shows, each window activation re-reads the configuration after a
 * short single-shot timer to refresh "Reopen last Project". An application-wide F1 shortcut opens
 * the help for the control concerned.
 */
#include "gui/app/FrmMain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "app/AppConfig.h"
#include "app/AppData.h"
#include "gui/app/AppDialogs.h"
#include "app/AppProjectOps.h"
#include "app/AppProjects.h"
#include "app/GridLayoutStore.h"
#include "gui/app/FrmEditProject.h"
#include "gui/app/FrmEditSetup.h"
#include "gui/app/FrmHelp.h"
#include "gui/app/FrmProject.h"
#include "gui/app/FrmSelectDir.h"
#include "gui/browse/FrmProjectData.h"

namespace vintrel::gui {

const char* const kProductWebSite = "https://example.org/vintrel";

namespace {

QLabel* LinkLabel(QWidget* parent, const QString& address, const QString& text) {
  // Address and text are HTML-escaped. External opening is off, so a click emits linkActivated and
  // reaches OpenLink, which goes through the replaceable OpenUrl.
  auto* label = new QLabel(QString("<a href=\"%1\">%2</a>").arg(address.toHtmlEscaped(), text.toHtmlEscaped()), parent);
  label->setTextFormat(Qt::RichText);
  label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  label->setOpenExternalLinks(false);
  return label;
}

}  // namespace

TFormMain::TFormMain(const std::string& configFileName, QWidget* parent) : QMainWindow(parent) {
  setObjectName("FormMain");
  // 1. The shared state; 2. the version; 3. the caption.
  FAppData = std::make_unique<TAppData>(configFileName);
  setWindowTitle("Vintrel - " + QStr(FAppData->FVersion));
  resize(1100, 720);
  // A replaceable function object. OpenLink reports a failure when it is empty or returns false.
  OpenUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* topBar = new QHBoxLayout();
  topBar->setContentsMargins(10, 6, 10, 6);
  LabelWebSite = LinkLabel(central, kProductWebSite, "Vintrel web site");
  LabelWebSite->setObjectName("LabelWebSite");
  topBar->addWidget(LabelWebSite);
  topBar->addStretch();
  ButtonSetup = new QPushButton("Setup", central);
  ButtonSetup->setObjectName("ButtonSetup");
  topBar->addWidget(ButtonSetup);
  layout->addLayout(topBar);

  CardPanel = new QStackedWidget(central);
  StartCard = CreateStartCard();
  CardProject = new QWidget(CardPanel);
  CardProject->setObjectName("CardProject");
  CardPanel->addWidget(StartCard);
  CardPanel->addWidget(CardProject);
  layout->addWidget(CardPanel, 1);
  setCentralWidget(central);

  StatusPanel = new QLabel(this);
  StatusPanel->setObjectName("StatusPanel");
  StatusPanel->setMinimumWidth(50);
  statusBar()->addWidget(StatusPanel);

  // 4. "Reopen last Project" waits for the configuration.
  ButtonReopenLastProject->setEnabled(false);

  // 5. The dialogs of the main window.
  FFormSelectDir = new TFormSelectDir(this);
  FFormEditProject = new TFormEditProject(this);
  FFormEditProject->SetAppData(FAppData.get());
  FFormEditSetup = new TFormEditSetup(this);
  FFormEditSetup->SetAppData(FAppData.get());

  // 6. The workspace fills the project card.
  FFormProject = new TFormProject(CardProject, *FAppData);
  auto* projectLayout = new QVBoxLayout(CardProject);
  projectLayout->setContentsMargins(0, 0, 0, 0);
  projectLayout->addWidget(FFormProject);

  // 7. The start card.
  CardPanel->setCurrentWidget(StartCard);

  ConfigTimer = new QTimer(this);
  ConfigTimer->setObjectName("Timer1");
  ConfigTimer->setSingleShot(true);
  // A single shot 100 ms after each WindowActivate on the start card; a new activation restarts
  // the pending shot.
  ConfigTimer->setInterval(100);
  connect(ConfigTimer, &QTimer::timeout, this, &TFormMain::ConfigTimerTimeout);

  CreateMenus();
  connect(ButtonSetup, &QPushButton::clicked, this, [this] { FFormEditSetup->ShowModal(); });
  connect(ButtonCreateProject, &QPushButton::clicked, this, &TFormMain::CreateProjectClick);
  connect(ButtonOpenProject, &QPushButton::clicked, this, &TFormMain::OpenProjectClick);
  connect(ButtonReopenLastProject, &QPushButton::clicked, this, &TFormMain::ReopenLastProjectClick);
  connect(LabelWebSite, &QLabel::linkActivated, this, &TFormMain::OpenLink);

  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  // An application-wide context, so F1 also works in the dialogs and the help window.
  help->setContext(Qt::ApplicationShortcut);
  connect(help, &QShortcut::activated, this, [this] {
    // The control under the mouse pointer when it is in the window that has the focus and has
    // a text of its own, else the focused one.
    QWidget* control = QApplication::focusWidget();
    // With no focused widget, the main window is used and the control is null; ShowTopic then only
    // has the window to go on.
    QWidget* window = control != nullptr ? control->window() : this;
    QWidget* under = QApplication::widgetAt(QCursor::pos());
    // The widget under the mouse wins only when it is in the same top-level window and has a help
    // text of its own.
    if (under != nullptr && under->window() == window && TFormHelp::HasOwnText(window, under)) control = under;
    FormHelp().ShowTopic(window, control);
  });
}

TFormMain::~TFormMain() {
  // The workspace goes first, then the shared state.
  delete FFormProject;
  FFormProject = nullptr;
  delete FFormEditProject;
  delete FFormEditSetup;
  FAppData.reset();
}

void TFormMain::CreateMenus() {
  MenuProject = menuBar()->addMenu("&Project");
  MenuProject->setObjectName("MenuProject");
  ActionCreateProject = MenuProject->addAction("&Create Project...", this, &TFormMain::CreateProjectClick);
  ActionOpenProject = MenuProject->addAction("&Open Project...", this, &TFormMain::OpenProjectClick);
  ActionOpenProject->setShortcut(QKeySequence::Open);
  MenuRecentProjects = MenuProject->addMenu("&Recent Projects");
  MenuRecentProjects->setObjectName("MenuRecentProjects");
  // Refilled every time the submenu opens, so the directory checks and the open project are
  // current.
  connect(MenuRecentProjects, &QMenu::aboutToShow, this, &TFormMain::FillRecentMenu);
  MenuProject->addSeparator();
  ActionCloseProject = MenuProject->addAction("C&lose Project", this, [this] { CloseProject(); });
  ActionCloseProject->setShortcut(QKeySequence::Close);
  ActionCloseProject->setEnabled(false);
  MenuProject->addSeparator();
  MenuProject->addAction("&Setup...", this, [this] { FFormEditSetup->ShowModal(); });
  MenuProject->addSeparator();
  QAction* quit = MenuProject->addAction("&Quit", this, &QWidget::close);
  quit->setShortcut(QKeySequence::Quit);
  FillRecentMenu();
}

void TFormMain::FillRecentMenu() {
  MenuRecentProjects->clear();
  const std::string open = IsProjectOpen() ? FAppData->FProject->FDir : std::string();
  int number = 0;
  for (const std::string& dir : FAppData->FConfig->RecentProjectDirs) {
    const QString path = QStr(dir);
    const bool exists = TAppProject::IsProjectDir(dir);
    QString name = QDir(path).dirName();
    // Ampersands are doubled so Qt does not read them as mnemonics, and the leading "&N" makes the
    // number the accelerator. For example, directory "/src/a&b" as entry 1 shows "&1 a&&b
    // /src/a&&b".
    name.replace('&', "&&");
    QString text = QString("&%1 %2    %3").arg(++number).arg(name, QString(path).replace('&', "&&"));
    if (!exists) text += " (no longer there)";
    QAction* action = MenuRecentProjects->addAction(text, this, [this, dir] { OpenProject(dir); });
    action->setData(path);
    // Disabled when the directory is no longer a project or is the project already open.
    action->setEnabled(exists && dir != open);
    action->setToolTip(path);
  }
  // With no recent directories, a single disabled placeholder keeps the submenu from being empty.
  if (number == 0) MenuRecentProjects->addAction("(none yet)")->setEnabled(false);
}

QWidget* TFormMain::CreateStartCard() {
  auto* card = new QWidget(CardPanel);
  card->setObjectName("CardManuel");
  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(16, 16, 16, 16);

  auto* project = new QGroupBox(" Project ", card);
  auto* projectLayout = new QHBoxLayout(project);
  ButtonCreateProject = new QPushButton("Create Project", project);
  ButtonCreateProject->setObjectName("ButtonCreateProject");
  ButtonOpenProject = new QPushButton("Open Project", project);
  ButtonOpenProject->setObjectName("ButtonOpenProject");
  ButtonReopenLastProject = new QPushButton("Reopen last Project", project);
  ButtonReopenLastProject->setObjectName("ButtonReopenLastProject");
  projectLayout->addWidget(ButtonCreateProject);
  projectLayout->addWidget(ButtonOpenProject);
  projectLayout->addWidget(ButtonReopenLastProject);
  // Which project "Reopen last Project" opens.
  LabelLastProject = new QLabel(project);
  LabelLastProject->setObjectName("LabelLastProject");
  // Plain text, so a directory name shows exactly as it is.
  LabelLastProject->setTextFormat(Qt::PlainText);
  projectLayout->addWidget(LabelLastProject);
  projectLayout->addStretch();
  layout->addWidget(project);

  auto* start = new QGroupBox("Start ", card);
  auto* startLayout = new QVBoxLayout(start);
  for (const char* line : {"A private database server starts by itself: there is nothing to install. To use a "
                           "MySQL or MariaDB server of your own, click button [Setup] and set its connection data",
                           "Create a Project - click buttom [Create Project] and select the root folder of the project",
                           "Then click button [Create Snapshot] to read the project's PHP files into the database; "
                           "[Validate Snapshot] checks them against the code rules and the project structure"}) {
    auto* label = new QLabel(line, start);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    startLayout->addWidget(label);
  }
  layout->addWidget(start);
  layout->addStretch();
  return card;
}

bool TFormMain::IsStartCardShown() const { return CardPanel->currentWidget() == StartCard; }

bool TFormMain::event(QEvent* e) {
  // Only while the start card shows, so the configuration is never reloaded with a project open.
  if (e->type() == QEvent::WindowActivate && IsStartCardShown()) ConfigTimer->start();
  return QMainWindow::event(e);
}

void TFormMain::ConfigTimerTimeout() {
  // Stopped as well when called directly (from CloseProject), so no pending shot repeats the
  // reload.
  ConfigTimer->stop();
  // Reading the configuration hands its settings to the database object, which closes the
  // connection: never while a project is open (a table load may be using it on a worker).
  if (!IsStartCardShown()) return;
  const std::string error = FAppData->FConfig->Load();
  // A config.ini that exists but cannot be read is told once; the defaults stay in use.
  if (!error.empty() && !FConfigErrorShown) {
    FConfigErrorShown = true;
    ShowMessage("Can't read the configuration", QStr(error));
  }
  const QString dir = QStr(FAppData->FConfig->FLastOpenedProjectDir);
  const bool exists = !dir.isEmpty() && QFileInfo(dir).isDir();
  ButtonReopenLastProject->setEnabled(exists);
  ButtonReopenLastProject->setToolTip(dir);
  // Empty when there is no last project, the path when it exists, otherwise the path with a note.
  LabelLastProject->setText(dir.isEmpty() ? QString() : exists ? dir : dir + " (no longer there)");
}

void TFormMain::SetProjectButtonsEnabled(bool enabled) {
  ButtonCreateProject->setEnabled(enabled);
  ButtonOpenProject->setEnabled(enabled);
  ButtonReopenLastProject->setEnabled(enabled);
}

void TFormMain::closeEvent(QCloseEvent* e) {
  SaveWorkspace();
  QMainWindow::closeEvent(e);
}

void TFormMain::SaveWorkspace() {
  // Nothing is saved without an open project or with an empty project directory.
  if (!IsProjectOpen() || FAppData->FProject->FDir.empty()) return;
  TWorkspaceLayout workspace;
  // The geometry is stored as base64 text so it fits the string-based layout store.
  workspace.Geometry = saveGeometry().toBase64().toStdString();
  FFormProject->KeepWorkspace(workspace);
  TGridLayoutStore& store = FFormProject->FormProjectData().LayoutStore();
  store.PutWorkspace(FAppData->FProject->FDir, workspace);
  store.Save();
}

void TFormMain::RestoreWorkspace() {
  const std::optional<TWorkspaceLayout> workspace =
      FFormProject->FormProjectData().LayoutStore().FindWorkspace(FAppData->FProject->FDir);
  if (!workspace) return;
  // Geometry is restored only when a non-empty one was stored; with no stored entry at all, the
  // current geometry and workspace stay.
  if (!workspace->Geometry.empty())
    restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(workspace->Geometry)));
  FFormProject->RestoreWorkspace(*workspace);
}

bool TFormMain::CloseProject() {
  if (!IsProjectOpen()) return false;
  // CloseForAnother saves the workspace before closing. ShowStartCard then closes the app-level
  // project and re-enables the buttons, and the reload right after disables "Reopen last Project"
  // again if its directory is gone.
  CloseForAnother();
  ShowStartCard();
  // "Reopen last Project" and the folder beside it as the configuration has them now.
  ConfigTimerTimeout();
  return true;
}

void TFormMain::CloseForAnother() {
  if (!IsProjectOpen()) return;
  SaveWorkspace();
  FFormProject->CloseProject();
}

void TFormMain::CreateProjectClick() {
  FFormSelectDir->SetSelectedDirName("", true);
  if (FFormSelectDir->exec() != QDialog::Accepted) return;
  const std::string dir = FFormSelectDir->GetSelectedDirName();
  if (dir.empty()) return;
  // A directory that already holds a project is refused before any confirmation.
  if (TAppProject::IsProjectDir(dir)) {
    ShowMessage("Selected dir is already a project root, remove '.code' to start again");
    return;
  }
  if (!Confirm("Create project?", "Create project with root dir \"" + QStr(dir) + "\"")) return;
  // The current project is closed only after confirmation; when creation fails, the start card
  // comes back with the error.
  CloseForAnother();
  const TProjectOpResult result = CreateProject(*FAppData, dir);
  if (!result.Ok()) {
    ShowStartCard();
    ShowMessage(QStr(result.Error), QStr(result.Info));
    return;
  }
  ShowWorkspace();
}

void TFormMain::OpenProjectClick() {
  FFormSelectDir->SetSelectedDirName("", false);
  if (FFormSelectDir->exec() != QDialog::Accepted) return;
  const std::string dir = FFormSelectDir->GetSelectedDirName();
  // A directory that is not a project is ignored without a message.
  if (!dir.empty() && TAppProject::IsProjectDir(dir)) OpenProject(dir);
}

void TFormMain::ReopenLastProjectClick() { OpenProject(FAppData->FConfig->FLastOpenedProjectDir); }

bool TFormMain::OpenProject(const std::string& dir) {
  // The project already open is left as it is and counts as success.
  if (IsProjectOpen() && dir == FAppData->FProject->FDir) return true;
  CloseForAnother();
  // On failure ShowStartCard re-enables the buttons; on success they stay disabled on the hidden
  // start card until it shows again.
  SetProjectButtonsEnabled(false);
  const TProjectOpResult result = vintrel::OpenProject(*FAppData, dir);
  if (!result.Ok()) {
    ShowStartCard();
    ShowMessage(QStr(result.Error), QStr(result.Info));
    return false;
  }
  ShowWorkspace();
  // Restoring comes after ShowWorkspace, so SetProject has already run on the workspace.
  RestoreWorkspace();
  return true;
}

void TFormMain::ShowWorkspace() {
  // A pending configuration reload is stopped before the project card shows.
  ConfigTimer->stop();
  FFormProject->SetProject();
  CardPanel->setCurrentWidget(CardProject);
  StatusPanel->setText(QStr(FAppData->FProject->GetDataBaseName()));
  ActionCloseProject->setEnabled(true);
}

void TFormMain::ShowStartCard() {
  // The app-level close runs only when a project directory is set.
  if (!FAppData->FProject->FDir.empty()) vintrel::CloseProject(*FAppData);
  CardPanel->setCurrentWidget(StartCard);
  StatusPanel->clear();
  ActionCloseProject->setEnabled(false);
  SetProjectButtonsEnabled(true);
}

void TFormMain::OpenLink(const QString& address) {
  // Reports the address when there is no opener or the opener fails.
  if (!OpenUrl || !OpenUrl(QUrl(address))) MessageBox(this, "Kon de link niet openen: " + address);
}

}  // namespace vintrel::gui
