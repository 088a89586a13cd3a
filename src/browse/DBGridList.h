#pragma once
// The grid decorator without the widget: a grid's columns over a record table (field, title,
// width, visibility, renderer), the stretching column, the bold sort title and click-to-sort.
// A window binds its grid view to one TDBGridListItem and draws what it answers.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "browse/ColumnRenderers.h"

namespace vintrel {

class TRecordTable;

struct TDBGridColumn {
  std::string FieldName;
  std::string Title;
  int Width = 50;
  bool Visible = true;
  bool TitleBold = false;
  /// Shared by the columns of the same field; none: the normal text.
  std::shared_ptr<const TColumnRenderer> Renderer;
};

class TDBGridListItem {
 public:
  /// `sortFieldName` empty: the expanding field's title is the bold one.
  TDBGridListItem(std::string gridName, TRecordTable& dataSet, std::string expandFieldName, std::string sortFieldName,
                  bool useSortFieldNames);

  const std::string& GridName() const { return FGridName; }
  TRecordTable& DataSet() const { return FDataSet; }
  const std::string& ExpandFieldName() const { return FExpandFieldname; }
  const std::string& SortFieldName() const { return FSortFieldName; }
  bool UseSortFieldNames() const { return FUseSortFieldnames; }

  /// Appends a column; its title is bold when the field is the sort field. The renderer (or
  /// none) is remembered for the field. Widths are recomputed with the last grid width.
  TDBGridColumn& AddColumn(const std::string& fieldName, const std::string& caption,
                           std::shared_ptr<const TColumnRenderer> renderer, int width);
  std::vector<TDBGridColumn>& Columns() { return FColumns; }
  const std::vector<TDBGridColumn>& Columns() const { return FColumns; }
  /// The renderer of the field, nullptr when it has none.
  const TColumnRenderer* RendererOf(std::string_view fieldName) const;
  /// Shows or hides every column of the field.
  void SetColumnVisible(std::string_view fieldName, bool visible);

  /// The display of a cell: the renderer's runs, or the normal text.
  TCellSpans CellSpans(std::uint32_t row, int column) const;
  /// What grid row `gridRow` (from 0) shows in column `column`; "" outside the table.
  std::string ShownText(int gridRow, int column) const;
  /// The stored value of that cell as CellText gives it (not rendered); "" outside the table.
  std::string StoredText(int gridRow, int column) const;
  /// The visible columns of grid row `gridRow` as shown, separated by tabs (a tab or line break
  /// inside a value becomes a space).
  std::string RowText(int gridRow) const;
  /// The rows of the table without its filter.
  int TotalRecordCount() const;
  /// Whether the column's cells are numbers (integer and float fields without a renderer, or a
  /// renderer that says so): they are set flush right.
  bool IsNumberColumn(int column) const;

  /// A click on the title of column `column` (only when sorting by title is on): that title
  /// becomes the only bold one; the table switches to the index named after the field, shown
  /// descending, unless that is the current one, then to "asc_" + field, shown ascending; the
  /// indexes are created on first use. The cursor goes to the first grid row. False when
  /// nothing was done.
  /// Both indexes order the table ascending; a descending grid shows the table's rows from
  /// the last (RowAt and RecNoOfGridRow map between grid rows and the table).
  bool TitleClick(int column);
  /// TitleClick that, with `keepRecord`, leaves the cursor on the record it was on (on the
  /// first grid row only when there was none).
  bool TitleClick(int column, bool keepRecord);
  /// Orders the table by a ";" list of fields (SetIndexFieldNames), shown descending when
  /// `descending` (the grid then maps its rows from the table's last); titles are left alone,
  /// the sort arrow goes to `sortColumn` (-1: none). The cursor goes to the first grid row. For
  /// a window that sorts by more than one field.
  void SetOrder(const std::string& indexFieldNames, bool descending, int sortColumn = -1);
  bool Descending() const { return FDescending; }
  /// The column of the last title click, -1 before the first.
  int SortColumn() const { return FSortColumn; }
  /// Physical row shown at grid row `gridRow` (from 0); 0xFFFFFFFF outside the table.
  std::uint32_t RowAt(int gridRow) const;
  /// The table's 1-based position of grid row `gridRow` (and back: the mapping is its own
  /// inverse apart from the base).
  int RecNoOfGridRow(int gridRow) const;
  int GridRowOfRecNo(int recNo) const;

  /// Recomputes the expanding column's width for a grid `gridWidth` pixels wide: the grid
  /// width minus the visible other columns (each one pixel more for its line) minus 40, at
  /// least 100. Nothing changes when the expanding column is not visible among the columns.
  void RecomputeWidths(int gridWidth);
  int GridWidth() const { return FGridWidth; }

 private:
  std::string FGridName;
  TRecordTable& FDataSet;
  std::string FExpandFieldname;
  std::string FSortFieldName;
  bool FUseSortFieldnames;
  std::vector<TDBGridColumn> FColumns;
  std::map<std::string, std::shared_ptr<const TColumnRenderer>, std::less<>> FRendererList;
  int FGridWidth = 0;
  bool FDescending = false;
  int FSortColumn = -1;
};

/// The line under a grid: "3 of 12 rows" (rows shown after the filters of all rows);
/// "1 of 1 row" for one.
std::string GridCountText(int shown, int total);
/// The text over an empty grid: "No rows match the filters" when filters hid every row, "No
/// rows" for an empty table, "" when rows are shown.
std::string GridEmptyText(int shown, int total);

/// The decorated grids of a window, by grid name.
class TDBGridList {
 public:
  TDBGridListItem& Add(std::string gridName, TRecordTable& dataSet, std::string expandFieldName,
                       std::string sortFieldName, bool useSortFieldNames);
  /// The item of the grid, nullptr when there is none.
  TDBGridListItem* Find(std::string_view gridName) const;
  const std::vector<std::unique_ptr<TDBGridListItem>>& Items() const { return FItems; }

 private:
  std::vector<std::unique_ptr<TDBGridListItem>> FItems;
};

}  // namespace vintrel
