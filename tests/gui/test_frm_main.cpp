// The main window: start-up with and without config.ini, the start card, links, and the
// create / open / reopen flows with their messages (on the private test server).
#include <unistd.h>

#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

#include "GuiTestMain.h"
#include "GuiTestSupport.h"
#include "app/AppConfig.h"
#include "app/AppData.h"
#include "app/AppProjects.h"
#include "app/AppTestServer.h"
#include "gui/app/FrmHelp.h"
#include "gui/app/FrmMain.h"
#include "gui/app/FrmProject.h"
#include "gui/app/FrmSelectDir.h"
#include "gui/browse/FrmFilter.h"
#include "gui/browse/FrmProjectData.h"
#include "gui/browse/RecordTableModel.h"
#include "gui/snapshot/FrmCodeDataLoader.h"
#include "util/RecordTable.h"
#include "db/DataBase.h"

using namespace vintrel;
using namespace vintrel::gui;
using vintrel::gui::test::TDialogRecorder;

namespace {

// Chooses `dir` in the directory chooser as soon as it is shown; `pressSelect` false
// closes it with OK even when "Select" is disabled (the main window's own check then counts).
void ChooseDirWhenShown(TFormMain& w, const QString& dir, bool pressSelect = true) {
  // The zero-delay timer fires inside the chooser's modal loop once the click handler shows it:
  // with `pressSelect` it clicks Select, or rejects as Cancel would when Select is disabled;
  // without it, it accepts and skips the chooser's own check.
  QTimer::singleShot(0, &w, [&w, dir, pressSelect] {
    TFormSelectDir& d = w.FormSelectDir();
    d.SetDir(StdStr(dir));
    if (pressSelect && d.ButtonSelect->isEnabled())
      d.ButtonSelect->click();
    else if (pressSelect)
      d.reject();
    else
      d.accept();
  });
}

// The entries of "Recent Projects" as folder and whether it can be chosen.
QList<QPair<QString, bool>> RecentEntries(TFormMain& w) {
  // The menu is filled on demand, so it is rebuilt before its actions are read.
  w.FillRecentMenu();
  QList<QPair<QString, bool>> entries;
  // Each action carries its folder in data(); the "(none yet)" entry has empty data and is
  // disabled.
  for (QAction* action : w.MenuRecentProjects->actions())
    entries << qMakePair(action->data().toString(), action->isEnabled());
  return entries;
}

// Returns nullptr when the folder is not listed; the callers use the result directly, so they pass
// only listed folders.
QAction* RecentAction(TFormMain& w, const QString& dir) {
  w.FillRecentMenu();
  for (QAction* action : w.MenuRecentProjects->actions())
    if (action->data().toString() == dir) return action;
  return nullptr;
}

// The table loader of a main window without its pauses.
void FastLoader(TFormMain& w) {
  // 5 ms instead of the loader's usual pauses keeps reopening a project with tables quick.
  w.FormProject().FormCodeDataLoader().StartDelayMs = 5;
  w.FormProject().FormCodeDataLoader().CloseDelayMs = 5;
}

QStringList LabelTexts(QWidget* w) {
  QStringList texts;
  // findChildren searches all descendants, so labels inside group boxes are collected too.
  for (QLabel* l : w->findChildren<QLabel*>()) texts << l->text();
  return texts;
}

}  // namespace

// Each slot builds its own TFormMain on a config path in a temporary directory; the tests that
// need a database use the private test server through TTestConfigDir.
class TestFrmMain : public QObject {
  Q_OBJECT
 private slots:
  void startsWithoutConfig() {
    QTemporaryDir tmp;
    TFormMain w(StdStr(tmp.filePath("config.ini")));
    QCOMPARE(w.windowTitle(), "Vintrel - " + QStr(w.AppData().FVersion));
    QVERIFY(w.windowTitle().startsWith("Vintrel - "));
    QVERIFY(w.IsStartCardShown());
    QVERIFY(!w.ButtonReopenLastProject->isEnabled());
    // The timer's handler is called directly instead of waiting for it; a missing config.ini still
    // leaves Reopen disabled.
    w.ConfigTimerTimeout();
    QVERIFY(!w.ButtonReopenLastProject->isEnabled());
    QCOMPARE(w.AppData().FConfig->FDatabase.Host, std::string());
    // Without a file the port is 3306 and the host is empty, the same value that selects the
    // private server in the setup dialog.
    QCOMPARE(w.AppData().FConfig->FDatabase.Port, 3306);
    QCOMPARE(w.AppData().FDataBase->Config().Host, std::string());
    QVERIFY(w.AppData().FDataBase->Config().Password.empty());
  }

  // The configuration is read 100 ms after an activation; "Reopen last Project" follows
  // whether its directory exists.
  void reopenFollowsLastDirectory() {
    QTemporaryDir tmp;
    QDir(tmp.path()).mkdir("project");
    struct TCase {
      QString LastDir;
      bool Enabled;
      QString Shown;  // beside the button: which project it opens
    } cases[] = {{tmp.filePath("project"), true, tmp.filePath("project")},
                 {tmp.filePath("deleted"), false, tmp.filePath("deleted") + " (no longer there)"},
                 {"", false, ""}};
    // Every case gets its own config.ini and window, so no state carries over between cases.
    for (const TCase& c : cases) {
      const QString config = vintrel::gui::test::UnreachableConfig(tmp.path(), c.LastDir);
      TFormMain w(StdStr(config));
      w.show();
      w.activateWindow();
      // The read is started by activation, so the window must really become active.
      QVERIFY(QTest::qWaitForWindowActive(&w));
      // The read hands the stored connection to the database object.
      QTRY_COMPARE_WITH_TIMEOUT(w.AppData().FDataBase->Config().Port, 1, 2000);
      // The stored folder is read back even when it no longer exists; only the button and the
      // label show that.
      QCOMPARE(QStr(w.AppData().FConfig->FLastOpenedProjectDir), c.LastDir);
      QCOMPARE(w.ButtonReopenLastProject->isEnabled(), c.Enabled);
      QCOMPARE(w.LabelLastProject->text(), c.Shown);
    }
  }

  void unreadableConfigIsToldOnce() {
    QTemporaryDir tmp;
    QDir(tmp.path()).mkdir("config.ini");  // a directory where the file should be
    TFormMain w(StdStr(tmp.filePath("config.ini")));
    TDialogRecorder dialogs;
    // Two reads of the unreadable path still produce a single message.
    w.ConfigTimerTimeout();
    w.ConfigTimerTimeout();
    QCOMPARE(dialogs.Messages, QStringList{"Can't read the configuration"});
    QVERIFY(!dialogs.Infos.value(0).isEmpty());
    QVERIFY(w.IsStartCardShown());
    QVERIFY(!w.ButtonReopenLastProject->isEnabled());
  }

  void startCardTexts() {
    QTemporaryDir tmp;
    TFormMain w(StdStr(tmp.filePath("config.ini")));
    QStringList groups;
    for (QGroupBox* g : w.StartCard->findChildren<QGroupBox*>()) groups << g->title();
    // The group titles keep their spaces exactly as written.
    QCOMPARE(groups, QStringList({" Project ", "Start "}));
    QCOMPARE(w.ButtonCreateProject->text(), "Create Project");
    QCOMPARE(w.ButtonOpenProject->text(), "Open Project");
    QCOMPARE(w.ButtonReopenLastProject->text(), "Reopen last Project");
    QCOMPARE(w.ButtonSetup->text(), "Setup");
    const QStringList texts = LabelTexts(w.StartCard);
    // The program runs its own server, and the buttons are named as they are.
    for (const char* line :
         {"A private database server starts by itself: there is nothing to install. To use a MySQL or MariaDB server "
          "of "
          "your own, click button [Setup] and set its connection data",
          "Create a Project - click buttom [Create Project] and select the root folder of the project",
          "Then click button [Create Snapshot] to read the project's PHP files into the database; [Validate Snapshot] "
          "checks them against the code rules and the project structure"})
      QVERIFY2(texts.contains(line), line);
    // No label may still mention an import step or installing MySQL.
    for (const QString& text : texts)
      QVERIFY2(!text.contains("Import") && !text.contains("install MySQL"), qPrintable(text));
  }

  void f1ShowsHelpOfTheFocusedControl() {
    QTemporaryDir tmp;
    TFormMain w(StdStr(tmp.filePath("config.ini")));
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.ButtonCreateProject->setFocus();
    // Over a control with a text of its own, the pointer decides; elsewhere the focus does.
    QCursor::setPos(w.ButtonOpenProject->mapToGlobal(w.ButtonOpenProject->rect().center()));
    QTest::keyClick(w.ButtonCreateProject, Qt::Key_F1);
    QTRY_VERIFY(FormHelp().isVisible());
    QCOMPARE(FormHelp().LabelTopic->text(), "Open Project");
    FormHelp().hide();
    // Over the website label, which has no topic of its own, F1 falls back to the focused "Create
    // Project".
    QCursor::setPos(w.LabelWebSite->mapToGlobal(w.LabelWebSite->rect().center()));
    QTest::keyClick(w.ButtonCreateProject, Qt::Key_F1);
    QTRY_VERIFY(FormHelp().isVisible());
    QCOMPARE(FormHelp().LabelTopic->text(), "Create Project");
    // The control's text, then the README's section of the window.
    const QString shown = FormHelp().TextHelp->toPlainText();
    // Only the first 40 characters are compared, enough to show that the control's text comes
    // first.
    QVERIFY2(shown.startsWith(TFormHelp::HelpText("ButtonCreateProject").left(40)), qPrintable(shown));
    QVERIFY2(shown.contains("Start card, projects and setup") && shown.contains("Recent Projects"), qPrintable(shown));
    // The README section is shown without its image reference.
    QVERIFY2(!shown.contains("docs/gui-start-card.png"), qPrintable(shown));
    FormHelp().hide();
  }

  void failedLinkShowsAddress() {
    QTemporaryDir tmp;
    TFormMain w(StdStr(tmp.filePath("config.ini")));
    TDialogRecorder dialogs;
    QList<QUrl> opened;
    // OpenUrl can be replaced, so no browser is started; returning false reports a failure.
    w.OpenUrl = [&opened](const QUrl& url) {
      opened << url;
      return false;
    };
    // Emitting the signal directly acts like a click on the link.
    emit w.LabelWebSite->linkActivated(kProductWebSite);
    QCOMPARE(opened, QList<QUrl>{QUrl(kProductWebSite)});
    QCOMPARE(dialogs.MessageBoxes, QStringList{QString("Kon de link niet openen: ") + kProductWebSite});
    w.OpenUrl = [](const QUrl&) { return true; };
    w.OpenLink(kProductWebSite);
    // A link that opens adds no message box.
    QCOMPARE(dialogs.MessageBoxes.size(), 1);
  }

  void unreachableServerKeepsStartCard() {
    QTemporaryDir tmp;
    QDir(tmp.path()).mkpath("shop/.code");
    TFormMain w(StdStr(vintrel::gui::test::UnreachableConfig(tmp.path())));
    w.ConfigTimerTimeout();
    TDialogRecorder dialogs;
    // The folder already holds ".code", so only the connection can fail here.
    QVERIFY(!w.OpenProject(StdStr(tmp.filePath("shop"))));
    QCOMPARE(dialogs.Messages, QStringList{"Can't connect to server"});
    QVERIFY(!dialogs.Infos.value(0).isEmpty());
    QVERIFY(w.IsStartCardShown());
    QVERIFY(w.ButtonCreateProject->isEnabled());
    QVERIFY(w.ButtonOpenProject->isEnabled());
    // After the failure all three start buttons stay usable.
    QVERIFY(w.ButtonReopenLastProject->isEnabled());

    // Creating fails the same way and leaves no project behind the message.
    QDir(tmp.path()).mkdir("fresh");
    // ConfirmAnswer is left as it is, so the "Create project?" question is answered yes and the
    // connection is then tried.
    ChooseDirWhenShown(w, tmp.filePath("fresh"));
    w.CreateProjectClick();
    QCOMPARE(dialogs.Questions, QStringList{"Create project?"});
    QCOMPARE(dialogs.Messages.last(), "Can't connect to server");
    QVERIFY(w.IsStartCardShown());
  }

  void createRefusals() {
    QTemporaryDir tmp;
    QDir(tmp.path()).mkpath("done/.code");
    QDir(tmp.path()).mkdir("fresh");
    TFormMain w(StdStr(vintrel::gui::test::UnreachableConfig(tmp.path())));
    TDialogRecorder dialogs;

    // A project root cannot be chosen; the main window refuses it as well.
    ChooseDirWhenShown(w, tmp.filePath("done"), false);
    w.CreateProjectClick();
    QCOMPARE(dialogs.Messages, QStringList{"Selected dir is already a project root, remove '.code' to start again"});
    QVERIFY(dialogs.Questions.isEmpty());

    // "No" to the question changes nothing.
    dialogs.ConfirmAnswer = false;
    ChooseDirWhenShown(w, tmp.filePath("fresh"));
    w.CreateProjectClick();
    QCOMPARE(dialogs.Questions, QStringList{"Create project?"});
    QCOMPARE(dialogs.QuestionInfos, QStringList{"Create project with root dir \"" + tmp.filePath("fresh") + "\""});
    QVERIFY(!QFileInfo(tmp.filePath("fresh/.code")).exists());
    // The refused root gave the only message; answering No adds none.
    QCOMPARE(dialogs.Messages.size(), 1);

    // Cancel in the chooser asks nothing.
    QTimer::singleShot(0, &w, [&w] { w.FormSelectDir().ButtonCancel->click(); });
    w.CreateProjectClick();
    // Cancelling the chooser adds no question.
    QCOMPARE(dialogs.Questions.size(), 1);
  }

  void readonlyDirIsRefused() {
    // Without this skip, root could write into the directory and the create would not be refused.
    if (geteuid() == 0) QSKIP("root can write to a read-only directory");
    QTemporaryDir tmp;
    const QString dir = tmp.filePath("locked");
    QDir(tmp.path()).mkdir("locked");
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner);
    TFormMain w(StdStr(vintrel::gui::test::UnreachableConfig(tmp.path())));
    TDialogRecorder dialogs;
    ChooseDirWhenShown(w, dir);
    w.CreateProjectClick();
    // Write permission is restored before the check, so the temporary directory can still be
    // removed if the comparison fails.
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(dialogs.Messages, QStringList{"Selected dir is readonly"});
  }

  // Create, then open again in a new window with "Reopen last Project" (private test server).
  void createAndReopenProject() {
    vintrel::test::TTestConfigDir cfg;
    QVERIFY(cfg.Valid());
    QTemporaryDir tmp;
    QDir(tmp.path()).mkdir("shop");
    const QString dir = tmp.filePath("shop");
    std::string dataBaseName;
    {
      TFormMain w(cfg.ConfigFile());
      w.ConfigTimerTimeout();
      TDialogRecorder dialogs;
      ChooseDirWhenShown(w, dir);
      w.CreateProjectClick();
      QVERIFY2(dialogs.Messages.isEmpty(), qPrintable(dialogs.Messages.join("; ") + dialogs.Infos.join("; ")));
      QVERIFY(!w.IsStartCardShown());
      QVERIFY(QFileInfo(dir + "/.code/project.xml").isFile());
      dataBaseName = w.AppData().FProject->GetDataBaseName();
      // The project's database name starts with "vnt-" and is shown in the status panel.
      QVERIFY(QStr(dataBaseName).startsWith("vnt-"));
      QCOMPARE(w.StatusPanel->text(), QStr(dataBaseName));
      QCOMPARE(w.FormProject().LabelProject->text(), QString("Project: shop"));
      QVERIFY(w.FormProject().SummaryHtml().contains("No data found, click on button \"Create Snapshot\""));
    }
    TFormMain w(cfg.ConfigFile());
    // The read picks up the folder the first window left as last opened, which enables Reopen.
    w.ConfigTimerTimeout();
    QVERIFY(w.ButtonReopenLastProject->isEnabled());
    TDialogRecorder dialogs;
    w.ButtonReopenLastProject->click();
    QVERIFY(dialogs.Messages.isEmpty());
    QVERIFY(!w.IsStartCardShown());
    QCOMPARE(w.StatusPanel->text(), QStr(dataBaseName));

    // "Open Project" offers only project roots: the chooser's "Select" decides.
    TFormMain other(cfg.ConfigFile());
    ChooseDirWhenShown(other, dir);
    // A window that never read its config can still open the project through the chooser.
    other.OpenProjectClick();
    QVERIFY(!other.IsStartCardShown());
  }

  void projectMenuCreatesSwitchesAndCloses() {
    vintrel::test::TTestConfigDir cfg;
    QVERIFY(cfg.Valid());
    QTemporaryDir tmp;
    QDir(tmp.path()).mkdir("shop");
    QDir(tmp.path()).mkdir("blog");
    const QString shop = tmp.filePath("shop"), blog = tmp.filePath("blog");
    TFormMain w(cfg.ConfigFile());
    w.ConfigTimerTimeout();
    TDialogRecorder dialogs;
    QVERIFY(!w.ActionCloseProject->isEnabled());
    QCOMPARE(RecentEntries(w), (QList<QPair<QString, bool>>{{QString(), false}}));  // "(none yet)"

    ChooseDirWhenShown(w, shop);
    w.ActionCreateProject->trigger();
    // The Create action from the menu goes through the same flow as the start-card button.
    QCOMPARE(w.FormProject().LabelProject->text(), QString("Project: shop"));
    const QString shopDataBase = w.StatusPanel->text();
    // Another project while one is open: the open one goes first.
    ChooseDirWhenShown(w, blog);
    w.ActionCreateProject->trigger();
    QVERIFY2(dialogs.Messages.isEmpty(), qPrintable(dialogs.Messages.join("; ")));
    QCOMPARE(w.FormProject().LabelProject->text(), QString("Project: blog"));
    // Each project gets its own database, so the status panel changes.
    QVERIFY(w.StatusPanel->text() != shopDataBase);
    // Newest first; the open one is not offered again.
    QCOMPARE(RecentEntries(w), (QList<QPair<QString, bool>>{{blog, false}, {shop, true}}));

    // Choosing a recent entry switches projects without a question or a message.
    RecentAction(w, shop)->trigger();
    QCOMPARE(w.FormProject().LabelProject->text(), QString("Project: shop"));
    // A configuration read that comes late (an activation just before the open) leaves the
    // open project's connection alone: a table load may be using it.
    QVERIFY(w.AppData().FDataBase->Connected());
    // A config read while a project is open must not drop the connection.
    w.ConfigTimerTimeout();
    QVERIFY(w.AppData().FDataBase->Connected());
    QCOMPARE(w.StatusPanel->text(), shopDataBase);
    QCOMPARE(w.AppData().FConfig->FLastOpenedProjectDir, StdStr(shop));
    QCOMPARE(RecentEntries(w), (QList<QPair<QString, bool>>{{shop, false}, {blog, true}}));

    QVERIFY(w.ActionCloseProject->isEnabled());
    w.ActionCloseProject->trigger();
    QVERIFY(w.IsStartCardShown());
    QVERIFY(!w.ActionCloseProject->isEnabled());
    QCOMPARE(w.AppData().FProject->FDir, std::string());
    QCOMPARE(w.StatusPanel->text(), QString());
    QCOMPARE(w.LabelLastProject->text(), shop);
    QVERIFY(w.ButtonReopenLastProject->isEnabled());
    // With nothing open, CloseProject returns false.
    QVERIFY(!w.CloseProject());  // nothing open

    // A folder that is gone stays in the list, but can't be chosen.
    QVERIFY(QDir(blog).removeRecursively());
    // The deleted folder moves behind shop, stays in the list and can no longer be chosen.
    QCOMPARE(RecentEntries(w), (QList<QPair<QString, bool>>{{shop, true}, {blog, false}}));
    QVERIFY(RecentAction(w, blog)->text().endsWith("(no longer there)"));
    QVERIFY(dialogs.Messages.isEmpty());
  }

  void workspaceSurvivesARestart() {
    vintrel::test::TTestConfigDir cfg;
    QVERIFY(cfg.Valid());
    QTemporaryDir tmp;
    const QString dir = tmp.filePath("shop");
    QDir(tmp.path()).mkpath("shop");
    // Four one-class files; only Shelf has no "a" in its name, so the filter below keeps three.
    for (const char* name : {"Alpha", "Beta", "Gamma", "Shelf"}) {
      QFile file(dir + "/" + name + ".php");
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(QString("<?php\nclass %1 {\n  public function run() {}\n}\n").arg(name).toUtf8());
    }
    {
      TAppData app(cfg.ConfigFile());
      app.FConfig->Load();
      // The helper creates the project and its snapshot without a window; `app` is gone before the
      // first window starts.
      const std::string error = vintrel::gui::test::CreateProjectWithSnapshot(app, dir);
      QVERIFY2(error.empty(), error.c_str());
    }
    const QSize size(1234, 777);
    {
      TFormMain w(cfg.ConfigFile());
      // Opening the project loads tables, so the loader's pauses are cut short.
      FastLoader(w);
      w.show();
      QVERIFY(QTest::qWaitForWindowExposed(&w));
      QVERIFY(w.OpenProject(StdStr(dir)));
      w.resize(size);
      TFormProject& project = w.FormProject();
      project.PageControl->setCurrentWidget(project.TabData);
      TFormProjectData& data = project.FormProjectData();
      data.ShowTab("Class");
      auto* name = qobject_cast<QLineEdit*>(data.FormFilter().Control("EditClass__name"));
      QVERIFY(name != nullptr);
      name->setText("a");  // Alpha, Beta, Gamma; not Shelf
      data.FormFilter().HandleFilter();
      TDBGridView* grid = data.GridView("Class");
      QCOMPARE(grid->model()->rowCount(), 3);
      // By the existing comment, the first click on column 0 sorts by name, descending.
      grid->TitleClick(0);  // by name, descending
      QCOMPARE(grid->model()->index(0, 0).data().toString(), QString("Gamma"));
      // The grid's sort is stored explicitly before the window closes.
      grid->SaveLayout();
      // Closing the window also keeps the size, the tab, the filter and the active item, as the
      // second window checks.
      w.close();
    }
    TFormMain w(cfg.ConfigFile());
    FastLoader(w);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The read sets the last-opened folder, which Reopen needs.
    w.ConfigTimerTimeout();
    TDialogRecorder dialogs;
    w.ButtonReopenLastProject->click();
    QVERIFY2(dialogs.Messages.isEmpty(), qPrintable(dialogs.Messages.join("; ")));
    TFormProject& project = w.FormProject();
    QCOMPARE(project.PageControl->currentWidget(), project.TabData);
    TFormProjectData& data = project.FormProjectData();
    QCOMPARE(data.ActiveItem(), std::string("Class"));
    auto* name = qobject_cast<QLineEdit*>(data.FormFilter().Control("EditClass__name"));
    QCOMPARE(name->text(), QString("a"));
    TDBGridView* grid = data.GridView("Class");
    QCOMPARE(grid->model()->rowCount(), 3);
    // Both the grid's own sort state and the header's indicator must show column 0, descending.
    QCOMPARE(grid->Grid().SortColumn(), 0);
    QVERIFY(grid->Grid().Descending());
    QCOMPARE(grid->horizontalHeader()->sortIndicatorSection(), 0);
    QStringList names;
    for (int row = 0; row < grid->model()->rowCount(); ++row) names << grid->model()->index(row, 0).data().toString();
    QCOMPARE(names, (QStringList{"Gamma", "Beta", "Alpha"}));
    // The restored window has the size set before the restart.
    QCOMPARE(w.size(), size);
  }
};

// Registers the class as the test binary of that name.
VINTREL_GUI_TEST(TestFrmMain, "test_frm_main")
#include "test_frm_main.moc"
