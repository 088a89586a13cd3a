// The project options dialog (change tracking, vendor-line cleaning, saving, cancel question)
// and the setup dialog (fields, save, connection test with and without a host).
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "GuiTestMain.h"
#include "GuiTestSupport.h"
#include "app/AppConfig.h"
#include "app/AppData.h"
#include "app/AppProjects.h"
#include "app/AppTestServer.h"
#include "gui/app/FrmEditProject.h"
#include "gui/app/FrmEditSetup.h"
#include "db/DataBase.h"

using namespace vintrel;
using namespace vintrel::gui;
using vintrel::gui::test::TDialogRecorder;

namespace {

// Types `text` into `widget`, a line break as the Return key.
void TypeText(QWidget* widget, const QString& text) {
  // Splitting on '\n' yields one piece per line, and Return is pressed before every piece but the
  // first, so "\n a" presses Return and then types " a", while "a\n\nb" gives "a", Return, an
  // empty piece, Return, "b".
  const QStringList lines = text.split('\n');
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (i > 0) QTest::keyClick(widget, Qt::Key_Return);
    QTest::keyClicks(widget, lines[i]);
  }
}

}  // namespace

// Each private slot drives one of the two dialogs through its widgets or its public methods, and
// checks both what the dialog shows and what reaches TAppData, the project file or config.ini.
class TestFrmEditDialogs : public QObject {
  Q_OBJECT
 private slots:
  // The cases pin CleanVendorLines by example: each line is trimmed, backslashes become slashes,
  // repeated slashes collapse, one leading slash is added, trailing slashes are dropped, and lines
  // that end up empty or as a bare "/" disappear.
  void vendorLinesAreCleaned() {
    struct TCase {
      QString Text;
      QStringList Lines;
    } cases[] = {
        {"vendor\n  /lib/  \n\\tools\\", {"/vendor", "/lib", "/tools"}},
        {"\n\n  \n", {}},
        {"//a/b//\r\n\\\\\r\n c d ", {"/a/b", "/c d"}},
        {"/", {}},
    };
    // QCOMPARE on QStringList also checks the order, so the cleaned lines must keep the order of
    // the input.
    for (const TCase& c : cases) QCOMPARE(TFormEditProject::CleanVendorLines(c.Text), c.Lines);
  }

  void optionsTrackChangesAndSave() {
    QTemporaryDir tmp;
    TAppData app(StdStr(tmp.filePath("config.ini")));
    app.FProject->FDir = StdStr(tmp.path());
    app.FProject->VendorDirs = "/vendor\r\n";
    app.FProject->PhpExtensions = " inc \r\n";
    app.FProject->DocExtensions = "md";
    TFormEditProject d;
    d.SetAppData(&app);
    // false loads the existing project's stored values; the "\r\n" endings and spaces set above
    // come back trimmed in the memos.
    d.LoadFields(false);
    QCOMPARE(d.MemoVendorDirs->toPlainText(), "/vendor");
    QCOMPARE(d.MemoPhpExtensions->toPlainText(), "inc");
    QCOMPARE(d.MemoDocExtensions->toPlainText(), "md");
    // Filling the fields while loading does not count as an edit, so Save starts disabled.
    QVERIFY(!d.IsChanged());
    QVERIFY(!d.ButtonSave->isEnabled());

    d.show();
    d.MemoVendorDirs->setFocus();
    // The cursor goes to the end so that the typed text follows "/vendor" instead of landing in
    // front of it.
    d.MemoVendorDirs->moveCursor(QTextCursor::End);
    // Real key presses go through the same change signal a user's typing does, and the blank line
    // and messy entries are left for Save to clean.
    TypeText(d.MemoVendorDirs, "\n  /lib/  \n\n\\tools\\");
    QVERIFY(d.IsChanged());
    QVERIFY(d.ButtonSave->isEnabled());

    // Save closes the dialog as accepted, clears the changed state and writes the cleaned list
    // back into the memo, as the next checks show.
    d.ButtonSave->click();
    QVERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QVERIFY(!d.IsChanged());
    QCOMPARE(d.MemoVendorDirs->toPlainText(), "/vendor\n/lib\n/tools");
    // The stored form ends every entry with "\r\n", the last one included.
    QCOMPARE(app.FProject->VendorDirs, std::string("/vendor\r\n/lib\r\n/tools\r\n"));
    // A non-empty vendor list sets UseVendorSubdir; emptyOptionsAndNewProject checks that an empty
    // one leaves it off.
    QVERIFY(app.FProject->UseVendorSubdir);
    QCOMPARE(app.FProject->PhpExtensions, std::string("inc"));

    // What was written is what a fresh load reads.
    TAppProject reread;
    // A separate TAppProject on the same directory shows what the saved file holds, apart from the
    // in-memory object the dialog edited.
    reread.FDir = StdStr(tmp.path());
    reread.LoadProject();
    QCOMPARE(TFormEditProject::CleanVendorLines(QStr(reread.VendorDirs)), QStringList({"/vendor", "/lib", "/tools"}));
    QVERIFY(reread.UseVendorSubdir);
  }

  void mixedHtmlBoxLoadsMarksAndSaves() {
    QTemporaryDir tmp;
    TAppData app(StdStr(tmp.filePath("config.ini")));
    app.FProject->FDir = StdStr(tmp.path());
    app.FProject->AnalyseMixedHtml = true;
    TFormEditProject d;
    d.SetAppData(&app);
    d.LoadFields(false);
    QVERIFY(d.CheckBoxMixedHtml->isChecked());
    QVERIFY(!d.IsChanged());
    d.show();
    // A real mouse click near the left edge at half height toggles the box the way a user would,
    // so the change is tracked like any other edit.
    QTest::mouseClick(d.CheckBoxMixedHtml, Qt::LeftButton, {}, QPoint(4, d.CheckBoxMixedHtml->height() / 2));
    QVERIFY(!d.CheckBoxMixedHtml->isChecked());
    QVERIFY(d.IsChanged());
    d.ButtonSave->click();
    QVERIFY(!app.FProject->AnalyseMixedHtml);
    TAppProject reread;
    reread.FDir = StdStr(tmp.path());
    // The reread object starts at true, so false after LoadProject can only come from the saved
    // file.
    reread.AnalyseMixedHtml = true;
    reread.LoadProject();
    QVERIFY(!reread.AnalyseMixedHtml);
    // A new project starts with the box off.
    d.LoadFields(true);
    QVERIFY(!d.CheckBoxMixedHtml->isChecked());
  }

  void emptyOptionsAndNewProject() {
    QTemporaryDir tmp;
    TAppData app(StdStr(tmp.filePath("config.ini")));
    app.FProject->FDir = StdStr(tmp.path());
    app.FProject->VendorDirs = "/vendor\r\n";
    TFormEditProject d;
    d.SetAppData(&app);
    // For a new project the stored "/vendor" is not shown, so the memo starts empty.
    d.LoadFields(true);
    QCOMPARE(d.MemoVendorDirs->toPlainText(), QString());
    d.MemoDocExtensions->setPlainText("txt");  // any edit marks the data
    QVERIFY(d.ButtonSave->isEnabled());
    // Clearing again keeps the dialog marked as changed, so Save writes empty values rather than
    // nothing.
    d.MemoDocExtensions->clear();
    d.Save();
    QCOMPARE(app.FProject->VendorDirs, std::string());
    QVERIFY(!app.FProject->UseVendorSubdir);
    // Empty fields are still written, as empty XML elements.
    const QString xml = vintrel::gui::test::ReadFile(QStr(app.FProject->GetProjectFileName()));
    QVERIFY2(xml.contains("<vendor_dirs></vendor_dirs>"), qPrintable(xml));
    QVERIFY2(xml.contains("<doc_file_extensions></doc_file_extensions>"), qPrintable(xml));
    TAppProject reread;
    reread.FDir = StdStr(tmp.path());
    reread.LoadProject();
    QVERIFY(!reread.UseVendorSubdir);
    QCOMPARE(reread.VendorDirs, std::string());
  }

  void cancelAsksOnlyAfterAnEdit() {
    QTemporaryDir tmp;
    TAppData app(StdStr(tmp.filePath("config.ini")));
    app.FProject->FDir = StdStr(tmp.path());
    TDialogRecorder dialogs;
    TFormEditProject d;
    d.SetAppData(&app);

    // Nothing changed: closes at once.
    QTimer::singleShot(0, &d, [&d] { d.ButtonCancel->click(); });
    // ShowModal blocks in its own event loop; the zero-delay timer fires inside that loop, and the
    // false result means the dialog was not saved.
    QVERIFY(!d.ShowModal(true));
    QVERIFY(dialogs.Warnings.isEmpty());

    // Changed, answer No: still open with the edits; Yes closes.
    dialogs.WarningAnswer = false;
    // Everything here runs inside the modal loop: Cancel answered No, then Escape answered No,
    // then Cancel answered Yes, so three questions are expected.
    QTimer::singleShot(0, &d, [&d, &dialogs] {
      QTest::keyClicks(d.MemoVendorDirs, "vendor");
      d.ButtonCancel->click();
      QVERIFY(d.isVisible());
      QCOMPARE(d.MemoVendorDirs->toPlainText(), "vendor");
      QTest::keyClick(&d, Qt::Key_Escape);
      QVERIFY(d.isVisible());
      dialogs.WarningAnswer = true;
      d.ButtonCancel->click();
    });
    QVERIFY(!d.ShowModal(true));
    // One warning for each close attempt after the edit, Escape included; the first Cancel, before
    // any edit, asked nothing.
    QCOMPARE(dialogs.Warnings, QStringList(3, "Data changed, close without saving?"));
    // Closing without saving leaves the project file unwritten.
    QVERIFY(!QFileInfo(tmp.filePath(".code/project.xml")).exists());
  }

  void ctrlSSavesOnlyChangedData() {
    QTemporaryDir tmp;
    TAppData app(StdStr(tmp.filePath("config.ini")));
    app.FProject->FDir = StdStr(tmp.path());
    TFormEditProject d;
    d.SetAppData(&app);
    bool stayedOpen = false;
    QTimer::singleShot(0, &d, [&d, &stayedOpen] {
      d.activateWindow();
      // Without an active window the shortcut would not reach the dialog; done(2) ends the modal
      // loop so that the test cannot hang, and stayedOpen stays false, so the check below fails.
      if (!QTest::qWaitForWindowActive(&d)) return d.done(2);
      QTest::keySequence(&d, QKeySequence::Save);  // nothing changed: stays open
      stayedOpen = d.isVisible();
      QTest::keyClicks(d.MemoDocExtensions, "md");
      QTest::keySequence(&d, QKeySequence::Save);
      // Once data has changed, Save is expected to close the dialog; if it did not, done(2) ends
      // the loop and the DocExtensions check reports it.
      if (d.isVisible()) d.done(2);
    });
    QVERIFY(d.ShowModal(true));
    QVERIFY(stayedOpen);
    QCOMPARE(app.FProject->DocExtensions, std::string("md"));
  }

  void setupSavesFields() {
    QTemporaryDir tmp;
    const QString config = vintrel::gui::test::UnreachableConfig(tmp.path());
    TAppData app(StdStr(config));
    app.FConfig->Load();
    TFormEditSetup d;
    d.SetAppData(&app);
    QCOMPARE(d.windowTitle(), "Setup");
    d.LoadFields();
    QCOMPARE(d.EditHost->text(), "127.0.0.1");
    QCOMPARE(d.SpinEditPort->value(), 1);
    QCOMPARE(d.EditUserName->text(), "nobody");
    QCOMPARE(d.EditPassword->echoMode(), QLineEdit::Password);
    QCOMPARE(d.SpinEditMaxFileChars->value(), 150000);
    // Unlike the project dialog, Save is usable before any edit.
    QVERIFY(d.ButtonSave->isEnabled());

    // A failed test names the reason and writes nothing; a later save writes the tested values.
    TDialogRecorder dialogs;
    const QString before = vintrel::gui::test::ReadFile(config);
    d.EditUserName->setText("tester");
    // Port 1 on the loopback refuses the connection; the result arrives later, so QTRY_COMPARE
    // waits for the message.
    d.ButtonTestConnection->click();
    QTRY_COMPARE(dialogs.Messages, QStringList{"Can't connect to MySQL server"});
    QVERIFY(d.LabelTestState->text().startsWith("Not connected: "));
    QVERIFY(!dialogs.Infos.value(0).isEmpty());
    // A failed test leaves config.ini byte for byte as it was.
    QCOMPARE(vintrel::gui::test::ReadFile(config), before);
    // The tested user name reaches FConfig at once, but the database object keeps its old
    // connection data until a save.
    QCOMPARE(app.FConfig->FDatabase.UserName, std::string("tester"));
    QCOMPARE(app.FDataBase->Config().UserName, std::string("nobody"));

    QTimer::singleShot(0, &d, [&d] {
      d.EditPassword->setText("secret");
      d.SpinEditMaxFileChars->setValue(400000);
      d.ButtonSave->click();
    });
    // The zero-delay timer above edits and saves from inside the modal loop, and the true result
    // marks the save.
    QVERIFY(d.ShowModal());
    const QString after = vintrel::gui::test::ReadFile(config);
    QVERIFY(after.contains("username=tester"));
    // The limit goes to its own "[analysis]" section, one key per line.
    QVERIFY(after.contains("[analysis]\nmax_file_chars=400000\n"));
    QCOMPARE(app.FConfig->MaxFileChars, 400000);
    // The password is handed to the database object but never written to the file.
    QVERIFY(!after.contains("secret"));
    QCOMPARE(app.FDataBase->Config().Password, std::string("secret"));
    QCOMPARE(app.FDataBase->Config().UserName, std::string("tester"));
  }

  void setupTestsPrivateServerWithoutHost() {
    vintrel::test::TTestConfigDir cfg;
    QVERIFY(cfg.Valid());
    TAppData app(cfg.ConfigFile());
    TFormEditSetup d;
    d.SetAppData(&app);
    d.LoadFields();
    // An empty host means the private test server, and the test connects to that.
    QCOMPARE(d.EditHost->text(), QString());
    TDialogRecorder dialogs;
    d.ButtonTestConnection->click();
    // The long timeout gives the private server time to come up before the answer is due.
    QTRY_COMPARE_WITH_TIMEOUT(dialogs.Messages, QStringList{"Successfully connected to the database."}, 30000);
    QCOMPARE(d.LabelTestState->text(), "Connected.");
    // A connection test alone never creates the configuration file.
    QVERIFY(!QFileInfo(QStr(cfg.ConfigFile())).exists());
  }

  // A server that takes the connection and never answers: the test runs on a worker, the
  // window keeps answering, and "Cancel Test" gives up at once while the attempt runs on by
  // itself; closing the window does not wait for it either.
  void setupTestsOffTheWindowsThreadAndCancels() {
    // A plain listening socket that accepts into its backlog and never sends the server greeting,
    // so a connection attempt hangs.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The zeroed port lets the system pick a free one, which getsockname then reads back into
    // `address`.
    QVERIFY(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
    QVERIFY(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0);
    QVERIFY(listen(listener, 4) == 0);  // connections wait in the backlog, no greeting comes
    const int port = ntohs(address.sin_port);
    QTemporaryDir tmp;
    TAppData app(StdStr(vintrel::gui::test::UnreachableConfig(tmp.path())));
    app.FConfig->Load();
    TDialogRecorder dialogs;
    // Testers are direct children of the application, not of the window, so they can outlive it
    // and be counted after it is gone.
    const auto testers = [] { return qApp->findChildren<TConnectionTester*>(QString(), Qt::FindDirectChildrenOnly); };
    {
      TFormEditSetup d;
      d.SetAppData(&app);
      d.LoadFields();
      d.SpinEditPort->setValue(port);
      d.ButtonTestConnection->click();
      // The click returns while the attempt still runs, so the dialog is already in the testing
      // state.
      QVERIFY(d.Testing());
      QCOMPARE(d.ButtonTestConnection->text(), "Cancel Test");
      QCOMPARE(d.LabelTestState->text(), QString("Connecting to 127.0.0.1:%1 ...").arg(port));
      QVERIFY(d.ProgressTest->isVisibleTo(&d));
      QTest::qWait(200);  // the window's events go on meanwhile
      QVERIFY(d.Testing());
      d.ButtonTestConnection->click();
      QVERIFY(!d.Testing());
      QCOMPARE(d.LabelTestState->text(), "Test cancelled.");
      QCOMPARE(d.ButtonTestConnection->text(), "Test Connection");
      QVERIFY(!d.ProgressTest->isVisibleTo(&d));
      QCOMPARE(testers().size(), 1);    // the attempt still runs, nobody waits for it
      d.ButtonTestConnection->click();  // a second test while the first runs on
      // Each click on "Test Connection" starts its own tester, even while an earlier one still
      // runs.
      QCOMPARE(testers().size(), 2);
    }  // the window goes while both run
    QVERIFY(dialogs.Messages.isEmpty());
    ::close(listener);  // the waiting connections are reset: the attempts end
    // Testers remove themselves once their attempt ends, so the count drops to zero after the
    // listener is closed.
    QTRY_COMPARE_WITH_TIMEOUT(testers().size(), 0, 20000);
    QVERIFY(dialogs.Messages.isEmpty());  // no window left to tell
  }
};

// Registers the class as the test binary of that name.
VINTREL_GUI_TEST(TestFrmEditDialogs, "test_frm_edit_dialogs")
#include "test_frm_edit_dialogs.moc"
