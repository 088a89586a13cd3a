#pragma once
// The detail pane of the data browser: the current record of the active grid as rows of label,
// value and a "Show" check box that hides or shows the grid's column, and below them the help
// text of the selected row. The rows come from TDetailsPane; this window only draws them.
#include <QWidget>
#include <functional>
#include <memory>

#include "browse/DBGridList.h"

class QPlainTextEdit;

namespace vintrel {
class TDetailsPane;
}

namespace vintrel::gui {

class TDBGridView;

class TFormDetails : public QWidget {
  Q_OBJECT
 public:
  TFormDetails(QWidget* owner, TDetailsPane& details);
  ~TFormDetails() override;

  /// Redraws the rows after the pane was filled (TDetailsPane::SetDetails).
  void Refresh();
  /// A click on the "Show" box of pane row `row` (from 0): toggles it and applies the boxes.
  void ClickShow(int row);

  /// Called after a "Show" box changed the visibility of the grid's columns.
  std::function<void()> OnColumnsChanged;

  TDBGridView* DBGridDetails = nullptr;
  QPlainTextEdit* MemoInfo = nullptr;

 private:
  void ShowInfo();

  TDetailsPane& FDetails;
  std::unique_ptr<TDBGridListItem> FGridItem;
};

}  // namespace vintrel::gui
