/*
 * Fills the pane's in-memory table DataSetDetails from a grid's table and writes the "Show" ticks
 * back to that grid's columns. SetDetails must run first: it stores the grid in FGrid, which
 * SetColumns and ToggleShow use, and saves the current record number under the previous table's
 * name before rebuilding. ToggleShow edits one row, then calls SetColumns, which applies the tick
 * of every row that has a box.
 */
#include "browse/DetailsPane.h"

#include "browse/DBGridList.h"

namespace vintrel {

namespace {

// Only forwards to InfoFor with the table name stripped of "DataSet"; the result fills the "info"
// memo.
std::string ReplaceType(const TFieldInfoItem& item, std::string_view itemName) { return item.InfoFor(itemName); }

}  // namespace

TDetailsPane::TDetailsPane() : DataSetDetails("DataSetDetails") {
  DataSetDetails.FieldDefs().Add("field_name", ftString, 255);
  DataSetDetails.FieldDefs().Add("name", ftString, 255);
  DataSetDetails.FieldDefs().Add("value", ftString, 255);
  DataSetDetails.FieldDefs().Add("is_column_visible", ftBoolean);
  DataSetDetails.FieldDefs().Add("info", ftMemo);
  DataSetDetails.FieldDefs().Add("shown", ftMemo);
  DataSetDetails.FieldDefs().Add("shown_italic", ftBoolean);
  DataSetDetails.CreateDataSet();
}

void TDetailsPane::SetDetails(TDBGridListItem* grid) {
  // Saved before EmptyDataSet, which would lose the current record number; nothing is saved when
  // the previous call left the pane empty.
  if (!FShownTableName.empty()) FBookmarkList[FShownTableName] = DataSetDetails.RecNo();
  FShownTableName.clear();
  FGrid = nullptr;
  FMissingFields.clear();
  DataSetDetails.DisableControls();
  DataSetDetails.EmptyDataSet();
  // On a missing grid or a table not in dsBrowse, the pane stays empty with FGrid null and no
  // table name, so SetColumns does nothing and the next call saves no bookmark.
  if (grid == nullptr || grid->DataSet().State() != dsBrowse) {
    DataSetDetails.EnableControls();
    return;
  }
  FGrid = grid;
  TRecordTable& dataSet = grid->DataSet();
  FShownTableName = dataSet.Name();
  // The 7 is the length of "DataSet": "DataSetClass" gives "Class", and a name without that prefix
  // is used whole.
  const std::string itemName = FShownTableName.rfind("DataSet", 0) == 0 ? FShownTableName.substr(7) : FShownTableName;
  const bool hasRecords = !dataSet.IsEmpty();
  const std::uint32_t currentRow = dataSet.CurrentRow();
  for (std::size_t index = 0; index < grid->Columns().size(); ++index) {
    const TDBGridColumn& column = grid->Columns()[index];
    const TFieldInfoItem* item = FFieldInfo.Get(column.FieldName);
    if (item == nullptr || item->ColumnShow == csOff) continue;
    const TField* field = dataSet.FindField(column.FieldName);
    DataSetDetails.Append();
    DataSetDetails.FieldByName("field_name").SetAsString(column.FieldName);
    DataSetDetails.FieldByName("name").SetAsString(item->DetailLabel);
    DataSetDetails.FieldByName("value").SetAsString(hasRecords && field ? field->AsString() : std::string());
    // Ticked when the entry always shows its column (csOn) or when the grid column is visible now.
    DataSetDetails.FieldByName("is_column_visible").SetAsBoolean(item->ColumnShow == csOn || column.Visible);
    DataSetDetails.FieldByName("info").SetAsString(ReplaceType(*item, itemName));
    // The value as the grid shows it (Yes / No, sizes in kB, "global").
    const TCellSpans shown = hasRecords && field && currentRow != 0xFFFFFFFFU
                                 ? grid->CellSpans(currentRow, static_cast<int>(index))
                                 : TCellSpans{};
    DataSetDetails.FieldByName("shown").SetAsString(SpansText(shown));
    // Only the first span's style sets the flag; an empty span list, as on an empty table, gives
    // false.
    DataSetDetails.FieldByName("shown_italic").SetAsBoolean(!shown.empty() && shown.front().Italic);
    DataSetDetails.Post();
  }
  // Fields with an entry that the grid does not show: only noted.
  for (int i = 0; i < dataSet.FieldCount(); ++i) {
    const std::string& name = dataSet.Fields(i).FieldName();
    if (FFieldInfo.Get(name) == nullptr) continue;
    bool shown = false;
    for (const TDBGridColumn& column : grid->Columns()) shown = shown || column.FieldName == name;
    if (!shown) FMissingFields.push_back(name);
  }
  auto remembered = FBookmarkList.find(FShownTableName);
  DataSetDetails.First();
  // Record numbers start at 1, so a stored value of 0 or less is skipped and the pane stays on its
  // first row.
  if (remembered != FBookmarkList.end() && remembered->second > 0) DataSetDetails.SetRecNo(remembered->second);
  DataSetDetails.EnableControls();
}

bool TDetailsPane::HasShowBox(int recNo) const {
  const std::uint32_t row = DataSetDetails.RowAtRecNo(recNo);
  if (row == 0xFFFFFFFFU) return false;
  // Column 0 is "field_name", the first field the constructor defines.
  const std::string fieldName(DataSetDetails.CellOfRow(row, 0).Text);
  const TFieldInfoItem* item = FFieldInfo.Get(fieldName);
  // csOn entries get no box because their column is always shown; rows whose field has no entry
  // get none either.
  return item != nullptr && item->ColumnShow != csOn;
}

bool TDetailsPane::ToggleShow() {
  if (DataSetDetails.IsEmpty() || !HasShowBox(DataSetDetails.RecNo())) return false;
  TField& visible = DataSetDetails.FieldByName("is_column_visible");
  DataSetDetails.Edit();
  visible.SetAsBoolean(!visible.AsBoolean());
  DataSetDetails.Post();
  SetColumns();
  return true;
}

void TDetailsPane::SetColumns() {
  if (FGrid == nullptr) return;
  for (int recNo = 1; recNo <= DataSetDetails.RecordCount(); ++recNo) {
    if (!HasShowBox(recNo)) continue;
    const std::uint32_t row = DataSetDetails.RowAtRecNo(recNo);
    // Column 3 is "is_column_visible" in the constructor's order, so each grid column's visibility
    // follows its row's tick.
    FGrid->SetColumnVisible(DataSetDetails.CellOfRow(row, 0).Text, DataSetDetails.CellOfRow(row, 3).Bool);
  }
}

}  // namespace vintrel
