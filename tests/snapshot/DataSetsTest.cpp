// Snapshot tables: the table-name rule and the column lists of the schema.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "snapshot/DataSets.h"

namespace vintrel {
namespace {

// The first seven characters are dropped, capitals become lower case, and a separator is placed
// before each such character except the first. Example: NameSpaceUsage gives name_space_usage. "_"
// itself is kept after its separator, so Foo_bar gives foo__bar.
TEST(DataSetsTest, TableNameRule) {
  struct TCase {
    const char* DataSetName;
    const char* TableName;
  };
  const TCase cases[] = {
      {"DataSetMethodCall", "method_call"},
      {"DataSetValidationResult", "validation_result"},
      {"DataSetNameSpaceUsage", "name_space_usage"},
      {"DataSetIfCondition", "if_condition"},
      {"DataSetDpc", "dpc"},
      {"DataSetFile", "file"},
      {"DataSetX", "x"},
      // Every character below "a" gets the separator, digits and "_" included.
      {"DataSetA1", "a_1"},
      {"DataSetFoo_bar", "foo__bar"},
      // Seven characters or fewer: no label, no table.
      {"DataSet", ""},
      {"Data", ""},
      {"", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.DataSetName);
    EXPECT_EQ(GetTableName(c.DataSetName), c.TableName);
  }
}

// A base data set built from a name gets its label and table name by the rule above. It has no
// columns and is not active, so columns come only from the dedicated subclasses.
TEST(DataSetsTest, NewTableIsReadOnRequestAndNotLoaded) {
  TDataSetBase ds("DataSetNameSpaceUsage");
  EXPECT_EQ(ds.FLoadType, dltOnRequest);
  EXPECT_FALSE(ds.FIsLoaded);
  EXPECT_EQ(ds.Label(), "NameSpaceUsage");
  EXPECT_EQ(ds.TableName(), "name_space_usage");
  EXPECT_EQ(ds.FieldCount(), 0);
  EXPECT_FALSE(ds.Active());
}

// Size is compared only for ftString columns. Other types carry 0 there.
struct TExpectedField {
  const char* Name;
  TFieldType DataType;
  int Size;
};

// The count is asserted first. On a mismatch the helper returns before indexing, so expected is
// never read past its end. Names and types are then compared position by position, which makes
// column order part of what is checked.
void ExpectFields(const TFieldDefs& defs, const std::vector<TExpectedField>& expected) {
  ASSERT_EQ(defs.Count(), static_cast<int>(expected.size()));
  for (int i = 0; i < defs.Count(); ++i) {
    SCOPED_TRACE(std::to_string(i) + ": " + expected[static_cast<std::size_t>(i)].Name);
    EXPECT_EQ(defs[i].Name, expected[static_cast<std::size_t>(i)].Name);
    EXPECT_EQ(defs[i].DataType, expected[static_cast<std::size_t>(i)].DataType);
    if (defs[i].DataType == ftString) {
      EXPECT_EQ(defs[i].Size, expected[static_cast<std::size_t>(i)].Size);
    }
  }
}

// Builds field definitions straight from a spec list through AddFieldSpecs. This lets plain tables
// be checked without creating a data set.
TFieldDefs DefsOf(TFieldSpecList specs) {
  TFieldDefs defs;
  AddFieldSpecs(defs, specs);
  return defs;
}

// The dedicated tables define their fields and are open at once.
TEST(DataSetsTest, DedicatedTablesAreCreatedWithTheirColumns) {
  struct TCase {
    const char* Name;
    TDataSetBase* DataSet;
    std::vector<TExpectedField> Fields;
  };
  // The data sets live on the stack for the whole test, and the cases hold only pointers to them.
  TDataSetProject project;
  TDataSetSummary summary;
  TDataSetFileContent fileContent;
  TDataSetNameSpaceUsage usage;
  TDataSetNode node;
  TDataSetDpc dpc;
  // The node list includes __parent_ids, which SetParentIds fills. It also includes is_visible and
  // has_visible_childs, which HideChilds and ShowChilds change in DataSetNodeTest.
  const TCase cases[] = {
      {"DataSetProject",
       &project,
       {{"version", ftString, 20},
        {"project_id", ftString, 255},
        {"dir", ftString, 255},
        {"start_date_time", ftString, 20},
        {"end_date_time", ftString, 20},
        {"is_completed", ftBoolean, 0}}},
      {"DataSetSummary",
       &summary,
       {{"name", ftString, 20},
        {"t_value", ftInteger, 0},
        {"p_value", ftInteger, 0},
        {"v_value", ftInteger, 0},
        {"s_value", ftString, 255}}},
      {"DataSetFileContent", &fileContent, {{"file_id", ftInteger, 0}, {"content", ftMemo, 0}}},
      {"DataSetNameSpaceUsage",
       &usage,
       {{"name", ftString, 255},
        {"is_vendor", ftBoolean, 0},
        {"namespace_nr", ftInteger, 0},
        {"file_id", ftInteger, 0},
        {"line_nr", ftInteger, 0},
        {"char_nr", ftInteger, 0}}},
      {"DataSetNode",
       &node,
       {{"id", ftInteger, 0},
        {"parent_id", ftInteger, 0},
        {"__parent_ids", ftString, 255},
        {"__rulename", ftString, 25},
        {"sequence", ftInteger, 0},
        {"level", ftInteger, 0},
        {"node_type", ftString, 14},
        {"name", ftString, 255},
        {"is_required", ftBoolean, 0},
        {"__accept_all", ftBoolean, 0},
        {"description", ftString, 255},
        {"dir_name", ftString, 255},
        {"file_def_id", ftInteger, 0},
        {"is_validated", ftBoolean, 0},
        {"is_valid", ftBoolean, 0},
        {"is_visible", ftBoolean, 0},
        {"has_visible_childs", ftBoolean, 0},
        {"line_nr", ftInteger, 0},
        {"char_nr", ftInteger, 0},
        {"file_id", ftInteger, 0},
        {"code_file_id", ftInteger, 0},
        {"access", ftString, 10},
        {"is_abstract", ftBoolean, 0},
        {"is_final", ftBoolean, 0},
        {"is_magic", ftBoolean, 0},
        {"is_readonly", ftBoolean, 0},
        {"is_static", ftBoolean, 0},
        {"is_unit", ftBoolean, 0}}},
      {"DataSetDpc",
       &dpc,
       {{"id", ftInteger, 0},
        {"object_type", ftString, 1},
        {"object_namespace", ftString, 255},
        {"object_name", ftString, 255},
        {"dpc_object_type", ftString, 1},
        {"dpc_object_namespace", ftString, 255},
        {"dpc_object_name", ftString, 255},
        {"dpc_type", ftString, 1},
        {"dpc_file_id", ftInteger, 0},
        {"file_id", ftInteger, 0},
        {"line_nr", ftInteger, 0},
        {"char_nr", ftInteger, 0}}},
  };
  // Each dedicated set must already be active right after construction. Its FieldCount must match
  // the list, and its load type stays on request.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.DataSet->Name(), c.Name);
    EXPECT_TRUE(c.DataSet->Active());
    EXPECT_EQ(c.DataSet->FieldCount(), static_cast<int>(c.Fields.size()));
    EXPECT_EQ(c.DataSet->FLoadType, dltOnRequest);
    ExpectFields(c.DataSet->FieldDefs(), c.Fields);
  }
}

TEST(DataSetsTest, ColumnListsOfPlainTables) {
  struct TCase {
    const char* Table;
    TFieldSpecList Specs;
    std::vector<TExpectedField> Fields;
  };
  // Each spec function yields the complete column list of its table, checked in full and in order.
  const TCase cases[] = {
      {"interface_extend",
       InterfaceExtendFields(),
       {{"extend_interface_name", ftString, 255},
        {"interface_id", ftInteger, 0},
        {"extend_interface_namespace", ftString, 255}}},
      {"trait_use",
       TraitUseFields(),
       {{"use_trait_name", ftString, 255},
        {"file_id", ftInteger, 0},
        {"line_nr", ftInteger, 0},
        {"char_nr", ftInteger, 0},
        {"use_trait_namespace", ftString, 255},
        {"class_id", ftInteger, 0},
        {"enum_id", ftInteger, 0},
        {"trait_id", ftInteger, 0}}},
      {"var",
       VarFields(),
       {{"name", ftString, 255},
        {"name_case", ftString, 1},
        {"name_word_count", ftInteger, 0},
        {"is_vendor", ftBoolean, 0},
        {"is_global", ftBoolean, 0},
        {"array_dimensions", ftInteger, 0},
        {"usage_count", ftInteger, 0}}},
      {"error_handling",
       ErrorHandlingFields(),
       {{"error_handling_type", ftString, 14},
        {"file_id", ftInteger, 0},
        {"line_nr", ftInteger, 0},
        {"char_nr", ftInteger, 0},
        {"is_vendor", ftBoolean, 0},
        {"code", ftString, 255},
        {"object_type", ftString, 1},
        {"object_name", ftString, 255},
        {"function_name", ftString, 255},
        {"function_nr", ftInteger, 0}}},
      {"validation_result",
       ValidationResultFields(),
       {{"id", ftInteger, 0},
        {"file_id", ftInteger, 0},
        {"dir_name", ftString, 255},
        {"file_name", ftString, 255},
        {"name", ftString, 255},
        {"error_msg", ftString, 255},
        {"group_name", ftString, 255},
        {"rule_name", ftString, 255},
        {"msg", ftString, 255},
        {"node_data", ftMemo, 0},
        {"line_nr", ftInteger, 0},
        {"char_nr", ftInteger, 0},
        {"is_ignored", ftBoolean, 0},
        {"node_id", ftInteger, 0},
        {"node_def_id", ftInteger, 0},
        {"node_type", ftString, 12}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Table);
    ExpectFields(DefsOf(c.Specs), c.Fields);
  }
}

// Column counts, and where the kinds of a few notable columns are.
TEST(DataSetsTest, ColumnCountsAndNotableColumns) {
  // Position is the zero-based index that IndexOf returns. For example, file has 35 columns, so
  // its last one, close_tag_char_nr, sits at 34.
  struct TCase {
    const char* Table;
    TFieldSpecList Specs;
    int Count;
    const char* Column;  // a column to check
    int Position;
    TFieldType DataType;
    int Size;
  };
  // A table may appear in more than one case to check several columns, as file does.
  const TCase cases[] = {
      {"dir", DirFields(), 17, "id", 0, ftAutoInc, 0},
      {"file", FileFields(), 35, "structure_logic_factor", 27, ftFloat, 0},
      {"file", FileFields(), 35, "close_tag_char_nr", 34, ftInteger, 0},
      {"name_space", NameSpaceFields(), 10, "segment_count", 9, ftInteger, 0},
      {"const", ConstFields(), 14, "access", 9, ftString, 10},
      {"enum", EnumFields(), 27, "enum_type", 13, ftString, 6},
      {"class", ClassFields(), 47, "related_dependency_count", 46, ftInteger, 0},
      {"interface", InterfaceFields(), 22, "name", 4, ftString, 100},
      {"trait", TraitFields(), 34, "name", 1, ftString, 255},
      // type_is_scalar is a boolean in both tables.
      {"property", PropertyFields(), 26, "type_is_scalar", 16, ftBoolean, 0},
      {"argument", ArgumentFields(), 26, "type_is_scalar", 19, ftBoolean, 0},
      {"interface_implement", InterfaceImplementFields(), 6, "is_vendor", 5, ftBoolean, 0},
      {"doc_comment_param", DocCommentParamFields(), 13, "description", 12, ftString, 255},
      {"var_usage", VarUsageFields(), 10, "array_dimensions", 6, ftInteger, 0},
      {"string", StringFields(), 12, "type", 2, ftString, 8},
      {"comment", CommentFields(), 10, "length", 5, ftInteger, 0},
      {"object_create", ObjectCreateFields(), 16, "code", 15, ftString, 255},
      {"if_condition", IfConditionFields(), 15, "complexity", 10, ftInteger, 0},
      {"ternary_operator", TernaryOperatorFields(), 13, "code", 5, ftString, 255},
      {"function_call", FunctionCallFields(), 14, "is_debug_statement", 13, ftBoolean, 0},
      {"method_call", MethodCallFields(), 15, "has_null_save_operator", 10, ftBoolean, 0},
      {"return_statement", ReturnStatementFields(), 18, "return_type", 3, ftString, 15},
      {"loop_condition", LoopConditionFields(), 16, "loop_type", 0, ftString, 8},
      {"function", FunctionFields(), 44, "is_anonymous", 43, ftBoolean, 0},
      {"method", MethodFields(), 51, "access", 19, ftString, 100},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Table) + "." + c.Column);
    const TFieldDefs defs = DefsOf(c.Specs);
    EXPECT_EQ(defs.Count(), c.Count);
    // IndexOf checks the place of the column, and Find checks its definition. Find's pointer is
    // asserted non-null before use, and that ASSERT ends the whole test, not just the current
    // case.
    EXPECT_EQ(defs.IndexOf(c.Column), c.Position);
    const TFieldDef* def = defs.Find(c.Column);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->DataType, c.DataType);
    if (c.DataType == ftString) {
      EXPECT_EQ(def->Size, c.Size);
    }
  }
}

// `function` and `method` share their first thirteen and last thirty columns; `method` has
// its own block of eight in between, `function` one closing column of its own.
TEST(DataSetsTest, FunctionAndMethodShareTheirLayout) {
  // The counts add up as follows. Method has 13 shared columns, then its block of 8, then 30
  // shared, for 51. Function has 13, then 30, then one of its own, for 44.
  const TFieldDefs function = DefsOf(FunctionFields());
  const TFieldDefs method = DefsOf(MethodFields());
  // Both counts are asserted first so that the fixed offsets below stay inside both lists.
  ASSERT_EQ(function.Count(), 44);
  ASSERT_EQ(method.Count(), 51);
  for (int i = 0; i < 13; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(function[i].Name, method[i].Name);
    EXPECT_EQ(function[i].DataType, method[i].DataType);
  }
  EXPECT_EQ(function[0].Name, "nr");
  EXPECT_EQ(function[12].Name, "char_nr");
  const char* methodBlock[] = {"object_type", "object_name", "is_abstract", "is_static",
                               "is_final",    "is_magic",    "access",      "has_access_modifier"};
  // Method columns 13 to 20 form its own block, in this exact order.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(method[13 + i].Name, methodBlock[i]);
  // Shared columns in method sit 8 places later than in function. For example, function[42] pairs
  // with method[50], complexity, so function[43], is_anonymous, is its own.
  for (int i = 0; i < 30; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(function[13 + i].Name, method[21 + i].Name);
    EXPECT_EQ(function[13 + i].DataType, method[21 + i].DataType);
  }
  EXPECT_EQ(function[13].Name, "doc_comment_result_type_namespace");
  EXPECT_EQ(method[50].Name, "complexity");
}

}  // namespace
}  // namespace vintrel
