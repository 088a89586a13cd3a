/*
 * Builds the fixed rule catalogue that the validator and editor look rules up in. The
 * TCodeRuleSpec constructor appends sets to FRuleSetList in catalogue order, and each set's
 * AddRule passes the rule to its TCodeRuleList. That list owns its rules through unique_ptr and
 * maps each name to its position. A lookup goes from set name (a linear search over the sets) to
 * rule name (the map), so GetRule returns nullptr when either part is unknown. Option-list rules
 * get their options as (value text, label) pairs after the rule is created, and every rule carries
 * an int32 default.
 */
#include "rules/PHPCodeRuleData.h"
#include "util/tavik_functions.h"

#include <cctype>

namespace vintrel {

// An empty label falls back to the value text, so Add("3", "") stores the pair ("3", "3"); options
// keep the order they were added in.
void TCodeRule::Add(const std::string& value, const std::string& text) {
  FValueList.emplace_back(value, text.empty() ? value : text);
}

// A linear scan in insertion order that stops at the first option whose value text matches
// exactly. The pointer it returns points into FValueList, so a later Add may invalidate it when
// the vector reallocates.
const std::string* TCodeRule::GetOptionText(std::string_view value) const {
  for (const auto& [optionValue, optionText] : FValueList)
    if (optionValue == value) return &optionText;
  return nullptr;
}

// There is no duplicate check. A second rule with the same name is still appended and counted, but
// FIndex[name] is overwritten, so lookups then find the later rule.
TCodeRule& TCodeRuleList::AddRule(const std::string& name, const std::string& text, TCodeRuleValueType valueType) {
  FItems.push_back(std::make_unique<TCodeRule>(name, text, valueType));
  // size() - 1 is the position of the rule just pushed, which is the position the index must hold
  // for GetRuleByName.
  FIndex[name] = FItems.size() - 1;
  // The rule lives on the heap behind its unique_ptr, so this reference stays valid when FItems
  // grows with later rules.
  return *FItems.back();
}

// FIndex is declared with std::less<>, so a string_view can be looked up without first building a
// std::string.
const TCodeRule* TCodeRuleList::GetRuleByName(std::string_view name) const {
  auto it = FIndex.find(name);
  return it == FIndex.end() ? nullptr : FItems[it->second].get();
}

TCodeRule& TCodeRuleSet::AddRule(const std::string& name, const std::string& text, std::int32_t defaultValue,
                                 TCodeRuleValueType valueType) {
  // The list creates the rule without a default, so the default is set here, after creation. Until
  // then it is 0.
  TCodeRule& rule = FRuleList.AddRule(name, text, valueType);
  rule.Default = defaultValue;
  return rule;
}

// When no label is given, the label is derived from the name: AddSet("namespace") gives
// "Namespace". Names containing underscores get explicit labels from their callers instead.
TCodeRuleSet& TCodeRuleSetList::AddSet(const std::string& name, const std::string& text) {
  std::string label = text;
  if (label.empty()) {
    label = name;
    if (!label.empty()) label[0] = tavik_upper_char(label[0]);
  }
  // Set names are not checked for duplicates; GetRuleSet would return only the first set with a
  // given name.
  FItems.push_back(std::make_unique<TCodeRuleSet>(name, label));
  return *FItems.back();
}

int TCodeRuleSetList::GetRuleCount() const {
  int count = 0;
  // Adds up each set's Count(), so a rule name that appears in several sets is counted once per
  // set.
  for (const auto& set : FItems) count += set->FRuleList.Count();
  return count;
}

// A linear, case-sensitive search over the sets in catalogue order that returns the first one
// whose name matches.
const TCodeRuleSet* TCodeRuleSpec::GetRuleSet(std::string_view groupName) const {
  for (const auto& set : FRuleSetList)
    if (set->Name == groupName) return set.get();
  return nullptr;
}

const TCodeRule* TCodeRuleSpec::GetRule(std::string_view groupName, std::string_view ruleName) const {
  const TCodeRuleSet* set = GetRuleSet(groupName);
  // Returns nullptr for an unknown set and for an unknown rule within a known set, so callers get
  // a single null to test.
  return set ? set->FRuleList.GetRuleByName(ruleName) : nullptr;
}

void TCodeRuleSpec::AddRequireNameFormat(TCodeRuleSet& codeRuleSet, std::int32_t codeFormattingTypeDefault,
                                         bool useMaxWordCount) {
  // The default passed in is stored as the rule's value, for example 2 (PascalCase) for namespace
  // and 5 (ALL_CAPS) for constant. It should be one of the option values added below.
  TCodeRule& format =
      codeRuleSet.AddRule("require_name_format", "Require name format", codeFormattingTypeDefault, CTOptionList);
  // There is no option 1: the checks compare the stored numbers 2 to 5 directly.
  format.Add("0", "none");
  format.Add("2", "PascalCase");
  format.Add("3", "camelCase");
  format.Add("4", "snake_case");
  format.Add("5", "ALL_CAPS");
  // Namespace passes false here, so its set has no word-count limit. Every other set that calls
  // this helper gets the limit with a default of 10.
  if (useMaxWordCount) codeRuleSet.AddRule("max_name_word_count", "Max name word count", 10, CTIntRange);
}

TCodeRuleSpec::TCodeRuleSpec() {
  // Declarations are added before members and statements, and the editor and the stored files see
  // the sets in this order.
  AddDeclarationSets();
  AddMemberAndStatementSets();
}

void TCodeRuleSpec::AddDeclarationSets() {
  // Short aliases that keep each AddRule call on one line. Booleans take 1 (on) or 0 (off) as
  // their default, and limits take a count.
  constexpr TCodeRuleValueType b = CTBoolean;
  constexpr TCodeRuleValueType i = CTIntRange;

  // s is repointed to each new set in turn. The sets are held by unique_ptr, so a pointer to an
  // earlier set stays valid as more sets are appended.
  TCodeRuleSet* s = &FRuleSetList.AddSet("structure");
  s->AddRule("required_node_not_found", "Required node not found", 0, b);
  s->AddRule("node_is_wrong_type", "Node is wrong type", 0, b);
  s->AddRule("node_definition_not_found", "Node definition not found", 0, b);
  s->AddRule("node_used_outside_unit", "Node used outside unit", 0, b);

  s = &FRuleSetList.AddSet("file");
  s->AddRule("require_declare_strict_types", "Require \"declare(strict_types=1)\"", 0, b);
  // The default 1 selects "one type per file". The validator reads values 1 and 2 and treats 0 as
  // "check nothing".
  TCodeRule& typeCheck =
      s->AddRule("require_file_type_check", "Require file name and type name check", 1, CTOptionList);
  typeCheck.Add("0", "none");
  typeCheck.Add("1", "one type per file");
  typeCheck.Add("2", "multiple types using prefix");
  s->AddRule("block_short_open_tag", "Block PHP short open tag - <?", 1, b);
  s->AddRule("block_close_tag", "Block PHP close tag - ?>", 1, b);
  s->AddRule("block_functions", "Block functions declarations", 0, b);
  s->AddRule("block_anonymous_function", "Block anonymous function", 0, b);
  s->AddRule("require_type_keywords_in_short_form", "Require keywords in short form", 0, b);
  s->AddRule("not_analysed", "Report PHP files that could not be analysed", 1, b);

  s = &FRuleSetList.AddSet("namespace");
  s->AddRule("block_namespaces", "Block namespace declarations", 0, b);
  // Namespaces default to PascalCase and get no word-count rule.
  AddRequireNameFormat(*s, 2, false);
  s->AddRule("max_segment_count", "Max segment count", 10, i);

  s = &FRuleSetList.AddSet("constant");
  // Constants default to ALL_CAPS (5). Class, enum, interface and trait use 2, while var, method,
  // argument and property use 3.
  AddRequireNameFormat(*s, 5, true);
  s->AddRule("require_visibility_declaration", "Require class const visibility declaration", 1, b);

  s = &FRuleSetList.AddSet("var");
  AddRequireNameFormat(*s, 3, true);
  s->AddRule("require_naming_convention", "Require object var naming based on class", 1, b);
  s->AddRule("block_globals", "Block use of globals", 1, b);
  s->AddRule("block_multi_dimensional_array", "Block multi dimensional array", 1, b);

  s = &FRuleSetList.AddSet("class");
  AddRequireNameFormat(*s, 2, true);
  s->AddRule("require_abstract_prefix", "Require \"abstract\" prefix when abstract", 1, b);
  s->AddRule("block_anonymous_class", "Block anonymous class", 0, b);
  s->AddRule("block_use_of_constantes", "Block use of constantes in class", 0, b);
  s->AddRule("block_use_of_interfaces", "Block use of interfaces", 0, b);
  s->AddRule("block_use_of_traits", "Block use of traits", 0, b);
  s->AddRule("require_parent_class_is_abstract", "Require parent class is abstract", 1, b);
  s->AddRule("block_stdclass", "Block use of stdClass", 1, b);
  s->AddRule("require_class_parentheses", "Require parentheses instantiating a class", 1, b);
  s->AddRule("block_var_create", "Block new $class() statements", 1, b);
  s->AddRule("max_public_method_count", "Max public method count", 100, i);
  s->AddRule("max_method_count", "Max method count", 100, i);
  s->AddRule("max_public_property_count", "Max public property count", 100, i);
  s->AddRule("max_property_count", "Max property count", 100, i);
  s->AddRule("max_dependency_count", "Max direct dependency count", 100, i);

  s = &FRuleSetList.AddSet("enum");
  AddRequireNameFormat(*s, 2, true);
  s->AddRule("require_type_postfix", "Require \"enum\" postfix", 1, b);

  s = &FRuleSetList.AddSet("interface");
  s->AddRule("block_interfaces", "Block interface declarations", 0, b);
  AddRequireNameFormat(*s, 2, true);
  s->AddRule("require_type_postfix", "Require \"interface\" postfix", 1, b);
  s->AddRule("max_method_count", "Max method count", 100, i);

  s = &FRuleSetList.AddSet("trait");
  s->AddRule("block_traits", "Block trait declarations", 0, b);
  AddRequireNameFormat(*s, 2, true);
  s->AddRule("require_type_postfix", "Require \"trait\" postfix", 1, b);
  s->AddRule("block_use_of_traits", "Block use of other traits in trait", 1, b);
  s->AddRule("max_method_count", "Max method count", 100, i);
  s->AddRule("max_property_count", "Max property count", 100, i);
  s->AddRule("max_dependency_count", "Max direct dependency count", 100, i);
}

void TCodeRuleSpec::AddMemberAndStatementSets() {
  constexpr TCodeRuleValueType b = CTBoolean;
  constexpr TCodeRuleValueType i = CTIntRange;

  // The second half of the catalogue: methods, calls, arguments, results, properties, strings,
  // statements and other.
  TCodeRuleSet* s = &FRuleSetList.AddSet("method");
  AddRequireNameFormat(*s, 3, true);
  s->AddRule("require_visibility_declaration", "Require visibility declaration", 1, b);
  s->AddRule("block_property_get_and_set_methods", "Block property get and set methods", 1, b);
  s->AddRule("block_static_methods", "Block static methods", 1, b);
  s->AddRule("block_magic__get", "Block magic __get", 1, b);
  s->AddRule("block_magic__set", "Block magic __set", 1, b);
  s->AddRule("block_magic__call", "Block magic __call", 1, b);
  s->AddRule("block_magic__isset", "Block magic __isset", 0, b);
  s->AddRule("block_magic__unset", "Block magic __unset", 0, b);
  s->AddRule("block_magic__invoke", "Block magic __invoke", 0, b);
  s->AddRule("block_magic__call_static", "Block magic __callStatic", 0, b);
  s->AddRule("max_var_count", "Max var count", 50, i);
  s->AddRule("max_open_brackets", "Max nesting depth", 10, i);
  s->AddRule("max_token_count", "Max token count", 5000, i);
  s->AddRule("max_line_count", "Max line count", 1000, i);

  // The label is given explicitly because the derived one would be "Method_call". The same holds
  // for the other underscore names below.
  s = &FRuleSetList.AddSet("method_call", "Function call");
  s->AddRule("block_method_chaining", "Block method chaining", 1, b);
  s->AddRule("block_null_save_operator", "Block null save operator a()?->b;", 0, b);
  s->AddRule("block_regexp_functions", "Block use of regexp functions", 0, b);
  s->AddRule("block_anonymous_function_as_argument", "Block anonymous function as argument", 1, b);
  s->AddRule("block_function_call_as_argument", "Block function call as argument", 0, b);

  s = &FRuleSetList.AddSet("function_argument", "Function argument");
  AddRequireNameFormat(*s, 3, true);
  s->AddRule("require_naming_convention", "Require argument naming based on class", 1, b);
  s->AddRule("require_type_declaration", "Require argument type declaration in code", 1, b);
  s->AddRule("block_doc_comment_type_declaration", "Block doccomment argument type declarations", 1, b);
  s->AddRule("block_anonymous_argument_types_for_public_method", "Block anonymous argument types for public method", 1,
             b);
  s->AddRule("max_argument_count", "Max argument count", 10, i);

  s = &FRuleSetList.AddSet("function_result", "Function result");
  s->AddRule("require_result_type", "Require function result type declaration", 1, b);
  s->AddRule("block_doc_comment_result_type_declaration", "Block doccomment result type declarations", 1, b);
  s->AddRule("require_result_name", "Require $result as only name for return variabele", 1, b);
  s->AddRule("block_result_expresion", "Block expression as return statement", 1, b);
  s->AddRule("block_anonymous_result_types_for_public_method", "Block anonymous result types for public method", 1, b);

  s = &FRuleSetList.AddSet("property");
  AddRequireNameFormat(*s, 3, true);
  s->AddRule("require_type_declaration", "Require property type declaration", 1, b);
  s->AddRule("block_promoted_property", "Block promoted properties", 1, b);
  s->AddRule("block_doc_comment_type_declaration", "Block doccomment property type declaration", 1, b);
  s->AddRule("block_anonymous_type_for_property", "Block anonymous type for property", 0, b);
  s->AddRule("block_static_properties", "Block static properties", 1, b);
  s->AddRule("block_var_property_declaration", "Block var property declaration", 1, b);

  // The label passed here equals the one AddSet would derive from the name.
  s = &FRuleSetList.AddSet("string", "String");
  s->AddRule("block_multi_line_string", "Block multiline string", 1, b);
  s->AddRule("block_doctype_string", "Block heredoc, nowdoc multiline string", 0, b);

  s = &FRuleSetList.AddSet("loop_statement", "Loop statement");
  s->AddRule("require_loop_statement_brackets", "Require brackets", 1, b);
  s->AddRule("max_loop_complexity", "Max loop condition complexity", 20, i);

  s = &FRuleSetList.AddSet("if_statement", "If statement");
  s->AddRule("require_if_statement_brackets", "Require brackets", 1, b);
  s->AddRule("block_assign_in_condition", "Block assign in condition", 1, b);
  s->AddRule("block_arithmetic_operator_in_condition", "Block arithmetic operator in condition", 0, b);
  s->AddRule("block_string_operator_in_condition", "Block string operator in condition", 0, b);
  s->AddRule("block_ternary_operator", "Block ternary operator", 0, b);
  s->AddRule("max_if_complexity", "Max if condition complexity", 20, i);

  s = &FRuleSetList.AddSet("error_handling", "Error handling");
  s->AddRule("block_throw_exception", "Block throw exception", 0, b);
  s->AddRule("block_extended_exceptions", "Block extended exception", 0, b);
  s->AddRule("block_try_catch", "Block try catch", 0, b);
  s->AddRule("block_trigger_error", "Block trigger_error", 0, b);

  // The last set in catalogue order; no label is given, so it is derived as "Other".
  s = &FRuleSetList.AddSet("other");
  s->AddRule("block_debug_statements", "Block debug statements", 1, b);
  s->AddRule("block_print_statements", "Block print and echo statements", 1, b);
  s->AddRule("block_command_execute_statements", "Block command execute statements", 1, b);
}

}  // namespace vintrel
