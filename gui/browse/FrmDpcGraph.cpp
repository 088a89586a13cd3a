/*
 * Draws one type's dependency graph. Render builds the graph and its DOT text on the GUI thread,
 * then hands a TRenderJob to FWork, which runs the Graphviz layout. When a layout is already
 * running, the new job waits in FWaitingJob, and a later request replaces it. When a layout ends,
 * the waiting job starts next; otherwise the result is shown, but only if its generation is still
 * the newest. ShowDrawing loads the SVG and keeps the nodes that NodeAt maps to screen rectangles.
 * The event filter turns clicks, pointer moves and context menus over the drawing into OnOpenNode
 * calls.
 */
#include "gui/browse/FrmDpcGraph.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QSpinBox>
#include <QSvgRenderer>
#include <QSvgWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "browse/DpcGraph.h"
#include "browse/ObjectTypeLookup.h"
#include "gui/app/AppDialogs.h"
#include "gui/browse/FrmDpcViewer.h"

namespace vintrel::gui {

/// One layout run: its number, the DOT text, and what the worker made of it.
struct TFormDpcGraph::TRenderJob {
  // Copied from FGeneration when the job is made; a finished job is shown only while this still
  // equals FGeneration.
  int Generation = 0;
  std::string Dot;
  std::vector<TDpcGraphNode> Nodes;
  std::string Svg;
  std::string Error;
};

TFormDpcGraph::TFormDpcGraph(QWidget* owner, TCodeDbData& codeData) : QWidget(owner), FCodeData(codeData) {
  setObjectName("FormDpcGraph");
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout();
  top->addWidget(new QLabel("Depth", this));
  SpinEditDepth = new QSpinBox(this);
  SpinEditDepth->setObjectName("SpinEditDepth");
  SpinEditDepth->setRange(1, 9);
  SpinEditDepth->setValue(2);
  top->addWidget(SpinEditDepth);
  top->addWidget(new QLabel("Zoom", this));
  SpinEditZoom = new QSpinBox(this);
  SpinEditZoom->setObjectName("SpinEditZoom");
  SpinEditZoom->setRange(10, 400);
  SpinEditZoom->setSingleStep(10);
  SpinEditZoom->setSuffix(" %");
  SpinEditZoom->setValue(100);
  top->addWidget(SpinEditZoom);
  ButtonFit = new QPushButton("Fit", this);
  ButtonFit->setObjectName("ButtonFit");
  top->addWidget(ButtonFit);
  LabelLegend = new QLabel(
      "Yellow: this type. Grey: vendor code. Dashed: not in the snapshot. Blue arrows: its users. Red arrows: "
      "a cycle.",
      this);
  LabelLegend->setObjectName("LabelLegend");
  LabelLegend->setWordWrap(true);
  top->addWidget(LabelLegend, 1);
  ButtonExportSvg = new QPushButton("Export SVG", this);
  ButtonExportSvg->setObjectName("ButtonExportSvg");
  ButtonExportPng = new QPushButton("Export PNG", this);
  ButtonExportPng->setObjectName("ButtonExportPng");
  top->addWidget(ButtonExportSvg);
  top->addWidget(ButtonExportPng);
  layout->addLayout(top);
  LabelNotice = new QLabel(this);
  LabelNotice->setObjectName("LabelNotice");
  LabelNotice->setTextFormat(Qt::PlainText);
  LabelNotice->setWordWrap(true);
  LabelNotice->hide();
  layout->addWidget(LabelNotice);
  ScrollBoxGraph = new QScrollArea(this);
  ScrollBoxGraph->setObjectName("ScrollBoxGraph");
  ScrollBoxGraph->setBackgroundRole(QPalette::Base);
  ScrollBoxGraph->setAlignment(Qt::AlignCenter);
  SvgGraph = new QSvgWidget(ScrollBoxGraph);
  SvgGraph->setObjectName("SvgGraph");
  ScrollBoxGraph->setWidget(SvgGraph);
  SvgGraph->setMouseTracking(true);
  SvgGraph->installEventFilter(this);
  layout->addWidget(ScrollBoxGraph, 1);

  // The default asks the user with a save dialog; an empty answer means the export was cancelled.
  AskFileName = [this](const QString& suggested, const QString& filter) {
    return QFileDialog::getSaveFileName(this, "Export graph", suggested, filter);
  };
  // A new depth marks the graph stale; it is drawn now if the page is visible, otherwise at the
  // next showEvent.
  connect(SpinEditDepth, &QSpinBox::valueChanged, this, [this] {
    FStale = true;
    if (isVisible()) Render();
  });
  connect(SpinEditZoom, &QSpinBox::valueChanged, this, [this] { ApplyZoom(); });
  connect(ButtonFit, &QPushButton::clicked, this, &TFormDpcGraph::OnFit);
  connect(ButtonExportSvg, &QPushButton::clicked, this, [this] { OnExport("svg"); });
  connect(ButtonExportPng, &QPushButton::clicked, this, [this] { OnExport("png"); });
}

// The running layout cannot be stopped: FWork waits for it.
TFormDpcGraph::~TFormDpcGraph() = default;

void TFormDpcGraph::SetObject(const std::string& objectType, const std::string& objectNameSpace,
                              const std::string& objectName) {
  FTypeCode = TypeCodeOf(objectType);
  FNameSpace = objectNameSpace;
  FName = objectName;
  FStale = true;
  FOpenOnType = true;
  FSvg.clear();
  FDot.clear();
  FNodes.clear();
  // Clears the old drawing and its nodes at once, so nothing of the previous type can be clicked
  // before the new drawing arrives.
  SvgGraph->load(QByteArray());
  SvgGraph->resize(0, 0);
  // When the page is hidden, FStale defers the drawing to showEvent.
  if (isVisible()) Render();
}

void TFormDpcGraph::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (FStale) Render();
}

void TFormDpcGraph::Render() {
  FStale = false;
  auto job = std::make_shared<TRenderJob>();
  // Each request gets a new generation, and every older job becomes outdated.
  job->Generation = ++FGeneration;
  try {
    // The graph is read from the snapshot's tables here, on their thread; only Graphviz's
    // layout, which may take long for a large graph, goes to the worker.
    const TDpcGraph graph =
        TDpcGraphBuilder(FCodeData).Execute(FTypeCode, FNameSpace, FName, SpinEditDepth->value(), NodeLimit);
    FNotice = graph.Notice;
    job->Dot = DpcGraphToDot(graph);
    job->Nodes = graph.Nodes;
  } catch (const std::exception& e) {
    // Building the graph failed: the error is shown at once. The waiting job is dropped, and a
    // layout that is still running is discarded later because its generation is older.
    job->Error = e.what();
    FWaitingJob.reset();
    ShowDrawing(*job);
    return;
  }
  // FDot holds the newest DOT text even while its layout is still pending.
  FDot = job->Dot;
  LabelNotice->setText("Drawing the graph ...");
  LabelNotice->show();
  // Export stays off until a new drawing arrives, so it cannot write the previous graph.
  ButtonExportSvg->setEnabled(false);
  ButtonExportPng->setEnabled(false);
  // Only one layout runs at a time; a job that is already waiting is replaced by this newer one.
  if (FWork.Running())
    FWaitingJob = std::move(job);
  else
    StartLayout(std::move(job));
}

void TFormDpcGraph::StartLayout(std::shared_ptr<TRenderJob> job) {
  // The worker writes only into the shared job, never into the window; RenderDpcGraph reports its
  // own failure through job->Error.
  FWork.Start([job] { job->Svg = RenderDpcGraph(job->Dot, "svg", job->Error); },
              [this, job](const std::string& error) {
                // The error text from FWork is used only when the layout left none of its own.
                if (job->Error.empty()) job->Error = error;
                if (FWaitingJob) {
                  // A drawing overtaken by a newer request is dropped; the newest is laid out.
                  std::shared_ptr<TRenderJob> next = std::move(FWaitingJob);
                  FWaitingJob.reset();
                  StartLayout(std::move(next));
                  return;
                }
                // A job overtaken by a failed build (see Render's catch) has an older generation
                // and is dropped.
                if (job->Generation == FGeneration) ShowDrawing(*job);
              });
}

void TFormDpcGraph::ShowDrawing(const TRenderJob& job) {
  FSvg = QByteArray::fromStdString(job.Svg);
  // Without an SVG, no nodes are kept, so hovering and clicking find nothing.
  FNodes = FSvg.isEmpty() ? std::vector<TDpcGraphNode>() : job.Nodes;
  // A layout error replaces the builder's notice; with neither, the notice label is hidden.
  std::string notice = job.Error.empty() ? FNotice : "The graph could not be drawn: " + job.Error;
  LabelNotice->setText(QStr(notice));
  LabelNotice->setVisible(!notice.empty());
  SvgGraph->load(FSvg);
  ApplyZoom();
  // Only the first successful drawing of a new type sets the view; a redraw after a depth change
  // keeps the user's zoom.
  if (FOpenOnType && !FSvg.isEmpty()) {
    FOpenOnType = false;
    OpenOnType();
  }
  ButtonExportSvg->setEnabled(!FSvg.isEmpty());
  ButtonExportPng->setEnabled(!FSvg.isEmpty());
  if (OnRendered) OnRendered();
}

void TFormDpcGraph::ApplyZoom() {
  // With no valid drawing, the widget shrinks to 0 x 0. For example, an 800 x 600 drawing at 150 %
  // becomes 1200 x 900.
  const QSize size = SvgGraph->renderer()->isValid() ? SvgGraph->renderer()->defaultSize() : QSize(0, 0);
  SvgGraph->resize(size * SpinEditZoom->value() / 100);
}

void TFormDpcGraph::OnFit() {
  if (!SvgGraph->renderer()->isValid()) return;
  const QSize size = SvgGraph->renderer()->defaultSize();
  const QSize view = ScrollBoxGraph->viewport()->size();
  if (size.isEmpty() || view.isEmpty()) return;
  // Example: a 2000 x 1000 drawing in a 500 x 400 view gives min(100, 25, 40) = 25 %; a drawing
  // that is already small stays at 100 %.
  const int percent = std::min({100, view.width() * 100 / size.width(), view.height() * 100 / size.height()});
  // The result is clamped to the spin box's minimum of 10 %. ApplyZoom is also called directly,
  // because setValue emits no signal when the value is unchanged.
  SpinEditZoom->setValue(std::max(SpinEditZoom->minimum(), percent));
  ApplyZoom();
}

QRectF TFormDpcGraph::TypeRect() const { return ElementRect(QStr(DpcGraphNodeId(0))); }

QRectF TFormDpcGraph::NodeRect(std::size_t index) const {
  return index < FNodes.size() ? ElementRect(QStr(DpcGraphNodeId(index))) : QRectF();
}

int TFormDpcGraph::NodeAt(const QPointF& point) const {
  // A linear scan; where node boxes overlap, the lowest index wins.
  for (std::size_t i = 0; i < FNodes.size(); ++i)
    if (NodeRect(i).contains(point)) return static_cast<int>(i);
  return -1;
}

void TFormDpcGraph::NodeClicked(int index, bool declaration) {
  if (index < 0 || index >= static_cast<int>(FNodes.size()) || !OnOpenNode) return;
  // A copy: the window around may draw another graph at once.
  const TDpcGraphNode node = FNodes[static_cast<std::size_t>(index)];
  OnOpenNode(node, declaration);
}

bool TFormDpcGraph::eventFilter(QObject* watched, QEvent* event) {
  if (watched != SvgGraph) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      // The press position is kept so that the release can tell a click from a drag.
      FPressPos = static_cast<QMouseEvent*>(event)->position().toPoint();
      break;
    case QEvent::MouseButtonRelease: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      // A click, not the end of a drag.
      if (mouse->button() == Qt::LeftButton &&
          (mouse->position().toPoint() - FPressPos).manhattanLength() < QApplication::startDragDistance())
        NodeClicked(NodeAt(mouse->position()), false);
      break;
    }
    case QEvent::MouseMove:
      PointAt(NodeAt(static_cast<QMouseEvent*>(event)->position()));
      break;
    case QEvent::ContextMenu: {
      const auto* menuEvent = static_cast<QContextMenuEvent*>(event);
      // The context menu event's position is in the drawing widget's coordinates, the same as
      // NodeAt's.
      const int index = NodeAt(menuEvent->pos());
      if (index < 0) break;
      ShowNodeMenu(index, menuEvent->globalPos());
      // The event is consumed only over a node; elsewhere the default context menu handling
      // applies.
      return true;
    }
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void TFormDpcGraph::PointAt(int index) {
  SvgGraph->setCursor(index >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
  if (index < 0) {
    SvgGraph->setToolTip(QString());
    return;
  }
  const TDpcGraphNode& node = FNodes[static_cast<std::size_t>(index)];
  // Nodes with Members > 0 get no tooltip; every other node shows its qualified name and the
  // hints.
  SvgGraph->setToolTip(node.Members > 0 ? QString()
                                        : QStr(QualifiedTypeName(node.NameSpace, node.Name)) +
                                              "\nClick: its graph. Context menu: its declaration.");
}

void TFormDpcGraph::ShowNodeMenu(int index, const QPoint& globalPos) {
  QMenu menu(this);
  menu.setObjectName("MenuNode");
  // The node itself: a drawing that arrives while the menu is open may number the nodes anew.
  const TDpcGraphNode node = FNodes.at(static_cast<std::size_t>(index));
  const auto open = [this, node](bool declaration) {
    if (OnOpenNode) OnOpenNode(node, declaration);
  };
  menu.addAction("Open Declaration", this, [open] { open(true); })->setObjectName("ActionOpenDeclaration");
  menu.addAction("Show Its Graph", this, [open] { open(false); })->setObjectName("ActionShowGraph");
  menu.exec(globalPos);
}

QRectF TFormDpcGraph::ElementRect(const QString& id) const {
  QSvgRenderer* renderer = SvgGraph->renderer();
  if (!renderer->isValid() || !renderer->elementExists(id)) return {};
  // The element's bounds are mapped through its own transform into the SVG's user space before
  // scaling.
  const QRectF box = renderer->transformForElement(id).mapRect(renderer->boundsOnElement(id));
  const QRectF view = renderer->viewBoxF();
  if (view.isEmpty()) return {};
  const double sx = SvgGraph->width() / view.width(), sy = SvgGraph->height() / view.height();
  // Scales from the view box to the widget's current size. For example, a view box 400 wide shown
  // 800 wide gives sx = 2, so an element at x = 100 appears at 200.
  return QRectF((box.left() - view.left()) * sx, (box.top() - view.top()) * sy, box.width() * sx, box.height() * sy);
}

void TFormDpcGraph::OpenOnType() {
  const QSize size = SvgGraph->renderer()->defaultSize();
  const QSize view = ScrollBoxGraph->viewport()->size();
  if (size.isEmpty() || view.isEmpty()) return;
  const int fit = std::min({100, view.width() * 100 / size.width(), view.height() * 100 / size.height()});
  // Example: a fit of 25 % is below half size, so the drawing opens at 100 % with the type
  // centred; a fit of 60 % shows the whole drawing.
  if (fit >= 50) {
    OnFit();
    return;
  }
  SpinEditZoom->setValue(100);
  ApplyZoom();
  const QPointF middle = TypeRect().center();
  // Margins of half the view around the type's centre scroll it to the middle of the viewport.
  ScrollBoxGraph->ensureVisible(static_cast<int>(middle.x()), static_cast<int>(middle.y()), view.width() / 2,
                                view.height() / 2);
}

std::string TFormDpcGraph::ExportTo(const QString& path, const std::string& format) const {
  if (FSvg.isEmpty()) return "There is no graph to export.";
  QByteArray bytes = FSvg;
  if (format == "png") {
    QSvgRenderer renderer(FSvg);
    // The PNG uses the drawing's own size on a white background, whatever the zoom on screen.
    QImage image(renderer.defaultSize(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit())
      return "The file \"" + StdStr(path) + "\" could not be written.";
    return {};
  }
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    return "The file \"" + StdStr(path) + "\" could not be written.";
  return {};
}

void TFormDpcGraph::OnExport(const std::string& format) {
  const QString suffix = QStr(format);
  // Example: a type named "Foo" exported as "png" suggests "Foo.png" with the filter "PNG
  // (*.png)"; with no name, "graph.png".
  const QString suggested = QStr(FName.empty() ? std::string("graph") : FName) + "." + suffix;
  const QString path = AskFileName(suggested, suffix.toUpper() + " (*." + suffix + ")");
  if (path.isEmpty()) return;
  if (const std::string error = ExportTo(path, format); !error.empty())
    ShowMessage("Can't export the graph", QStr(error));
}

}  // namespace vintrel::gui
