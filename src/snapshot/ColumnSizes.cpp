#include "snapshot/ColumnSizes.h"

#include <algorithm>
#include <map>
#include <utility>

#include "snapshot/DataSets.h"
#include "util/Utf8.h"

namespace vintrel {

namespace {

using TSizes = std::map<std::string, std::size_t, std::less<>>;

/// Column sizes per table name, from the field lists of the schema.
const std::map<std::string, TSizes, std::less<>>& AllSizes() {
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
      TSizes& table = all[GetTableName(dataSet)];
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
  const auto tableSizes = all.find(table);
  if (tableSizes == all.end()) return 0;
  const auto columnSize = tableSizes->second.find(column);
  return columnSize == tableSizes->second.end() ? 0 : columnSize->second;
}

std::string CutToChars(std::string utf8, std::size_t chars) {
  if (utf8.size() <= chars) return utf8;  // a character is at least one byte
  std::size_t count = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) continue;  // inside a character
    if (count == chars) {
      utf8.resize(i);
      break;
    }
    ++count;
  }
  return utf8;
}

std::string TextForSize(std::string_view bytes, std::size_t chars) {
  std::string text = ToValidUtf8(bytes);
  if (chars > 0) return CutToChars(std::move(text), chars);
  return text;
}

std::string TextForColumn(std::string_view table, std::string_view column, std::string_view bytes) {
  return TextForSize(bytes, ColumnTextSize(table, column));
}

std::int64_t IntegerForColumn(std::string_view column, std::int64_t value) {
  if (column == "id") return std::clamp<std::int64_t>(value, 0, 4294967295LL);
  return std::clamp<std::int64_t>(value, -2147483648LL, 2147483647LL);
}

double FloatForColumn(double value) {
  constexpr double kLimit = 999999999.99;
  return std::clamp(value, -kLimit, kLimit);
}

}  // namespace vintrel
