// Snapshot conversion, file and type level: the file row and its text, namespaces, constants,
// enums, classes, traits, interfaces, their properties, links and comments.
#include "snapshot/CSFileToSQLDatabase.h"
#include "util/tavik_functions.h"

#include <algorithm>

#include "analysis/PHPInternalFunctions.h"
#include "db/DataBase.h"
#include "snapshot/ActiveRecordRepository.h"
#include "snapshot/CSFileToSQLDatabaseRows.h"
#include "snapshot/VendorDirs.h"

namespace vintrel {

namespace {

// The check ignores case only on the name's side, so the postfix must already be lower case. For
// example, "StatusEnum" lowers to "statusenum" and ends with "enum", giving true. A name shorter
// than the postfix gives false.
bool EndsWithLower(const std::string& name, std::string_view postfix) {
  const std::string lower = tavik_lower(name);
  return lower.size() >= postfix.size() && lower.compare(lower.size() - postfix.size(), postfix.size(), postfix) == 0;
}

// Counts separators plus one, so text without a separator, including empty text, gives 1. For
// example, "App\\Model" gives 2, and "src/a/b.php" with '/' gives 3.
int SegmentCount(std::string_view text, char separator) {
  return static_cast<int>(std::count(text.begin(), text.end(), separator)) + 1;
}

using namespace csfile_rows;

// The size, logic and control-flow figures a class row and a trait row share: the type's own
// lines and tokens and the totals of its methods.
void SetTypeTotals(TActiveRecord& r, const TCSObject& type, const TCodeTotals& t) {
  I(r, "line_count", type.LineCount);
  I(r, "token_count", type.TokenCount);
  I(r, "logic_token_count", t.LogicTokenCount);
  // The factor combines the type's own token count with the logic tokens totalled over its
  // methods.
  F(r, "structure_logic_factor",
    TCSFileToDatasetConverter::GetStructureLogicFactor(type.TokenCount, t.LogicTokenCount));
  I(r, "control_flow_statement_condition_count", t.ControlFlowStatementConditionCount);
  I(r, "total_open_brackets", t.TotalOpenBracketCount);
  I(r, "max_nesting_depth", t.MaxNestingDepth);
  I(r, "if_count", t.IfCount);
  I(r, "foreach_count", t.ForeachCount);
  I(r, "while_count", t.WhileCount);
  I(r, "switch_count", t.SwitchCount);
  I(r, "for_count", t.ForCount);
  I(r, "method_count", t.MethodCount);
  I(r, "public_method_count", t.PublicMethodCount);
}

}  // namespace

// The vendor rule is built from the sub-directory and its flag, and the converter owns the
// internal-function table.
TCSFileToDatasetConverter::TCSFileToDatasetConverter(TActiveRecordRepository& records, const std::string& vendorSubDir,
                                                     bool useVendorSubDir)
    : FRecords(records),
      FVendorRule(vendorSubDir, useVendorSubDir),
      FPHPIntFunctions(std::make_unique<TPHPInternalFunctions>()) {}

TCSFileToDatasetConverter::~TCSFileToDatasetConverter() = default;

bool TCSFileToDatasetConverter::IsVendorDir(std::string_view dirName) const {
  return FVendorRule.IsVendor(std::string(dirName));
}

// name_case is derived from the name, and the word count is computed from both the name and its
// case.
void TCSFileToDatasetConverter::SetName(TActiveRecord& record, const std::string& name) {
  std::string nameCase = GetNameCase(name);
  S(record, "name", name);
  S(record, "name_case", nameCase);
  I(record, "name_word_count", GetNameWordCount(name, nameCase));
}

void TCSFileToDatasetConverter::SetDescription(TActiveRecord& record, const std::string& docComment) {
  // An empty doc comment leaves has_description and description as the caller set them. Each
  // caller first sets false and "" for them.
  if (docComment.empty()) return;
  TDocComment doc;
  FDocCommentParser.Execute(docComment, doc);
  B(record, "has_description", !doc.Description.empty());
  S(record, "description", doc.Description);
}

// Writes one comment row per comment, and all the rows share the object type, object name and
// function number given. length is the value's size in bytes.
void TCSFileToDatasetConverter::SaveCommentList(const TCSObjectList<TCSComment>& comments, std::int64_t fileId,
                                                const std::string& objectName, const std::string& objectType,
                                                const std::string& functionName, int functionNr) {
  TActiveRecord& r = FRecords.Comment();
  for (const TCSComment& comment : comments) {
    r.Append();
    B(r, "is_vendor", FIsVendor);
    I(r, "function_nr", functionNr);
    S(r, "value", comment.Value);
    SetPosition(r, fileId, comment);
    S(r, "object_type", objectType);
    S(r, "object_name", objectName);
    I(r, "length", static_cast<std::int64_t>(comment.Value.size()));
    r.Post();
  }
}

// A database error is rethrown as it is, without writing any open row. Any other failure first
// posts the open row of each listed writer, so a half-converted type or file is written with the
// fields it has. PostOpenRow does nothing for a writer without an open row, so listing every
// writer that may hold one is enough.
void TCSFileToDatasetConverter::Execute(const TCSFile& csFile) {
  try {
    ConvertFile(csFile);
  } catch (const EDataBaseError&) {
    throw;
  } catch (...) {
    // The rows the file had begun stay, as its other rows do.
    for (TActiveRecord* record : {&FRecords.Method(), &FRecords.Function(), &FRecords.Enum(), &FRecords.Class(),
                                  &FRecords.Trait(), &FRecords.Interface(), &FRecords.File()})
      FRecords.PostOpenRow(*record);
    throw;
  }
}

std::int64_t TCSFileToDatasetConverter::NameSpaceId(const std::string& name) {
  // A namespace is vendor code while only vendor files declare it; the first project file
  // that declares it makes it project code, whatever the order of the files.
  const auto known = FNameSpaces.find(name);
  if (known != FNameSpaces.end()) {
    // Erasing an id that is not in the set does nothing. For example, a vendor file declares A (id
    // 5, put in the set), and a later project file finds 5 and erases it. In the reverse order,
    // the project file never inserts 5, and the vendor file finds it and leaves it out.
    if (!FIsVendor) FVendorNameSpaces.erase(known->second);
    return known->second;
  }
  // The id is reserved from the namespace writer now, but the namespace rows themselves are
  // written only in WriteNameSpaces.
  const std::int64_t id = FRecords.NameSpace().ReserveId();
  FNameSpaces.emplace(name, id);
  if (FIsVendor) FVendorNameSpaces.insert(id);
  return id;
}

void TCSFileToDatasetConverter::Finish() {
  // Namespaces are collected across all converted files, so their rows are written here after the
  // last file rather than per file.
  WriteNameSpaces();
  WriteVars();
}

void TCSFileToDatasetConverter::WriteNameSpaces() {
  // Sorting by id writes the rows in the order their ids were reserved. The name pointers refer to
  // the map's keys and stay valid until the clear below.
  std::vector<std::pair<std::int64_t, const std::string*>> byId;
  for (const auto& [name, id] : FNameSpaces) byId.emplace_back(id, &name);
  std::sort(byId.begin(), byId.end());
  TActiveRecord& ns = FRecords.NameSpace();
  for (const auto& [id, name] : byId) {
    ns.Append();
    I(ns, "id", id);
    S(ns, "name", *name);
    B(ns, "is_vendor", FVendorNameSpaces.count(id) != 0);
    I(ns, "segment_count", SegmentCount(*name, '\\'));
    // Only zeros are written to these counts here.
    for (const char* field : {"file_count", "class_count", "interface_count", "trait_count"}) I(ns, field, 0);
    ns.Post();
  }
  // Clearing both sets means a later conversion starts with no namespaces known.
  FNameSpaces.clear();
  FVendorNameSpaces.clear();
}

void TCSFileToDatasetConverter::ConvertFile(const TCSFile& csFile) {
  // Per-file state is reset on each call: the current file, its line starts, the file totals and
  // the vendor flag that every row of the file copies.
  FCSFile = &csFile;
  FLineStarts = GetLineStarts(csFile.Content);
  FFileTotals.Clear();
  const std::string& fileName = csFile.Filename;
  const std::string dirName = snapshot_rules::FileDirName(fileName);
  FIsVendor = IsVendorDir(dirName);
  // Only the first space is read. A file without any space still gets a file row, and its content
  // row, but no fields from a space.
  const TCSSpace* space = csFile.SpaceList.empty() ? nullptr : &csFile.SpaceList[0];

  TActiveRecord& file = FRecords.File();
  file.Append();
  S(file, "name", fileName);
  std::string baseName = FileBaseName(fileName);
  std::string baseCase = GetNameCase(baseName);
  S(file, "name_case", baseCase);
  I(file, "name_word_count", GetNameWordCount(baseName, baseCase));
  S(file, "md5", csFile.MD5);
  // The level is the number of '/' in the path, so "src/a/b.php" is level 2.
  I(file, "level", SegmentCount(fileName, '/') - 1);
  B(file, "is_vendor", FIsVendor);
  S(file, "dir_name", dirName);
  I(file, "space_count", csFile.SpaceList.Count());
  S(file, "error_msg", csFile.ErrorMsg);
  I(file, "error_line_nr", csFile.ErrorLineNr);
  I(file, "error_char_nr", csFile.ErrorCharNr);
  B(file, "has_error", !csFile.ErrorMsg.empty());
  I(file, "line_count", csFile.LineCount);
  I(file, "size", static_cast<std::int64_t>(csFile.Content.size()));
  I(file, "elapsed_milliseconds", csFile.ElapsedMilliseconds);
  // These counts start at zero, so a file row posted early, after an error, without a space or by
  // Execute after a failure, has values. The real numbers are set before the final Post.
  for (const char* field :
       {"class_count", "enum_count", "trait_count", "interface_count", "function_count", "type_count", "method_count",
        "total_token_count", "logic_token_count", "control_flow_statement_condition_count", "token_surface"})
    I(file, field, 0);
  F(file, "structure_logic_factor", 0);
  // The file id is needed by the content, comment and type rows, so the file row is opened here
  // and posted only after all of them.
  const std::int64_t fileId = FRecords.Open(file);

  TActiveRecord& content = FRecords.FileContent();
  content.Append();
  I(content, "file_id", fileId);
  S(content, "content", csFile.Content);
  content.Post();

  if (space) {
    I(file, "class_count", space->ClassList.Count());
    I(file, "enum_count", space->EnumList.Count());
    I(file, "interface_count", space->InterfaceList.Count());
    I(file, "trait_count", space->TraitList.Count());
    B(file, "has_declare_strict_types", space->HasDeclareStrictTypes);
    S(file, "namespace", space->NameSpace);
    B(file, "has_short_open_tag", space->HasShortOpenTag);
    B(file, "has_close_tag", space->CloseTag != nullptr);
    I(file, "close_tag_line_nr", space->CloseTag ? space->CloseTag->LineNr : 0);
    I(file, "close_tag_char_nr", space->CloseTag ? space->CloseTag->CharNr : 0);
    // File-level comments use object type "G" with no object name, no function name and function
    // number 0.
    SaveCommentList(space->CommentList, fileId, "", "G", "", 0);

    // The namespace is registered whenever a space exists, even for a file with a parse error.
    NameSpaceId(space->NameSpace);
  }
  // A file with a parse error, or without a space, is written here with the counts set so far. The
  // per-space counts above are already in place when a space exists.
  if (!csFile.ErrorMsg.empty() || !space) {
    file.Post();
    return;
  }

  // NameContexts is optional. When set, it receives the space's name context keyed by file id.
  if (NameContexts) (*NameContexts)[fileId] = space->NameContext();

  TActiveRecord& usage = FRecords.NameSpaceUsage();
  usage.Append();
  S(usage, "name", space->NameSpace);
  B(usage, "is_vendor", FIsVendor);
  // NameSpaceId ran above with this same name, so operator[] finds the stored id and inserts
  // nothing.
  I(usage, "namespace_nr", FNameSpaces[space->NameSpace]);
  SetPosition(usage, fileId, *space);
  usage.Post();

  TActiveRecord& constRecord = FRecords.Const();
  for (const TCSConst& item : space->ConstList) {
    constRecord.Append();
    SetPosition(constRecord, fileId, item);
    SetName(constRecord, item.Name);
    B(constRecord, "is_vendor", FIsVendor);
    S(constRecord, "value", item.Value);
    S(constRecord, "object_type", "G");
    S(constRecord, "object_name", "");
    B(constRecord, "is_magic", IsMagicConstant(item.Name));
    constRecord.Post();
  }

  // One counter numbers the functions across the whole file. The convert methods take it by
  // reference, and top-level functions increment it before use, so the first one gets number 1.
  // The numbering follows the order below: enums, then functions, classes, traits and interfaces.
  int functionNr = 0;
  for (const TCSEnum& item : space->EnumList) ConvertEnum(*space, item, fileId, functionNr);
  for (const TCSFunction& item : space->FunctionList) AddFunction(*space, item, "", ++functionNr, "", fileId);
  for (const TCSClass& item : space->ClassList) ConvertClass(*space, item, fileId, functionNr);
  for (const TCSTrait& item : space->TraitList) ConvertTrait(*space, item, fileId, functionNr);
  for (const TCSInterface& item : space->InterfaceList) ConvertInterface(*space, item, fileId, functionNr);

  // Counts types of four kinds; functions are not included.
  I(file, "type_count",
    space->ClassList.Count() + space->TraitList.Count() + space->InterfaceList.Count() + space->EnumList.Count());
  I(file, "method_count", FFileTotals.MethodCount);
  // The file's own functions (not closures, arrow functions or methods of anonymous classes),
  // and the token surface of all its functions and methods.
  std::int64_t functions = 0;
  std::int64_t surface = FFileTotals.TokenSurface;
  for (const TCSFunction& item : space->FunctionList) {
    // For example, three entries of which one is anonymous and none has an owner type give 2,
    // while the token surface still adds all three.
    if (!item.IsAnonymous && item.OwnerType.empty()) ++functions;
    surface += item.Scope.TokenSurface;
  }
  I(file, "function_count", functions);
  I(file, "token_surface", surface);
  I(file, "total_token_count", space->TokenCount);
  I(file, "logic_token_count", FFileTotals.LogicTokenCount);
  I(file, "control_flow_statement_condition_count", FFileTotals.ControlFlowStatementConditionCount);
  // The file's factor uses the whole space's token count against the logic tokens totalled from
  // its types.
  F(file, "structure_logic_factor", GetStructureLogicFactor(space->TokenCount, FFileTotals.LogicTokenCount));
  file.Post();
}

// Writes one row per implemented name, resolved through the space's names and then split into
// namespace and name. Callers pass either a class id or an enum id, with the other set to 0, and
// trait_id is always 0.
void TCSFileToDatasetConverter::AddImplements(const TCSTypeObject& typeObject, const TCSSpace& space,
                                              std::int64_t classId, std::int64_t enumId) {
  TActiveRecord& r = FRecords.InterfaceImplement();
  for (const std::string& name : typeObject.ImplementList) {
    std::string resolved = space.GetSoucePathByName(name);
    r.Append();
    I(r, "class_id", classId);
    I(r, "enum_id", enumId);
    I(r, "trait_id", 0);
    B(r, "is_vendor", FIsVendor);
    S(r, "interface_namespace", GetNameSpace(resolved));
    S(r, "interface_name", GetName(resolved));
    r.Post();
  }
}

// Writes one row per trait use, with its position. Of the three owner ids the callers pass, only
// one is nonzero.
void TCSFileToDatasetConverter::AddTraitUses(const TCSTypeObject& typeObject, const TCSSpace& space,
                                             std::int64_t fileId, std::int64_t classId, std::int64_t enumId,
                                             std::int64_t traitId) {
  TActiveRecord& r = FRecords.TraitUse();
  for (const TCSUseTrait& use : typeObject.UseTraitList) {
    std::string resolved = space.GetSoucePathByName(use.Name);
    r.Append();
    SetPosition(r, fileId, use);
    S(r, "use_trait_namespace", GetNameSpace(resolved));
    S(r, "use_trait_name", GetName(resolved));
    I(r, "class_id", classId);
    I(r, "enum_id", enumId);
    I(r, "trait_id", traitId);
    r.Post();
  }
}

// The enum row is opened with its descriptive fields, then its methods fill FEnumTotals, whose
// figures are set on the row before it is posted. Implements, trait uses and case constants are
// written after the enum row, and the totals are added to the file's totals last.
void TCSFileToDatasetConverter::ConvertEnum(const TCSSpace& space, const TCSEnum& csEnum, std::int64_t fileId,
                                            int& functionNr) {
  FEnumTotals.Clear();
  TActiveRecord& r = FRecords.Enum();
  r.Append();
  B(r, "has_description", false);
  S(r, "description", "");
  B(r, "dependency_done", false);
  SetDescription(r, csEnum.DocComment);
  // These comment rows are written before the enum row is opened.
  SaveCommentList(csEnum.CommentList, fileId, csEnum.Name, "E", "", 0);
  I(r, "line_count", csEnum.LineCount);
  I(r, "token_count", csEnum.TokenCount);
  SetPosition(r, fileId, csEnum);
  SetName(r, csEnum.Name);
  // For example, "StatusEnum" gives true, and "Status" gives false.
  B(r, "name_has_postfix", EndsWithLower(csEnum.Name, "enum"));
  S(r, "namespace", space.NameSpace);
  B(r, "is_vendor", FIsVendor);
  B(r, "is_backed", csEnum.IsBacked);
  S(r, "enum_type", csEnum.EnumType);
  I(r, "interface_count", static_cast<std::int64_t>(csEnum.ImplementList.size()));
  I(r, "value_count", csEnum.ValueList.Count());
  I(r, "method_count", csEnum.FunctionList.Count());
  I(r, "trait_count", csEnum.UseTraitList.Count());
  const std::int64_t enumId = FRecords.Open(r);

  HandleFunctionList(fileId, FEnumTotals, csEnum, space, functionNr, "enum");
  I(r, "logic_token_count", FEnumTotals.LogicTokenCount);
  F(r, "structure_logic_factor", GetStructureLogicFactor(csEnum.TokenCount, FEnumTotals.LogicTokenCount));
  I(r, "control_flow_statement_condition_count", FEnumTotals.ControlFlowStatementConditionCount);
  I(r, "token_surface", FEnumTotals.TokenSurface);
  r.Post();

  AddImplements(csEnum, space, 0, enumId);
  AddTraitUses(csEnum, space, fileId, 0, enumId, 0);
  TActiveRecord& c = FRecords.Const();
  // Each case becomes a const row with object type "E" and the enum's name. A case is never magic
  // and has no access modifier.
  for (const TCSEnumValue& value : csEnum.ValueList) {
    c.Append();
    SetPosition(c, fileId, value);
    SetName(c, value.Name);
    B(c, "is_vendor", FIsVendor);
    S(c, "value", value.Value);
    S(c, "object_type", "E");
    S(c, "object_name", csEnum.Name);
    B(c, "is_magic", false);
    B(c, "has_access_modifier", false);
    S(c, "access", "");
    c.Post();
  }
  FFileTotals.Add(FEnumTotals);
}

void TCSFileToDatasetConverter::ConvertClass(const TCSSpace& space, const TCSClass& csClass, std::int64_t fileId,
                                             int& functionNr) {
  TActiveRecord& r = FRecords.Class();
  r.Append();
  SetPosition(r, fileId, csClass);
  S(r, "namespace", space.NameSpace);
  SetName(r, csClass.Name);
  B(r, "is_vendor", FIsVendor);
  S(r, "extends_namespace", GetNameSpace(csClass.Extends));
  S(r, "extends_class_name", GetName(csClass.Extends));
  B(r, "is_abstract", csClass.IsAbstract);
  B(r, "is_final", csClass.IsFinal);
  B(r, "is_readonly", csClass.IsReadOnly);
  B(r, "dependency_done", false);
  // These counts start at zero. The method counts are overwritten after the methods are handled,
  // with public_method_count set through SetTypeTotals, while the dependency and parent counts
  // stay zero here.
  for (const char* field : {"dependency_count", "related_dependency_count", "parent_count", "public_method_count",
                            "protected_method_count", "private_method_count", "static_method_count"})
    I(r, field, 0);
  I(r, "method_count", csClass.FunctionList.Count());
  I(r, "property_count", csClass.PropertyList.Count());
  // The declared properties by visibility (as written, in any case; none written is public)
  // and the static ones.
  std::int64_t propertiesOf[3] = {0, 0, 0};  // public, protected, private
  std::int64_t staticProperties = 0;
  for (const TCSProperty& property : csClass.PropertyList) {
    const std::string access = tavik_lower(property.Access);
    // Any access other than private or protected, including none written, counts as public. For
    // example, "Private" lowers to "private" and lands in slot 2.
    ++propertiesOf[access == "private" ? 2 : access == "protected" ? 1 : 0];
    if (property.IsStatic) ++staticProperties;
  }
  I(r, "public_property_count", propertiesOf[0]);
  I(r, "protected_property_count", propertiesOf[1]);
  I(r, "private_property_count", propertiesOf[2]);
  I(r, "static_property_count", staticProperties);
  const std::int64_t classId = FRecords.Open(r);

  // The description, links and totals are set after Open, so the listener's early notice of the
  // class carries none of them. The final Post writes them all.
  B(r, "has_description", false);
  S(r, "description", "");
  SetDescription(r, csClass.DocComment);
  AddImplements(csClass, space, classId, 0);
  I(r, "interface_count", static_cast<std::int64_t>(csClass.ImplementList.size()));
  AddTypeConstants(csClass.ConstList, "C", csClass.Name, fileId);
  I(r, "trait_count", csClass.UseTraitList.Count());
  AddTraitUses(csClass, space, fileId, classId, 0, 0);
  SaveCommentList(csClass.CommentList, fileId, csClass.Name, "C", "", 0);
  for (const TCSProperty& property : csClass.PropertyList) AddClassProperty(space, property, csClass.Name, fileId);

  FClassTotals.Clear();
  // HandleFunctionList is handed FClassTotals, which is cleared just before, and its figures are
  // read right after to fill the row.
  HandleFunctionList(fileId, FClassTotals, csClass, space, functionNr, "class");
  const TCodeTotals& t = FClassTotals;
  SetTypeTotals(r, csClass, t);
  I(r, "protected_method_count", t.ProtectedMethodCount);
  I(r, "private_method_count", t.PrivateMethodCount);
  I(r, "static_method_count", t.StaticMethodCount);
  I(r, "argument_count", t.ArgumentCount);
  I(r, "var_count", t.VarCount);
  I(r, "token_surface", t.TokenSurface);
  r.Post();
  FFileTotals.Add(FClassTotals);
}

void TCSFileToDatasetConverter::ConvertTrait(const TCSSpace& space, const TCSTrait& trait, std::int64_t fileId,
                                             int& functionNr) {
  TActiveRecord& r = FRecords.Trait();
  r.Append();
  SetPosition(r, fileId, trait);
  S(r, "namespace", space.NameSpace);
  SetName(r, trait.Name);
  B(r, "name_has_postfix", EndsWithLower(trait.Name, "trait"));
  B(r, "is_vendor", FIsVendor);
  I(r, "property_count", trait.PropertyList.Count());
  B(r, "dependency_done", false);
  // As with a class, the description and totals come after Open, so the early notice carries only
  // the fields above.
  const std::int64_t traitId = FRecords.Open(r);

  B(r, "has_description", false);
  S(r, "description", "");
  SetDescription(r, trait.DocComment);
  SaveCommentList(trait.CommentList, fileId, trait.Name, "T", "", 0);
  for (const TCSProperty& property : trait.PropertyList) AddTraitProperty(space, property, trait.Name, fileId);
  I(r, "trait_count", trait.UseTraitList.Count());
  AddTraitUses(trait, space, fileId, 0, 0, traitId);

  FTraitTotals.Clear();
  // The trait row takes its size and control-flow figures from SetTypeTotals, adding static,
  // argument and var counts, but no protected or private method counts.
  HandleFunctionList(fileId, FTraitTotals, trait, space, functionNr, "trait");
  const TCodeTotals& t = FTraitTotals;
  SetTypeTotals(r, trait, t);
  I(r, "static_method_count", t.StaticMethodCount);
  I(r, "argument_count", t.ArgumentCount);
  I(r, "var_count", t.VarCount);
  // The trait table has no token_surface column.
  r.Post();
  FFileTotals.Add(FTraitTotals);
}

// Used for class constants ("C") and interface constants ("I"). These carry an access and a
// modifier flag, unlike the file-level constants, and are never magic.
void TCSFileToDatasetConverter::AddTypeConstants(const TCSObjectList<TCSConst>& constants, const char* objectType,
                                                 const std::string& objectName, std::int64_t fileId) {
  TActiveRecord& c = FRecords.Const();
  for (const TCSConst& item : constants) {
    c.Append();
    SetPosition(c, fileId, item);
    SetName(c, item.Name);
    B(c, "is_vendor", FIsVendor);
    S(c, "value", item.Value);
    S(c, "access", item.Access);
    B(c, "has_access_modifier", item.HasAccessModifier);
    B(c, "is_magic", false);
    S(c, "object_type", objectType);
    S(c, "object_name", objectName);
    c.Post();
  }
}

void TCSFileToDatasetConverter::ConvertInterface(const TCSSpace& space, const TCSInterface& interface,
                                                 std::int64_t fileId, int& functionNr) {
  TActiveRecord& r = FRecords.Interface();
  r.Append();
  SetPosition(r, fileId, interface);
  S(r, "namespace", space.NameSpace);
  SetName(r, interface.Name);
  B(r, "name_has_postfix", EndsWithLower(interface.Name, "interface"));
  B(r, "is_vendor", FIsVendor);
  B(r, "dependency_done", false);
  I(r, "extends_interface_count", static_cast<std::int64_t>(interface.Extends.size()));
  const std::int64_t interfaceId = FRecords.Open(r);

  B(r, "has_description", false);
  S(r, "description", "");
  SetDescription(r, interface.DocComment);
  FInterfaceTotals.Clear();
  SaveCommentList(interface.CommentList, fileId, interface.Name, "I", "", 0);
  TActiveRecord& e = FRecords.InterfaceExtend();
  // These extend rows refer to the interface id and are written while the interface row is still
  // open.
  for (const std::string& name : interface.Extends) {
    std::string resolved = space.GetSoucePathByName(name);
    e.Append();
    I(e, "interface_id", interfaceId);
    S(e, "extend_interface_namespace", GetNameSpace(resolved));
    S(e, "extend_interface_name", GetName(resolved));
    e.Post();
  }
  AddTypeConstants(interface.ConstList, "I", interface.Name, fileId);
  HandleFunctionList(fileId, FInterfaceTotals, interface, space, functionNr, "interface");
  // The interface row gets only size, method and argument figures from the totals, not the logic
  // or control-flow ones.
  I(r, "line_count", interface.LineCount);
  I(r, "token_count", interface.TokenCount);
  I(r, "method_count", FInterfaceTotals.MethodCount);
  I(r, "public_method_count", FInterfaceTotals.PublicMethodCount);
  I(r, "static_method_count", FInterfaceTotals.StaticMethodCount);
  I(r, "argument_count", FInterfaceTotals.ArgumentCount);
  r.Post();
  FFileTotals.Add(FInterfaceTotals);
}

void TCSFileToDatasetConverter::AddClassProperty(const TCSSpace& space, const TCSProperty& property,
                                                 const std::string& className, std::int64_t fileId) {
  TActiveRecord& r = FRecords.Property();
  r.Append();
  SetName(r, property.Name);
  S(r, "namespace", space.NameSpace);
  S(r, "object_type", "C");
  S(r, "object_name", className);
  B(r, "is_vendor", FIsVendor);
  SetPosition(r, fileId, property);
  S(r, "default", property.Default);
  S(r, "access", property.Access);
  B(r, "has_access_modifier", property.HasAccessModifier);
  B(r, "is_static", property.IsStatic);
  B(r, "is_readonly", property.IsReadOnly);
  B(r, "is_var", property.IsVar);
  B(r, "is_promoted", false);
  // The declared type is resolved against the space into a namespace and a name.
  const TTypeColumns type = TypeColumns(space, property.VarType);
  S(r, "type_namespace", type.NameSpace);
  S(r, "type", type.Name);
  B(r, "type_is_scalar", IsScalar(type.Name));
  bool anonymous = IsAnonymousType(type.Name);
  S(r, "doc_comment_type_namespace", "");
  S(r, "doc_comment_type", "");
  B(r, "doc_comment_type_is_scalar", false);
  B(r, "has_description", false);
  S(r, "description", "");
  if (!property.DocComment.empty()) {
    TDocComment doc;
    FDocCommentParser.Execute(property.DocComment, doc);
    B(r, "has_description", !doc.Description.empty());
    S(r, "description", doc.Description);
    // Only the first @var tag is read, and only its first value.
    const TDocCommentTag* var = doc.GetFirstTagByName("var");
    if (var && !var->Values.empty()) {
      const TTypeColumns docType = TypeColumns(space, var->Values[0], true);
      const std::string& docName = docType.Name;
      S(r, "doc_comment_type_namespace", docType.NameSpace);
      S(r, "doc_comment_type", docName);
      B(r, "doc_comment_type_is_scalar", IsScalar(docName));
      // The property is marked anonymous when either the declared type or the @var type is
      // anonymous.
      if (!anonymous) anonymous = IsAnonymousType(docName);
    }
  }
  B(r, "is_anonymous_type", anonymous);
  r.Post();
}

void TCSFileToDatasetConverter::AddTraitProperty(const TCSSpace& space, const TCSProperty& property,
                                                 const std::string& traitName, std::int64_t fileId) {
  TActiveRecord& r = FRecords.Property();
  r.Append();
  S(r, "namespace", space.NameSpace);
  SetName(r, property.Name);
  B(r, "is_vendor", FIsVendor);
  S(r, "object_type", "T");
  S(r, "object_name", traitName);
  SetPosition(r, fileId, property);
  // The type resolves as a class's property type does; the other type fields that a trait's
  // property does not fill hold what a class's would hold without a type, not NULL.
  const TTypeColumns type = TypeColumns(space, property.VarType);
  S(r, "type", type.Name);
  S(r, "type_namespace", type.NameSpace);
  B(r, "type_is_scalar", IsScalar(type.Name));
  B(r, "is_anonymous_type", IsAnonymousType(type.Name));
  B(r, "is_promoted", false);
  B(r, "has_access_modifier", property.HasAccessModifier);
  S(r, "doc_comment_type_namespace", "");
  S(r, "doc_comment_type", "");
  B(r, "doc_comment_type_is_scalar", false);
  B(r, "has_description", false);
  S(r, "description", "");
  S(r, "default", property.Default);
  S(r, "access", property.Access);
  B(r, "is_static", property.IsStatic);
  B(r, "is_readonly", property.IsReadOnly);
  B(r, "is_var", property.IsVar);
  if (!property.DocComment.empty()) {
    TDocComment doc;
    FDocCommentParser.Execute(property.DocComment, doc);
    B(r, "has_description", !doc.Description.empty());
    S(r, "description", doc.Description);
    const TDocCommentTag* var = doc.GetFirstTagByName("var");
    if (var && !var->Values.empty()) {
      const TTypeColumns docType = TypeColumns(space, var->Values[0], true);
      S(r, "doc_comment_type_namespace", docType.NameSpace);
      S(r, "doc_comment_type", docType.Name);
      B(r, "doc_comment_type_is_scalar", IsScalar(docType.Name));
      // Once the declared type is anonymous the flag stays true. Otherwise the @var type decides
      // it, so the result is the same as in AddClassProperty.
      if (!IsAnonymousType(type.Name)) B(r, "is_anonymous_type", IsAnonymousType(docType.Name));
    }
  }
  r.Post();
}

}  // namespace vintrel
