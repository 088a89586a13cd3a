// The object viewer over a real snapshot on the private test server: opened by a double click
// on a type in the "Data" tab, its pages (code at the declaration, the dependency list, the
// where-used list, the graph drawn on a worker and exported), double clicks into the code
// viewer, "Open Declaration" of a row and a click on a graph node showing another type (and
// "Back"), types outside the snapshot named in the status line, and Escape closing it from
// every page.
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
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
#include "rules/ValidationDataSets.h"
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
  /// Makes the row of a list whose first cell is `name` the current one; false when none is.
  static bool SelectRowNamed(TDBGridView* grid, const QString& name) {
    for (int r = 0; r < grid->model()->rowCount(); ++r)
      if (grid->model()->index(r, 0).data().toString() == name) {
        grid->setCurrentIndex(grid->model()->index(r, 0));
        return true;
      }
    return false;
  }
  /// Triggers "Open Declaration" of the current row's context menu.
  static bool OpenDeclarationFromMenu(TDBGridView* grid) {
    std::unique_ptr<QMenu> menu(grid->CreateContextMenu(grid->currentIndex()));
    auto* action = menu->findChild<QAction*>("ActionOpenDeclaration");
    if (action == nullptr) return false;
    action->trigger();
    return true;
  }
  /// The node of the graph on screen named `name`, -1 for none.
  static int NodeNamed(const TFormDpcGraph& graph, const std::string& name) {
    for (std::size_t i = 0; i < graph.Nodes().size(); ++i)
      if (graph.Nodes()[i].Name == name) return static_cast<int>(i);
    return -1;
  }
  /// Clicks the middle of node `index` of the graph on screen.
  static void ClickNode(TFormDpcGraph& graph, int index) {
    const QPoint middle = graph.NodeRect(static_cast<std::size_t>(index)).center().toPoint();
    graph.ScrollBoxGraph->ensureVisible(middle.x(), middle.y());
    QTest::mouseClick(graph.SvgGraph, Qt::LeftButton, {}, middle);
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
    // Depends on a class of PHP itself only, which the snapshot does not declare.
    WriteFile(
        FDir + "/src/Job.php",
        "<?php\nnamespace App;\n\nclass Job\n{\n    public function run(\\Acme\\Gone\\Widget $w)\n    {\n    }\n}\n");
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

  // "Open Declaration" of a row (F12 in the dependency list, the context menu in the where-used
  // list) shows the row's type at its declaration; "Back" returns to the type before.
  void openDeclarationShowsTheTypeOfARow() {
    TDialogRecorder dialogs;
    struct TStep {
      QString Title, Page, File, Line, Status;
      bool Back = false;
    };
    const auto step = [](TFormObjectViewer& v) {
      return TStep{v.windowTitle(),
                   v.PageControl->currentWidget()->objectName(),
                   QString::fromStdString(v.CodeViewer().View().Source.FileName),
                   QString::number(v.CodeViewer().View().SelectedLine),
                   v.LabelStatus->text(),
                   v.ButtonBack->isEnabled()};
    };
    std::vector<TStep> steps;
    bool focused = false, selected = false;
    OpenType("Class", "Model", [&](TFormObjectViewer& v) {
      steps.push_back(step(v));
      v.PageControl->setCurrentWidget(v.TabSheetDpc);
      TDBGridView* dpc = v.DpcViewer().DBGridDpc;
      selected = SelectRowNamed(dpc, "Shape");
      focused = vintrel::gui::test::ActivateWithFocus(&v, dpc);
      QTest::keyClick(dpc, Qt::Key_F12);
      steps.push_back(step(v));
      v.ButtonBack->click();
      steps.push_back(step(v));
      v.PageControl->setCurrentWidget(v.TabSheetWhereUsed);
      selected = selected && SelectRowNamed(v.WhereUsed().DBGridWhereUsed, "Part");
      selected = selected && OpenDeclarationFromMenu(v.WhereUsed().DBGridWhereUsed);
      steps.push_back(step(v));
      v.hide();
    });
    QVERIFY(selected);
    QVERIFY(focused);
    QCOMPARE(steps.size(), std::size_t(4));
    const TStep expected[] = {
        {"class App\\Model", "TabSheetCode", "/src/Model.php", "6", "", false},
        {"interface App\\Shape", "TabSheetCode", "/src/Shape.php", "4", "", true},
        {"class App\\Model", "TabSheetCode", "/src/Model.php", "6", "", false},
        {"class App\\Part", "TabSheetCode", "/src/Part.php", "4", "", true},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
      QCOMPARE(steps[i].Title, expected[i].Title);
      QCOMPARE(steps[i].Page, expected[i].Page);
      QCOMPARE(steps[i].File, expected[i].File);
      QCOMPARE(steps[i].Line, expected[i].Line);
      QCOMPARE(steps[i].Status, expected[i].Status);
      QCOMPARE(steps[i].Back, expected[i].Back);
    }
    QCOMPARE(dialogs.Messages, QStringList());
  }

  // A type the snapshot does not declare (PHP's own) is named in the status line; the viewer
  // stays on its type.
  void aTypeOutsideTheSnapshotIsNamedInTheStatusLine() {
    TDialogRecorder dialogs;
    QString title, status, dpcRows, noType;
    OpenType("Class", "Job", [&](TFormObjectViewer& v) {
      TDBGridView* dpc = v.DpcViewer().DBGridDpc;
      dpcRows = Rows(dpc).join(";");
      QVERIFY(SelectRowNamed(dpc, "Widget"));
      QVERIFY(OpenDeclarationFromMenu(dpc));
      title = v.windowTitle();
      status = v.LabelStatus->text();
      // A row without a type (a global function's use) says so.
      QVERIFY(!v.OpenType("-global-", "", v.TabSheetCode));
      noType = v.LabelStatus->text();
    });
    QCOMPARE(noType, "This row names no type.");
    QVERIFY2(dpcRows.startsWith("Widget|"), qPrintable(dpcRows));
    QCOMPARE(title, "class App\\Job");
    QCOMPARE(status,
             "Acme\\Gone\\Widget is not declared in the snapshot: a type of PHP itself, or vendor code that was "
             "not imported.");
    QCOMPARE(dialogs.Messages, QStringList());
  }

  // A click on a node of the graph shows that type with its graph; a node outside the snapshot
  // says so; "Open Declaration" of a node's context menu goes to its code.
  void aClickOnAGraphNodeShowsThatType() {
    TDialogRecorder dialogs;
    QString titleAfterClick, pageAfterClick, rootAfterClick, titleAfterEmptyClick, unknownStatus, unknownTitle,
        declarationPage, declarationFile;
    bool partDrawn = false;
    OpenType("Class", "Model", [&](TFormObjectViewer& v) {
      v.show();
      TFormDpcGraph& graph = v.DpcGraph();
      v.PageControl->setCurrentWidget(v.TabSheetGraph);
      QVERIFY(WaitForGraph(graph));
      // Beside the nodes nothing happens.
      QTest::mouseClick(graph.SvgGraph, Qt::LeftButton, {}, QPoint(1, 1));
      titleAfterEmptyClick = v.windowTitle();
      const int part = NodeNamed(graph, "Part");
      QVERIFY(part > 0);
      partDrawn = !graph.NodeRect(static_cast<std::size_t>(part)).isEmpty();
      ClickNode(graph, part);
      titleAfterClick = v.windowTitle();
      pageAfterClick = v.PageControl->currentWidget()->objectName();
      QVERIFY(WaitForGraph(graph));
      rootAfterClick = QString::fromStdString(graph.Nodes().at(0).Name);
      // Part's graph: Base is one step further.
      const int base = NodeNamed(graph, "Base");
      QVERIFY(base > 0);
      // The node's context menu: "Open Declaration".
      int tries = 0;
      std::function<void()> choose = [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr && ++tries < 300) return QTimer::singleShot(10, choose);
        if (menu == nullptr) return;
        QAction* action = menu->findChild<QAction*>("ActionOpenDeclaration");
        menu->close();
        if (action != nullptr) action->trigger();
      };
      QTimer::singleShot(10, choose);
      const QPoint middle = graph.NodeRect(static_cast<std::size_t>(base)).center().toPoint();
      QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, middle, graph.SvgGraph->mapToGlobal(middle));
      QApplication::sendEvent(graph.SvgGraph, &menuEvent);
      declarationPage = v.PageControl->currentWidget()->objectName();
      declarationFile = QString::fromStdString(v.CodeViewer().View().Source.FileName);
      v.hide();
    });
    QCOMPARE(titleAfterEmptyClick, "class App\\Model");
    QVERIFY(partDrawn);
    QCOMPARE(titleAfterClick, "class App\\Part");
    QCOMPARE(pageAfterClick, "TabSheetGraph");
    QCOMPARE(rootAfterClick, "Part");
    QCOMPARE(declarationPage, "TabSheetCode");
    QCOMPARE(declarationFile, "/vendor/Lib/Base.php");

    OpenType("Class", "Job", [&](TFormObjectViewer& v) {
      v.show();
      TFormDpcGraph& graph = v.DpcGraph();
      v.PageControl->setCurrentWidget(v.TabSheetGraph);
      QVERIFY(WaitForGraph(graph));
      const int unknown = NodeNamed(graph, "Widget");
      QVERIFY(unknown > 0);
      ClickNode(graph, unknown);
      unknownTitle = v.windowTitle();
      unknownStatus = v.LabelStatus->text();
      v.hide();
    });
    QCOMPARE(unknownTitle, "class App\\Job");
    QVERIFY2(unknownStatus.startsWith("Acme\\Gone\\Widget is not declared in the snapshot"), qPrintable(unknownStatus));
    QCOMPARE(dialogs.Messages, QStringList());
  }

  // The code page marks the findings of the workspace's last validation on their lines.
  void theCodePageMarksTheFindingsOfTheLastValidation() {
    TRecordTable& results = FProject->DataSetValidationResult();
    results.Append();
    results.FieldByName("file_name").SetAsString("/src/Model.php");
    results.FieldByName("group_name").SetAsString("no_group");
    results.FieldByName("rule_name").SetAsString("no_rule");
    results.FieldByName("msg").SetAsString("Too big");
    results.FieldByName("line_nr").SetAsInteger(6);
    results.Post();
    QString finding, tip;
    OpenType("Class", "Model", [&](TFormObjectViewer& v) {
      TFormCodeFileViewer& code = v.CodeViewer();
      finding = code.DBGridMsg->model()->index(0, 0).data().toString();
      tip = code.DBGridCode->model()->index(5, 0).data(Qt::ToolTipRole).toString();
    });
    results.EmptyDataSet();
    QCOMPARE(finding, "Line 6: Too big");
    QCOMPARE(tip, "Too big");
  }

  // On the code page Escape closes the code's find bar first, then the viewer.
  void escapeClosesTheFindBarBeforeTheViewer() {
    int result = -1;
    bool barOpen = false, barClosedFirst = false;
    OpenType("Class", "Part", [&](TFormObjectViewer& v) {
      WhenShown(&v, [&] {
        TFormCodeFileViewer& code = v.CodeViewer();
        code.OpenFind();
        barOpen = code.PanelFind->isVisible();
        QTest::keyClick(code.EditFind, Qt::Key_Escape);
        barClosedFirst = !code.PanelFind->isVisible() && v.isVisible();
        QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &v, Qt::Key_Escape);
      });
      result = v.exec();
    });
    QVERIFY(barOpen);
    QVERIFY(barClosedFirst);
    QCOMPARE(result, static_cast<int>(QDialog::Rejected));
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
