// The grid model and view over a record table, without a database: cells as the renderers
// answer them, rows that follow filters, sorting and suspension, the view's current row and
// the table's cursor, and the painted runs of text.
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "GuiTestMain.h"
#include "app/GridLayoutStore.h"
#include "browse/ColumnRenderers.h"
#include "browse/DBGridList.h"
#include "gui/app/AppDialogs.h"
#include "gui/browse/RecordTableModel.h"
#include "util/RecordTable.h"

using namespace vintrel;
using namespace vintrel::gui;

namespace {

// A node name as its parts: the name parameters in red.
class TNamePartsRenderer : public TColumnRenderer {
 public:
  // The spans come from RenderNodeNameParts. The display text joins them back into the full name,
  // while the paint test shows the "{name}" part in red.
  TCellSpans Execute(const TRecordTable& table, std::uint32_t row, int field) const override {
    return RenderNodeNameParts(CellText(table, row, field));
  }
};

// These column indices follow the order of the AddColumn calls in NewGrid, and the two lists must
// stay in step.
enum { colName, colNameSpace, colSize, colValue, colDescription };

}  // namespace

// Each test gets a new three-row table and a grid over it from init; cleanup drops the grid before
// the table it refers to.
class TestRecordTableModel : public QObject {
  Q_OBJECT

  std::unique_ptr<TRecordTable> FTable;
  std::unique_ptr<TDBGridListItem> FGrid;

  // Every row gets the description "a node" and the error text "no such node". Only hasError
  // decides which of the two the description column shows.
  void AddRow(const char* name, const char* nameSpace, int size, const char* value, bool hasError) {
    FTable->Append();
    FTable->FieldByName("name").SetAsString(name);
    FTable->FieldByName("namespace").SetAsString(nameSpace);
    FTable->FieldByName("size").SetAsInteger(size);
    FTable->FieldByName("value").SetAsString(value);
    FTable->FieldByName("description").SetAsString("a node");
    FTable->FieldByName("__has_error").SetAsBoolean(hasError);
    FTable->FieldByName("__error_msg").SetAsString("no such node");
    FTable->Post();
  }
  // A fresh grid over the same table, as a new window makes one.
  std::unique_ptr<TDBGridListItem> NewGrid() {
    // Each call builds a new grid with no column state in memory, so the layout-store test can
    // check what a new window reads back from the file.
    auto grid = std::make_unique<TDBGridListItem>("DBGridNode", *FTable, "name", "name", true);
    grid->AddColumn("name", "Name", std::make_shared<TNamePartsRenderer>(), 200);
    grid->AddColumn("namespace", "Namespace", std::make_shared<TColumnRendererNameSpace>(), 100);
    grid->AddColumn("size", "Size", std::make_shared<TColumnRendererFileSize>(), 70);
    grid->AddColumn("value", "Value", std::make_shared<TColumnRendererValue>(), 70);
    grid->AddColumn("description", "Description", std::make_shared<TColumnRendererNodeDescription>(), 120);
    return grid;
  }
  // Shown at a size; false when the window system did not show it.
  bool Show(QWidget& widget, int width, int height) {
    // The widget is sized before show, and the result of the exposure wait is returned so callers
    // can QVERIFY that the widget is really on screen.
    widget.resize(width, height);
    widget.show();
    return QTest::qWaitForWindowExposed(&widget);
  }
  QStringList ActionNames(const QMenu& menu) {
    QStringList names;
    for (QAction* action : menu.actions())
      if (!action->isSeparator()) names << action->objectName() + (action->isEnabled() ? "" : " (off)");
    return names;
  }
  QAction* Action(const QMenu& menu, const QString& name) {
    for (QAction* action : menu.actions())
      if (action->objectName() == name) return action;
    // Callers use the result without a null check, so the named action must be in the menu.
    return nullptr;
  }
  QStringList Names(const QAbstractItemModel& model) {
    QStringList names;
    // Reads the name column in model row order, so the list shows the effect of sorting and
    // filtering.
    for (int r = 0; r < model.rowCount(); ++r) names << model.index(r, colName).data().toString();
    return names;
  }

 private slots:
  void init() {
    FTable = std::make_unique<TRecordTable>("DataSetNode");
    TFieldDefs& defs = FTable->FieldDefs();
    defs.Add("name", ftString, 255);
    defs.Add("namespace", ftString, 255);
    defs.Add("size", ftInteger);
    defs.Add("value", ftString, 255);
    defs.Add("description", ftString, 255);
    // The two "__" fields get no column; the description renderer reads them to show the node's
    // error.
    defs.Add("__has_error", ftBoolean);
    defs.Add("__error_msg", ftString, 255);
    FTable->CreateDataSet();
    // The sizes are 2048, 100 and 5*1024*1024 bytes. Only Basket has an error, and it is the row
    // with the "-global-" namespace.
    AddRow("User{name}Controller", "App", 2048, "", false);
    AddRow("Basket", "-global-", 100, "3", true);
    AddRow("Cart", "Shop\\Cart", 5 * 1024 * 1024, "x", false);
    // The cursor is on the first record, which the sorting test expects to stay current when the
    // rows move.
    FTable->First();
    FGrid = NewGrid();
  }
  void cleanup() {
    FGrid.reset();
    FTable.reset();
  }

  void cellsAreTheRenderersRuns_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<QColor>("color");
    QTest::newRow("name parts joined") << 0 << int(colName) << "User{name}Controller" << false << QColor(Qt::black);
    QTest::newRow("namespace as stored") << 0 << int(colNameSpace) << "App" << false << QColor(Qt::black);
    // The stored "-global-" is shown as italic "global".
    QTest::newRow("global namespace") << 1 << int(colNameSpace) << "global" << true << QColor(Qt::black);
    QTest::newRow("size in kB") << 0 << int(colSize) << "2.0 kB" << false << QColor(Qt::black);
    QTest::newRow("large size") << 2 << int(colSize) << "5120.0 kB" << false << QColor(Qt::black);
    // An empty value is shown as italic "empty" rather than a blank cell.
    QTest::newRow("empty value") << 0 << int(colValue) << "empty" << true << QColor(Qt::black);
    QTest::newRow("value") << 1 << int(colValue) << "3" << false << QColor(Qt::black);
    QTest::newRow("description") << 0 << int(colDescription) << "a node" << false << QColor(Qt::black);
    // On a row with __has_error set, the description cell shows __error_msg in red italic.
    QTest::newRow("node error") << 1 << int(colDescription) << "no such node" << true << QColor(Qt::red);
  }
  void cellsAreTheRenderersRuns() {
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(bool, italic);
    QFETCH(QColor, color);
    TRecordTableModel model(*FGrid, nullptr);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.columnCount(), 5);
    const QModelIndex index = model.index(row, column);
    QCOMPARE(index.data().toString(), text);
    QCOMPARE(index.data(Qt::FontRole).value<QFont>().italic(), italic);
    // Every cell sets its foreground colour; ordinary text is black.
    QCOMPARE(index.data(Qt::ForegroundRole).value<QBrush>().color(), color);
  }

  void titlesAndRowsFollowTheTable() {
    TRecordTableModel model(*FGrid, nullptr);
    QCOMPARE(model.headerData(colSize, Qt::Horizontal).toString(), "Size");
    // The bold title marks the sort column, which starts as name.
    QVERIFY(model.headerData(colName, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    QVERIFY(!model.headerData(colSize, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    // A filter on the table: the model answers the visible rows after a refresh.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    // Keeps User{name}Controller (2048) and Cart (5242880) and drops Basket (100).
    FTable->SetFilter("size >= 2048");
    FTable->SetFiltered(true);
    // The model follows the filter only on Refresh, which sends one reset.
    model.Refresh();
    QCOMPARE(resets.size(), 1);
    QCOMPARE(Names(model), QStringList({"User{name}Controller", "Cart"}));
    // Outside the table nothing is answered.
    QVERIFY(!model.index(5, 0).data().isValid());
    // While a worker fills the table the model shows no rows.
    model.SetSuspended(true);
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.index(0, 0).data().isValid());
    // Resuming brings the rows back with the filter still applied: 2 rows, not 3.
    model.SetSuspended(false);
    QCOMPARE(model.rowCount(), 2);
  }

  void titleClickSortsAndTheCursorFollowsTheView() {
    TDBGridView view(*FGrid, nullptr);
    int changes = 0;
    // Counts the moves of the table's cursor caused by the view.
    view.OnRecordChanged = [&changes] { ++changes; };
    // The signal is emitted directly, like a click. A first click sorts descending: 5242880, 2048,
    // 100 gives Cart, User{name}Controller, Basket.
    view.horizontalHeader()->sectionClicked(colSize);
    QCOMPARE(Names(*view.model()), QStringList({"Cart", "User{name}Controller", "Basket"}));
    QVERIFY(view.model()->headerData(colSize, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    QVERIFY(!view.model()->headerData(colName, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    // The record stays current (the first one) on its new row; the title has the arrow.
    QCOMPARE(view.currentIndex().row(), 1);
    QCOMPARE(FTable->FieldByName("name").AsString(), std::string("User{name}Controller"));
    QCOMPARE(view.horizontalHeader()->sortIndicatorSection(), int(colSize));
    QCOMPARE(view.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    // A second click on the same title reverses the order to ascending.
    view.horizontalHeader()->sectionClicked(colSize);
    QCOMPARE(Names(*view.model()), QStringList({"Basket", "User{name}Controller", "Cart"}));
    QCOMPARE(view.horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    // Both sorts count as a record change, even though the record stayed the same.
    QCOMPARE(changes, 2);
    // Selecting a row moves the table's cursor to its record.
    view.setCurrentIndex(view.model()->index(2, colSize));
    QCOMPARE(FTable->FieldByName("name").AsString(), std::string("Cart"));
    QCOMPARE(changes, 3);
    // And a cursor moved by the program is shown.
    FTable->First();
    // Shows the cursor moved by code without firing OnRecordChanged: the count stays 3.
    view.SelectCurrentRecord();
    QCOMPARE(view.currentIndex().row(), 0);
    QCOMPARE(changes, 3);
    // The row indicator marks the current record's row only, not row numbers.
    QStringList marks;
    for (int row = 0; row < 3; ++row) marks << view.model()->headerData(row, Qt::Vertical).toString();
    // Only the current row's vertical title holds a mark; the others are empty strings, not
    // numbers.
    QCOMPARE(marks, QStringList({QString(QChar(0x25B8)), "", ""}));
    // Hidden columns come from the grid; the last column takes the rest of the width.
    FGrid->SetColumnVisible("value", false);
    // The view picks up the visibility set on the grid only when ApplyColumns is called.
    view.ApplyColumns();
    QVERIFY(view.isColumnHidden(colValue));
    view.resize(800, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The right edge of the description column meets the viewport's right edge exactly.
    QCOMPARE(view.columnViewportPosition(colDescription) + view.columnWidth(colDescription), view.viewport()->width());
  }

  void columnsFitTheirContentsAndAreKeptPerProject() {
    // A 400-character value, wider than any fitted column may get.
    AddRow("Short", "App", 1, std::string(400, 'w').c_str(), false);
    QTemporaryDir dir;
    // The layout file lives in a "state" folder that does not exist yet, and Load still succeeds.
    const std::string file = StdStr(dir.filePath("state/grid-layouts.json"));
    {
      TGridLayoutStore store(file);
      QVERIFY(store.Load());
      TDBGridView view(*FGrid, nullptr);
      // Layouts are stored per project key; this view stores under "/p/shop".
      view.SetLayoutStore(&store, "/p/shop");
      QVERIFY(Show(view, 900, 300));
      // Columns are fitted on Refresh after the view is shown.
      view.Refresh();
      // Fitted to the longest name, numbers and the title; a very long value is capped.
      const QFontMetrics metrics(view.font());
      QVERIFY(view.columnWidth(colName) >= metrics.horizontalAdvance("User{name}Controller"));
      // Fitting can also narrow a column: the result is below the 200 given in NewGrid.
      QVERIFY(view.columnWidth(colName) < 200);
      QVERIFY(view.columnWidth(colSize) >= metrics.horizontalAdvance("5120.0 kB"));
      QVERIFY(view.columnWidth(colSize) < 120);
      // The long value column stops exactly at kFitMaxWidth.
      QCOMPARE(view.columnWidth(colValue), TDBGridView::kFitMaxWidth);
      // The user widens a column (dragging its border) and hides one; both are kept.
      view.horizontalHeader()->resizeSection(colSize, 123);
      // HideColumn takes effect only where CanHideColumn allows it, so the hook is opened for all
      // columns.
      view.CanHideColumn = [](int) { return true; };
      view.HideColumn(colNameSpace);
      QVERIFY(view.isColumnHidden(colNameSpace));
      // A double click on a border fits the column again, as at the start.
      const int fitted = view.FitWidth(colName);
      view.horizontalHeader()->resizeSection(colName, 40);
      view.resizeColumnToContents(colName);
      QCOMPARE(view.columnWidth(colName), fitted);
    }
    // A new window over the same project gets them back; another project does not.
    for (const std::string project : {"/p/shop", "/p/blog"}) {
      TGridLayoutStore store(file);
      QVERIFY(store.Load());
      std::unique_ptr<TDBGridListItem> grid = NewGrid();
      TDBGridView view(*grid, nullptr);
      view.SetLayoutStore(&store, project);
      QVERIFY(Show(view, 900, 300));
      view.Refresh();
      const bool kept = project == "/p/shop";
      QCOMPARE(view.columnWidth(colSize) == 123, kept);
      QCOMPARE(view.isColumnHidden(colNameSpace), kept);
    }
  }

  void rowsAreOneLineOfTheFontWithNumbersRight() {
    TDBGridView view(*FGrid, nullptr);
    QVERIFY(Show(view, 700, 200));
    const int line = view.fontMetrics().height();
    // A row is one font line high plus at most 10 pixels.
    QVERIFY(view.rowHeight(0) >= line && view.rowHeight(0) <= line + 10);
    QFont large = view.font();
    large.setPointSize(large.pointSize() * 2);
    view.setFont(large);
    // Doubling the font size makes the rows grow with it.
    QVERIFY(view.rowHeight(0) >= QFontMetrics(large).height());
    auto alignment = [&view](int column) {
      return view.model()->index(0, column).data(Qt::TextAlignmentRole).value<Qt::Alignment>();
    };
    // Numbers are right-aligned; text is left-aligned.
    QCOMPARE(alignment(colSize), Qt::AlignRight | Qt::AlignVCenter);
    QCOMPARE(alignment(colName), Qt::AlignLeft | Qt::AlignVCenter);
    // A cut text has the whole value as its tooltip.
    view.setColumnWidth(colName, 40);
    QCOMPARE(view.model()->index(0, colName).data(Qt::ToolTipRole).toString(), "User{name}Controller");
  }

  void frozenFirstColumnStaysWhileScrollingSideways() {
    // The extra rows make room for the vertical scroll to 50 and the selection of row 60 below.
    for (int i = 0; i < 200; ++i) AddRow(("n" + std::to_string(i)).c_str(), "App", i, "v", false);
    TDBGridView view(*FGrid, nullptr);
    view.SetFrozenFirstColumn(true);
    // A 330-pixel width is narrower than the columns, so a sideways scroll bar appears.
    QVERIFY(Show(view, 330, 200));
    view.Refresh();
    QTableView* frozen = view.FrozenView();
    QVERIFY(frozen != nullptr && frozen->isVisible());
    QScrollBar* sideways = view.horizontalScrollBar();
    QVERIFY(sideways->maximum() > 0);
    sideways->setValue(sideways->maximum());
    // The main view's column 0 went out to the left; the frozen one is where it was.
    QVERIFY(view.columnViewportPosition(0) < 0);
    QCOMPARE(frozen->geometry().left(), view.viewport()->geometry().left());
    QCOMPARE(frozen->columnWidth(0), view.columnWidth(0));
    // The frozen view shares the model and hides every column except the first.
    for (int c = 1; c < frozen->model()->columnCount(); ++c) QVERIFY(frozen->isColumnHidden(c));
    // Up and down, rows, selection and sorting go together.
    view.verticalScrollBar()->setValue(50);
    QCOMPARE(frozen->verticalScrollBar()->value(), 50);
    QCOMPARE(frozen->rowHeight(3), view.rowHeight(3));
    // The two views share one selection model, so a selection in either one shows in both.
    QCOMPARE(frozen->selectionModel(), view.selectionModel());
    frozen->setCurrentIndex(frozen->model()->index(60, 0));
    QCOMPARE(FTable->FieldByName("name").AsString(), view.model()->index(60, colName).data().toString().toStdString());
    // A click on the frozen title sorts the model by column 0 and keeps the sideways scroll where
    // it was.
    frozen->horizontalHeader()->sectionClicked(0);
    QCOMPARE(FGrid->SortColumn(), 0);
    QCOMPARE(sideways->value(), sideways->maximum());
    // Resizing the frozen column resizes the column.
    frozen->horizontalHeader()->resizeSection(0, 150);
    QCOMPARE(view.columnWidth(0), 150);
    QCOMPARE(frozen->width(), 150);
  }

  void sortingKeepsTheSidewaysScrollAndTheRecord() {
    for (int i = 0; i < 50; ++i) AddRow(("n" + std::to_string(i)).c_str(), "App", i, "v", false);
    TDBGridView view(*FGrid, nullptr);
    QVERIFY(Show(view, 300, 200));
    view.Refresh();
    // Selecting row 20 puts that record under the table's cursor, which is kept for the check
    // after sorting.
    view.setCurrentIndex(view.model()->index(20, colSize));
    const std::string record = FTable->FieldByName("name").AsString();
    QScrollBar* sideways = view.horizontalScrollBar();
    QVERIFY(sideways->maximum() > 20);
    // A position 10 below the end, so that keeping the scroll cannot pass by hitting the scroll
    // bar's limit.
    sideways->setValue(sideways->maximum() - 10);
    const int scrolled = sideways->value();
    view.horizontalHeader()->sectionClicked(colSize);
    QCOMPARE(sideways->value(), scrolled);
    QCOMPARE(FTable->FieldByName("name").AsString(), record);
    // After the sort the current index is on the row that now holds the same record.
    QCOMPARE(view.model()->index(view.currentIndex().row(), colName).data().toString(), QStr(record));
    // The current row is in sight (scrolled up or down to).
    const int top = view.rowViewportPosition(view.currentIndex().row());
    QVERIFY2(top >= 0 && top < view.viewport()->height(), qPrintable(QString::number(top)));
  }

  void enterReturnAndDoubleClickOpenTheRecord() {
    TDBGridView view(*FGrid, nullptr);
    view.SetFrozenFirstColumn(true);
    QVERIFY(Show(view, 700, 200));
    QSignalSpy opened(&view, &TDBGridView::OpenRequested);
    view.setCurrentIndex(view.model()->index(1, colSize));
    view.setFocus();
    // Return and Enter each send OpenRequested, so two opens are counted here.
    QTest::keyClick(&view, Qt::Key_Return);
    QTest::keyClick(&view, Qt::Key_Enter);
    QCOMPARE(opened.size(), 2);
    QTest::keyClick(&view, Qt::Key_Down);  // other keys still move
    QCOMPARE(view.currentIndex().row(), 2);
    QCOMPARE(opened.size(), 2);
    // Single clicks open nothing; each double click, in the main view and in the frozen view,
    // opens once, for four in all.
    const QPoint cell = view.visualRect(view.model()->index(0, colSize)).center();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, cell);
    QTableView* frozen = view.FrozenView();
    const QPoint name = frozen->visualRect(frozen->model()->index(0, 0)).center();
    QTest::mouseClick(frozen->viewport(), Qt::LeftButton, {}, name);
    QTest::mouseDClick(frozen->viewport(), Qt::LeftButton, {}, name);
    QCOMPARE(opened.size(), 4);
  }

  void contextMenuOpensCopiesFiltersAndHides() {
    TDBGridView view(*FGrid, nullptr);
    view.SetFrozenFirstColumn(true);
    QVERIFY(Show(view, 700, 200));
    // Without hooks: open and copy only.
    std::unique_ptr<QMenu> plain(view.CreateContextMenu(view.model()->index(0, colNameSpace)));
    QCOMPARE(ActionNames(*plain), QStringList({"ActionOpen", "ActionCopyCell", "ActionCopyRow"}));
    int filterColumn = -1;
    std::string filterValue;
    int columnChanges = 0;
    view.OnFilterByValue = [&](int column, const std::string& value) {
      filterColumn = column;
      filterValue = value;
    };
    // With these hooks set, Filter and Hide are offered, each limited to the columns where its
    // hook returns true.
    view.CanFilterColumn = [](int column) { return column != colDescription; };
    view.CanHideColumn = [](int column) { return column != colSize; };
    view.OnColumnsChanged = [&columnChanges] { ++columnChanges; };
    auto menuAt = [&view](int row, int column) {
      return std::unique_ptr<QMenu>(view.CreateContextMenu(view.model()->index(row, column)));
    };
    QCOMPARE(ActionNames(*menuAt(1, colNameSpace)),
             QStringList({"ActionOpen", "ActionCopyCell", "ActionCopyRow", "ActionFilterByValue", "ActionHideColumn"}));
    // Copies are as shown; the filter gets the stored value.
    std::unique_ptr<QMenu> menu = menuAt(1, colNameSpace);  // Basket, global namespace
    Action(*menu, "ActionCopyCell")->trigger();
    // Copying a cell gives the shown text "global", not the stored "-global-".
    QCOMPARE(QApplication::clipboard()->text(), "global");
    Action(*menu, "ActionCopyRow")->trigger();
    // The row is copied as shown texts joined by tabs: 100 bytes is given as 0.1 kB, and the
    // description column gives the error message.
    QCOMPARE(QApplication::clipboard()->text(), "Basket\tglobal\t0.1 kB\t3\tno such node");
    Action(*menu, "ActionFilterByValue")->trigger();
    QCOMPARE(filterColumn, int(colNameSpace));
    // The filter hook gets the stored value, not the shown one.
    QCOMPARE(filterValue, std::string("-global-"));
    QSignalSpy opened(&view, &TDBGridView::OpenRequested);
    Action(*menu, "ActionOpen")->trigger();
    QCOMPARE(opened.size(), 1);
    // Not offered where the hooks say no, nor for the frozen or the last column.
    QVERIFY(!Action(*menuAt(0, colDescription), "ActionFilterByValue")->isEnabled());
    QVERIFY(!Action(*menuAt(0, colSize), "ActionHideColumn")->isEnabled());
    // Hiding is disabled for the frozen name column and for the last (description) column, even
    // though the hook allows both.
    QVERIFY(!Action(*menuAt(0, colName), "ActionHideColumn")->isEnabled());
    QVERIFY(!Action(*menuAt(0, colDescription), "ActionHideColumn")->isEnabled());
    // Hiding from the menu fires OnColumnsChanged once.
    Action(*menu, "ActionHideColumn")->trigger();
    QVERIFY(view.isColumnHidden(colNameSpace));
    QCOMPARE(columnChanges, 1);
    // The copied row leaves the hidden column out.
    Action(*menuAt(1, colName), "ActionCopyRow")->trigger();
    // The copied row leaves out the hidden namespace column.
    QCOMPARE(QApplication::clipboard()->text(), "Basket\t0.1 kB\t3\tno such node");
  }

  void emptyGridShowsItsText() {
    TDBGridView view(*FGrid, nullptr);
    QVERIFY(Show(view, 500, 200));
    view.SetEmptyText("No rows match the filters");
    QVERIFY(!view.EmptyLabel()->isVisible());  // rows are shown
    // No row is that large, so the filter leaves the grid empty and the label appears.
    FTable->SetFilter("size > 99999999");
    FTable->SetFiltered(true);
    view.Refresh();
    QVERIFY(view.EmptyLabel()->isVisible());
    QCOMPARE(view.EmptyLabel()->text(), "No rows match the filters");
    // While a worker fills the table it says nothing.
    view.SuspendView(true);
    QVERIFY(!view.EmptyLabel()->isVisible());
    view.SuspendView(false);
    // An empty text keeps the label hidden even with no rows.
    view.SetEmptyText("");
    QVERIFY(!view.EmptyLabel()->isVisible());
  }

  void largeTablesAreViewsNotCopies() {
    // Rows are answered from the table when asked: a long table needs no per-row work.
    for (int i = 0; i < 50000; ++i) AddRow(("n" + std::to_string(i)).c_str(), "App", i, "", false);
    TDBGridView view(*FGrid, nullptr);
    // 3 rows from init plus 50000 added.
    QCOMPARE(view.model()->rowCount(), 50003);
    QCOMPARE(view.model()->index(50002, colName).data().toString(), "n49999");
    view.horizontalHeader()->sectionClicked(colSize);
    // Sorted by size descending, Cart (5242880 bytes) comes first and n0 (0 bytes) comes last.
    QCOMPARE(view.model()->index(0, colName).data().toString(), "Cart");
    QCOMPARE(view.model()->index(50002, colName).data().toString(), "n0");
  }

  void paintsTheRunsInTheirColours() {
    TDBGridView view(*FGrid, nullptr);
    view.resize(700, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Row 2 (Cart) is selected so that its cells are painted in the selection colour.
    view.setCurrentIndex(view.model()->index(2, colName));
    // Grabs the painted viewport so that pixel colours can be counted per cell.
    const QImage image = view.viewport()->grab().toImage();
    auto countPixels = [&image](const QRect& rect, auto test) {
      int count = 0;
      for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
          if (test(QColor(image.pixel(x, y)))) ++count;
      return count;
    };
    // A loose test for red, so that anti-aliased text still counts.
    auto red = [](const QColor& c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; };
    // Only the exact selection colour the test expects counts.
    auto skyBlue = [](const QColor& c) { return c == QColor(0xA6, 0xCA, 0xF0); };
    const QRect nameParams = view.visualRect(view.model()->index(0, colName));
    const QRect plainName = view.visualRect(view.model()->index(2, colName));
    const QRect nodeError = view.visualRect(view.model()->index(1, colDescription));
    QVERIFY(countPixels(nameParams, red) > 0);       // "{name}"
    QCOMPARE(countPixels(plainName, red), 0);        // "Cart"
    QVERIFY(countPixels(nodeError, red) > 0);        // the error message
    QVERIFY(countPixels(plainName, skyBlue) > 100);  // the selected row
    // Row 0 is not selected, so its cell contains no selection colour.
    QCOMPARE(countPixels(nameParams, skyBlue), 0);   // the others are white
  }
};

VINTREL_GUI_TEST(TestRecordTableModel, "test_record_table_model")
#include "test_record_table_model.moc"
