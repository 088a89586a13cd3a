#include "snapshot/DpcDataSetBuilder.h"
#include "util/tavik_functions.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>

#include "analysis/PHPInternalClasses.h"
#include "snapshot/ActiveRecordRepository.h"
#include "snapshot/CodeDbData.h"
#include "snapshot/ColumnSizes.h"
#include "snapshot/DataBase.h"
#include "util/TavikDataSetHelper.h"

namespace vintrel {

/// One dependency record before it is written.
struct TDpcDataSetBuilder::TDpcRow {
  std::string ObjectType;
  std::string ObjectNamespace;
  std::string ObjectName;
  std::string DpcObjectType;
  std::string DpcObjectNamespace;
  std::string DpcObjectName;
  std::string DpcType;
  std::int64_t FileId = 0;
  std::int64_t LineNr = 0;
  std::int64_t CharNr = 0;
};

namespace {

/// Walks a table from its first to its last row in natural order and unfiltered, and puts the
/// caller's view back afterwards.
template <typename F>
void WalkTable(TDataSetBase& table, F&& visit) {
  if (!table.Active()) return;
  TTavikDataSetState state = TTavikDataSetHelper::GetState(table);
  try {
    table.SetFiltered(false);
    table.SetIndexFieldNames("");
    for (table.First(); !table.Eof(); table.Next()) visit();
  } catch (...) {
    TTavikDataSetHelper::SetState(table, state);
    throw;
  }
  TTavikDataSetHelper::SetState(table, state);
}

/// Rows of a table as the walk sees them: all of them, filter or not.
int RowCount(TDataSetBase& table) {
  if (!table.Active()) return 0;
  int count = 0;
  for (std::uint32_t row = 0; row < table.PhysicalRowCount(); ++row)
    if (!table.RowDeleted(row)) ++count;
  return count;
}

std::string Text(const TDataSetBase& table, const char* field) { return table.FieldByName(field).AsString(); }
std::int64_t Integer(const TDataSetBase& table, const char* field) { return table.FieldByName(field).AsInteger(); }
bool Boolean(const TDataSetBase& table, const char* field) { return table.FieldByName(field).AsBoolean(); }

}  // namespace

void TDpcDataSetBuilder::SetPosition(TDpcRow& row, const TDataSetBase& table) {
  row.FileId = Integer(table, "file_id");
  row.LineNr = Integer(table, "line_nr");
  row.CharNr = Integer(table, "char_nr");
}

TDpcDataSetBuilder::TDpcDataSetBuilder(TCodeDbData& codeDbData)
    : FCodeDbData(codeDbData), FRecords(std::make_unique<TActiveRecordRepository>(codeDbData.Context().DataBase)) {}

TDpcDataSetBuilder::~TDpcDataSetBuilder() = default;

const std::vector<std::string>& TDpcDataSetBuilder::SourceDataSetNames() {
  static const std::vector<std::string> names = {
      "DataSetClass",       "DataSetEnum",  "DataSetMethod",   "DataSetArgument",
      "DataSetProperty",    "DataSetTrait", "DataSetTraitUse", "DataSetInterfaceImplement",
      "DataSetObjectCreate"};
  return names;
}

bool TDpcDataSetBuilder::IsType(std::string_view name) {
  auto trimmed = [](char c) { return c == ' ' || c == '[' || c == ']' || c == '?'; };
  while (!name.empty() && trimmed(name.front())) name.remove_prefix(1);
  while (!name.empty() && trimmed(name.back())) name.remove_suffix(1);
  const std::string lower = tavik_lower(name);
  static constexpr std::array<std::string_view, 19> kNoTypes = {
      "self",  "string", "bool",  "boolean",   "int",    "integer",  "void",  "true",   "false", "never",
      "float", "null",   "mixed", "exception", "static", "resource", "$this", "object", "array"};
  return std::find(kNoTypes.begin(), kNoTypes.end(), lower) == kNoTypes.end();
}

void TDpcDataSetBuilder::StepProgress() {
  ++FIndex;
  if (OnProgress) OnProgress(FIndex);
}

void TDpcDataSetBuilder::WriteRow(const TDpcRow& row) {
  if (FOnlyFiles && FOnlyFiles->count(row.FileId) == 0) return;
  TActiveRecord& r = FRecords->Dpc();
  r.Append();
  r.FieldByName("object_type").SetAsString(row.ObjectType);
  r.FieldByName("object_namespace").SetAsString(row.ObjectNamespace);
  r.FieldByName("object_name").SetAsString(row.ObjectName);
  r.FieldByName("dpc_object_type").SetAsString(row.DpcObjectType);
  r.FieldByName("dpc_object_namespace").SetAsString(row.DpcObjectNamespace);
  r.FieldByName("dpc_object_name").SetAsString(row.DpcObjectName);
  r.FieldByName("dpc_type").SetAsString(row.DpcType);
  r.FieldByName("dpc_file_id").SetAsInteger(0);
  r.FieldByName("file_id").SetAsInteger(row.FileId);
  r.FieldByName("line_nr").SetAsInteger(row.LineNr);
  r.FieldByName("char_nr").SetAsInteger(row.CharNr);
  r.Post();
  if (row.DpcObjectType == "C") {
    // The names as the table stores them, which is what the class lookup compares.
    FClassTargets.push_back({r.FieldByName("id").AsInteger(),
                             TextForColumn("dpc", "dpc_object_namespace", row.DpcObjectNamespace),
                             TextForColumn("dpc", "dpc_object_name", row.DpcObjectName)});
  }
}

std::string TDpcDataSetBuilder::TypeLetter(const std::string& nameSpace, const std::string& name,
                                           bool enumOnlyWhenNoClass) {
  if (enumOnlyWhenNoClass && FCodeDbData.ClassExists(nameSpace, name)) return "C";
  return FCodeDbData.EnumExists(nameSpace, name) ? "E" : "C";
}

void TDpcDataSetBuilder::Execute() {
  FOnlyFiles = nullptr;
  Build();
  // The in-memory table tells the same as the database (nothing to tell without source rows).
  if (FMax > 0) FCodeDbData.Context().DataBase.LoadDataSet(FCodeDbData.DataSetDpc(), "", "*");
}

void TDpcDataSetBuilder::ExecuteForFiles(const std::set<std::int64_t>& fileIds, std::int64_t lastId) {
  FOnlyFiles = &fileIds;
  FRecords->Dpc().ContinueIdsAfter(lastId);
  try {
    Build();
  } catch (...) {
    FOnlyFiles = nullptr;
    throw;
  }
  FOnlyFiles = nullptr;
}

void TDpcDataSetBuilder::Build() {
  FIndex = 0;
  FClassTargets.clear();
  TDataSetBase& classes = FCodeDbData.DataSetClass();
  TDataSetBase& methods = FCodeDbData.DataSetMethod();
  TDataSetBase& properties = FCodeDbData.DataSetProperty();
  TDataSetBase& arguments = FCodeDbData.DataSetArgument();
  TDataSetBase& traitUses = FCodeDbData.DataSetTraitUse();
  TDataSetBase& implements = FCodeDbData.DataSetInterfaceImplement();
  TDataSetBase& creations = FCodeDbData.DataSetObjectCreate();
  FMax = RowCount(classes) + RowCount(methods) + RowCount(properties) + RowCount(arguments) + RowCount(traitUses) +
         RowCount(implements) + RowCount(creations);
  if (OnStart) OnStart(FMax);
  if (FMax == 0) return;

  AddClassExtends(classes);
  AddResultTypes(methods);
  AddPropertyTypes(properties);
  AddArgumentTypes(arguments);
  AddTraitUses(traitUses);
  AddInterfaceImplements(implements);
  AddObjectCreations(creations);
  FillDpcFileIds();
}

void TDpcDataSetBuilder::AddClassExtends(TDataSetBase& classes) {
  const TPHPInternalClasses& internalClasses = TPHPInternalClasses::Instance();
  WalkTable(classes, [&] {
    StepProgress();
    const std::string extends = Text(classes, "extends_class_name");
    if (extends.empty() || internalClasses.IsInternalClass(extends) || !IsType(extends)) return;
    TDpcRow row;
    row.ObjectType = "C";
    row.ObjectNamespace = Text(classes, "namespace");
    row.ObjectName = Text(classes, "name");
    row.DpcObjectType = "C";
    row.DpcObjectNamespace = Text(classes, "extends_namespace");
    row.DpcObjectName = extends;
    row.DpcType = "E";
    SetPosition(row, classes);
    WriteRow(row);
  });
}

void TDpcDataSetBuilder::AddResultTypes(TDataSetBase& methods) {
  WalkTable(methods, [&] {
    StepProgress();
    std::string type = Text(methods, "result_type");
    std::string nameSpace = Text(methods, "result_type_namespace");
    bool isScalar = Boolean(methods, "result_type_is_scalar");
    if (type.empty()) {
      type = Text(methods, "doc_comment_result_type");
      nameSpace = Text(methods, "doc_comment_result_type_namespace");
      isScalar = Boolean(methods, "doc_comment_result_type_is_scalar");
    }
    if (type.empty() || isScalar || !IsType(type)) return;
    const std::string letter = TypeLetter(nameSpace, type, true);
    TDpcRow row;
    row.ObjectType = Text(methods, "object_type");
    row.ObjectNamespace = Text(methods, "namespace");
    row.ObjectName = Text(methods, "object_name");
    row.DpcObjectType = letter;
    row.DpcObjectNamespace = nameSpace;
    row.DpcObjectName = type;
    row.DpcType = "R";
    SetPosition(row, methods);
    WriteRow(row);
  });
}

void TDpcDataSetBuilder::AddPropertyTypes(TDataSetBase& properties) {
  WalkTable(properties, [&] {
    StepProgress();
    std::string type = Text(properties, "type");
    std::string nameSpace = Text(properties, "type_namespace");
    bool isScalar = Boolean(properties, "type_is_scalar");
    if (type.empty()) {
      type = Text(properties, "doc_comment_type");
      nameSpace = Text(properties, "doc_comment_type_namespace");
      isScalar = Boolean(properties, "doc_comment_type_is_scalar");
    }
    if (type.empty() || isScalar || !IsType(type)) return;
    const std::string letter = TypeLetter(nameSpace, type, true);
    TDpcRow row;
    row.ObjectType = Text(properties, "object_type");
    row.ObjectNamespace = Text(properties, "namespace");
    row.ObjectName = Text(properties, "object_name");
    row.DpcObjectType = letter;
    row.DpcObjectNamespace = nameSpace;
    row.DpcObjectName = type;
    row.DpcType = "P";
    SetPosition(row, properties);
    WriteRow(row);
  });
}

void TDpcDataSetBuilder::AddArgumentTypes(TDataSetBase& arguments) {
  WalkTable(arguments, [&] {
    StepProgress();
    if (Boolean(arguments, "is_internal") || Boolean(arguments, "is_scalar")) return;
    std::string type = Text(arguments, "type");
    std::string nameSpace = Text(arguments, "type_namespace");
    if (type.empty()) {
      type = Text(arguments, "doc_comment_type");
      nameSpace = Text(arguments, "doc_comment_type_namespace");
    }
    if (type.empty() || !IsType(type)) return;
    TDpcRow row;
    row.ObjectType = Text(arguments, "object_type");
    row.ObjectNamespace = Text(arguments, "namespace");
    row.ObjectName = Text(arguments, "object_name");
    row.DpcObjectType = TypeLetter(nameSpace, type, false);
    row.DpcObjectNamespace = nameSpace;
    row.DpcObjectName = type;
    row.DpcType = "A";
    SetPosition(row, arguments);
    WriteRow(row);
  });
}

TDataSetBase* TDpcDataSetBuilder::FindOwner(const TDataSetBase& link, std::string& letter) {
  const std::int64_t classId = Integer(link, "class_id");
  const std::int64_t enumId = Integer(link, "enum_id");
  if (classId > 0) {
    letter = "C";
    return FCodeDbData.ClassExists(classId) ? &FCodeDbData.DataSetClass() : nullptr;
  }
  if (enumId > 0) {
    letter = "E";
    return FCodeDbData.EnumExists(enumId) ? &FCodeDbData.DataSetEnum() : nullptr;
  }
  letter = "T";
  return FCodeDbData.TraitExists(Integer(link, "trait_id")) ? &FCodeDbData.DataSetTrait() : nullptr;
}

void TDpcDataSetBuilder::AddTraitUses(TDataSetBase& traitUses) {
  WalkTable(traitUses, [&] {
    StepProgress();
    std::string letter;
    TDataSetBase* owner = FindOwner(traitUses, letter);
    const std::string traitName = Text(traitUses, "use_trait_name");
    // A link whose owner is missing would take the position of whatever row the owner table
    // happens to be on: it is left out.
    if (!owner || !IsType(traitName)) return;
    TDpcRow row;
    row.ObjectType = letter;
    row.ObjectNamespace = Text(*owner, "namespace");
    row.ObjectName = Text(*owner, "name");
    row.DpcObjectType = "T";
    row.DpcObjectNamespace = Text(traitUses, "use_trait_namespace");
    row.DpcObjectName = traitName;
    row.DpcType = "U";
    SetPosition(row, *owner);
    WriteRow(row);
  });
}

void TDpcDataSetBuilder::AddInterfaceImplements(TDataSetBase& implements) {
  WalkTable(implements, [&] {
    StepProgress();
    std::string letter;
    TDataSetBase* owner = FindOwner(implements, letter);
    const std::string interfaceName = Text(implements, "interface_name");
    if (!owner || !IsType(interfaceName)) return;
    TDpcRow row;
    row.ObjectType = letter;
    row.ObjectNamespace = Text(*owner, "namespace");
    row.ObjectName = Text(*owner, "name");
    row.DpcObjectType = "I";
    row.DpcObjectNamespace = Text(implements, "interface_namespace");
    row.DpcObjectName = interfaceName;
    row.DpcType = "I";
    SetPosition(row, *owner);
    WriteRow(row);
  });
}

void TDpcDataSetBuilder::AddObjectCreations(TDataSetBase& creations) {
  WalkTable(creations, [&] {
    StepProgress();
    const std::string className = Text(creations, "create_object_class_name");
    if (Boolean(creations, "is_internal") || Boolean(creations, "is_var") || !IsType(className)) return;
    TDpcRow row;
    row.ObjectType = Text(creations, "object_type");
    row.ObjectNamespace = Text(creations, "namespace");
    row.ObjectName = Text(creations, "object_name");
    row.DpcObjectType = "C";
    row.DpcObjectNamespace = Text(creations, "create_object_namespace");
    row.DpcObjectName = className;
    row.DpcType = "O";
    SetPosition(row, creations);
    WriteRow(row);
  });
}

void TDpcDataSetBuilder::FillDpcFileIds() {
  // The rows that depend on a class of the project get its file, before the table is read
  // back: rows still held by the writer take the value in memory instead of as an update.
  TDataSetBase& classes = FCodeDbData.DataSetClass();
  TActiveRecord& writer = FRecords->Dpc();
  for (const TClassTarget& target : FClassTargets) {
    if (!FCodeDbData.ClassExists(target.NameSpace, target.Name)) continue;
    writer.Edit();
    writer.FieldByName("id").SetAsInteger(target.Id);
    writer.FieldByName("dpc_file_id").SetAsInteger(Integer(classes, "file_id"));
    writer.Post();
  }
  FClassTargets.clear();
}

}  // namespace vintrel
