// The structure editor: the root that cannot be edited, adding children of fitting types,
// editing a template with its checks, the context menu's operations, the parameter dialog's
// checks, renaming and deleting parameters, and the example window; every change is written to
// structure.xml at once.
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>
#include <memory>

#include "GuiTestMain.h"
#include "GuiTestSupport.h"
#include "app/AppData.h"
#include "app/AppProjects.h"
#include "gui/browse/RecordTableModel.h"
#include "gui/structure/FrmFileParamEdit.h"
#include "gui/structure/FrmProjectStructureConfig.h"
#include "gui/structure/FrmProjectStructureExample.h"
#include "gui/util/TavikButtonBar.h"
#include "structure/DataSetNodeDef.h"
#include "structure/StructureXml.h"

using namespace vintrel;
using namespace vintrel::gui;
using vintrel::gui::test::ReadFile;
using vintrel::gui::test::TDialogRecorder;

// init and cleanup run around every test, so each one starts from the default structure (just the
// root) and an empty .code directory. No test depends on another.
class TestFrmProjectStructureConfig : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> FTemp;
  std::unique_ptr<TAppData> FApp;
  std::unique_ptr<TFormProjectStructureConfig> FEditor;

  // Both accessors reach into the project's own tables, the same ones handed to the editor, so any
  // change the editor makes shows here.
  TDataSetNodeDef& Defs() { return *FApp->FProject->FDataSetNodeDef; }
  TRecordTable& Params() { return *FApp->FProject->FDataSetNodeParam; }
  TFormProjectStructureConfig& Editor() { return *FEditor; }
  // The file is read fresh on each call, so comparisons see what is on disk at that moment.
  QString StructureXml() { return ReadFile(FTemp->path() + "/.code/structure.xml"); }
  /// The definitions as "type name" lines indented by level, in the grid's order.
  QStringList Tree() {
    // This works like the node view's Tree, but also shows node_type. A level 2 file reads "  file
    // Model.php".
    QStringList lines;
    for (int row = 0; row < Editor().DBGridFileDef->model()->rowCount(); ++row) {
      const std::uint32_t physical = Editor().DBGridFileDef->Grid().RowAt(row);
      const TRecordTable& table = Defs();
      const int level = QStr(CellText(table, physical, table.FieldByName("level").Index())).toInt();
      lines << QString(2 * (level - 1), ' ') + QStr(CellText(table, physical, table.FieldByName("node_type").Index())) +
                   " " + QStr(CellText(table, physical, table.FieldByName("name").Index()));
    }
    return lines;
  }
  /// Makes the definition current as a click on its row does.
  void Select(const std::string& name) {
    // Locate moves the table cursor to the first record with this name. SelectCurrentRecord moves
    // the grid to it, and ShowDefinition fills the edit fields, which is what a click does.
    QVERIFY2(Defs().Locate("name", {TFieldValue(name)}), name.c_str());
    Editor().DBGridFileDef->SelectCurrentRecord();
    Editor().ShowDefinition();
  }
  /// Adds a child of `type` under the current definition and names it.
  void AddNamed(const std::string& type, const QString& name) {
    // AddNode opens editing with a default name. OK then saves the named node, and the check
    // confirms no validation stopped it. The new node becomes current, so successive calls nest
    // one under the other.
    Editor().AddNode(type);
    Editor().EditFileName->setText(name);
    Editor().ButtonOk->click();
    QVERIFY(!Editor().Editing());
  }
  /// The parameter dialog answered with these fields.
  void AnswerParamDialog(const QString& name, const QString& values, int minChars = 3, int maxChars = 50) {
    // The hook takes the place of running the dialog. It captures by value because the editor
    // calls it after this helper has returned. OnSave runs the dialog's checks, and result() gives
    // the editor the outcome they left.
    Editor().RunParamDialog = [=](TFormFileParamEdit& dialog, bool insert) {
      dialog.Prepare(insert);
      dialog.EditName->setText(name);
      dialog.MemoValues->setPlainText(values);
      dialog.EditMinChars->setValue(minChars);
      dialog.EditMaxChars->setValue(maxChars);
      dialog.OnSave();
      return dialog.result();
    };
  }

 private slots:
  void init() {
    // A .code directory must exist for structure.xml to be written. saveErrorKeepsEditing removes
    // it to make the save fail.
    FTemp = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir(FTemp->path()).mkpath(".code"));
    FApp = std::make_unique<TAppData>(StdStr(FTemp->filePath("config.ini")));
    // Setting the project dir to the temp path puts structure.xml at FTemp/.code/structure.xml.
    FApp->FProject->FDir = StdStr(FTemp->path());
    SetDefaultStructure(Defs(), Params());
    FEditor = std::make_unique<TFormProjectStructureConfig>(nullptr, Params(), Defs(), *FApp);
    FEditor->resize(1100, 700);
    FEditor->show();
    // The window is waited for until exposed, so isVisible checks on its child widgets are
    // meaningful.
    QVERIFY(QTest::qWaitForWindowExposed(FEditor.get()));
  }
  void cleanup() {
    FEditor.reset();
    FApp.reset();
    FTemp.reset();
  }

  void rootCannotBeEdited() {
    QCOMPARE(Tree(), QStringList{"dir root"});
    // The root offers no context menu entries.
    QCOMPARE(Editor().MenuEntries(), QStringList{});
    // Enabling input on the root still starts no editing, and its name field stays disabled.
    Editor().SetEnableInput(true);
    QVERIFY(!Editor().Editing());
    QVERIFY(!Editor().EditFileName->isEnabled());
    // A directory holds directories, PHP files and other files.
    QStringList shown;
    // All 13 button tags are scanned, and only the visible buttons are collected in tag order.
    for (int tag = 0; tag < 13; ++tag)
      if (Editor().ButtonBar().Button(tag)->isVisible()) shown << Editor().ButtonBar().Button(tag)->text();
    QCOMPARE(shown, QStringList({"Add Dir", "Add PHP File", "Add File"}));
  }

  void addedFileIsNamedAndSaved() {
    TDialogRecorder dialogs;
    Editor().AddNode("file");
    QVERIFY(Editor().Editing());
    // While a new node is edited, the grid and the button bar are disabled so the selection cannot
    // change.
    QCOMPARE(Editor().EditFileName->text(), QString("file_2.php"));
    QVERIFY(!Editor().DBGridFileDef->isEnabled());
    QVERIFY(!Editor().ButtonBar().Enabled());
    // The text is trimmed and ".php" is appended: "  Model " is saved as "Model.php", as the tree
    // below shows.
    Editor().EditFileName->setText("  Model ");
    Editor().CheckBoxIsRequired->setChecked(true);
    Editor().ButtonOk->click();
    QVERIFY(dialogs.MessageBoxes.isEmpty());
    QVERIFY(!Editor().Editing());
    QCOMPARE(Tree(), QStringList({"dir root", "  file Model.php"}));
    // The new node is in structure.xml straight after OK, with no separate save.
    QVERIFY(StructureXml().contains("Model.php"));
    // A file holds types only.
    Select("Model.php");
    QStringList shown;
    for (int tag = 0; tag < 13; ++tag)
      if (Editor().ButtonBar().Button(tag)->isVisible()) shown << Editor().ButtonBar().Button(tag)->text();
    QCOMPARE(shown, QStringList({"Add Class", "Add Enum", "Add Interface", "Add Trait"}));
    QCOMPARE(Editor().MenuEntries(), QStringList({"Cut", "Copy", "Move one directory up", "Delete"}));
  }

  void saveErrorKeepsEditing() {
    TDialogRecorder dialogs;
    Editor().AddNode("dir");
    // Removing .code before OK makes the write fail. The message appears and editing stays open.
    QVERIFY(QDir(FTemp->path() + "/.code").removeRecursively());
    Editor().EditFileName->setText("app");
    Editor().ButtonOk->click();
    QCOMPARE(dialogs.Messages, QStringList{"Error saving file: directory not found."});
    QVERIFY(Editor().Editing());
    // The change stays in memory.
    QVERIFY(Defs().Locate("name", {TFieldValue(std::string("app"))}));
  }

  void templateWithAnUnknownParameterIsRefusedUntilItIsAdded() {
    TDialogRecorder dialogs;
    // "[x]" names no parameter, so OK is refused with a message box. Nothing is written, and
    // editing stays open.
    Editor().AddNode("file");
    Editor().EditFileName->setText("[x].php");
    Editor().ButtonOk->click();
    QCOMPARE(dialogs.MessageBoxes, QStringList{"Param \"[x]\" is not defined, click \"Add param\""});
    QVERIFY(Editor().Editing());
    QVERIFY(!StructureXml().contains("[x].php"));
    // Select("file_2.php") below finds the node, so Cancel keeps the added definition under its
    // default name.
    Editor().ButtonCancel->click();

    AnswerParamDialog("xname", "Alpha\nWide");
    Editor().ButtonAddParam->click();
    QCOMPARE(Params().RecordCount(), 1);
    // Adding a parameter writes structure.xml at once.
    QVERIFY(StructureXml().contains("xname"));
    Select("file_2.php");
    Editor().SetEnableInput(true);
    Editor().EditFileName->setText("[xname].php");
    Editor().ButtonOk->click();
    // Still one message box: the renamed template passed, and it was saved.
    QCOMPARE(dialogs.MessageBoxes.size(), 1);
    QVERIFY(StructureXml().contains("[xname].php"));
  }

  // "abc" is refused while "kind" is accepted. "module" is taken because every row first adds it.
  // A max of 0 passes the range check, and the accepted row uses it.
  void paramDialogChecks_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("values");
    QTest::addColumn<int>("minChars");
    QTest::addColumn<int>("maxChars");
    QTest::addColumn<QString>("message");
    QTest::newRow("short name") << "abc"
                                << "Alpha" << 3 << 50 << "Name is too short";
    QTest::newRow("digit first") << "1abc"
                                 << "Alpha" << 3 << 50 << "Name can't start with a number";
    QTest::newRow("special name") << "type"
                                  << "Alpha" << 3 << 50 << "Name \"type\" is already in use as a special value name.";
    QTest::newRow("taken") << "module"
                           << "Alpha" << 3 << 50 << "A param with this name already exists.";
    // A minimum equal to the maximum is refused.
    QTest::newRow("min not below max") << "kind"
                                       << "Alpha" << 50 << 50 << "Max char count is greater then zero";
    QTest::newRow("no values") << "kind"
                               << " \n " << 3 << 50 << "At least one value should be defined";
    QTest::newRow("value too short") << "kind"
                                     << "Alpha\nab" << 3 << 50
                                     << "Value on line 2 is not valid: minimal length of value is 3 chars";
    QTest::newRow("value digit first") << "kind"
                                       << "9abc" << 3 << 50
                                       << "Value on line 1 is not valid: value can't start with a number";
    QTest::newRow("value char") << "kind"
                                << "ab-cd" << 3 << 0
                                << "Value on line 1 is not valid: only \"A-Z\", \"a-z\", \"0-9\" and \"_\" are "
                                   "allowed chars";
    QTest::newRow("accepted") << "kind"
                              << "Wide\nnarrow_1" << 3 << 0 << "";
  }
  void paramDialogChecks() {
    QFETCH(QString, name);
    QFETCH(QString, values);
    QFETCH(int, minChars);
    QFETCH(int, maxChars);
    QFETCH(QString, message);
    TDialogRecorder dialogs;
    // Each row starts with one parameter, "module", so the "taken" row has a name to clash with.
    AnswerParamDialog("module", "admin_1");
    Editor().ButtonAddParam->click();
    QCOMPARE(Params().RecordCount(), 1);
    AnswerParamDialog(name, values, minChars, maxChars);
    Editor().ButtonAddParam->click();
    // Both channels are joined so that each row expects exactly one message, whichever kind of
    // dialog shows it.
    const QStringList shown = dialogs.Messages + dialogs.MessageBoxes;
    if (message.isEmpty()) {
      QCOMPARE(shown, QStringList{});
      QCOMPARE(Params().RecordCount(), 2);
    } else {
      QCOMPARE(shown, QStringList{message});
      QCOMPARE(Params().RecordCount(), 1);
    }
  }

  void paramNameTypingKeepsToItsCharacters() {
    // The dialog is driven directly through real key clicks instead of the hook.
    TFormFileParamEdit& dialog = Editor().FormFileParamEdit();
    dialog.Prepare(true);
    dialog.EditName->setFocus();
    QTest::keyClicks(dialog.EditName, "ab#C-9");
    // The expected text shows '#' and 'C' each arriving as 'a', while '-' and '9' pass unchanged.
    QCOMPARE(dialog.EditName->text(), QString("abaa-9"));
    QTest::keyClick(dialog.EditName, Qt::Key_Backspace);
    QCOMPARE(dialog.EditName->text(), QString("abaa-"));
  }

  void renamingAParameterRenamesItsUses() {
    AnswerParamDialog("xpar", "Alpha");
    Editor().ButtonAddParam->click();
    Select("root");
    AddNamed("dir", "[xpar]");
    // The tree uses both forms, "[xpar]" and "{xpar}", so the rename must reach both.
    AddNamed("file", "{xpar}Controller.php");
    QCOMPARE(Tree(), QStringList({"dir root", "  dir [xpar]", "    file {xpar}Controller.php"}));
    // Locate makes xpar the current parameter, which OnEditParam then edits.
    QVERIFY(Params().Locate("name", {TFieldValue(std::string("xpar"))}));
    AnswerParamDialog("xname", "Alpha");
    Editor().OnEditParam();
    // The rename replaces the record rather than adding one, and every template using the old name
    // follows it.
    QCOMPARE(Params().RecordCount(), 1);
    QCOMPARE(Tree(), QStringList({"dir root", "  dir [xname]", "    file {xname}Controller.php"}));
    QVERIFY(StructureXml().contains("{xname}Controller.php"));

    // Still used: the parameter stays.
    TDialogRecorder dialogs;
    // Deleting is asked first and then refused, because nodes still use the parameter.
    Editor().ButtonDeleteParam->click();
    QCOMPARE(dialogs.Questions, QStringList{"Delete param \"xname\""});
    QCOMPARE(dialogs.Messages, QStringList{"Cant delete param"});
    QCOMPARE(dialogs.Infos, QStringList{"There are nodes that use this parameter"});
    QCOMPARE(Params().RecordCount(), 1);
  }

  void menuOperationsSaveEachTime() {
    TDialogRecorder dialogs;
    // Each AddNamed nests under the node just added, so lib sits inside app and Cart.php inside
    // lib.
    AddNamed("dir", "app");
    AddNamed("dir", "lib");
    AddNamed("file", "Cart.php");
    QCOMPARE(Tree(), QStringList({"dir root", "  dir app", "    dir lib", "      file Cart.php"}));

    // Move the file one directory up.
    Select("Cart.php");
    const QString beforeMove = StructureXml();
    // MenuAction triggers the entry by its text and asks first. Cart.php moves to level 3, beside
    // lib.
    Editor().MenuAction("Move one directory up");
    QCOMPARE(dialogs.Questions.last(), QString("Move node \"Cart.php\" one directory up"));
    QCOMPARE(Tree(), QStringList({"dir root", "  dir app", "    dir lib", "    file Cart.php"}));

    // Cut lib and paste it under the root.
    const QString afterMove = StructureXml();
    QVERIFY(afterMove != beforeMove);
    Select("lib");
    Editor().MenuAction("Cut");
    Select("root");
    // After a Cut, the root's menu offers only Paste.
    QCOMPARE(Editor().MenuEntries(), QStringList{"Paste"});
    Editor().MenuAction("Paste");
    // lib lands as the root's last child. It is empty because Cart.php was moved out of it.
    QCOMPARE(Tree(), QStringList({"dir root", "  dir app", "    file Cart.php", "  dir lib"}));
    QVERIFY(StructureXml() != afterMove);

    // Copy app under lib, then delete app keeping its children: they move up.
    Select("app");
    Editor().MenuAction("Copy");
    Select("lib");
    // Copying keeps the original app, and the pasted copy brings its Cart.php child along.
    Editor().MenuAction("Paste");
    QCOMPARE(Tree(), QStringList({"dir root", "  dir app", "    file Cart.php", "  dir lib", "    dir app",
                                  "      file Cart.php"}));
    const QString beforeDelete = StructureXml();
    Select("lib");
    // Deleting lib but keeping its children would move the copied app up to the root, beside the
    // existing app.
    Editor().MenuAction("Delete but keep childs");
    QCOMPARE(dialogs.QuestionInfos.last(), QString("The childs will move one level up"));
    QVERIFY(!dialogs.Messages.isEmpty());  // a sibling "app" exists already: refused with its message
    QCOMPARE(StructureXml(), beforeDelete);

    // "No" keeps a node; "Yes" deletes it with its subtree, and the file says so.
    dialogs.ConfirmAnswer = false;
    Editor().MenuAction("Delete");
    QCOMPARE(Tree().size(), 6);
    dialogs.ConfirmAnswer = true;
    Editor().MenuAction("Delete");
    QCOMPARE(dialogs.Questions.last(), QString("Delete node \"lib\""));
    QCOMPARE(Tree(), QStringList({"dir root", "  dir app", "    file Cart.php"}));
    // lib goes with the copied app under it, and the file no longer names lib.
    QVERIFY(!StructureXml().contains("lib"));
  }

  void showExampleOpensTheExampleWindow() {
    AnswerParamDialog("module", "admin\nshop");
    Editor().ButtonAddParam->click();
    AddNamed("dir", "[module]");
    int shown = 0;
    // The hook takes the place of showing the example window. It sees the window already
    // generated, with root plus one directory for each of the two values.
    Editor().RunExample = [&](TFormProjectStructureExample& example) {
      ++shown;
      QCOMPARE(example.DBGridExample->model()->rowCount(), 3);  // root, admin, shop
    };
    Editor().ButtonShowExample->click();
    QCOMPARE(shown, 1);
  }
};

VINTREL_GUI_TEST(TestFrmProjectStructureConfig, "test_frm_project_structure_config")
#include "test_frm_project_structure_config.moc"
