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
#include <string>

#include "browse/DBGridList.h"
#include "gui/util/LongWork.h"

class QLabel;
class QMenu;
class QTimer;

namespace vintrel {
class TGridLayoutStore;
}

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
/// row and white otherwise, on one line centred in the row's height; numbers are set flush
/// right, and a text longer than the cell ends in "…" (the tooltip has it whole).
class TCellSpanDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  /// Pixels the delegate draws in a cell besides the text of its spans (an indent, a mark), so
  /// that a fitted column holds them too.
  virtual int ExtraWidth(const QModelIndex& index) const { return 0; }
};

/// A grid view bound to a decorated grid: column titles, widths and visibility from the grid,
/// title-click sorting (with the arrow in the title, keeping the record and the sideways
/// scroll), and the table's cursor following the current row of the view (and back). Columns
/// are resized by the user and start as wide as their contents (the title and the first rows);
/// the last one takes the rest of the width. With a layout store the widths and hidden columns
/// are kept per project. Rows are one line high as the font needs. Enter, Return and a double
/// click open the record (OpenRequested); a context menu opens, copies, filters by the value
/// and hides the column. Column 0 can stay in place while the others scroll sideways.
/// The view is a bound view: long work suspends it (TSuspendViews).
class TDBGridView : public QTableView, public TBoundView {
  Q_OBJECT
 public:
  /// Rows of the table measured for the widths that fit the contents.
  static constexpr int kFitSampleRows = 300;
  /// The widest a column starts.
  static constexpr int kFitMaxWidth = 560;

  /// `withIndicator`: the row indicator column of the viewers' grids (the browser has none).
  /// `model`: a model of the grid that answers more than the cells' runs (the view owns it).
  TDBGridView(TDBGridListItem& grid, QWidget* parent, bool withIndicator = false, TRecordTableModel* model = nullptr);
  /// Writes a layout change that is still waiting (the store must outlive the view, or be
  /// taken away with SetLayoutStore(nullptr, "") first).
  ~TDBGridView() override;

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

  /// Gives every column the width that fits its title and its first kFitSampleRows cells
  /// (at most kFitMaxWidth), as the grid's widths.
  void FitColumns();
  /// The width that fits a column's title and sampled cells.
  int FitWidth(int column) const;
  /// Keeps the column layout in `store` under `projectKey` (the project folder): a layout kept
  /// there is applied now, and the user's changes are kept from now on. Null store: none.
  void SetLayoutStore(TGridLayoutStore* store, const std::string& projectKey);
  /// Puts the grid's layout into the store and writes it (nothing without a store).
  void SaveLayout();
  /// Sorts the grid as the store keeps it, once after SetLayoutStore; call it when the
  /// grid's table is loaded. True when the order changed.
  bool ApplyKeptSort();
  /// The column that takes the rest of the width instead of the last one (-1: the last one).
  void SetStretchColumn(int column);
  /// Column 0 stays in place while the others scroll sideways.
  void SetFrozenFirstColumn(bool frozen);
  /// The view that shows column 0 over the others; null when the column is not frozen.
  QTableView* FrozenView() const { return FFrozen; }
  /// The text shown over an empty grid ("" for none).
  void SetEmptyText(const QString& text);
  QLabel* EmptyLabel() const { return FEmptyLabel; }

  /// The context menu of a cell (the caller owns it): Open (and the window's own entries),
  /// Copy cell, Copy row, Filter by this value, Hide column, as the hooks below allow.
  QMenu* CreateContextMenu(const QModelIndex& index);
  /// Hides a column as the context menu does, keeps the layout and calls OnColumnsChanged.
  void HideColumn(int column);

  /// With column 0 frozen, other columns are scrolled clear of it and column 0 only moves rows.
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  /// The width that fits the column (a double click on the title's border).
  int sizeHintForColumn(int column) const override;

  /// Called after the table's cursor followed the view's current row.
  std::function<void()> OnRecordChanged;
  /// Adds the window's own entries to the context menu after "Open"; none: nothing added.
  std::function<void(QMenu* menu)> AddOpenActions;
  /// "Filter by this value" of a column with the cell's stored value; none: not offered.
  std::function<void(int column, const std::string& storedValue)> OnFilterByValue;
  /// Whether a column has a filter input ("Filter by this value" enabled); none: all have.
  std::function<bool(int column)> CanFilterColumn;
  /// Whether a column may be hidden from the context menu; none: "Hide column" not offered.
  std::function<bool(int column)> CanHideColumn;
  /// Called after a column was hidden from the context menu.
  std::function<void()> OnColumnsChanged;

  const TRecordTable& BoundTable() const override { return Grid().DataSet(); }
  /// Suspends the model; at the last resume the view shows the table afresh.
  void SuspendView(bool suspend) override;
  bool ViewSuspended() const override { return FModel->Suspended(); }

 signals:
  /// Enter, Return or a double click on a row, or "Open" of the context menu.
  void OpenRequested();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void changeEvent(QEvent* event) override;
  void updateGeometries() override;

 private:
  void CurrentRowChanged(const QModelIndex& current);
  void ColumnResized(int column, int newSize);
  void ApplyRowHeight();
  void ApplySortIndicator();
  void UpdateFrozen();
  void UpdateEmptyLabel();
  int LastVisibleColumn() const;

  TRecordTableModel* FModel;
  bool FSyncing = false;
  bool FApplying = false;
  bool FFitted = false;
  bool FSortApplied = false;
  TGridLayoutStore* FLayoutStore = nullptr;
  std::string FLayoutKey;
  QTimer* FSaveTimer = nullptr;
  QTableView* FFrozen = nullptr;
  QLabel* FEmptyLabel = nullptr;
  int FStretchColumn = -1;
};

}  // namespace vintrel::gui
