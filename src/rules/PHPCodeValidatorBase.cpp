/*
 * Runs the shared parts of every code check: it looks up a rule's value and whether the rule is in
 * use, walks a snapshot table row by row, and writes findings into the result table. A step calls
 * ScanStep or ScanTable, which reset the table's order, apply the filter, raise the start event
 * and then call the step's row callback for each non-vendor row, raising progress events along the
 * way. The callback writes findings through AddResult and can visit related rows with
 * ForEachRowWithValue. FRuleNumber, FActiveDataSet, FMinValue and FStepValue carry the progress
 * state from a step's start event into its progress events.
 */
#include "rules/PHPCodeValidatorBase.h"

#include <cmath>

#include "snapshot/CodeDbData.h"
#include "util/RecordTable.h"

namespace vintrel {

namespace {

/// Fields of the result table a code check fills, in the order of FResultField.
constexpr const char* kResultFieldNames[] = {
    "file_id", "file_name", "file_exists", "file_status", "group_name", "rule_name",
    "msg",     "node_data", "line_nr",     "char_nr",     "is_ignored",
};
// These indices serve both kResultFieldNames and FResultField, so the enum and the name list must
// keep the same order. rfCount is 11, which is the size of FResultField.
enum {
  rfFileId,
  rfFileName,
  rfFileExists,
  rfFileStatus,
  rfGroupName,
  rfRuleName,
  rfMsg,
  rfNodeData,
  rfLineNr,
  rfCharNr,
  rfIsIgnored,
  rfCount
};

}  // namespace

void NaturalOrder(TRecordTable& dataSet) {
  if (!dataSet.IndexName().empty()) dataSet.SetIndexName("");
  if (!dataSet.IndexFieldNames().empty()) dataSet.SetIndexFieldNames("");
}

std::string QuotedStr(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') quoted += '\'';
    quoted += c;
  }
  return quoted + "'";
}

TPHPCodeValidatorBase::TPHPCodeValidatorBase(TCodeDbData& codeData, TRecordTable& dataSetValidationResult,
                                             TRecordTable& dataSetValidationRule)
    : FCodeData(codeData),
      FDataSetValidationResult(dataSetValidationResult),
      FDataSetValidationRule(dataSetValidationRule) {
  // Each result field is looked up by name once, here, so AddResult writes through pointers and
  // does no name look-up per finding. The result table must have all eleven fields.
  for (int i = 0; i < rfCount; ++i) FResultField[i] = &FDataSetValidationResult.FieldByName(kResultFieldNames[i]);
}

// With a group, the compound index finds the exact group and rule. Without one, the "name" index
// finds the first row with that rule name in any group. Either way, the rule table's active index
// stays changed afterwards. A rule with no row gives 0, which GetValueAsBoolean reads as false.
int TPHPCodeValidatorBase::GetValue(const std::string& groupName, const std::string& ruleName) {
  TRecordTable& rules = FDataSetValidationRule;
  bool found;
  if (!groupName.empty()) {
    rules.SetIndexName("group_name__name");
    found = rules.FindKey({groupName, ruleName});
  } else {
    rules.SetIndexName("name");
    found = rules.FindKey({ruleName});
  }
  return found ? rules.FieldByName("value").AsInteger() : 0;
}

bool TPHPCodeValidatorBase::RuleNotUsed(const std::string& groupName, const std::string& ruleName) {
  const TCodeRule* rule = FCodeRuleSpec.GetRule(groupName, ruleName);
  if (rule == nullptr)
    throw EPHPCodeValidatorError("GroupName " + groupName + " and Rulename " + ruleName + " not found");
  // Integer-range rules always count as used, so their steps always run.
  if (rule->ValueType == CTIntRange) return false;
  TRecordTable& rules = FDataSetValidationRule;
  // For rule "block_traits" in group "trait", the filter reads: name='block_traits' and value >= 1
  // and group_name= 'trait'. With no group, a row in any group with a value of 1 or more keeps the
  // rule in use.
  std::string filter = "name=" + QuotedStr(ruleName) + " and value >= 1";
  if (!groupName.empty()) filter += " and group_name= " + QuotedStr(groupName);
  rules.SetFiltered(false);
  rules.SetFilter(filter);
  rules.SetFiltered(true);
  const int count = rules.RecordCount();
  // Switching the filter off again leaves every row visible to the next GetValue look-up.
  rules.SetFiltered(false);
  return count == 0;
}

void TPHPCodeValidatorBase::AddResult(const std::string& groupName, const std::string& ruleName, TRecordTable& dataSet,
                                      const std::string& msg) {
  std::int64_t fileId = 0;
  std::string fileName;
  std::int64_t lineNr = 0;
  std::int64_t charNr = 0;
  if (dataSet.Name() == "DataSetFile") {
    fileName = dataSet.FieldByName("name").AsString();
    fileId = dataSet.FieldByName("id").AsInteger();
    lineNr = 1;
    if (ruleName == "block_close_tag") {
      lineNr = dataSet.FieldByName("close_tag_line_nr").AsInteger();
      charNr = dataSet.FieldByName("close_tag_char_nr").AsInteger();
    } else if (ruleName == "not_analysed" && dataSet.FieldByName("error_line_nr").AsInteger() > 0) {
      lineNr = dataSet.FieldByName("error_line_nr").AsInteger();
      charNr = dataSet.FieldByName("error_char_nr").AsInteger();
    }
  } else {
    fileId = dataSet.FieldByName("file_id").AsInteger();
    // Other tables carry only a file id. Each distinct id costs one GetFileName call, and later
    // findings for that file reuse the cached name.
    auto known = FFileNames.find(fileId);
    if (known == FFileNames.end()) known = FFileNames.emplace(fileId, FCodeData.GetFileName(fileId)).first;
    fileName = known->second;
    lineNr = dataSet.FieldByName("line_nr").AsInteger();
    charNr = dataSet.FieldByName("char_nr").AsInteger();
  }
  TRecordTable& result = FDataSetValidationResult;
  // Every field is set between Append and Post. The fixed values give each new finding the status
  // "ok" and mark it as not ignored.
  result.Append();
  FResultField[rfFileId]->SetAsInteger(fileId);
  FResultField[rfFileName]->SetAsString(fileName);
  FResultField[rfFileExists]->SetAsBoolean(false);
  FResultField[rfFileStatus]->SetAsString("ok");
  FResultField[rfGroupName]->SetAsString(groupName);
  FResultField[rfRuleName]->SetAsString(ruleName);
  FResultField[rfMsg]->SetAsString(msg);
  FResultField[rfNodeData]->SetAsString("");
  FResultField[rfLineNr]->SetAsInteger(lineNr);
  FResultField[rfCharNr]->SetAsInteger(charNr);
  FResultField[rfIsIgnored]->SetAsBoolean(false);
  result.Post();
}

bool TPHPCodeValidatorBase::HasToValidate(TRecordTable& dataSet) {
  return !dataSet.FieldByName("is_vendor").AsBoolean();
}

TDataSetBase* TPHPCodeValidatorBase::GetDataSet(const std::string& groupName) {
  static const std::pair<const char*, const char*> kTables[] = {
      {"class", "DataSetClass"},
      {"interface", "DataSetInterface"},
      {"trait", "DataSetTrait"},
      {"method", "DataSetMethod"},
      {"function_argument", "DataSetArgument"},
      {"property", "DataSetProperty"},
      {"var", "DataSetVarUsage"},
      {"object_create", "DataSetObjectCreate"},
      {"enum", "DataSetEnum"},
      {"constant", "DataSetConst"},
      {"namespace", "DataSetNameSpace"},
      {"namespace_usage", "DataSetNameSpaceUsage"},
  };
  // This is a linear search of twelve groups. A group not listed here, such as "if_statement",
  // gives nullptr.
  for (const auto& [group, table] : kTables)
    if (groupName == group) return &FCodeData.GetDataSet(table);
  return nullptr;
}

void TPHPCodeValidatorBase::RaiseOnStartValidationEvent(const std::string& groupName, const std::string& ruleName,
                                                        TRecordTable* dataSet) {
  FActiveDataSet = dataSet;
  FMinValue = 0;
  const int recordCount = dataSet ? dataSet->RecordCount() : 0;
  if (dataSet) {
    // Rounded to the nearest whole number, halves to even.
    FStepValue = static_cast<int>(std::nearbyint(static_cast<double>(recordCount) / 200.0));
    // Up to 100 rows round to 0 (100 / 200 = 0.5, which rounds to even), so the step of 1 then
    // reports every row. For example, 1000 rows give a step of 5 and 500 rows give 2.
    if (FStepValue < 1) FStepValue = 1;
  }
  // Skipped steps are counted too, because SkipStep also comes through here.
  ++FRuleNumber;
  if (FOnStartValidationEvent) FOnStartValidationEvent(groupName, ruleName, recordCount, FRuleNumber);
}

void TPHPCodeValidatorBase::RaiseOnProgressValidationEvent() {
  if (!FActiveDataSet) return;
  const int recNo = FActiveDataSet->RecNo();
  // With a step of 5, record 1 fires and moves the threshold to 5. Records 2 to 5 stay quiet, and
  // record 6 fires and moves it to 10, giving about one event per five rows.
  if (recNo > FMinValue) {
    FMinValue += FStepValue;
    if (FOnProgressValidationEvent) FOnProgressValidationEvent(recNo);
  }
}

void TPHPCodeValidatorBase::ScanStep(const std::string& groupName, const std::string& ruleName, TDataSetBase& dataSet,
                                     std::string_view filter, const std::function<void()>& onRow) {
  if (RuleNotUsed(groupName, ruleName)) {
    SkipStep(groupName, ruleName);
    return;
  }
  ScanTable(groupName, ruleName, dataSet, filter, onRow);
}

void TPHPCodeValidatorBase::ScanTable(const std::string& groupName, const std::string& ruleName, TDataSetBase& dataSet,
                                      std::string_view filter, const std::function<void()>& onRow) {
  // Rows in their natural order, whatever order an earlier look-up left behind.
  NaturalOrder(dataSet);
  // The filter is applied before First and before the start event, so the count in the event is
  // the number of filtered rows.
  FCodeData.Filter(dataSet, filter);
  dataSet.First();
  RaiseOnStartValidationEvent(groupName, ruleName, &dataSet);
  TField& isVendor = dataSet.FieldByName("is_vendor");
  while (!dataSet.Eof()) {
    // Progress is raised before the vendor test, so vendor rows still advance it.
    RaiseOnProgressValidationEvent();
    if (!isVendor.AsBoolean()) onRow();
    // Next continues from wherever the cursor stands, so onRow must not move this table's cursor.
    dataSet.Next();
  }
}

void TPHPCodeValidatorBase::ForEachRowWithValue(TDataSetBase& dataSet, const std::string& field, std::int64_t value,
                                                const std::function<void()>& onRow) {
  // The filter is cleared and the index changed on the table itself. A later ScanTable over the
  // same table undoes the index change through NaturalOrder.
  if (dataSet.Filtered()) FCodeData.Filter(dataSet, "");
  if (dataSet.IndexFieldNames() != field) dataSet.SetIndexFieldNames(field);
  if (!dataSet.FindKey({value})) return;
  TField& key = dataSet.FieldByName(field);
  // The index keeps equal values together, so the loop stops at the first row whose value differs
  // from the run that FindKey reached.
  while (!dataSet.Eof() && key.AsInteger() == value) {
    onRow();
    dataSet.Next();
  }
}

}  // namespace vintrel
