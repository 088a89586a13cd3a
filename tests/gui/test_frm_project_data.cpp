// The "Data" tab of the workspace over a real snapshot on the private test server: tabs and
// columns, loading on first show, sorting, renderers, the detail pane, the filter panel, the
// code viewer with tokens, findings and their marks, the find bar and go to line, and the CSV
// export.
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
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
#include "app/AppTestServer.h"
#include "browse/DetailsPane.h"
#include "browse/FieldInfo.h"
#include "browse/ProjectDataBrowser.h"
#include "browse/ProjectDataTabs.h"
#include "gui/app/FrmHelp.h"
#include "gui/app/FrmProject.h"
#include "gui/browse/FrmCodeFileViewer.h"
#include "gui/browse/FrmDetails.h"
#include "gui/browse/FrmFilter.h"
#include "gui/browse/FrmObjectViewer.h"
#include "gui/browse/FrmProjectData.h"
#include "gui/browse/RecordTableModel.h"
#include "gui/rules/FrmValidateResult.h"
#include "gui/snapshot/FrmCodeDataLoader.h"
#include "rules/ValidationDataSets.h"
#include "snapshot/CodeDbData.h"
#include "snapshot/SnapshotImport.h"

using namespace vintrel;
using namespace vintrel::gui;
using vintrel::gui::test::ActivateWithFocus;
using vintrel::gui::test::TDialogRecorder;
using vintrel::gui::test::WriteFile;

// Qt Test runs the private slots in declaration order against one workspace built in initTestCase,
// and init resets the filters before each one. Other state carries over between tests: sort order,
// the shared code viewer and help window, the loaded-tables log and any findings that are not
// removed. Counts such as five files, three classes, four methods and one function come from the
// PHP files written in initTestCase.
class TestFrmProjectData : public QObject {
  Q_OBJECT

  static constexpr const char* kSum =
      "<?php\n$total = 0;\nforeach ($items as $item) {\n  $total += $item;\n}\n// TOTAL done\nreturn $total;\n";

  // Built first and reset last, because the application data is created from its config file.
  std::unique_ptr<vintrel::test::TTestConfigDir> FConfig;
  // Owns the temporary folder that holds the project tree, so the files stay on disk for the life
  // of the fixture.
  std::unique_ptr<QTemporaryDir> FTemp;
  // Application data and database session used by every test; the failed-load test kills its
  // server connection on purpose.
  std::unique_ptr<TAppData> FApp;
  // The workspace window that every helper reaches through Data(), so no helper is usable before
  // initTestCase has run.
  std::unique_ptr<TFormProject> FProject;
  // Absolute path of the project root "shop"; viewer titles and the detail pane show file names
  // relative to it, such as "/index.php".
  QString FDir;

  // The Data tab's form inside the workspace; each helper below goes through it, so they all see
  // the same grids and filter panel.
  TFormProjectData& Data() { return FProject->FormProjectData(); }
  // Items are the table names used by the browser, such as "File", "Method", "Class" or
  // "NameSpace", not the tab captions.
  QAbstractItemModel* ModelOf(const std::string& item) { return Data().GridView(item)->model(); }
  // Reads the display text, so renderer output such as "Yes" or "0.1 kB" is what gets compared,
  // not the stored value.
  QString Cell(const std::string& item, int row, int column) {
    return ModelOf(item)->index(row, column).data().toString();
  }
  // Returns the first column whose header equals the title, or -1. Titles can repeat: the "Dpc"
  // table has "Owner type" at columns 0 and 3, so this finds column 0.
  int ColumnOf(const std::string& item, const QString& title) {
    QAbstractItemModel* model = ModelOf(item);
    for (int c = 0; c < model->columnCount(); ++c)
      if (model->headerData(c, Qt::Horizontal).toString() == title) return c;
    return -1;
  }
  // Returns the first row whose cell matches exactly, or -1. Callers that index with the result
  // check it first, or use values known to be present.
  int RowOf(const std::string& item, int column, const QString& text) {
    QAbstractItemModel* model = ModelOf(item);
    for (int r = 0; r < model->rowCount(); ++r)
      if (model->index(r, column).data().toString() == text) return r;
    return -1;
  }
  // Reads rows in view order, so the list reflects the current sort and filters and can be
  // compared with an expected order.
  QStringList ColumnTexts(const std::string& item, int column) {
    QStringList texts;
    for (int r = 0; r < ModelOf(item)->rowCount(); ++r) texts << Cell(item, r, column);
    return texts;
  }
  // Selects a grid row as a click does.
  void SelectRow(const std::string& item, int row) {
    // Setting the current index on column 0 moves the table's record, which the detail pane and
    // code viewer then follow.
    TDBGridView* view = Data().GridView(item);
    view->setCurrentIndex(view->model()->index(row, 0));
  }
  // The detail pane grid holds the field label in column 0, the value in column 1 and the "Show"
  // check box in column 2.
  int DetailRowOf(const QString& label) {
    QAbstractItemModel* model = Data().FormDetails().DBGridDetails->model();
    for (int r = 0; r < model->rowCount(); ++r)
      if (model->index(r, 0).data().toString() == label) return r;
    return -1;
  }
  // A missing label gives "(none)" instead of an invalid index, so a failing comparison prints
  // something readable.
  QString DetailValue(const QString& label) {
    const int row = DetailRowOf(label);
    return row < 0 ? QString("(none)") : Data().FormDetails().DBGridDetails->model()->index(row, 1).data().toString();
  }
  // Filter inputs are found by object name, such as "EditClass__name"; setting the text makes the
  // filter apply at once.
  void SetLineEdit(const std::string& name, const QString& text) {
    auto* edit = qobject_cast<QLineEdit*>(Data().FormFilter().Control(name));
    // QVERIFY2 returns only from this helper, so a missing control is recorded as a failure while
    // the calling test goes on.
    QVERIFY2(edit != nullptr, name.c_str());
    edit->setText(text);
  }
  // Chooses the code source by its stored data ("All", "NoVendor", "OnlyVendor"). An unknown value
  // makes findData return -1, and that clears the combo box.
  void SetSource(const QString& value) {
    QComboBox* box = Data().FormFilter().ComboBoxCodeSource;
    box->setCurrentIndex(box->findData(value));
  }

 private slots:
  void initTestCase() {
    FConfig = std::make_unique<vintrel::test::TTestConfigDir>();
    QVERIFY(FConfig->Valid());
    FTemp = std::make_unique<QTemporaryDir>();
    FDir = FTemp->filePath("shop");
    // mkpath creates the nested folders before WriteFile puts files into them.
    QDir(FTemp->path()).mkpath("shop/lib");
    QDir(FTemp->path()).mkpath("shop/vendor/acme");
    // The string "a;b" later checks that a CSV value containing the separator is quoted.
    WriteFile(FDir + "/index.php",
              "<?php\nnamespace App;\n\nclass Shop {\n  public function run() { return \"a;b\"; }\n"
              "  public function stop() { return 0; }\n}\n");
    // Namespace App\Lib; a filter on "App" also matches it, which the namespace double-click test
    // relies on.
    WriteFile(FDir + "/lib/Cart.php",
              "<?php\nnamespace App\\Lib;\nclass Cart {\n  public function total() { return 1; }\n}\n");
    // No namespace, so its class belongs to the "global" row of the namespace table; it is the
    // only vendor file.
    WriteFile(FDir + "/vendor/acme/Carrier.php", "<?php\nclass Carrier {\n  public function load() { return 2; }\n}\n");
    // Two lines long; it is removed after the snapshot, so it remains the only row with line_count
    // 2.
    WriteFile(FDir + "/old.php", "<?php\nfunction old() {}\n");
    // The unclosed parameter list gives the import an error that is stored on the file row and
    // shown by the code viewer.
    WriteFile(FDir + "/lib/broken.php", "<?php\nclass Broken {\n    public function f( {\n}\n");
    FApp = std::make_unique<TAppData>(FConfig->ConfigFile());
    FApp->FConfig->Load();
    // Vendor folders are passed as a CRLF-separated list; the returned text is empty on success
    // and holds the error otherwise.
    const std::string snapshotError = vintrel::gui::test::CreateProjectWithSnapshot(*FApp, FDir, "/vendor\r\n");
    QVERIFY2(snapshotError.empty(), snapshotError.c_str());
    // Gone since the snapshot.
    QVERIFY(QFile::remove(FDir + "/old.php"));

    // The window size matters to the column width checks, where the last visible column has to
    // reach the grid's right edge.
    FProject = vintrel::gui::test::ShowWorkspace(*FApp, 1300, 800);
    QVERIFY(FProject != nullptr);
    FProject->PageControl->setCurrentWidget(FProject->TabData);
  }
  // Resets in dependency order: the window before the application data, and that before its config
  // directory.
  void cleanupTestCase() {
    FProject.reset();
    FApp.reset();
    FConfig.reset();
  }
  // Clears all filter inputs and shows the Files tab again, so each test starts unfiltered; a
  // visible error label would mean the previous reset left a bad expression.
  void init() {
    Data().ResetControls();
    QVERIFY(Data().FormFilter().LabelFilterError->isHidden());
  }

  // Checks the tab captions, then for each tab in the tab definitions checks the grid and tab
  // object names, the number of columns, each header label from the field catalogue, and that
  // exactly the csFalse fields start hidden.
  void everyTabHasItsColumnsInOrder() {
    TFormProjectData& d = Data();
    QStringList captions;
    for (int i = 0; i < d.PageControl->count(); ++i) captions << d.PageControl->tabText(i);
    QCOMPARE(captions, QStringList({"Files",
                                    "Namespaces",
                                    "Constantes",
                                    "Enums",
                                    "Functions",
                                    "Classes",
                                    "Interfaces",
                                    "Traits",
                                    "Properties",
                                    "Methods",
                                    "Variables",
                                    "Arguments",
                                    "Strings",
                                    "Object Create",
                                    "Comments",
                                    "DocComment Params",
                                    "If Conditions",
                                    "Loop conditions",
                                    "Function Calls",
                                    "Method Calls",
                                    "Return Statements",
                                    "Error Handling",
                                    "Dependency data",
                                    "Trait Use"}));
    // The field catalogue supplies both the label of each column and its initial ColumnShow state.
    const TFieldInfo fieldInfo;
    for (const TProjectDataTab& tab : ProjectDataTabs()) {
      TDBGridView* view = d.GridView(tab.Item);
      QVERIFY2(view != nullptr && view->objectName() == QStr(tab.GridName()), tab.Item.c_str());
      QCOMPARE(view->parentWidget()->objectName(), QStr(tab.TabName()));
      QCOMPARE(view->model()->columnCount(), int(tab.Columns.size()));
      for (int c = 0; c < int(tab.Columns.size()); ++c) {
        const std::string& field = tab.Columns[std::size_t(c)];
        QCOMPARE(view->model()->headerData(c, Qt::Horizontal).toString(), QStr(fieldInfo.GetLabel(field)));
        QCOMPARE(view->isColumnHidden(c), fieldInfo.Get(field)->ColumnShow == csFalse);
      }
    }
    // Titles as the user reads them; repeated entries show twice.
    QCOMPARE(d.GridView("Method")->model()->headerData(0, Qt::Horizontal).toString(), "Name");
    // Greater than 0 proves both that the column exists and that it is not the first one.
    QVERIFY(ColumnOf("Class", "Public methods") > 0);
    QVERIFY(d.GridView("Class")->isColumnHidden(ColumnOf("Class", "Public methods")));
    QCOMPARE(ModelOf("Dpc")->headerData(0, Qt::Horizontal).toString(), "Owner type");
    QCOMPARE(ModelOf("Dpc")->headerData(3, Qt::Horizontal).toString(), "Owner type");
    // The sort field's title is bold from the start: `name`, or `id` for a table without one.
    QVERIFY(ModelOf("Class")->headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    QVERIFY(!ModelOf("Class")->headerData(1, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    // Columns start as wide as their contents; the last one takes the rest of the grid.
    TDBGridView* files = d.GridView("File");
    // The longest file name in the project must fit in column 0 without being cut.
    QVERIFY(files->columnWidth(0) >= files->fontMetrics().horizontalAdvance("/vendor/acme/Carrier.php"));
    int last = files->model()->columnCount() - 1;
    while (files->isColumnHidden(last)) --last;
    // The last visible column's right edge reaches or passes the viewport width, so no empty gap
    // is left to its right.
    QVERIFY(files->columnViewportPosition(last) + files->columnWidth(last) >= files->viewport()->width());
    QCOMPARE(d.PageControlStats->minimumWidth(), 340);
  }

  // Reads the log of loaded tables. Showing a tab loads its table once; showing it again does not
  // load it again.
  void aTableLoadsOnFirstShowOnly() {
    TFormProjectData& d = Data();
    // The file table came with the project; the others wait for their tab.
    QCOMPARE(d.ActiveItem(), std::string("File"));
    // The file table came with the project, so it is not in this log.
    QVERIFY(!d.LoadedTables().contains("DataSetFile"));
    // Five rows: the snapshot still has old.php, and broken.php is listed despite its import
    // error.
    QCOMPARE(ModelOf("File")->rowCount(), 5);
    // Remembers the log length so mid(before) shows only the loads caused by this test.
    const qsizetype before = d.LoadedTables().size();
    QVERIFY(!d.LoadedTables().contains("DataSetMethod"));
    d.ShowTab("Method");
    QCOMPARE(d.LoadedTables().mid(before), QStringList{"DataSetMethod"});
    // run and stop from index.php, total from Cart.php and load from Carrier.php; broken.php adds
    // no method.
    QCOMPARE(ModelOf("Method")->rowCount(), 4);
    d.ShowTab("Class");
    d.ShowTab("Method");
    // Going to Class and back loads neither table a second time.
    QCOMPARE(d.LoadedTables().count("DataSetMethod"), 1);
    QCOMPARE(d.LoadedTables().count("DataSetClass"), 1);
  }

  // The first click on a title sorts descending and the second ascending; the current record stays
  // selected through each re-sort.
  void titleClickSortsDescendingThenAscending() {
    TFormProjectData& d = Data();
    d.ShowTab("Method");
    TDBGridView* view = d.GridView("Method");
    view->horizontalHeader()->sectionClicked(0);
    // Descending by name: total, stop, run, load.
    QCOMPARE(ColumnTexts("Method", 0), QStringList({"total", "stop", "run", "load"}));
    view->horizontalHeader()->sectionClicked(0);
    QCOMPARE(ColumnTexts("Method", 0), QStringList({"load", "run", "stop", "total"}));
    // The clicked title is the bold one; the table's cursor is on the first grid row.
    const int lines = ColumnOf("Method", "Lines");
    // A click on another column makes that title bold and takes the bold off the previous one.
    view->horizontalHeader()->sectionClicked(lines);
    QVERIFY(view->model()->headerData(lines, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    QVERIFY(!view->model()->headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    // The record stays current, on its new row.
    QCOMPARE(Cell("Method", view->currentIndex().row(), 0), DetailValue("Name"));
    const QString current = DetailValue("Name");
    // The second click on Lines reverses the order; the same method stays current, now on its new
    // row.
    view->horizontalHeader()->sectionClicked(lines);
    QCOMPARE(DetailValue("Name"), current);
    QCOMPARE(Cell("Method", view->currentIndex().row(), 0), current);
  }

  // Checks what the cells show: a Yes/No boolean, a size in kB with either decimal separator, an
  // italic "global" namespace, and "class" as the owner type.
  void renderersShowReadableTexts() {
    TFormProjectData& d = Data();
    const int vendor = ColumnOf("File", "Is vendor");
    const int size = ColumnOf("File", "Size");
    const int name = ColumnOf("File", "Name");
    const int carrier = RowOf("File", name, "/vendor/acme/Carrier.php");
    QVERIFY(carrier >= 0);
    QCOMPARE(Cell("File", carrier, vendor), "Yes");
    QCOMPARE(Cell("File", RowOf("File", name, "/index.php"), vendor), "No");
    // The separator depends on the locale, so the pattern accepts "0.1 kB" and "0,1 kB".
    QVERIFY(QRegularExpression("^0[.,]1 kB$").match(Cell("File", carrier, size)).hasMatch());

    d.ShowTab("NameSpace");
    // Carrier.php declares no namespace, so its row is named "global" and drawn in italics, unlike
    // a real namespace such as "App".
    const int global = RowOf("NameSpace", 0, "global");
    QVERIFY2(global >= 0, qPrintable(ColumnTexts("NameSpace", 0).join("|")));
    QVERIFY(ModelOf("NameSpace")->index(global, 0).data(Qt::FontRole).value<QFont>().italic());
    QVERIFY(!ModelOf("NameSpace")->index(RowOf("NameSpace", 0, "App"), 0).data(Qt::FontRole).value<QFont>().italic());

    d.ShowTab("Method");
    const int owner = ColumnOf("Method", "Owner type");
    // Every method in the project sits in a class, so each row shows "class".
    for (int r = 0; r < ModelOf("Method")->rowCount(); ++r) QCOMPARE(Cell("Method", r, owner), "class");
  }

  // The detail pane shows the current record's fields, keeps its own selected row for each table,
  // and its "Show" boxes hide and show the matching grid columns.
  void detailPaneShowsTheRecordAndShowTogglesAColumn() {
    TFormProjectData& d = Data();
    d.ShowTab("Class");
    SelectRow("Class", RowOf("Class", 0, "Shop"));
    QCOMPARE(DetailValue("Name"), "Shop");
    QCOMPARE(DetailValue("Namespace"), "App");
    QCOMPARE(DetailValue("Is vendor"), "No");
    // The help text of the selected pane row, with the table's item for "@type".
    TDBGridView* pane = d.FormDetails().DBGridDetails;
    const int readonly = DetailRowOf("Is readonly");
    pane->setCurrentIndex(pane->model()->index(readonly, 0));
    // The help text of the selected field puts the table's item in place of "@type", which gives
    // "Is Class readonly.".
    QCOMPARE(d.FormDetails().MemoInfo->toPlainText(), "Is Class readonly.");
    // The pane keeps its selected row per table.
    d.ShowTab("Method");
    // Method has no remembered pane row yet, so the pane starts at row 0; Class still has its
    // readonly row when shown again.
    QCOMPARE(pane->currentIndex().row(), 0);
    d.ShowTab("Class");
    QCOMPARE(pane->currentIndex().row(), readonly);
    // csOn fields have no box; the others a box ticked as their column is shown.
    QVERIFY(!pane->model()->index(DetailRowOf("Name"), 2).data(Qt::CheckStateRole).isValid());
    QCOMPARE(pane->model()->index(DetailRowOf("Namespace"), 2).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    const int publicMethods = ColumnOf("Class", "Public methods");
    QVERIFY(d.GridView("Class")->isColumnHidden(publicMethods));
    const int row = DetailRowOf("Public methods");
    QCOMPARE(pane->model()->index(row, 2).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // Scroll first so visualRect gives a rectangle inside the viewport, where the mouse click
    // lands on the box.
    pane->scrollTo(pane->model()->index(row, 2));
    QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, pane->visualRect(pane->model()->index(row, 2)).center());
    QVERIFY(!d.GridView("Class")->isColumnHidden(publicMethods));
    QCOMPARE(pane->model()->index(row, 2).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // ClickShow toggles the same state that the mouse click did, so the column is hidden again.
    d.FormDetails().ClickShow(row);
    QVERIFY(d.GridView("Class")->isColumnHidden(publicMethods));
    // A csOn row toggles nothing.
    d.FormDetails().ClickShow(DetailRowOf("Name"));
    QVERIFY(!d.GridView("Class")->isColumnHidden(0));
  }

  // Each filter input adds a clause to the table's expression; the code source adds an is_vendor
  // clause to every table, and a choice list filters on its stored value.
  void filterPanelBuildsTheExpressionAndSourceChoice() {
    TFormProjectData& d = Data();
    d.ShowTab("Class");
    TFormFilter& filter = d.FormFilter();
    QCOMPARE(filter.CardPanel->currentWidget()->objectName(), "CardClass");
    SetLineEdit("EditClass__name", "CAR");
    // Text input becomes a contains match: "CAR" gives name like '%CAR%', which matches Cart and
    // Carrier regardless of case.
    QCOMPARE(d.Browser().Filters().BuildFilter("Class"), std::string("name like '%CAR%'"));
    QCOMPARE(ColumnTexts("Class", 0), QStringList({"Cart", "Carrier"}));
    SetSource("NoVendor");
    // The source clause comes before the name clause; "NoVendor" drops Carrier, the only vendor
    // class.
    QCOMPARE(d.Browser().Filters().BuildFilter("Class"), std::string("is_vendor = '0' and name like '%CAR%'"));
    QCOMPARE(ColumnTexts("Class", 0), QStringList({"Cart"}));
    // "Source" holds for every table: the method table gets it when its tab is shown.
    d.ShowTab("Method");
    QCOMPARE(filter.CardPanel->currentWidget()->objectName(), "CardMethod");
    // NoVendor still applies here: of the four methods only load, which is in the vendor file, is
    // left out.
    QCOMPARE(ModelOf("Method")->rowCount(), 3);
    SetSource("OnlyVendor");
    QCOMPARE(ColumnTexts("Method", 0), QStringList({"load"}));
    // The Class grid follows the new source too, even though its tab is not shown.
    QCOMPARE(ColumnTexts("Class", 0), QStringList({"Carrier"}));
    // Choice lists filter on the stored value, number inputs from their value up.
    SetSource("All");
    auto* access = qobject_cast<QComboBox*>(filter.Control("ComboBoxMethod__access"));
    QVERIFY(access != nullptr);
    QStringList shown;
    for (int i = 0; i < access->count(); ++i) shown << access->itemText(i);
    // "---" is the empty choice; the others are the stored access values as shown to the user.
    QCOMPARE(shown, QStringList({"---", "Private", "Protected", "Public"}));
    access->setCurrentIndex(1);
    // Index 1 is Private, and no method in the project is private.
    QCOMPARE(ModelOf("Method")->rowCount(), 0);
    access->setCurrentIndex(3);
    // Every method in the project is public, so all four rows return.
    QCOMPARE(ModelOf("Method")->rowCount(), 4);
    // Puts the choice back to "---" so later checks run without an access filter.
    access->setCurrentIndex(0);
    // Reset clears the inputs; the Files tab is shown again.
    d.ResetControls();
    QCOMPARE(qobject_cast<QLineEdit*>(filter.Control("EditClass__name"))->text(), "");
    QCOMPARE(filter.ComboBoxCodeSource->currentData().toString(), "All");
    QCOMPARE(d.ActiveItem(), std::string("File"));
  }

  // Double-clicking a namespace asks whether to filter the files by it. A "no" leaves everything
  // as it was; a "yes" moves to Files, fills the namespace input and shows the filter panel.
  void namespaceDoubleClickFiltersTheFiles() {
    // The recorder stands in for the message and question dialogs and returns the answers set on
    // it.
    TDialogRecorder dialogs;
    TFormProjectData& d = Data();
    d.ShowTab("NameSpace");
    SelectRow("NameSpace", RowOf("NameSpace", 0, "App"));
    dialogs.ConfirmAnswer = false;
    // With the answer "no", the tab stays on NameSpace and the file grid keeps all five rows.
    d.DoubleClickGrid();
    QCOMPARE(dialogs.Questions, QStringList{"Filter files using namespace?"});
    QCOMPARE(dialogs.QuestionInfos,
             QStringList{"For showing files in a namespace: filter \"Files\" on field \"namespace\""});
    QCOMPARE(d.ActiveItem(), std::string("NameSpace"));
    QCOMPARE(ModelOf("File")->rowCount(), 5);
    dialogs.ConfirmAnswer = true;
    d.DoubleClickGrid();
    QCOMPARE(d.ActiveItem(), std::string("File"));
    QCOMPARE(qobject_cast<QLineEdit*>(d.FormFilter().Control("EditFile__namespace"))->text(), "App");
    QCOMPARE(d.PageControlStats->currentWidget(), static_cast<QWidget*>(&d.FormFilter()));
    QStringList files = ColumnTexts("File", ColumnOf("File", "Name"));
    files.sort();
    // Cart.php's namespace App\Lib also matches "App", so two files remain; sorting makes the
    // check independent of the grid order.
    QCOMPARE(files, QStringList({"/index.php", "/lib/Cart.php"}));
  }

  // Opens the code viewer from a method row and checks its title, starting line, finding, tokens,
  // the program launched per desktop program, and that Next moves both the viewer and the grid.
  void codeViewerAtTheLineWithTokensFindingsAndPrevNext() {
    TFormProjectData& d = Data();
    d.ShowTab("Method");
    d.GridView("Method")->horizontalHeader()->sectionClicked(0);
    // The first click sorts descending and the second ascending, which puts run at row 1.
    d.GridView("Method")->horizontalHeader()->sectionClicked(0);  // ascending: load run stop total
    QCOMPARE(ColumnTexts("Method", 0), QStringList({"load", "run", "stop", "total"}));
    // A finding of the last validation on line 5 of index.php.
    TRecordTable& results = FProject->DataSetValidationResult();
    results.Append();
    results.FieldByName("file_name").SetAsString("/index.php");
    results.FieldByName("group_name").SetAsString("no_group");
    results.FieldByName("rule_name").SetAsString("no_rule");
    results.FieldByName("msg").SetAsString("Returns a string");
    results.FieldByName("line_nr").SetAsInteger(5);
    results.Post();

    // The viewer is examined inside the callback while it is open, so its state is copied here and
    // compared once DoubleClickGrid has returned.
    struct TSeen {
      QString Title, Line, Message, Finding;
      bool Prev = true, Next = false, CopyLine = false, TokensVisible = false;
      int TokenLine = 0, Tokens = 0;
      QString NextTitle, NextLine, FindingLine;
      bool NextPrev = false, NextTokens = false;
    } seen;
    QStringList started;
    // Replaces the step that shows the viewer, so the callback receives the filled viewer instead
    // of a window opening.
    d.ShowCodeViewer = [&seen, &started](TFormCodeFileViewer& v) {
      // A short tokenizer close time keeps the token step from delaying the test.
      v.TokenizerCloseMs = 5;
      // Records the program and arguments instead of starting anything.
      v.StartProgram = [&started](const QString& program, const QStringList& arguments, const QString&) {
        started << program << arguments;
        return true;
      };
      seen.Title = v.windowTitle();
      // Column 0 of the code grid shows the line number, so "5" means the viewer opened on run's
      // line.
      seen.Line = v.DBGridCode->currentIndex().data().toString();
      // isVisibleTo is used because the viewer window is not shown here, so isVisible would be
      // false even with the panel on.
      seen.Message = v.PanelErrorMsg->isVisibleTo(&v) ? v.PanelErrorMsg->text() : QString();
      seen.Finding = v.DataSetMsg().IsEmpty() ? QString() : QStr(v.DataSetMsg().FieldByName("msg").AsString());
      seen.Prev = v.ButtonPrev->isEnabled();
      seen.Next = v.ButtonNext->isEnabled();
      seen.CopyLine = v.ButtonCopyLine->isEnabled();
      v.CheckBoxShowTokens->setChecked(true);
      seen.TokensVisible = v.DBGridTokens->isVisibleTo(&v);
      seen.Tokens = v.TokenData().FDataSetToken.RecordCount();
      seen.TokenLine = v.TokenData().FDataSetToken.FieldByName("line_nr").AsInteger();
      // The desktop's program opens the file; PhpStorm is told the line.
      for (const char* program : {"/usr/bin/gedit", "/opt/PhpStorm/bin/phpstorm.sh", ""}) {
        v.DesktopProgramLookup = [program](const QString&) { return QString(program); };
        v.ButtonOpenFile->click();
      }
      // A click on a finding takes the code to its line.
      v.DataSetCode().SetRecNo(1);
      v.DBGridCode->SelectCurrentRecord();
      emit v.DBGridMsg->clicked(v.DBGridMsg->model()->index(0, 0));
      seen.FindingLine = v.DBGridCode->currentIndex().data().toString();
      v.ButtonNext->click();
      seen.NextTitle = v.windowTitle();
      seen.NextLine = QString::number(v.DataSetCode().RecNo());
      seen.NextPrev = v.ButtonPrev->isEnabled();
      seen.NextTokens = v.CheckBoxShowTokens->isChecked();  // the tokens stay on
      // Two more Next clicks go to total on row 3, the last row; the second one finds nothing
      // after it.
      v.ButtonNext->click();
      v.ButtonNext->click();
    };
    // Ascending order is load, run, stop, total, so row 1 is run.
    SelectRow("Method", 1);  // run, line 5 of /index.php
    d.DoubleClickGrid();
    QCOMPARE(seen.Title, " /index.php");
    QCOMPARE(seen.Line, "5");
    QCOMPARE(seen.Message, "");
    QCOMPARE(seen.Finding, "Line 5: Returns a string");
    // run is a middle row, so both Prev and Next are enabled.
    QVERIFY(seen.Prev && seen.Next && seen.CopyLine);
    QVERIFY(seen.TokensVisible);
    QVERIFY(seen.Tokens > 10);
    QCOMPARE(seen.TokenLine, 5);
    const QString path = FDir + "/index.php";
    QCOMPARE(started,
             QStringList({"xdg-open", path, "/opt/PhpStorm/bin/phpstorm.sh", "--line", "5", path, "xdg-open", path}));
    QCOMPARE(seen.NextTitle, " /index.php");
    QCOMPARE(seen.NextLine, "6");
    QVERIFY(seen.NextPrev);
    QCOMPARE(seen.FindingLine, "5");
    QVERIFY(seen.NextTokens);
    // Next moved the table: the grid and the detail pane follow it to the last method.
    QCOMPARE(d.GridView("Method")->currentIndex().row(), 3);
    QCOMPARE(DetailValue("Name"), "total");
    // Removes the finding so later viewer tests start without it.
    FProject->DataSetValidationResult().EmptyDataSet();
  }

  // Prev and Next in the viewer follow the grid's current sort, the copy buttons give the full
  // path and the line text, and a class double-click opens the object viewer instead.
  void codeViewerFollowsTheGridOrderAndCopies() {
    TFormProjectData& d = Data();
    d.ShowTab("Method");
    TDBGridView* view = d.GridView("Method");
    view->horizontalHeader()->sectionClicked(0);
    // The state left by the previous test is not assumed; a second click is made if the first did
    // not give descending order.
    if (Cell("Method", 0, 0) != "total") view->horizontalHeader()->sectionClicked(0);
    QCOMPARE(ColumnTexts("Method", 0), QStringList({"total", "stop", "run", "load"}));
    QStringList lines;
    QString fileName, line;
    d.ShowCodeViewer = [&](TFormCodeFileViewer& v) {
      lines << v.DBGridCode->currentIndex().data().toString();
      v.ButtonNext->click();  // "run", the next row of the grid
      lines << v.DBGridCode->currentIndex().data().toString();
      // Copy Filename gives the full path on disk, not the relative name in the title.
      v.ButtonCopyFilename->click();
      fileName = QApplication::clipboard()->text();
      v.ButtonCopyLine->click();
      line = QApplication::clipboard()->text();
      v.ButtonPrev->click();
      v.ButtonPrev->click();  // "total", the first row
      lines << v.windowTitle() << v.DBGridCode->currentIndex().data().toString();
      lines << QString::number(v.ButtonPrev->isEnabled()) << QString::number(v.ButtonNext->isEnabled());
    };
    SelectRow("Method", 1);  // stop, line 6 of /index.php
    d.DoubleClickGrid();
    QCOMPARE(lines, QStringList({"6", "5", " /lib/Cart.php", "4", "0", "1"}));
    QCOMPARE(fileName, FDir + "/index.php");
    QCOMPARE(line, "  public function run() { return \"a;b\"; }");
    // The grid cursor followed the viewer to the first row.
    QCOMPARE(view->currentIndex().row(), 0);

    // A type opens the object viewer on its code.
    lines.clear();
    // Records any use of the plain code viewer, so the expected list shows that a class opens only
    // the object viewer.
    d.ShowCodeViewer = [&](TFormCodeFileViewer&) { lines << "code viewer"; };
    d.ShowObjectViewer = [&](TFormObjectViewer& v) {
      lines << v.windowTitle() << v.CodeViewer().windowTitle()
            << v.CodeViewer().DBGridCode->currentIndex().data().toString();
    };
    d.ShowTab("Class");
    SelectRow("Class", RowOf("Class", 0, "Cart"));
    d.DoubleClickGrid();
    QCOMPARE(lines, QStringList({"class App\\Lib\\Cart", " /lib/Cart.php", "3"}));
  }

  // A file that is gone opens with a not-found message and no error line; a file with an import
  // error opens at its error line with the message and without tokens; a one-record table disables
  // Prev and Next.
  void codeViewerTellsOfImportErrorsAndFilesGone() {
    TFormProjectData& d = Data();
    QString message, line;
    bool copyLine = true, next = true, prev = true, tokens = true;
    d.ShowCodeViewer = [&](TFormCodeFileViewer& v) {
      message = v.PanelErrorMsg->text();
      line = v.DBGridCode->currentIndex().data().toString();
      tokens = v.CheckBoxShowTokens->isEnabled();
      copyLine = v.ButtonCopyLine->isEnabled();
      next = v.ButtonNext->isEnabled();
      prev = v.ButtonPrev->isEnabled();
    };
    // old.php is still in the table but no longer on disk.
    SelectRow("File", RowOf("File", ColumnOf("File", "Name"), "/old.php"));
    d.DoubleClickGrid();
    QVERIFY2(message.contains("File \"" + FDir + "/old.php\" not found."), qPrintable(message));
    QVERIFY(!copyLine);  // no error line
    // old.php has other file rows around it, so at least one direction is enabled, whatever its
    // place in the current order.
    QVERIFY(next || prev);
    QVERIFY(tokens);
    // A file with an import error opens at its error line with the message; no tokens then.
    SelectRow("File", RowOf("File", ColumnOf("File", "Name"), "/lib/broken.php"));
    // Reads the error fields of the record just selected through SelectRow.
    const TRecordTable& files = d.Browser().GridOf("File")->DataSet();
    const QString error = QStr(files.FieldByName("error_msg").AsString());
    const int errorLine = int(files.FieldByName("error_line_nr").AsInteger());
    QVERIFY(!error.isEmpty());
    d.DoubleClickGrid();
    QCOMPARE(message, error);
    // This error has no line: the viewer starts at the first line, "Copy Line" disabled.
    QCOMPARE(line, QString::number(std::max(errorLine, 1)));
    QCOMPARE(copyLine, errorLine > 0);
    QVERIFY(!tokens);
    // On a table of one record "Prev" and "Next" stay disabled.
    d.ShowTab("Function");
    QCOMPARE(ModelOf("Function")->rowCount(), 1);
    SelectRow("Function", 0);
    d.DoubleClickGrid();
    QVERIFY(!next && !prev);
  }

  void codeViewerShowsAGivenText() {
    TFormCodeFileViewer& v = Data().FormCodeFileViewer();
    struct TCase {
      int Line;
      std::string Message;
      QString Current;
      bool CopyLine, Tokens;
    };
    for (const TCase& c : {TCase{2, "", "2", true, true}, TCase{0, "Unexpected end", "1", false, false}}) {
      // The two-line text gives two code records whatever the file on disk holds.
      v.SetFileData(StdStr(FDir), "/lib/Cart.php", 1, c.Line, c.Message, "<?php\nclass Cart {}\n");
      QCOMPARE(v.windowTitle(), " /lib/Cart.php");
      QCOMPARE(v.DataSetCode().RecordCount(), 2);
      QCOMPARE(v.DBGridCode->currentIndex().data().toString(), c.Current);
      QCOMPARE(v.ButtonCopyLine->isEnabled(), c.CopyLine);
      QCOMPARE(v.CheckBoxShowTokens->isEnabled(), c.Tokens);
      QCOMPARE(v.PanelErrorMsg->text(), QStr(c.Message));
      QVERIFY(!v.ButtonPrev->isEnabled() && !v.ButtonNext->isEnabled());
      // A line the user chooses can be copied, whatever the viewer was opened at.
      v.DBGridCode->setCurrentIndex(v.DBGridCode->model()->index(1, v.DBGridCode->currentIndex().column()));
      QVERIFY(v.ButtonCopyLine->isEnabled());
      v.ButtonCopyLine->click();
      QCOMPARE(QApplication::clipboard()->text(), "class Cart {}");
    }
    // Code is shown in a fixed-width font.
    QVERIFY(QFontInfo(v.DBGridCode->font()).fixedPitch());
  }

  // Ctrl+F opens the find bar; Return, F3, Shift+F3 and its buttons go to the next and previous
  // place, round the end with a note; Escape closes the bar, and only then the viewer.
  void codeViewerFindsText() {
    // Uses the viewer directly, without opening it from a grid.
    TFormCodeFileViewer& v = Data().FormCodeFileViewer();
    v.SetFileData(StdStr(FDir), "/lib/Sum.php", 1, 1, "", kSum);
    // Shortcuts reach the viewer only when its window is active and the code grid has focus.
    QVERIFY(ActivateWithFocus(&v, v.DBGridCode));
    QTest::keyClick(v.DBGridCode, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(v.PanelFind->isVisible());
    QVERIFY(v.EditFind->hasFocus());
    QTest::keyClicks(v.EditFind, "total");
    // The two notes shown when a search wraps past the end or the top.
    const QString wrappedToTop = "Reached the end of the file, continued from the top.";
    const QString wrappedToEnd = "Reached the top of the file, continued from the end.";
    struct TStep {
      const char* Name;
      std::function<void()> Action;
      int Line, Start;
      QString Note;
    };
    const TStep steps[] = {
        {"Return", [&] { QTest::keyClick(v.EditFind, Qt::Key_Return); }, 2, 1, ""},
        {"F3", [&] { QTest::keyClick(v.EditFind, Qt::Key_F3); }, 4, 3, ""},
        {"F3 in the code", [&] { QTest::keyClick(v.DBGridCode, Qt::Key_F3); }, 6, 3, ""},
        {"Find next", [&] { v.ButtonFindNext->click(); }, 7, 8, ""},
        {"F3 past the end", [&] { QTest::keyClick(v.EditFind, Qt::Key_F3); }, 2, 1, wrappedToTop},
        {"Shift+F3 past the start", [&] { QTest::keyClick(v.EditFind, Qt::Key_F3, Qt::ShiftModifier); }, 7, 8,
         wrappedToEnd},
        {"Find previous", [&] { v.ButtonFindPrev->click(); }, 6, 3, ""},
        {"Match case passes over TOTAL",
         [&] {
           v.CheckBoxMatchCase->setChecked(true);
           QTest::keyClick(v.EditFind, Qt::Key_F3, Qt::ShiftModifier);
         },
         4, 3, ""},
    };
    for (const TStep& step : steps) {
      step.Action();
      // A Return in the find box must not press a default button that would close the viewer.
      QVERIFY2(v.isVisible(), step.Name);  // Return pressed no button of the dialog
      QCOMPARE(v.DataSetCode().RecNo(), step.Line);
      // The grid row is the record number minus 1, because RecNo counts from 1.
      QCOMPARE(v.DBGridCode->currentIndex().row(), step.Line - 1);
      QCOMPARE(v.Paint().Match, (TCodeMatch{step.Line, step.Start, 5, !step.Note.isEmpty()}));
      QCOMPARE(v.LabelFindNote->text(), step.Note);
    }
    // A text that is not there: the line stays, the bar says so.
    v.EditFind->setText("nothing");
    // FindNext returns false and leaves the current line at 4.
    QVERIFY(!v.FindNext());
    QCOMPARE(v.DataSetCode().RecNo(), 4);
    QVERIFY(!v.Paint().Match.Found());
    QCOMPARE(v.LabelFindNote->text(), "\"nothing\" is not in the file.");
    // The code is drawn in its styles: "$total" of line 2 as a variable.
    QCOMPARE(v.Paint().Spans.size(), std::size_t(7));
    QCOMPARE(v.Paint().Spans[1].front(), (TCodeSpan{0, 6, csVariable}));
    // Escape closes the bar first, then the viewer.
    QTest::keyClick(v.EditFind, Qt::Key_Escape);
    QVERIFY(!v.PanelFind->isVisible());
    QVERIFY(v.isVisible());
    QTest::keyClick(v.DBGridCode, Qt::Key_Escape);
    QVERIFY(!v.isVisible());
    // The viewer instance is reused by other tests, so Match case is switched off again.
    v.CheckBoxMatchCase->setChecked(false);
  }

  // Ctrl+G asks for a line in 1..lines and goes there; a line outside is refused with a note.
  void codeViewerGoesToALine() {
    // Ctrl+G asks for a line between 1 and the line count, starting at the current line;
    // cancelling keeps the line, and a number outside the range leaves it with a note.
    TFormCodeFileViewer& v = Data().FormCodeFileViewer();
    v.SetFileData(StdStr(FDir), "/lib/Sum.php", 1, 2, "", kSum);
    QVERIFY(ActivateWithFocus(&v, v.DBGridCode));
    // The dialog shows the range and starts at the chosen line.
    QString label;
    int minimum = 0, maximum = 0, start = 0;
    int tries = 0;
    // The input dialog runs its own modal loop, so this timer callback polls every 10 ms, up to
    // 300 times, for the dialog to appear, then reads it and accepts 6.
    std::function<void()> answer = [&] {
      auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr && ++tries < 300) return QTimer::singleShot(10, answer);
      if (dialog == nullptr) return;
      label = dialog->labelText();
      minimum = dialog->intMinimum();
      maximum = dialog->intMaximum();
      start = dialog->intValue();
      dialog->setIntValue(6);
      dialog->accept();
    };
    // Armed before the key press, because keyClick does not return until the modal dialog closes.
    QTimer::singleShot(10, answer);
    QTest::keyClick(v.DBGridCode, Qt::Key_G, Qt::ControlModifier);
    // kSum has seven lines, so the range is 1 to 7.
    QCOMPARE(label, "Line number (1 - 7):");
    QCOMPARE(minimum, 1);
    QCOMPARE(maximum, 7);
    QCOMPARE(start, 2);
    QCOMPARE(v.DataSetCode().RecNo(), 6);
    QCOMPARE(v.DBGridCode->currentIndex().row(), 5);

    // Kept so the real dialog can be put back after the stubbed cases.
    const auto ask = v.AskLineNumber;
    struct TCase {
      int Asked;  // 0: cancelled
      int Line;
      QString Note;
    };
    const TCase cases[] = {
        {3, 3, ""},
        {0, 3, ""},
        {8, 3, "There is no line 8: the file has lines 1 to 7."},
        {-1, 3, "There is no line -1: the file has lines 1 to 7."},
        {7, 7, ""},
    };
    for (const TCase& c : cases) {
      // The lambda holds a reference to the current case, which lives until OnGoToLine has
      // returned.
      v.AskLineNumber = [&c](QWidget*, int, int) { return c.Asked; };
      v.OnGoToLine();
      QCOMPARE(v.DataSetCode().RecNo(), c.Line);
      // The note counts only while visible, so a hidden label with old text reads as empty.
      QCOMPARE(v.LabelNote->isVisibleTo(&v) ? v.LabelNote->text() : QString(), c.Note);
    }
    v.AskLineNumber = ask;
    v.hide();
  }

  // Every finding of the file is listed and marked on its line, also those the result tab's
  // filter hides (ignored ones); the number of a marked line has the findings as its tooltip.
  void codeViewerMarksEveryFindingOfTheFile() {
    TFormProjectData& d = Data();
    TRecordTable& results = FProject->DataSetValidationResult();
    const struct {
      const char* File;
      int Line;
      const char* Msg;
      bool Ignored;
    } rows[] = {
        {"/index.php", 6, "Returns a number", true},
        {"/index.php", 5, "Returns a string", false},
        {"/lib/Cart.php", 4, "Elsewhere", false},
        {"/index.php", 5, "Too short", false},
    };
    for (const auto& r : rows) {
      results.Append();
      results.FieldByName("file_name").SetAsString(r.File);
      results.FieldByName("group_name").SetAsString("no_group");
      results.FieldByName("rule_name").SetAsString("no_rule");
      results.FieldByName("msg").SetAsString(r.Msg);
      results.FieldByName("line_nr").SetAsInteger(r.Line);
      results.FieldByName("is_ignored").SetAsBoolean(r.Ignored);
      results.Post();
    }
    // The result tab hides the ignored finding.
    FProject->FormValidateResult().Init(false);
    QCOMPARE(FProject->FormValidateResult().DBGridValidationResult->model()->rowCount(), 3);

    QStringList findings, tips;
    std::vector<int> markedLines;
    bool line6Ignored = false;
    QColor markOf[3];  // lines 4, 5, 6
    int lineAfterClick = 0;
    QList<int> chosenFinding;  // the findings grid's row at the opening, per opening
    d.ShowCodeViewer = [&](TFormCodeFileViewer& v) {
      // Records which finding is current at each opening; only the first opening gathers the rest.
      chosenFinding << v.DataSetMsg().RecNo();
      if (chosenFinding.size() > 1) return;
      for (int r = 0; r < v.DBGridMsg->model()->rowCount(); ++r)
        findings << v.DBGridMsg->model()->index(r, 0).data().toString();
      // Marks are keyed by line number, so the lines come out in ascending order: 5 and 6.
      for (const auto& [line, mark] : v.Paint().Marks) markedLines.push_back(line);
      line6Ignored = v.Paint().Marks.count(6) != 0 && v.Paint().Marks.at(6).IsIgnored;
      QAbstractItemModel* code = v.DBGridCode->model();
      // An unmarked line's tooltip is just its number, "4"; a marked line lists its findings one
      // per line.
      for (int row : {3, 4, 5}) tips << code->index(row, 0).data(Qt::ToolTipRole).toString();
      // Grabbing the viewport needs the window shown and exposed, or nothing has been painted.
      v.show();
      QVERIFY(QTest::qWaitForWindowExposed(&v));
      const QImage image = v.DBGridCode->viewport()->grab().toImage();
      for (int row : {3, 4, 5}) {
        const QRect cell = v.DBGridCode->visualRect(code->index(row, 0));
        // Three pixels in from the cell's left edge lies inside the mark area of the line number.
        markOf[row - 3] = image.pixelColor(cell.left() + 3, cell.center().y());
      }
      // A click on a finding takes the code to its line.
      v.DataSetCode().SetRecNo(1);
      v.DBGridCode->SelectCurrentRecord();
      QTest::mouseClick(v.DBGridMsg->viewport(), Qt::LeftButton, {},
                        v.DBGridMsg->visualRect(v.DBGridMsg->model()->index(2, 0)).center());
      lineAfterClick = v.DataSetCode().RecNo();
      v.hide();
    };
    d.ShowTab("Method");
    SelectRow("Method", RowOf("Method", 0, "run"));  // line 5 of /index.php
    d.DoubleClickGrid();
    // Opened at line 6, the finding of line 6 is the chosen one.
    SelectRow("Method", RowOf("Method", 0, "stop"));
    d.DoubleClickGrid();
    QCOMPARE(chosenFinding, (QList<int>{1, 3}));
    // Drops the filter before emptying, so later tests get an unfiltered and empty result table.
    results.SetFiltered(false);
    results.SetFilter("");
    results.EmptyDataSet();
    QCOMPARE(findings,
             QStringList({"Line 5: Returns a string", "Line 5: Too short", "Line 6: Returns a number (ignored)"}));
    QCOMPARE(markedLines, (std::vector<int>{5, 6}));
    QVERIFY(line6Ignored);
    QCOMPARE(tips, QStringList({"4", "Returns a string\nToo short", "Returns a number (ignored)"}));
    QCOMPARE(markOf[1], FindingMarkColor(false));
    QCOMPARE(markOf[2], FindingMarkColor(true));
    QVERIFY(markOf[0] != FindingMarkColor(false) && markOf[0] != FindingMarkColor(true));
    QCOMPARE(lineAfterClick, 6);
  }

  // The count label shows visible rows against the table's total, and the empty text appears only
  // when the filters leave no rows.
  void countLineAndEmptyTextFollowTheFilters() {
    TFormProjectData& d = Data();
    d.ShowTab("Class");
    QCOMPARE(d.CountLabel("Class")->text(), "3 of 3 rows");
    TDBGridView* view = d.GridView("Class");
    QVERIFY(!view->EmptyLabel()->isVisible());
    SetLineEdit("EditClass__name", "car");
    // "car" matches Cart and Carrier in a case-insensitive contains match.
    QCOMPARE(d.CountLabel("Class")->text(), "2 of 3 rows");
    SetLineEdit("EditClass__name", "nothing like it");
    QCOMPARE(d.CountLabel("Class")->text(), "0 of 3 rows");
    QVERIFY(view->EmptyLabel()->isVisible());
    QCOMPARE(view->EmptyLabel()->text(), "No rows match the filters");
    SetLineEdit("EditClass__name", "");
    QVERIFY(!view->EmptyLabel()->isVisible());
    // The Class filter does not change the File count.
    QCOMPARE(d.CountLabel("File")->text(), "5 of 5 rows");
  }

  // Each number filter has a lower bound and an upper one; the upper one shows "any" when unset,
  // and together they give an inclusive range.
  void numberFiltersHaveAnUpperBound() {
    TFormProjectData& d = Data();
    d.ShowTab("File");
    auto* lower = qobject_cast<QSpinBox*>(d.FormFilter().Control("EditFile__line_count"));
    auto* upper = qobject_cast<QSpinBox*>(d.FormFilter().Control("EditMaxFile__line_count"));
    QVERIFY(lower != nullptr && upper != nullptr);
    QCOMPARE(upper->text(), "any");
    // From the texts written in initTestCase: old.php has 2 lines, Carrier.php and broken.php have
    // 4, Cart.php 5 and index.php 7.
    upper->setValue(2);  // old.php has 2 lines, the others more
    QCOMPARE(d.Browser().Filters().BuildFilter("File"), std::string("line_count <= '2'"));
    QCOMPARE(ColumnTexts("File", ColumnOf("File", "Name")), QStringList{"/old.php"});
    lower->setValue(3);
    upper->setValue(5);
    QStringList names = ColumnTexts("File", ColumnOf("File", "Name"));
    names.sort();
    QCOMPARE(names, QStringList({"/lib/Cart.php", "/lib/broken.php", "/vendor/acme/Carrier.php"}));
    // -1 gives "any" again, so only the lower bound of 3 applies.
    upper->setValue(-1);                       // "any" again
    QCOMPARE(ModelOf("File")->rowCount(), 4);  // from 3 lines up: all but old.php
    // Reset clears both bounds in the panel and the inputs.
    d.ResetControls();
    QCOMPARE(upper->text(), "any");
    QCOMPARE(ModelOf("File")->rowCount(), 5);
    // A size is entered in kB, as the grid shows it.
    QVERIFY(d.FormFilter().Control("LabelFile__size") != nullptr);
    QCOMPARE(qobject_cast<QLabel*>(d.FormFilter().Control("LabelFile__size"))->text(), "Size (kB)");
  }

  // Each pane field whose label matches a grid column title must show the same text as that cell
  // on the current row.
  void detailsShowEveryValueAsTheGrid() {
    TFormProjectData& d = Data();
    const int name = ColumnOf("File", "Name");
    SelectRow("File", RowOf("File", name, "/vendor/acme/Carrier.php"));
    TDBGridView* view = d.GridView("File");
    QAbstractItemModel* pane = d.FormDetails().DBGridDetails->model();
    int compared = 0;
    for (int r = 0; r < pane->rowCount(); ++r) {
      const int column = ColumnOf("File", pane->index(r, 0).data().toString());
      // Fields without a grid column of the same title are skipped.
      if (column < 0) continue;
      QCOMPARE(pane->index(r, 1).data().toString(), Cell("File", view->currentIndex().row(), column));
      ++compared;
    }
    // More than ten matched fields shows that the loop compared real data and did not skip
    // everything.
    QVERIFY(compared > 10);
    QCOMPARE(DetailValue("Is vendor"), "Yes");
    QVERIFY(QRegularExpression("^0[.,]1 kB$").match(DetailValue("Size")).hasMatch());
  }

  // Return and keypad Enter both open the code viewer on the current row; the context menu's
  // "Filter by this value" fills the column's input, and "Hide column" unticks the pane's Show
  // box.
  void enterOpensAndTheMenuFiltersByTheValue() {
    TFormProjectData& d = Data();
    d.ShowTab("Method");
    QStringList opened;
    d.ShowCodeViewer = [&opened](TFormCodeFileViewer& v) { opened << v.windowTitle(); };
    TDBGridView* view = d.GridView("Method");
    SelectRow("Method", RowOf("Method", 0, "total"));
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClick(view, Qt::Key_Enter);
    // total is in /lib/Cart.php, and both keys open it once each.
    QCOMPARE(opened, QStringList({" /lib/Cart.php", " /lib/Cart.php"}));
    // "Filter by this value" fills the column's input and filters.
    const int row = RowOf("Method", 0, "run");
    // The caller owns the menu, so the unique_ptr deletes it.
    std::unique_ptr<QMenu> menu(view->CreateContextMenu(view->model()->index(row, 0)));
    // The action may not be a child of the menu, so its action list is searched as a fallback.
    QAction* filter = menu->findChild<QAction*>("ActionFilterByValue");
    if (filter == nullptr)
      for (QAction* action : menu->actions())
        if (action->objectName() == "ActionFilterByValue") filter = action;
    QVERIFY(filter != nullptr && filter->isEnabled());
    filter->trigger();
    QCOMPARE(qobject_cast<QLineEdit*>(d.FormFilter().Control("EditMethod__name"))->text(), "run");
    // Only run matches "run" in the name column.
    QCOMPARE(ColumnTexts("Method", 0), QStringList{"run"});
    QCOMPARE(d.PageControlStats->currentWidget(), static_cast<QWidget*>(&d.FormFilter()));
    // Hiding a column from the menu unticks its "Show" box.
    d.ResetControls();
    d.ShowTab("Method");
    const int lines = ColumnOf("Method", "Lines");
    std::unique_ptr<QMenu> hideMenu(view->CreateContextMenu(view->model()->index(0, lines)));
    for (QAction* action : hideMenu->actions())
      if (action->objectName() == "ActionHideColumn") action->trigger();
    QVERIFY(view->isColumnHidden(lines));
    QCOMPARE(d.FormDetails().DBGridDetails->model()->index(DetailRowOf("Lines"), 2).data(Qt::CheckStateRole).toInt(),
             int(Qt::Unchecked));
    // ClickShow on the unticked box shows the column again.
    d.FormDetails().ClickShow(DetailRowOf("Lines"));
    QVERIFY(!view->isColumnHidden(lines));
  }

  // Column widths saved for a grid come back in a new workspace over the same project, with column
  // 0 frozen.
  void columnLayoutsAreKeptForTheProject() {
    TFormProjectData& d = Data();
    TDBGridView* view = d.GridView("File");
    const int size = ColumnOf("File", "Size");
    // 211 differs from any width the grid would set itself, so a match can only come from the
    // saved layout.
    view->horizontalHeader()->resizeSection(size, 211);
    view->SaveLayout();
    // A new workspace over the same project gets the width back; column 0 stays frozen there.
    std::unique_ptr<TFormProject> again = vintrel::gui::test::ShowWorkspace(*FApp, 1000, 700);
    QVERIFY(again != nullptr);
    TDBGridView* other = again->FormProjectData().GridView("File");
    QCOMPARE(other->columnWidth(size), 211);
    QVERIFY(other->FrozenView() != nullptr);
  }

  // F1 on a table names the field of the column it is about and shows the catalogue's help
  // with the README's section of the Data tab.
  void helpOnAColumnShowsItsFieldsHelp() {
    TFormProjectData& d = Data();
    d.ShowTab("Class");
    TDBGridView* view = d.GridView("Class");
    const int lines = ColumnOf("Class", "Lines");
    QVERIFY(lines >= 0);
    // With the mouse far off-screen, the help uses the current cell's column rather than the one
    // under the cursor.
    QCursor::setPos(QPoint(-5000, -5000));  // not over the grid: the current column counts
    view->setCurrentIndex(view->model()->index(0, lines));
    TFormHelp& help = FormHelp();
    help.ShowTopic(view->window(), view->viewport());
    QCOMPARE(help.LabelTopic->text(), QString("Lines"));
    const TFieldInfo catalogue;
    const QString shown = help.TextHelp->toPlainText();
    // Only the first 20 characters are compared, which is enough to show the text is the one for
    // line_count in the Class context.
    QVERIFY2(shown.startsWith(QStr(catalogue.Get("line_count")->InfoFor("Class")).left(20)), qPrintable(shown));
    QVERIFY2(shown.contains("Data tab") && shown.contains("Filters"), qPrintable(shown));
    // The help window is shared, so it is hidden for later tests.
    help.hide();
  }

  // A load that fails reports once with the server's text, leaves the tab empty but active, and is
  // tried again the next time its tab is shown.
  void aFailedLoadShowsTheServersMessageAndTheWindowStaysUsable() {
    TDialogRecorder dialogs;
    TFormProjectData& d = Data();
    // The server drops the session (as a restart or a network failure would).
    FApp->FDataBase->ExecSql("KILL CONNECTION_ID()");
    d.ShowTab("Trait");
    QCOMPARE(dialogs.Messages, QStringList{"Can't load the table"});
    // The second part of the message holds the client library's error text.
    QVERIFY(!dialogs.Infos.value(0).isEmpty());  // the client library's text ("Server has gone away")
    QCOMPARE(ModelOf("Trait")->rowCount(), 0);
    QCOMPARE(d.ActiveItem(), std::string("Trait"));
    // Back on a working tab; the failed table loads the next time its tab is shown.
    d.ShowTab("Method");
    // The next query works again, so other tables still load.
    QCOMPARE(ModelOf("Method")->rowCount(), 4);
    d.ShowTab("Trait");
    QCOMPARE(dialogs.Messages.size(), 1);
    // The failed attempt is logged as well, so the retry makes two entries and no new message.
    QCOMPARE(d.LoadedTables().count("DataSetTrait"), 2);
  }

  // The export writes a header of column titles and one semicolon-separated line per row, joined
  // by CRLF; values containing a separator or quote are quoted, hidden columns are included, and
  // the chosen folder is remembered.
  void csvExportWritesTitlesAndQuotedValues() {
    TDialogRecorder dialogs;
    TFormProjectData& d = Data();
    QTemporaryDir temp;
    QStringList started;
    // Records the program, its arguments and its working folder instead of launching anything.
    d.StartProgram = [&started](const QString& program, const QStringList& arguments, const QString& dir) {
      started << program << arguments << dir;
      return true;
    };
    d.ShowTab("NameSpace");
    // Computed before the export, because exporting changes the remembered folder.
    const QString proposedBefore = QDir(LastExportDir()).filePath("shop_NameSpace.csv");
    const QString path = temp.filePath("namespaces.csv");
    // The recorder answers the save dialog with this path and the "open it?" question with yes.
    dialogs.SaveAnswer = path;
    dialogs.OpenAnswer = true;
    d.ExportCsv();
    // The save dialog proposes <project>_<table>.csv; the message names the file written.
    QCOMPARE(dialogs.SaveProposals, QStringList{proposedBefore});
    QCOMPARE(dialogs.OpenQuestions, QStringList{"The file was written."});
    QCOMPARE(dialogs.OpenQuestionInfos, QStringList{path});
    // The written file is opened with xdg-open in its own folder.
    QCOMPARE(started, QStringList({"xdg-open", path, temp.path()}));
    const QStringList lines = vintrel::gui::test::ReadFile(path).split("\r\n");
    QCOMPARE(lines.value(0), "Name;Is vendor;Segment count;Lines;Files;Classes;Enums;Interfaces;Traits");
    // One header line plus one line per grid row, with no empty entry after the last line.
    QCOMPARE(lines.size(), 1 + ModelOf("NameSpace")->rowCount());
    // The pattern is a literal "App\Lib" followed by the separator, at the start of a line.
    QVERIFY(lines.filter(QRegularExpression("^App\\\\Lib;")).size() == 1);
    // Hidden columns go too; a value with ";" or a quote is quoted. The folder is remembered.
    d.ShowTab("String");
    // The save dialog takes its proposal as it is, which is now in the folder used for the first
    // export.
    dialogs.SaveTakesProposal = true;
    dialogs.OpenAnswer = false;
    d.ExportCsv();
    QCOMPARE(dialogs.SaveProposals.last(), temp.filePath("shop_String.csv"));
    const QString strings = vintrel::gui::test::ReadFile(temp.filePath("shop_String.csv"));
    QVERIFY2(strings.startsWith("Value;Is vendor;Type;Is multi line;Length;Owner type;Owner;Function\r\n"),
             qPrintable(strings));
    // "a;b" contains the separator, so the whole value is put in quotes.
    QVERIFY2(QRegularExpression("\r\n\"[^\r\n]*a;b[^\r\n]*\";").match(strings).hasMatch(), qPrintable(strings));
    // Still three entries, so answering no to opening the file started nothing.
    QCOMPARE(started.size(), 3);  // "Close": nothing opened
    // "Cancel" writes nothing.
    QVERIFY(WriteFile(path, "mine"));
    d.ShowTab("NameSpace");
    dialogs.SaveTakesProposal = false;
    dialogs.SaveAnswer = "";
    d.ExportCsv();
    QCOMPARE(vintrel::gui::test::ReadFile(path), "mine");
    // A cancel asks no second question, so the count stays at two.
    QCOMPARE(dialogs.OpenQuestions.size(), 2);
    QVERIFY(dialogs.Messages.isEmpty());
  }

  // The exported rows come in the order shown on screen.
  void csvExportFollowsTheSortOnScreen() {
    TDialogRecorder dialogs;
    TFormProjectData& d = Data();
    QTemporaryDir temp;
    d.ShowTab("File");
    TDBGridView* grid = d.GridView("File");
    const int name = ColumnOf("File", "Name");
    QVERIFY(name >= 0);
    // Title clicks until the names are shown descending.
    for (int i = 0; i < 2 && !grid->Grid().Descending(); ++i) grid->TitleClick(name);
    QVERIFY(grid->Grid().Descending());
    const QStringList shown = ColumnTexts("File", name);
    QVERIFY(shown.size() >= 2);
    QVERIFY2(shown.first() > shown.last(), qPrintable(shown.join(", ")));
    const QString path = temp.filePath("files.csv");
    dialogs.SaveAnswer = path;
    d.ExportCsv();
    QStringList names;
    const QStringList lines = vintrel::gui::test::ReadFile(path).split("\r\n");
    for (const QString& line : lines.mid(1)) names << line.section(';', 0, 0);
    QCOMPARE(names, shown);
    // Another click gives ascending order again for later tests.
    grid->TitleClick(name);  // back to ascending
  }

  // "Update Snapshot" reloads the tables: a sorted grid shows the new rows in the order its
  // title's arrow tells, the new ones among them, not in the order they were read.
  void anUpdateKeepsTheGridsInTheirSortedOrder() {
    TDialogRecorder dialogs;
    TFormProjectData& d = Data();
    FProject->PageControl->setCurrentWidget(FProject->TabData);
    d.ShowTab("Method");
    TDBGridView* view = d.GridView("Method");
    // Clicks until names are descending, as the earlier tests may have left either order.
    for (int i = 0; i < 2 && !view->Grid().Descending(); ++i) view->horizontalHeader()->sectionClicked(0);
    QCOMPARE(ColumnTexts("Method", 0), QStringList({"total", "stop", "run", "load"}));
    // The files ascending by their lines: the changed file grows.
    d.ShowTab("File");
    TDBGridView* files = d.GridView("File");
    const int size = ColumnOf("File", "Lines");
    QVERIFY(size > 0);
    // A first click on a new column sorts descending and a second ascending, so at most two clicks
    // make Lines the ascending sort column.
    for (int i = 0; i < 2 && (files->Grid().SortColumn() != size || files->Grid().Descending()); ++i)
      files->horizontalHeader()->sectionClicked(size);
    QVERIFY(!files->Grid().Descending());
    // Cart.php gains add and zoo, growing from 5 to 7 lines, so an update has new methods and a
    // changed line count to place.
    QVERIFY(WriteFile(FDir + "/lib/Cart.php",
                      "<?php\nnamespace App\\Lib;\nclass Cart {\n  public function total() { return 1; }\n"
                      "  public function add() {}\n  public function zoo() {}\n}\n"));
    bool updated = false;
    // Replaces the update the button would run with a direct import in update mode; it counts as
    // updated only if it succeeded without a full snapshot.
    FProject->RunUpdate = [this, &updated] {
      TCodeDbData data(TCodeDbContext{*FApp->FDataBase, FApp->FProject->GetDataBaseName(), FApp->FVersion});
      TSnapshotImportSettings settings;
      settings.ProjectDir = StdStr(FDir);
      settings.VendorDirs = "/vendor\r\n";
      settings.UseVendorSubdir = true;
      settings.Update = true;
      settings.FullSnapshotShare = 0;  // an update however many files changed
      const TSnapshotImportResult result = TSnapshotImport(data, settings).Execute();
      updated = result.Success && !result.FullSnapshot;
      return updated;
    };
    FProject->ButtonUpdateSnapshot->click();
    // Cleared so a later click runs the real update.
    FProject->RunUpdate = nullptr;
    QVERIFY(updated);
    // The Data tab is shown again before the grids are read.
    FProject->PageControl->setCurrentWidget(FProject->TabData);
    d.ShowTab("Method");
    QCOMPARE(view->horizontalHeader()->sortIndicatorSection(), 0);
    QCOMPARE(view->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    // The two new methods take their places at both ends of the descending order.
    QCOMPARE(ColumnTexts("Method", 0), QStringList({"zoo", "total", "stop", "run", "load", "add"}));
    d.ShowTab("File");
    QCOMPARE(files->horizontalHeader()->sortIndicatorSection(), size);
    QCOMPARE(files->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    QList<int> sizes;
    for (const QString& text : ColumnTexts("File", size)) sizes << text.toInt();
    QVERIFY(sizes.size() >= 3);
    // Ascending line counts after the reload show that the grid was sorted again, not left in the
    // order the rows were read.
    QVERIFY2(std::is_sorted(sizes.begin(), sizes.end()), qPrintable(ColumnTexts("File", size).join(", ")));
    QVERIFY(dialogs.Messages.isEmpty());
  }
};

VINTREL_GUI_TEST(TestFrmProjectData, "test_frm_project_data")
#include "test_frm_project_data.moc"
