/*
 * Draws the detail pane: a grid over TDetailsPane's DataSetDetails with columns for name,
 * displayed value and "Show", and a read-only memo below it that holds the current row's "info"
 * field. TDetailsModel replaces the third column with a check box read from the pane's table. A
 * click on that column goes to ClickShow, which moves the table to that row and asks the pane to
 * toggle. The grid is redrawn and OnColumnsChanged is called only when the pane reports a change.
 */
#include "gui/browse/FrmDetails.h"

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "browse/DetailsPane.h"
#include "gui/app/AppDialogs.h"
#include "gui/browse/RecordTableModel.h"

namespace vintrel::gui {

namespace {

constexpr int kShowColumn = 2;

// The pane's model: the third column is the "Show" box of the rows that have one.
class TDetailsModel : public TRecordTableModel {
 public:
  TDetailsModel(TDBGridListItem& grid, TDetailsPane& details, QObject* parent)
      : TRecordTableModel(grid, parent), FDetails(details) {}

  TCellSpans Spans(const QModelIndex& index) const override {
    // The check-box cell is never merged with its neighbours, so each row keeps its own box.
    if (index.column() == kShowColumn) return {};
    return TRecordTableModel::Spans(index);
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (index.column() != kShowColumn) return TRecordTableModel::data(index, role);
    // Only the check state is answered here, and only for rows the pane gives a box; other rows
    // show an empty cell. Grid rows count from 0 and record numbers from 1, so row 0 is record 1.
    if (role != Qt::CheckStateRole || !FDetails.HasShowBox(index.row() + 1)) return {};
    const TRecordTable& table = FDetails.DataSetDetails;
    // Cell 3 of the record holds the flag as a Bool.
    const bool visible = table.CellOfRow(table.RowAtRecNo(index.row() + 1), 3).Bool;
    return visible ? Qt::Checked : Qt::Unchecked;
  }

 private:
  TDetailsPane& FDetails;
};

}  // namespace

TFormDetails::TFormDetails(QWidget* owner, TDetailsPane& details) : QWidget(owner), FDetails(details) {
  setObjectName("FormDetails");
  FGridItem = std::make_unique<TDBGridListItem>("DBGridDetails", FDetails.DataSetDetails, "value", "name", false);
  FGridItem->AddColumn("name", "Field", nullptr, 130);
  // The value as the grid shows it: Yes / No, sizes in kB.
  FGridItem->AddColumn("shown", "Value", std::make_shared<TColumnRendererDetailShown>(), 100);
  FGridItem->AddColumn("is_column_visible", "Show", nullptr, 40);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  DBGridDetails = new TDBGridView(*FGridItem, this, false, new TDetailsModel(*FGridItem, FDetails, nullptr));
  DBGridDetails->SetStretchColumn(1);
  layout->addWidget(DBGridDetails, 1);
  MemoInfo = new QPlainTextEdit(this);
  MemoInfo->setObjectName("MemoInfo");
  MemoInfo->setReadOnly(true);
  MemoInfo->setFixedHeight(90);
  MemoInfo->setStyleSheet("QPlainTextEdit { background-color: #A6CAF0; }");
  layout->addWidget(MemoInfo);

  DBGridDetails->OnRecordChanged = [this] { ShowInfo(); };
  connect(DBGridDetails, &QTableView::clicked, this, [this](const QModelIndex& index) {
    if (index.column() == kShowColumn) ClickShow(index.row());
  });
}

TFormDetails::~TFormDetails() = default;

void TFormDetails::Refresh() {
  DBGridDetails->Refresh();
  ShowInfo();
}

void TFormDetails::ClickShow(int row) {
  TRecordTable& table = FDetails.DataSetDetails;
  // A click outside the table's records is ignored.
  if (row < 0 || row >= table.RecordCount()) return;
  table.SetRecNo(row + 1);
  // When the pane reports no change, nothing is redrawn and OnColumnsChanged is not called.
  if (!FDetails.ToggleShow()) return;
  DBGridDetails->Refresh();
  ShowInfo();
  if (OnColumnsChanged) OnColumnsChanged();
}

void TFormDetails::ShowInfo() {
  const TRecordTable& table = FDetails.DataSetDetails;
  // An empty table clears the memo instead of reading a field.
  MemoInfo->setPlainText(table.IsEmpty() ? QString() : QStr(table.FieldByName("info").AsString()));
}

}  // namespace vintrel::gui
