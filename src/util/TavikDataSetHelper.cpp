#include "util/TavikDataSetHelper.h"

namespace vintrel {

TTavikDataSetState TTavikDataSetHelper::GetState(TRecordTable& dataSet) {
  TTavikDataSetState state;
  state.ControlsWereDisabled = dataSet.ControlsDisabled();
  dataSet.DisableControls();
  state.Bookmark = dataSet.GetBookmark();
  state.Filtered = dataSet.Filtered();
  state.Filter = dataSet.Filter();
  state.IndexFieldNames = dataSet.IndexFieldNames();
  state.IndexName = dataSet.IndexName();
  return state;
}

void TTavikDataSetHelper::SetState(TRecordTable& dataSet, TTavikDataSetState& state) {
  // Filter off first, so that the saved text is never applied under a passing order.
  dataSet.SetFiltered(false);
  dataSet.SetFilter(state.Filter);
  dataSet.SetFiltered(state.Filtered);
  // Only one of the two is set; the empty one does not clear the other.
  dataSet.SetIndexFieldNames(state.IndexFieldNames);
  dataSet.SetIndexName(state.IndexName);
  dataSet.GotoBookmark(state.Bookmark);  // a row that is gone leaves the cursor where it is
  dataSet.FreeBookmark(state.Bookmark);
  if (state.ControlsWereDisabled) {
    dataSet.EnableControls();  // balances GetState; updates stay off
    return;
  }
  const int tag = dataSet.Tag();
  dataSet.SetTag(-1);
  try {
    dataSet.EnableControls();
  } catch (...) {
    dataSet.SetTag(tag);
    throw;
  }
  dataSet.SetTag(tag);
}

std::string TTavikDataSetHelper::FieldValuesFilterText(const std::vector<std::string>& fieldNames,
                                                       const std::vector<std::string>& values) {
  if (fieldNames.size() != values.size())
    throw ERecordTableError("FilterByFieldValues: " + std::to_string(fieldNames.size()) + " fields but " +
                            std::to_string(values.size()) + " values");
  std::string text;
  for (std::size_t i = 0; i < fieldNames.size(); ++i) {
    if (i > 0) text += " and ";
    text += fieldNames[i];
    text += " = '";
    for (const char c : values[i]) {
      if (c == '\'') text += '\'';
      text += c;
    }
    text += '\'';
  }
  return text;
}

void TTavikDataSetHelper::FilterByFieldValues(TRecordTable& dataSet, const std::vector<std::string>& fieldNames,
                                              const std::vector<std::string>& values) {
  const std::string text = FieldValuesFilterText(fieldNames, values);
  if (dataSet.Filtered()) {
    dataSet.SetFilter(text);  // a refused text raises and keeps the previous filter
    return;
  }
  const std::string previous = dataSet.Filter();
  dataSet.SetFilter(text);
  try {
    dataSet.SetFiltered(true);
  } catch (...) {
    dataSet.SetFilter(previous);
    throw;
  }
}

}  // namespace vintrel
