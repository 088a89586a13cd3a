/*
 * Shows a record table in a Qt table view through a TDBGridListItem. TRecordTableModel maps the
 * grid's rows and columns to the item's cell spans and returns nothing while suspended.
 * TCellSpanDelegate paints the spans of a cell side by side, each in its own colour and italic.
 * TDBGridView keeps the view's selection in step with the table's current record, and applies,
 * fits and hides columns. It writes changed layouts to a TGridLayoutStore after a short delay, and
 * can lay a second view over the first column that shares the model and the selection model.
 * FSyncing marks selection changes the view makes itself, so they are not written back to the
 * table.
 */
#include "gui/browse/RecordTableModel.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

#include "app/GridLayoutStore.h"
#include "gui/app/AppDialogs.h"
#include "util/RecordTable.h"

namespace vintrel::gui {

namespace {

// RowAt yields this value for a grid row with no record behind it; such cells get no spans and so
// show nothing.
constexpr std::uint32_t kNoRow = 0xFFFFFFFFU;
constexpr int kCellPadding = 4;
constexpr int kMinColumnWidth = 30;
// Resizes and sort clicks restart a single-shot timer of this length, so a column drag writes the
// layout once, after it settles.
constexpr int kSaveDelayMs = 400;

}  // namespace

// ccDefault, and any value not listed, is drawn in black.
QColor SpanColor(TCellColor color) {
  switch (color) {
    case ccRed:
      return Qt::red;
    case ccGrey:
      return Qt::gray;
    case ccDefault:
      break;
  }
  return Qt::black;
}

TRecordTableModel::TRecordTableModel(TDBGridListItem& grid, QObject* parent)
    : QAbstractTableModel(parent), FGrid(grid) {}

int TRecordTableModel::rowCount(const QModelIndex& parent) const {
  // A valid parent gets 0 because the model is flat. While suspended the model claims no rows, so
  // the view reads nothing from a table that is being rebuilt.
  if (parent.isValid() || Suspended()) return 0;
  return FGrid.DataSet().RecordCount();
}

int TRecordTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(FGrid.Columns().size());
}

TCellSpans TRecordTableModel::Spans(const QModelIndex& index) const {
  if (Suspended() || !index.isValid()) return {};
  // RowAt turns the view row into the grid's own row order before the spans are asked for.
  const std::uint32_t row = FGrid.RowAt(index.row());
  if (row == kNoRow) return {};
  return FGrid.CellSpans(row, index.column());
}

QVariant TRecordTableModel::data(const QModelIndex& index, int role) const {
  // Numeric columns are right-aligned and the others left-aligned, all centred vertically. The
  // delegate reads this role to place its spans.
  if (role == Qt::TextAlignmentRole) {
    if (!index.isValid() || Suspended()) return {};
    const Qt::Alignment horizontal = FGrid.IsNumberColumn(index.column()) ? Qt::AlignRight : Qt::AlignLeft;
    return QVariant::fromValue(horizontal | Qt::AlignVCenter);
  }
  // Edit, decoration, check-state and every other role return an empty value, so Qt uses its
  // defaults.
  if (role != Qt::DisplayRole && role != Qt::FontRole && role != Qt::ForegroundRole && role != Qt::ToolTipRole)
    return {};
  const TCellSpans spans = Spans(index);
  if (spans.empty()) return {};
  // The text and the tooltip are all the spans joined in order; spans "ab" and "c" show "abc".
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
    std::string text;
    for (const TCellSpan& span : spans) text += span.Text;
    return QStr(text);
  }
  // The font and colour roles use only the first span. The delegate paints every span with its own
  // font and colour.
  if (role == Qt::FontRole) {
    if (!spans.front().Italic) return {};
    QFont font;
    font.setItalic(true);
    return font;
  }
  return QBrush(SpanColor(spans.front().Color));
}

QVariant TRecordTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Vertical) {
    // The row indicator: a mark at the current record, no row numbers.
    if (role != Qt::DisplayRole) return {};
    const TRecordTable& table = FGrid.DataSet();
    // The mark goes on the grid row holding the table's current record. A RecNo below 1 means
    // there is no current record, and then no row gets the mark.
    const bool current = !Suspended() && table.RecNo() >= 1 && FGrid.GridRowOfRecNo(table.RecNo()) == section;
    return current ? QStringLiteral("\u25B8") : QString();
  }
  // A section outside the column list gets no title.
  if (section < 0 || section >= static_cast<int>(FGrid.Columns().size())) return {};
  const TDBGridColumn& column = FGrid.Columns()[static_cast<std::size_t>(section)];
  if (role == Qt::DisplayRole) return QStr(column.Title);
  if (role == Qt::FontRole) {
    QFont font;
    font.setBold(column.TitleBold);
    return font;
  }
  return {};
}

// A full reset makes the view read the counts and cells again but drops its current index.
// TDBGridView::Refresh therefore selects the current record again afterwards.
void TRecordTableModel::Refresh() {
  beginResetModel();
  endResetModel();
}

// Suspensions nest as a count: true, true, false leaves the count at 1 with no reset. An extra
// false at 0 is ignored. The model is reset only when the suspended state actually flips, so the
// view sees its row count change.
void TRecordTableModel::SetSuspended(bool suspended) {
  if (!suspended && FSuspendCount == 0) return;
  const bool was = Suspended();
  FSuspendCount += suspended ? 1 : -1;
  if (was == Suspended()) return;
  beginResetModel();
  endResetModel();
}

// Cells holding check state are left to Qt. Every other cell is painted span by span, with its own
// background, padding and eliding.
void TCellSpanDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const auto* model = qobject_cast<const TRecordTableModel*>(index.model());
  // Check boxes (the detail pane's "Show") are drawn as Qt draws them.
  if (model == nullptr || index.data(Qt::CheckStateRole).isValid())
    return QStyledItemDelegate::paint(painter, option, index);
  const bool selected = (option.state & QStyle::State_Selected) != 0;
  painter->save();
  // The delegate paints its own background, light blue when selected and white otherwise, because
  // it skips the style's item painting.
  painter->fillRect(option.rect, selected ? QColor(0xA6, 0xCA, 0xF0) : QColor(Qt::white));
  painter->setClipRect(option.rect);
  const TCellSpans spans = model->Spans(index);
  // The text area keeps half the padding on the left and the full padding on the right.
  const QRect area = option.rect.adjusted(kCellPadding / 2, 0, -kCellPadding, 0);
  auto fontOf = [&option](const TCellSpan& span) {
    QFont font = option.font;
    font.setItalic(span.Italic);
    return font;
  };
  int total = 0;
  for (const TCellSpan& span : spans) total += QFontMetrics(fontOf(span)).horizontalAdvance(QStr(span.Text));
  const bool right = (index.data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight) != 0;
  // Right-alignment applies only when all spans fit. Otherwise drawing starts at the left, so the
  // start stays visible and the tail is elided. With a total of 120 px in a 100 px area, the spans
  // start at the left edge.
  int x = right && total <= area.width() ? area.right() - total : area.left();
  for (const TCellSpan& span : spans) {
    const QFont font = fontOf(span);
    const QFontMetrics metrics(font);
    painter->setFont(font);
    painter->setPen(SpanColor(span.Color));
    QString text = QStr(span.Text);
    const int room = area.right() - x;
    // Once the area is used up, the remaining spans are not drawn.
    if (room <= 0) break;
    // A span wider than the room left is cut with an ellipsis to that width; x then moves on by
    // the cut width.
    if (metrics.horizontalAdvance(text) > room) text = metrics.elidedText(text, Qt::ElideRight, room);
    painter->drawText(QRect(x, area.top(), room, area.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      text);
    x += metrics.horizontalAdvance(text);
  }
  painter->restore();
}

TDBGridView::TDBGridView(TDBGridListItem& grid, QWidget* parent, bool withIndicator, TRecordTableModel* model)
    : QTableView(parent), FModel(model != nullptr ? model : new TRecordTableModel(grid, this)) {
  FModel->setParent(this);
  setObjectName(QStr(grid.GridName()));
  setModel(FModel);
  setItemDelegate(new TCellSpanDelegate(this));
  setFrameShape(QFrame::NoFrame);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setWordWrap(false);
  setTextElideMode(Qt::ElideRight);
  setTabKeyNavigation(false);
  // The vertical header is shown only with withIndicator; it carries the current-record mark from
  // headerData.
  verticalHeader()->setVisible(withIndicator);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  ApplyRowHeight();
  horizontalHeader()->setSectionsClickable(true);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  horizontalHeader()->setStretchLastSection(true);
  horizontalHeader()->setMinimumSectionSize(kMinColumnWidth);
  horizontalHeader()->setSortIndicatorShown(grid.UseSortFieldNames());
  // Section -1 starts without a sort arrow until ApplySortIndicator sets the grid's sort column.
  horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  // The empty text is a child of the viewport. UpdateEmptyLabel sizes it to the whole viewport and
  // shows it only when there are no rows.
  FEmptyLabel = new QLabel(viewport());
  FEmptyLabel->setObjectName("LabelEmpty");
  FEmptyLabel->setAlignment(Qt::AlignCenter);
  FEmptyLabel->setStyleSheet("QLabel { color: #707070; }");
  FEmptyLabel->hide();
  FSaveTimer = new QTimer(this);
  FSaveTimer->setSingleShot(true);
  FSaveTimer->setInterval(kSaveDelayMs);
  connect(FSaveTimer, &QTimer::timeout, this, &TDBGridView::SaveLayout);
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TDBGridView::TitleClick);
  connect(horizontalHeader(), &QHeaderView::sectionResized, this,
          [this](int column, int, int newSize) { ColumnResized(column, newSize); });
  connect(this, &QAbstractItemView::doubleClicked, this, [this] { emit OpenRequested(); });
  // The frozen view shares this selection model, so a row chosen in either view arrives here.
  connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current, const QModelIndex& previous) {
            CurrentRowChanged(current);
            // The indicator moves from the previous row to the current one.
            for (const QModelIndex& index : {previous, current})
              if (index.isValid()) FModel->headerDataChanged(Qt::Vertical, index.row(), index.row());
          });
  // Column visibility and widths from the grid item are set before the view is registered.
  ApplyColumns();
  RegisterView();
}

// A save still waiting on the timer is written now, so the last resize or sort is not lost when
// the view goes.
TDBGridView::~TDBGridView() {
  if (FSaveTimer->isActive()) SaveLayout();
}

// Refresh runs only when the last suspension is lifted; inner resumes leave the view as it is.
void TDBGridView::SuspendView(bool suspend) {
  FModel->SetSuspended(suspend);
  if (!suspend && !FModel->Suspended()) Refresh();
  UpdateEmptyLabel();
}

void TDBGridView::ApplyColumns() {
  const auto& columns = Grid().Columns();
  // FApplying stops ColumnResized from taking the widths set here for user changes.
  FApplying = true;
  for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
    const TDBGridColumn& column = columns[static_cast<std::size_t>(i)];
    setColumnHidden(i, !column.Visible);
    setColumnWidth(i, column.Width);
  }
  // A valid stretch column fills the rest of the view; SetStretchColumn has turned off the
  // stretching of the last section for it.
  if (FStretchColumn >= 0 && FStretchColumn < static_cast<int>(columns.size()))
    horizontalHeader()->setSectionResizeMode(FStretchColumn, QHeaderView::Stretch);
  FApplying = false;
  // The header reads the titles and bold fonts again.
  FModel->headerDataChanged(Qt::Horizontal, 0, static_cast<int>(columns.size()) - 1);
  ApplySortIndicator();
  UpdateFrozen();
}

void TDBGridView::Refresh() {
  // The sideways scroll stays where the user left it (a reset and scrollTo would move it).
  const int scrolled = horizontalScrollBar()->value();
  // The reset and re-selection below move the current row. FSyncing keeps these moves from
  // changing the table's record.
  FSyncing = true;
  FModel->Refresh();
  // Columns are fitted to their content once, at the first refresh that has rows, unless a kept
  // layout with widths has already set FFitted in SetLayoutStore.
  if (!FFitted && FModel->rowCount() > 0) {
    FitColumns();
    FFitted = true;
  }
  ApplyColumns();
  // The scroll ranges of the new rows, before scrolling to the current one.
  updateGeometries();
  FSyncing = false;
  SelectCurrentRecord();
  // SelectCurrentRecord's scrollTo may move sideways; the user's horizontal position is put back
  // after it.
  horizontalScrollBar()->setValue(scrolled);
  UpdateEmptyLabel();
}

void TDBGridView::SelectCurrentRecord(QAbstractItemView::ScrollHint hint) {
  const TRecordTable& table = Grid().DataSet();
  if (FModel->Suspended() || table.RecNo() < 1) return;
  const int row = Grid().GridRowOfRecNo(table.RecNo());
  // A record with no row in the grid, or a grid that is not shown, leaves the selection alone.
  if (row < 0 || row >= FModel->rowCount()) return;
  int column = currentIndex().isValid() ? currentIndex().column() : 0;
  while (column < FModel->columnCount() - 1 && isColumnHidden(column)) ++column;
  // FSyncing stops this selection from coming back through CurrentRowChanged as a user move.
  FSyncing = true;
  selectionModel()->setCurrentIndex(FModel->index(row, column),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  FSyncing = false;
  scrollTo(FModel->index(row, column), hint);
}

void TDBGridView::TitleClick(int column) {
  const int scrolled = horizontalScrollBar()->value();
  // When the grid item does not take the click, nothing is saved or redrawn.
  if (!Grid().TitleClick(column, true)) return;
  if (FLayoutStore != nullptr) FSaveTimer->start();
  Refresh();
  horizontalScrollBar()->setValue(scrolled);
  // The new order can put another record under the current row, so listeners are told to update.
  if (OnRecordChanged) OnRecordChanged();
}

void TDBGridView::ApplySortIndicator() {
  const int column = Grid().SortColumn();
  const Qt::SortOrder order = Grid().Descending() ? Qt::DescendingOrder : Qt::AscendingOrder;
  for (QHeaderView* header : {horizontalHeader(), FFrozen ? FFrozen->horizontalHeader() : nullptr}) {
    if (header == nullptr) continue;
    // The signals are blocked while the arrow is set, so setting the indicator here emits nothing.
    const QSignalBlocker blocker(header);
    header->setSortIndicator(column, order);
  }
}

void TDBGridView::CurrentRowChanged(const QModelIndex& current) {
  // Only rows the user moves to are written to the table; the view's own syncing and invalid
  // indexes are skipped.
  if (FSyncing || !current.isValid()) return;
  TRecordTable& table = Grid().DataSet();
  const int recNo = Grid().RecNoOfGridRow(current.row());
  // Moving within the same record, to another column, changes nothing and notifies no one.
  if (recNo == table.RecNo()) return;
  table.SetRecNo(recNo);
  if (OnRecordChanged) OnRecordChanged();
}

int TDBGridView::FitWidth(int column) const {
  const TDBGridColumn& col = Grid().Columns().at(static_cast<std::size_t>(column));
  QFont titleFont = horizontalHeader()->font();
  titleFont.setBold(col.TitleBold);
  // The title with the header's margins and room for the sort arrow.
  const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, horizontalHeader());
  // The title's width plus four header margins and 16 px for the sort arrow. With a 60 px title
  // and a 3 px margin this gives 88 px.
  int width = QFontMetrics(titleFont).horizontalAdvance(QStr(col.Title)) + 4 * margin + 16;
  // While suspended, only the title sets the width.
  const int rows = FModel->Suspended() ? 0 : std::min(FModel->rowCount(), kFitSampleRows);
  QFont italic = font();
  italic.setItalic(true);
  const QFontMetrics plainMetrics(font()), italicMetrics(italic);
  const auto* delegate = qobject_cast<const TCellSpanDelegate*>(itemDelegate());
  // Only the first kFitSampleRows rows are measured, and the scan stops once kFitMaxWidth is
  // reached.
  for (int row = 0; row < rows && width < kFitMaxWidth; ++row) {
    const QModelIndex index = FModel->index(row, column);
    // A cell needs its text plus 10 px of padding and whatever extra the delegate reports. 100 px
    // of text gives 110 px, which beats the 88 px title.
    int cell = kCellPadding * 2 + 2 + (delegate != nullptr ? delegate->ExtraWidth(index) : 0);
    for (const TCellSpan& span : FModel->Spans(index))
      cell += (span.Italic ? italicMetrics : plainMetrics).horizontalAdvance(QStr(span.Text));
    width = std::max(width, cell);
  }
  // The result always lies between kMinColumnWidth and kFitMaxWidth.
  return std::clamp(width, kMinColumnWidth, kFitMaxWidth);
}

void TDBGridView::FitColumns() {
  auto& columns = Grid().Columns();
  // Every column's width is overwritten, hidden ones included.
  for (int i = 0; i < static_cast<int>(columns.size()); ++i) columns[static_cast<std::size_t>(i)].Width = FitWidth(i);
  ApplyColumns();
}

int TDBGridView::sizeHintForColumn(int column) const {
  // A double click on a title's border fits the column as it was fitted at the start.
  if (column < 0 || column >= static_cast<int>(Grid().Columns().size())) return QTableView::sizeHintForColumn(column);
  return FitWidth(column);
}

void TDBGridView::SetStretchColumn(int column) {
  FStretchColumn = column;
  // A negative column hands stretching back to the last section, as Qt does by default.
  horizontalHeader()->setStretchLastSection(column < 0);
  ApplyColumns();
}

int TDBGridView::LastVisibleColumn() const {
  for (int i = FModel->columnCount() - 1; i >= 0; --i)
    if (!isColumnHidden(i)) return i;
  return -1;
}

void TDBGridView::ColumnResized(int column, int newSize) {
  // Column 0 of the frozen view follows the main column 0 and is placed again.
  if (FFrozen != nullptr && column == 0) {
    FFrozen->setColumnWidth(0, newSize);
    UpdateFrozen();
  }
  // The last column's width is the rest of the view's, not the user's choice.
  const int stretching = FStretchColumn >= 0 ? FStretchColumn : LastVisibleColumn();
  // The widths set by ApplyColumns, the stretching column and sizes of 0, as hidden columns
  // report, are not stored as the user's widths.
  if (FApplying || column == stretching || newSize <= 0) return;
  auto& columns = Grid().Columns();
  if (column < 0 || column >= static_cast<int>(columns.size())) return;
  columns[static_cast<std::size_t>(column)].Width = newSize;
  // Only a real width change with a store attached starts the delayed save.
  if (FLayoutStore != nullptr) FSaveTimer->start();
}

void TDBGridView::SetLayoutStore(TGridLayoutStore* store, const std::string& projectKey) {
  // A pending save goes to the old store and key before they are replaced.
  if (FSaveTimer->isActive()) SaveLayout();
  FLayoutStore = store;
  FLayoutKey = projectKey;
  // Fitting and the kept sort are armed again for the new project. A kept layout that sets at
  // least one width counts as fitted.
  FFitted = false;
  FSortApplied = false;
  if (store == nullptr) return;
  if (const std::optional<TGridLayout> layout = store->Find(projectKey, Grid().GridName())) {
    FFitted = ApplyGridLayout(Grid(), *layout, kMinColumnWidth) > 0;
    ApplyColumns();
  }
}

void TDBGridView::SaveLayout() {
  FSaveTimer->stop();
  if (FLayoutStore == nullptr) return;
  FLayoutStore->Put(FLayoutKey, Grid().GridName(), GridLayoutOf(Grid()));
  FLayoutStore->Save();
}

bool TDBGridView::ApplyKeptSort() {
  // The kept sort is tried once per SetLayoutStore. True comes back only when a kept sort was
  // applied and the grid was redrawn.
  if (FSortApplied || FLayoutStore == nullptr) return false;
  FSortApplied = true;
  const std::optional<TGridLayout> layout = FLayoutStore->Find(FLayoutKey, Grid().GridName());
  if (!layout || !ApplyGridSort(Grid(), *layout)) return false;
  Refresh();
  return true;
}

void TDBGridView::ApplyRowHeight() {
  // One line of the font with a little air; the frozen column's rows follow.
  const int height = fontMetrics().height() + 6;
  for (QTableView* view : {static_cast<QTableView*>(this), FFrozen}) {
    if (view == nullptr) continue;
    view->verticalHeader()->setMinimumSectionSize(std::min(height, 12));
    view->verticalHeader()->setDefaultSectionSize(height);
  }
}

void TDBGridView::changeEvent(QEvent* event) {
  QTableView::changeEvent(event);
  // A font change gives new row heights.
  if (event->type() == QEvent::FontChange) ApplyRowHeight();
}

void TDBGridView::keyPressEvent(QKeyEvent* event) {
  // Enter on a current cell opens it like a double click; otherwise the table view handles the key
  // as usual.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
    emit OpenRequested();
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

void TDBGridView::contextMenuEvent(QContextMenuEvent* event) {
  // A right click first makes the cell under the pointer current, so the actions work on that row;
  // outside the cells no menu appears.
  const QModelIndex index = indexAt(viewport()->mapFromGlobal(event->globalPos()));
  if (!index.isValid()) return;
  setCurrentIndex(index);
  // The unique_ptr deletes the menu once exec returns.
  std::unique_ptr<QMenu> menu(CreateContextMenu(index));
  menu->exec(event->globalPos());
}

QMenu* TDBGridView::CreateContextMenu(const QModelIndex& index) {
  auto* menu = new QMenu(this);
  menu->setObjectName("MenuGrid");
  // The row and column are captured by value, so the actions use the cell that was clicked even if
  // the selection moves later.
  const int row = index.row();
  const int column = index.column();
  QAction* open = menu->addAction("Open", this, [this] { emit OpenRequested(); });
  open->setObjectName("ActionOpen");
  if (AddOpenActions) AddOpenActions(menu);
  menu->addSeparator();
  menu->addAction("Copy cell", this,
                  [this, row, column] { QApplication::clipboard()->setText(QStr(Grid().ShownText(row, column))); })
      ->setObjectName("ActionCopyCell");
  menu->addAction("Copy row", this, [this, row] { QApplication::clipboard()->setText(QStr(Grid().RowText(row))); })
      ->setObjectName("ActionCopyRow");
  // The filter action exists only when OnFilterByValue is set. It passes the stored text, not the
  // shown text. CanFilterColumn can grey it out for a column.
  if (OnFilterByValue) {
    menu->addSeparator();
    QAction* filter = menu->addAction("Filter by this value", this,
                                      [this, row, column] { OnFilterByValue(column, Grid().StoredText(row, column)); });
    filter->setObjectName("ActionFilterByValue");
    filter->setEnabled(!CanFilterColumn || CanFilterColumn(column));
  }
  if (CanHideColumn) {
    menu->addSeparator();
    QAction* hide = menu->addAction("Hide column", this, [this, column] { HideColumn(column); });
    hide->setObjectName("ActionHideColumn");
    const bool frozen = FFrozen != nullptr && column == 0;
    // Hiding is refused for the frozen column and for the last visible column, so the grid never
    // loses all its columns, and wherever CanHideColumn says no.
    hide->setEnabled(!frozen && column != LastVisibleColumn() && CanHideColumn(column));
  }
  return menu;
}

void TDBGridView::HideColumn(int column) {
  auto& columns = Grid().Columns();
  if (column < 0 || column >= static_cast<int>(columns.size())) return;
  columns[static_cast<std::size_t>(column)].Visible = false;
  ApplyColumns();
  // Hiding writes the layout at once rather than through the timer; SaveLayout does nothing
  // without a store.
  SaveLayout();
  if (OnColumnsChanged) OnColumnsChanged();
}

void TDBGridView::SetEmptyText(const QString& text) {
  FEmptyLabel->setText(text);
  UpdateEmptyLabel();
}

void TDBGridView::UpdateEmptyLabel() {
  // The empty text shows only when some text is set, the model is not suspended and there are no
  // rows.
  const bool show = !FEmptyLabel->text().isEmpty() && !FModel->Suspended() && FModel->rowCount() == 0;
  FEmptyLabel->setGeometry(viewport()->rect());
  FEmptyLabel->setVisible(show);
}

// The frozen view uses the same model, selection model and delegate type, and shows only column 0.
// It sits over the viewport's left edge with its own scroll bars hidden, and scrolls up and down
// together with the main view.
void TDBGridView::SetFrozenFirstColumn(bool frozen) {
  if (frozen == (FFrozen != nullptr)) return;
  if (!frozen) {
    delete FFrozen;
    FFrozen = nullptr;
    return;
  }
  FFrozen = new QTableView(this);
  FFrozen->setObjectName(objectName() + "Frozen");
  FFrozen->setModel(FModel);
  FFrozen->setSelectionModel(selectionModel());
  FFrozen->setItemDelegate(new TCellSpanDelegate(FFrozen));
  FFrozen->setFocusPolicy(Qt::NoFocus);
  FFrozen->setFrameShape(QFrame::NoFrame);
  FFrozen->setStyleSheet("QTableView { border: none; border-right: 1px solid #a0a0a0; }");
  FFrozen->setSelectionBehavior(QAbstractItemView::SelectRows);
  FFrozen->setSelectionMode(QAbstractItemView::SingleSelection);
  FFrozen->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FFrozen->setWordWrap(false);
  FFrozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FFrozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FFrozen->setVerticalScrollMode(verticalScrollMode());
  FFrozen->verticalHeader()->hide();
  FFrozen->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  QHeaderView* header = FFrozen->horizontalHeader();
  header->setSectionsClickable(true);
  header->setHighlightSections(false);
  header->setSortIndicatorShown(horizontalHeader()->isSortIndicatorShown());
  header->setMinimumSectionSize(kMinColumnWidth);
  FFrozen->setContextMenuPolicy(Qt::CustomContextMenu);
  // The main viewport is put under the frozen view, so the frozen view draws on top of it.
  viewport()->stackUnder(FFrozen);
  connect(header, &QHeaderView::sectionClicked, this, &TDBGridView::TitleClick);
  connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int newSize) {
    // Resizing the frozen header resizes the real column 0, whose sectionResized comes back
    // through ColumnResized. The width check ends that loop.
    if (column == 0 && columnWidth(0) != newSize) setColumnWidth(0, newSize);
  });
  connect(FFrozen, &QAbstractItemView::doubleClicked, this, [this] { emit OpenRequested(); });
  connect(FFrozen, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
    const QModelIndex index = FFrozen->indexAt(point);
    if (!index.isValid()) return;
    setCurrentIndex(index);
    std::unique_ptr<QMenu> menu(CreateContextMenu(index));
    menu->exec(FFrozen->viewport()->mapToGlobal(point));
  });
  // The two views scroll up and down together.
  connect(verticalScrollBar(), &QScrollBar::valueChanged, FFrozen->verticalScrollBar(), &QScrollBar::setValue);
  connect(FFrozen->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
  // A model reset can change the column count, so the frozen view's hidden columns and geometry
  // are set again.
  connect(FModel, &QAbstractItemModel::modelReset, this, [this] { UpdateFrozen(); });
  ApplyRowHeight();
  UpdateFrozen();
  FFrozen->show();
}

void TDBGridView::UpdateFrozen() {
  if (FFrozen == nullptr) return;
  const int columns = FModel->columnCount();
  for (int i = 0; i < columns; ++i) FFrozen->setColumnHidden(i, i != 0);
  // With no columns, or with column 0 hidden, the frozen view is hidden.
  const bool shown = columns > 0 && !isColumnHidden(0);
  FFrozen->setVisible(shown);
  if (!shown) return;
  if (FFrozen->columnWidth(0) != columnWidth(0)) FFrozen->setColumnWidth(0, columnWidth(0));
  FFrozen->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
  // The frozen view is placed just right of the indicator header and inside the frame. It is as
  // tall as the viewport plus the header, so its title lines up with the main one.
  FFrozen->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), columnWidth(0),
                       viewport()->height() + horizontalHeader()->height());
  FFrozen->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

void TDBGridView::updateGeometries() {
  QTableView::updateGeometries();
  // Qt calls this when the headers or scroll bars change size; the frozen view is placed again to
  // follow them.
  UpdateFrozen();
}

void TDBGridView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  if (FFrozen == nullptr || !index.isValid()) return QTableView::scrollTo(index, hint);
  // Column 0 is always in sight: only the rows move. Another column is kept clear of it.
  const int scrolled = horizontalScrollBar()->value();
  QTableView::scrollTo(index, hint);
  // Scrolling to column 0 changes only the vertical position, because the frozen view always shows
  // that column.
  if (index.column() == 0) {
    horizontalScrollBar()->setValue(scrolled);
    return;
  }
  const QRect rect = visualRect(index);
  // A cell hidden behind the frozen column is scrolled clear of it. With column 0 at 100 px and
  // the cell's left edge at 40 px, the view scrolls left by 60 px, so the cell starts at 100 px.
  if (rect.left() < columnWidth(0))
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - (columnWidth(0) - rect.left()));
}

void TDBGridView::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  // The frozen view and the empty text both follow the new viewport size.
  UpdateFrozen();
  UpdateEmptyLabel();
}

}  // namespace vintrel::gui
