#pragma once
// The detail pane without the window: the current record of a browsed table as rows of field,
// label, value, "Show" state and help text, and the "Show" boxes that hide or show the grid's
// columns. The pane remembers its selected row per table.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "browse/FieldInfo.h"
#include "util/RecordTable.h"

namespace vintrel {

class TDBGridListItem;

class TDetailsPane {
 public:
  /// Creates the pane's table: "field_name" (text 255), "name" (text 255), "value" (text 255,
  /// the stored value), "is_column_visible" (boolean), "info" (memo), "shown" (memo: the value
  /// as the grid shows it) and "shown_italic" (boolean: the grid shows it in italics).
  TDetailsPane();
  TDetailsPane(const TDetailsPane&) = delete;
  TDetailsPane& operator=(const TDetailsPane&) = delete;

  /// Shows the current record of `grid`'s table (none: an empty pane). The row selected for
  /// the table shown before is remembered; the pane goes back to the row remembered for this
  /// table, or to its first row. A table that is not open and browsing leaves the pane empty.
  /// One row per grid column whose catalogue entry is not csOff, in column order.
  void SetDetails(TDBGridListItem* grid);

  /// Whether the pane row at `recNo` (from 1) has a "Show" box (its entry is not csOn).
  bool HasShowBox(int recNo) const;
  /// Ticks or unticks the "Show" box of the current pane row and applies the boxes to the
  /// grid's columns; rows without a box are left alone. False when the row has no box.
  bool ToggleShow();
  /// Sets the visibility of the grid column of every row with a box to its "is_column_visible".
  void SetColumns();

  TRecordTable DataSetDetails;
  const TFieldInfo& FieldInfo() const { return FFieldInfo; }
  /// Fields of the shown table that have a catalogue entry but no grid column.
  const std::vector<std::string>& MissingFields() const { return FMissingFields; }

 private:
  TFieldInfo FFieldInfo;
  TDBGridListItem* FGrid = nullptr;
  std::string FShownTableName;
  std::map<std::string, int, std::less<>> FBookmarkList;
  std::vector<std::string> FMissingFields;
};

}  // namespace vintrel
