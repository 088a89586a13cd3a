/*
 * Builds the `dpc` dependency rows from the loaded source tables. Build counts the source rows,
 * then walks each table with WalkTable. The Add... methods fill a TDpcRow per dependency and pass
 * it to WriteRow, which looks up the depended-on type's letter and file and appends the record.
 * Writing order is class extends, method, property and argument types, trait uses, implements,
 * interface extends, creations, then class references. FOnlyFiles, set only while ExecuteForFiles
 * runs, limits which rows are written. Several lookups move the cursor of a shared table, and the
 * order of reads and writes around them matters.
 */
#include "snapshot/DpcDataSetBuilder.h"
#include "util/tavik_functions.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>

#include "analysis/PHPInternalClasses.h"
#include "analysis/PHPTypeReference.h"
#include "snapshot/ActiveRecordRepository.h"
#include "snapshot/CodeDbData.h"
#include "snapshot/ColumnSizes.h"
#include "db/DataBase.h"
#include "snapshot/SnapshotRules.h"
#include "util/TavikDataSetHelper.h"

namespace vintrel {

/// One dependency record before it is written.
struct TDpcDataSetBuilder::TDpcRow {
  // Letter of the depending type ("C", "I", "E", "T", or whatever the source row's `object_type`
  // column holds).
  std::string ObjectType;
  std::string ObjectNamespace;
  std::string ObjectName;
  std::string DpcObjectType;
  std::string DpcObjectNamespace;
  std::string DpcObjectName;
  std::string DpcType;
  // Position of the dependency in its file; WriteRow also tests the file id against FOnlyFiles.
  std::int64_t FileId = 0;
  std::int64_t LineNr = 0;
  std::int64_t CharNr = 0;
};

namespace {

/// Walks a table from its first to its last row in natural order and unfiltered, and puts the
/// caller's view back afterwards.
template <typename F>
void WalkTable(TDataSetBase& table, F&& visit) {
  // An inactive (unloaded) table is skipped, matching RowCount's 0 for it.
  if (!table.Active()) return;
  // The caller's filter, index and cursor are saved so that they can be restored on both the
  // normal and the throwing path.
  TTavikDataSetState state = TTavikDataSetHelper::GetState(table);
  try {
    // Filter and index are cleared so that every row is visited in physical order, as RowCount
    // counts them.
    table.SetFiltered(false);
    table.SetIndexFieldNames("");
    // visit reads the current row through the table itself; it gets no row argument.
    for (table.First(); !table.Eof(); table.Next()) visit();
  } catch (...) {
    TTavikDataSetHelper::SetState(table, state);
    throw;
  }
  TTavikDataSetHelper::SetState(table, state);
}

/// Rows of a table as the walk sees them: all of them, filter or not.
int RowCount(TDataSetBase& table) {
  // Counts physical rows that are not deleted, ignoring any filter, so FMax matches the number of
  // StepProgress calls the walks make.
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

// Copies the position columns of whichever table is current; for trait uses and implements that is
// the owner table, not the link table.
void TDpcDataSetBuilder::SetPosition(TDpcRow& row, const TDataSetBase& table) {
  row.FileId = Integer(table, "file_id");
  row.LineNr = Integer(table, "line_nr");
  row.CharNr = Integer(table, "char_nr");
}

// The record repository writes to the same database the code data uses.
TDpcDataSetBuilder::TDpcDataSetBuilder(TCodeDbData& codeDbData)
    : FCodeDbData(codeDbData), FRecords(std::make_unique<TActiveRecordRepository>(codeDbData.Context().DataBase)) {}

TDpcDataSetBuilder::~TDpcDataSetBuilder() = default;

const std::vector<std::string>& TDpcDataSetBuilder::SourceDataSetNames() {
  static const std::vector<std::string> names = {
      "DataSetClass",           "DataSetEnum",        "DataSetInterface",
      "DataSetMethod",          "DataSetArgument",    "DataSetProperty",
      "DataSetTrait",           "DataSetTraitUse",    "DataSetInterfaceImplement",
      "DataSetInterfaceExtend", "DataSetObjectCreate"};
  return names;
}

// The name is trimmed before comparing, so "?int" becomes "int" and is rejected, while "Foo[]"
// becomes "Foo" and is accepted. The empty name passes, since it matches no keyword.
bool TDpcDataSetBuilder::IsType(std::string_view name) {
  auto trimmed = [](char c) { return c == ' ' || c == '[' || c == ']' || c == '?'; };
  while (!name.empty() && trimmed(name.front())) name.remove_prefix(1);
  while (!name.empty() && trimmed(name.back())) name.remove_suffix(1);
  // Lower-casing makes "String" and "STRING" match the keyword list.
  const std::string lower = tavik_lower(name);
  static constexpr std::array<std::string_view, 19> kNoTypes = {
      "self",  "string", "bool",  "boolean",   "int",    "integer",  "void",  "true",   "false", "never",
      "float", "null",   "mixed", "exception", "static", "resource", "$this", "object", "array"};
  return std::find(kNoTypes.begin(), kNoTypes.end(), lower) == kNoTypes.end();
}

// Tries the four declared kinds in turn and returns the letter of the first table that holds the
// name. For example, "App\Repo" is not found as a class but is found as an interface, so it gives
// "I" and the interface row's file_id.
std::string TDpcDataSetBuilder::DeclaredTypeLetter(TCodeDbData& codeDbData, const std::string& nameSpace,
                                                   const std::string& name, const std::string& undeclared,
                                                   std::int64_t& fileId) {
  // The names as the tables store them (valid UTF-8, cut to the column), which is what the
  // lookups compare.
  const std::string storedNameSpace = TextForColumn("dpc", "dpc_object_namespace", nameSpace);
  const std::string storedName = TextForColumn("dpc", "dpc_object_name", name);
  // Each kind pairs its letter with the existence test and the table that test positions.
  struct TKind {
    const char* Letter;
    bool (TCodeDbData::*Exists)(const std::string&, const std::string&);
    TDataSetBase& (TCodeDbData::*Table)();
  };
  static const TKind kKinds[] = {{"C", &TCodeDbData::ClassExists, &TCodeDbData::DataSetClass},
                                 {"I", &TCodeDbData::InterfaceExists, &TCodeDbData::DataSetInterface},
                                 {"E", &TCodeDbData::EnumExists, &TCodeDbData::DataSetEnum},
                                 {"T", &TCodeDbData::TraitExists, &TCodeDbData::DataSetTrait}};
  for (const TKind& kind : kKinds) {
    TDataSetBase& table = (codeDbData.*kind.Table)();
    // An unloaded table is skipped, so its kind is never reported.
    if (!table.Active() || !(codeDbData.*kind.Exists)(storedNameSpace, storedName)) continue;
    // Reads file_id from the row that the Exists call positioned the table's cursor on.
    fileId = Integer(table, "file_id");
    return kind.Letter;
  }
  // An undeclared type has no file, so fileId is reset whatever the caller passed in.
  fileId = 0;
  return undeclared;
}

// Maps the dependency kind to a guess at the type's kind: "I" gives "I", "U" gives "T", and every
// other kind, including "E", "R" and "O", gives "C".
std::string TDpcDataSetBuilder::UndeclaredTypeLetter(const std::string& dpcType) {
  if (dpcType == "I") return "I";
  if (dpcType == "U") return "T";
  return "C";
}

// The Exception case runs before IsType because IsType rejects "exception" in any namespace. For
// example, ("App", "Exception") gives true, but the global Exception goes on to IsType and gives
// false.
bool TDpcDataSetBuilder::IsTypeOf(const std::string& nameSpace, const std::string& name) {
  if (!IsClassNameReference(name)) return false;
  // `Exception` is PHP's own only in the global namespace; a project's Exception class of
  // another namespace is a type like any other.
  if (nameSpace != CSGlobalNameSpace && !nameSpace.empty() && tavik_lower(name) == "exception") return true;
  return IsType(name);
}

bool TDpcDataSetBuilder::IsInternalType(const std::string& nameSpace, const std::string& name) {
  // Only the global namespace counts, so a project class `App\Closure` is not treated as internal.
  return nameSpace == CSGlobalNameSpace && TPHPInternalClasses::Instance().IsInternalClass(name);
}

// Counts every visited source row, whether or not it produces a record, so the last index reported
// equals FMax.
void TDpcDataSetBuilder::StepProgress() {
  ++FIndex;
  if (OnProgress) OnProgress(FIndex);
}

void TDpcDataSetBuilder::WriteRow(TDpcRow& row) {
  // The file filter runs before the type lookup, so skipped rows do not move any table cursor.
  if (FOnlyFiles && FOnlyFiles->count(row.FileId) == 0) return;
  std::int64_t dpcFileId = 0;
  // The letter and file are decided at write time, from the tables loaded at that moment.
  row.DpcObjectType = DeclaredTypeLetter(FCodeDbData, row.DpcObjectNamespace, row.DpcObjectName,
                                         UndeclaredTypeLetter(row.DpcType), dpcFileId);
  TActiveRecord& r = FRecords->Dpc();
  r.Append();
  r.FieldByName("object_type").SetAsString(row.ObjectType);
  r.FieldByName("object_namespace").SetAsString(row.ObjectNamespace);
  r.FieldByName("object_name").SetAsString(row.ObjectName);
  r.FieldByName("dpc_object_type").SetAsString(row.DpcObjectType);
  r.FieldByName("dpc_object_namespace").SetAsString(row.DpcObjectNamespace);
  r.FieldByName("dpc_object_name").SetAsString(row.DpcObjectName);
  r.FieldByName("dpc_type").SetAsString(row.DpcType);
  r.FieldByName("dpc_file_id").SetAsInteger(dpcFileId);
  r.FieldByName("file_id").SetAsInteger(row.FileId);
  r.FieldByName("line_nr").SetAsInteger(row.LineNr);
  r.FieldByName("char_nr").SetAsInteger(row.CharNr);
  r.Post();
}

void TDpcDataSetBuilder::WriteTypeRows(TDpcRow& row, const TDataSetBase& table, const std::string& nameSpace,
                                       const std::string& type, bool documented) {
  // A row with no written or documented type yields nothing.
  if (type.empty()) return;
  auto write = [&](const std::string& typeNameSpace, const std::string& typeName) {
    if (!IsTypeOf(typeNameSpace, typeName) || IsInternalType(typeNameSpace, typeName)) return;
    row.DpcObjectNamespace = typeNameSpace;
    row.DpcObjectName = typeName;
    WriteRow(row);
  };
  // One resolved name (the converter split it into namespace and name).
  if (!nameSpace.empty() && IsClassNameReference(type, documented)) {
    write(nameSpace, type);
    return;
  }
  // Compound types such as `A|B` or `Collection<int, Foo>` are split into their class-like names,
  // and each one is resolved separately.
  const std::vector<std::string> names = ClassNamesOfType(type, documented);
  if (names.empty()) return;
  // This run's name context for the file, with its imports, is preferred when one was supplied.
  const TCSNameContext* context = nullptr;
  if (NameContexts) {
    const auto known = NameContexts->find(row.FileId);
    if (known != NameContexts->end()) context = &known->second;
  }
  TCSNameContext fallback;
  if (!context) {
    fallback.NameSpace = Text(table, "namespace");
    // The fallback resolves against the row's own namespace (global when that is empty) and has no
    // imports.
    if (fallback.NameSpace.empty()) fallback.NameSpace = CSGlobalNameSpace;
    context = &fallback;
  }
  for (const std::string& name : names) {
    // Resolve applies the context's namespace and imports to the bare name.
    const std::string resolved = context->Resolve(name);
    const std::size_t slash = resolved.rfind('\\');
    // A resolved name without a backslash cannot be split into namespace and name, so it gives no
    // row.
    if (slash == std::string::npos) continue;
    // Splits at the last backslash, so "App\Model\User" becomes namespace "App\Model" and name
    // "User".
    write(resolved.substr(0, slash), resolved.substr(slash + 1));
  }
}

// A full build writes rows for every file, so any file filter left over from before is cleared.
void TDpcDataSetBuilder::Execute() {
  FOnlyFiles = nullptr;
  // The in-memory `dpc` table is reloaded only when rows may have been written; with FMax 0 it
  // stays as it was.
  Build();
  // The in-memory table tells the same as the database (nothing to tell without source rows).
  if (FMax > 0) LoadDataSet(FCodeDbData.Context().DataBase, FCodeDbData.DataSetDpc(), "", "*");
}

// FOnlyFiles points at the caller's set only for the duration of the call.
void TDpcDataSetBuilder::ExecuteForFiles(const std::set<std::int64_t>& fileIds, std::int64_t lastId) {
  FOnlyFiles = &fileIds;
  // New records continue numbering after lastId, so they follow the ids already in the table.
  FRecords->Dpc().ContinueIdsAfter(lastId);
  try {
    Build();
  } catch (...) {
    // The pointer is cleared on the throwing path too, so it never outlives the caller's set.
    FOnlyFiles = nullptr;
    throw;
  }
  FOnlyFiles = nullptr;
}

// Re-runs DeclaredTypeLetter for existing records whose depended-on name is in the set, and writes
// back only the rows whose letter or file changed.
void TDpcDataSetBuilder::RetypeRecords(const std::set<std::string>& typeNames, std::int64_t lastId) {
  if (typeNames.empty()) return;
  TDataBase& db = FCodeDbData.Context().DataBase;
  // A NULL column reads as the empty string.
  auto text = [](const TQueryRow& row, std::size_t column) {
    return row.IsNull[column] ? std::string() : row.Values[column];
  };
  // An empty or NULL number reads as 0, matching the 0 that is written for undeclared types.
  auto integer = [&text](const TQueryRow& row, std::size_t column) {
    const std::string value = text(row, column);
    return value.empty() ? std::int64_t{0} : std::stoll(value);
  };
  // Result columns by index: 0 id, 1 dpc_type, 2 dpc_object_type, 3 dpc_object_namespace, 4
  // dpc_object_name, 5 dpc_file_id.
  for (const TQueryRow& row :
       db.QueryRows("SELECT id, dpc_type, dpc_object_type, dpc_object_namespace, dpc_object_name, dpc_file_id FROM dpc "
                    "WHERE id <= " +
                    std::to_string(lastId) + " AND dpc_object_name IN (" + snapshot_rules::TextList(typeNames) + ")")) {
    std::int64_t fileId = 0;
    const std::string letter =
        DeclaredTypeLetter(FCodeDbData, text(row, 3), text(row, 4), UndeclaredTypeLetter(text(row, 1)), fileId);
    // Example: a record stored as "C" with file 0 whose name is now declared as an interface in
    // file 7 gets "I" and 7; an unchanged record is not written.
    if (letter != text(row, 2) || fileId != integer(row, 5))
      if (!db.ExecSqlWithValues("UPDATE dpc SET dpc_object_type = ?, dpc_file_id = ? WHERE id = ?",
                                {TDataBase::TextParam(letter), TDataBase::IntegerParam(fileId),
                                 TDataBase::IntegerParam(integer(row, 0))}))
        throw EDataBaseError(db.LastError());
  }
}

// Each run starts its progress at 0 and recomputes FMax.
void TDpcDataSetBuilder::Build() {
  FIndex = 0;
  TDataSetBase& classes = FCodeDbData.DataSetClass();
  TDataSetBase& methods = FCodeDbData.DataSetMethod();
  TDataSetBase& properties = FCodeDbData.DataSetProperty();
  TDataSetBase& arguments = FCodeDbData.DataSetArgument();
  TDataSetBase& traitUses = FCodeDbData.DataSetTraitUse();
  TDataSetBase& implements = FCodeDbData.DataSetInterfaceImplement();
  TDataSetBase& extends = FCodeDbData.DataSetInterfaceExtend();
  TDataSetBase& creations = FCodeDbData.DataSetObjectCreate();
  // The total covers each table that is walked, plus one step per class reference, so that the
  // progress calls add up to it.
  FMax = RowCount(classes) + RowCount(methods) + RowCount(properties) + RowCount(arguments) + RowCount(traitUses) +
         RowCount(implements) + RowCount(extends) + RowCount(creations) +
         (ClassReferences ? static_cast<int>(ClassReferences->size()) : 0);
  if (OnStart) OnStart(FMax);
  // With no source rows, no records are written and OnStart has still been raised.
  if (FMax == 0) return;

  // This call order fixes the record ids, because ids follow writing order.
  AddClassExtends(classes);
  AddWrittenTypes(
      methods, "R",
      {"result_type", "result_type_namespace", "doc_comment_result_type", "doc_comment_result_type_namespace"});
  const TTypeColumns typeColumns{"type", "type_namespace", "doc_comment_type", "doc_comment_type_namespace"};
  AddWrittenTypes(properties, "P", typeColumns);
  AddWrittenTypes(arguments, "A", typeColumns);
  AddTraitUses(traitUses);
  AddInterfaceImplements(implements);
  AddInterfaceExtends(extends);
  AddObjectCreations(creations);
  AddClassReferences();
}

void TDpcDataSetBuilder::AddClassExtends(TDataSetBase& classes) {
  // The rows are written after the walk: writing looks the depended-on type up in the class
  // table, which moves its cursor.
  std::vector<TDpcRow> rows;
  WalkTable(classes, [&] {
    StepProgress();
    const std::string extends = Text(classes, "extends_class_name");
    const std::string nameSpace = Text(classes, "extends_namespace");
    if (IsInternalType(nameSpace, extends) || !IsTypeOf(nameSpace, extends)) return;
    TDpcRow row;
    row.ObjectType = "C";
    row.ObjectNamespace = Text(classes, "namespace");
    row.ObjectName = Text(classes, "name");
    row.DpcObjectNamespace = nameSpace;
    row.DpcObjectName = extends;
    row.DpcType = "E";
    SetPosition(row, classes);
    rows.push_back(std::move(row));
  });
  // The depended-on type's table cursor may now move freely, since every row has already been
  // read.
  for (TDpcRow& row : rows) WriteRow(row);
}

// For each row, `type` holds either the written type or the documented one, never both;
// `documented` tells WriteTypeRows which parser rules apply.
void TDpcDataSetBuilder::AddWrittenTypes(TDataSetBase& table, const char* letter, const TTypeColumns& columns) {
  WalkTable(table, [&] {
    StepProgress();
    // The type that counts is the written one, else the documented one.
    std::string type = Text(table, columns.Type);
    std::string nameSpace = Text(table, columns.NameSpace);
    // An empty written type means the doc comment type is used, together with the doc comment
    // namespace.
    const bool documented = type.empty();
    if (documented) {
      type = Text(table, columns.DocType);
      nameSpace = Text(table, columns.DocNameSpace);
    }
    TDpcRow row;
    row.ObjectType = Text(table, "object_type");
    row.ObjectNamespace = Text(table, "namespace");
    row.ObjectName = Text(table, "object_name");
    row.DpcType = letter;
    SetPosition(row, table);
    WriteTypeRows(row, table, nameSpace, type, documented);
  });
}

// The owner is chosen by the first positive id, in the order class, enum, trait. The letter is set
// even when the owner is missing and nullptr is returned.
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
  // With neither a class_id nor an enum_id, the link is taken as belonging to a trait.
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
    if (!owner || !IsTypeOf(Text(traitUses, "use_trait_namespace"), traitName)) return;
    // Owner fields are read right away, while FindOwner's lookup still holds the owner table's
    // cursor.
    TDpcRow row;
    row.ObjectType = letter;
    row.ObjectNamespace = Text(*owner, "namespace");
    row.ObjectName = Text(*owner, "name");
    row.DpcObjectNamespace = Text(traitUses, "use_trait_namespace");
    row.DpcObjectName = traitName;
    row.DpcType = "U";
    // The position is the owner's declaration, not the position of the use clause.
    SetPosition(row, *owner);
    WriteRow(row);
  });
}

// Handles interface links in the same way as AddTraitUses, but also leaves out PHP's own
// interfaces, such as Countable.
void TDpcDataSetBuilder::AddInterfaceImplements(TDataSetBase& implements) {
  WalkTable(implements, [&] {
    StepProgress();
    std::string letter;
    TDataSetBase* owner = FindOwner(implements, letter);
    const std::string interfaceName = Text(implements, "interface_name");
    const std::string interfaceNameSpace = Text(implements, "interface_namespace");
    if (!owner || IsInternalType(interfaceNameSpace, interfaceName) || !IsTypeOf(interfaceNameSpace, interfaceName))
      return;
    TDpcRow row;
    row.ObjectType = letter;
    row.ObjectNamespace = Text(*owner, "namespace");
    row.ObjectName = Text(*owner, "name");
    row.DpcObjectNamespace = Text(implements, "interface_namespace");
    row.DpcObjectName = interfaceName;
    row.DpcType = "I";
    // The position is the owner's declaration.
    SetPosition(row, *owner);
    WriteRow(row);
  });
}

// The owning interface is found by interface_id, and InterfaceExists positions DataSetInterface on
// it.
void TDpcDataSetBuilder::AddInterfaceExtends(TDataSetBase& extends) {
  WalkTable(extends, [&] {
    StepProgress();
    const std::string name = Text(extends, "extend_interface_name");
    const std::string nameSpace = Text(extends, "extend_interface_namespace");
    if (IsInternalType(nameSpace, name) || !IsTypeOf(nameSpace, name) ||
        !FCodeDbData.InterfaceExists(Integer(extends, "interface_id")))
      return;
    // This read depends on the InterfaceExists call in the condition having moved the cursor to
    // the owner.
    const TDataSetBase& owner = FCodeDbData.DataSetInterface();
    TDpcRow row;
    row.ObjectType = "I";
    row.ObjectNamespace = Text(owner, "namespace");
    row.ObjectName = Text(owner, "name");
    row.DpcObjectNamespace = nameSpace;
    row.DpcObjectName = name;
    row.DpcType = "E";
    SetPosition(row, owner);
    WriteRow(row);
  });
}

// Special creation names are first replaced with the real class; then variable, internal and
// non-type creations are filtered out.
void TDpcDataSetBuilder::AddObjectCreations(TDataSetBase& creations) {
  WalkTable(creations, [&] {
    StepProgress();
    std::string className = Text(creations, "create_object_class_name");
    std::string classNameSpace = Text(creations, "create_object_namespace");
    TDpcRow row;
    row.ObjectType = Text(creations, "object_type");
    row.ObjectNamespace = Text(creations, "namespace");
    row.ObjectName = Text(creations, "object_name");
    // `new self` and `new static` in a type create an instance of that type (or, for static,
    // of a type derived from it), `new parent` one of the class it extends.
    const std::string lower = tavik_lower(className);
    // Example: `new static` inside App\Foo becomes App\Foo. With no owner name, "self" or "static"
    // stays as it is, and IsTypeOf rejects it.
    if ((lower == "self" || lower == "static") && !row.ObjectName.empty()) {
      className = row.ObjectName;
      classNameSpace = row.ObjectNamespace;
    } else if (lower == "parent" && row.ObjectType == "C" &&
               FCodeDbData.ClassExists(row.ObjectNamespace, row.ObjectName)) {
      // ClassExists(namespace, name) has positioned the class table on the owner, so its extends
      // columns give the parent. For example, in App\B extends App\A, `new parent` gives App\A.
      className = Text(FCodeDbData.DataSetClass(), "extends_class_name");
      classNameSpace = Text(FCodeDbData.DataSetClass(), "extends_namespace");
    }
    // `new class`, `new $name` and the like create no named class.
    if (Boolean(creations, "is_internal") || Boolean(creations, "is_var") ||
        IsInternalType(classNameSpace, className) || !IsTypeOf(classNameSpace, className))
      return;
    // For a replaced self, static or parent, the depended-on names are the substituted ones.
    row.DpcObjectNamespace = classNameSpace;
    row.DpcObjectName = className;
    row.DpcType = "O";
    SetPosition(row, creations);
    WriteRow(row);
  });
}

// The references carry their own owner and position, so no table is walked and no cursor is
// involved.
void TDpcDataSetBuilder::AddClassReferences() {
  if (!ClassReferences) return;
  for (const TClassReferenceRecord& reference : *ClassReferences) {
    StepProgress();
    // Each reference counts one progress step even when it is skipped.
    if (IsInternalType(reference.NameSpace, reference.Name) || !IsTypeOf(reference.NameSpace, reference.Name)) continue;
    TDpcRow row;
    row.ObjectType = reference.OwnerType;
    row.ObjectNamespace = reference.OwnerNameSpace;
    row.ObjectName = reference.OwnerName;
    row.DpcObjectNamespace = reference.NameSpace;
    row.DpcObjectName = reference.Name;
    row.DpcType = reference.Kind;
    // The position comes from the reference itself rather than from a table row.
    row.FileId = reference.FileId;
    row.LineNr = reference.LineNr;
    row.CharNr = reference.CharNr;
    WriteRow(row);
  }
}

}  // namespace vintrel
