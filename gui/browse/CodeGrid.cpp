/*
 * Paints source lines in a grid. TCodeGridModel maps each view row to its source line number
 * through the record table's line_nr field. TCodeGridDelegate paints each cell from the model's
 * TCodeGridPaint, which holds style spans per line, finding marks keyed by line number and one
 * found place. The line-number column gets a mark strip and a right-aligned number. Other columns
 * are cut at span and match boundaries, and each piece is drawn in its style's colour, italic for
 * comments, with tabs expanded to stops of four. Cells of other models fall back to the base
 * delegate.
 */
#include "gui/browse/CodeGrid.h"

#include <QPainter>
#include <algorithm>
#include <string>

#include "gui/app/AppDialogs.h"
#include "util/RecordTable.h"

namespace vintrel::gui {

namespace {

constexpr int kTabWidth = 4;
constexpr int kMarkWidth = 5;
// The mark strip plus a 5-pixel gap; ExtraWidth widens the line-number column by the same amount
// so the number is not drawn over the strip.
constexpr int kMarkRoom = kMarkWidth + 5;
const QColor kSelectedGround(0xA6, 0xCA, 0xF0);
const QColor kFindingGround(0xFF, 0xF1, 0xE0);
const QColor kMatchGround(0xFF, 0xE0, 0x66);
const QColor kLineNumberPen(0x8C, 0x8C, 0x8C);

/// The ground of a cell: the selection's, a line with findings tinted, else white.
QColor GroundOf(const QStyleOptionViewItem& option, const TCodeLineMark* mark) {
  if ((option.state & QStyle::State_Selected) != 0) return kSelectedGround;
  return mark != nullptr && !mark->IsIgnored ? kFindingGround : QColor(Qt::white);
}

/// The text of a piece of a line as drawn: tabs become blanks up to the next tab stop;
/// `column` counts the characters drawn before it.
QString Expanded(const std::string& bytes, int& column) {
  const QString text = QStr(bytes);
  QString shown;
  shown.reserve(text.size());
  for (const QChar c : text) {
    if (c == '\t') {
      // At column 6 a tab adds 4 - 6 % 4 = 2 blanks and reaches the stop at 8; at column 8 it adds
      // a full 4.
      const int blanks = kTabWidth - column % kTabWidth;
      shown.append(QString(blanks, ' '));
      column += blanks;
    } else {
      shown.append(c);
      ++column;
    }
  }
  return shown;
}

/// The places where the drawing of a line changes: its runs' ends and the found place.
std::vector<int> Breaks(int length, const TCodeLineSpans* spans, const TCodeMatch* match) {
  // 0 and the length bound the line even without spans. Ends past the line are clamped and
  // duplicates dropped, so each piece is non-empty: length 10 with span 3..7 and match 5..12 gives
  // 0,3,5,7,10.
  std::vector<int> breaks = {0, length};
  if (spans != nullptr)
    for (const TCodeSpan& span : *spans) breaks.insert(breaks.end(), {span.Start, span.Start + span.Length});
  if (match != nullptr) breaks.insert(breaks.end(), {match->Start, match->Start + match->Length});
  for (int& at : breaks) at = std::clamp(at, 0, length);
  std::sort(breaks.begin(), breaks.end());
  breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
  return breaks;
}

TCodeStyle StyleAt(const TCodeLineSpans* spans, int at) {
  if (spans == nullptr) return csPlain;
  // The first span covering `at` wins; a place outside every span is plain.
  for (const TCodeSpan& span : *spans)
    if (at >= span.Start && at < span.Start + span.Length) return span.Style;
  return csPlain;
}

void PaintLineNumber(QPainter* painter, const QRect& rect, const QFont& font, const QString& number,
                     const TCodeLineMark* mark) {
  // Ignored findings also get the strip, only in the other colour of FindingMarkColor.
  if (mark != nullptr)
    painter->fillRect(QRect(rect.left() + 1, rect.top() + 2, kMarkWidth, rect.height() - 4),
                      FindingMarkColor(mark->IsIgnored));
  painter->setFont(font);
  painter->setPen(kLineNumberPen);
  painter->drawText(rect.adjusted(kMarkRoom, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, number);
}

/// Draws a line piece by piece in the styles of its runs, the found place on its ground.
void PaintLine(QPainter* painter, const QRect& rect, const QFont& font, const std::string& line,
               const TCodeLineSpans* spans, const TCodeMatch* match) {
  const QRect area = rect.adjusted(2, 0, -4, 0);
  const std::vector<int> breaks = Breaks(static_cast<int>(line.size()), spans, match);
  int x = area.left(), column = 0;
  // Pieces past the right edge are neither measured nor drawn.
  for (std::size_t i = 0; i + 1 < breaks.size() && x <= area.right(); ++i) {
    const int start = breaks[i];
    const TCodeStyle style = StyleAt(spans, start);
    QFont pieceFont = font;
    pieceFont.setItalic(style == csComment || style == csDocComment);
    // Breaks are byte offsets into the line. `column` carries over between pieces, so tab stops
    // hold for the whole line and not per piece.
    const QString text = Expanded(line.substr(static_cast<std::size_t>(start), breaks[i + 1] - start), column);
    const int width = QFontMetrics(pieceFont).horizontalAdvance(text);
    // The match's ends are breaks, so a piece lies wholly inside or outside the match, and testing
    // its start is enough.
    if (match != nullptr && start >= match->Start && start < match->Start + match->Length)
      painter->fillRect(QRect(x, rect.top() + 1, width, rect.height() - 2), kMatchGround);
    painter->setFont(pieceFont);
    painter->setPen(CodeStyleColor(style));
    painter->drawText(QRect(x, area.top(), width + 1, area.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    x += width;
  }
}

}  // namespace

QColor CodeStyleColor(TCodeStyle style) {
  switch (style) {
    case csKeyword:
      return {0x0B, 0x3D, 0x91};
    case csVariable:
      return {0x7B, 0x32, 0x94};
    case csString:
      return {0x2E, 0x7D, 0x32};
    case csComment:
      return {0x8A, 0x8A, 0x8A};
    case csDocComment:
      return {0x5F, 0x7F, 0x6F};
    case csNumber:
      return {0xB3, 0x59, 0x00};
    case csTag:
      return {0xA3, 0x15, 0x15};
    case csInlineHtml:
      return {0x5C, 0x6B, 0x73};
    case csPlain:
      break;
  }
  // csPlain ends here with near-black.
  return {0x20, 0x20, 0x20};
}

QColor FindingMarkColor(bool ignored) { return ignored ? QColor(0xA8, 0xA8, 0xA8) : QColor(0xE0, 0x70, 0x00); }

TCodeGridModel::TCodeGridModel(TDBGridListItem& grid, const TCodeGridPaint& paint, QObject* parent)
    : TRecordTableModel(grid, parent), FPaint(paint) {}

bool TCodeGridModel::IsLineNumberColumn(int column) const {
  return column >= 0 && column < static_cast<int>(Grid().Columns().size()) &&
         Grid().Columns()[static_cast<std::size_t>(column)].FieldName == "line_nr";
}

int TCodeGridModel::LineOfRow(int row) const {
  // 0 stands for no line, and the delegate then draws no spans, because those need a line of 1 or
  // more.
  if (Suspended()) return 0;
  const std::uint32_t physical = Grid().RowAt(row);
  const TRecordTable& table = Grid().DataSet();
  if (physical == 0xFFFFFFFFU) return 0;
  return static_cast<int>(table.CellOfRow(physical, table.FieldByName("line_nr").Index()).Int);
}

QVariant TCodeGridModel::data(const QModelIndex& index, int role) const {
  if (role == Qt::ToolTipRole && index.isValid() && IsLineNumberColumn(index.column())) {
    // A line number's tooltip shows the text of the finding mark on that line, when there is one.
    const auto mark = FPaint.Marks.find(LineOfRow(index.row()));
    if (mark != FPaint.Marks.end()) return QStr(mark->second.Text);
  }
  return TRecordTableModel::data(index, role);
}

void TCodeGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const auto* model = qobject_cast<const TCodeGridModel*>(index.model());
  if (model == nullptr) return TCellSpanDelegate::paint(painter, option, index);
  const TCodeGridPaint& paint = model->Paint();
  const int lineNr = model->LineOfRow(index.row());
  const auto markIt = paint.Marks.find(lineNr);
  const TCodeLineMark* mark = markIt != paint.Marks.end() ? &markIt->second : nullptr;
  // save/restore keeps the clip, font and pen set below from carrying over into later cells.
  painter->save();
  painter->fillRect(option.rect, GroundOf(option, mark));
  painter->setClipRect(option.rect);
  if (model->IsLineNumberColumn(index.column())) {
    PaintLineNumber(painter, option.rect, option.font, QString::number(lineNr), mark);
  } else {
    // Spans are indexed by line number minus 1. A line below 1 or past the table gets none and is
    // drawn plain; the check on lineNr comes before `at` is used, so a wrapped value is never
    // used.
    const std::size_t at = static_cast<std::size_t>(lineNr - 1);
    const TCodeLineSpans* spans = lineNr >= 1 && at < paint.Spans.size() ? &paint.Spans[at] : nullptr;
    const TCodeMatch* match = paint.Match.LineNr == lineNr ? &paint.Match : nullptr;
    // The text comes from the model's cell spans, and its colouring comes from paint.Spans of the
    // same line.
    PaintLine(painter, option.rect, option.font, SpansText(model->Spans(index)), spans, match);
  }
  painter->restore();
}

int TCodeGridDelegate::ExtraWidth(const QModelIndex& index) const {
  const auto* model = qobject_cast<const TCodeGridModel*>(index.model());
  return model != nullptr && model->IsLineNumberColumn(index.column()) ? kMarkRoom : 0;
}

}  // namespace vintrel::gui
