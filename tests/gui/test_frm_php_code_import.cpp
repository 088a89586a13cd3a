// The import window on projects of its own on the private test server: "Stop" ends the run of
// a project of realistic size within half a second and keeps the stored snapshot, and the files
// with import errors are listed as the run meets them and open in the code viewer at their line.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

#include "GuiTestMain.h"
#include "GuiTestSupport.h"
#include "app/AppConfig.h"
#include "app/AppData.h"
#include "app/AppProjectOps.h"
#include "app/AppProjects.h"
#include "app/AppTestServer.h"
#include "db/DataBase.h"
#include "gui/browse/FrmCodeFileViewer.h"
#include "gui/snapshot/FrmPHPCodeImportMain.h"
#include "snapshot/DataBaseOwner.h"
#include "snapshot/SnapshotImport.h"

using namespace vintrel;
using namespace vintrel::gui;
using vintrel::gui::test::TDialogRecorder;
using vintrel::gui::test::WhenShown;
using vintrel::gui::test::WriteFile;

namespace {

/// A PHP class of the size of a framework's: a namespace, imports, properties, a constructor
/// and fourteen documented methods with loops and calls (about 5 KB).
QString GeneratedClass(int module, int file) {
  const QString name = QString("Service%1x%2").arg(module).arg(file);
  QString code = QString(
                     "<?php\n\nnamespace App\\Module%1;\n\nuse App\\Module%1\\Support\\Helper;\n\n/**\n"
                     " * Handles the requests of module %1.\n */\nclass %2 extends Base%1\n{\n"
                     "    protected array $items = [];\n    private ?Helper $helper = null;\n\n"
                     "    public function __construct(Helper $helper)\n    {\n        $this->helper = $helper;\n"
                     "    }\n")
                     .arg(module)
                     .arg(name);
  for (int m = 0; m < 14; ++m)
    code += QString(
                "\n    /**\n     * Step %1 of the work.\n     */\n    public function step%1(array $input, int "
                "$limit = %1): array\n    {\n        $result = [];\n        foreach ($input as $key => $value) "
                "{\n            if (count($result) >= $limit) {\n                break;\n            }\n"
                "            $result[$key] = $this->helper->apply($value, '%2');\n        }\n"
                "        return array_merge($this->items, $result);\n    }\n")
                .arg(m)
                .arg(name);
  return code + "}\n";
}

/// The row of `list` whose first column is `name`; nullptr when none is.
QTreeWidgetItem* RowOf(QTreeWidget* list, const QString& name) {
  const QList<QTreeWidgetItem*> found = list->findItems(name, Qt::MatchExactly, 0);
  return found.isEmpty() ? nullptr : found.first();
}

}  // namespace

class TestFrmPHPCodeImport : public QObject {
  Q_OBJECT

  std::unique_ptr<vintrel::test::TTestConfigDir> FConfig;
  std::unique_ptr<QTemporaryDir> FTemp;
  std::unique_ptr<TAppData> FApp;

  std::string Scalar(const std::string& sql) {
    const auto rows = FApp->FDataBase->QueryRows(sql);
    return rows.empty() || rows[0].Values.empty() ? std::string("(none)") : rows[0].Values[0];
  }
  std::string Table(const char* name) { return "`" + FApp->FProject->GetDataBaseName() + "`." + name; }

  /// Runs the import of the open project and presses "Stop" halfway through its files, while
  /// another connection reads a table of the run's staging database (as a database tool
  /// might): the server cannot drop that database until the reader lets go, which it does after
  /// the window's run has ended (or after two seconds, when the run waits for it). The
  /// milliseconds from the stop request to the end of the window's run (the window closed); -1
  /// when the run did not end as a stopped one.
  qint64 StoppedRunMs(TDialogRecorder& dialogs) {
    TFormPHPCodeImportMain form(nullptr, *FApp);
    TDataBase reader;
    reader.SetConfig(FApp->FDataBase->Config());
    const std::string staging =
        TDataBase::QuoteIdentifier(TSnapshotImport::StagingDatabaseName(FApp->FProject->GetDataBaseName()));
    QElapsedTimer sinceStop;
    bool reading = false;
    form.OnFileProgressHook = [&](int index, int total) {
      if (sinceStop.isValid() || index < total / 2) return;
      reading = reader.Connect() && reader.ExecSql("START TRANSACTION") &&
                !reader.QueryRows("SELECT COUNT(*) FROM " + staging + ".`file`").empty();
      QTimer::singleShot(2000, &form, [&reader] { reader.ExecSql("COMMIT"); });
      sinceStop.start();
      form.ButtonStop->click();
    };
    WhenShown(&form, [&form] { form.ButtonStart->click(); });
    const int result = form.ShowModal();
    const qint64 ms = sinceStop.isValid() ? sinceStop.elapsed() : -1;
    reader.Disconnect();
    // The stopped run's tables are gone once its claim on the project is released.
    TProjectDataBaseClaim::WaitForRelease(FApp->FProject->GetDataBaseName());
    const bool stopped = result == QDialog::Rejected && form.StopRequested() && !form.IsActive() && reading &&
                         dialogs.Questions.endsWith("Stop PHP code import?") &&
                         dialogs.Messages.endsWith("Import stopped") &&
                         Scalar("SHOW DATABASES LIKE '" + FApp->FProject->GetDataBaseName() + "-%'") == "(none)";
    return stopped ? ms : -1;
  }

 private slots:
  void initTestCase() {
    FConfig = std::make_unique<vintrel::test::TTestConfigDir>();
    QVERIFY(FConfig->Valid());
    FTemp = std::make_unique<QTemporaryDir>();
    FApp = std::make_unique<TAppData>(FConfig->ConfigFile());
    FApp->FConfig->Load();
  }
  void cleanupTestCase() {
    FApp.reset();
    FConfig.reset();
  }

  // "Stop" halfway through the files of a project of 1,100 PHP classes ends the run within half
  // a second, measured from the stop request to the window's close (once more when a busy
  // machine made the first too slow): the window waits neither for the rows held in memory nor
  // for the server to drop the run's tables, which a reader holds up here. The project keeps
  // its complete snapshot, and what the stopped run built goes.
  void stopEndsALargeRunWithinHalfASecond() {
    const QString dir = FTemp->filePath("large");
    for (int module = 0; module < 44; ++module) {
      const QString sub = dir + QString("/src/Module%1").arg(module);
      QVERIFY(QDir().mkpath(sub));
      for (int file = 0; file < 25; ++file)
        QVERIFY(WriteFile(sub + QString("/Service%1x%2.php").arg(module).arg(file), GeneratedClass(module, file)));
    }
    const std::string created = vintrel::gui::test::CreateProjectWithSnapshot(*FApp, dir);
    QVERIFY2(created.empty(), created.c_str());
    const std::string files = Scalar("SELECT t_value FROM " + Table("summary") + " WHERE name = 'File'");
    QCOMPARE(files, std::string("1100"));

    TDialogRecorder dialogs;
    qint64 ms = StoppedRunMs(dialogs);
    if (ms > 500) {
      qWarning("the stop took %lld ms; once more", ms);
      ms = StoppedRunMs(dialogs);
    }
    QVERIFY2(ms >= 0, "the run did not end as a stopped one");
    QVERIFY2(ms <= 500, qPrintable(QString("the stop took %1 ms").arg(ms)));
    qInfo("the stop took %lld ms", ms);
    QCOMPARE(Scalar("SELECT is_completed FROM " + Table("project")), std::string("1"));
    QCOMPARE(Scalar("SELECT t_value FROM " + Table("summary") + " WHERE name = 'File'"), files);
  }

  // The files with import errors fill the list during the run, in the window's grid: a file the
  // analysis refused with its line, an entry no row holds without one. After the run the window
  // stays for them: a double click opens the code viewer on top of it at the file's error
  // line, Enter on the entry tells that it has no code, and "Close" ends the window with OK.
  void errorListOpensTheFilesAtTheirLines() {
    const QString dir = FTemp->filePath("errors");
    const QString longDir = QString(200, 'd');
    QVERIFY(QDir().mkpath(dir + "/" + longDir));
    QVERIFY(WriteFile(dir + "/a.php", "<?php\nclass A\n{\n    public function run() { return 1; }\n}\n"));
    QVERIFY(WriteFile(dir + "/broken.php",
                      "<?php\n\nclass Broken\n{\n    public function ok() {}\n\n    public function 123() {}\n}\n"));
    QVERIFY(WriteFile(dir + "/" + longDir + "/" + QString(90, 'f') + ".php", "<?php\nclass F {}\n"));
    const QString longName = "/" + longDir + "/" + QString(90, 'f') + ".php";
    QVERIFY(CreateProject(*FApp, StdStr(dir)).Ok());

    TDialogRecorder dialogs;
    TFormPHPCodeImportMain form(nullptr, *FApp);
    form.resize(1600, 1000);
    int rowsDuringRun = -1;
    form.OnFileProgressHook = [&form, &rowsDuringRun](int index, int total) {
      if (index == total && form.IsActive()) rowsDuringRun = form.ListErrorFiles->topLevelItemCount();
    };
    struct TSeen {
      bool StayedOpen = false, ViewerModalOnTop = false, MessageShown = false;
      QString Title, Message;
      int Line = 0, CodeRow = 0;
    } seen;
    TFormCodeFileViewer& viewer = *form.CodeViewer;
    QObject::connect(&form, &TFormPHPCodeImportMain::RunEnded, &form, [&] {
      seen.StayedOpen = form.isVisible();
      QTreeWidget* list = form.ListErrorFiles;
      QTreeWidgetItem* broken = RowOf(list, "/broken.php");
      QTreeWidgetItem* entry = RowOf(list, longName);
      if (!seen.StayedOpen || broken == nullptr || entry == nullptr) return form.ButtonClose->click();
      WhenShown(&viewer, [&] {
        seen.ViewerModalOnTop = QApplication::activeModalWidget() == &viewer && viewer.isModal();
        seen.Title = viewer.windowTitle();
        seen.Line = viewer.View().SelectedLine;
        seen.CodeRow = viewer.DataSetCode().RecNo();
        seen.MessageShown = viewer.PanelErrorMsg->isVisibleTo(&viewer);
        seen.Message = viewer.PanelErrorMsg->text();
        viewer.ButtonClose->click();
      });
      // A double click as a person makes it: the first click, then the second.
      const QPoint at = list->visualItemRect(broken).center();
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
      QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
      list->setCurrentItem(entry);
      QTest::keyClick(list, Qt::Key_Return);
      form.ButtonClose->click();
    });
    WhenShown(&form, [&form] { form.ButtonStart->click(); });
    QCOMPARE(form.ShowModal(), int(QDialog::Accepted));

    QCOMPARE(rowsDuringRun, 2);
    QVERIFY(seen.StayedOpen);
    QCOMPARE(form.LabelErrors->text(), " Number of files with import errors: 2");
    const std::vector<TImportErrorFile>& files = form.ErrorFiles();
    QCOMPARE(files.size(), std::size_t(2));
    const TImportErrorFile& broken = files[0].Name == "/broken.php" ? files[0] : files[1];
    const TImportErrorFile& entry = files[0].Name == "/broken.php" ? files[1] : files[0];
    // The line and message the snapshot's row of the file keeps.
    QCOMPARE(broken.Name, std::string("/broken.php"));
    QVERIFY(!broken.Entry);
    QCOMPARE(std::to_string(broken.LineNr),
             Scalar("SELECT error_line_nr FROM " + Table("file") + " WHERE name = '/broken.php'"));
    QCOMPARE(broken.Message, Scalar("SELECT error_msg FROM " + Table("file") + " WHERE name = '/broken.php'"));
    QVERIFY(broken.LineNr > 1);
    QCOMPARE(QStr(entry.Name), longName);
    QVERIFY(entry.Entry);
    QCOMPARE(entry.LineNr, 0);
    QCOMPARE(entry.Message, std::string("Path longer than 255 characters"));
    // The grid shows the same.
    QTreeWidgetItem* row = RowOf(form.ListErrorFiles, "/broken.php");
    QVERIFY(row != nullptr);
    QCOMPARE(row->text(1), QString::number(broken.LineNr));
    QCOMPARE(row->text(2), QStr(broken.Message));
    QCOMPARE(RowOf(form.ListErrorFiles, longName)->text(1), QString());

    // The viewer was the modal window on top, at the file and its error line, with the message.
    QVERIFY(seen.ViewerModalOnTop);
    QCOMPARE(seen.Title, " /broken.php");
    QCOMPARE(seen.Line, broken.LineNr);
    QCOMPARE(seen.CodeRow, broken.LineNr);
    QVERIFY(seen.MessageShown);
    QCOMPARE(seen.Message, QStr(broken.Message));
    QCOMPARE(dialogs.Messages, QStringList({"Import ready", "Can't show the code"}));
    QCOMPARE(dialogs.Infos.value(1), QStr(entry.Name + ": Path longer than 255 characters"));
  }
};

VINTREL_GUI_TEST(TestFrmPHPCodeImport, "test_frm_php_code_import")
#include "test_frm_php_code_import.moc"
