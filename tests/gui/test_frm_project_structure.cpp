// The node structure windows: the node view of a real snapshot on the private test server
// (opening and closing directories, a file's code), and the example window over definitions
// with parameters (the expanded tree, the values of a record's ancestors, an expansion error).
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>
#include <memory>

#include "GuiTestMain.h"
#include "GuiTestSupport.h"
#include "app/AppConfig.h"
#include "app/AppData.h"
#include "app/AppProjectOps.h"
#include "app/AppProjects.h"
#include "app/AppTestServer.h"
#include "gui/app/FrmProject.h"
#include "gui/browse/FrmCodeFileViewer.h"
#include "gui/browse/RecordTableModel.h"
#include "gui/snapshot/FrmCodeDataLoader.h"
#include "gui/structure/FrmProjectStructure.h"
#include "gui/structure/FrmProjectStructureExample.h"
#include "snapshot/CodeDbData.h"
#include "snapshot/SnapshotImport.h"
#include "structure/DataSetNodeDef.h"
#include "structure/StructureXml.h"

using namespace vintrel;
using namespace vintrel::gui;
using vintrel::gui::test::WriteFile;

namespace {

/// The rows of a node grid as "  name" lines indented by level (two spaces a level above 1).
QStringList Tree(TDBGridView* grid) {
  // Each view row is mapped through RowAt to its record in the table before the level and name
  // cells are read, so the lines come out in the grid's order rather than the table's.
  QStringList lines;
  TRecordTable& table = grid->Grid().DataSet();
  for (int row = 0; row < grid->model()->rowCount(); ++row) {
    const std::uint32_t physical = grid->Grid().RowAt(row);
    const int level = QStr(CellText(table, physical, table.FieldByName("level").Index())).toInt();
    const QString name = QStr(CellText(table, physical, table.FieldByName("name").Index()));
    // A level 3 row such as sub gets 4 spaces ("    sub"), and a level 1 row gets none. std::max
    // keeps a level of 0 or below from giving a negative count.
    lines << QString(2 * std::max(level - 1, 0), ' ') + name;
  }
  return lines;
}

/// Makes the grid row showing `name` current; false when there is none.
bool SelectRow(TDBGridView* grid, const QString& name) {
  // The trimmed comparison ignores the indent. With duplicate names the first row from the top
  // wins.
  const QStringList lines = Tree(grid);
  for (int row = 0; row < lines.size(); ++row)
    if (lines[row].trimmed() == name) {
      // Setting the current index is all the view needs to treat the row as selected.
      grid->setCurrentIndex(grid->model()->index(row, 0));
      return true;
    }
  return false;
}

}  // namespace

// The fixture is built once in initTestCase and shared, and Qt runs the private slots in
// declaration order. The code test therefore depends on the first test leaving src open, so that
// Order.php is visible.
class TestFrmProjectStructure : public QObject {
  Q_OBJECT

  std::unique_ptr<vintrel::test::TTestConfigDir> FConfig;
  std::unique_ptr<QTemporaryDir> FTemp;
  std::unique_ptr<TAppData> FApp;
  std::unique_ptr<TFormProject> FProject;
  QString FDir;

  TFormProjectStructure& NodeView() { return FProject->FormProjectStructure(); }
  // The doubleClicked signal is emitted directly, as the view would emit it for a real
  // double-click on the current cell. A failed QVERIFY2 returns only from this helper. The calling
  // test goes on, but it is already marked failed.
  void DoubleClick(const QString& name) {
    QVERIFY2(SelectRow(NodeView().DBGridNode, name), qPrintable(name));
    const QModelIndex cell = NodeView().DBGridNode->currentIndex();
    emit NodeView().DBGridNode->doubleClicked(cell);
  }

 private slots:
  // The config dir comes first because TAppData is built from its config file.
  void initTestCase() {
    FConfig = std::make_unique<vintrel::test::TTestConfigDir>();
    QVERIFY(FConfig->Valid());
    FTemp = std::make_unique<QTemporaryDir>();
    FDir = FTemp->filePath("shop");
    // mkpath creates the missing parents, so these two calls make shop, src, sub and lib.
    QDir(FTemp->path()).mkpath("shop/src/sub");
    QDir(FTemp->path()).mkpath("shop/lib");
    // These three PHP files decide every expected tree below. Order.php holds the class Order that
    // appears when the file is opened.
    WriteFile(FDir + "/src/Order.php", "<?php\nclass Order {\n  public function total() { return 1; }\n}\n");
    WriteFile(FDir + "/src/sub/Line.php", "<?php\nclass Line {}\n");
    WriteFile(FDir + "/lib/util.php", "<?php\nfunction util() {}\n");
    FApp = std::make_unique<TAppData>(FConfig->ConfigFile());
    FApp->FConfig->Load();
    // An empty string means the project and its snapshot were created.
    const std::string snapshotError = vintrel::gui::test::CreateProjectWithSnapshot(*FApp, FDir);
    QVERIFY2(snapshotError.empty(), snapshotError.c_str());
    FProject = vintrel::gui::test::ShowWorkspace(*FApp, 1100, 700);
    QVERIFY(FProject != nullptr);
    // The structure tab is made current, so its node grid is the one on show.
    FProject->PageControl->setCurrentWidget(FProject->TabProjectStructure);
  }
  // Teardown runs in reverse order of creation: the window goes before the app data it was built
  // from.
  void cleanupTestCase() {
    FProject.reset();
    FApp.reset();
    FConfig.reset();
  }

  void nodeViewOpensAndClosesDirectories() {
    TDBGridView* grid = NodeView().DBGridNode;
    // Only the root's direct children show at first. Level 1 gives no indent and level 2 gives two
    // spaces.
    const QStringList top = {"root", "  src", "  lib"};
    const QStringList srcOpen = {"root", "  src", "    sub", "    Order.php", "  lib"};
    QCOMPARE(Tree(grid), top);
    // The name column holds its rows' indents and type marks besides their names.
    const auto* names = qobject_cast<TCellSpanDelegate*>(grid->itemDelegate());
    QVERIFY(names != nullptr);
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
      const QModelIndex index = grid->model()->index(row, 0);
      // Every row gets at least 20 pixels for its indent and type mark. The column must fit that
      // plus the text, so no name is clipped.
      QVERIFY(names->ExtraWidth(index) >= 20);
      QVERIFY2(grid->columnWidth(0) >=
                   names->ExtraWidth(index) + grid->fontMetrics().horizontalAdvance(index.data().toString()),
               qPrintable(index.data().toString()));
    }
    DoubleClick("src");
    QCOMPARE(Tree(grid), srcOpen);
    DoubleClick("sub");
    // Opening Order.php adds its class Order one level deeper. lib is never opened, so its
    // util.php stays hidden.
    DoubleClick("Order.php");
    QCOMPARE(Tree(grid),
             QStringList({"root", "  src", "    sub", "      Line.php", "    Order.php", "      Order", "  lib"}));
    // An open file does not close; an open directory closes its whole subtree.
    DoubleClick("Order.php");
    // Seven rows remain: opening the file a second time left the tree as it was.
    QCOMPARE(Tree(grid).size(), 7);
    DoubleClick("src");
    QCOMPARE(Tree(grid), top);
    // Opened again, only its direct children come back.
    DoubleClick("src");
    QCOMPARE(Tree(grid), srcOpen);
  }

  void nodeViewOpensAFilesCode() {
    int shown = 0;
    // The hook takes the place of showing the viewer. It captures shown by reference so the calls
    // can be counted after each double-click.
    NodeView().RunCodeViewer = [&](TFormCodeFileViewer& viewer) {
      ++shown;
      // The file name is relative to the project directory and starts with a slash.
      QCOMPARE(QStr(viewer.View().Source.FileName), QString("/src/Order.php"));
      QVERIFY(viewer.View().Code.find("class Order") != std::string::npos);
    };
    QVERIFY(SelectRow(NodeView().DBGridNode, "src"));
    NodeView().NodeDoubleClicked(true);  // a directory has no code
    QCOMPARE(shown, 0);
    QVERIFY(SelectRow(NodeView().DBGridNode, "Order.php"));
    NodeView().NodeDoubleClicked(true);
    QCOMPARE(shown, 1);
  }

  // This test builds its own definitions and window and uses none of the shared fixture.
  void exampleExpandsTheDefinitions() {
    TDataSetNodeDef defs;
    TDataSetNodeParam params;
    SetDefaultStructure(defs, params);
    params.Append();
    params.FieldByName("name").SetAsString("module");
    params.FieldByName("use_values").SetAsBoolean(true);
    // The two CRLF-separated values become two branches, admin and shop.
    params.FieldByName("values").SetAsString("admin\r\nshop");
    params.Post();
    // The "[module]" directory goes under parent 1. It expands into one node per value, and the
    // expected tree puts these directly under root. AddNodeDef returns the new id, which the next
    // definitions use as their parent.
    const std::int64_t module = defs.AddNodeDef("dir", 1, "[module]");
    // "{module}" takes the value that the ancestor directory was expanded with, so under admin
    // this becomes adminController.php.
    const std::int64_t controller = defs.AddNodeDef("file", module, "{module}Controller.php");
    defs.AddNodeDef("class", controller, "{file}");
    // The doc definition contributes no row to the expected tree.
    defs.AddNodeDef("doc", module, "README.md");

    TFormProjectStructureExample example(nullptr);
    // The window is shown so that isVisible on LabelError reflects the label's own state.
    example.show();
    example.GenerateExample(defs, params);
    QVERIFY(example.Error().empty());
    QVERIFY(!example.LabelError->isVisible());
    QCOMPARE(Tree(example.DBGridExample),
             QStringList({"root", "  admin", "    adminController.php", "      adminController", "  shop",
                          "    shopController.php", "      shopController"}));
    // A record's ancestors' values: the controller's directory was given module=shop.
    QVERIFY(SelectRow(example.DBGridExample, "shopController.php"));
    // A single row: module is the only parameter bound along this record's ancestors.
    QCOMPARE(example.DBGridValues->model()->rowCount(), 1);
    QCOMPARE(example.DBGridValues->model()->index(0, 0).data().toString(), QString("module"));
    QCOMPARE(example.DBGridValues->model()->index(0, 1).data().toString(), QString("shop"));
    QVERIFY(SelectRow(example.DBGridExample, "root"));
    QCOMPARE(example.DBGridValues->model()->rowCount(), 0);

    // A template whose parameter has no row ends the expansion with its error.
    defs.AddNodeDef("file", 1, "[missing].php");
    example.GenerateExample(defs, params);
    QCOMPARE(QStr(example.Error()), QString("Param count is not equal 1 for param missing"));
    QVERIFY(example.LabelError->isVisible());
    QCOMPARE(example.DBGridExample->model()->rowCount(), 0);
    example.ButtonClose->click();
    QVERIFY(!example.isVisible());
  }
};

VINTREL_GUI_TEST(TestFrmProjectStructure, "test_frm_project_structure")
#include "test_frm_project_structure.moc"
