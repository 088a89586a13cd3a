#pragma once
// The code grid of the code viewer: the line numbers, with a mark on the lines that carry
// findings (their texts as the number's tooltip), and each line's text in the colours of its
// styled runs (HighlightCode) with the place the find bar found on a yellow ground. The grid's
// font is a fixed one; a tab goes to the next multiple of four columns.
#include <QColor>
#include <map>
#include <vector>

#include "browse/CodeFileView.h"
#include "gui/browse/RecordTableModel.h"

namespace vintrel::gui {

/// What the code grid draws besides the cells' text; the viewer fills it for each file.
struct TCodeGridPaint {
  std::vector<TCodeLineSpans> Spans;   ///< line n at index n - 1
  std::map<int, TCodeLineMark> Marks;  ///< by line
  TCodeMatch Match;                    ///< the find bar's place, none when not found
};

/// The pen of a style on the light ground of the grid.
QColor CodeStyleColor(TCodeStyle style);
/// The mark of a line with findings; grey when they are all ignored.
QColor FindingMarkColor(bool ignored);

class TCodeGridModel : public TRecordTableModel {
  Q_OBJECT
 public:
  TCodeGridModel(TDBGridListItem& grid, const TCodeGridPaint& paint, QObject* parent);

  /// The line number of a line with findings has their texts as its tooltip.
  QVariant data(const QModelIndex& index, int role) const override;
  /// The line that grid row `row` shows (0 outside the table).
  int LineOfRow(int row) const;
  /// Whether `column` is the line number column (else it is the text's).
  bool IsLineNumberColumn(int column) const;
  const TCodeGridPaint& Paint() const { return FPaint; }

 private:
  const TCodeGridPaint& FPaint;
};

/// Paints the cells of a TCodeGridModel: the number column with the findings' mark, the text
/// column in its styles.
class TCodeGridDelegate : public TCellSpanDelegate {
  Q_OBJECT
 public:
  using TCellSpanDelegate::TCellSpanDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  /// The mark's room in the number column.
  int ExtraWidth(const QModelIndex& index) const override;
};

}  // namespace vintrel::gui
