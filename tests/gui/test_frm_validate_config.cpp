// The "Code Rules" page: the rule editor built from the catalogue, view and edit modes, inputs
// by kind of value, cancel, save into the rule table and coderules.xml, restore defaults, and
// the help pages beside the list (labels, inputs getting the focus, links between pages).
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTextBrowser>
#include <QtTest>
#include <memory>

#include "GuiTestMain.h"
#include "GuiTestSupport.h"
#include "app/AppData.h"
#include "app/AppProjects.h"
#include "gui/rules/FrmEditValidateConfig.h"
#include "gui/rules/FrmValidateConfig.h"
#include "rules/CodeRuleStoreXML.h"
#include "rules/ValidationDataSets.h"
#include "snapshot/CodeDbData.h"
#include "db/DataBase.h"

using namespace vintrel;
using namespace vintrel::gui;
using vintrel::gui::test::ReadFile;
using vintrel::gui::test::TDialogRecorder;

// Each test gets a fresh temporary project folder, app data, code data and page from init, and
// cleanup destroys them again, so no rule value or saved file carries over from one test to the
// next.
class TestFrmValidateConfig : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> FTemp;
  std::unique_ptr<TAppData> FApp;
  std::unique_ptr<TCodeDbData> FCodeData;
  // The page is built over references to FCodeData and FApp, so it must be destroyed before them;
  // cleanup resets it first.
  std::unique_ptr<TFormValidateConfig> FPage;
  // Collects every flag passed to FOnChangeEditModeEvent, in order. Tests can then compare the
  // whole sequence of mode changes, for example {true, false} after Edit then Cancel.
  QList<bool> FEditEvents;

  TFormEditValidateConfig& Editor() { return FPage->FormEditValidateConfig(); }
  TRecordTable& Rules() { return *FApp->FProject->FDataSetValidationRule; }
  template <typename T>
  T* Control(const QString& name) {
    // Searches all descendants of the scroll area's content widget by object name and returns
    // nullptr when no child of type T has that name. Inputs are named "code_rule_<group>_<name>",
    // as in the cases below.
    return Editor().ScrollBoxRules->widget()->findChild<T*>(name);
  }
  // Reads the view-mode label named after the input plus "_value". The result of Control is used
  // without a null check, so the name must exist.
  QString ValueText(const QString& controlName) { return Control<QLabel>(controlName + "_value")->text(); }
  /// The stored value of a rule; -999 when it has no row.
  int Stored(const std::string& group, const std::string& name) {
    // Locate also moves the table's cursor to the row that FieldByName then reads. The -999 value
    // cannot be a stored setting, so a missing row shows up plainly in a failed QCOMPARE.
    if (!Rules().Locate("group_name;name", {TFieldValue(group), TFieldValue(name)})) return -999;
    return static_cast<int>(Rules().FieldByName("value").AsInteger());
  }
  void SetStored(const std::string& group, const std::string& name, int value) {
    // A failed QVERIFY returns from this helper only, before Edit, and the failure is recorded for
    // the running test.
    QVERIFY(Rules().Locate("group_name;name", {TFieldValue(group), TFieldValue(name)}));
    // The value goes straight into the table and bypasses the page. The page shows it only after
    // Clear, which is why the tests call Clear after SetStored.
    Rules().Edit();
    Rules().FieldByName("value").SetAsInteger(value);
    Rules().Post();
  }
  // This is the file the page writes on Save, under the .code folder that init creates inside the
  // project directory.
  QString CodeRulesXml() { return ReadFile(FTemp->path() + "/.code/coderules.xml"); }

 private slots:
  void init() {
    FTemp = std::make_unique<QTemporaryDir>();
    // Saving needs this folder; saveErrorKeepsEditing removes it to make the write fail.
    QVERIFY(QDir(FTemp->path()).mkpath(".code"));
    FApp = std::make_unique<TAppData>(StdStr(FTemp->filePath("config.ini")));
    FApp->FProject->FDir = StdStr(FTemp->path());
    // The rule table as opening a project leaves it: defaults for every rule.
    std::string error;
    // none.xml is never created, and the error text is not checked. The row count on the next line
    // is what shows that the table was filled.
    TCodeRuleStoreXML().Load(Rules(), FTemp->filePath("none.xml").toStdString(), error);
    QCOMPARE(Rules().RecordCount(), 109);
    FCodeData = std::make_unique<TCodeDbData>(TCodeDbContext{*FApp->FDataBase, std::string(), FApp->FVersion});
    FPage = std::make_unique<TFormValidateConfig>(nullptr, *FCodeData, *FApp);
    FEditEvents.clear();
    // The hook is set after construction, so only mode changes caused by the tests are recorded.
    FPage->FOnChangeEditModeEvent = [this](bool editing) { FEditEvents << editing; };
    FPage->resize(1100, 700);
    FPage->show();
    // The page is shown and exposed so that the isVisible checks and the focus changes in the help
    // test behave as on screen.
    QVERIFY(QTest::qWaitForWindowExposed(FPage.get()));
  }
  void cleanup() {
    FPage.reset();
    FCodeData.reset();
    FApp.reset();
    FTemp.reset();
  }

  void rowsFromTheCatalogue() {
    QWidget* area = Editor().ScrollBoxRules->widget();
    // One value text per shown rule; no row of the structure set.
    QCOMPARE(area->findChildren<QLabel*>(QRegularExpression("^code_rule_.*_value$")).size(), 109);
    QVERIFY(Control<QLabel>("code_rule_structure_node_is_wrong_type_value") == nullptr);
    struct TCase {
      QString Name;
      QString Value;
      const char* Kind;
    };
    // Kind is the exact class name of the input. Yes/no rules use a plain QWidget that holds
    // "_yes" and "_no" radio buttons, choice rules use a QComboBox, and limits use a QSpinBox.
    const QList<TCase> cases = {
        {"code_rule_file_require_declare_strict_types", "No", "QWidget"},
        {"code_rule_file_block_close_tag", "Yes", "QWidget"},
        {"code_rule_file_require_file_type_check", "one type per file", "QComboBox"},
        {"code_rule_class_max_method_count", "100", "QSpinBox"},
        {"code_rule_method_require_name_format", "camelCase", "QComboBox"},
    };
    for (const TCase& c : cases) {
      QWidget* input = Control<QWidget>(c.Name);
      QVERIFY2(input != nullptr, qPrintable(c.Name));
      // className compares the exact class, so a subclass of the expected input would fail this
      // check.
      QCOMPARE(QString(input->metaObject()->className()), QString(c.Kind));
      QCOMPARE(ValueText(c.Name), c.Value);
      // View mode: the text, not the input.
      QVERIFY(!input->isVisible());
      QVERIFY(Control<QLabel>(c.Name + "_value")->isVisible());
    }
    QVERIFY(Control<QRadioButton>("code_rule_file_block_close_tag_yes")->isChecked());
    // A limit cannot go below its default.
    QCOMPARE(Control<QSpinBox>("code_rule_class_max_method_count")->minimum(), 100);
    // Together with the minimum, the spin box accepts values from 100 to 10000 for this limit.
    QCOMPARE(Control<QSpinBox>("code_rule_class_max_method_count")->maximum(), 10000);
    QVERIFY(FPage->ButtonEdit->isEnabled());
    QVERIFY(!FPage->ButtonSave->isEnabled());
    QVERIFY(!FPage->ButtonCancel->isEnabled());
    QVERIFY(!Editor().LinkLabelRestoreDefaults->isVisible());
  }

  void editCancelKeepsTheStoredValues() {
    FPage->ButtonEdit->click();
    // A single click on Edit fires the hook once with true and swaps the labels for the inputs.
    QCOMPARE(FEditEvents, QList<bool>{true});
    QVERIFY(!FPage->ButtonEdit->isEnabled());
    QVERIFY(FPage->ButtonSave->isEnabled());
    QVERIFY(Editor().LinkLabelRestoreDefaults->isVisible());
    QVERIFY(Control<QSpinBox>("code_rule_class_max_method_count")->isVisible());
    QVERIFY(!Control<QLabel>("code_rule_class_max_method_count_value")->isVisible());
    // These edits change only the inputs; the rule table is untouched until Save.
    Control<QSpinBox>("code_rule_class_max_method_count")->setValue(250);
    Control<QRadioButton>("code_rule_file_block_close_tag_no")->setChecked(true);

    FPage->ButtonCancel->click();
    QCOMPARE(FEditEvents, QList<bool>({true, false}));
    QCOMPARE(Stored("class", "max_method_count"), 100);
    QCOMPARE(ValueText("code_rule_class_max_method_count"), "100");
    QCOMPARE(ValueText("code_rule_file_block_close_tag"), "Yes");
    // Cancel writes no file.
    QVERIFY(!QFile::exists(FTemp->path() + "/.code/coderules.xml"));
    // What was typed stays in the input until the page is cleared.
    QCOMPARE(Control<QSpinBox>("code_rule_class_max_method_count")->value(), 250);
    // Clear reloads the inputs from the table, so the 250 typed above becomes the stored 100.
    FPage->Clear();
    QCOMPARE(Control<QSpinBox>("code_rule_class_max_method_count")->value(), 100);
  }

  void saveWritesTheRuleTableAndTheFile() {
    TDialogRecorder dialogs;
    SetStored("var", "block_globals", 2);        // neither yes nor no
    SetStored("class", "max_method_count", 25);  // below the default
    // Clear makes the page read the values that SetStored put straight into the table.
    FPage->Clear();
    QCOMPARE(ValueText("code_rule_class_max_method_count"), "25");
    // A stored 2 matches neither Yes nor No, so the label is empty and, after Edit, neither radio
    // button is checked.
    QCOMPARE(ValueText("code_rule_var_block_globals"), "");
    FPage->ButtonEdit->click();
    QVERIFY(!Control<QRadioButton>("code_rule_var_block_globals_yes")->isChecked());
    QVERIFY(!Control<QRadioButton>("code_rule_var_block_globals_no")->isChecked());
    // The spin box shows 100 although 25 is stored, because its minimum is 100 and QSpinBox raises
    // 25 to it. Saving then writes 100, as checked below.
    QCOMPARE(Control<QSpinBox>("code_rule_class_max_method_count")->value(), 100);
    Control<QSpinBox>("code_rule_interface_max_method_count")->setValue(300);
    // Selects the combo item whose data is "4". The label after saving shows "snake_case" for that
    // item.
    SelectValue(Control<QComboBox>("code_rule_method_require_name_format"), "4");

    FPage->ButtonSave->click();
    QVERIFY(dialogs.MessageBoxes.isEmpty());
    QCOMPARE(FEditEvents.last(), false);
    QVERIFY(FPage->ButtonEdit->isEnabled());
    // Save updates the existing rows in place: there are still 109 rows and no duplicates.
    QCOMPARE(Rules().RecordCount(), 109);
    // A yes/no rule with neither button checked is saved as 0.
    QCOMPARE(Stored("var", "block_globals"), 0);
    QCOMPARE(Stored("class", "max_method_count"), 100);
    QCOMPARE(Stored("interface", "max_method_count"), 300);
    QCOMPARE(Stored("method", "require_name_format"), 4);
    QCOMPARE(ValueText("code_rule_method_require_name_format"), "snake_case");
    QCOMPARE(ValueText("code_rule_interface_max_method_count"), "300");
    const QString xml = CodeRulesXml();
    // The file opens with the config root and the file group, uses CRLF line ends, and indents two
    // spaces per level.
    QVERIFY(xml.startsWith("<config>\r\n  <group name=\"file\">\r\n"));
    QVERIFY(xml.contains("    <rule name=\"max_method_count\">300</rule>\r\n"));
    QVERIFY(xml.contains("    <rule name=\"block_globals\">0</rule>\r\n"));
    // One rule element is written for each row of the table.
    QCOMPARE(xml.count("<rule "), 109);
  }

  void saveErrorKeepsEditing() {
    TDialogRecorder dialogs;
    QVERIFY(QDir(FTemp->path() + "/.code").removeRecursively());
    FPage->ButtonEdit->click();
    FPage->ButtonSave->click();
    // TDialogRecorder collects the message text instead of showing a box, so the exact error can
    // be compared.
    QCOMPARE(dialogs.MessageBoxes, QStringList{"Error saving file: directory not found."});
    QVERIFY(FPage->ButtonSave->isEnabled());
    // On a failed save the page stays in edit mode and fires no false event: FEditEvents still
    // holds only the true from Edit.
    QVERIFY(Editor().EditMode());
    QCOMPARE(FEditEvents, QList<bool>{true});
  }

  void restoreDefaultsShowsThemWithoutStoring() {
    TDialogRecorder dialogs;
    SetStored("class", "max_method_count", 400);
    FPage->Clear();
    FPage->ButtonEdit->click();
    // The recorded question is answered No, so the inputs keep the stored 400.
    dialogs.ConfirmAnswer = false;
    Editor().LinkLabelRestoreDefaults->linkActivated("restore");
    QCOMPARE(Control<QSpinBox>("code_rule_class_max_method_count")->value(), 400);
    dialogs.ConfirmAnswer = true;
    Editor().LinkLabelRestoreDefaults->linkActivated("restore");
    QCOMPARE(dialogs.Questions, QStringList({"Restore defaults?", "Restore defaults?"}));
    // Answered Yes, the input shows the default 100.
    QCOMPARE(Control<QSpinBox>("code_rule_class_max_method_count")->value(), 100);
    FPage->ButtonCancel->click();
    // Restore changes only the inputs, so Cancel leaves the stored 400 both in the table and on
    // the label.
    QCOMPARE(Stored("class", "max_method_count"), 400);
    QCOMPARE(ValueText("code_rule_class_max_method_count"), "400");
  }

  void helpPagesBesideTheList() {
    // The start page first.
    QCOMPARE(QString::fromStdString(Editor().ShownHelpKey), QString("help_start"));
    QVERIFY(Editor().WebBrowser->toPlainText().startsWith("Code Rules"));

    // A label: the page of the rule name, titled with that row's label (escaped in the page).
    QList<QLabel*> links;
    // Picks the rich-text labels that link to this rule name; exactly one label carries the link.
    for (QLabel* label : Editor().ScrollBoxRules->widget()->findChildren<QLabel*>())
      if (label->text().contains("href=\"block_short_open_tag\"")) links << label;
    QCOMPARE(links.size(), 1);
    emit links[0]->linkActivated("block_short_open_tag");
    // The title keeps the raw "<?", while the page's HTML has it escaped as "&lt;?". The text is
    // therefore shown rather than parsed as a tag.
    QCOMPARE(QString::fromStdString(Editor().ShownHelpTitle), QString("Block PHP short open tag - <?"));
    QVERIFY(Editor().WebBrowser->toPlainText().startsWith("Block PHP short open tag - <?"));
    QVERIFY(Editor().WebBrowser->toHtml().contains("&lt;?"));

    // An input getting the focus: the same page for the rule name in every set, the row's title.
    FPage->ButtonEdit->click();
    // The class and method rows share the key require_name_format, so both show the same page
    // text, compared below.
    Control<QComboBox>("code_rule_class_require_name_format")->setFocus();
    // QTRY_COMPARE waits for the event loop, because the page is switched only when the focus-in
    // event is handled.
    QTRY_COMPARE(QString::fromStdString(Editor().ShownHelpKey), QString("require_name_format"));
    const QString classPage = Editor().WebBrowser->toPlainText();
    Control<QComboBox>("code_rule_method_require_name_format")->setFocus();
    QTRY_COMPARE(QString::fromStdString(Editor().ShownHelpTitle), QString("Require name format"));
    QCOMPARE(Editor().WebBrowser->toPlainText(), classPage);
    // A radio button inside a yes/no row also switches the page to that row's rule.
    Control<QRadioButton>("code_rule_var_block_globals_no")->setFocus();
    QTRY_COMPARE(QString::fromStdString(Editor().ShownHelpKey), QString("block_globals"));

    // A link inside a page leads to another rule's page; one that names no rule changes nothing.
    emit Editor().WebBrowser->anchorClicked(QUrl("method-block_magic__set"));
    QCOMPARE(QString::fromStdString(Editor().ShownHelpKey), QString("block_magic__set"));
    QCOMPARE(QString::fromStdString(Editor().ShownHelpTitle), QString("Block magic __set"));
    emit Editor().WebBrowser->anchorClicked(QUrl("method-no_such_rule"));
    emit Editor().WebBrowser->anchorClicked(QUrl("https://example.org/"));
    QCOMPARE(QString::fromStdString(Editor().ShownHelpKey), QString("block_magic__set"));

    // A rule without a page says so as plain text.
    Editor().ShowHelp("max_line_count", "Max line count");
    QCOMPARE(Editor().WebBrowser->toPlainText(), QString("help not found for rule max_line_count"));
  }

 private:
  // findData returns -1 when no item carries the value, and index -1 leaves the combo with no
  // current item.
  static void SelectValue(QComboBox* box, const QString& value) { box->setCurrentIndex(box->findData(value)); }
};

VINTREL_GUI_TEST(TestFrmValidateConfig, "test_frm_validate_config")
#include "test_frm_validate_config.moc"
