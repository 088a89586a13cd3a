/*
 * Holds the fixed catalogue of the data browser's tabs and turns one catalogue entry into a
 * configured grid. ProjectDataTabs builds the list once. FindProjectDataTab and GetProjectDataTab
 * hand back pointers or references into that same static vector. SetupProjectDataGrid adds a grid
 * for a tab and gives each listed column the field catalogue's title, width and visibility, plus a
 * renderer picked by ColumnRendererFor. ExportConfigOf later reads the finished grid's columns
 * back into a CSV export configuration, and DoubleClickActionOf maps a tab's Item to what a row
 * double click opens.
 */
#include "browse/ProjectDataTabs.h"

#include <stdexcept>

#include "browse/FieldInfo.h"
#include "snapshot/DataSets.h"
#include "util/RecordTable.h"
#include "util/TavikDataSetToCsvExporter.h"

namespace vintrel {

// The function-local static is built on the first call and lives until exit, so every reference or
// pointer handed out by the lookups below stays valid. Each entry is, in order: Item, Caption, the
// grid columns in display order, then the ExpandField that SetupProjectDataGrid passes to the
// grid.
const std::vector<TProjectDataTab>& ProjectDataTabs() {
  // Columns as listed, repeated entries included (they show twice).
  static const std::vector<TProjectDataTab> tabs = {
      {"File",
       "Files",
       {"name",
        "is_vendor",
        "has_error",
        "error_msg",
        "namespace",
        "has_declare_strict_types",
        "size",
        "line_count",
        "total_token_count",
        "logic_token_count",
        "structure_logic_factor",
        "control_flow_statement_condition_count",
        "type_count",
        "function_count",
        "method_count",
        "class_count",
        "enum_count",
        "interface_count",
        "trait_count",
        "elapsed_milliseconds",
        "has_short_open_tag",
        "has_close_tag"},
       "name"},
      {"NameSpace",
       "Namespaces",
       {"name", "is_vendor", "segment_count", "line_count", "file_count", "class_count", "enum_count",
        "interface_count", "trait_count"},
       "name"},
      {"Const",
       "Constantes",
       {"name", "is_vendor", "value", "has_access_modifier", "access", "is_magic", "object_type", "object_name"},
       "value"},
      {"Enum",
       "Enums",
       {"name", "is_vendor", "namespace", "has_description", "description", "is_backed", "enum_type", "value_count",
        "line_count", "token_count", "logic_token_count", "structure_logic_factor",
        "control_flow_statement_condition_count", "method_count", "interface_count", "trait_count", "dependency_count",
        "related_dependency_count"},
       "namespace"},
      {"Function",
       "Functions",
       {"name",
        "is_vendor",
        "has_description",
        "description",
        "namespace",
        "is_anonymous",
        "result_type_namespace",
        "result_type",
        "doc_comment_result_type_namespace",
        "doc_comment_result_type",
        "line_count",
        "token_count",
        "logic_token_count",
        "structure_logic_factor",
        "control_flow_statement_condition_count",
        "complexity",
        "total_open_brackets",
        "max_open_brackets",
        "if_count",
        "switch_count",
        "for_count",
        "foreach_count",
        "while_count",
        "var_count",
        "argument_count",
        "is_anonymous_result_type",
        "result_type_is_scalar",
        "doc_comment_result_type_is_scalar",
        "bracket_block_count",
        "max_block_bracket_token_count",
        "has_anonymous_return_type",
        "doc_comment_param_count",
        "object_create_count",
        "has_anonymous_type_argument"},
       "namespace"},
      {"Class",
       "Classes",
       {"name",
        "is_vendor",
        "has_description",
        "description",
        "namespace",
        "extends_namespace",
        "extends_class_name",
        "is_abstract",
        "is_final",
        "is_readonly",
        "dependency_count",
        "related_dependency_count",
        "property_count",
        "public_property_count",
        "protected_property_count",
        "private_property_count",
        "static_property_count",
        "method_count",
        "public_method_count",
        "protected_method_count",
        "private_method_count",
        "static_method_count",
        "parent_count",
        "trait_count",
        "interface_count",
        "line_count",
        "token_count",
        "logic_token_count",
        "structure_logic_factor",
        "control_flow_statement_condition_count",
        "total_open_brackets",
        "max_nesting_depth",
        "if_count",
        "switch_count",
        "for_count",
        "foreach_count",
        "while_count",
        "var_count",
        "argument_count"},
       "namespace"},
      {"Interface",
       "Interfaces",
       {"name", "is_vendor", "has_description", "description", "namespace", "extends_interface_count", "line_count",
        "token_count", "method_count", "public_method_count", "static_method_count", "argument_count",
        "dependency_count", "related_dependency_count"},
       "namespace"},
      {"Trait",
       "Traits",
       {"name",
        "is_vendor",
        "has_description",
        "description",
        "namespace",
        "property_count",
        "method_count",
        "public_method_count",
        "static_method_count",
        "line_count",
        "token_count",
        "logic_token_count",
        "structure_logic_factor",
        "control_flow_statement_condition_count",
        "total_open_brackets",
        "max_nesting_depth",
        "if_count",
        "switch_count",
        "for_count",
        "foreach_count",
        "while_count",
        "var_count",
        "trait_count",
        "argument_count",
        "dependency_count",
        "related_dependency_count"},
       "namespace"},
      {"Property",
       "Properties",
       {"name",
        "is_vendor",
        "namespace",
        "has_description",
        "description",
        "access",
        "is_var",
        "type_namespace",
        "type",
        "type_is_scalar",
        "is_anonymous_type",
        "doc_comment_type_namespace",
        "doc_comment_type",
        "doc_comment_type_is_scalar",
        "is_readonly",
        "is_static",
        "is_promoted",
        "default",
        "object_type",
        "object_name"},
       "namespace"},
      {"Method",
       "Methods",
       {"name",
        "is_vendor",
        "has_description",
        "description",
        "namespace",
        "object_type",
        "object_name",
        "is_abstract",
        "is_final",
        "is_static",
        "is_magic",
        "has_access_modifier",
        "access",
        "result_type_namespace",
        "result_type",
        "result_type_is_scalar",
        "is_anonymous_result_type",
        "has_anonymous_return_type",
        "doc_comment_result_type_namespace",
        "doc_comment_result_type",
        "doc_comment_result_type_is_scalar",
        "line_count",
        "token_count",
        "logic_token_count",
        "structure_logic_factor",
        "control_flow_statement_condition_count",
        "complexity",
        "total_open_brackets",
        "max_open_brackets",
        "if_count",
        "switch_count",
        "for_count",
        "foreach_count",
        "while_count",
        "var_count",
        "argument_count",
        "bracket_block_count",
        "max_block_bracket_token_count",
        "object_create_count",
        "doc_comment_param_count",
        "has_anonymous_type_argument"},
       "namespace"},
      {"VarUsage", "Variables", {"name", "is_vendor", "is_global", "array_dimensions"}, "code"},
      {"Argument",
       "Arguments",
       {"name", "is_vendor", "namespace", "is_scalar", "is_internal", "type_namespace", "type", "type_is_scalar",
        "is_anonymous_type", "doc_comment_type_namespace", "doc_comment_type", "doc_comment_type_is_scalar",
        "is_promoted_property", "default", "default_type", "default_type_namespace", "object_type", "object_name",
        "function_name"},
       "namespace"},
      {"String",
       "Strings",
       {"value", "is_vendor", "type", "is_multi_line", "length", "object_type", "object_name", "function_name"},
       "value"},
      {"ObjectCreate",
       "Object Create",
       {"create_object_class_name", "is_vendor", "create_object_namespace", "namespace", "code", "is_internal",
        "is_var", "has_parentheses", "var_name", "object_type", "object_name", "function_name"},
       "create_object_namespace"},
      {"Comment", "Comments", {"value", "is_vendor", "length", "object_type", "object_name", "function_name"}, "value"},
      {"DocCommentParam",
       "DocComment Params",
       {"name", "is_vendor", "namespace", "has_description", "description", "type", "object_type", "object_name",
        "function_name"},
       "namespace"},
      {"IfCondition",
       "If Conditions",
       {"code", "is_vendor", "count", "complexity", "has_assign", "has_numerical_expression", "has_string_expression",
        "has_brackets", "object_type", "object_name", "function_name"},
       "code"},
      {"LoopCondition",
       "Loop conditions",
       {"loop_type", "is_vendor", "code", "count", "complexity", "has_assign", "has_numerical_expression",
        "has_string_expression", "has_brackets", "object_type", "object_name", "function_name"},
       "code"},
      {"FunctionCall",
       "Function Calls",
       {"function_name", "is_vendor", "line_content", "has_anonymous_function", "has_function_call", "object_type",
        "object_name", "is_reg_exp", "is_internal"},
       "line_content"},
      {"MethodCall",
       "Method Calls",
       {"function_name", "is_vendor", "line_content", "has_anonymous_function", "has_function_call",
        "has_null_save_operator", "is_static", "is_chained", "is_intern_call", "object_type", "object_name"},
       "line_content"},
      {"ReturnStatement",
       "Return Statements",
       {"code", "is_vendor", "return_type", "var_name", "has_assign", "has_numerical_expression",
        "has_string_expression", "has_object_create", "has_anonymous_function", "has_function_call", "has_method_call",
        "has_method_call", "object_type", "object_name", "function_name"},
       "code"},
      {"ErrorHandling",
       "Error Handling",
       {"error_handling_type", "is_vendor", "code", "object_type", "object_name", "function_name"},
       "code"},
      {"Dpc",
       "Dependency data",
       {"object_type", "object_namespace", "object_name", "object_type", "dpc_object_type", "dpc_object_namespace",
        "dpc_object_name", "dpc_type", "file_id", "line_nr", "char_nr"},
       "object_name"},
      {"TraitUse",
       "Trait Use",
       {"class_id", "enum_id", "trait_id", "use_trait_namespace", "use_trait_name", "file_id", "line_nr", "char_nr"},
       "use_trait_namespace"},
  };
  // The vector's order is the tab order, and it is also the search order of both lookups.
  return tabs;
}

// Each tab is tested against four forms of the name through SameFieldName: its Item, its Caption,
// its data-set name ("DataSet" + Item) and GetTableName of that data-set name. The first tab in
// list order that matches any of them wins. With "DataSetMethod", the Method tab matches on the
// third test.
const TProjectDataTab* FindProjectDataTab(std::string_view name) {
  for (const TProjectDataTab& tab : ProjectDataTabs()) {
    if (SameFieldName(name, tab.Item) || SameFieldName(name, tab.Caption) || SameFieldName(name, tab.DataSetName()) ||
        SameFieldName(name, GetTableName(tab.DataSetName())))
      return &tab;
  }
  // Reached when no tab matches any of the four forms, so callers must check for nullptr before
  // use.
  return nullptr;
}

// Matching is exact and only on Item, unlike FindProjectDataTab, so "Methods" or "DataSetMethod"
// reach the throw below.
const TProjectDataTab& GetProjectDataTab(std::string_view item) {
  for (const TProjectDataTab& tab : ProjectDataTabs())
    if (tab.Item == item) return tab;
  throw std::runtime_error("Tabsheet \"" + std::string(item) + "\" not found");
}

// The order of the tests is the priority. A boolean field is given the Yes/No renderer even when
// its name contains "namespace". A "name" column gets a namespace or function-name renderer only
// on the NameSpace or Function tab; on any other tab it falls through to nullptr.
std::shared_ptr<const TColumnRenderer> ColumnRendererFor(std::string_view item, std::string_view fieldName,
                                                         TFieldType fieldType, char decimalSeparator) {
  // SetupProjectDataGrid passes ftUnknown when the data set lacks the field, so such a column
  // never gets the boolean renderer.
  if (fieldType == ftBoolean) return std::make_shared<TColumnRendererBoolean>("Yes", "No");
  // This is a substring match, so "extends_namespace", "create_object_namespace" and
  // "doc_comment_result_type_namespace" all get the namespace renderer, not only "namespace"
  // itself.
  if (fieldName.find("namespace") != std::string_view::npos || (fieldName == "name" && item == "NameSpace"))
    return std::make_shared<TColumnRendererNameSpace>();
  if (fieldName == "name" && item == "Function") return std::make_shared<TColumnRendererFunctionName>();
  if (fieldName == "object_type") return std::make_shared<TColumnRendererObjectType>();
  // The size column is the only one whose renderer receives decimalSeparator.
  if (fieldName == "size") return std::make_shared<TColumnRendererFileSize>(decimalSeparator);
  // This is an exact match: the value columns of the Const, String and Comment tabs get it, but
  // "default" and "line_content" do not.
  if (fieldName == "value") return std::make_shared<TColumnRendererValue>();
  // nullptr tells the caller there is no special renderer for this column.
  return nullptr;
}

// The catalogue and the data set are consulted separately for each listed column, and repeated
// names add repeated columns. A field missing from the catalogue still gets a column, titled with
// its raw field name, 50 wide and visible.
TDBGridListItem& SetupProjectDataGrid(TDBGridList& gridList, const TProjectDataTab& tab, TRecordTable& dataSet,
                                      const TFieldInfo& fieldInfo, char decimalSeparator) {
  // The sort field depends on the data set's own fields, not on the tab's column list. A data set
  // without a "name" field sorts on "id".
  const std::string sortField = dataSet.FindField("name") != nullptr ? "name" : "id";
  TDBGridListItem& grid = gridList.Add(tab.GridName(), dataSet, tab.ExpandField, sortField, true);
  for (const std::string& fieldName : tab.Columns) {
    // info is nullptr for a field the catalogue lacks, and field is nullptr for a column the data
    // set lacks. Both cases fall back below instead of failing.
    const TFieldInfoItem* info = fieldInfo.Get(fieldName);
    const TField* field = dataSet.FindField(fieldName);
    TDBGridColumn& column =
        grid.AddColumn(fieldName, info ? info->ColumnTitle : fieldName,
                       ColumnRendererFor(tab.Item, fieldName, field ? field->DataType() : ftUnknown, decimalSeparator),
                       info ? info->ColumnWidth : 50);
    // Only an explicit csFalse hides a column; any other ColumnShow value, or no catalogue entry
    // at all, leaves it visible.
    column.Visible = info == nullptr || info->ColumnShow != csFalse;
  }
  return grid;
}

// Every grid column is exported in grid order, hidden ones included. Each takes the catalogue
// label, or the grid column's title when that label is empty; for an uncatalogued field that title
// is the raw field name set in SetupProjectDataGrid.
TTavikDataSetExportConfig ExportConfigOf(const TDBGridListItem& grid, const TFieldInfo& fieldInfo) {
  TTavikDataSetExportConfig config;
  // A value with ";", a quote or a line break would break its row: quoted.
  config.QuoteValues = true;
  for (const TDBGridColumn& column : grid.Columns()) {
    const std::string label = fieldInfo.GetLabel(column.FieldName);
    config.AddField(column.FieldName, label.empty() ? column.Title : label);
  }
  return config;
}

// Matches the Item exactly. Any tab not named here, such as Method, Dpc or TraitUse, falls to
// ddcCodeViewer.
TDataDoubleClickAction DoubleClickActionOf(std::string_view item) {
  if (item == "NameSpace") return ddcFilterFilesOnNameSpace;
  if (item == "File") return ddcCodeViewerFile;
  if (item == "Class" || item == "Enum" || item == "Interface" || item == "Trait") return ddcObjectViewer;
  return ddcCodeViewer;
}

}  // namespace vintrel
