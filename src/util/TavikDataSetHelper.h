#pragma once
// Saves and restores the view of a record table (filter, order, current row, display
// updates) around an operation that filters and moves through it.
#include <string>
#include <vector>

#include "util/RecordTable.h"

namespace vintrel {

struct TTavikDataSetState {
  TBookmark Bookmark;
  bool Filtered = false;
  std::string Filter;
  std::string IndexFieldNames;
  std::string IndexName;
  bool ControlsWereDisabled = false;  // display updates were already off when taken
};

class TTavikDataSetHelper {
 public:
  /// Notes whether display updates were off, switches them off (one more DisableControls)
  /// and takes the bookmark, the filter flag and text, the index field names and name.
  static TTavikDataSetState GetState(TRecordTable& dataSet);
  /// Puts filter text, filter flag, order back, goes to the bookmark (ignored when that
  /// row is gone or hidden) and releases it; then ends the DisableControls of GetState.
  /// When display updates were on before GetState they come on again here, with the
  /// table's tag at -1 meanwhile so that views reacting to the change can ignore it.
  static void SetState(TRecordTable& dataSet, TTavikDataSetState& state);
  /// Filters on `field = 'value'` terms joined by " and " (quotes in values doubled) and
  /// switches the filter on. Field and value lists must be of equal length.
  static void FilterByFieldValues(TRecordTable& dataSet, const std::vector<std::string>& fieldNames,
                                  const std::vector<std::string>& values);
  /// The filter text FilterByFieldValues sets.
  static std::string FieldValuesFilterText(const std::vector<std::string>& fieldNames,
                                           const std::vector<std::string>& values);
};

/// Keeps a table's view for a scope: takes its state (GetState), switches the filter off so that
/// every row can be read, and puts the state back (SetState) when the scope ends.
class TTavikDataSetGuard {
 public:
  explicit TTavikDataSetGuard(TRecordTable& dataSet)
      : FDataSet(dataSet), FState(TTavikDataSetHelper::GetState(dataSet)) {
    if (FDataSet.Filtered()) FDataSet.SetFiltered(false);
  }
  ~TTavikDataSetGuard() { TTavikDataSetHelper::SetState(FDataSet, FState); }
  TTavikDataSetGuard(const TTavikDataSetGuard&) = delete;
  TTavikDataSetGuard& operator=(const TTavikDataSetGuard&) = delete;

 private:
  TRecordTable& FDataSet;
  TTavikDataSetState FState;
};

}  // namespace vintrel
