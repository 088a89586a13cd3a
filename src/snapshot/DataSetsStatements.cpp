// Column lists of the function and method tables, of the statement tables of function
// bodies and of the stored validation results. `function` and `method` share their first
// thirteen and their last thirty columns; the method block in between and the closing
// `is_anonymous` of `function` are their own.
#include "snapshot/DataSets.h"

namespace vintrel {

// Columns are added in array order (AddFieldSpecs), so an entry's index here is its column index
// in the table: nr is 0 and is_anonymous, the last, is 43. Size counts characters only for
// ftString and is 0 for every other type; name_case keeps at most one character.
TFieldSpecList FunctionFields() {
  static constexpr TFieldSpec kFields[] = {
      {"nr", ftInteger, 0},
      {"file_id", ftInteger, 0},
      {"name", ftString, 255},
      {"name_case", ftString, 1},
      {"name_word_count", ftInteger, 0},
      {"is_vendor", ftBoolean, 0},
      {"is_get", ftBoolean, 0},
      {"is_set", ftBoolean, 0},
      {"namespace", ftString, 255},
      {"has_description", ftBoolean, 0},
      {"description", ftString, 255},
      {"line_nr", ftInteger, 0},
      {"char_nr", ftInteger, 0},
      {"doc_comment_result_type_namespace", ftString, 255},
      {"doc_comment_result_type", ftString, 255},
      {"doc_comment_result_type_is_scalar", ftBoolean, 0},
      {"result_type_namespace", ftString, 255},
      {"result_type", ftString, 255},
      {"result_type_is_scalar", ftBoolean, 0},
      {"is_anonymous_result_type", ftBoolean, 0},
      {"line_count", ftInteger, 0},
      {"token_count", ftInteger, 0},
      {"logic_token_count", ftInteger, 0},
      {"structure_logic_factor", ftFloat, 0},
      {"control_flow_statement_condition_count", ftInteger, 0},
      {"token_surface", ftInteger, 0},
      {"total_open_brackets", ftInteger, 0},
      {"max_open_brackets", ftInteger, 0},
      {"bracket_block_count", ftInteger, 0},
      {"max_block_bracket_token_count", ftInteger, 0},
      {"if_count", ftInteger, 0},
      {"foreach_count", ftInteger, 0},
      {"while_count", ftInteger, 0},
      {"switch_count", ftInteger, 0},
      {"for_count", ftInteger, 0},
      {"argument_count", ftInteger, 0},
      {"has_anonymous_type_argument", ftBoolean, 0},
      {"has_anonymous_return_type", ftBoolean, 0},
      {"var_count", ftInteger, 0},
      {"object_create_count", ftInteger, 0},
      {"doc_comment_param_count", ftInteger, 0},
      {"return_statement_count", ftInteger, 0},
      {"complexity", ftInteger, 0},
      {"is_anonymous", ftBoolean, 0},
  };
  // kFields is a static constexpr array, so the returned span points at storage that outlives the
  // call, every call views the same 44 entries, and no list is built at run time.
  return kFields;
}

// Same column names and types as FunctionFields up to char_nr, and again from
// doc_comment_result_type_namespace to complexity. Because the eight method columns lie between,
// that shared tail starts at index 21 here but at 13 there. A column added to the shared part must
// therefore be inserted into both arrays, at its own place in each.
TFieldSpecList MethodFields() {
  // access keeps up to 100 characters here, against 10 for access in ConstFields and
  // PropertyFields; object_type keeps one.
  static constexpr TFieldSpec kFields[] = {
      {"nr", ftInteger, 0},
      {"file_id", ftInteger, 0},
      {"name", ftString, 255},
      {"name_case", ftString, 1},
      {"name_word_count", ftInteger, 0},
      {"is_vendor", ftBoolean, 0},
      {"is_get", ftBoolean, 0},
      {"is_set", ftBoolean, 0},
      {"namespace", ftString, 255},
      {"has_description", ftBoolean, 0},
      {"description", ftString, 255},
      {"line_nr", ftInteger, 0},
      {"char_nr", ftInteger, 0},
      {"object_type", ftString, 1},
      {"object_name", ftString, 255},
      {"is_abstract", ftBoolean, 0},
      {"is_static", ftBoolean, 0},
      {"is_final", ftBoolean, 0},
      {"is_magic", ftBoolean, 0},
      {"access", ftString, 100},
      {"has_access_modifier", ftBoolean, 0},
      {"doc_comment_result_type_namespace", ftString, 255},
      {"doc_comment_result_type", ftString, 255},
      {"doc_comment_result_type_is_scalar", ftBoolean, 0},
      {"result_type_namespace", ftString, 255},
      {"result_type", ftString, 255},
      {"result_type_is_scalar", ftBoolean, 0},
      {"is_anonymous_result_type", ftBoolean, 0},
      {"line_count", ftInteger, 0},
      {"token_count", ftInteger, 0},
      {"logic_token_count", ftInteger, 0},
      {"structure_logic_factor", ftFloat, 0},
      {"control_flow_statement_condition_count", ftInteger, 0},
      {"token_surface", ftInteger, 0},
      {"total_open_brackets", ftInteger, 0},
      {"max_open_brackets", ftInteger, 0},
      {"bracket_block_count", ftInteger, 0},
      {"max_block_bracket_token_count", ftInteger, 0},
      {"if_count", ftInteger, 0},
      {"foreach_count", ftInteger, 0},
      {"while_count", ftInteger, 0},
      {"switch_count", ftInteger, 0},
      {"for_count", ftInteger, 0},
      {"argument_count", ftInteger, 0},
      {"has_anonymous_type_argument", ftBoolean, 0},
      {"has_anonymous_return_type", ftBoolean, 0},
      {"var_count", ftInteger, 0},
      {"object_create_count", ftInteger, 0},
      {"doc_comment_param_count", ftInteger, 0},
      {"return_statement_count", ftInteger, 0},
      {"complexity", ftInteger, 0},
  };
  // 51 entries: 13 shared, 8 of the method block and 30 shared; this list has no is_anonymous
  // column.
  return kFields;
}

// Three type groups follow one another: doc comment, declaration and default value, each with a
// namespace and a type column. Only the first two groups have an _is_scalar flag, and the default
// group adds the default value itself.
TFieldSpecList ArgumentFields() {
  static constexpr TFieldSpec kFields[] = {
      {"name", ftString, 255},
      {"name_case", ftString, 1},
      {"name_word_count", ftInteger, 0},
      {"is_vendor", ftBoolean, 0},
      {"namespace", ftString, 255},
      {"file_id", ftInteger, 0},
      {"line_nr", ftInteger, 0},
      {"char_nr", ftInteger, 0},
      {"object_type", ftString, 1},
      {"object_name", ftString, 255},
      {"function_name", ftString, 255},
      {"function_nr", ftInteger, 0},
      {"is_scalar", ftBoolean, 0},
      {"is_internal", ftBoolean, 0},
      {"doc_comment_type_namespace", ftString, 255},
      {"doc_comment_type", ftString, 255},
      {"doc_comment_type_is_scalar", ftBoolean, 0},
      {"type_namespace", ftString, 255},
      {"type", ftString, 255},
      {"type_is_scalar", ftBoolean, 0},
      {"default_type_namespace", ftString, 255},
      {"default_type", ftString, 255},
      {"default", ftString, 255},
      {"is_anonymous_type", ftBoolean, 0},
      {"is_promoted_property", ftBoolean, 0},
      {"is_readonly_property", ftBoolean, 0},
  };
  return kFields;
}

// Entries are laid out three per source line, and column order runs left to right, then down:
// file_id is 0, name 8 and description 12.
TFieldSpecList DocCommentParamFields() {
  static constexpr TFieldSpec kFields[] = {
      {"file_id", ftInteger, 0},        {"line_nr", ftInteger, 0},     {"char_nr", ftInteger, 0},
      {"namespace", ftString, 255},     {"object_type", ftString, 1},  {"object_name", ftString, 255},
      {"function_name", ftString, 255}, {"function_nr", ftInteger, 0}, {"name", ftString, 255},
      {"is_vendor", ftBoolean, 0},      {"type", ftString, 255},       {"has_description", ftBoolean, 0},
      {"description", ftString, 255},
  };
  return kFields;
}

// Seven columns, none of them a position or function_nr. VarUsageFields repeats name, name_case,
// name_word_count, is_vendor, is_global and array_dimensions, and adds function_nr, file_id,
// line_nr and char_nr.
TFieldSpecList VarFields() {
  static constexpr TFieldSpec kFields[] = {
      {"name", ftString, 255},       {"name_case", ftString, 1},  {"name_word_count", ftInteger, 0},
      {"is_vendor", ftBoolean, 0},   {"is_global", ftBoolean, 0}, {"array_dimensions", ftInteger, 0},
      {"usage_count", ftInteger, 0},
  };
  return kFields;
}

// The columns shared with VarFields come in a different order (is_global is 2 here, 4 there), so
// copying values between the two lists must go by column name, not by position.
TFieldSpecList VarUsageFields() {
  static constexpr TFieldSpec kFields[] = {
      {"name", ftString, 255},
      {"is_vendor", ftBoolean, 0},
      {"is_global", ftBoolean, 0},
      {"function_nr", ftInteger, 0},
      {"name_case", ftString, 1},
      {"name_word_count", ftInteger, 0},
      {"array_dimensions", ftInteger, 0},
      {"file_id", ftInteger, 0},
      {"line_nr", ftInteger, 0},
      {"char_nr", ftInteger, 0},
  };
  return kFields;
}

// type keeps at most 8 characters and value at most 255; there are 12 entries.
TFieldSpecList StringFields() {
  static constexpr TFieldSpec kFields[] = {
      {"value", ftString, 255},        {"function_nr", ftInteger, 0},    {"type", ftString, 8},
      {"is_multi_line", ftBoolean, 0}, {"file_id", ftInteger, 0},        {"line_nr", ftInteger, 0},
      {"char_nr", ftInteger, 0},       {"length", ftInteger, 0},         {"object_type", ftString, 1},
      {"object_name", ftString, 255},  {"function_name", ftString, 255}, {"is_vendor", ftBoolean, 0},
  };
  return kFields;
}

// The columns of StringFields without type and is_multi_line, in the same relative order: 10
// entries against 12.
TFieldSpecList CommentFields() {
  static constexpr TFieldSpec kFields[] = {
      {"value", ftString, 255},     {"function_nr", ftInteger, 0},  {"file_id", ftInteger, 0},
      {"line_nr", ftInteger, 0},    {"char_nr", ftInteger, 0},      {"length", ftInteger, 0},
      {"object_type", ftString, 1}, {"object_name", ftString, 255}, {"function_name", ftString, 255},
      {"is_vendor", ftBoolean, 0},
  };
  return kFields;
}

// Two namespace columns: create_object_namespace goes with create_object_class_name at index 2,
// and namespace stands alone at index 6.
TFieldSpecList ObjectCreateFields() {
  static constexpr TFieldSpec kFields[] = {
      {"create_object_class_name", ftString, 255},
      {"function_nr", ftInteger, 0},
      {"create_object_namespace", ftString, 255},
      {"file_id", ftInteger, 0},
      {"line_nr", ftInteger, 0},
      {"char_nr", ftInteger, 0},
      {"namespace", ftString, 255},
      {"object_type", ftString, 1},
      {"object_name", ftString, 255},
      {"function_name", ftString, 255},
      {"var_name", ftString, 255},
      {"is_var", ftBoolean, 0},
      {"is_internal", ftBoolean, 0},
      {"is_vendor", ftBoolean, 0},
      {"has_parentheses", ftBoolean, 0},
      {"code", ftString, 255},
  };
  return kFields;
}

// IfConditionFields and LoopConditionFields share code, count, has_assign,
// has_numerical_expression, has_string_expression, has_brackets and complexity.
// TernaryOperatorFields has the first five of these but neither has_brackets nor complexity.
TFieldSpecList IfConditionFields() {
  static constexpr TFieldSpec kFields[] = {
      {"code", ftString, 255},
      {"function_nr", ftInteger, 0},
      {"file_id", ftInteger, 0},
      {"line_nr", ftInteger, 0},
      {"char_nr", ftInteger, 0},
      {"count", ftInteger, 0},
      {"has_assign", ftBoolean, 0},
      {"has_numerical_expression", ftBoolean, 0},
      {"has_string_expression", ftBoolean, 0},
      {"has_brackets", ftBoolean, 0},
      {"complexity", ftInteger, 0},
      {"object_type", ftString, 1},
      {"object_name", ftString, 255},
      {"function_name", ftString, 255},
      {"is_vendor", ftBoolean, 0},
  };
  return kFields;
}

// 13 entries; function_name is column 0 here but column 13 in IfConditionFields.
TFieldSpecList TernaryOperatorFields() {
  static constexpr TFieldSpec kFields[] = {
      {"function_name", ftString, 255},
      {"function_nr", ftInteger, 0},
      {"file_id", ftInteger, 0},
      {"line_nr", ftInteger, 0},
      {"char_nr", ftInteger, 0},
      {"code", ftString, 255},
      {"count", ftInteger, 0},
      {"has_assign", ftBoolean, 0},
      {"has_numerical_expression", ftBoolean, 0},
      {"has_string_expression", ftBoolean, 0},
      {"object_type", ftString, 1},
      {"object_name", ftString, 255},
      {"is_vendor", ftBoolean, 0},
  };
  return kFields;
}

// Two entries per source line, read left to right, then down: function_name 0, function_nr 1,
// line_content 5, is_debug_statement 13.
TFieldSpecList FunctionCallFields() {
  static constexpr TFieldSpec kFields[] = {
      {"function_name", ftString, 255},    {"function_nr", ftInteger, 0},
      {"file_id", ftInteger, 0},           {"line_nr", ftInteger, 0},
      {"char_nr", ftInteger, 0},           {"line_content", ftString, 255},
      {"object_type", ftString, 1},        {"object_name", ftString, 255},
      {"is_reg_exp", ftBoolean, 0},        {"is_internal", ftBoolean, 0},
      {"is_vendor", ftBoolean, 0},         {"has_anonymous_function", ftBoolean, 0},
      {"has_function_call", ftBoolean, 0}, {"is_debug_statement", ftBoolean, 0},
  };
  return kFields;
}

// The first eight columns match FunctionCallFields in name and position. From index 8 the two
// lists differ (is_static here, is_reg_exp there); only is_vendor, has_anonymous_function and
// has_function_call appear in both tails.
TFieldSpecList MethodCallFields() {
  static constexpr TFieldSpec kFields[] = {
      {"function_name", ftString, 255},
      {"function_nr", ftInteger, 0},
      {"file_id", ftInteger, 0},
      {"line_nr", ftInteger, 0},
      {"char_nr", ftInteger, 0},
      {"line_content", ftString, 255},
      {"object_type", ftString, 1},
      {"object_name", ftString, 255},
      {"is_static", ftBoolean, 0},
      {"is_chained", ftBoolean, 0},
      {"has_null_save_operator", ftBoolean, 0},
      {"is_vendor", ftBoolean, 0},
      {"has_anonymous_function", ftBoolean, 0},
      {"is_intern_call", ftBoolean, 0},
      {"has_function_call", ftBoolean, 0},
  };
  return kFields;
}

// error_handling_type keeps at most 14 characters. function_nr is the last column here (index 9),
// whereas it is column 1 of StringFields and CommentFields.
TFieldSpecList ErrorHandlingFields() {
  static constexpr TFieldSpec kFields[] = {
      {"error_handling_type", ftString, 14},
      {"file_id", ftInteger, 0},
      {"line_nr", ftInteger, 0},
      {"char_nr", ftInteger, 0},
      {"is_vendor", ftBoolean, 0},
      {"code", ftString, 255},
      {"object_type", ftString, 1},
      {"object_name", ftString, 255},
      {"function_name", ftString, 255},
      {"function_nr", ftInteger, 0},
  };
  return kFields;
}

// return_type keeps at most 15 characters and var_name 100, while var_name in ObjectCreateFields
// keeps 255.
TFieldSpecList ReturnStatementFields() {
  static constexpr TFieldSpec kFields[] = {
      {"var_name", ftString, 100},
      {"is_vendor", ftBoolean, 0},
      {"code", ftString, 255},
      {"return_type", ftString, 15},
      {"has_assign", ftBoolean, 0},
      {"has_numerical_expression", ftBoolean, 0},
      {"has_string_expression", ftBoolean, 0},
      {"has_object_create", ftBoolean, 0},
      {"has_anonymous_function", ftBoolean, 0},
      {"has_function_call", ftBoolean, 0},
      {"has_method_call", ftBoolean, 0},
      {"object_type", ftString, 1},
      {"object_name", ftString, 255},
      {"function_name", ftString, 255},
      {"function_nr", ftInteger, 0},
      {"file_id", ftInteger, 0},
      {"line_nr", ftInteger, 0},
      {"char_nr", ftInteger, 0},
  };
  return kFields;
}

// loop_type keeps at most 8 characters; function_nr, has_brackets and is_vendor close the list at
// 13, 14 and 15.
TFieldSpecList LoopConditionFields() {
  static constexpr TFieldSpec kFields[] = {
      {"loop_type", ftString, 8},
      {"file_id", ftInteger, 0},
      {"line_nr", ftInteger, 0},
      {"char_nr", ftInteger, 0},
      {"object_type", ftString, 1},
      {"object_name", ftString, 255},
      {"function_name", ftString, 255},
      {"code", ftString, 255},
      {"count", ftInteger, 0},
      {"has_assign", ftBoolean, 0},
      {"has_numerical_expression", ftBoolean, 0},
      {"has_string_expression", ftBoolean, 0},
      {"complexity", ftInteger, 0},
      {"function_nr", ftInteger, 0},
      {"has_brackets", ftBoolean, 0},
      {"is_vendor", ftBoolean, 0},
  };
  return kFields;
}

// node_data is the only ftMemo column of these lists and so carries Size 0, like the non-string
// columns. id is a plain ftInteger here rather than the ftAutoInc of the type lists, and node_type
// keeps up to 12 characters.
TFieldSpecList ValidationResultFields() {
  static constexpr TFieldSpec kFields[] = {
      {"id", ftInteger, 0},          {"file_id", ftInteger, 0},    {"dir_name", ftString, 255},
      {"file_name", ftString, 255},  {"name", ftString, 255},      {"error_msg", ftString, 255},
      {"group_name", ftString, 255}, {"rule_name", ftString, 255}, {"msg", ftString, 255},
      {"node_data", ftMemo, 0},      {"line_nr", ftInteger, 0},    {"char_nr", ftInteger, 0},
      {"is_ignored", ftBoolean, 0},  {"node_id", ftInteger, 0},    {"node_def_id", ftInteger, 0},
      {"node_type", ftString, 12},
  };
  return kFields;
}

}  // namespace vintrel
