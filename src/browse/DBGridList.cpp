/*
 * Keeps each grid's column list over a shared record table and answers what each cell shows, how
 * wide the stretching column is and the order in which rows appear. A descending grid does not
 * build a descending index: it reads the table's ascending order from the end, so RowAt, ShownText
 * and StoredText all go through RecNoOfGridRow and FDescending. Title clicks and SetOrder switch
 * the table's index between DisableControls and EnableControls, then place the cursor on the first
 * grid row. Adding or hiding a column reruns RecomputeWidths only once a grid width is known.
 * Items hold a reference to their table, which must outlive them.
 */
#include "browse/DBGridList.h"

#include "util/OperationEvents.h"
#include "util/RecordTable.h"

namespace vintrel {

// FExpandFieldname is declared before FSortFieldName, so it is already set when the
// empty-sort-field fallback reads it.
TDBGridListItem::TDBGridListItem(std::string gridName, TRecordTable& dataSet, std::string expandFieldName,
                                 std::string sortFieldName, bool useSortFieldNames)
    : FGridName(std::move(gridName)),
      FDataSet(dataSet),
      FExpandFieldname(std::move(expandFieldName)),
      FSortFieldName(sortFieldName.empty() ? FExpandFieldname : std::move(sortFieldName)),
      FUseSortFieldnames(useSortFieldNames) {}

TDBGridColumn& TDBGridListItem::AddColumn(const std::string& fieldName, const std::string& caption,
                                          std::shared_ptr<const TColumnRenderer> renderer, int width) {
  TDBGridColumn column;
  column.FieldName = fieldName;
  column.Title = caption;
  column.Width = width;
  column.TitleBold = fieldName == FSortFieldName;
  // The renderer is copied into the column before it is moved into the map; reversing the two
  // would leave the column without one.
  column.Renderer = renderer;
  // The map keeps one renderer per field, so a later column of the same field replaces what
  // RendererOf returns.
  FRendererList[fieldName] = std::move(renderer);
  FColumns.push_back(std::move(column));
  if (FGridWidth > 0) RecomputeWidths(FGridWidth);
  return FColumns.back();
}

const TColumnRenderer* TDBGridListItem::RendererOf(std::string_view fieldName) const {
  auto found = FRendererList.find(fieldName);
  return found == FRendererList.end() ? nullptr : found->second.get();
}

void TDBGridListItem::SetColumnVisible(std::string_view fieldName, bool visible) {
  for (TDBGridColumn& column : FColumns)
    if (column.FieldName == fieldName) column.Visible = visible;
  if (FGridWidth > 0) RecomputeWidths(FGridWidth);
}

TCellSpans TDBGridListItem::CellSpans(std::uint32_t row, int column) const {
  // at() throws std::out_of_range for a bad column index, while a field missing from the table
  // gives no runs.
  const TDBGridColumn& col = FColumns.at(static_cast<std::size_t>(column));
  const TField* field = FDataSet.FindField(col.FieldName);
  if (field == nullptr) return {};
  if (col.Renderer) return col.Renderer->Execute(FDataSet, row, field->Index());
  return {TCellSpan{CellText(FDataSet, row, field->Index())}};
}

std::string TDBGridListItem::ShownText(int gridRow, int column) const {
  const std::uint32_t row = RowAt(gridRow);
  // RowAt gives 0xFFFFFFFF for a grid row outside the table.
  if (row == 0xFFFFFFFFU || column < 0 || column >= static_cast<int>(FColumns.size())) return {};
  return SpansText(CellSpans(row, column));
}

std::string TDBGridListItem::StoredText(int gridRow, int column) const {
  const std::uint32_t row = RowAt(gridRow);
  if (row == 0xFFFFFFFFU || column < 0 || column >= static_cast<int>(FColumns.size())) return {};
  const TField* field = FDataSet.FindField(FColumns[static_cast<std::size_t>(column)].FieldName);
  return field != nullptr ? CellText(FDataSet, row, field->Index()) : std::string();
}

std::string TDBGridListItem::RowText(int gridRow) const {
  std::string text;
  bool first = true;
  for (int column = 0; column < static_cast<int>(FColumns.size()); ++column) {
    if (!FColumns[static_cast<std::size_t>(column)].Visible) continue;
    if (!first) text += '\t';
    first = false;
    // Tabs and line breaks inside a value become spaces so the result stays a single tab-separated
    // line; hidden columns leave no empty slot.
    for (char c : ShownText(gridRow, column)) text += c == '\t' || c == '\n' || c == '\r' ? ' ' : c;
  }
  return text;
}

// Counts every physical row that is not deleted, whatever filter is in force.
int TDBGridListItem::TotalRecordCount() const {
  int count = 0;
  for (std::uint32_t row = 0; row < FDataSet.PhysicalRowCount(); ++row)
    if (!FDataSet.RowDeleted(row)) ++count;
  return count;
}

std::string GridCountText(int shown, int total) {
  // Only `total` chooses singular or plural: "1 of 1 row", "0 of 0 rows".
  return GroupedNumber(shown) + " of " + GroupedNumber(total) + (total == 1 ? " row" : " rows");
}

std::string GridEmptyText(int shown, int total) {
  if (shown > 0) return {};
  return total > 0 ? "No rows match the filters" : "No rows";
}

bool TDBGridListItem::IsNumberColumn(int column) const {
  if (column < 0 || column >= static_cast<int>(FColumns.size())) return false;
  const TDBGridColumn& col = FColumns[static_cast<std::size_t>(column)];
  // A column with a renderer is right-aligned only when the renderer says so, even on an integer
  // field.
  if (col.Renderer) return col.Renderer->AlignsRight();
  const TField* field = FDataSet.FindField(col.FieldName);
  if (field == nullptr) return false;
  const TFieldType type = field->DataType();
  return type == ftInteger || type == ftAutoInc || type == ftFloat;
}

bool TDBGridListItem::TitleClick(int column) { return TitleClick(column, false); }

bool TDBGridListItem::TitleClick(int column, bool keepRecord) {
  if (!FUseSortFieldnames || column < 0 || column >= static_cast<int>(FColumns.size())) return false;
  const std::string field = FColumns[static_cast<std::size_t>(column)].FieldName;
  if (FDataSet.FindField(field) == nullptr) return false;
  for (TDBGridColumn& col : FColumns) col.TitleBold = false;
  FColumns[static_cast<std::size_t>(column)].TitleBold = true;
  FSortColumn = column;
  FDataSet.DisableControls();
  // The bookmark is taken before the index switch so the same record can be found again in the new
  // order.
  const TBookmark current = keepRecord ? FDataSet.GetBookmark() : TBookmark{};
  // When the index named after the field is already current, the click switches to "asc_" + field;
  // in every other case it switches to the field's own index, shown descending.
  const bool toAscending = SameFieldName(FDataSet.IndexName(), field);
  const std::string indexName = toAscending ? "asc_" + field : field;
  if (FDataSet.FindIndex(indexName) == nullptr) FDataSet.AddIndex(indexName, field);
  FDataSet.SetIndexName(indexName);
  FDescending = !toAscending;
  // With no bookmark, or one that cannot be reached, the cursor goes to grid row 0, which in a
  // descending grid is the table's last record.
  if (current.IsEmpty() || !FDataSet.GotoBookmark(current)) FDataSet.SetRecNo(RecNoOfGridRow(0));
  FDataSet.EnableControls();
  return true;
}

void TDBGridListItem::SetOrder(const std::string& indexFieldNames, bool descending, int sortColumn) {
  FDataSet.DisableControls();
  FDataSet.SetIndexFieldNames(indexFieldNames);
  FDescending = descending;
  FSortColumn = sortColumn;
  FDataSet.SetRecNo(RecNoOfGridRow(0));
  FDataSet.EnableControls();
}

int TDBGridListItem::RecNoOfGridRow(int gridRow) const {
  // With 10 records in descending order, grid row 0 is record 10 and grid row 9 is record 1; in
  // ascending order grid row 0 is record 1.
  return FDescending ? FDataSet.RecordCount() - gridRow : gridRow + 1;
}

int TDBGridListItem::GridRowOfRecNo(int recNo) const {
  return FDescending ? FDataSet.RecordCount() - recNo : recNo - 1;
}

std::uint32_t TDBGridListItem::RowAt(int gridRow) const { return FDataSet.RowAtRecNo(RecNoOfGridRow(gridRow)); }

void TDBGridListItem::RecomputeWidths(int gridWidth) {
  // The width is kept even when no column stretches, so later column changes recompute with it.
  FGridWidth = gridWidth;
  TDBGridColumn* expanding = nullptr;
  int used = 0;
  for (TDBGridColumn& column : FColumns) {
    if (!column.Visible) continue;
    // Only the first visible column of the expanding field stretches; any further column of that
    // field counts at its own width.
    if (expanding == nullptr && column.FieldName == FExpandFieldname) {
      expanding = &column;
      continue;
    }
    used += column.Width + 1;
  }
  if (expanding == nullptr) return;
  // A grid 800 wide with other visible columns of 100 and 150 gives 800 - 252 - 40 = 508; a grid
  // 300 wide would give 8, which is raised to 100.
  const int width = gridWidth - used - 40;
  expanding->Width = width < 100 ? 100 : width;
}

TDBGridListItem& TDBGridList::Add(std::string gridName, TRecordTable& dataSet, std::string expandFieldName,
                                  std::string sortFieldName, bool useSortFieldNames) {
  // Items are held through unique_ptr, so the reference returned below stays valid as the vector
  // grows.
  FItems.push_back(std::make_unique<TDBGridListItem>(std::move(gridName), dataSet, std::move(expandFieldName),
                                                     std::move(sortFieldName), useSortFieldNames));
  return *FItems.back();
}

TDBGridListItem* TDBGridList::Find(std::string_view gridName) const {
  // The first item with that name is returned when names repeat.
  for (const auto& item : FItems)
    if (item->GridName() == gridName) return item.get();
  return nullptr;
}

}  // namespace vintrel
