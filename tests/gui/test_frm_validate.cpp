// Validation in the workspace over a real snapshot on the private test server: the definition
// check before a run, a run from the dialog on its worker with the dialog showing each step,
// and the result view: its rule filter panel and filter, the three view choices, ignoring and
// un-ignoring with ignore.xml, "Add To Config" with structure.xml, the CSV export and the code
// viewer.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QtTest>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <memory>
#include <sstream>

#include "GuiTestMain.h"
#include "browse/ValidationResultView.h"
#include "GuiTestSupport.h"
#include "app/AppConfig.h"
#include "app/AppData.h"
#include "app/AppProjectOps.h"
#include "app/AppProjects.h"
#include "app/AppTestServer.h"
#include "CliApp.h"
#include "gui/app/FrmProject.h"
#include "gui/browse/FrmCodeFileViewer.h"
#include "gui/browse/FrmProjectData.h"
#include "gui/browse/RecordTableModel.h"
#include "gui/rules/FrmValidate.h"
#include "gui/rules/FrmValidateConfig.h"
#include "gui/rules/FrmValidateResult.h"
#include "gui/snapshot/FrmCodeDataLoader.h"
#include "rules/IgnoreList.h"
#include "rules/ValidationDataSets.h"
#include "rules/ValidationReport.h"
#include "snapshot/CodeDbData.h"
#include "snapshot/SnapshotImport.h"
#include "browse/CodeFileView.h"
#include "structure/DataSetNodeDef.h"
#include "util/TavikDataSetHelper.h"

using namespace vintrel;
using namespace vintrel::gui;
using vintrel::gui::test::ReadFile;
using vintrel::gui::test::TDialogRecorder;
using vintrel::gui::test::WhenShown;
using vintrel::gui::test::WriteFile;

namespace {

/// One result row as a check writes it.
struct TResultRow {
  // FileName, GroupName, RuleName and Msg are filled by every sample; the later fields have
  // defaults so most rows can be written with five values.
  std::string FileName, GroupName, RuleName, Msg;
  int LineNr = 0;
  // NodeType, Name and NodeDefId are set only on node_definition_not_found rows; "Add To Config"
  // builds the new definition from them, with NodeDefId as its parent.
  std::string NodeType = {}, Name = {};
  std::int64_t NodeDefId = 0;
  bool Ignored = false;
};

}  // namespace

// The slots share one project, "shop", whose snapshot is taken once in initTestCase, and one
// workspace window. Qt Test runs the slots in the order they are declared, so the database, the
// .code files and the view's settings carry over from one slot to the next; several slots undo
// their changes at their end for this reason.
class TestFrmValidate : public QObject {
  Q_OBJECT

  std::unique_ptr<vintrel::test::TTestConfigDir> FConfig;
  // Owns the temporary directory that holds the project; FDir is the project directory "shop"
  // inside it.
  std::unique_ptr<QTemporaryDir> FTemp;
  std::unique_ptr<TAppData> FApp;
  std::unique_ptr<TFormProject> FProject;
  QString FDir;

  // The workspace's validation result table, which the result view filters and sorts and which
  // SetResults overwrites.
  TRecordTable& Results() { return FProject->DataSetValidationResult(); }
  /// A value of the project database (the first column of the first row).
  std::string Scalar(const std::string& sql) {
    // Selects the project's database before each query, so the query reads that project's tables.
    FApp->FDataBase->UseDatabase(FApp->FProject->GetDataBaseName());
    const auto rows = FApp->FDataBase->QueryRows(sql);
    // Returns "(none)" when there is no row or no column; callers compare the text, and
    // StoredCount gives the count as a string such as "0".
    return rows.empty() || rows[0].Values.empty() ? std::string("(none)") : rows[0].Values[0];
  }
  /// The number of stored results.
  std::string StoredCount() { return Scalar("SELECT COUNT(*) FROM validation_result"); }
  /// Runs a validation from the dialog to its end.
  void RunValidation() {
    // WhenShown is registered before the click because the click opens the dialog modally and only
    // returns after the run has ended and the dialog has closed.
    TFormValidate& dialog = FProject->FormValidate();
    WhenShown(&dialog, [&dialog] { dialog.ButtonStart->click(); });
    FProject->ButtonValidateSnapshot->click();
  }
  /// Takes a snapshot of the project (an update with `update`); true when it ran as asked.
  bool Snapshot(bool update) {
    // The import writes into the project's database through a TCodeDbData built on the shared
    // connection.
    TCodeDbData data(TCodeDbContext{*FApp->FDataBase, FApp->FProject->GetDataBaseName(), FApp->FVersion});
    TSnapshotImportSettings settings;
    settings.ProjectDir = StdStr(FDir);
    settings.Update = update;
    const TSnapshotImportResult result = TSnapshotImport(data, settings).Execute();
    // An update that the import turned into a full snapshot reports FullSnapshot, which counts as
    // not running as asked.
    return result.Success && !(update && result.FullSnapshot);
  }
  /// "file group rule line[ status]" of every result, in table order.
  std::vector<std::string> ResultRows(bool withStatus) {
    std::vector<std::string> rows;
    TRecordTable& table = Results();
    // Filtering is turned off so every row is listed whatever the view shows; FilterChanged
    // afterwards puts the view's filter back.
    table.SetFiltered(false);
    for (table.First(); !table.Eof(); table.Next())
      rows.push_back(table.FieldByName("file_name").AsString() + " " + table.FieldByName("group_name").AsString() +
                     " " + table.FieldByName("rule_name").AsString() + " " + table.FieldByName("line_nr").AsString() +
                     (withStatus ? " " + table.FieldByName("file_status").AsString() : std::string()));
    View().FilterChanged();
    return rows;
  }
  /// The lines of the results of a file, sorted.
  QList<int> ResultsOf(const std::string& fileName) {
    QList<int> lines;
    TRecordTable& table = Results();
    // Like ResultRows, this reads the unfiltered table and then restores the view's filter, so it
    // returns every line of the file, ignored ones included.
    table.SetFiltered(false);
    for (table.First(); !table.Eof(); table.Next())
      if (table.FieldByName("file_name").AsString() == fileName)
        lines << static_cast<int>(table.FieldByName("line_nr").AsInteger());
    View().FilterChanged();
    std::sort(lines.begin(), lines.end());
    return lines;
  }
  /// The lines of the findings the code viewer of the Data tab shows for a file, sorted.
  static QList<int> FindingsShownFor(TFormProject& project, const std::string& fileName) {
    TFormProjectData& data = project.FormProjectData();
    data.ShowTab("File");
    TDBGridView* grid = data.GridView("File");
    TRecordTable& files = grid->Grid().DataSet();
    // Next sits in the body so the loop stops on the matching row, which stays current for
    // SelectCurrentRecord.
    for (files.First(); !files.Eof() && files.FieldByName("name").AsString() != fileName;) files.Next();
    if (files.Eof()) return {-1};
    grid->SelectCurrentRecord();
    QList<int> lines;
    data.ShowCodeViewer = [&lines](TFormCodeFileViewer& viewer) {
      for (const TCodeFinding& finding : viewer.View().Findings) lines << finding.LineNr;
    };
    data.DoubleClickGrid();
    // The hook captures `lines` by reference, so it is cleared before `lines` goes out of scope.
    data.ShowCodeViewer = nullptr;
    std::sort(lines.begin(), lines.end());
    return lines;
  }
  TFormValidateResult& View() { return FProject->FormValidateResult(); }
  QString IgnoreXml() { return ReadFile(FDir + "/.code/ignore.xml"); }
  bool TabShown(QWidget* tab) { return FProject->PageControl->isTabVisible(FProject->PageControl->indexOf(tab)); }

  /// The result table holds exactly these rows; the view is built over them.
  void SetResults(const std::vector<TResultRow>& rows) {
    TRecordTable& table = Results();
    if (!table.Active()) table.CreateDataSet();
    table.SetFiltered(false);
    table.EmptyDataSet();
    int id = 0;
    for (const TResultRow& r : rows) {
      table.Append();
      table.FieldByName("id").SetAsInteger(++id);
      table.FieldByName("file_name").SetAsString(r.FileName);
      table.FieldByName("group_name").SetAsString(r.GroupName);
      table.FieldByName("rule_name").SetAsString(r.RuleName);
      table.FieldByName("msg").SetAsString(r.Msg);
      table.FieldByName("line_nr").SetAsInteger(r.LineNr);
      table.FieldByName("char_nr").SetAsInteger(1);
      table.FieldByName("is_ignored").SetAsBoolean(r.Ignored);
      table.FieldByName("node_type").SetAsString(r.NodeType);
      table.FieldByName("name").SetAsString(r.Name);
      table.FieldByName("node_def_id").SetAsInteger(r.NodeDefId);
      table.Post();
    }
    // Earlier slots leave other choices in the combo box; index 0 is "hide ignored", the start for
    // each sample.
    View().ComboBoxSelection->setCurrentIndex(0);
    View().Init(false);
  }
  /// The sample findings of the result view's tests.
  void SetSampleResults() {
    // Three magic findings in two files plus one structure finding on lib/Cart.php, a directory
    // "extra" whose parent definition is 1.
    SetResults({{"/index.php", "method", "block_magic__get", "Magic __get", 3},
                {"/index.php", "method", "block_magic__get", "Magic __get", 9},
                {"/lib/Cart.php", "method", "block_magic__get", "Magic __get", 4},
                {"/lib/Cart.php", "structure", "node_definition_not_found", "No definition", 0, "dir", "extra", 1}});
  }
  /// The sample with one more finding of the magic rule, ignored.
  void SetSampleResultsWithIgnored() {
    SetResults({{"/index.php", "method", "block_magic__get", "Magic __get", 3},
                {"/index.php", "method", "block_magic__get", "Magic __get", 9},
                {"/lib/Cart.php", "method", "block_magic__get", "Magic __get", 4},
                {"/lib/Cart.php", "structure", "node_definition_not_found", "No definition", 0, "dir", "extra", 1},
                {"/lib/Cart.php", "method", "block_magic__get", "Magic __get", 8, "", "", 0, true}});
  }
  // Gives nullptr when no check box has that object name, for example when the rule has no
  // results.
  QCheckBox* RuleBox(const QString& name) { return View().ScrollBoxRules->widget()->findChild<QCheckBox*>(name); }
  /// The texts of a grid column, top to bottom.
  QStringList ColumnTexts(int column) {
    // Reads the display text of the grid's model, so it follows the view's sort, filter, grouping
    // and labels rather than the table's stored values.
    QAbstractItemModel* model = View().DBGridValidationResult->model();
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row) texts << model->index(row, column).data().toString();
    return texts;
  }
  /// A mouse click on the title of a grid column.
  void ClickTitle(int column) {
    QHeaderView* header = View().DBGridValidationResult->horizontalHeader();
    // sectionViewportPosition is in viewport coordinates and takes scrolling into account, so the
    // click hits the middle of that title.
    const QPoint point(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, point);
  }
  /// Makes the first visible row with these values current; false when there is none.
  bool GoToResult(const std::string& fileName, const std::string& ruleName, int lineNr) {
    // The table stays filtered here, so only rows the view shows can be made current.
    TRecordTable& table = Results();
    for (table.First(); !table.Eof(); table.Next())
      if (table.FieldByName("file_name").AsString() == fileName &&
          table.FieldByName("rule_name").AsString() == ruleName && table.FieldByName("line_nr").AsInteger() == lineNr) {
        // SelectCurrentRecord moves the grid to the table's current row, and UpdateButtons
        // recomputes which buttons apply to it.
        View().DBGridValidationResult->SelectCurrentRecord();
        View().UpdateButtons();
        return true;
      }
    return false;
  }
  /// The ignored results as "file:line" (sorted); the table's view and current row are kept.
  QStringList IgnoredRows() {
    TRecordTable& table = Results();
    // Saves the filter and position and restores them after the unfiltered scan, so the view the
    // slot set up is kept.
    TTavikDataSetState state = TTavikDataSetHelper::GetState(table);
    table.SetFiltered(false);
    QStringList rows;
    for (table.First(); !table.Eof(); table.Next())
      if (table.FieldByName("is_ignored").AsBoolean())
        rows << QStr(table.FieldByName("file_name").AsString()) + ":" +
                    QString::number(table.FieldByName("line_nr").AsInteger());
    TTavikDataSetHelper::SetState(table, state);
    rows.sort();
    return rows;
  }

 private slots:
  void initTestCase() {
    FConfig = std::make_unique<vintrel::test::TTestConfigDir>();
    QVERIFY(FConfig->Valid());
    FTemp = std::make_unique<QTemporaryDir>();
    FDir = FTemp->filePath("shop");
    QDir(FTemp->path()).mkpath("shop/lib");
    // index.php has two methods and Cart.php one; old.php is in the snapshot but removed from disk
    // right after, so each run finds it missing.
    WriteFile(FDir + "/index.php",
              "<?php\nnamespace App;\n\nclass Shop {\n  public function run() { return 1; }\n"
              "  public function stop() { return 0; }\n}\n");
    WriteFile(FDir + "/lib/Cart.php",
              "<?php\nnamespace App\\Lib;\nclass Cart {\n  public function total() { return 1; }\n}\n");
    WriteFile(FDir + "/lib/old.php", "<?php\nnamespace App\\Lib;\nclass old {\n  public function f() {}\n}\n");
    FApp = std::make_unique<TAppData>(FConfig->ConfigFile());
    FApp->FConfig->Load();
    const std::string snapshotError = vintrel::gui::test::CreateProjectWithSnapshot(*FApp, FDir);
    QVERIFY2(snapshotError.empty(), snapshotError.c_str());
    // Gone since the snapshot.
    QVERIFY(QFile::remove(FDir + "/lib/old.php"));

    // A fixed window size keeps column widths and panel positions alike on each run.
    FProject = vintrel::gui::test::ShowWorkspace(*FApp, 1300, 800);
    QVERIFY(FProject != nullptr);
    QVERIFY(FProject->ButtonValidateSnapshot->isEnabled());
    // Before any run the result tab is hidden.
    QVERIFY(!TabShown(FProject->TabValidationResult));
  }
  void cleanupTestCase() {
    // Reset in reverse order of creation: the workspace was built on FApp, and FApp on the
    // configuration directory.
    FProject.reset();
    FApp.reset();
    FConfig.reset();
  }

  // A definition with the pattern "[nope].php" makes the definition check fail. The timer reports
  // whether the validation dialog opened: if it did, it fires inside the modal loop and sees it
  // visible; if not, it fires during qWait and returns. The bad definition is deleted at the end
  // so later slots start without it.
  void definitionErrorsBlockTheRun() {
    TDialogRecorder dialogs;
    TDataSetNodeDef& defs = *FApp->FProject->FDataSetNodeDef;
    const std::int64_t bad = defs.AddNodeDef("file", 1, "[nope].php");
    bool dialogShown = false;
    // Fires inside the dialog's modal loop if it opens, else after the click has returned.
    QTimer::singleShot(0, &FProject->FormValidate(), [&] {
      if (!FProject->FormValidate().isVisible()) return;
      dialogShown = true;
      FProject->FormValidate().reject();
    });
    FProject->ButtonValidateSnapshot->click();
    QTest::qWait(30);
    QCOMPARE(dialogs.MessageBoxes, QStringList{"Can't execute validation: the node config contains errors"});
    QVERIFY(!dialogShown);
    QVERIFY(!TabShown(FProject->TabValidationResult));
    QVERIFY(defs.GotoId(bad));
    defs.DeleteNode();
  }

  // While the rules are being edited, options, both snapshot buttons and validation are disabled;
  // Cancel enables all four again.
  void editingTheRulesLocksTheWorkspace() {
    TFormValidateConfig& rules = FProject->FormValidateConfig();
    rules.ButtonEdit->click();
    for (QPushButton* button : {FProject->ButtonProjectOptions, FProject->ButtonCreateSnapshot,
                                FProject->ButtonUpdateSnapshot, FProject->ButtonValidateSnapshot})
      QVERIFY2(!button->isEnabled(), qPrintable(button->text()));
    rules.ButtonCancel->click();
    for (QPushButton* button : {FProject->ButtonProjectOptions, FProject->ButtonCreateSnapshot,
                                FProject->ButtonUpdateSnapshot, FProject->ButtonValidateSnapshot})
      QVERIFY2(button->isEnabled(), qPrintable(button->text()));
  }

  // With both options cleared, Start shows "No validation option selected" and starts nothing, so
  // the dialog is not active and Start stays enabled. The boxes are checked again before rejecting
  // so later runs have both parts.
  void noOptionRunsNothing() {
    TDialogRecorder dialogs;
    TFormValidate& dialog = FProject->FormValidate();
    int result = -1;
    WhenShown(&dialog, [&] {
      dialog.CheckBoxValidateStructure->setChecked(false);
      dialog.CheckBoxValidateCode->setChecked(false);
      dialog.ButtonStart->click();
      QVERIFY(!dialog.IsActive());
      QVERIFY(dialog.ButtonStart->isEnabled());
      dialog.CheckBoxValidateStructure->setChecked(true);
      dialog.CheckBoxValidateCode->setChecked(true);
      dialog.reject();
    });
    TAppProject& project = *FApp->FProject;
    // SetData and ShowModal open the dialog directly, so its result can be read from ShowModal.
    dialog.SetData(&FProject->CodeData(), project.FDataSetValidationRule.get(), &Results(),
                   &FProject->CodeData().DataSetDpc(), nullptr, project.FDataSetNodeParam.get(),
                   project.FDataSetNodeDef.get());
    result = dialog.ShowModal();
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(dialogs.Messages, QStringList{"No validation option selected"});
  }

  // The hook runs at each code rule step while the worker waits, and records what the dialog shows
  // at that moment.
  void runFromTheDialogFillsTheResultTab() {
    TDialogRecorder dialogs;
    TFormValidate& dialog = FProject->FormValidate();
    struct TStep {
      int Number, RuleBar, RuleMax, StructureBar, StructureMax;
      QString Label;
      bool CodeBold, StartEnabled;
    };
    QList<TStep> steps;
    // Each step of the code checks, as the dialog shows it while the worker waits.
    dialog.OnRuleStepHook = [&](int number) {
      steps << TStep{number,
                     dialog.ProgressBarRule->value(),
                     dialog.ProgressBarRule->maximum(),
                     dialog.ProgressBarValidateStructure->value(),
                     dialog.ProgressBarValidateStructure->maximum(),
                     dialog.LabelRuleName->text(),
                     dialog.GroupBoxValidate->font().bold(),
                     dialog.ButtonStart->isEnabled()};
    };
    WhenShown(&dialog, [&] { dialog.ButtonStart->click(); });
    FProject->ButtonValidateSnapshot->click();
    // Cleared because the hook captures locals of this slot.
    dialog.OnRuleStepHook = nullptr;

    QCOMPARE(dialogs.Messages, QStringList{"Validation ready"});
    QVERIFY(!steps.isEmpty());
    for (int i = 0; i < steps.size(); ++i) {
      const TStep& s = steps[i];
      // Steps are numbered 1, 2, 3 … with no gap, and the rule bar stands at the step number.
      QCOMPARE(s.Number, i + 1);
      QCOMPARE(s.RuleBar, s.Number);
      QVERIFY(s.RuleMax >= steps.size());
      QVERIFY(s.StructureMax > 0);
      QCOMPARE(s.StructureBar, s.StructureMax);  // the structure part ran first
      QVERIFY2(s.Label.contains(": ") || s.Label == "?", qPrintable(s.Label));
      QVERIFY(s.CodeBold);
      QVERIFY(!s.StartEnabled);
    }
    // The last step's maximum equals the number of steps, so a step was reported for every code
    // rule.
    QCOMPARE(steps.last().RuleMax, steps.size());
    // The comparison went through every result.
    QCOMPARE(dialog.ProgressBarCheckInSync->maximum(), Results().RecordCount());
    QCOMPARE(dialog.ProgressBarCheckInSync->value(), Results().RecordCount());

    // The tab is shown and active with the results; the view hides none of them yet.
    QVERIFY(TabShown(FProject->TabValidationResult));
    QCOMPARE(FProject->PageControl->currentWidget(), FProject->TabValidationResult);
    QVERIFY(Results().RecordCount() > 0);
    QCOMPARE(View().DBGridValidationResult->model()->rowCount(), Results().RecordCount());
    // After the run the first result row is current.
    QCOMPARE(Results().RecNo(), 1);
    // The removed file's findings are "not found"; the others are unchanged.
    bool removedHasResults = false;
    for (Results().First(); !Results().Eof(); Results().Next()) {
      const bool removed = Results().FieldByName("file_name").AsString() == "/lib/old.php";
      removedHasResults = removedHasResults || removed;
      QCOMPARE(QStr(Results().FieldByName("file_status").AsString()), removed ? QString("not found") : QString("ok"));
    }
    // The out-of-sync flag and the message panel both follow whether old.php, removed after the
    // snapshot, has results.
    QCOMPARE(dialog.FIsSnapshotOutOfSync, removedHasResults);
    QCOMPARE(View().PanelMsg->isVisible(), removedHasResults);
    QVERIFY(!dialog.IsActive());
  }

  // SetResults first puts one magic row in the table that is not stored. At step 2 the close is
  // answered "No" and the run goes on; at step 3 it is answered "Yes" and the run stops. The table
  // must then hold the stored rows again, so the added row is gone and the workspace stays on
  // Summary.
  void closingDuringARunAsksFirst() {
    TDialogRecorder dialogs;
    TFormValidate& dialog = FProject->FormValidate();
    SetResults({{"/index.php", "method", "block_magic__get", "Magic __get", 3}});
    FProject->PageControl->setCurrentWidget(FProject->TabSummary);
    QList<bool> activeAtStep;
    // Step 2: the user closes the window and says "No"; step 3: closes again and says "Yes".
    dialog.OnRuleStepHook = [&](int number) {
      activeAtStep << dialog.IsActive();
      if (number == 2 || number == 3) {
        dialogs.ConfirmAnswer = number == 3;
        dialog.reject();
      }
    };
    WhenShown(&dialog, [&] { dialog.ButtonStart->click(); });
    FProject->ButtonValidateSnapshot->click();
    dialog.OnRuleStepHook = nullptr;

    QCOMPARE(dialogs.Questions, QStringList({"Stop validation?", "Stop validation?"}));
    QCOMPARE(activeAtStep.size(), 3);  // the run went on after the "No" and ended after the "Yes"
    QVERIFY(!dialog.IsActive());
    QVERIFY(!dialog.isVisible());
    // A stopped run shows none of its results: the tab shows the stored ones of the run before
    // (which it never replaces), and the workspace stays where it was.
    QVERIFY(TabShown(FProject->TabValidationResult));
    // StoredCount gives a string, so it is turned into a number for the comparison.
    QCOMPARE(Results().RecordCount(), std::stoi(StoredCount()));
    QVERIFY(!Results().Locate("rule_name", {TFieldValue(std::string("block_magic__get"))}));
    QCOMPARE(FProject->PageControl->currentWidget(), FProject->TabSummary);
    // The Data tab shows the stored snapshot again, not the tables as the stopped run left them.
    QCOMPARE(FProject->FormProjectData().GridView("File")->model()->rowCount(), 3);
    // The next run starts from a reset dialog.
    TAppProject& project = *FApp->FProject;
    // SetData resets the dialog: Start is enabled and the rule progress is back at 0.
    dialog.SetData(&FProject->CodeData(), project.FDataSetValidationRule.get(), &Results(),
                   &FProject->CodeData().DataSetDpc(), nullptr, project.FDataSetNodeParam.get(),
                   project.FDataSetNodeDef.get());
    QVERIFY(dialog.ButtonStart->isEnabled());
    QCOMPARE(dialog.ProgressBarRule->value(), 0);
  }

  void gridsAreSuspendedWhileARunGoesOn() {
    TDialogRecorder dialogs;
    TFormValidate& dialog = FProject->FormValidate();
    // The Data tab's grid of files shows its table before the run.
    FProject->PageControl->setCurrentWidget(FProject->TabData);
    FProject->FormProjectData().ShowTab("File");
    TDBGridView* files = FProject->FormProjectData().GridView("File");
    QVERIFY(files != nullptr);
    QVERIFY(files->model()->rowCount() > 0);
    int steps = 0;
    QStringList readWhileRunning;
    // While the worker fills and filters the tables, every grid is suspended and answers no rows.
    dialog.OnRuleStepHook = [&](int) {
      ++steps;
      for (TBoundView* view : TBoundView::Registered()) {
        auto* grid = dynamic_cast<TDBGridView*>(view);
        if (!view->ViewSuspended() || (grid != nullptr && grid->model()->rowCount() != 0))
          readWhileRunning << (grid != nullptr ? grid->objectName() : QString("?"));
      }
    };
    WhenShown(&dialog, [&] { dialog.ButtonStart->click(); });
    FProject->ButtonValidateSnapshot->click();
    dialog.OnRuleStepHook = nullptr;

    QCOMPARE(dialogs.Messages, QStringList{"Validation ready"});
    QVERIFY(steps > 0);
    // More than one registered view means the check covered more than the File grid.
    QVERIFY(TBoundView::Registered().size() > 1);
    QVERIFY2(readWhileRunning.isEmpty(), qPrintable(readWhileRunning.join(", ")));
    // After the run every grid reads its table again.
    for (TBoundView* view : TBoundView::Registered()) QVERIFY(!view->ViewSuspended());
    // Once resumed, the File grid shows every row of its table again.
    QCOMPARE(files->model()->rowCount(), files->Grid().DataSet().RecordCount());
    QVERIFY(files->model()->rowCount() > 0);
  }

  // Each rule with results gets a check box named "checkbox_<group>__<rule>" whose text is its
  // label with the count; each group gets a bold label named "label_<group>". With the sample that
  // gives two boxes, magic (3) and node definition not found (1).
  void rulePanelListsRulesWithResults() {
    SetSampleResults();
    QWidget* panel = View().ScrollBoxRules->widget();
    QStringList names;
    for (const QCheckBox* box : panel->findChildren<QCheckBox*>()) names << box->objectName() + "=" + box->text();
    names.sort();
    QCOMPARE(names, QStringList({"checkbox_method__block_magic__get=Block magic __get (3)",
                                 "checkbox_structure__node_definition_not_found=Node definition not found (1)"}));
    QStringList labels;
    for (const QLabel* label : panel->findChildren<QLabel*>()) {
      labels << label->objectName();
      QVERIFY(label->font().bold());
    }
    labels.sort();
    QCOMPARE(labels, QStringList({"label_method", "label_structure"}));
    // Catalogue order: the structure set comes first, at the top.
    QCOMPARE(panel->findChild<QLabel*>("label_structure")->y(), 25);
    QVERIFY(panel->findChild<QLabel*>("label_method")->y() >
            RuleBox("checkbox_structure__node_definition_not_found")->y());
    // Labels in the grid, not names.
    QCOMPARE(View().DBGridValidationResult->model()->index(0, View().ColumnOfField("group_name")).data().toString(),
             "Method");
    QCOMPARE(View().DBGridValidationResult->model()->index(0, View().ColumnOfField("rule_name")).data().toString(),
             "Block magic __get");
  }

  // The choice adds is_ignored=0 (0, hide), nothing (1, include) or is_ignored=1 (2, show);
  // checked rules are joined with "or" and, with a choice part, put in brackets after AND. "hide,
  // __ in the rule" checks that "checkbox_method__block_magic__get" is split at the first "__"
  // into group "method" and rule "block_magic__get". Rule clauses follow the catalogue order,
  // structure before method. No sample row is ignored, so "show" gives 0 rows.
  void filterFollowsTheCheckedRulesAndTheChoice_data() {
    QTest::addColumn<QStringList>("checked");
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("rows");
    const QString magic = "(group_name='method' and rule_name='block_magic__get')";
    const QString structure = "(group_name='structure' and rule_name='node_definition_not_found')";
    QTest::newRow("hide, none") << QStringList{} << 0 << "is_ignored=0" << 4;
    QTest::newRow("hide, __ in the rule")
        << QStringList{"checkbox_method__block_magic__get"} << 0 << "is_ignored=0 AND (" + magic + ")" << 3;
    QTest::newRow("include, none") << QStringList{} << 1 << "" << 4;
    QTest::newRow("include, two") << QStringList{"checkbox_method__block_magic__get",
                                                 "checkbox_structure__node_definition_not_found"}
                                  << 1 << structure + " or " + magic << 4;
    QTest::newRow("show, none") << QStringList{} << 2 << "is_ignored=1" << 0;
    QTest::newRow("show, one") << QStringList{"checkbox_structure__node_definition_not_found"} << 2
                               << "is_ignored=1 AND (" + structure + ")" << 0;
  }
  void filterFollowsTheCheckedRulesAndTheChoice() {
    QFETCH(QStringList, checked);
    QFETCH(int, choice);
    QFETCH(QString, filter);
    QFETCH(int, rows);
    SetSampleResults();
    // The choice is set before checking boxes; each change rebuilds the filter, so the last state
    // is the one compared.
    View().ComboBoxSelection->setCurrentIndex(choice);
    for (const QString& name : checked) {
      QVERIFY2(RuleBox(name) != nullptr, qPrintable(name));
      RuleBox(name)->setChecked(true);
    }
    QCOMPARE(QStr(Results().Filter()), filter);
    QCOMPARE(QStr(View().FilterText()), filter);
    QCOMPARE(Results().RecordCount(), rows);
    QCOMPARE(View().DBGridValidationResult->model()->rowCount(), rows);
  }

  void ignoreAndRemoveIgnore() {
    TDialogRecorder dialogs;
    // The ignore file and the ignore table are cleared so the slot starts with nothing ignored.
    SetSampleResults();
    QFile::remove(FDir + "/.code/ignore.xml");
    FApp->FProject->FDataSetIgnore->EmptyDataSet();
    QVERIFY(GoToResult("/index.php", "block_magic__get", 9));
    QVERIFY(View().ButtonAddIgnore->isEnabled());
    QVERIFY(!View().ButtonRemoveIgnore->isEnabled());
    // Add To Config applies only to node_definition_not_found findings, so it is disabled on a
    // magic finding.
    QVERIFY(!View().ButtonAddToNodeDefConfig->isEnabled());

    // A "No" changes nothing.
    dialogs.ConfirmAnswer = false;
    View().ButtonAddIgnore->click();
    QCOMPARE(dialogs.Questions, QStringList{"Ignore rule for file"});
    // The question's detail separates the file and the rule label with "\r\n\r\n".
    QCOMPARE(dialogs.QuestionInfos, QStringList{"File: /index.php\r\n\r\nRule: Block magic __get"});
    QCOMPARE(IgnoredRows(), QStringList{});
    QVERIFY(!QFile::exists(FDir + "/.code/ignore.xml"));

    // Both lines of the file are ignored, the other file's finding of the rule is not.
    dialogs.ConfirmAnswer = true;
    View().ButtonAddIgnore->click();
    QCOMPARE(IgnoredRows(), QStringList({"/index.php:3", "/index.php:9"}));
    QCOMPARE(Results().RecordCount(), 2);
    QVERIFY(IgnoreXml().contains("file_name=\"/index.php\" group_name=\"method\" rule_name=\"block_magic__get\""));
    QCOMPARE(FApp->FProject->FDataSetIgnore->RecordCount(), 1);

    // Listed under "Show ignored", where "Remove Ignore" is the button that works.
    View().ComboBoxSelection->setCurrentIndex(2);
    QCOMPARE(Results().RecordCount(), 2);
    View().UpdateButtons();
    QVERIFY(!View().ButtonAddIgnore->isEnabled());
    QVERIFY(View().ButtonRemoveIgnore->isEnabled());
    View().ButtonRemoveIgnore->click();
    QCOMPARE(dialogs.Questions.last(), QString("Remove the ignored rule"));
    QCOMPARE(IgnoredRows(), QStringList{});
    QCOMPARE(Results().RecordCount(), 0);
    QCOMPARE(FApp->FProject->FDataSetIgnore->RecordCount(), 0);
    // Once the last item is removed, ignore.xml still has its list element, now empty.
    QVERIFY(!IgnoreXml().contains("<item"));
    QVERIFY(IgnoreXml().contains("<list>"));
  }

  // On the structure finding for lib/Cart.php, Add To Config adds a definition from the row's node
  // fields (type "dir", name "extra", parent 1), writes structure.xml and shows no message. The
  // finding leaves the result table, so 3 of the 4 sample rows remain.
  void addToConfigAddsTheDefinitionAndSaves() {
    TDialogRecorder dialogs;
    SetSampleResults();
    TDataSetNodeDef& defs = *FApp->FProject->FDataSetNodeDef;
    const int before = defs.RecordCount();
    QVERIFY(GoToResult("/lib/Cart.php", "node_definition_not_found", 0));
    QVERIFY(View().ButtonAddToNodeDefConfig->isEnabled());
    View().ButtonAddToNodeDefConfig->click();
    QVERIFY(dialogs.Messages.isEmpty());
    QCOMPARE(defs.RecordCount(), before + 1);
    QVERIFY(defs.Locate("name", {TFieldValue(std::string("extra"))}));
    QCOMPARE(QStr(defs.FieldByName("node_type").AsString()), QString("dir"));
    QCOMPARE(defs.FieldByName("parent_id").AsInteger(), 1);
    QVERIFY(ReadFile(FDir + "/.code/structure.xml").contains("extra"));
    Results().SetFiltered(false);
    QCOMPARE(Results().RecordCount(), 3);
    QVERIFY(!Results().Locate("rule_name", {TFieldValue(std::string("node_definition_not_found"))}));
    // The Locate above made the new definition current; its id is used to delete it and save,
    // which restores structure.xml for later slots.
    QVERIFY(defs.GotoId(defs.FieldByName("id").AsInteger()));
    defs.DeleteNode();
    FApp->FProject->SaveStructure();
  }

  // The number per rule follows the choice about ignored findings, not the checked rules; the
  // total line follows both.
  void rulesShowTheirCountsAndTheTotalLineFollowsTheFilter_data() {
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("checked");  // empty: none
    QTest::addColumn<QString>("magic");
    QTest::addColumn<QString>("structure");
    QTest::addColumn<QString>("total");
    // With the ignored sample, "hide" counts magic as 3 and the total as 3 + 1 = 4 findings, 1
    // ignored, in index.php and lib/Cart.php. "show" counts only the ignored magic row: 0
    // findings, 1 ignored, 1 file. Checking structure under "hide" cuts the total to that one
    // finding, and its ignored count to 0, since the ignored row is a magic row.
    QTest::newRow("hide") << 0 << ""
                          << "Block magic __get (3)"
                          << "Node definition not found (1)"
                          << "4 findings, 1 ignored, in 2 files";
    QTest::newRow("include") << 1 << ""
                             << "Block magic __get (4)"
                             << "Node definition not found (1)"
                             << "4 findings, 1 ignored, in 2 files";
    QTest::newRow("show") << 2 << ""
                          << "Block magic __get (1)"
                          << "Node definition not found (0)"
                          << "0 findings, 1 ignored, in 1 file";
    QTest::newRow("hide, structure checked") << 0 << "checkbox_structure__node_definition_not_found"
                                             << "Block magic __get (3)"
                                             << "Node definition not found (1)"
                                             << "1 finding, 0 ignored, in 1 file";
    QTest::newRow("include, magic checked") << 1 << "checkbox_method__block_magic__get"
                                            << "Block magic __get (4)"
                                            << "Node definition not found (1)"
                                            << "3 findings, 1 ignored, in 2 files";
  }
  void rulesShowTheirCountsAndTheTotalLineFollowsTheFilter() {
    QFETCH(int, choice);
    QFETCH(QString, checked);
    QFETCH(QString, magic);
    QFETCH(QString, structure);
    QFETCH(QString, total);
    SetSampleResultsWithIgnored();
    View().ComboBoxSelection->setCurrentIndex(choice);
    if (!checked.isEmpty()) RuleBox(checked)->setChecked(true);
    QCOMPARE(RuleBox("checkbox_method__block_magic__get")->text(), magic);
    QCOMPARE(RuleBox("checkbox_structure__node_definition_not_found")->text(), structure);
    QCOMPARE(View().LabelTotal->text(), total);
  }

  // Names from i % 1001 give 1001 distinct files for 1234 rows, so both counts need a thousands
  // separator.
  void countsHaveThousandsSeparators() {
    std::vector<TResultRow> rows;
    for (int i = 0; i < 1234; ++i)
      rows.push_back(
          {QString("/f%1.php").arg(i % 1001).toStdString(), "method", "block_magic__get", "Magic __get", i + 1});
    SetResults(rows);
    QCOMPARE(RuleBox("checkbox_method__block_magic__get")->text(), QString("Block magic __get (1,234)"));
    QCOMPARE(View().LabelTotal->text(), QString("1,234 findings, 0 ignored, in 1,001 files"));
  }

  // On the first validation of a session the view is not on screen when its panel is built:
  // the rule names still fit, and the panel is as wide as they are.
  void rulePanelIsNeverCut() {
    FProject->PageControl->setCurrentWidget(FProject->TabSummary);
    QVERIFY(!View().isVisible());
    SetSampleResults();
    QWidget* panel = View().ScrollBoxRules->widget();
    const QList<QCheckBox*> boxes = panel->findChildren<QCheckBox*>();
    QCOMPARE(boxes.size(), 2);
    for (const QCheckBox* box : boxes) {
      QVERIFY2(box->width() >= box->sizeHint().width(), qPrintable(box->text()));
      QVERIFY2(box->geometry().right() < panel->width(), qPrintable(box->text()));
    }
    FProject->PageControl->setCurrentWidget(FProject->TabValidationResult);
    QTRY_VERIFY(View().isVisible());
    QTRY_VERIFY(View().ScrollBoxRules->viewport()->width() >= panel->width());
  }

  void titleClicksSortAscendingThenDescending() {
    SetSampleResults();
    // SortBy(-1, false) clears any sort left by an earlier slot, so the rows start in insertion
    // order: 3, 9, 4, 0.
    View().SortBy(-1, false);
    const int line = View().ColumnOfField("line_nr");
    QHeaderView* header = View().DBGridValidationResult->horizontalHeader();
    QVERIFY(header->isSortIndicatorShown());
    ClickTitle(line);
    QCOMPARE(ColumnTexts(line), QStringList({"0", "3", "4", "9"}));
    QCOMPARE(header->sortIndicatorSection(), line);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    ClickTitle(line);
    QCOMPARE(ColumnTexts(line), QStringList({"9", "4", "3", "0"}));
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // The first row of the grid is the current one; the order outlives a filter change.
    QCOMPARE(Results().FieldByName("line_nr").AsInteger(), 9);
    RuleBox("checkbox_method__block_magic__get")->setChecked(true);
    QCOMPARE(ColumnTexts(line), QStringList({"9", "4", "3"}));
    QCOMPARE(Results().FieldByName("line_nr").AsInteger(), 9);
    // Another column: ascending again.
    const int rule = View().ColumnOfField("rule_name");
    ClickTitle(View().ColumnOfField("file_name"));
    // The file column shows names relative to the project without the leading slash; a title click
    // on a new column sorts ascending.
    QCOMPARE(ColumnTexts(View().ColumnOfField("file_name")), QStringList({"index.php", "index.php", "lib/Cart.php"}));
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    QVERIFY(rule >= 0);
  }

  // The column keeps its stored full name as a tooltip, FDir + "/lib/Cart.php". A width set to 411
  // by hand stays through a rule filter, a change of choice, and grouping by rule and back.
  void fileColumnIsRelativeAndKeepsItsWidth() {
    SetSampleResults();
    const int file = View().ColumnOfField("file_name");
    QHeaderView* header = View().DBGridValidationResult->horizontalHeader();
    QCOMPARE(header->model()->headerData(file, Qt::Horizontal).toString(), QString("File"));
    QCOMPARE(ColumnTexts(file), QStringList({"index.php", "index.php", "lib/Cart.php", "lib/Cart.php"}));
    // Wide enough for the longest path shown.
    QVERIFY(header->sectionSize(file) >=
            View().DBGridValidationResult->fontMetrics().horizontalAdvance("lib/Cart.php"));
    const QModelIndex cart = View().DBGridValidationResult->model()->index(2, file);
    QCOMPARE(cart.data(Qt::ToolTipRole).toString(), FDir + "/lib/Cart.php");
    // A width the user gives the column survives the filter changes.
    header->resizeSection(file, 411);
    RuleBox("checkbox_method__block_magic__get")->setChecked(true);
    QCOMPARE(header->sectionSize(file), 411);
    View().ComboBoxSelection->setCurrentIndex(1);
    QCOMPARE(header->sectionSize(file), 411);
    View().ComboBoxGroup->setCurrentIndex(2);
    View().ComboBoxGroup->setCurrentIndex(0);
    QCOMPARE(header->sectionSize(file), 411);
  }

  // Grouping by file shows a group column in place of the file column, with "name (count)" on the
  // first row of each group and empty text below it. Inside a group the rows keep table order (3,
  // 9 in index.php; 4, 0 in lib/Cart.php), and a line sort only reorders within groups.
  void groupingShowsTheGroupOnItsFirstRow() {
    SetSampleResults();
    View().SortBy(-1, false);
    TDBGridView* grid = View().DBGridValidationResult;
    const int line = View().ColumnOfField("line_nr");
    QVERIFY(grid->isColumnHidden(TFormValidateResult::kColumnGroupFile));
    QVERIFY(grid->isColumnHidden(TFormValidateResult::kColumnGroupRule));
    View().ComboBoxGroup->setCurrentIndex(1);  // by file
    QVERIFY(!grid->isColumnHidden(TFormValidateResult::kColumnGroupFile));
    QVERIFY(grid->isColumnHidden(View().ColumnOfField("file_name")));
    QCOMPARE(ColumnTexts(TFormValidateResult::kColumnGroupFile),
             QStringList({"index.php (2)", "", "lib/Cart.php (2)", ""}));
    QCOMPARE(ColumnTexts(line), QStringList({"3", "9", "4", "0"}));
    // Sorting by a column orders the rows inside their groups.
    ClickTitle(line);
    QCOMPARE(ColumnTexts(line), QStringList({"3", "9", "0", "4"}));
    QCOMPARE(ColumnTexts(TFormValidateResult::kColumnGroupFile),
             QStringList({"index.php (2)", "", "lib/Cart.php (2)", ""}));
    // The groups follow the filter.
    RuleBox("checkbox_method__block_magic__get")->setChecked(true);
    // With magic checked, lib/Cart.php drops its structure row and its count falls to 1.
    QCOMPARE(ColumnTexts(TFormValidateResult::kColumnGroupFile),
             QStringList({"index.php (2)", "", "lib/Cart.php (1)"}));
    RuleBox("checkbox_method__block_magic__get")->setChecked(false);

    View().ComboBoxGroup->setCurrentIndex(2);  // by rule
    QVERIFY(grid->isColumnHidden(TFormValidateResult::kColumnGroupFile));
    QVERIFY(!grid->isColumnHidden(TFormValidateResult::kColumnGroupRule));
    QVERIFY(grid->isColumnHidden(View().ColumnOfField("rule_name")));
    QVERIFY(!grid->isColumnHidden(View().ColumnOfField("file_name")));
    // Grouping by rule shows the file column again and hides the rule column. The ascending line
    // sort from the earlier click still applies inside each group: 3, 4, 9 for magic, then the
    // structure row 0.
    QCOMPARE(ColumnTexts(TFormValidateResult::kColumnGroupRule),
             QStringList({"Block magic __get (3)", "", "", "Node definition not found (1)"}));
    QCOMPARE(ColumnTexts(line), QStringList({"3", "4", "9", "0"}));
    View().ComboBoxGroup->setCurrentIndex(0);
    QVERIFY(grid->isColumnHidden(TFormValidateResult::kColumnGroupRule));
  }

  void ignoredFindingsAreGreyAndItalic() {
    SetSampleResultsWithIgnored();
    View().ComboBoxSelection->setCurrentIndex(1);  // include ignored
    QAbstractItemModel* model = View().DBGridValidationResult->model();
    const int line = View().ColumnOfField("line_nr");
    int ignoredRows = 0;
    for (int row = 0; row < model->rowCount(); ++row) {
      const bool ignored = model->index(row, line).data().toString() == "8";
      ignoredRows += ignored ? 1 : 0;
      for (int column = TFormValidateResult::kColumnFirstData; column < model->columnCount(); ++column) {
        const QModelIndex cell = model->index(row, column);
        const QString where = QString("row %1, column %2").arg(row).arg(column);
        QVERIFY2(cell.data(Qt::FontRole).value<QFont>().italic() == ignored, qPrintable(where));
        QVERIFY2((cell.data(Qt::ForegroundRole).value<QBrush>().color() == QColor(Qt::gray)) == ignored,
                 qPrintable(where));
      }
    }
    QCOMPARE(ignoredRows, 1);
  }

  void exportWritesTheGridAsShown() {
    TDialogRecorder dialogs;
    SetSampleResults();
    View().SortBy(-1, false);
    QTemporaryDir temp;
    // The proposal is built from the folder remembered before this slot, since the first export
    // proposes it.
    const QString proposedBefore = QDir(LastExportDir()).filePath("shop_validation.csv");
    QStringList started;
    // StartProgram is replaced so no program runs; the hook records the program, its arguments and
    // the working directory.
    View().StartProgram = [&](const QString& program, const QStringList& arguments, const QString& dir) {
      started << program << arguments << dir;
      return true;
    };
    const int line = View().ColumnOfField("line_nr");
    ClickTitle(line);
    ClickTitle(line);  // descending
    const QString path = temp.filePath("results.csv");
    dialogs.SaveAnswer = path;
    View().ButtonExport->click();
    QCOMPARE(dialogs.SaveCaptions, QStringList{"Export as CSV"});
    QCOMPARE(dialogs.SaveProposals, QStringList{proposedBefore});
    // Labels, relative file names and the descending order of the screen.
    QCOMPARE(ReadFile(path), QString("Group;Rule;File;Line;Char;Status;Info\r\n"
                                     "Method;Block magic __get;index.php;9;1;;Magic __get\r\n"
                                     "Method;Block magic __get;lib/Cart.php;4;1;;Magic __get\r\n"
                                     "Method;Block magic __get;index.php;3;1;;Magic __get\r\n"
                                     "Structure;Node definition not found;lib/Cart.php;0;1;;No definition"));
    // The message names the file; "Close" opens nothing.
    QCOMPARE(dialogs.OpenQuestions, QStringList{"The file was written."});
    QCOMPARE(dialogs.OpenQuestionInfos, QStringList{path});
    QVERIFY(started.isEmpty());
    QVERIFY(dialogs.Messages.isEmpty());

    // The folder is remembered; "Open" starts the desktop's program with the path alone.
    dialogs.OpenAnswer = true;
    // Checking structure limits the second export to its one row; "Open" then runs xdg-open with
    // the path, in the file's folder.
    RuleBox("checkbox_structure__node_definition_not_found")->setChecked(true);
    View().ButtonExport->click();
    QCOMPARE(dialogs.SaveProposals.last(), temp.filePath("shop_validation.csv"));
    QCOMPARE(ReadFile(path), QString("Group;Rule;File;Line;Char;Status;Info\r\n"
                                     "Structure;Node definition not found;lib/Cart.php;0;1;;No definition"));
    QCOMPARE(started, QStringList({"xdg-open", path, temp.path()}));

    // A program that does not start: the message still says where the file is.
    View().StartProgram = [](const QString&, const QStringList&, const QString&) { return false; };
    View().ButtonExport->click();
    QCOMPARE(dialogs.Messages, QStringList{"Can't open the file"});
    // When the program does not start, the info text still gives the path with "written anyway: ".
    QVERIFY2(dialogs.Infos.value(0).contains("written anyway: " + path), qPrintable(dialogs.Infos.value(0)));

    // "Cancel" in the save dialog writes nothing.
    QVERIFY(QFile::remove(path));
    dialogs.SaveAnswer = "";
    View().ButtonExport->click();
    QVERIFY(!QFile::exists(path));
    // The cancelled save asked no open question, so the count stays at the three earlier exports.
    QCOMPARE(dialogs.OpenQuestions.size(), 3);
    // Restores the real launcher for later slots.
    View().StartProgram = StartDesktopProgram;
  }

  // A single click and then a double click on a data cell open the code viewer once, at the row's
  // file and line, through the RunCodeViewer hook instead of a window.
  void doubleClickOpensTheCodeViewer() {
    SetResults({{"/index.php", "method", "block_magic__get", "Magic __get", 5}});
    int shown = 0;
    View().RunCodeViewer = [&](TFormCodeFileViewer& viewer) {
      ++shown;
      QCOMPARE(QStr(viewer.View().Source.FileName), QString("/index.php"));
      QCOMPARE(viewer.View().Source.LineNr, 5);
    };
    QTableView* grid = View().DBGridValidationResult;
    const QModelIndex cell = grid->model()->index(0, 2);
    const QPoint point = grid->visualRect(cell).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, point);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, point);
    QCOMPARE(shown, 1);
  }

  // Without coderules.xml, SetProject loads the default rule table, 109 rows, and the rule page
  // shows 100 for the maximum method count of a class.
  void projectWithoutRuleFileUsesTheDefaults() {
    QVERIFY(QFile::remove(FDir + "/.code/coderules.xml"));
    FApp->FProject->FDataSetValidationRule->EmptyDataSet();
    QVERIFY(FProject->SetProject());
    QCOMPARE(FApp->FProject->FDataSetValidationRule->RecordCount(), 109);
    QLabel* value = FProject->FormValidateConfig().findChild<QLabel*>("code_rule_class_max_method_count_value");
    QVERIFY(value != nullptr);
    QCOMPARE(value->text(), QString("100"));
  }

  // The window and `vintrel validate` run the same validation of the project's files: the
  // same result rows, in the same order, with a structure, without one (the root alone) and
  // with an ignore list.
  void windowAndCommandLineGiveTheSameRows_data() {
    QTest::addColumn<QString>("structureXml");  // empty: no structure.xml
    QTest::addColumn<QString>("ignoreXml");     // empty: no ignore.xml
    QTest::addColumn<QString>("present");       // a text the rows hold
    QTest::addColumn<QString>("absent");        // a text they do not
    // With only root and lib defined, files outside them give node_definition_not_found. Without
    // structure.xml, validation runs against the root alone and gives no such finding. The ignore
    // list marks require_result_type on index.php as ignored.
    QTest::newRow("structure.xml")
        << "<structure><nodes><node id=\"1\" parent_id=\"0\" node_type=\"dir\" name=\"root\" />"
           "<node id=\"2\" parent_id=\"1\" node_type=\"dir\" name=\"lib\" /></nodes></structure>"
        << ""
        << "\"rule_name\":\"node_definition_not_found\""
        << "\"is_ignored\":true";
    QTest::newRow("no structure.xml") << ""
                                      << ""
                                      << "\"rule_name\":\"require_result_type\""
                                      << "\"rule_name\":\"node_definition_not_found\"";
    QTest::newRow("ignore.xml") << ""
                                << "  <list>\r\n    <item file_name=\"/index.php\" group_name=\"function_result\" "
                                   "rule_name=\"require_result_type\">\r\n    </item>\r\n  </list>\r\n"
                                << "\"is_ignored\":true"
                                << "\"rule_name\":\"node_definition_not_found\"";
  }
  void windowAndCommandLineGiveTheSameRows() {
    QFETCH(QString, structureXml);
    QFETCH(QString, ignoreXml);
    QFETCH(QString, present);
    QFETCH(QString, absent);
    TDialogRecorder dialogs;
    const QString structureFile = FDir + "/.code/structure.xml";
    const QString ignoreFile = FDir + "/.code/ignore.xml";
    // The current structure is saved and written back at the end, with the ignore file removed, so
    // the next row of the data starts from the same files.
    const QString savedStructure = ReadFile(structureFile);
    QFile::remove(structureFile);
    QFile::remove(ignoreFile);
    if (!structureXml.isEmpty()) QVERIFY(WriteFile(structureFile, structureXml));
    if (!ignoreXml.isEmpty()) QVERIFY(WriteFile(ignoreFile, ignoreXml));
    // The workspace opens the project's files as they are now.
    QVERIFY(FApp->FProject->Load().empty());

    TFormValidate& dialog = FProject->FormValidate();
    WhenShown(&dialog, [&] { dialog.ButtonStart->click(); });
    FProject->ButtonValidateSnapshot->click();
    QVERIFY2(dialogs.Messages == QStringList{"Validation ready"} && dialogs.MessageBoxes.isEmpty(),
             qPrintable(dialogs.Messages.join("; ") + dialogs.Infos.join("; ") + dialogs.MessageBoxes.join("; ")));
    // The window's rows as one JSON object per line, the form the command line prints with
    // "--format json".
    const std::string window = ValidationResultsAsJsonLines(Results());
    // The dialog's last word counts the rows of the run (the ignored ones too).
    {
      int findings = 0, ignored = 0;
      std::set<std::string> files;
      std::istringstream lines(window);
      for (std::string line; std::getline(lines, line);) {
        const nlohmann::json row = nlohmann::json::parse(line);
        (row.at("is_ignored").get<bool>() ? ignored : findings) += 1;
        files.insert(row.at("file_name").get<std::string>());
      }
      QCOMPARE(dialogs.Infos.value(0), QStr(ResultTotalsLine({findings, ignored, static_cast<int>(files.size())})));
    }
    // Validated against the root alone, the workspace holds that root too: "Add To Config"
    // adds below it.
    if (structureXml.isEmpty()) QCOMPARE(FApp->FProject->FDataSetNodeDef->RecordCount(), 1);

    std::ostringstream out, err;
    const int code = vintrel::cli::RunCli(
        {"--config", FConfig->ConfigFile(), "validate", StdStr(FDir), "--format", "json"}, out, err);
    // The error stream is shown if the exit code is not 1; the two outputs must then match
    // exactly.
    QVERIFY2(code == 1, err.str().c_str());
    QCOMPARE(QStr(window), QStr(out.str()));
    QVERIFY2(QStr(window).contains(present), qPrintable(present));
    QVERIFY2(!QStr(window).contains(absent), qPrintable(absent));

    QVERIFY(WriteFile(structureFile, savedStructure));
    QFile::remove(ignoreFile);
    QVERIFY(FApp->FProject->Load().empty());
  }

  // The results of the last finished run are kept with the snapshot: a workspace opened afresh
  // on the same configuration and project (as after a restart) shows them on the "Validation
  // Result" tab, as the run left them, and its code viewer shows their findings.
  void resultsOutliveARestart() {
    TDialogRecorder dialogs;
    RunValidation();
    QCOMPARE(dialogs.Messages, QStringList{"Validation ready"});
    const std::string found = ValidationResultsAsJsonLines(Results());
    QVERIFY(found.find("/index.php") != std::string::npos);

    // A second TAppData on the same configuration file, with the project opened without being
    // remembered, stands for a new session.
    TAppData app(FConfig->ConfigFile());
    app.FConfig->Load();
    QVERIFY(OpenProject(app, StdStr(FDir), TRememberProject::No).Ok());
    std::unique_ptr<TFormProject> restarted = vintrel::gui::test::ShowWorkspace(app, 1300, 800);
    QVERIFY(restarted != nullptr);
    QVERIFY(restarted->PageControl->isTabVisible(restarted->PageControl->indexOf(restarted->TabValidationResult)));
    // The restored tab is shown, but the new workspace opens on Summary.
    QCOMPARE(restarted->PageControl->currentWidget(), restarted->TabSummary);
    QCOMPARE(QStr(ValidationResultsAsJsonLines(restarted->DataSetValidationResult())), QStr(found));
    TFormValidateResult& view = restarted->FormValidateResult();
    QCOMPARE(view.DBGridValidationResult->model()->rowCount(), restarted->DataSetValidationResult().RecordCount());
    // Results of the last run are current, so the stale label is hidden.
    QVERIFY(view.LabelStale->isHidden());
    QCOMPARE(FindingsShownFor(*restarted, "/index.php"), ResultsOf("/index.php"));
  }

  // A full snapshot clears the results; an update keeps them as from before it: the tab says
  // so above the grid, their changed file is told as such, the code viewer shows them; the
  // next run's results are current again.
  void aFullSnapshotClearsTheResultsAndAnUpdateKeepsThem() {
    TDialogRecorder dialogs;
    // Files enough that a change of one is an update, not a full snapshot.
    for (const char* name : {"Apple", "Berry", "Cherry", "Damson", "Elder"})
      QVERIFY(WriteFile(FDir + "/lib/" + name + ".php", QString("<?php\nclass ") + name + " {}\n"));
    bool full = false;
    // RunImport is swapped for a direct import; the assignment inside the lambda stores whether
    // the full snapshot ran.
    FProject->RunImport = [&] { return full = Snapshot(false); };
    FProject->ButtonCreateSnapshot->click();
    QVERIFY(full);
    QVERIFY(!TabShown(FProject->TabValidationResult));
    // The full snapshot removes the results from both the table and the database.
    QCOMPARE(Results().RecordCount(), 0);
    QCOMPARE(StoredCount(), std::string("0"));

    RunValidation();
    QVERIFY(TabShown(FProject->TabValidationResult));
    QVERIFY(View().LabelStale->isHidden());
    // Recorded without status, since the update changes only the status of index.php's rows.
    const std::vector<std::string> before = ResultRows(false);
    QVERIFY(!ResultsOf("/index.php").isEmpty());

    QVERIFY(WriteFile(FDir + "/index.php",
                      "<?php\nnamespace App;\n\nclass Shop {\n  public function run() { return 2; }\n"
                      "  public function stop() { return 0; }\n}\n"));
    // The result view sorted by line, descending: the kept results come back in that order.
    const int line = View().ColumnOfField("line_nr");
    View().SortBy(line, true);
    bool updated = false;
    // The update is run while the Data tab is current, so the result view may be hidden when the
    // stale label is set.
    FProject->RunUpdate = [&] { return updated = Snapshot(true); };
    FProject->PageControl->setCurrentWidget(FProject->TabData);
    FProject->ButtonUpdateSnapshot->click();
    QVERIFY(updated);
    QVERIFY(TabShown(FProject->TabValidationResult));
    // The latest "update" row of the project table gives the time quoted in the stale label;
    // Scalar returns "(none)" if there is none.
    const std::string updatedAt =
        Scalar("SELECT end_date_time FROM project WHERE project_id = 'update' ORDER BY id DESC LIMIT 1");
    // isVisible also needs the view on screen; isHidden checks the label's own flag, which must be
    // cleared either way.
    QVERIFY(View().LabelStale->isVisible() || !View().isVisible());
    QVERIFY(!View().LabelStale->isHidden());
    QCOMPARE(View().LabelStale->text(),
             QStr("These results are from before the update of " + updatedAt + "; validate again"));
    QVERIFY(View().PanelMsg->isHidden());
    QCOMPARE(ResultRows(false), before);
    for (const std::string& row : ResultRows(true))
      QCOMPARE(QStr(row.substr(row.rfind(' ') + 1)),
               row.rfind("/index.php ", 0) == 0 ? QString("changed") : QString("ok"));
    QCOMPARE(FindingsShownFor(*FProject, "/index.php"), ResultsOf("/index.php"));
    QCOMPARE(View().DBGridValidationResult->horizontalHeader()->sortIndicatorSection(), line);
    QCOMPARE(View().DBGridValidationResult->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    QList<int> lines;
    for (const QString& text : ColumnTexts(line)) lines << text.toInt();
    QVERIFY(lines.size() > 1);
    // The kept rows come back in the descending line order set before the update.
    QVERIFY2(std::is_sorted(lines.rbegin(), lines.rend()), qPrintable(ColumnTexts(line).join(", ")));
    View().SortBy(-1, false);

    // A new run makes the results current again: the label is hidden and every status is "ok".
    RunValidation();
    QVERIFY(View().LabelStale->isHidden());
    for (const std::string& row : ResultRows(true)) QVERIFY2(row.substr(row.rfind(' ') + 1) == "ok", row.c_str());
    // Hooks are cleared so later use of the buttons runs the workspace's own import and update.
    FProject->RunImport = nullptr;
    FProject->RunUpdate = nullptr;
  }
};

VINTREL_GUI_TEST(TestFrmValidate, "test_frm_validate")
#include "test_frm_validate.moc"
