/*
 * Builds a table of varchar sizes, keyed by table name and then column name, once from the
 * schema's field lists. Two uses read it: single lookups, where ColumnTextSize feeds
 * TextForColumn, and per-table size functions for the record writers. Unknown tables or columns,
 * and columns that are not sized strings, give 0.
 */
#include "snapshot/ColumnSizes.h"

#include <algorithm>
#include <map>
#include <utility>

#include "snapshot/DataSets.h"
#include "db/ColumnValues.h"

namespace vintrel {

namespace {

using TSizes = std::map<std::string, std::size_t, std::less<>>;

/// Column sizes per table name, from the field lists of the schema.
const std::map<std::string, TSizes, std::less<>>& AllSizes() {
  // A function-local static built on first use; C++ runs this initializer once even when several
  // threads call at the same time.
  static const std::map<std::string, TSizes, std::less<>> sizes = [] {
    const std::pair<const char*, TFieldSpecList (*)()> kTables[] = {
        {"DataSetDir", DirFields},
        {"DataSetFile", FileFields},
        {"DataSetFileContent", FileContentFields},
        {"DataSetDpc", DpcFields},
        {"DataSetProject", ProjectFields},
        {"DataSetSummary", SummaryFields},
        {"DataSetNameSpace", NameSpaceFields},
        {"DataSetNameSpaceUsage", NameSpaceUsageFields},
        {"DataSetNode", NodeFields},
        {"DataSetConst", ConstFields},
        {"DataSetEnum", EnumFields},
        {"DataSetClass", ClassFields},
        {"DataSetInterface", InterfaceFields},
        {"DataSetTrait", TraitFields},
        {"DataSetProperty", PropertyFields},
        {"DataSetFunction", FunctionFields},
        {"DataSetMethod", MethodFields},
        {"DataSetArgument", ArgumentFields},
        {"DataSetDocCommentParam", DocCommentParamFields},
        {"DataSetVar", VarFields},
        {"DataSetVarUsage", VarUsageFields},
        {"DataSetString", StringFields},
        {"DataSetComment", CommentFields},
        {"DataSetObjectCreate", ObjectCreateFields},
        {"DataSetIfCondition", IfConditionFields},
        {"DataSetTernaryOperator", TernaryOperatorFields},
        {"DataSetFunctionCall", FunctionCallFields},
        {"DataSetMethodCall", MethodCallFields},
        {"DataSetInterfaceImplement", InterfaceImplementFields},
        {"DataSetInterfaceExtend", InterfaceExtendFields},
        {"DataSetTraitUse", TraitUseFields},
        {"DataSetErrorHandling", ErrorHandlingFields},
        {"DataSetReturnStatement", ReturnStatementFields},
        {"DataSetLoopCondition", LoopConditionFields},
        {"DataSetValidationResult", ValidationResultFields},
    };
    std::map<std::string, TSizes, std::less<>> all;
    for (const auto& [dataSet, fields] : kTables) {
      // The key is the table name that GetTableName gives for the data set, so callers look sizes
      // up by table name, not by data set name.
      TSizes& table = all[GetTableName(dataSet)];
      // Only string fields with a positive size are stored; every other column is absent and reads
      // as 0.
      for (const TFieldSpec& spec : fields())
        if (spec.DataType == ftString && spec.Size > 0) table[spec.Name] = static_cast<std::size_t>(spec.Size);
    }
    return all;
  }();
  return sizes;
}

}  // namespace

std::size_t ColumnTextSize(std::string_view table, std::string_view column) {
  const auto& all = AllSizes();
  // std::less<> lets find take the string_view directly, without building a std::string.
  const auto tableSizes = all.find(table);
  if (tableSizes == all.end()) return 0;
  const auto columnSize = tableSizes->second.find(column);
  return columnSize == tableSizes->second.end() ? 0 : columnSize->second;
}

// A column without a recorded size passes 0 to TextForSize.
std::string TextForColumn(std::string_view table, std::string_view column, std::string_view bytes) {
  return TextForSize(bytes, ColumnTextSize(table, column));
}

// An unknown table yields an empty function object. The lambda keeps a pointer into the static
// map, which is never changed after it is built, so the pointer stays valid.
TActiveRecord::TColumnTextSizes ColumnTextSizesOf(std::string_view table) {
  const auto& all = AllSizes();
  const auto tableSizes = all.find(table);
  if (tableSizes == all.end()) return {};
  return [sizes = &tableSizes->second](std::string_view column) -> std::size_t {
    const auto columnSize = sizes->find(column);
    return columnSize == sizes->end() ? 0 : columnSize->second;
  };
}

}  // namespace vintrel
