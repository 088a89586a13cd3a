// The import window (states, progress, stop, results) and the project workspace over a real
// snapshot on the private test server: tabs, buttons, loader window, summary page.
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QtTest>
#include <memory>

#include "GuiTestMain.h"
#include "GuiTestSupport.h"
#include "app/AppConfig.h"
#include "app/AppData.h"
#include "app/AppProjectOps.h"
#include "app/AppProjects.h"
#include "app/AppSnapshotSettings.h"
#include "app/AppTestServer.h"
#include "gui/app/FrmEditProject.h"
#include "gui/app/FrmProject.h"
#include "snapshot/CodeDbData.h"
#include "db/DataBase.h"
#include "gui/snapshot/FrmCodeDataLoader.h"
#include "gui/snapshot/FrmPHPCodeImportMain.h"
#include "snapshot/SnapshotImport.h"
#include "browse/SummaryHtmlBuilder.h"

using namespace vintrel;
using namespace vintrel::gui;
using vintrel::gui::test::TDialogRecorder;
using vintrel::gui::test::WriteFile;

namespace {

/// "Close" once a run has ended and the window stayed open for its files with errors; whether
/// it stayed is noted in `stayedOpen` when given.
void CloseWhenRunEnds(TFormPHPCodeImportMain& form, bool* stayedOpen = nullptr) {
  // The form is the connection's context, so the lambda is dropped with the window and never runs
  // on a destroyed form. When the window has already closed on its own at the end of the run,
  // nothing is clicked.
  QObject::connect(&form, &TFormPHPCodeImportMain::RunEnded, &form, [&form, stayedOpen] {
    // Visibility is noted before the click, because clicking "Close" hides the window.
    if (stayedOpen != nullptr) *stayedOpen = form.isVisible();
    if (form.isVisible()) form.ButtonClose->click();
  });
}

}  // namespace

// QtTest runs the private slots in the order they are declared, and they share one project in FDir
// and its database. The slots after importRunsToTheEnd rely on the snapshot it stores and on the
// changes each earlier slot leaves behind.
class TestFrmProject : public QObject {
  Q_OBJECT

  std::unique_ptr<vintrel::test::TTestConfigDir> FConfig;
  // Holds the shop folder and the folder copied from it. The directory and its files are removed
  // when this object is destroyed.
  std::unique_ptr<QTemporaryDir> FTemp;
  // The application state whose open project (FProject) and database connection every slot uses.
  // It is built after the config directory, so it loads the test configuration.
  std::unique_ptr<TAppData> FApp;
  // Path of the shop project. Its files are written in initTestCase and changed by later slots
  // (Cart.php, Extra.php, gen/).
  QString FDir;

  // First value of the first row, or "(none)" when the query gives no row or no column. A missing
  // row therefore never equals a number string such as "1".
  std::string Scalar(const std::string& sql) {
    const auto rows = FApp->FDataBase->QueryRows(sql);
    return rows.empty() || rows[0].Values.empty() ? std::string("(none)") : rows[0].Values[0];
  }
  // Backquoted, database-qualified table name. For "file" it gives "`<project database>`.file", so
  // queries reach the project's tables whatever database the connection has selected.
  std::string Table(const char* name) { return "`" + FApp->FProject->GetDataBaseName() + "`." + name; }
  // With visibleOnly false it lists every tab, hidden ones included, so the test can tell the tabs
  // that exist from those that are shown.
  QStringList TabTexts(const TFormProject& p, bool visibleOnly) {
    QStringList texts;
    for (int i = 0; i < p.PageControl->count(); ++i)
      if (!visibleOnly || p.PageControl->isTabVisible(i)) texts << p.PageControl->tabText(i);
    return texts;
  }

 private slots:
  // Builds the shop project: two valid classes, one class with an unclosed parameter list, and one
  // Markdown file. The project is created with no snapshot, which the first slot checks.
  void initTestCase() {
    FConfig = std::make_unique<vintrel::test::TTestConfigDir>();
    QVERIFY(FConfig->Valid());
    FTemp = std::make_unique<QTemporaryDir>();
    FDir = FTemp->filePath("shop");
    QDir(FTemp->path()).mkpath("shop/lib");
    WriteFile(FDir + "/index.php", "<?php\nclass Shop {\n  public function run() { return new Cart(); }\n}\n");
    WriteFile(FDir + "/lib/Cart.php", "<?php\nclass Cart {\n  public function total() { return 1; }\n}\n");
    // The only file meant to fail analysis. It is the single import error that importRunsToTheEnd
    // counts.
    WriteFile(FDir + "/lib/broken.php", "<?php\nclass Broken {\n    public function f( {\n}\n");
    WriteFile(FDir + "/readme.md", "# Shop\n");
    FApp = std::make_unique<TAppData>(FConfig->ConfigFile());
    FApp->FConfig->Load();
    // Creates the project without taking a snapshot. Error and Info together make the failure
    // message.
    const TProjectOpResult created = CreateProject(*FApp, StdStr(FDir));
    QVERIFY2(created.Ok(), (created.Error + " " + created.Info).c_str());
  }
  void cleanupTestCase() {
    FApp.reset();
    FConfig.reset();
  }

  // Runs before any import, so the workspace shows the state of a project that has no snapshot.
  void workspaceWithoutSnapshot() {
    TFormProject p(nullptr, *FApp);
    QCOMPARE(TabTexts(p, false), QStringList({"Summary", "Data", "Project node structure", "Node Structure Config",
                                              "Code Rules", "Validation Result"}));
    // Without a snapshot only three tabs are shown, and only "Create Snapshot" can act.
    QVERIFY(p.SetProject());
    QCOMPARE(p.LabelProject->text(), "Project: shop");
    QCOMPARE(TabTexts(p, true), QStringList({"Summary", "Node Structure Config", "Code Rules"}));
    QCOMPARE(p.PageControl->currentIndex(), 0);
    QVERIFY(!p.ButtonValidateSnapshot->isEnabled());
    QVERIFY(!p.ButtonUpdateSnapshot->isEnabled());
    QVERIFY(p.ButtonCreateSnapshot->isEnabled());
    QVERIFY(p.BrowserSummary->toPlainText().startsWith(
        "No data found, click on button \"Create Snapshot\" to read the project's PHP files"));
  }

  // The first snapshot of shop is taken here and kept for the slots that follow.
  void importRunsToTheEnd() {
    TDialogRecorder dialogs;
    TFormPHPCodeImportMain form(nullptr, *FApp);
    QCOMPARE(form.windowTitle(), "shop");
    QVERIFY(form.ButtonStart->isEnabled());
    QVERIFY(!form.ButtonStop->isEnabled());
    QVERIFY(form.ButtonClose->isVisibleTo(&form));

    struct TSeen {
      bool Start = true, Stop = false, Close = true, Active = false, ReadBold = false, FindBold = true,
           StillOpen = false;
      QString Found, FileCount, Time;
      int Calls = 0;
    } seen;
    // Only the first call records the window's state, because Calls++ > 0 returns early from the
    // second call on. Calls still goes up on every call, which the later check of at least five
    // relies on.
    form.OnFileProgressHook = [&form, &seen, &dialogs](int, int) {
      if (seen.Calls++ > 0) return;
      seen.Start = form.ButtonStart->isEnabled();
      seen.Stop = form.ButtonStop->isEnabled();
      seen.Close = form.ButtonClose->isVisibleTo(&form);
      seen.Active = form.IsActive();
      seen.ReadBold = form.GroupRead->font().bold();
      seen.FindBold = form.GroupFind->font().bold();
      seen.Found = form.PanelFind->text();
      seen.FileCount = form.LabelFileCount->text();
      seen.Time = form.LabelTime->text();
      // Escape during a run asks as "Stop" does; answered No, the run goes on.
      dialogs.ConfirmAnswer = false;
      // Escape reaches reject(), which asks the stop question while the run is under way.
      form.reject();
      // Set back so that any later question is answered Yes.
      dialogs.ConfirmAnswer = true;
      seen.StillOpen = form.isVisible();
    };
    vintrel::gui::test::WhenShown(&form, [&form] { form.ButtonStart->click(); });
    bool stayedOpen = false;
    CloseWhenRunEnds(form, &stayedOpen);
    // ShowModal returns once CloseWhenRunEnds has clicked "Close" on the window, which stayed open
    // for the broken file.
    QCOMPARE(form.ShowModal(), int(QDialog::Accepted));
    // The broken file is listed: the window stayed for it, and "Close" ended it with OK.
    QVERIFY(stayedOpen);

    // During the run, Start is disabled, Stop is enabled, Close is hidden and the form reports
    // itself active.
    QVERIFY(!seen.Start && seen.Stop && !seen.Close && seen.Active);
    QVERIFY(seen.ReadBold && !seen.FindBold);
    QVERIFY(seen.StillOpen);
    // The directory lib and four files: five entries, counted as the window always did (minus one).
    QCOMPARE(seen.Found, " File count: 4");
    // The first progress call can come at any point from 0 to 5 of the five entries, so the
    // pattern allows any single digit from 0 to 5.
    QVERIFY2(QRegularExpression("^[0-5] of 5 files and directories$").match(seen.FileCount).hasMatch(),
             qPrintable(seen.FileCount));
    QVERIFY2(seen.Time.startsWith("Elapsed 0:"), qPrintable(seen.Time));
    // Five entries give at least five calls.
    QVERIFY(seen.Calls >= 5);
    // The window keeps the run's end: the bars full, the count and the time it took.
    QCOMPARE(form.ProgressBarFiles->value(), form.ProgressBarFiles->maximum());
    QCOMPARE(form.LabelFileCount->text(), "5 of 5 files and directories");
    QVERIFY2(form.LabelTime->text().startsWith("Took 0:"), qPrintable(form.LabelTime->text()));
    // The only question is the one Escape raised. "Continue?" is not asked because no snapshot
    // existed yet; importAsksBeforeReplacing shows it once one does.
    QCOMPARE(dialogs.Questions, QStringList{"Stop PHP code import?"});
    QCOMPARE(dialogs.Messages, QStringList{"Import ready"});
    QVERIFY2(QRegularExpression("^Time \\d+ seconds$").match(dialogs.Infos.value(0)).hasMatch(),
             qPrintable(dialogs.Infos.value(0)));
    QCOMPARE(form.ErrorFileCount(), 1);
    QCOMPARE(form.LabelErrors->text(), " Number of files with import errors: 1");
    QVERIFY(!form.IsActive());
    QCOMPARE(Scalar("SELECT is_completed FROM " + Table("project")), std::string("1"));
    // The flag is compared as the string '1', the way the query returns it.
    QCOMPARE(Scalar("SELECT COUNT(*) FROM " + Table("file") + " WHERE has_error = '1'"), std::string("1"));
    // A document gets a node but no file row.
    QCOMPARE(Scalar("SELECT COUNT(*) FROM " + Table("file") + " WHERE name LIKE '%.md'"), std::string("0"));
  }

  // Reads the snapshot that importRunsToTheEnd stored.
  void workspaceShowsTheSnapshot() {
    TDialogRecorder dialogs;
    TFormProject p(nullptr, *FApp);
    // Short loader delays keep the test quick. ShownTexts records, in order, the texts the loader
    // window showed.
    p.FormCodeDataLoader().StartDelayMs = 10;
    p.FormCodeDataLoader().CloseDelayMs = 10;
    QVERIFY(p.SetProject());
    // Three datasets are loaded, in the order Node, File, Summary.
    QCOMPARE(p.FormCodeDataLoader().ShownTexts,
             std::vector<std::string>({"loading dataset Node", "loading dataset File", "loading dataset Summary"}));
    // With a snapshot the Data and structure tabs appear; Validation Result stays hidden.
    QCOMPARE(TabTexts(p, true),
             QStringList({"Summary", "Data", "Project node structure", "Node Structure Config", "Code Rules"}));
    QVERIFY(p.ButtonUpdateSnapshot->isEnabled());
    QVERIFY(p.ButtonValidateSnapshot->isEnabled());  // a valid snapshot can be validated
    const QString text = p.BrowserSummary->toPlainText();
    QVERIFY2(text.contains("Directory") && text.contains(FDir), qPrintable(text));
    QVERIFY(text.contains(QStr(FApp->FProject->GetDataBaseName())));
    // The Project cell's tag carries attributes, so only its closing part ">Project</td>" matches.
    QVERIFY(p.SummaryHtml().contains("<td>Project</td>") == false);
    QVERIFY(p.SummaryHtml().contains(">Project</td>"));
    QVERIFY(!FApp->FDataBase->QueryRows("SELECT * FROM " + Table("summary")).empty());

    // "Update Snapshot" opens the import window in update mode (replaced here), then prepares
    // the workspace again.
    int updates = 0;
    // Stands in for the update run. It returns true, as an accepted window would.
    p.RunUpdate = [&updates] {
      ++updates;
      return true;
    };
    p.PageControl->setCurrentIndex(1);
    p.ButtonUpdateSnapshot->click();
    QCOMPARE(updates, 1);
    // After the run, the workspace is prepared again and goes back to the Summary tab, which has
    // index 0.
    QCOMPARE(p.PageControl->currentIndex(), 0);
    // Neither the replaced run nor the refresh shows a message.
    QVERIFY(dialogs.Messages.isEmpty());

    // The edit mode of the rule view switches the buttons.
    p.OnEditModeChanged(true);
    // While the rule view edits, the options button and both snapshot buttons are disabled.
    QVERIFY(!p.ButtonProjectOptions->isEnabled() && !p.ButtonCreateSnapshot->isEnabled() &&
            !p.ButtonUpdateSnapshot->isEnabled());
    p.OnEditModeChanged(false);
    QVERIFY(p.ButtonProjectOptions->isEnabled() && p.ButtonUpdateSnapshot->isEnabled());

    // "Create Snapshot" prepares the workspace again after the import window, whatever its end.
    int runs = 0;
    bool finished = false;
    // Returns `finished`, so the loop below tries both an unfinished and a finished end of the
    // import window.
    p.RunImport = [&runs, &finished] {
      ++runs;
      return finished;
    };
    for (bool end : {false, true}) {
      finished = end;
      p.PageControl->setCurrentIndex(1);
      p.ButtonCreateSnapshot->click();
      QCOMPARE(p.PageControl->currentIndex(), 0);
    }
    QCOMPARE(runs, 2);
  }

  // " lib/ " is stored as "/lib\r\n": trimmed, a leading slash added, the trailing slash dropped
  // and the line ended with CRLF.
  void optionsRefreshVendorMarks() {
    TDialogRecorder dialogs;
    TFormProject p(nullptr, *FApp);
    p.FormCodeDataLoader().StartDelayMs = 10;
    p.FormCodeDataLoader().CloseDelayMs = 10;
    QVERIFY(p.SetProject());
    vintrel::gui::test::WhenShown(&p.FormEditProject(), [&p] {
      TFormEditProject& d = p.FormEditProject();
      d.MemoVendorDirs->setPlainText(" lib/ ");
      d.ButtonSave->click();
    });
    p.ButtonProjectOptions->click();
    QCOMPARE(FApp->FProject->VendorDirs, std::string("/lib\r\n"));
    // lib holds Cart.php and broken.php, so two file rows become vendor files once the options are
    // saved, without a new import.
    QCOMPARE(Scalar("SELECT COUNT(*) FROM " + Table("file") + " WHERE is_vendor = '1'"), std::string("2"));
    // The summary's vendor figure for files follows the new marks.
    QCOMPARE(Scalar("SELECT v_value FROM " + Table("summary") + " WHERE name = 'File'"), std::string("2"));
    QVERIFY(p.SummaryHtml().contains("<td>2</td>"));
  }

  void importAsksBeforeReplacing() {
    TDialogRecorder dialogs;
    // The recorder answers No, so "Continue?" is refused and the run never starts.
    dialogs.ConfirmAnswer = false;
    TFormPHPCodeImportMain form(nullptr, *FApp);
    int progress = 0;
    form.OnFileProgressHook = [&progress](int, int) { ++progress; };
    vintrel::gui::test::WhenShown(&form, [&form] {
      // Start asks "Continue?", which is refused here. The following Close then ends the window
      // with Rejected.
      form.ButtonStart->click();
      form.ButtonClose->click();
    });
    QCOMPARE(form.ShowModal(), int(QDialog::Rejected));
    QCOMPARE(dialogs.Questions, QStringList{"Continue?"});
    QCOMPARE(
        dialogs.QuestionInfos,
        QStringList{"A new snapshot of the project is taken. The present one stays until the new one is complete; a "
                    "stopped or failed run leaves it as it is."});
    // No file was visited, because the run did not begin.
    QCOMPARE(progress, 0);
    QVERIFY(dialogs.Messages.isEmpty());
    // Refusing leaves the stored snapshot complete.
    QCOMPARE(Scalar("SELECT is_completed FROM " + Table("project")), std::string("1"));
  }

  void importStops() {
    TDialogRecorder dialogs;
    const std::string before = Scalar("SELECT t_value FROM " + Table("summary") + " WHERE name = 'File'");
    TFormPHPCodeImportMain form(nullptr, *FApp);
    // Stops at the second progress call. The stop question is answered Yes by the recorder's
    // default, as the "Import stopped" message shows.
    form.OnFileProgressHook = [&form](int index, int) {
      if (index == 1) form.ButtonStop->click();
    };
    vintrel::gui::test::WhenShown(&form, [&form] { form.ButtonStart->click(); });
    QCOMPARE(form.ShowModal(), int(QDialog::Rejected));
    // A snapshot exists now, so "Continue?" comes before the stop question.
    QCOMPARE(dialogs.Questions, QStringList({"Continue?", "Stop PHP code import?"}));
    QCOMPARE(dialogs.QuestionInfos.value(1), "User clicked button \"Stop\".");
    QCOMPARE(dialogs.Messages, QStringList{"Import stopped"});
    // The stop message carries an empty info text.
    QCOMPARE(dialogs.Infos, QStringList{""});
    QVERIFY(form.StopRequested());
    // The stopped run leaves the stored snapshot as it was: complete, with its figures.
    QCOMPARE(Scalar("SELECT is_completed FROM " + Table("project")), std::string("1"));
    QCOMPARE(Scalar("SELECT t_value FROM " + Table("summary") + " WHERE name = 'File'"), before);
  }

  // "Update Snapshot" runs the update through the import window: no question (nothing is
  // cleared), only the changed file analysed again; a stopped update keeps the stored snapshot.
  void updateSnapshotRunsThroughTheImportWindow() {
    TDialogRecorder dialogs;
    TFormProject p(nullptr, *FApp);
    p.FormCodeDataLoader().StartDelayMs = 10;
    p.FormCodeDataLoader().CloseDelayMs = 10;
    QVERIFY(p.SetProject());
    QVERIFY(p.ButtonUpdateSnapshot->isEnabled());
    // Adds the method add() to Cart.php, so a full update adds exactly one method row.
    WriteFile(FDir + "/lib/Cart.php",
              "<?php\nclass Cart {\n  public function total() { return 1; }\n  public function add() {}\n}\n");
    // Counts taken before either update: the methods, and the project's run rows.
    const std::string methods = Scalar("SELECT COUNT(*) FROM " + Table("method"));
    const std::string runs = Scalar("SELECT COUNT(*) FROM " + Table("project"));

    bool stop = true;
    bool updateMode = false;
    p.RunUpdate = [this, &stop, &updateMode] {
      TFormPHPCodeImportMain form(nullptr, *FApp);
      form.SetUpdate(true);
      updateMode = form.IsUpdate();
      form.OnFileProgressHook = [&form, &stop](int index, int) {
        // In the first pass, the update is stopped at its first file.
        if (stop && index == 0) form.ButtonStop->click();
      };
      vintrel::gui::test::WhenShown(&form, [&form] { form.ButtonStart->click(); });
      // The workspace learns from this result whether the run was accepted.
      return form.ShowModal() == QDialog::Accepted;
    };
    p.ButtonUpdateSnapshot->click();
    QVERIFY(updateMode);
    // Update mode asks no "Continue?", only the stop question.
    QCOMPARE(dialogs.Questions, QStringList{"Stop PHP code import?"});
    QCOMPARE(dialogs.Messages, QStringList{"Import stopped"});
    QCOMPARE(Scalar("SELECT COUNT(*) FROM " + Table("method")), methods);
    // A stopped update adds no run row.
    QCOMPARE(Scalar("SELECT COUNT(*) FROM " + Table("project")), runs);
    QCOMPARE(Scalar("SELECT MIN(is_completed) FROM " + Table("project")), std::string("1"));

    dialogs.Questions.clear();
    dialogs.Messages.clear();
    dialogs.Infos.clear();
    // The second pass runs to its end.
    stop = false;
    p.ButtonUpdateSnapshot->click();
    QVERIFY(dialogs.Questions.isEmpty());
    QCOMPARE(dialogs.Messages, QStringList{"Import ready"});
    QVERIFY2(dialogs.Infos.value(0).contains("\nUpdated: 1 new or changed, 0 deleted, "),
             qPrintable(dialogs.Infos.value(0)));
    QCOMPARE(Scalar("SELECT COUNT(*) FROM " + Table("method")), std::to_string(std::stoi(methods) + 1));
    // The newest run row is the update's.
    QCOMPARE(Scalar("SELECT project_id FROM " + Table("project") + " ORDER BY id DESC LIMIT 1"), std::string("update"));
    // Every run row, the update's included, is complete.
    QCOMPARE(Scalar("SELECT MIN(is_completed) FROM " + Table("project")), std::string("1"));
    // The workspace shows the updated snapshot.
    QVERIFY(p.ButtonUpdateSnapshot->isEnabled());
    QVERIFY(p.SummaryHtml().contains(QStr("<td>" + std::to_string(std::stoi(methods) + 1) + "</td>")));
    // ... and when it was updated, beside the full snapshot's date.
    const std::string updated = Scalar("SELECT end_date_time FROM " + Table("project") + " ORDER BY id DESC LIMIT 1");
    QVERIFY2(p.SummaryHtml().contains(QStr("<td>Updated</td><td><b>" + updated + "</b></td>")),
             qPrintable(p.SummaryHtml()));
  }

  void summaryAfterAStoppedImportIsTheStoredOne() {
    TDialogRecorder dialogs;
    TFormProject p(nullptr, *FApp);
    p.FormCodeDataLoader().StartDelayMs = 10;
    p.FormCodeDataLoader().CloseDelayMs = 10;
    QVERIFY(p.SetProject());
    const QString shown = p.BrowserSummary->toPlainText();
    // Meanwhile another snapshot with one file more is stored (as the command line would).
    WriteFile(FDir + "/lib/Extra.php", "<?php\nclass Extra {}\n");
    {
      // The block ends the life of data and the import before the workspace's own run starts.
      TCodeDbData data(TCodeDbContext{*FApp->FDataBase, FApp->FProject->GetDataBaseName(), FApp->FVersion});
      // The settings the window and the command line take from the open project.
      const TSnapshotImportSettings settings = ProjectSnapshotImportSettings(*FApp);
      QCOMPARE(settings.ProjectDir, StdStr(FDir));
      // Stores a newer snapshot that includes Extra.php, outside the workspace.
      QVERIFY(TSnapshotImport(data, settings).Execute().Success);
    }
    const std::string stored = Scalar("SELECT t_value FROM " + Table("summary") + " WHERE name = 'File'");
    // The workspace still shows the page it built before, because it does not reread the tables on
    // its own.
    QVERIFY(p.BrowserSummary->toPlainText() == shown);
    // The import started in the window is stopped: the window then shows the stored figures.
    p.RunImport = [this] {
      TFormPHPCodeImportMain form(nullptr, *FApp);
      form.OnFileProgressHook = [&form](int index, int) {
        if (index == 1) form.ButtonStop->click();
      };
      vintrel::gui::test::WhenShown(&form, [&form] { form.ButtonStart->click(); });
      return form.ShowModal() == QDialog::Accepted;
    };
    p.ButtonCreateSnapshot->click();
    QCOMPARE(dialogs.Messages, QStringList{"Import stopped"});
    const QString after = p.BrowserSummary->toPlainText();
    // After the stopped run the workspace rereads the tables and shows the snapshot stored
    // meanwhile.
    QVERIFY2(after != shown, qPrintable(after));
    TCodeDbData fresh(TCodeDbContext{*FApp->FDataBase, FApp->FProject->GetDataBaseName(), FApp->FVersion});
    QVERIFY(fresh.HasValidDatabase());
    // Loads every column of the stored summary, which the builder below reads.
    LoadDataSet(*FApp->FDataBase, fresh.DataSetSummary(), "", "*");
    // The page is the one the stored tables give (the workspace's font, as it builds it).
    THtmlFont font;
    font.Name = StdStr(QApplication::font().family());
    // The pixel size is used when the font has one; otherwise a negative pixel height comes from
    // the point size. For example, 9 pt at 96 dpi gives -lround(9 * 96 / 72) = -12.
    font.Height = QApplication::font().pixelSize() > 0
                      ? QApplication::font().pixelSize()
                      : -static_cast<int>(std::lround(QApplication::font().pointSizeF() * p.logicalDpiY() / 72.0));
    // The page must equal, character for character, what the builder makes from the stored tables.
    QCOMPARE(p.SummaryHtml(), QStr(TSummaryHtmlBuilder(fresh).Execute(font)));
    QVERIFY(p.SummaryHtml().contains(QStr("<td>" + stored + "</td>")));
  }

  void importTellsTheEntriesNoRowHolds() {
    // A project of its own, with a path longer than its column.
    QTemporaryDir other;
    const QString dir = other.filePath("deep");
    // The entry's path is "/" + 200 + "/" + 90 + ".php", which makes 296 characters, more than the
    // 255 allowed.
    const QString longDir = QString(200, 'd');
    QDir(other.path()).mkpath("deep/" + longDir);
    WriteFile(dir + "/a.php", "<?php\nclass A {}\n");
    WriteFile(dir + "/" + longDir + "/" + QString(90, 'f') + ".php", "<?php\nclass F {}\n");
    // Makes deep the open project. This is why longImportAnswersAndStops opens the shop folder
    // again.
    QVERIFY(CreateProject(*FApp, StdStr(dir)).Ok());
    TDialogRecorder dialogs;
    TFormPHPCodeImportMain form(nullptr, *FApp);
    vintrel::gui::test::WhenShown(&form, [&form] { form.ButtonStart->click(); });
    CloseWhenRunEnds(form);
    QCOMPARE(form.ShowModal(), int(QDialog::Accepted));
    QCOMPARE(dialogs.Messages, QStringList{"Import ready"});
    QVERIFY2(dialogs.Infos.value(0).startsWith("Time "), qPrintable(dialogs.Infos.value(0)));
    // The entry is reported after the time line, with its path relative to the project folder.
    QVERIFY2(dialogs.Infos.value(0).endsWith("\n/" + longDir + "/" + QString(90, 'f') +
                                             ".php: Path longer than 255 characters"),
             qPrintable(dialogs.Infos.value(0)));
    QCOMPARE(form.LabelErrors->text(), " Number of files with import errors: 1");
  }

  // A long import runs on a worker: the window keeps handling its events throughout, and
  // "Stop", pressed while the run is under way, ends it; the stored snapshot stays as it was.
  void longImportAnswersAndStops() {
    // Opens the shop project again, because the previous slot left deep open.
    QVERIFY(OpenProject(*FApp, StdStr(FDir)).Ok());
    const std::string before = Scalar("SELECT t_value FROM " + Table("summary") + " WHERE name = 'File'");
    QDir(FDir).mkpath("gen");
    // 800 generated classes make the run long enough to watch and to stop partway.
    for (int i = 0; i < 800; ++i)
      WriteFile(FDir + "/gen/G" + QString::number(i) + ".php",
                "<?php\nclass G" + QString::number(i) + " {\n  public function f(int $x): int { return $x + " +
                    QString::number(i) + "; }\n}\n");
    TDialogRecorder dialogs;
    TFormPHPCodeImportMain form(nullptr, *FApp);
    int ticks = 0;
    QTimer tick;
    int allTicks = 0;
    // Counts ticks while the run is active. Ticks arrive only if the window's event loop keeps
    // running during the run.
    QObject::connect(&tick, &QTimer::timeout, [&] {
      ++allTicks;
      if (form.IsActive()) ++ticks;
    });
    tick.start(2);
    QTimer stopper;
    QObject::connect(&stopper, &QTimer::timeout, [&] {
      // Stops itself before clicking, so Stop is pressed only once, after 300 files have been
      // handled.
      if (form.IsActive() && form.ProgressBarFiles->value() >= 300) {
        stopper.stop();
        form.ButtonStop->click();
      }
    });
    stopper.start(2);
    vintrel::gui::test::WhenShown(&form, [&form] { form.ButtonStart->click(); });
    QCOMPARE(form.ShowModal(), int(QDialog::Rejected));
    // Removes the generated files, so the shop folder holds its earlier files again.
    QDir(FDir + "/gen").removeRecursively();
    QVERIFY2(ticks > 5, qPrintable(QString::number(ticks) + " of " + QString::number(allTicks) +
                                   " timer ticks while the run went on"));
    QCOMPARE(dialogs.Messages, QStringList{"Import stopped"});
    QVERIFY(form.StopRequested());
    QCOMPARE(Scalar("SELECT is_completed FROM " + Table("project")), std::string("1"));
    QCOMPARE(Scalar("SELECT t_value FROM " + Table("summary") + " WHERE name = 'File'"), before);
  }

  // A copy of the project folder (same database name): "Create Snapshot" and "Validate
  // Snapshot" ask "Use this folder?" first; No leaves the original's snapshot and owner as they
  // were, Yes lets the copy take the database over and the import runs.
  void aCopiedFolderAsksToUseThisFolder() {
    // The copy gets the three project files under .code, and so the same database name, but its
    // own index.php.
    const QString copy = FTemp->filePath("shop copy");
    QDir().mkpath(copy + "/.code");
    for (const char* name : {"project.xml", "structure.xml", "coderules.xml"})
      QFile::copy(FDir + "/.code/" + name, copy + "/.code/" + name);
    WriteFile(copy + "/index.php", "<?php\nclass Copy {}\n");
    // A second application state opens the copy; FApp stays on shop.
    TAppData app(FConfig->ConfigFile());
    app.FConfig->Load();
    QVERIFY(OpenProject(app, StdStr(copy)).Ok());
    QCOMPARE(app.FProject->GetDataBaseName(), FApp->FProject->GetDataBaseName());
    // Read through FApp's database name, which the copy shares, as the next comparison checks.
    const std::string before = Scalar("SELECT t_value FROM " + Table("summary") + " WHERE name = 'File'");
    // The folder recorded as the owner of the shared database.
    auto owner = [this] { return Scalar("SELECT folder FROM " + Table("project_owner")); };
    QCOMPARE(owner(), StdStr(FDir));
    {
      TDialogRecorder dialogs;
      dialogs.ConfirmAnswer = false;
      TFormProject workspace(nullptr, app);
      // The first "Use this folder?" is answered No.
      workspace.OnValidateSnapshot();
      TFormPHPCodeImportMain form(nullptr, app);
      vintrel::gui::test::WhenShown(&form, [&form] {
        // Start asks "Use this folder?" a second time; No again means nothing runs, and Close ends
        // the window.
        form.ButtonStart->click();
        form.ButtonClose->click();
      });
      QCOMPARE(form.ShowModal(), int(QDialog::Rejected));
      QCOMPARE(dialogs.Questions, QStringList({"Use this folder?", "Use this folder?"}));
      QVERIFY2(dialogs.QuestionInfos.value(0).contains(
                   QStr("belongs to the project in " + StdStr(FDir) + ", not to " + StdStr(copy))),
               qPrintable(dialogs.QuestionInfos.value(0)));
      // The explanation names the command-line option for a separate database.
      QVERIFY(dialogs.QuestionInfos.value(0).contains("vintrel create --new-database"));
      QVERIFY(dialogs.Messages.isEmpty());
      QCOMPARE(owner(), StdStr(FDir));
      QCOMPARE(Scalar("SELECT t_value FROM " + Table("summary") + " WHERE name = 'File'"), before);
    }
    {
      TDialogRecorder dialogs;
      TFormPHPCodeImportMain form(nullptr, app);
      // Answered Yes by default, so the copy takes the database over and the import runs.
      vintrel::gui::test::WhenShown(&form, [&form] { form.ButtonStart->click(); });
      QCOMPARE(form.ShowModal(), int(QDialog::Accepted));
      QCOMPARE(dialogs.Questions.value(0), "Use this folder?");
      QCOMPARE(dialogs.Messages, QStringList{"Import ready"});
      QCOMPARE(owner(), StdStr(copy));
      // The copy's own index.php now has a row in the shared database.
      QCOMPARE(Scalar("SELECT COUNT(*) FROM " + Table("file") + " WHERE name = '/index.php'"), std::string("1"));
    }
  }
};

VINTREL_GUI_TEST(TestFrmProject, "test_frm_project")
#include "test_frm_project.moc"
