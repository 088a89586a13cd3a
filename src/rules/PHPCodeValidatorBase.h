#pragma once
// The validation engine: runs the code checks over the record tables of a loaded snapshot and
// writes one row per finding into the result table. This base holds what every check uses:
// the value lookup, the rule-not-used test, result writing, the vendor skip, the table of a
// rule group, progress events and the row scan that every step follows.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

#include "rules/PHPCodeRuleData.h"

namespace vintrel {

class TCodeDbData;
class TDataSetBase;
class TField;
class TRecordTable;

/// A step asked about a rule the catalogue does not have.
class EPHPCodeValidatorError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TPHPCodeValidatorBase {
 public:
  /// The snapshot store, the result table and the rule table; none of them is owned.
  TPHPCodeValidatorBase(TCodeDbData& codeData, TRecordTable& dataSetValidationResult,
                        TRecordTable& dataSetValidationRule);
  virtual ~TPHPCodeValidatorBase() = default;

  /// Raised once when a run starts, with the number of steps it makes.
  std::function<void(int ruleCount)> FOnStartEvent;
  /// Raised once per step: its rule, the rows it scans (0 for a skipped step), its number.
  std::function<void(const std::string& groupName, const std::string& ruleName, int recordCount, int ruleNumber)>
      FOnStartValidationEvent;
  /// Raised while a step scans its table, about 200 times at most per step.
  std::function<void(int recNo)> FOnProgressValidationEvent;

  /// The rule table's value for the rule (by name alone without a group); 0 without a row.
  int GetValue(const std::string& groupName, const std::string& ruleName);
  int GetValueAsInteger(const std::string& groupName, const std::string& ruleName) {
    return GetValue(groupName, ruleName);
  }
  bool GetValueAsBoolean(const std::string& groupName, const std::string& ruleName) {
    return GetValue(groupName, ruleName) != 0;
  }
  /// False for integer rules; for the others true unless the rule table has a row of the rule
  /// with a value of at least 1. A rule the catalogue lacks raises EPHPCodeValidatorError.
  bool RuleNotUsed(const std::string& groupName, const std::string& ruleName);
  /// Writes one result at the current row of `dataSet`.
  void AddResult(const std::string& groupName, const std::string& ruleName, TRecordTable& dataSet,
                 const std::string& msg);
  /// True when the current row is not vendor code.
  bool HasToValidate(TRecordTable& dataSet);
  /// The snapshot table of a rule group; nullptr for a group without one.
  TDataSetBase* GetDataSet(const std::string& groupName);

  int RuleNumber() const { return FRuleNumber; }
  const TCodeRuleSpec& CodeRuleSpec() const { return FCodeRuleSpec; }

 protected:
  void RaiseOnStartValidationEvent(const std::string& groupName, const std::string& ruleName, TRecordTable* dataSet);
  void RaiseOnProgressValidationEvent();

  /// The skeleton of a step: the rule-not-used test (a rule not in use raises the start event
  /// with no table), the filter, the start event, then for each row a progress event, the
  /// vendor skip and `onRow`.
  void ScanStep(const std::string& groupName, const std::string& ruleName, TDataSetBase& dataSet,
                std::string_view filter, const std::function<void()>& onRow);
  /// The same without the rule-not-used test (integer rules and steps that test their own value).
  void ScanTable(const std::string& groupName, const std::string& ruleName, TDataSetBase& dataSet,
                 std::string_view filter, const std::function<void()>& onRow);
  /// A step that reports nothing: the start event with no table.
  void SkipStep(const std::string& groupName, const std::string& ruleName) {
    RaiseOnStartValidationEvent(groupName, ruleName, nullptr);
  }
  /// Calls `onRow` for every row of the table whose field `field` equals `value`, through an
  /// index on that field; the table's filter is switched off first.
  void ForEachRowWithValue(TDataSetBase& dataSet, const std::string& field, std::int64_t value,
                           const std::function<void()>& onRow);

  TCodeDbData& FCodeData;
  TRecordTable& FDataSetValidationResult;
  TRecordTable& FDataSetValidationRule;
  TCodeRuleSpec FCodeRuleSpec;
  int FRuleNumber = 0;
  TRecordTable* FActiveDataSet = nullptr;
  int FMinValue = 0;
  int FStepValue = 1;

 private:
  TField* FResultField[11] = {};
  /// File names by id, asked of the snapshot store once per file.
  std::unordered_map<std::int64_t, std::string> FFileNames;
};

/// Puts the table's rows in their natural order (no index active).
void NaturalOrder(TRecordTable& dataSet);

/// A text in single quotes with inner quotes doubled, for filter expressions.
std::string QuotedStr(std::string_view text);

}  // namespace vintrel
