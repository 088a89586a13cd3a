#include "gui/browse/RecordTableModel.h"

#include <QHeaderView>
#include <QPainter>
#include <QResizeEvent>

#include "gui/app/AppDialogs.h"
#include "util/RecordTable.h"

namespace vintrel::gui {

namespace {

constexpr std::uint32_t kNoRow = 0xFFFFFFFFU;

}  // namespace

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
  if (parent.isValid() || Suspended()) return 0;
  return FGrid.DataSet().RecordCount();
}

int TRecordTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(FGrid.Columns().size());
}

TCellSpans TRecordTableModel::Spans(const QModelIndex& index) const {
  if (Suspended() || !index.isValid()) return {};
  const std::uint32_t row = FGrid.RowAt(index.row());
  if (row == kNoRow) return {};
  return FGrid.CellSpans(row, index.column());
}

QVariant TRecordTableModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole && role != Qt::FontRole && role != Qt::ForegroundRole && role != Qt::ToolTipRole)
    return {};
  const TCellSpans spans = Spans(index);
  if (spans.empty()) return {};
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
    std::string text;
    for (const TCellSpan& span : spans) text += span.Text;
    return QStr(text);
  }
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
    const bool current = !Suspended() && table.RecNo() >= 1 && FGrid.GridRowOfRecNo(table.RecNo()) == section;
    return current ? QStringLiteral("\u25B8") : QString();
  }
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

void TRecordTableModel::Refresh() {
  beginResetModel();
  endResetModel();
}

void TRecordTableModel::SetSuspended(bool suspended) {
  if (!suspended && FSuspendCount == 0) return;
  const bool was = Suspended();
  FSuspendCount += suspended ? 1 : -1;
  if (was == Suspended()) return;
  beginResetModel();
  endResetModel();
}

void TCellSpanDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const auto* model = qobject_cast<const TRecordTableModel*>(index.model());
  // Check boxes (the detail pane's "Show") are drawn as Qt draws them.
  if (model == nullptr || index.data(Qt::CheckStateRole).isValid())
    return QStyledItemDelegate::paint(painter, option, index);
  const bool selected = (option.state & QStyle::State_Selected) != 0;
  painter->save();
  painter->fillRect(option.rect, selected ? QColor(0xA6, 0xCA, 0xF0) : QColor(Qt::white));
  painter->setClipRect(option.rect);
  int x = option.rect.left() + 2;
  const int y = option.rect.top() + 2;
  for (const TCellSpan& span : model->Spans(index)) {
    QFont font = option.font;
    font.setItalic(span.Italic);
    painter->setFont(font);
    painter->setPen(SpanColor(span.Color));
    const QString text = QStr(span.Text);
    const QFontMetrics metrics(font);
    painter->drawText(QRect(x, y, option.rect.right() - x, option.rect.height() - 2), Qt::AlignLeft | Qt::AlignTop,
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
  setWordWrap(false);
  setTabKeyNavigation(false);
  verticalHeader()->setVisible(withIndicator);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(40);
  horizontalHeader()->setSectionsClickable(true);
  horizontalHeader()->setHighlightSections(false);
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TDBGridView::TitleClick);
  connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current, const QModelIndex& previous) {
            CurrentRowChanged(current);
            // The indicator moves from the previous row to the current one.
            for (const QModelIndex& index : {previous, current})
              if (index.isValid()) FModel->headerDataChanged(Qt::Vertical, index.row(), index.row());
          });
  ApplyColumns();
  RegisterView();
}

void TDBGridView::SuspendView(bool suspend) {
  FModel->SetSuspended(suspend);
  if (!suspend && !FModel->Suspended()) Refresh();
}

void TDBGridView::ApplyColumns() {
  const auto& columns = Grid().Columns();
  for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
    const TDBGridColumn& column = columns[static_cast<std::size_t>(i)];
    setColumnHidden(i, !column.Visible);
    setColumnWidth(i, column.Width);
  }
  FModel->headerDataChanged(Qt::Horizontal, 0, static_cast<int>(columns.size()) - 1);
}

void TDBGridView::Refresh() {
  FSyncing = true;
  FModel->Refresh();
  ApplyColumns();
  FSyncing = false;
  SelectCurrentRecord();
}

void TDBGridView::SelectCurrentRecord(QAbstractItemView::ScrollHint hint) {
  const TRecordTable& table = Grid().DataSet();
  if (FModel->Suspended() || table.RecNo() < 1) return;
  const int row = Grid().GridRowOfRecNo(table.RecNo());
  if (row < 0 || row >= FModel->rowCount()) return;
  int column = currentIndex().isValid() ? currentIndex().column() : 0;
  while (column < FModel->columnCount() - 1 && isColumnHidden(column)) ++column;
  FSyncing = true;
  selectionModel()->setCurrentIndex(FModel->index(row, column),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  FSyncing = false;
  scrollTo(FModel->index(row, column), hint);
}

void TDBGridView::TitleClick(int column) {
  if (!Grid().TitleClick(column)) return;
  Refresh();
  if (OnRecordChanged) OnRecordChanged();
}

void TDBGridView::CurrentRowChanged(const QModelIndex& current) {
  if (FSyncing || !current.isValid()) return;
  TRecordTable& table = Grid().DataSet();
  const int recNo = Grid().RecNoOfGridRow(current.row());
  if (recNo == table.RecNo()) return;
  table.SetRecNo(recNo);
  if (OnRecordChanged) OnRecordChanged();
}

void TDBGridView::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  Grid().RecomputeWidths(viewport()->width());
  ApplyColumns();
}

}  // namespace vintrel::gui
