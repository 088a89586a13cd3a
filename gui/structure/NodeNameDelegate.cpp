/*
 * Draws the name column of a node grid itself and reports the width that drawing adds. Both
 * methods read the row's "level" and "node_type" fields through the model's grid, which maps the
 * view row to a table row. The painter indents by the level, fills a 14-pixel type square, then
 * draws the model's spans one after another, advancing x by each text's width. ExtraWidth repeats
 * the same arithmetic without the texts, so the two must change together.
 */
#include "gui/structure/NodeNameDelegate.h"

#include <QPainter>
#include <string>

#include "browse/ColumnRenderers.h"
#include "gui/app/AppDialogs.h"
#include "util/RecordTable.h"

namespace vintrel::gui {

namespace {

// Pixels of indent per level: a level-3 node starts 60 pixels in, plus the 2-pixel margin.
constexpr int kLevelIndent = 20;

/// The mark of a node type: a letter on a coloured square.
struct TTypeMark {
  QChar Letter;
  QColor Color;
};

// Node types not listed get a dash on grey; "method" and "function" share one mark.
TTypeMark MarkOf(const std::string& nodeType) {
  if (nodeType == "dir") return {'D', QColor(0xE0, 0xB0, 0x40)};
  if (nodeType == "file") return {'P', QColor(0x60, 0x80, 0xC0)};
  if (nodeType == "doc") return {'F', QColor(0x90, 0x90, 0x90)};
  if (nodeType == "class") return {'C', QColor(0x40, 0xA0, 0x60)};
  if (nodeType == "interface") return {'I', QColor(0x80, 0x60, 0xC0)};
  if (nodeType == "trait") return {'T', QColor(0xC0, 0x60, 0x90)};
  if (nodeType == "enum") return {'E', QColor(0x40, 0x90, 0xA0)};
  if (nodeType == "method" || nodeType == "function") return {'M', QColor(0xC0, 0x70, 0x30)};
  if (nodeType == "property") return {'V', QColor(0x50, 0x70, 0x90)};
  return {'-', QColor(0xA0, 0xA0, 0xA0)};
}

}  // namespace

void TNodeNameDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const auto* model = qobject_cast<const TRecordTableModel*>(index.model());
  // Other columns, or a model that is not a TRecordTableModel, fall back to the base span
  // painting.
  if (model == nullptr || index.column() != FNameColumn) return TCellSpanDelegate::paint(painter, option, index);
  const TDBGridListItem& grid = model->Grid();
  const TRecordTable& table = grid.DataSet();
  const std::uint32_t row = grid.RowAt(index.row());
  const int levelField = table.FieldByName("level").Index();
  const int typeField = table.FieldByName("node_type").Index();
  // A missing or non-numeric level text gives 0 from toInt, so the row is drawn unindented.
  const int level = QStr(CellText(table, row, levelField)).toInt();
  const std::string nodeType = CellText(table, row, typeField);

  const bool selected = (option.state & QStyle::State_Selected) != 0;
  // save and restore keep the font, pen and clip changes from reaching the painting of other
  // cells.
  painter->save();
  painter->fillRect(option.rect, selected ? QColor(0xA6, 0xCA, 0xF0) : QColor(Qt::white));
  painter->setClipRect(option.rect);
  int x = option.rect.left() + level * kLevelIndent + 2;
  const int y = option.rect.top() + 2;
  const TTypeMark mark = MarkOf(nodeType);
  const QRect box(x, y + 1, 14, 14);
  painter->fillRect(box, mark.Color);
  painter->setPen(Qt::white);
  painter->drawText(box, Qt::AlignCenter, mark.Letter);
  // The 14-pixel mark plus a 4-pixel gap before the first span.
  x += 18;
  // Each span is drawn at the current x and clipped to what is left of the cell.
  for (const TCellSpan& span : model->Spans(index)) {
    QFont font = option.font;
    font.setItalic(span.Italic);
    painter->setFont(font);
    painter->setPen(SpanColor(span.Color));
    const QString text = QStr(span.Text);
    painter->drawText(QRect(x, y, option.rect.right() - x, option.rect.height() - 2), Qt::AlignLeft | Qt::AlignTop,
                      text);
    // Type words are followed by a gap; the name parts join up.
    x += QFontMetrics(font).horizontalAdvance(text) + (span.Color == ccGrey ? 5 : 0);
  }
  painter->restore();
}

int TNodeNameDelegate::ExtraWidth(const QModelIndex& index) const {
  const auto* model = qobject_cast<const TRecordTableModel*>(index.model());
  if (model == nullptr || index.column() != FNameColumn) return 0;
  const TDBGridListItem& grid = model->Grid();
  const TRecordTable& table = grid.DataSet();
  const int level = QStr(CellText(table, grid.RowAt(index.row()), table.FieldByName("level").Index())).toInt();
  int gaps = 0;
  for (const TCellSpan& span : model->Spans(index))
    if (span.Color == ccGrey) gaps += 5;
  // Example: level 2 with two grey spans gives 2*20 + 2 + 18 + 10 = 70 pixels beyond the span
  // texts.
  return level * kLevelIndent + 2 + 18 + gaps;
}

}  // namespace vintrel::gui
