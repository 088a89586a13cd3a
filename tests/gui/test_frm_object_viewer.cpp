// The object viewer over a real snapshot on the private test server: opened by a double click
// on a type in the "Data" tab, its pages (code at the declaration, the dependency list, the
// where-used list, the graph drawn on a worker and exported), double clicks into the code
// viewer, and Escape closing it from every page.
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSvgRenderer>
#include <QSvgWidget>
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
#include "gui/browse/FrmDpcGraph.h"
#include "gui/browse/FrmDpcViewer.h"
#include "gui/browse/FrmObjectViewer.h"
#include "gui/browse/FrmProjectData.h"
#include "gui/browse/FrmWhereUsed.h"
#include "gui/browse/RecordTableModel.h"
#include "gui/snapshot/FrmCodeDataLoader.h"
#include "snapshot/CodeDbData.h"
#include "snapshot/SnapshotImport.h"

using namespace vintrel;
using namespace vintrel::gui;
using vintrel::gui::test::TDialogRecorder;
using vintrel::gui::test::WhenShown;
using vintrel::gui::test::WriteFile;

class TestFrmObjectViewer : public QObject {
  Q_OBJECT

  std::unique_ptr<vintrel::test::TTestConfigDir> FConfig;
  std::unique_ptr<QTemporaryDir> FTemp;
  std::unique_ptr<TAppData> FApp;
  std::unique_ptr<TFormProject> FProject;
  QString FDir;

  TFormProjectData& Data() { return FProject->FormProjectData(); }
  TFormObjectViewer& Viewer() { return Data().FormObjectViewer(); }

  /// The texts of a grid's rows, the cells of a row joined by "|".
  static QStringList Rows(TDBGridView* grid) {
    QStringList rows;
    QAbstractItemModel* model = grid->model();
    for (int r = 0; r < model->rowCount(); ++r) {
      QStringList cells;
      for (int c = 0; c < model->columnCount(); ++c) cells << model->index(r, c).data().toString();
      rows << cells.join("|");
    }
    return rows;
  }
  static QStringList Titles(TDBGridView* grid) {
    QStringList titles;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
      titles << grid->model()->headerData(c, Qt::Horizontal).toString();
    return titles;
  }
  /// Opens the object viewer of a type by a double click on its row in the tab of `item`;
  /// `whileShown` runs instead of the modal loop.
  void OpenType(const std::string& item, const QString& name,
                const std::function<void(TFormObjectViewer&)>& whileShown) {
    Data().ShowTab(item);
    TDBGridView* grid = Data().GridView(item);
    int row = -1;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
      if (grid->model()->index(r, 0).data().toString() == name) row = r;
    QVERIFY2(row >= 0, qPrintable(name));
    grid->setCurrentIndex(grid->model()->index(row, 0));
    bool shown = false;
    Data().ShowObjectViewer = [&](TFormObjectViewer& viewer) {
      shown = true;
      whileShown(viewer);
    };
    Data().DoubleClickGrid();
    QVERIFY(shown);
  }
  /// Waits until the graph page has drawn.
  static bool WaitForGraph(TFormDpcGraph& graph) {
    return QTest::qWaitFor([&graph] { return !graph.Busy() && !graph.Svg().isEmpty(); }, 20000);
  }

 private slots:
  void initTestCase() {
    FConfig = std::make_unique<vintrel::test::TTestConfigDir>();
    QVERIFY(FConfig->Valid());
    FTemp = std::make_unique<QTemporaryDir>();
    FDir = FTemp->filePath("shapes");
    QDir(FTemp->path()).mkpath("shapes/src");
    QDir(FTemp->path()).mkpath("shapes/vendor/Lib");
    WriteFile(FDir + "/src/Shape.php", "<?php\nnamespace App;\n\ninterface Shape\n{\n}\n");
    WriteFile(FDir + "/src/Model.php",
              "<?php\nnamespace App;\n\nuse Lib\\Base;\n\nclass Model extends Base implements Shape\n{\n"
              "    public function make(Part $p): Part\n    {\n        return new Part();\n    }\n}\n");
    WriteFile(FDir + "/src/Part.php", "<?php\nnamespace App;\n\nclass Part extends Model\n{\n}\n");
    WriteFile(FDir + "/vendor/Lib/Base.php",
              "<?php\nnamespace Lib;\n\nclass Base\n{\n    public function apply(Tool $t)\n    {\n    }\n}\n");
    WriteFile(FDir + "/vendor/Lib/Tool.php", "<?php\nnamespace Lib;\n\nclass Tool\n{\n}\n");
    FApp = std::make_unique<TAppData>(FConfig->ConfigFile());
    FApp->FConfig->Load();
    const std::string snapshotError = vintrel::gui::test::CreateProjectWithSnapshot(*FApp, FDir, "/vendor\r\n");
    QVERIFY2(snapshotError.empty(), snapshotError.c_str());
    FProject = vintrel::gui::test::ShowWorkspace(*FApp, 1300, 800);
    QVERIFY(FProject != nullptr);
    FProject->PageControl->setCurrentWidget(FProject->TabData);
  }
  void cleanupTestCase() {
    FProject.reset();
    FApp.reset();
    FConfig.reset();
  }

  void aClassOpensOnItsCodeWithDependenciesAndUses() {
    struct {
      QString Title, CodeTitle, CodeLine, Page;
      QStringList Pages, DpcTitles, DpcRows, UsedTitles, UsedRows;
      QSize Size;
    } seen;
    OpenType("Class", "Model", [&](TFormObjectViewer& v) {
      seen.Title = v.windowTitle();
      seen.Page = v.PageControl->currentWidget()->objectName();
      for (int i = 0; i < v.PageControl->count(); ++i) seen.Pages << v.PageControl->tabText(i);
      seen.CodeTitle = v.CodeViewer().View().Source.FileName.c_str();
      seen.CodeLine = QString::number(v.CodeViewer().DataSetCode().RecNo());
      seen.DpcTitles = Titles(v.DpcViewer().DBGridDpc);
      seen.DpcRows = Rows(v.DpcViewer().DBGridDpc);
      seen.UsedTitles = Titles(v.WhereUsed().DBGridWhereUsed);
      seen.UsedRows = Rows(v.WhereUsed().DBGridWhereUsed);
      seen.Size = v.size();
    });
    QCOMPARE(seen.Title, "class App\\Model");
    QCOMPARE(seen.Page, "TabSheetCode");
    QCOMPARE(seen.Pages, QStringList({"Code", "Dependency", "Where used", "Graph"}));
    QCOMPARE(seen.CodeTitle, "/src/Model.php");
    QCOMPARE(seen.CodeLine, "6");
    QCOMPARE(seen.Size, FProject->window()->size() - QSize(80, 80));
    QCOMPARE(seen.DpcTitles, QStringList({"Name", "Type", "Dpc type", "Level", "Path"}));
    // By level; the cycle through Part ends the walk at Model.
    QCOMPARE(
        seen.DpcRows,
        QStringList({"Base|class|extend class|1|Model E> Base", "Part|class|result type|1|Model R> Part",
                     "Part|class|argument type|1|Model A> Part", "Shape|interface|implement interface|1|Model I> Shape",
                     "Part|class|object create|1|Model O> Part", "Tool|class|argument type|2|Model E> Base A> Tool",
                     "Model|class|extend class|2|Model R> Part E> Model"}));
    QCOMPARE(seen.UsedTitles, QStringList({"Name", "Type", "NameSpace", "Usage"}));
    QCOMPARE(seen.UsedRows, QStringList({"Part|class|App|extend class"}));

    // An interface lists its implementations; its code opens at its own file.
    OpenType("Interface", "Shape", [&](TFormObjectViewer& v) {
      seen.Title = v.windowTitle();
      seen.CodeTitle = v.CodeViewer().View().Source.FileName.c_str();
      seen.DpcRows = Rows(v.DpcViewer().DBGridDpc);
      seen.UsedRows = Rows(v.WhereUsed().DBGridWhereUsed);
    });
    QCOMPARE(seen.Title, "interface App\\Shape");
    QCOMPARE(seen.CodeTitle, "/src/Shape.php");
    QCOMPARE(seen.DpcRows, QStringList());
    QCOMPARE(seen.UsedRows, QStringList({"Model|class|App|implement interface"}));
  }

  void doubleClicksOpenTheCodeOfARow() {
    struct TSeen {
      QString File, Line;
    };
    TSeen fromDpc, fromUsed;
    OpenType("Class", "Part", [&](TFormObjectViewer& v) {
      v.DpcViewer().ShowCodeViewer = [&](TFormCodeFileViewer& code) {
        fromDpc = {code.View().Source.FileName.c_str(), QString::number(code.View().SelectedLine)};
      };
      TDBGridView* dpc = v.DpcViewer().DBGridDpc;
      dpc->setCurrentIndex(dpc->model()->index(0, 0));  // Part extends Model: /src/Part.php line 4
      emit dpc->doubleClicked(dpc->currentIndex());
      v.WhereUsed().ShowCodeViewer = [&](TFormCodeFileViewer& code) {
        fromUsed = {code.View().Source.FileName.c_str(), QString::number(code.View().SelectedLine)};
      };
      TDBGridView* used = v.WhereUsed().DBGridWhereUsed;
      for (int r = 0; r < used->model()->rowCount(); ++r)
        if (used->model()->index(r, 3).data().toString() == "object create")
          used->setCurrentIndex(used->model()->index(r, 0));
      emit used->doubleClicked(used->currentIndex());
    });
    QCOMPARE(fromDpc.File, "/src/Part.php");
    QCOMPARE(fromDpc.Line, "4");
    QCOMPARE(fromUsed.File, "/src/Model.php");
    QCOMPARE(fromUsed.Line, "10");
  }

  // Enter on a row opens it as a double click does, in both lists.
  void enterOpensTheCodeOfARow() {
    QStringList opened;
    OpenType("Class", "Part", [&](TFormObjectViewer& v) {
      v.DpcViewer().ShowCodeViewer = [&](TFormCodeFileViewer& code) {
        opened << QString::fromStdString(code.View().Source.FileName);
      };
      v.WhereUsed().ShowCodeViewer = v.DpcViewer().ShowCodeViewer;
      for (TDBGridView* grid : {v.DpcViewer().DBGridDpc, v.WhereUsed().DBGridWhereUsed}) {
        grid->setCurrentIndex(grid->model()->index(0, 0));
        QTest::keyClick(grid, Qt::Key_Return);
      }
    });
    QCOMPARE(opened.size(), 2);
    QCOMPARE(opened.value(0), "/src/Part.php");
  }

  void graphIsDrawnOffTheGuiThreadAndExported() {
    TDialogRecorder dialogs;
    QString dot, dotDepth1, svgTitle, notice, collapsedNotice, collapsedDot;
    bool busyAtOnce = false, svgValid = false, zoomed = false, fits = false, openedOnType = false,
         openedOnTypeCentred = false;
    QString svgFile = FTemp->filePath("model.svg"), pngFile = FTemp->filePath("model.png");
    OpenType("Class", "Model", [&](TFormObjectViewer& v) {
      v.show();
      TFormDpcGraph& graph = v.DpcGraph();
      QVERIFY(graph.Stale());  // nothing drawn before the page is shown
      v.PageControl->setCurrentWidget(v.TabSheetGraph);
      busyAtOnce = graph.Busy();
      QVERIFY(WaitForGraph(graph));
      dot = QString::fromStdString(graph.Dot());
      svgValid = graph.SvgGraph->renderer()->isValid();
      // A type's graph opens on the type: fitted when the whole fits at half its size or more,
      // else at its own size with the type in the middle of the view.
      const auto typeInView = [&graph] {
        const QRect type = graph.TypeRect().toRect();
        return !type.isEmpty() && graph.SvgGraph->visibleRegion().boundingRect().contains(type.center());
      };
      openedOnType = typeInView() && graph.SvgGraph->width() <= graph.ScrollBoxGraph->viewport()->width();
      graph.ScrollBoxGraph->setFixedSize(90, 60);
      graph.SetObject("class", "App", "Model");
      QVERIFY(WaitForGraph(graph));
      openedOnTypeCentred = typeInView() && graph.SpinEditZoom->value() == 100 &&
                            graph.SvgGraph->width() > graph.ScrollBoxGraph->viewport()->width();
      graph.ScrollBoxGraph->setMinimumSize(0, 0);
      graph.ScrollBoxGraph->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
      notice = graph.LabelNotice->isVisibleTo(&graph) ? graph.LabelNotice->text() : QString();
      // Zoom: a percent of the drawing's own size; "Fit" puts the whole drawing in view.
      const QSize own = graph.SvgGraph->size();
      graph.SpinEditZoom->setValue(200);
      zoomed = graph.SvgGraph->size() == own * 2;
      graph.ScrollBoxGraph->resize(200, 150);
      graph.ButtonFit->click();
      fits = graph.SvgGraph->width() <= graph.ScrollBoxGraph->viewport()->width() &&
             graph.SvgGraph->height() <= graph.ScrollBoxGraph->viewport()->height() &&
             graph.SpinEditZoom->value() < 100;
      graph.SpinEditZoom->setValue(100);
      graph.SpinEditDepth->setValue(1);
      QVERIFY(WaitForGraph(graph));
      dotDepth1 = QString::fromStdString(graph.Dot());
      // Beyond the node limit namespaces become one node each, and the page says so.
      graph.NodeLimit = 3;
      graph.SpinEditDepth->setValue(2);
      QVERIFY(WaitForGraph(graph));
      collapsedNotice = graph.LabelNotice->isVisibleTo(&graph) ? graph.LabelNotice->text() : QString();
      collapsedDot = QString::fromStdString(graph.Dot());
      graph.NodeLimit = 60;
      graph.Render();
      QVERIFY(WaitForGraph(graph));
      QStringList asked;
      graph.AskFileName = [&](const QString& suggested, const QString&) {
        asked << suggested;
        return suggested.endsWith(".svg") ? svgFile : pngFile;
      };
      graph.ButtonExportSvg->click();
      graph.ButtonExportPng->click();
      QCOMPARE(asked, QStringList({"Model.svg", "Model.png"}));
      v.hide();
    });
    QVERIFY(busyAtOnce);
    QVERIFY(svgValid);
    QVERIFY(openedOnType);
    QVERIFY(openedOnTypeCentred);
    QVERIFY(zoomed);
    QVERIFY(fits);
    QCOMPARE(notice, "");
    QVERIFY(dot.contains("n0 [label=\"Model\\nApp\", fillcolor=\"#ffd966\", penwidth=2, id=\"type\"];"));
    QVERIFY(dot.contains("[label=\"Base\\nLib\", fillcolor=\"#e6e6e6\""));  // vendor
    QVERIFY(dot.contains("color=\"#c00000\""));                             // the cycle with Part
    QVERIFY(dot.contains("Tool"));
    QVERIFY(!dotDepth1.contains("Tool"));
    QCOMPARE(collapsedNotice, "2 namespaces collapsed into one node each (more than 3 types): App, Lib");
    QVERIFY(collapsedDot.contains("shape=folder"));
    QVERIFY(vintrel::gui::test::ReadFile(svgFile).contains("<svg"));
    QVERIFY(QImage(pngFile).width() > 50);
    QCOMPARE(dialogs.Messages, QStringList());

    // An export that cannot be written says so.
    OpenType("Class", "Model", [&](TFormObjectViewer& v) {
      v.show();
      v.PageControl->setCurrentWidget(v.TabSheetGraph);
      QVERIFY(WaitForGraph(v.DpcGraph()));
      v.DpcGraph().AskFileName = [&](const QString&, const QString&) { return FTemp->filePath("no/such/dir/x.svg"); };
      v.DpcGraph().ButtonExportSvg->click();
      v.hide();
    });
    QCOMPARE(dialogs.Messages, QStringList({"Can't export the graph"}));
  }

  void escapeClosesTheViewerFromEveryPage() {
    for (const char* page : {"TabSheetCode", "TabSheetDpc", "TabSheetWhereUsed", "TabSheetGraph"}) {
      int result = -1;
      OpenType("Class", "Part", [&](TFormObjectViewer& v) {
        WhenShown(&v, [&v, page] {
          v.PageControl->setCurrentWidget(v.findChild<QWidget*>(page));
          QWidget* focus = v.PageControl->currentWidget()->focusWidget();
          if (focus == nullptr) focus = v.PageControl->currentWidget();
          focus->setFocus();
          QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &v, Qt::Key_Escape);
        });
        result = v.exec();
      });
      QCOMPARE(result, static_cast<int>(QDialog::Rejected));
      QVERIFY2(Viewer().isHidden(), page);
    }
  }
};

VINTREL_GUI_TEST(TestFrmObjectViewer, "test_frm_object_viewer")
#include "test_frm_object_viewer.moc"
