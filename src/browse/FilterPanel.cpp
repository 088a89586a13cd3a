/*
 * Holds one card of filter inputs for each record table. It turns the entered values into one
 * filter expression per table and applies it to that table's data set. The constructor builds the
 * cards from each table's field definitions and the field catalogue, so only catalogued fields
 * that are not csOff get inputs. SetInput, SetValue and FilterByValue change input values, and
 * FindInput resolves an input by its name or control name. BuildFilter, HandleFilter and
 * SetSourceAndApply then turn those values into filters on the data sets. EnteredInputs and
 * SetInputs save and restore the non-default values as name and value pairs.
 */
#include "browse/FilterPanel.h"

#include <algorithm>
#include <charconv>

#include "snapshot/CodeDbData.h"
#include "db/DataBase.h"
#include "util/RecordFilter.h"

namespace vintrel {

namespace {

// Upper bound for every number input. Parsed values are clamped to the range 0 to kNumberMax.
constexpr int kNumberMax = 1000;

// Multiplier for inputs entered in kB. A value of 2 stands for 2048 in the stored field.
constexpr int kSizeScale = 1024;

// Strips a leading "DataSet" (7 characters) to get the item name. For example "DataSetClass" gives
// "Class". rfind with position 0 can only match at the start, so this is a starts-with test, and
// other names come back unchanged.
std::string ItemOf(const std::string& dataSetName) {
  return dataSetName.rfind("DataSet", 0) == 0 ? dataSetName.substr(7) : dataSetName;
}

}  // namespace

// One filter card is built per name, in this order. FCards and FindInput both follow it.
const std::vector<std::string>& TFilterPanel::FilterDataSetNames() {
  static const std::vector<std::string> names = {"DataSetDir",
                                                 "DataSetFile",
                                                 "DataSetNameSpace",
                                                 "DataSetClass",
                                                 "DataSetInterface",
                                                 "DataSetTrait",
                                                 "DataSetProperty",
                                                 "DataSetMethod",
                                                 "DataSetFunction",
                                                 "DataSetIfCondition",
                                                 "DataSetString",
                                                 "DataSetVarUsage",
                                                 "DataSetArgument",
                                                 "DataSetFunctionCall",
                                                 "DataSetMethodCall",
                                                 "DataSetObjectCreate",
                                                 "DataSetDocCommentParam",
                                                 "DataSetConst",
                                                 "DataSetEnum",
                                                 "DataSetReturnStatement",
                                                 "DataSetLoopCondition",
                                                 "DataSetErrorHandling",
                                                 "DataSetComment"};
  return names;
}

// Pairs of a stored source value and its display text. SetSource accepts only the stored values.
const std::vector<std::pair<std::string, std::string>>& TFilterPanel::SourceChoices() {
  static const std::vector<std::pair<std::string, std::string>> choices = {
      {"All", "Project and vendor"}, {"NoVendor", "Project"}, {"OnlyVendor", "Vendor"}};
  return choices;
}

// Builds one card per data set. FFieldInfo must already be built, because every field is looked up
// in it here.
TFilterPanel::TFilterPanel(TCodeDbData& codeData) : FCodeData(codeData) {
  for (const std::string& dataSetName : FilterDataSetNames()) {
    TFilterCard card;
    card.Item = ItemOf(dataSetName);
    const TFieldDefs& defs = FCodeData.GetFieldDefs(dataSetName);
    auto add = [&](const TFieldDef& def, const TFieldInfoItem& info, TFilterInputKind kind) {
      TFilterInput input;
      // Input names join item and field with "__". For example the "name" field of classes gives
      // "Class__name". FindInput, SetValue and BuildFilter all rely on this form.
      input.Name = card.Item + "__" + def.Name;
      input.FieldName = def.Name;
      input.Label = info.DetailLabel;
      input.Kind = kind;
      if (kind == fikNumber) {
        input.Value = "0";
        // Sizes are entered as the grid shows them.
        if (def.Name == "size") {
          // With Scale 1024, BuildFilter multiplies the entered value, so 2 kB filters on 2048.
          input.Scale = kSizeScale;
          input.Label += " (kB)";
        }
      }
      if (kind == fikChoice) {
        // The "all" choice is always first. Reset and EnteredInputs take Choices.front() as the
        // unset value.
        input.Choices.emplace_back("all", "---");
        if (def.DataType == ftBoolean) {
          input.Choices.emplace_back("1", "Yes");
          input.Choices.emplace_back("0", "No");
        } else {
          for (const auto& value : info.FValueList) input.Choices.push_back(value);
        }
        input.Value = "all";
      }
      // Rows count from 1 in the order inputs are added to the card.
      input.Row = static_cast<int>(card.Inputs.size()) + 1;
      card.Inputs.push_back(std::move(input));
    };
    auto entry = [&](const TFieldDef& def) -> const TFieldInfoItem* {
      const TFieldInfoItem* info = FFieldInfo.Get(def.Name);
      // Fields with no catalogue entry, or marked csOff, get no input at all.
      return info != nullptr && info->ColumnShow != csOff ? info : nullptr;
    };
    // Text inputs first, choice lists next, number inputs last, each group in field order.
    for (const TFieldDef& def : defs)
      if (const TFieldInfoItem* info = entry(def); info && IsTextFieldType(def.DataType) && !info->IsList)
        add(def, *info, fikText);
    // Booleans other than is_vendor, and catalogue list fields of a text type, become choice
    // inputs. is_vendor is left out because the source choice sets that condition in BuildFilter.
    for (const TFieldDef& def : defs) {
      const TFieldInfoItem* info = entry(def);
      if (info == nullptr) continue;
      if ((def.DataType == ftBoolean && def.Name != "is_vendor") || (IsTextFieldType(def.DataType) && info->IsList))
        add(def, *info, fikChoice);
    }
    // Every integer field gets a number input, whether or not the catalogue marks it as a list.
    // Fields of other types get no input.
    for (const TFieldDef& def : defs)
      if (const TFieldInfoItem* info = entry(def); info && def.DataType == ftInteger) add(def, *info, fikNumber);
    FCards.push_back(std::move(card));
  }
}

// An unknown value leaves FSource unchanged and returns false.
bool TFilterPanel::SetSource(const std::string& value) {
  for (const auto& choice : SourceChoices()) {
    if (choice.first == value) {
      FSource = value;
      return true;
    }
  }
  return false;
}

// Returns an error text for an unknown source. Otherwise it returns the first non-empty error from
// the cards, and it still filters every remaining card after a failure.
std::string TFilterPanel::SetSourceAndApply(const std::string& value) {
  if (!SetSource(value)) return "Unknown source \"" + value + "\"";
  std::string firstError;
  for (const TFilterCard& card : FCards) {
    TDataSetBase& dataSet = FCodeData.GetDataSet("DataSet" + card.Item);
    // Skips data sets that are not loaded and hold no rows, unless the set belongs to the active
    // item, which is always filtered.
    if (!dataSet.FIsLoaded && dataSet.IsEmpty() && card.Item != FActiveItemName) continue;
    std::string error = HandleFilter(card.Item);
    // Keeps only the first non-empty message. Empty results from earlier cards do not stop a later
    // error from being kept.
    if (firstError.empty()) firstError = std::move(error);
  }
  return firstError;
}

void TFilterPanel::SetItem(const std::string& item) { FActiveItemName = item; }

const TFilterCard* TFilterPanel::FindCard(std::string_view item) const {
  for (const TFilterCard& card : FCards)
    if (card.Item == item) return &card;
  return nullptr;
}

// The non-const overload forwards to the const search and removes const from the result. The
// inputs it finds are owned by this non-const panel.
TFilterInput* TFilterPanel::FindInput(const std::string& name, bool* isMax) {
  return const_cast<TFilterInput*>(static_cast<const TFilterPanel*>(this)->FindInput(name, isMax));
}

const TFilterInput* TFilterPanel::FindInput(const std::string& name, bool* isMax) const {
  for (const TFilterCard& card : FCards) {
    for (const TFilterInput& input : card.Inputs) {
      // A number input also answers to its MaxName and MaxControlName. *isMax tells the caller
      // which bound the name addressed, and the first matching input in card order is returned.
      const bool max = input.Kind == fikNumber && (input.MaxName() == name || input.MaxControlName() == name);
      if (!max && input.Name != name && input.ControlName() != name) continue;
      if (isMax != nullptr) *isMax = max;
      return &input;
    }
  }
  return nullptr;
}

// Parses the whole text as a decimal integer and clamps it to the range 0 to kNumberMax. "2000"
// gives 1000 and "-5" gives 0. Too large a value in either direction is clamped by its sign. Empty
// text, text with trailing characters such as "12a", or a leading '+' or space gives nullopt.
std::optional<int> FilterNumber(const std::string& text) {
  long long number = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (ec == std::errc::result_out_of_range) return text[0] == '-' ? 0 : kNumberMax;
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return static_cast<int>(std::clamp<long long>(number, 0, kNumberMax));
}

// Affects only text inputs of the active item. Other kinds, or a field without an input, return
// false.
bool TFilterPanel::SetValue(const std::string& fieldName, const std::string& value) {
  TFilterInput* input = FindInput(FActiveItemName + "__" + fieldName);
  if (input == nullptr || input->Kind != fikText) return false;
  input->Value = value;
  return true;
}

bool TFilterPanel::SetInput(const std::string& name, const std::string& value) {
  // "CodeSource" is the source choice, not a card input.
  if (name == "CodeSource") return SetSource(value);
  bool isMax = false;
  TFilterInput* input = FindInput(name, &isMax);
  if (input == nullptr) return false;
  if (isMax) {
    // An empty max, or a '-' followed by a valid number (as in "-1"), clears the upper bound. A
    // lone "-" or "-x" is refused.
    if (value.empty() || value[0] == '-') {
      if (!value.empty() && !FilterNumber(value.substr(1))) return false;
      input->MaxValue.clear();
      return true;
    }
    const std::optional<int> number = FilterNumber(value);
    if (!number) return false;
    input->MaxValue = std::to_string(*number);
    return true;
  }
  switch (input->Kind) {
    case fikText:
      input->Value = value;
      return true;
    case fikChoice:
      for (const auto& choice : input->Choices) {
        if (choice.first == value) {
          input->Value = value;
          return true;
        }
      }
      return false;
    case fikNumber: {
      // An empty minimum resets to "0", which BuildFilter treats as no lower bound.
      if (value.empty()) {
        input->Value = "0";
        return true;
      }
      const std::optional<int> number = FilterNumber(value);
      if (!number) return false;
      // Stores the clamped number, so "1500" is kept as "1000".
      input->Value = std::to_string(*number);
      return true;
    }
  }
  return false;
}

std::string TFilterPanel::GetValue(const std::string& name) const {
  if (name == "CodeSource") return FSource;
  bool isMax = false;
  const TFilterInput* input = FindInput(name, &isMax);
  if (input == nullptr) return {};
  return isMax ? input->MaxValue : input->Value;
}

// Returns 0 for an unknown or non-number input. An empty max gives -1, meaning no upper bound.
// Text that fails to parse leaves the result at 0.
int TFilterPanel::GetIntValue(const std::string& name) const {
  bool isMax = false;
  const TFilterInput* input = FindInput(name, &isMax);
  if (input == nullptr || input->Kind != fikNumber) return 0;
  const std::string& text = isMax ? input->MaxValue : input->Value;
  if (isMax && text.empty()) return -1;
  int number = 0;
  std::from_chars(text.data(), text.data() + text.size(), number);
  return number;
}

// Sets the active item's input for a field from a record value. "True" and "False" map to the
// stored "1" and "0" for choices. A number is turned into the whole units around it in the input's
// unit.
bool TFilterPanel::FilterByValue(const std::string& fieldName, const std::string& value) {
  TFilterInput* input = FindInput(FActiveItemName + "__" + fieldName);
  if (input == nullptr) return false;
  switch (input->Kind) {
    case fikText:
      input->Value = value;
      return true;
    case fikChoice: {
      std::string stored = value;
      if (value == "True" || value == "False") stored = value == "True" ? "1" : "0";
      for (const auto& choice : input->Choices) {
        // "all" is never taken from a value, so this path cannot clear a choice filter.
        if (choice.first != stored || stored == "all") continue;
        input->Value = stored;
        return true;
      }
      return false;
    }
    case fikNumber: {
      long long number = 0;
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
      if (value.empty() || ec != std::errc() || end != value.data() + value.size() || number < 0) return false;
      // In the input's unit: the whole units around the value.
      const long long low = number / input->Scale;
      const long long high = (number + input->Scale - 1) / input->Scale;
      if (high > kNumberMax) return false;
      input->Value = std::to_string(low);
      input->MaxValue = std::to_string(high);
      return true;
    }
  }
  return false;
}

// Collects conditions for one item into a TFilterQuery. The source condition is added only for
// tables that have an is_vendor field. The card's inputs are then read in field order.
std::string TFilterPanel::BuildFilter(const std::string& item) const {
  TFilterQuery query;
  const TFieldDefs& defs = FCodeData.GetFieldDefs("DataSet" + item);
  if (defs.IndexOf("is_vendor") >= 0) {
    if (FSource == "NoVendor")
      query.Add("is_vendor", "0", "=");
    else if (FSource == "OnlyVendor")
      query.Add("is_vendor", "1", "=");
  }
  const TFilterCard* card = FindCard(item);
  if (card != nullptr) {
    for (const TFieldDef& def : defs) {
      const TFilterInput* input = FindInput(item + "__" + def.Name);
      if (input == nullptr) continue;
      switch (input->Kind) {
        case fikText:
          if (!input->Value.empty()) query.AddLike(def.Name, input->Value);
          break;
        case fikChoice:
          if (input->Value != "all") query.Add(def.Name, input->Value, "=");
          break;
        case fikNumber: {
          const long long low = GetIntValue(input->Name);
          // The lower bound is exclusive and only a value above 0 adds it, so the default "0"
          // applies no minimum. The value is multiplied by Scale back into stored units.
          if (low > 0) query.AddGt(def.Name, std::to_string(low * input->Scale));
          if (!input->MaxValue.empty())
            query.Add(def.Name, std::to_string(GetIntValue(input->MaxName()) * static_cast<long long>(input->Scale)),
                      "<=");
          break;
        }
      }
    }
  }
  return query.Expression();
}

// Returns "" on success, or the parse or filter message on failure.
std::string TFilterPanel::HandleFilter(const std::string& item) {
  TDataSetBase& dataSet = FCodeData.GetDataSet("DataSet" + item);
  const std::string text = BuildFilter(item);
  // Checked first: a refused text leaves the table as it was.
  const TFilterParseResult parsed = TRecordFilter::TryParse(text, dataSet.FieldDefs());
  if (!parsed.Ok()) return parsed.Message;
  try {
    // Filtering ignores case, so text inputs match regardless of letter case.
    dataSet.SetFilterOptions(foCaseInsensitive);
    dataSet.DisableControls();
    FCodeData.Filter(dataSet, text);
    dataSet.EnableControls();
  } catch (const std::exception& e) {
    // After an exception the controls are enabled again only if they are still disabled, so an
    // EnableControls that already ran is not repeated.
    if (dataSet.ControlsDisabled()) dataSet.EnableControls();
    return e.what();
  }
  return {};
}

// Returns every input to its constructed default: empty text, number "0" with no max, and the
// first choice ("all"). FSource is not touched here.
void TFilterPanel::Reset() {
  for (TFilterCard& card : FCards) {
    for (TFilterInput& input : card.Inputs) {
      if (input.Kind == fikText)
        input.Value.clear();
      else if (input.Kind == fikNumber) {
        input.Value = "0";
        input.MaxValue.clear();
      } else
        input.Value = input.Choices.front().first;
    }
  }
}

// Lists only values that differ from the defaults Reset sets, plus a max for each number input
// that has one. Passing the result to SetInputs restores the same state.
std::vector<std::pair<std::string, std::string>> TFilterPanel::EnteredInputs() const {
  std::vector<std::pair<std::string, std::string>> entered;
  if (FSource != "All") entered.emplace_back("CodeSource", FSource);
  for (const TFilterCard& card : FCards) {
    for (const TFilterInput& input : card.Inputs) {
      const bool holdsCondition = input.Kind == fikText     ? !input.Value.empty()
                                  : input.Kind == fikNumber ? input.Value != "0" && !input.Value.empty()
                                                            : input.Value != input.Choices.front().first;
      if (holdsCondition) entered.emplace_back(input.Name, input.Value);
      if (input.Kind == fikNumber && !input.MaxValue.empty()) entered.emplace_back(input.MaxName(), input.MaxValue);
    }
  }
  return entered;
}

int TFilterPanel::SetInputs(const std::vector<std::pair<std::string, std::string>>& inputs) {
  // Reset and the "All" source run first, so every input left out of `inputs` ends at its default.
  // The return value counts the pairs that SetInput accepted.
  Reset();
  FSource = "All";
  int taken = 0;
  for (const auto& [name, value] : inputs)
    if (SetInput(name, value)) ++taken;
  return taken;
}

}  // namespace vintrel
