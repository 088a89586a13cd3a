#pragma once
// The two tables the code-rule subsystem shares: the rule table (the project's chosen value
// per rule) and the result table (the findings of a validation run).
#include "snapshot/DataSets.h"

namespace vintrel {

/// Rule table: `group_name`, `name`, `value`; indexes "name" and "group_name__name".
class TDataSetValidationRule : public TDataSetBase {
 public:
  TDataSetValidationRule();
};

/// Result table "DataSetValidationResult": one row per finding of a code check or of the node
/// structure validation. Indexes "group_name", "file_name__group_name__rule_name__line_nr__char_nr"
/// and "group_name__rule_name" (the active one).
class TDataSetValidationResult : public TDataSetBase {
 public:
  TDataSetValidationResult();
};

}  // namespace vintrel
