#pragma once
// The filter panel without the window: the "Source" choice and, per snapshot table, one input
// per field (text inputs, choice lists, number inputs) with names, labels, places and values;
// the entered conditions become one filter expression that is applied to the table through
// the registry. A window creates one control per input and passes the user's entries here.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "browse/FieldInfo.h"
#include "browse/FilterQuery.h"

namespace vintrel {

class TCodeDbData;

enum TFilterInputKind { fikText, fikChoice, fikNumber };

struct TFilterInput {
  std::string Name;  ///< item + "__" + field ("Class__namespace")
  std::string FieldName;
  std::string Label;  ///< the catalogue label
  TFilterInputKind Kind = fikText;
  /// Choice lists: stored value and shown text, "all" / "---" first.
  std::vector<std::pair<std::string, std::string>> Choices;
  /// Text: the text; choice: the stored value; number: the lower bound as text ("0": none).
  std::string Value;
  /// Number inputs: the upper bound as text, "" for none.
  std::string MaxValue;
  /// Number inputs: what one unit of the input is in the stored field (sizes are entered in
  /// kB as the grid shows them: 1024).
  int Scale = 1;
  int Row = 0;  ///< rows from 1; row n is at n x 30 pixels, label at 30, input at 170 (130 wide)

  /// "Edit" + Name, "ComboBox" + Name (number inputs are edits too).
  std::string ControlName() const { return (Kind == fikChoice ? "ComboBox" : "Edit") + Name; }
  std::string LabelName() const { return "Label" + Name; }
  /// The upper bound of a number input: Name + "__max", its control "EditMax" + Name.
  std::string MaxName() const { return Name + "__max"; }
  std::string MaxControlName() const { return "EditMax" + Name; }
};

/// A whole number 0..1000 of a number input from text: clamped when out of range; none when
/// the text is no whole number.
std::optional<int> FilterNumber(const std::string& text);

struct TFilterCard {
  std::string Item;  ///< "Class"; the card is "Card" + Item
  std::vector<TFilterInput> Inputs;
};

class TFilterPanel {
 public:
  /// Builds the cards of the 23 filtered tables from the registry's field definitions.
  explicit TFilterPanel(TCodeDbData& codeData);

  /// The filtered tables, in card order.
  static const std::vector<std::string>& FilterDataSetNames();
  /// The "Source" choice: "All" Project and vendor, "NoVendor" Project, "OnlyVendor" Vendor.
  static const std::vector<std::pair<std::string, std::string>>& SourceChoices();

  const std::vector<TFilterCard>& Cards() const { return FCards; }
  const std::string& Source() const { return FSource; }
  /// Sets the "Source" choice (a stored value of SourceChoices; others are refused with
  /// false) without applying it; SetSourceAndApply applies it to the loaded tables.
  bool SetSource(const std::string& value);
  /// Sets "Source" and re-applies the filter of every table that is in memory; the others
  /// get theirs when they are shown (NeedsFilter). Returns the first refusal message, or "".
  std::string SetSourceAndApply(const std::string& value);

  /// Makes `item` the active item; the card shown is that item's, or none (empty card).
  void SetItem(const std::string& item);
  const std::string& ActiveItem() const { return FActiveItemName; }
  /// The card of the active item, nullptr for the empty card.
  const TFilterCard* ActiveCard() const { return FindCard(FActiveItemName); }
  const TFilterCard* FindCard(std::string_view item) const;

  /// Puts `value` into the text input of `fieldName` of the active item; false when it has none.
  bool SetValue(const std::string& fieldName, const std::string& value);
  /// Sets the input of a control or input name ("EditClass__name" or "Class__name"). Choice
  /// lists take a stored value of their list, number inputs a whole number 0..1000 (values
  /// outside are clamped, other text is refused). The upper bound of a number input
  /// ("Class__line_count__max", "EditMaxClass__line_count") takes the same, or "" or a
  /// negative number for none. False when refused or unknown.
  bool SetInput(const std::string& name, const std::string& value);
  /// The text or stored value of an input; "" for unknown names. "CodeSource" gives Source.
  std::string GetValue(const std::string& name) const;
  /// The integer value of a number input, 0 when empty or not a number input; of an upper
  /// bound, -1 when it has none.
  int GetIntValue(const std::string& name) const;
  /// "Filter by this value": sets the input of `fieldName` of the active item so that the rows
  /// with the stored value `value` (as CellText gives it) are kept: a text input takes the
  /// value, a choice list the value's entry (booleans from "True" / "False" too), a number
  /// input the value as its lower and upper bound. False, nothing changed, when the field has
  /// no input or the value has no entry or is no number in range.
  bool FilterByValue(const std::string& fieldName, const std::string& value);
  /// Whether the active item has an input for `fieldName`.
  bool HasInput(const std::string& fieldName) const { return FindInput(FActiveItemName + "__" + fieldName) != nullptr; }

  /// The filter expression of a table's inputs and the "Source" choice.
  std::string BuildFilter(const std::string& item) const;
  /// True when the table's filter is not empty (conditions or "Source").
  bool NeedsFilter(const std::string& item) const { return !BuildFilter(item).empty(); }
  /// Builds and applies the filter of "DataSet" + item through the registry (case-insensitive,
  /// cursor on the first record). "" on success, else the parser's or the server's message;
  /// a refused text leaves the table as it was.
  std::string HandleFilter(const std::string& item);
  /// Clears every input (texts empty, numbers 0, choices their first entry) without applying.
  void Reset();
  /// The inputs that hold a condition, as input name (MaxName for an upper bound) and value,
  /// in card order, with "CodeSource" first when the source is not "All": what SetInputs takes
  /// back.
  std::vector<std::pair<std::string, std::string>> EnteredInputs() const;
  /// Reset and "Source" "All", then SetInput for each entry (names and values that are refused are passed over).
  /// Nothing is applied. The number of entries taken.
  int SetInputs(const std::vector<std::pair<std::string, std::string>>& inputs);

 private:
  TFilterInput* FindInput(const std::string& name, bool* isMax = nullptr);
  const TFilterInput* FindInput(const std::string& name, bool* isMax = nullptr) const;

  TCodeDbData& FCodeData;
  TFieldInfo FFieldInfo;
  std::vector<TFilterCard> FCards;
  std::string FSource = "All";
  std::string FActiveItemName;
};

}  // namespace vintrel
