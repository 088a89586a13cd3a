#pragma once
// The grids of the data browser and the viewers: a Qt item model over a decorated grid
// (TDBGridListItem) whose rows are the visible records of its record table. The model holds no
// copy of the rows and no text per cell: a view asks for the cells it paints, and the model
// answers them from the table (TRecordTable::RowAtRecNo) through the grid's renderers. A table
// of a million rows is thus as quick to scroll, sort and filter as the table itself.
#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>

#include "browse/DBGridList.h"
#include "gui/util/LongWork.h"

namespace vintrel::gui {

/// The pen colour of a run of a cell.
QColor SpanColor(TCellColor color);

class TRecordTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  TRecordTableModel(TDBGridListItem& grid, QObject* parent);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  TDBGridListItem& Grid() const { return FGrid; }
  /// The renderer's runs of a cell (empty outside the table).
  virtual TCellSpans Spans(const QModelIndex& index) const;
  /// The table changed (rows, order, filter, columns): the views ask again.
  void Refresh();
  /// While suspended the model shows no rows and reads nothing of the table: a worker fills or
  /// reads it. Suspensions nest (each true is ended by one false); the last one ends it.
  void SetSuspended(bool suspended);
  bool Suspended() const { return FSuspendCount > 0; }

 private:
  TDBGridListItem& FGrid;
  int FSuspendCount = 0;
};

/// Paints a cell's runs of text (italic, red, grey) on a sky-blue background for the selected
/// row and white otherwise, 2 pixels right of and below the cell's top left corner.
class TCellSpanDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

/// A grid view bound to a decorated grid: column titles, widths and visibility from the grid,
/// the stretching column, title-click sorting, and the table's cursor following the current
/// row of the view (and back). The view is a bound view: long work suspends it (TSuspendViews).
class TDBGridView : public QTableView, public TBoundView {
  Q_OBJECT
 public:
  /// `withIndicator`: the row indicator column of the viewers' grids (the browser has none).
  /// `model`: a model of the grid that answers more than the cells' runs (the view owns it).
  TDBGridView(TDBGridListItem& grid, QWidget* parent, bool withIndicator = false, TRecordTableModel* model = nullptr);

  TRecordTableModel& Model() const { return *FModel; }
  TDBGridListItem& Grid() const { return FModel->Grid(); }
  /// Widths and visibility of the columns from the grid.
  void ApplyColumns();
  /// The rows changed: the model refreshes and the view selects the table's current record.
  void Refresh();
  /// Selects the grid row of the table's current record (without moving the table).
  void SelectCurrentRecord(QAbstractItemView::ScrollHint hint = QAbstractItemView::EnsureVisible);
  /// A click on the title of a column: sorts by it when the grid allows (as the header does).
  void TitleClick(int column);

  /// Called after the table's cursor followed the view's current row.
  std::function<void()> OnRecordChanged;

  const TRecordTable& BoundTable() const override { return Grid().DataSet(); }
  /// Suspends the model; at the last resume the view shows the table afresh.
  void SuspendView(bool suspend) override;
  bool ViewSuspended() const override { return FModel->Suspended(); }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void CurrentRowChanged(const QModelIndex& current);

  TRecordTableModel* FModel;
  bool FSyncing = false;
};

}  // namespace vintrel::gui
