#pragma once
// Paints a node's name as the node grids show it: indented by the node's level, a small mark
// of its type, the type words in grey italics and the name with its parameters in red (the
// runs of TColumnRendererNodeName).
#include "gui/browse/RecordTableModel.h"

namespace vintrel::gui {

class TNodeNameDelegate : public TCellSpanDelegate {
  Q_OBJECT
 public:
  /// `nameColumn`: the view column drawn this way; the others are painted as usual.
  TNodeNameDelegate(QObject* parent, int nameColumn) : TCellSpanDelegate(parent), FNameColumn(nameColumn) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  /// The indent of the node's level, its type mark and the gaps after type words.
  int ExtraWidth(const QModelIndex& index) const override;

 private:
  int FNameColumn;
};

}  // namespace vintrel::gui
