// Column lists of the type tables (constants, enums, classes, interfaces, traits, properties)
// and of the links between types.
#include "snapshot/DataSets.h"

namespace vintrel {

// Const rows have no id column; function_nr comes first, name keeps up to 100 characters and
// access up to 10.
TFieldSpecList ConstFields() {
  static constexpr TFieldSpec kFields[] = {
      {"function_nr", ftInteger, 0},     {"name", ftString, 100},        {"name_case", ftString, 1},
      {"name_word_count", ftInteger, 0}, {"is_vendor", ftBoolean, 0},    {"file_id", ftInteger, 0},
      {"line_nr", ftInteger, 0},         {"char_nr", ftInteger, 0},      {"value", ftString, 255},
      {"access", ftString, 10},          {"is_magic", ftBoolean, 0},     {"has_access_modifier", ftBoolean, 0},
      {"object_type", ftString, 1},      {"object_name", ftString, 255},
  };
  return kFields;
}

// Like ClassFields, InterfaceFields and TraitFields, this list opens with id as ftAutoInc and
// closes with dependency_done, dependency_count and related_dependency_count. TDpcCountCalculator
// writes dependency_count by matching a row's namespace and name, so all three columns must stay
// in each of the four lists. enum_type keeps up to 6 characters.
TFieldSpecList EnumFields() {
  static constexpr TFieldSpec kFields[] = {
      {"id", ftAutoInc, 0},
      {"name", ftString, 100},
      {"name_case", ftString, 1},
      {"name_word_count", ftInteger, 0},
      {"name_has_postfix", ftBoolean, 0},
      {"is_vendor", ftBoolean, 0},
      {"namespace", ftString, 255},
      {"file_id", ftInteger, 0},
      {"line_nr", ftInteger, 0},
      {"char_nr", ftInteger, 0},
      {"has_description", ftBoolean, 0},
      {"description", ftString, 255},
      {"is_backed", ftBoolean, 0},
      {"enum_type", ftString, 6},
      {"interface_count", ftInteger, 0},
      {"trait_count", ftInteger, 0},
      {"value_count", ftInteger, 0},
      {"method_count", ftInteger, 0},
      {"line_count", ftInteger, 0},
      {"token_count", ftInteger, 0},
      {"logic_token_count", ftInteger, 0},
      {"structure_logic_factor", ftFloat, 0},
      {"control_flow_statement_condition_count", ftInteger, 0},
      {"token_surface", ftInteger, 0},
      {"dependency_done", ftBoolean, 0},
      {"dependency_count", ftInteger, 0},
      {"related_dependency_count", ftInteger, 0},
  };
  return kFields;
}

// name keeps up to 255 characters here and in TraitFields, but 100 in EnumFields and
// InterfaceFields. With 47 entries this is the longest type list, and the only one with property
// counts per access level and with is_abstract, is_final and is_readonly.
TFieldSpecList ClassFields() {
  static constexpr TFieldSpec kFields[] = {
      {"id", ftAutoInc, 0},
      {"file_id", ftInteger, 0},
      {"line_nr", ftInteger, 0},
      {"char_nr", ftInteger, 0},
      {"namespace", ftString, 255},
      {"has_description", ftBoolean, 0},
      {"description", ftString, 255},
      {"name", ftString, 255},
      {"name_case", ftString, 1},
      {"name_word_count", ftInteger, 0},
      {"is_vendor", ftBoolean, 0},
      {"extends_namespace", ftString, 255},
      {"extends_class_name", ftString, 255},
      {"parent_count", ftInteger, 0},
      {"property_count", ftInteger, 0},
      {"public_property_count", ftInteger, 0},
      {"protected_property_count", ftInteger, 0},
      {"private_property_count", ftInteger, 0},
      {"static_property_count", ftInteger, 0},
      {"method_count", ftInteger, 0},
      {"public_method_count", ftInteger, 0},
      {"protected_method_count", ftInteger, 0},
      {"private_method_count", ftInteger, 0},
      {"static_method_count", ftInteger, 0},
      {"interface_count", ftInteger, 0},
      {"trait_count", ftInteger, 0},
      {"line_count", ftInteger, 0},
      {"token_count", ftInteger, 0},
      {"logic_token_count", ftInteger, 0},
      {"structure_logic_factor", ftFloat, 0},
      {"control_flow_statement_condition_count", ftInteger, 0},
      {"token_surface", ftInteger, 0},
      {"total_open_brackets", ftInteger, 0},
      {"max_nesting_depth", ftInteger, 0},
      {"if_count", ftInteger, 0},
      {"foreach_count", ftInteger, 0},
      {"while_count", ftInteger, 0},
      {"switch_count", ftInteger, 0},
      {"for_count", ftInteger, 0},
      {"argument_count", ftInteger, 0},
      {"var_count", ftInteger, 0},
      {"is_abstract", ftBoolean, 0},
      {"is_final", ftBoolean, 0},
      {"is_readonly", ftBoolean, 0},
      {"dependency_done", ftBoolean, 0},
      {"dependency_count", ftInteger, 0},
      {"related_dependency_count", ftInteger, 0},
  };
  return kFields;
}

// The shortest of the four type lists, with 22 entries: it has line_count and token_count but none
// of the logic, bracket or statement counts of the others.
TFieldSpecList InterfaceFields() {
  static constexpr TFieldSpec kFields[] = {
      {"id", ftAutoInc, 0},
      {"file_id", ftInteger, 0},
      {"line_nr", ftInteger, 0},
      {"char_nr", ftInteger, 0},
      {"name", ftString, 100},
      {"name_case", ftString, 1},
      {"name_word_count", ftInteger, 0},
      {"name_has_postfix", ftBoolean, 0},
      {"is_vendor", ftBoolean, 0},
      {"namespace", ftString, 255},
      {"has_description", ftBoolean, 0},
      {"description", ftString, 255},
      {"extends_interface_count", ftInteger, 0},
      {"method_count", ftInteger, 0},
      {"public_method_count", ftInteger, 0},
      {"static_method_count", ftInteger, 0},
      {"line_count", ftInteger, 0},
      {"token_count", ftInteger, 0},
      {"argument_count", ftInteger, 0},
      {"dependency_done", ftBoolean, 0},
      {"dependency_count", ftInteger, 0},
      {"related_dependency_count", ftInteger, 0},
  };
  return kFields;
}

// The counts from logic_token_count to var_count are those of ClassFields except token_surface,
// which this list lacks; 34 entries.
TFieldSpecList TraitFields() {
  static constexpr TFieldSpec kFields[] = {
      {"id", ftAutoInc, 0},
      {"name", ftString, 255},
      {"name_case", ftString, 1},
      {"name_word_count", ftInteger, 0},
      {"name_has_postfix", ftBoolean, 0},
      {"is_vendor", ftBoolean, 0},
      {"file_id", ftInteger, 0},
      {"line_nr", ftInteger, 0},
      {"char_nr", ftInteger, 0},
      {"namespace", ftString, 255},
      {"has_description", ftBoolean, 0},
      {"description", ftString, 255},
      {"property_count", ftInteger, 0},
      {"method_count", ftInteger, 0},
      {"public_method_count", ftInteger, 0},
      {"static_method_count", ftInteger, 0},
      {"trait_count", ftInteger, 0},
      {"line_count", ftInteger, 0},
      {"token_count", ftInteger, 0},
      {"logic_token_count", ftInteger, 0},
      {"structure_logic_factor", ftFloat, 0},
      {"control_flow_statement_condition_count", ftInteger, 0},
      {"total_open_brackets", ftInteger, 0},
      {"max_nesting_depth", ftInteger, 0},
      {"if_count", ftInteger, 0},
      {"foreach_count", ftInteger, 0},
      {"while_count", ftInteger, 0},
      {"switch_count", ftInteger, 0},
      {"for_count", ftInteger, 0},
      {"argument_count", ftInteger, 0},
      {"var_count", ftInteger, 0},
      {"dependency_done", ftBoolean, 0},
      {"dependency_count", ftInteger, 0},
      {"related_dependency_count", ftInteger, 0},
  };
  return kFields;
}

// Like const rows, property rows have no id and carry object_type and object_name.
// doc_comment_type comes before doc_comment_type_namespace here, the reverse of ArgumentFields.
TFieldSpecList PropertyFields() {
  static constexpr TFieldSpec kFields[] = {
      {"name", ftString, 255},
      {"name_case", ftString, 1},
      {"name_word_count", ftInteger, 0},
      {"is_vendor", ftBoolean, 0},
      {"namespace", ftString, 255},
      {"has_description", ftBoolean, 0},
      {"description", ftString, 255},
      {"file_id", ftInteger, 0},
      {"line_nr", ftInteger, 0},
      {"char_nr", ftInteger, 0},
      {"object_type", ftString, 1},
      {"object_name", ftString, 255},
      {"is_static", ftBoolean, 0},
      {"is_readonly", ftBoolean, 0},
      {"type_namespace", ftString, 255},
      {"type", ftString, 255},
      {"type_is_scalar", ftBoolean, 0},
      {"doc_comment_type", ftString, 255},
      {"doc_comment_type_namespace", ftString, 255},
      {"doc_comment_type_is_scalar", ftBoolean, 0},
      {"default", ftString, 255},
      {"access", ftString, 10},
      {"has_access_modifier", ftBoolean, 0},
      {"is_var", ftBoolean, 0},
      {"is_anonymous_type", ftBoolean, 0},
      {"is_promoted", ftBoolean, 0},
  };
  return kFields;
}

// No id of its own. The interface is held as text in interface_name and interface_namespace, while
// class_id, enum_id and trait_id are integers named after the ftAutoInc id columns of those three
// lists.
TFieldSpecList InterfaceImplementFields() {
  static constexpr TFieldSpec kFields[] = {
      {"interface_name", ftString, 255},
      {"class_id", ftInteger, 0},
      {"enum_id", ftInteger, 0},
      {"trait_id", ftInteger, 0},
      {"interface_namespace", ftString, 255},
      {"is_vendor", ftBoolean, 0},
  };
  return kFields;
}

// interface_id is an integer, while the other interface is held as text in extend_interface_name
// and extend_interface_namespace.
TFieldSpecList InterfaceExtendFields() {
  static constexpr TFieldSpec kFields[] = {
      {"extend_interface_name", ftString, 255},
      {"interface_id", ftInteger, 0},
      {"extend_interface_namespace", ftString, 255},
  };
  return kFields;
}

// Unlike InterfaceImplementFields, these rows carry a position (file_id, line_nr, char_nr). The
// trait is held as text, and the other side is held in class_id, enum_id and trait_id, as in that
// list.
TFieldSpecList TraitUseFields() {
  static constexpr TFieldSpec kFields[] = {
      {"use_trait_name", ftString, 255},
      {"file_id", ftInteger, 0},
      {"line_nr", ftInteger, 0},
      {"char_nr", ftInteger, 0},
      {"use_trait_namespace", ftString, 255},
      {"class_id", ftInteger, 0},
      {"enum_id", ftInteger, 0},
      {"trait_id", ftInteger, 0},
  };
  return kFields;
}

}  // namespace vintrel
