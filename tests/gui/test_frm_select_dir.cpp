// The directory chooser: starting points, listing, the button rules of both modes, moving
// up and down, and directories that cannot be read.
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include "GuiTestMain.h"
#include "GuiTestSupport.h"
#include "gui/app/FrmSelectDir.h"

using namespace vintrel::gui;
using vintrel::gui::test::TDialogRecorder;

namespace {

// Collects the names the dialog holds in its entry list, converted with QStr, so a test can check
// what the dialog loaded apart from what the tree widget shows.
QStringList Names(const TFormSelectDir& d) {
  QStringList names;
  for (const auto& e : d.Entries()) names << QStr(e.name);
  return names;
}

// Reads column 0 of each top-level item of the tree widget; comparing it with Names shows whether
// the widget was filled from the entry list in the same order.
QStringList ShownNames(const TFormSelectDir& d) {
  QStringList names;
  for (int i = 0; i < d.ListEntries->topLevelItemCount(); ++i) names << d.ListEntries->topLevelItem(i)->text(0);
  return names;
}

}  // namespace

class TestFrmSelectDir : public QObject {
  Q_OBJECT
 private slots:
  // An empty name starts on the file system roots, with "/" always first and the home directory
  // listed unless it is "/" itself; nothing is selected there, so Select and Up stay disabled. The
  // create flag only picks the window title, which the second call checks by switching modes on
  // the same dialog.
  void startsOnTheFileSystemRoots() {
    TFormSelectDir d;
    d.SetSelectedDirName("", true);
    QCOMPARE(d.windowTitle(), "Create project - select the root directory");
    QCOMPARE(Names(d).value(0), "/");
    // When the home directory is "/", it is already the first entry, so only its presence
    // elsewhere is required otherwise.
    QVERIFY(Names(d).contains(QDir::homePath()) || QDir::homePath() == "/");
    QVERIFY(d.GetSelectedDirName().empty());
    QVERIFY(!d.ButtonSelect->isEnabled());
    QVERIFY(!d.ButtonDirUp->isEnabled());
    d.SetSelectedDirName("", false);
    QCOMPARE(d.windowTitle(), "Open project - select an existing root directory");
  }

  // The two modes mirror each other: a directory holding ".code" is marked in both modes, but it
  // can be selected only when opening, while a plain directory can be selected only when creating.
  // Every case sits below the temporary root, so Up is always enabled.
  void buttonRulesOfBothModes() {
    QTemporaryDir tmp;
    QDir root(tmp.path());
    root.mkpath("plain/sub");
    root.mkpath("project/.code");
    // Dir is relative to the temporary root; Select and Marked are the expected states of the
    // Select button and the mark for that directory in the mode that Create gives.
    struct TCase {
      const char* Dir;
      bool Create;
      bool Select;
      bool Marked;
    } cases[] = {
        {"plain", true, true, false},
        {"project", true, false, true},
        {"plain", false, false, false},
        {"project", false, true, true},
    };
    // A fresh dialog for each case keeps the state of one case from leaking into the next.
    for (const TCase& c : cases) {
      TFormSelectDir d;
      d.SetSelectedDirName(StdStr(tmp.filePath(c.Dir)), c.Create);
      const QString what = QString("%1 create=%2").arg(c.Dir).arg(c.Create);
      QVERIFY2(d.ButtonSelect->isEnabled() == c.Select, qPrintable(what));
      QVERIFY2(d.IsMarked() == c.Marked, qPrintable(what));
      QVERIFY2(d.ButtonDirUp->isEnabled(), qPrintable(what));
      QCOMPARE(QStr(d.GetSelectedDirName()), tmp.filePath(c.Dir));
      // The label shows the full path after one leading space.
      QCOMPARE(d.LabelSelected->text(), " " + tmp.filePath(c.Dir));
    }
    // The file system root can never be a project root.
    TFormSelectDir d;
    // "/" has no parent, and the rule above keeps the root from ever being selected, in either
    // mode.
    d.SetSelectedDirName("/", true);
    QVERIFY(!d.ButtonSelect->isEnabled());
    QVERIFY(!d.ButtonDirUp->isEnabled());
  }

  // Only visible subdirectories are listed, sorted by name: ".git", ".code" and "$recycle" are
  // left out, and so is the file, which leaves "a" and "b".
  void listsVisibleSubdirectoriesAndMoves() {
    QTemporaryDir tmp;
    QDir root(tmp.path());
    // "a/inner" creates "a" with a child, so entering "a" later has something to list.
    for (const char* sub : {"b", "a/inner", ".git", "$recycle", ".code"}) root.mkpath(sub);
    WriteFileForTest(tmp.filePath("file.php"));
    TFormSelectDir d;
    d.SetSelectedDirName(StdStr(tmp.path()), true);
    QCOMPARE(Names(d), QStringList({"a", "b"}));
    QCOMPARE(ShownNames(d), QStringList({"a", "b"}));

    // Moving through the list selects nothing; a double click enters the entry.
    d.ListEntries->setCurrentItem(d.ListEntries->topLevelItem(1));
    // Highlighting "b" with setCurrentItem leaves the selected directory on the temporary root.
    QCOMPARE(QStr(d.GetSelectedDirName()), tmp.path());
    // The signal is emitted directly on item 0, which is "a" because the list is sorted.
    emit d.ListEntries->itemDoubleClicked(d.ListEntries->topLevelItem(0), 0);
    QCOMPARE(QStr(d.GetSelectedDirName()), tmp.filePath("a"));
    QCOMPARE(Names(d), QStringList({"inner"}));
    // "a" has no ".code", so in create mode it can be selected.
    QVERIFY(d.ButtonSelect->isEnabled());
    d.ButtonDirUp->click();
    QCOMPARE(QStr(d.GetSelectedDirName()), tmp.path());
  }

  // SetDir on a path that does not exist shows one message box and leaves the selection and the
  // Select button as they were.
  void missingDirectoryChangesNothing() {
    QTemporaryDir tmp;
    TDialogRecorder dialogs;
    TFormSelectDir d;
    d.SetSelectedDirName(StdStr(tmp.path()), true);
    d.SetDir(StdStr(tmp.filePath("gone")));
    QCOMPARE(dialogs.MessageBoxes, QStringList{"Directory not accessible."});
    QCOMPARE(QStr(d.GetSelectedDirName()), tmp.path());
    QVERIFY(d.ButtonSelect->isEnabled());
  }

  void selectAndCancelCloseTheDialog() {
    QTemporaryDir tmp;
    TFormSelectDir d;
    d.SetSelectedDirName(StdStr(tmp.path()), true);
    // A zero-delay timer fires once exec has entered its modal loop, so the click lands while the
    // dialog runs; Select accepts the dialog and Escape rejects it.
    QTimer::singleShot(0, &d, [&d] { d.ButtonSelect->click(); });
    QCOMPARE(d.exec(), int(QDialog::Accepted));
    QTimer::singleShot(0, &d, [&d] { QTest::keyClick(&d, Qt::Key_Escape); });
    QCOMPARE(d.exec(), int(QDialog::Rejected));
  }

  // Return and the keypad Enter on the list open the highlighted entry instead of reaching a
  // default button, which would close the dialog.
  void enterOpensTheHighlightedEntry() {
    QTemporaryDir tmp;
    QDir(tmp.path()).mkpath("alpha/inner");
    QDir(tmp.path()).mkpath("beta");
    TFormSelectDir d;
    d.SetSelectedDirName(StdStr(tmp.path()), true);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QCOMPARE(ShownNames(d), QStringList({"alpha", "beta"}));
    d.ListEntries->setFocus();
    d.ListEntries->setCurrentItem(d.ListEntries->topLevelItem(1));
    QTest::keyClick(d.ListEntries, Qt::Key_Return);
    QCOMPARE(QStr(d.GetSelectedDirName()), QDir(tmp.path()).filePath("beta"));
    QVERIFY2(d.isVisible(), "no button took the key");
    // Returning to the root sets up the second key, Key_Enter, on "alpha", whose child "inner"
    // must then be listed.
    d.SetDir(StdStr(tmp.path()));
    d.ListEntries->setCurrentItem(d.ListEntries->topLevelItem(0));
    QTest::keyClick(d.ListEntries, Qt::Key_Enter);
    QCOMPARE(QStr(d.GetSelectedDirName()), QDir(tmp.path()).filePath("alpha"));
    QCOMPARE(ShownNames(d), QStringList({"inner"}));
  }

  void typedPathIsCompletedAndOpenedWithEnter() {
    QTemporaryDir tmp;
    QDir(tmp.path()).mkpath("plain/sub");
    QDir(tmp.path()).mkpath("project/.code");
    TDialogRecorder dialogs;
    TFormSelectDir d;
    d.SetSelectedDirName("", false);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // Completion offers the directories that begin with the typed text.
    QCompleter* completer = d.EditPath->completer();
    QVERIFY(completer != nullptr);
    // (the file system model reads directories in the background)
    d.EditPath->setFocus();
    QTest::keyClicks(d.EditPath, tmp.filePath("pro"));
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
          completer->setCompletionPrefix(d.EditPath->text());
          return completer->currentCompletion() == tmp.filePath("project");
        }(),
        10000);
    // Enter lists the typed directory (in open mode a project root can be selected).
    d.EditPath->setFocus();
    // The trailing slash is dropped: both the selected name and the edit text come back without
    // it.
    d.EditPath->setText(tmp.filePath("project") + "/");
    QTest::keyClick(d.EditPath, Qt::Key_Return);
    QCOMPARE(QStr(d.GetSelectedDirName()), tmp.filePath("project"));
    // In open mode a directory with ".code" can be selected.
    QVERIFY(d.ButtonSelect->isEnabled());
    QVERIFY(d.isVisible());
    QCOMPARE(d.EditPath->text(), tmp.filePath("project"));
    // A directory that is not there changes nothing.
    d.EditPath->setText(tmp.filePath("missing"));
    // After the failed Enter the selection stays on "project", the last good directory.
    QTest::keyClick(d.EditPath, Qt::Key_Return);
    QCOMPARE(dialogs.MessageBoxes, QStringList{"Directory not accessible."});
    QCOMPARE(QStr(d.GetSelectedDirName()), tmp.filePath("project"));
  }

 private:
  // Writes a minimal PHP file; only its being a file, not a directory, matters to the listing
  // test.
  static void WriteFileForTest(const QString& path) { vintrel::gui::test::WriteFile(path, "<?php\n"); }
};

VINTREL_GUI_TEST(TestFrmSelectDir, "test_frm_select_dir")
#include "test_frm_select_dir.moc"
