// The grid model and view over a record table, without a database: cells as the renderers
// answer them, rows that follow filters, sorting and suspension, the view's current row and
// the table's cursor, and the painted runs of text.
#include <QHeaderView>
#include <QImage>
#include <QtTest>
#include <memory>

#include "GuiTestMain.h"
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
  TCellSpans Execute(const TRecordTable& table, std::uint32_t row, int field) const override {
    return RenderNodeNameParts(CellText(table, row, field));
  }
};

enum { colName, colNameSpace, colSize, colValue, colDescription };

}  // namespace

class TestRecordTableModel : public QObject {
  Q_OBJECT

  std::unique_ptr<TRecordTable> FTable;
  std::unique_ptr<TDBGridListItem> FGrid;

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
  QStringList Names(const QAbstractItemModel& model) {
    QStringList names;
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
    defs.Add("__has_error", ftBoolean);
    defs.Add("__error_msg", ftString, 255);
    FTable->CreateDataSet();
    AddRow("User{name}Controller", "App", 2048, "", false);
    AddRow("Basket", "-global-", 100, "3", true);
    AddRow("Cart", "Shop\\Cart", 5 * 1024 * 1024, "x", false);
    FTable->First();
    FGrid = std::make_unique<TDBGridListItem>("DBGridNode", *FTable, "name", "name", true);
    FGrid->AddColumn("name", "Name", std::make_shared<TNamePartsRenderer>(), 200);
    FGrid->AddColumn("namespace", "Namespace", std::make_shared<TColumnRendererNameSpace>(), 100);
    FGrid->AddColumn("size", "Size", std::make_shared<TColumnRendererFileSize>(), 70);
    FGrid->AddColumn("value", "Value", std::make_shared<TColumnRendererValue>(), 70);
    FGrid->AddColumn("description", "Description", std::make_shared<TColumnRendererNodeDescription>(), 120);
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
    QTest::newRow("global namespace") << 1 << int(colNameSpace) << "global" << true << QColor(Qt::black);
    QTest::newRow("size in kB") << 0 << int(colSize) << "2.0 kB" << false << QColor(Qt::black);
    QTest::newRow("large size") << 2 << int(colSize) << "5120.0 kB" << false << QColor(Qt::black);
    QTest::newRow("empty value") << 0 << int(colValue) << "empty" << true << QColor(Qt::black);
    QTest::newRow("value") << 1 << int(colValue) << "3" << false << QColor(Qt::black);
    QTest::newRow("description") << 0 << int(colDescription) << "a node" << false << QColor(Qt::black);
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
    QCOMPARE(index.data(Qt::ForegroundRole).value<QBrush>().color(), color);
  }

  void titlesAndRowsFollowTheTable() {
    TRecordTableModel model(*FGrid, nullptr);
    QCOMPARE(model.headerData(colSize, Qt::Horizontal).toString(), "Size");
    QVERIFY(model.headerData(colName, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    QVERIFY(!model.headerData(colSize, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    // A filter on the table: the model answers the visible rows after a refresh.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    FTable->SetFilter("size >= 2048");
    FTable->SetFiltered(true);
    model.Refresh();
    QCOMPARE(resets.size(), 1);
    QCOMPARE(Names(model), QStringList({"User{name}Controller", "Cart"}));
    // Outside the table nothing is answered.
    QVERIFY(!model.index(5, 0).data().isValid());
    // While a worker fills the table the model shows no rows.
    model.SetSuspended(true);
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.index(0, 0).data().isValid());
    model.SetSuspended(false);
    QCOMPARE(model.rowCount(), 2);
  }

  void titleClickSortsAndTheCursorFollowsTheView() {
    TDBGridView view(*FGrid, nullptr);
    int changes = 0;
    view.OnRecordChanged = [&changes] { ++changes; };
    view.horizontalHeader()->sectionClicked(colSize);
    QCOMPARE(Names(*view.model()), QStringList({"Cart", "User{name}Controller", "Basket"}));
    QVERIFY(view.model()->headerData(colSize, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    QVERIFY(!view.model()->headerData(colName, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    QCOMPARE(view.currentIndex().row(), 0);
    QCOMPARE(FTable->FieldByName("name").AsString(), std::string("Cart"));
    view.horizontalHeader()->sectionClicked(colSize);
    QCOMPARE(Names(*view.model()), QStringList({"Basket", "User{name}Controller", "Cart"}));
    QCOMPARE(changes, 2);
    // Selecting a row moves the table's cursor to its record.
    view.setCurrentIndex(view.model()->index(1, colSize));
    QCOMPARE(FTable->FieldByName("name").AsString(), std::string("User{name}Controller"));
    QCOMPARE(changes, 3);
    // And a cursor moved by the program is shown.
    FTable->Last();
    view.SelectCurrentRecord();
    QCOMPARE(view.currentIndex().row(), 2);
    QCOMPARE(changes, 3);
    // The row indicator marks the current record's row only, not row numbers.
    QStringList marks;
    for (int row = 0; row < 3; ++row) marks << view.model()->headerData(row, Qt::Vertical).toString();
    QCOMPARE(marks, QStringList({"", "", QString(QChar(0x25B8))}));
    // Hidden columns and the stretching column come from the grid.
    FGrid->SetColumnVisible("value", false);
    view.ApplyColumns();
    QVERIFY(view.isColumnHidden(colValue));
    view.resize(800, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.columnWidth(colName),
             std::max(100, view.viewport()->width() - (100 + 1) - (70 + 1) - (120 + 1) - 40));
  }

  void largeTablesAreViewsNotCopies() {
    // Rows are answered from the table when asked: a long table needs no per-row work.
    for (int i = 0; i < 50000; ++i) AddRow(("n" + std::to_string(i)).c_str(), "App", i, "", false);
    TDBGridView view(*FGrid, nullptr);
    QCOMPARE(view.model()->rowCount(), 50003);
    QCOMPARE(view.model()->index(50002, colName).data().toString(), "n49999");
    view.horizontalHeader()->sectionClicked(colSize);
    QCOMPARE(view.model()->index(0, colName).data().toString(), "Cart");
    QCOMPARE(view.model()->index(50002, colName).data().toString(), "n0");
  }

  void paintsTheRunsInTheirColours() {
    TDBGridView view(*FGrid, nullptr);
    view.resize(700, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setCurrentIndex(view.model()->index(2, colName));
    const QImage image = view.viewport()->grab().toImage();
    auto countPixels = [&image](const QRect& rect, auto test) {
      int count = 0;
      for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
          if (test(QColor(image.pixel(x, y)))) ++count;
      return count;
    };
    auto red = [](const QColor& c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; };
    auto skyBlue = [](const QColor& c) { return c == QColor(0xA6, 0xCA, 0xF0); };
    const QRect nameParams = view.visualRect(view.model()->index(0, colName));
    const QRect plainName = view.visualRect(view.model()->index(2, colName));
    const QRect nodeError = view.visualRect(view.model()->index(1, colDescription));
    QVERIFY(countPixels(nameParams, red) > 0);       // "{name}"
    QCOMPARE(countPixels(plainName, red), 0);        // "Cart"
    QVERIFY(countPixels(nodeError, red) > 0);        // the error message
    QVERIFY(countPixels(plainName, skyBlue) > 100);  // the selected row
    QCOMPARE(countPixels(nameParams, skyBlue), 0);   // the others are white
  }
};

VINTREL_GUI_TEST(TestRecordTableModel, "test_record_table_model")
#include "test_record_table_model.moc"
