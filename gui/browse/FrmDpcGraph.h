#pragma once
// The "Graph" page of the object viewer: the dependency graph of one type (TDpcGraphBuilder)
// to a chosen depth, laid out and drawn by Graphviz on a worker thread and shown as SVG at a
// chosen zoom ("Fit": the whole drawing in view); "Export SVG" and "Export PNG" write the
// drawing to a file. One layout runs at a time (TLongWork); a request made meanwhile waits, and
// only the newest one is drawn. A click on a type's node asks the window around to show that
// type (OnOpenNode); its context menu offers its declaration. Dpc (dependency): a type that
// another type uses.
#include <QByteArray>
#include <QRectF>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browse/DpcGraph.h"
#include "gui/util/LongWork.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QSvgWidget;

namespace vintrel {
class TCodeDbData;
}

namespace vintrel::gui {

class TFormDpcGraph : public QWidget {
  Q_OBJECT
 public:
  TFormDpcGraph(QWidget* owner, TCodeDbData& codeData);
  /// Waits for a drawing that is still being made.
  ~TFormDpcGraph() override;

  /// The type to draw (`objectType` a word such as "class"); the drawing is made when the page
  /// is shown, or at once when it is on screen.
  void SetObject(const std::string& objectType, const std::string& objectNameSpace, const std::string& objectName);
  /// Builds the graph and starts its layout on a worker (or has it wait for the running one);
  /// the drawing arrives as a queued call.
  void Render();
  /// Writes the drawing as "svg" or "png"; answers the error text, empty on success.
  std::string ExportTo(const QString& path, const std::string& format) const;
  void OnExport(const std::string& format);
  /// The zoom at which the whole drawing fits the view (at most 100 %).
  void OnFit();
  /// Where the drawing shows the type itself (the yellow node), in the drawing widget's
  /// coordinates at the present zoom; empty before a drawing.
  QRectF TypeRect() const;
  /// Where the drawing shows node `index` of Nodes(), as TypeRect; empty when it shows none.
  QRectF NodeRect(std::size_t index) const;
  /// The node of Nodes() drawn at `point` of the drawing widget, -1 for none.
  int NodeAt(const QPointF& point) const;
  /// The nodes of the graph on screen, in the order of its ids (DpcGraphNodeId).
  const std::vector<TDpcGraphNode>& Nodes() const { return FNodes; }
  /// A click on node `index` (declaration false) or its "Open Declaration" (true): OnOpenNode.
  void NodeClicked(int index, bool declaration);
  /// Shows the type of a node: its graph, or with `declaration` its code (set by the window
  /// around).
  std::function<void(const TDpcGraphNode& node, bool declaration)> OnOpenNode;

  bool Busy() const { return FWork.Running(); }
  bool Stale() const { return FStale; }
  const std::string& Dot() const { return FDot; }
  const QByteArray& Svg() const { return FSvg; }
  /// Called after a drawing (or its error) is shown (tests wait for it).
  std::function<void()> OnRendered;
  /// Asks for the file to export to (replaceable for tests); empty: cancelled.
  std::function<QString(const QString& suggested, const QString& filter)> AskFileName;
  /// Types drawn before namespaces are collapsed into one node each.
  std::size_t NodeLimit = 60;

  QSpinBox* SpinEditDepth = nullptr;
  QSpinBox* SpinEditZoom = nullptr;  ///< percent of the drawing's own size
  QPushButton* ButtonFit = nullptr;
  QPushButton* ButtonExportSvg = nullptr;
  QPushButton* ButtonExportPng = nullptr;
  QLabel* LabelNotice = nullptr;
  QLabel* LabelLegend = nullptr;
  QScrollArea* ScrollBoxGraph = nullptr;
  QSvgWidget* SvgGraph = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  /// Clicks, the pointer and the context menu over the drawing.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct TRenderJob;
  void StartLayout(std::shared_ptr<TRenderJob> job);
  void ShowDrawing(const TRenderJob& job);
  void ApplyZoom();
  /// A new type's first drawing: the whole of it when it fits at half its size or more, else
  /// its own size with the type in the middle of the view.
  void OpenOnType();
  /// Where the drawing shows its element `id`, in the drawing widget's coordinates.
  QRectF ElementRect(const QString& id) const;
  void ShowNodeMenu(int index, const QPoint& globalPos);
  /// The pointer is over node `index` (-1: none): a hand, and the type's name as tooltip.
  void PointAt(int index);

  TCodeDbData& FCodeData;
  std::string FTypeCode;
  std::string FNameSpace;
  std::string FName;
  bool FStale = false;
  bool FOpenOnType = false;  ///< the next drawing is the first of a new type
  int FGeneration = 0;
  std::string FDot;
  std::string FNotice;
  QByteArray FSvg;
  std::vector<TDpcGraphNode> FNodes;
  QPoint FPressPos;
  /// The newest request made while a layout ran.
  std::shared_ptr<TRenderJob> FWaitingJob;
  TLongWork FWork;
};

}  // namespace vintrel::gui
