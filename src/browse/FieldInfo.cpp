/*
 * Builds a fixed catalogue of record fields that says how each field is shown: its label, help
 * text, column width, visibility mode, data type and, for four fields, a list of stored values
 * with display texts. The constructor walks four name groups in a set order, and that order
 * becomes the catalogue order. For each name it looks up an optional label, help text and width in
 * small override tables and falls back to defaults when a name is not there. The boolean and
 * integer sets choose which typed add method builds the entry. All entries go through AddItem,
 * which keeps the name map and the ordered pointer list in step.
 */
#include "browse/FieldInfo.h"

#include <set>

namespace vintrel {

namespace {

// One row of an override table: a field name and the text that replaces its default label or help
// text.
struct TNameText {
  const char* Name;
  const char* Text;
};
// One row of the width table: a field name and its column width in pixels.
struct TNameWidth {
  const char* Name;
  int Width;
};

// The entries by how they are shown, each group in catalogue order.
constexpr const char* kColumnsOn[] = {
    "name",       "filename",      "has_error",   "error_msg",
    "access",     "is_readonly",   "is_static",   "type",
    "class_name", "function_name", "is_abstract", "is_final",
    "trait_name", "default",       "value",       "is_anonymous_result_type",
    "is_magic",   "enum_id",       "parent_id",   "level",
};
// Fields that are shown only when a grid names them. They are not listed and get no filter input.
constexpr const char* kColumnsOff[] = {
    "id",
    "nr",
    "error_char_nr",
    "error_line_nr",
    "function_nr",
    "dir_name",
    "space_count",
    "dependency_done",
    "return_statement_count",
    "md5",
    "file_id",
    "line_nr",
    "char_nr",
    "content",
    "namespace_nr",
};
// Fields that are visible at first and listed with a ticked "Show" box.
constexpr const char* kColumnsTrue[] = {
    "property_count",
    "method_count",
    "total_token_count",
    "var_count",
    "file_count",
    "trait_count",
    "interface_count",
    "class_count",
    "function_count",
    "dependency_count",
    "extends",
    "namespace",
    "parent_count",
    "doc_comment_type",
    "namespace_count",
    "is_vendor",
    "structure_logic_factor",
    "type_count",
    "logic_token_count",
    "object_create_count",
    "doc_comment_param_count",
    "has_anonymous_type_argument",
    "extends_class_name",
    "is_var",
    "doc_comment_result_type",
    "return_type",
    "is_scalar",
    "is_anonymous_type",
    "is_promoted_property",
    "is_internal",
    "is_multi_line",
    "has_assign",
    "has_numerical_expression",
    "has_string_expression",
    "has_brackets",
    "line_content",
    "var_name",
    "has_access_modyfier",
    "array_dimensions",
    "segment_count",
    "result_type",
    "is_anonymous",
    "max_open_brackets",
    "max_nesting_depth",
    "bracket_block_count",
    "is_global",
    "create_object_class_name",
    "create_object_namespace",
    "interface_name",
    "is_chained",
    "is_method",
    "is_reg_exp",
    "object_namespace",
    "object_name",
    "object_type",
    "use_trait_name",
    "use_trait_namespace",
    "has_null_save_operator",
    "code",
    "extends_interface_count",
    "has_access_modifier",
    "max_block_bracket_token_count",
    "has_anonymous_function",
    "line_count",
    "token_count",
    "value_count",
    "loop_type",
    "is_intern_call",
    "has_function_call",
    "has_method_call",
    "has_object_create",
    "type_namespace",
    "has_anonymous_return_type",
    "count",
    "size",
    "enum_count",
    "enum_type",
    "is_backed",
    "control_flow_statement_condition_count",
    "dpc_object_type",
    "dpc_object_namespace",
    "dpc_object_name",
    "dpc_type",
    "class_id",
    "trait_id",
    "interface_id",
    "result_type_is_scalar",
    "doc_comment_result_type_is_scalar",
    "doc_comment_type_is_scalar",
    "type_is_scalar",
    "default_type_namespace",
    "default_type",
    "length",
    "error_handling_type",
    "has_parentheses",
    "is_promoted",
    "is_readonly_property",
    "complexity",
    "has_short_open_tag",
    "has_close_tag",
    "node_type",
    "code_type",
    "file_def_id",
    "is_valid",
};
// Fields that are hidden at first and listed with an unticked "Show" box.
constexpr const char* kColumnsFalse[] = {
    "public_method_count",
    "protected_method_count",
    "private_method_count",
    "static_method_count",
    "total_open_brackets",
    "if_count",
    "switch_count",
    "foreach_count",
    "while_count",
    "for_count",
    "argument_count",
    "related_dependency_count",
    "description",
    "public_property_count",
    "protected_property_count",
    "private_property_count",
    "has_description",
    "extends_namespace",
    "doc_comment_result_type_namespace",
    "result_type_namespace",
    "has_declare_strict_types",
    "doc_comment_type_namespace",
    "static_property_count",
    "elapsed_milliseconds",
    "close_tag_line_nr",
    "close_tag_char_nr",
    "is_debug_statement",
};

// Fields built with AddBoolean. A name is tested against this set before the integer set, so this
// set decides if a name were in both.
constexpr const char* kBooleanFields[] = {
    "has_error",
    "is_readonly",
    "is_static",
    "is_abstract",
    "is_final",
    "is_vendor",
    "has_description",
    "is_anonymous_result_type",
    "has_anonymous_type_argument",
    "is_var",
    "is_magic",
    "is_scalar",
    "is_anonymous_type",
    "is_promoted_property",
    "is_internal",
    "is_multi_line",
    "has_assign",
    "has_numerical_expression",
    "has_string_expression",
    "has_brackets",
    "has_declare_strict_types",
    "has_access_modyfier",
    "is_anonymous",
    "is_global",
    "is_chained",
    "is_method",
    "is_reg_exp",
    "has_access_modifier",
    "has_anonymous_function",
    "is_intern_call",
    "has_function_call",
    "has_method_call",
    "has_object_create",
    "has_anonymous_return_type",
    "is_backed",
    "result_type_is_scalar",
    "doc_comment_result_type_is_scalar",
    "doc_comment_type_is_scalar",
    "type_is_scalar",
    "is_promoted",
    "is_readonly_property",
    "is_valid",
};
// Fields built with AddInteger. A name in neither this set nor the boolean set becomes a text
// field.
constexpr const char* kIntegerFields[] = {
    "line_nr",
    "char_nr",
    "namespace_nr",
    "parent_id",
    "level",
    "file_def_id",
    "array_dimensions",
    "segment_count",
    "max_open_brackets",
    "max_nesting_depth",
    "bracket_block_count",
    "property_count",
    "method_count",
    "public_method_count",
    "protected_method_count",
    "private_method_count",
    "static_method_count",
    "total_token_count",
    "total_open_brackets",
    "if_count",
    "switch_count",
    "foreach_count",
    "while_count",
    "var_count",
    "for_count",
    "argument_count",
    "file_count",
    "trait_count",
    "interface_count",
    "class_count",
    "function_count",
    "dependency_count",
    "related_dependency_count",
    "parent_count",
    "public_property_count",
    "protected_property_count",
    "private_property_count",
    "namespace_count",
    "type_count",
    "logic_token_count",
    "object_create_count",
    "doc_comment_param_count",
};

// Labels other than the field name with spaces for underscores and a capital first letter.
constexpr TNameText kLabels[] = {
    {"id", "ID"},
    {"nr", "nr"},
    {"error_char_nr", "error_char_nr"},
    {"error_line_nr", "error_line_nr"},
    {"function_nr", "function_nr"},
    {"dir_name", "dir_name"},
    {"space_count", "space_count"},
    {"dependency_done", "dependency_done"},
    {"return_statement_count", "return_statement_count"},
    {"md5", "md5"},
    {"content", "content"},
    {"file_id", "File nr"},
    {"error_msg", "Error message"},
    {"class_name", "Class"},
    {"function_name", "Function"},
    {"property_count", "Properties"},
    {"method_count", "Methods"},
    {"public_method_count", "Public methods"},
    {"protected_method_count", "Protected methods"},
    {"private_method_count", "Private methods"},
    {"static_method_count", "Static methods"},
    {"total_token_count", "Tokens"},
    {"total_open_brackets", "Open brackets"},
    {"if_count", "If condtions"},
    {"while_count", "While conditions"},
    {"argument_count", "Arguments"},
    {"file_count", "Files"},
    {"trait_count", "Traits"},
    {"interface_count", "Interfaces"},
    {"class_count", "Classes"},
    {"function_count", "Functions"},
    {"parent_count", "Parents"},
    {"trait_name", "Trait"},
    {"public_property_count", "Public properties"},
    {"protected_property_count", "Protected properties"},
    {"private_property_count", "Private properties"},
    {"namespace_count", "Namespaces"},
    {"structure_logic_factor", "Factor"},
    {"type_count", "Types"},
    {"logic_token_count", "Logic tokens"},
    {"doc_comment_param_count", "Doc comment params"},
    {"line_content", "Code"},
    {"array_dimensions", "Array dimension"},
    {"max_open_brackets", "Max nesting depth"},
    {"object_namespace", "Owner namespace"},
    {"object_name", "Owner"},
    {"object_type", "Owner type"},
    {"line_count", "Lines"},
    {"token_count", "Tokens"},
    {"value_count", "Values"},
    {"enum_count", "Enums"},
    {"control_flow_statement_condition_count", "Conditions"},
    {"class_id", "Class ID"},
    {"trait_id", "Trait ID"},
    {"interface_id", "Interface ID"},
    {"enum_id", "Enum ID"},
    {"elapsed_milliseconds", "Milliseconds"},
    {"error_handling_type", "Error handling keyword"},
    {"parent_id", "Parent ID"},
    {"file_def_id", "File def ID"},
    {"is_valid", "Is Valid"},
};

// Help texts other than the label followed by a full stop.
constexpr TNameText kInfos[] = {
    {"name", "Name of @type"},
    {"has_error", "Has import error"},
    {"error_msg", "Import error message."},
    {"access", "Access of @type: private,protected or public."},
    {"is_readonly", "Is @type readonly."},
    {"is_static", "Is @type static."},
    {"type", "Type: class, enum, interface or trait."},
    {"class_name", "Class name."},
    {"function_name", "Function name."},
    {"property_count", "Property count."},
    {"method_count", "Method count."},
    {"public_method_count", "Public method count."},
    {"protected_method_count", "Protected method count."},
    {"private_method_count", "Private method count."},
    {"static_method_count", "Static method count."},
    {"total_token_count", "Token count."},
    {"total_open_brackets",
     "Number of blocks opened with \"{\" inside the body of @type (the body's own braces not counted)."},
    {"if_count", "If condition count in @type."},
    {"switch_count", "Switch count in @type"},
    {"foreach_count", "Foreach count in @type."},
    {"while_count", "While condition in @type."},
    {"var_count", "Var count in @type."},
    {"for_count", "For count in @type."},
    {"argument_count", "Argument count in @type."},
    {"file_count", "PHP files of @type; for a directory those in it and in every directory below it."},
    {"trait_count", "Trait count in @type."},
    {"interface_count", "Interface count in @type."},
    {"class_count", "Class count in @type."},
    {"function_count",
     "Functions of @type, closures and arrow functions not counted; for a directory those of the PHP files in it and "
     "below it."},
    {"dependency_count",
     "Number of other types @type depends on directly, each counted once: the types it extends, implements, uses, "
     "creates with new, names as property, argument or result type, or names by a static member, instanceof or "
     "catch."},
    {"related_dependency_count",
     "The sum of the dependency counts of the other types of the snapshot that @type depends on, each type counted "
     "once."},
    {"description", "Doc comment description of @type."},
    {"parent_count",
     "Classes of the snapshot above @type in its chain of extends: 0 when it extends nothing the snapshot declares."},
    {"trait_name", "Trait name"},
    {"default", "Default value."},
    {"public_property_count", "Public property count of @type."},
    {"protected_property_count", "Protected property count of @type."},
    {"private_property_count", "Private property count of @type."},
    {"doc_comment_type", "Type defined in doc comment param"},
    {"namespace_count", "Namespaces that the PHP files in @type and in every directory below it declare."},
    {"is_vendor", "Is @type from vendor code?"},
    {"structure_logic_factor",
     "Logic tokens divided by all tokens of @type, to one decimal: near 1 the text is mostly code, lower values mean "
     "more declaration, doc comment and signature around little code. An empty or abstract method has no logic "
     "tokens, so its factor is 0."},
    {"type_count", "Type count"},
    {"logic_token_count",
     "Logic token count. Logic tokens are the tokens after the first bracket and before the last bracket of a "
     "function. An empty or abstract method has no logic tokens."},
    {"has_description", "Has doc comment description."},
    {"max_open_brackets",
     "Deepest nesting of \"{\" blocks inside the body of @type: 0 for a body without blocks, 1 for an if or loop "
     "block, 2 for a block inside that one."},
    {"max_nesting_depth",
     "Deepest nesting of \"{\" blocks inside the bodies of the methods of @type: 0 without blocks, 1 for an if or "
     "loop block, 2 for a block inside that one."},
    {"size", "Size of @type"},
    {"enum_count", "Enum count in @type"},
    {"enum_type", "Enum type defines the scalar type of the constant values"},
    {"is_backed", "A Backed enum has a value (int,string) for the enum constants"},
    {"control_flow_statement_condition_count",
     "Sum over the if and loop conditions (if, else if, for, foreach, while, do while) of @type of 1 plus the "
     "logical operators in each (&&, ||, and, or); switch and match are not counted."},
    {"dpc_type", "Dependency type"},
    {"default_type", "Type of @type default value"},
    {"length", "Length of @type"},
    {"elapsed_milliseconds", "Duration in ms of code parsing"},
    {"error_handling_type", "Error handling keyword: try, catch, finally, throw, trigger_error"},
    {"has_parentheses", "Are parentheses used instantiating a new class."},
    {"complexity",
     "For a condition: its calls, assignments, comparisons, negations, increments, decrements and arithmetic and "
     "string operators. For a function or method: the sum of that over its if and loop conditions. Not the "
     "cyclomatic complexity: branches without such operators add nothing, a long condition adds much."},
    {"token_surface",
     "Sum over the tokens inside the body of @type of their brace depth: large when much code stands deeply nested."},
    {"bracket_block_count", "Number of blocks opened directly in the body of @type (not inside another block)."},
    {"max_block_bracket_token_count",
     "Largest number of tokens counted up to the close of a block opened directly in the body of @type."},
    {"count", "1 plus the number of logical operators (&&, ||, and, or) in the condition."},
};

// Column widths other than 50 pixels.
constexpr TNameWidth kWidths[] = {
    {"name", 250},
    {"function_name", 250},
    {"create_object_class_name", 250},
    {"value", 200},
    {"doc_comment_type_namespace", 200},
    {"object_namespace", 200},
    {"code", 200},
    {"namespace", 150},
    {"dpc_object_namespace", 150},
    {"dpc_object_name", 150},
    {"error_handling_type", 120},
    {"array_dimensions", 100},
    {"segment_count", 100},
    {"dpc_object_type", 100},
    {"dpc_type", 100},
    {"object_type", 70},
    {"loop_type", 70},
    {"elapsed_milliseconds", 70},
    {"has_parentheses", 70},
    {"node_type", 70},
    {"code_type", 70},
    {"file_def_id", 70},
    {"namespace_count", 65},
    {"complexity", 65},
    {"has_short_open_tag", 65},
    {"has_close_tag", 65},
    {"close_tag_line_nr", 65},
    {"close_tag_char_nr", 65},
    {"enum_type", 60},
    {"interface_count", 55},
    {"control_flow_statement_condition_count", 55},
};

// Returns the first entry whose Name equals `name`, or nullptr when there is none. The tables hold
// a few dozen rows, so a linear scan is used and no index is built.
template <typename T, std::size_t N>
const T* FindByName(const T (&items)[N], std::string_view name) {
  // Compares the string_view with the C string by content, not by pointer, so names built at run
  // time still match the table entries.
  for (const T& item : items)
    if (name == item.Name) return &item;
  return nullptr;
}

// Builds the fallback label: every underscore becomes a space and an ASCII lowercase first letter
// is raised. For example "has_error" gives "Has error" and "is_static" gives "Is static". Any
// other first character is left unchanged, and an empty name gives an empty label.
std::string DefaultLabel(std::string_view fieldName) {
  std::string label(fieldName);
  for (char& c : label)
    if (c == '_') c = ' ';
  // The empty check comes first so label[0] is never read on an empty string. Subtracting 'a' and
  // adding 'A' maps only the range a to z.
  if (!label.empty() && label[0] >= 'a' && label[0] <= 'z') label[0] = static_cast<char>(label[0] - 'a' + 'A');
  return label;
}

}  // namespace

// Scans the list pairs in insertion order and returns the text of the first stored value that
// matches. For "access", "public" gives "Public". A value that is not listed, or any value of a
// field without a list, comes back unchanged.
std::string TFieldInfoItem::ValueText(std::string_view value) const {
  for (const auto& [stored, text] : FValueList)
    if (stored == value) return text;
  return std::string(value);
}

// Copies Info piece by piece and puts itemName in place of each "@type". With "Is @type static."
// and "Method" the result is "Is Method static.". Each search runs over Info, not over the text
// being built, so an itemName that itself holds "@type" is never replaced again.
std::string TFieldInfoItem::InfoFor(std::string_view itemName) const {
  std::string text;
  const std::string_view placeholder = "@type";
  std::size_t from = 0;
  // The first search starts at 0. Each later one starts just past the last placeholder, held in
  // `from`, so matches never overlap and the loop stops once find returns npos.
  for (std::size_t at = Info.find(placeholder); at != std::string::npos; at = Info.find(placeholder, from)) {
    text.append(Info, from, at - from);
    text += itemName;
    from = at + placeholder.size();
  }
  // Appends whatever follows the last placeholder. When Info has no "@type" at all, this copies
  // the whole text.
  text.append(Info, from, std::string::npos);
  return text;
}

// The two sets are built once per construction, so the type test for each name is a lookup and not
// a scan of the arrays.
TFieldInfo::TFieldInfo() {
  const std::set<std::string_view> booleans(std::begin(kBooleanFields), std::end(kBooleanFields));
  const std::set<std::string_view> integers(std::begin(kIntegerFields), std::end(kIntegerFields));
  // For each name: the label override or DefaultLabel, the help override or "", and the width
  // override or 50. An empty help text later becomes the label followed by ".", so "nr" gets the
  // help text "nr.".
  auto addGroup = [&](const auto& names, TFieldInfoColumnShow show) {
    for (const char* name : names) {
      const TNameText* label = FindByName(kLabels, name);
      const TNameText* info = FindByName(kInfos, name);
      const TNameWidth* width = FindByName(kWidths, name);
      const std::string detailLabel = label ? label->Text : DefaultLabel(name);
      const std::string infoText = info ? info->Text : "";
      const int columnWidth = width ? width->Width : 50;
      // Boolean is tested before integer, and anything else is a plain text entry. The typed Add
      // methods fix DataType and leave IsList false.
      if (booleans.count(name) != 0)
        AddBoolean(name, detailLabel, infoText, columnWidth, show);
      else if (integers.count(name) != 0)
        AddInteger(name, detailLabel, infoText, columnWidth, show);
      else
        Add(name, detailLabel, infoText, columnWidth, show);
    }
  };
  // The call order sets the catalogue order returned by Items(): all csOn names first, then csOff,
  // then csTrue, then csFalse, each group in its array order.
  addGroup(kColumnsOn, csOn);
  addGroup(kColumnsOff, csOff);
  addGroup(kColumnsTrue, csTrue);
  addGroup(kColumnsFalse, csFalse);

  // The list fields: stored value and displayed text.
  auto makeList = [&](const char* name, std::initializer_list<std::pair<const char*, const char*>> values) {
    // at() throws std::out_of_range when the name has no entry, so this must run after the groups
    // are added. A later Add of the same name would replace the item and drop these list values.
    TFieldInfoItem& item = *FItems.at(name);
    // Only IsList changes here. DataType stays as the group loop set it.
    item.IsList = true;
    for (const auto& [stored, text] : values) item.AddValue(stored, text);
  };
  makeList("access", {{"private", "Private"}, {"protected", "Protected"}, {"public", "Public"}});
  makeList("object_type", {{"C", "Class"}, {"G", "Global"}, {"E", "Enum"}, {"I", "Interface"}, {"T", "Trait"}});
  makeList("loop_type", {{"for", "for"}, {"foreach", "foreach"}, {"while", "while"}, {"do_while", "do while"}});
  makeList("error_handling_type",
           {{"try", "try"}, {"catch", "catch"}, {"throw", "throw"}, {"trigger_error", "trigger_error"}});
}

// Builds a new item and either replaces the entry of the same name or appends it. The returned
// reference points into a heap object owned by the map, so it stays valid until that name is added
// again.
TFieldInfoItem& TFieldInfo::AddItem(const std::string& fieldName, const std::string& detailLabel,
                                    const std::string& info, int columnWidth, TFieldInfoColumnShow columnShow,
                                    int dataType, bool isList) {
  auto item = std::make_unique<TFieldInfoItem>();
  item->FieldName = fieldName;
  item->DetailLabel = detailLabel;
  // The column title is always a copy of the detail label.
  item->ColumnTitle = detailLabel;
  item->ColumnShow = columnShow;
  item->ColumnWidth = columnWidth;
  item->DataType = dataType;
  item->IsList = isList;
  // An empty help text falls back to the label plus ".". For example "Class" becomes "Class.".
  item->Info = info.empty() ? detailLabel + "." : info;
  TFieldInfoItem& result = *item;
  auto found = FItems.find(fieldName);
  if (found != FItems.end()) {
    // The FOrder slot is pointed at the new item before the old unique_ptr is replaced. The entry
    // keeps its place in the order and no pointer is left to the freed item.
    for (const TFieldInfoItem*& entry : FOrder)
      if (entry == found->second.get()) entry = &result;
    found->second = std::move(item);
  } else {
    // A new name is appended, so an entry's position is the order of its first addition.
    FOrder.push_back(&result);
    FItems.emplace(fieldName, std::move(item));
  }
  return result;
}

TFieldInfoItem& TFieldInfo::Add(const std::string& fieldName, const std::string& detailLabel, const std::string& info,
                                int columnWidth, TFieldInfoColumnShow columnShow) {
  return AddItem(fieldName, detailLabel, info, columnWidth, columnShow, fiText, false);
}

TFieldInfoItem& TFieldInfo::AddBoolean(const std::string& fieldName, const std::string& detailLabel,
                                       const std::string& info, int columnWidth, TFieldInfoColumnShow columnShow) {
  return AddItem(fieldName, detailLabel, info, columnWidth, columnShow, fiBoolean, false);
}

TFieldInfoItem& TFieldInfo::AddInteger(const std::string& fieldName, const std::string& detailLabel,
                                       const std::string& info, int columnWidth, TFieldInfoColumnShow columnShow) {
  return AddItem(fieldName, detailLabel, info, columnWidth, columnShow, fiInteger, false);
}

TFieldInfoItem& TFieldInfo::AddList(const std::string& fieldName, const std::string& detailLabel,
                                    const std::string& info, int columnWidth, TFieldInfoColumnShow columnShow) {
  return AddItem(fieldName, detailLabel, info, columnWidth, columnShow, fiText, true);
}

// The map uses std::less<>, so a string_view key is looked up without building a std::string. The
// match is exact and case-sensitive.
const TFieldInfoItem* TFieldInfo::Get(std::string_view fieldName) const {
  auto found = FItems.find(fieldName);
  return found == FItems.end() ? nullptr : found->second.get();
}

std::string TFieldInfo::GetLabel(std::string_view fieldName) const {
  const TFieldInfoItem* item = Get(fieldName);
  // A missing field gives an empty label. No default is derived from the name here.
  return item ? item->DetailLabel : std::string();
}

}  // namespace vintrel
