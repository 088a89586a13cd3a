/*
 * Builds the two shared tables in the same order: declare the fields, create the data set, then
 * add the indexes. Field definitions must exist before CreateDataSet, and indexes are added only
 * after it.
 */
#include "rules/ValidationDataSets.h"

namespace vintrel {

TDataSetValidationRule::TDataSetValidationRule() : TDataSetBase("DataSetValidationRule") {
  FieldDefs().Add("group_name", ftString, 255);
  FieldDefs().Add("name", ftString, 255);
  FieldDefs().Add("value", ftInteger);
  CreateDataSet();
  AddIndex("name", "name");
  // Rows sort by group first and by name within a group, beside the plain "name" index above.
  AddIndex("group_name__name", "group_name;name");
}

TDataSetValidationResult::TDataSetValidationResult() : TDataSetBase("DataSetValidationResult") {
  // Fields are declared from this table in one call; the third value is a string field's length,
  // zero for the other types.
  static constexpr TFieldSpec kFields[] = {
      {"id", ftInteger, 0},          {"file_id", ftInteger, 0},     {"file_name", ftString, 255},
      {"file_exists", ftBoolean, 0}, {"file_status", ftString, 9},  {"dir_name", ftString, 255},
      {"name", ftString, 255},       {"error_msg", ftString, 255},  {"group_name", ftString, 255},
      {"rule_name", ftString, 255},  {"msg", ftString, 255},        {"node_data", ftMemo, 0},
      {"line_nr", ftInteger, 0},     {"char_nr", ftInteger, 0},     {"is_ignored", ftBoolean, 0},
      {"node_id", ftInteger, 0},     {"node_def_id", ftInteger, 0}, {"node_type", ftString, 12},
  };
  AddFieldSpecs(FieldDefs(), kFields);
  CreateDataSet();
  AddIndex("group_name", "group_name");
  AddIndex("file_name__group_name__rule_name__line_nr__char_nr", "file_name;group_name;rule_name;line_nr;char_nr");
  AddIndex("group_name__rule_name", "group_name;rule_name");
  // The index set last becomes the active order, so rows read grouped by group and rule until a
  // caller changes it.
  SetIndexName("group_name__rule_name");
}

}  // namespace vintrel
