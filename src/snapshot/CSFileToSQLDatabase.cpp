// Snapshot conversion, file and type level: the file row and its text, namespaces, constants,
// enums, classes, traits, interfaces, their properties, links and comments.
#include "snapshot/CSFileToSQLDatabase.h"
#include "util/tavik_functions.h"

#include <algorithm>

#include "analysis/PHPInternalFunctions.h"
#include "snapshot/ActiveRecordRepository.h"
#include "snapshot/CSFileToSQLDatabaseRows.h"
#include "snapshot/VendorDirs.h"

namespace vintrel {

namespace {

std::string Replace(std::string text, char from, char to) {
  std::replace(text.begin(), text.end(), from, to);
  return text;
}

std::string TrimSpaces(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
  return std::string(text.substr(b, e - b));
}

bool EndsWithLower(const std::string& name, std::string_view postfix) {
  const std::string lower = tavik_lower(name);
  return lower.size() >= postfix.size() && lower.compare(lower.size() - postfix.size(), postfix.size(), postfix) == 0;
}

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

TCSFileToDatasetConverter::TCSFileToDatasetConverter(TActiveRecordRepository& Records, const std::string& VendorSubDir,
                                                     bool UseVendorSubDir)
    : FRecords(Records),
      FUseVendorSubDir(UseVendorSubDir),
      FPHPIntFunctions(std::make_unique<TPHPInternalFunctions>()) {
  std::size_t pos = 0;
  std::string text = Replace(VendorSubDir, '\\', '/');
  while (pos <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    std::string line = TrimSpaces(std::string_view(text).substr(pos, end - pos));
    if (!line.empty()) {
      if (line[0] != '/') line.insert(line.begin(), '/');
      FVendorSubDir.push_back(line);
    }
    pos = end + 1;
  }
}

TCSFileToDatasetConverter::~TCSFileToDatasetConverter() = default;

bool TCSFileToDatasetConverter::IsVendorDir(std::string_view DirName) const {
  if (!FUseVendorSubDir) return false;
  for (const std::string& dir : FVendorSubDir)
    if (IsInVendorDir(DirName, NormalVendorDir(dir))) return true;
  return false;
}

void TCSFileToDatasetConverter::SetName(TActiveRecord& Record, const std::string& Name) {
  std::string nameCase = GetNameCase(Name);
  S(Record, "name", Name);
  S(Record, "name_case", nameCase);
  I(Record, "name_word_count", GetNameWordCount(Name, nameCase));
}

void TCSFileToDatasetConverter::SetDescription(TActiveRecord& Record, const std::string& DocComment) {
  if (DocComment.empty()) return;
  TDocComment doc;
  FDocCommentParser.Execute(DocComment, doc);
  B(Record, "has_description", !doc.Description.empty());
  S(Record, "description", doc.Description);
}

void TCSFileToDatasetConverter::SaveCommentList(const TCSObjectList<TCSComment>& Comments, std::int64_t FileId,
                                                const std::string& ObjectName, const std::string& ObjectType,
                                                const std::string& FunctionName, int FunctionNr) {
  TActiveRecord& r = FRecords.Comment();
  for (const TCSComment& comment : Comments) {
    r.Append();
    B(r, "is_vendor", FIsVendor);
    I(r, "function_nr", FunctionNr);
    S(r, "value", comment.Value);
    SetPosition(r, FileId, comment);
    S(r, "object_type", ObjectType);
    S(r, "object_name", ObjectName);
    I(r, "length", static_cast<std::int64_t>(comment.Value.size()));
    r.Post();
  }
}

void TCSFileToDatasetConverter::Execute(const TCSFile& CSFile) {
  FCSFile = &CSFile;
  FLineStarts = GetLineStarts(CSFile.Content);
  FFileTotals.Clear();
  const std::string fileName = Replace(CSFile.Filename, '\\', '/');
  std::size_t slash = fileName.rfind('/');
  std::string dirName = slash == std::string::npos || slash == 0 ? "/" : fileName.substr(0, slash);
  FIsVendor = IsVendorDir(dirName);
  const TCSSpace* space = CSFile.SpaceList.empty() ? nullptr : &CSFile.SpaceList[0];

  TActiveRecord& file = FRecords.File();
  file.Append();
  S(file, "name", fileName);
  std::string baseName = FileBaseName(fileName);
  std::string baseCase = GetNameCase(baseName);
  S(file, "name_case", baseCase);
  I(file, "name_word_count", GetNameWordCount(baseName, baseCase));
  S(file, "md5", CSFile.MD5);
  I(file, "level", SegmentCount(fileName, '/') - 1);
  B(file, "is_vendor", FIsVendor);
  S(file, "dir_name", dirName);
  I(file, "space_count", CSFile.SpaceList.Count());
  S(file, "error_msg", CSFile.ErrorMsg);
  I(file, "error_line_nr", CSFile.ErrorLineNr);
  I(file, "error_char_nr", CSFile.ErrorCharNr);
  B(file, "has_error", !CSFile.ErrorMsg.empty());
  I(file, "line_count", CSFile.LineCount);
  I(file, "size", static_cast<std::int64_t>(CSFile.Content.size()));
  I(file, "elapsed_milliseconds", CSFile.ElapsedMilliseconds);
  for (const char* field :
       {"class_count", "enum_count", "trait_count", "interface_count", "function_count", "type_count", "method_count",
        "total_token_count", "logic_token_count", "control_flow_statement_condition_count"})
    I(file, field, 0);
  F(file, "structure_logic_factor", 0);
  file.Post();
  const std::int64_t fileId = file.FieldByName("id").AsInteger();

  TActiveRecord& content = FRecords.FileContent();
  content.Append();
  I(content, "file_id", fileId);
  S(content, "content", CSFile.Content);
  content.Post();

  file.Edit();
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
    SaveCommentList(space->CommentList, fileId, "", "G", "", 0);

    // A namespace is vendor code while only vendor files declare it; the first project file
    // that declares it makes it project code, whatever the order of the files.
    const auto known = FNameSpaces.find(space->NameSpace);
    if (known == FNameSpaces.end()) {
      TActiveRecord& ns = FRecords.NameSpace();
      ns.Append();
      S(ns, "name", space->NameSpace);
      B(ns, "is_vendor", FIsVendor);
      I(ns, "segment_count", SegmentCount(space->NameSpace, '\\'));
      for (const char* field : {"file_count", "class_count", "interface_count", "trait_count"}) I(ns, field, 0);
      ns.Post();
      const std::int64_t id = ns.FieldByName("id").AsInteger();
      FNameSpaces[space->NameSpace] = id;
      if (FIsVendor) FVendorNameSpaces.insert(id);
    } else if (!FIsVendor && FVendorNameSpaces.erase(known->second) > 0) {
      TActiveRecord& ns = FRecords.NameSpace();
      ns.Edit();
      ns.FieldByName("id").SetAsInteger(known->second);
      B(ns, "is_vendor", false);
      ns.Post();
    }
  }
  if (!CSFile.ErrorMsg.empty() || !space) {
    file.Post();
    return;
  }

  TActiveRecord& usage = FRecords.NameSpaceUsage();
  usage.Append();
  S(usage, "name", space->NameSpace);
  B(usage, "is_vendor", FIsVendor);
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

  int functionNr = 0;
  for (const TCSEnum& item : space->EnumList) ConvertEnum(*space, item, fileId, functionNr);
  for (const TCSFunction& item : space->FunctionList) AddFunction(*space, item, "", ++functionNr, "", fileId);
  for (const TCSClass& item : space->ClassList) ConvertClass(*space, item, fileId, functionNr);
  for (const TCSTrait& item : space->TraitList) ConvertTrait(*space, item, fileId, functionNr);
  for (const TCSInterface& item : space->InterfaceList) ConvertInterface(*space, item, fileId, functionNr);

  I(file, "type_count",
    space->ClassList.Count() + space->TraitList.Count() + space->InterfaceList.Count() + space->EnumList.Count());
  I(file, "method_count", FFileTotals.MethodCount);
  I(file, "total_token_count", space->TokenCount);
  I(file, "logic_token_count", FFileTotals.LogicTokenCount);
  I(file, "control_flow_statement_condition_count", FFileTotals.ControlFlowStatementConditionCount);
  F(file, "structure_logic_factor", GetStructureLogicFactor(space->TokenCount, FFileTotals.LogicTokenCount));
  file.Post();
}

void TCSFileToDatasetConverter::AddImplements(const TCSTypeObject& TypeObject, const TCSSpace& Space,
                                              std::int64_t ClassId, std::int64_t EnumId) {
  TActiveRecord& r = FRecords.InterfaceImplement();
  for (const std::string& name : TypeObject.ImplementList) {
    std::string resolved = Space.GetSoucePathByName(name);
    r.Append();
    I(r, "class_id", ClassId);
    I(r, "enum_id", EnumId);
    I(r, "trait_id", 0);
    B(r, "is_vendor", FIsVendor);
    S(r, "interface_namespace", GetNameSpace(resolved));
    S(r, "interface_name", GetName(resolved));
    r.Post();
  }
}

void TCSFileToDatasetConverter::AddTraitUses(const TCSTypeObject& TypeObject, const TCSSpace& Space,
                                             std::int64_t FileId, std::int64_t ClassId, std::int64_t EnumId,
                                             std::int64_t TraitId, bool Resolve) {
  TActiveRecord& r = FRecords.TraitUse();
  for (const TCSUseTrait& use : TypeObject.UseTraitList) {
    std::string resolved = Resolve ? Space.GetSoucePathByName(use.Name) : use.Name;
    r.Append();
    SetPosition(r, FileId, use);
    S(r, "use_trait_namespace", GetNameSpace(resolved));
    S(r, "use_trait_name", GetName(resolved));
    I(r, "class_id", ClassId);
    I(r, "enum_id", EnumId);
    I(r, "trait_id", TraitId);
    r.Post();
  }
}

void TCSFileToDatasetConverter::ConvertEnum(const TCSSpace& Space, const TCSEnum& Enum, std::int64_t FileId,
                                            int& FunctionNr) {
  FEnumTotals.Clear();
  TActiveRecord& r = FRecords.Enum();
  r.Append();
  B(r, "has_description", false);
  S(r, "description", "");
  B(r, "dependency_done", false);
  SetDescription(r, Enum.DocComment);
  SaveCommentList(Enum.CommentList, FileId, Enum.Name, "E", "", 0);
  I(r, "line_count", Enum.LineCount);
  I(r, "token_count", Enum.TokenCount);
  SetPosition(r, FileId, Enum);
  SetName(r, Enum.Name);
  B(r, "name_has_postfix", EndsWithLower(Enum.Name, "enum"));
  S(r, "namespace", Space.NameSpace);
  B(r, "is_vendor", FIsVendor);
  B(r, "is_backed", Enum.IsBacked);
  S(r, "enum_type", Enum.EnumType);
  I(r, "interface_count", static_cast<std::int64_t>(Enum.ImplementList.size()));
  I(r, "value_count", Enum.ValueList.Count());
  I(r, "method_count", Enum.FunctionList.Count());
  I(r, "trait_count", Enum.UseTraitList.Count());
  r.Post();
  const std::int64_t enumId = r.FieldByName("id").AsInteger();

  HandleFunctionList(FileId, FEnumTotals, Enum, Space, FunctionNr, "enum");
  r.Edit();
  I(r, "logic_token_count", FEnumTotals.LogicTokenCount);
  F(r, "structure_logic_factor", GetStructureLogicFactor(Enum.TokenCount, FEnumTotals.LogicTokenCount));
  I(r, "control_flow_statement_condition_count", FEnumTotals.ControlFlowStatementConditionCount);
  I(r, "token_surface", FEnumTotals.TokenSurface);
  r.Post();

  AddImplements(Enum, Space, 0, enumId);
  AddTraitUses(Enum, Space, FileId, 0, enumId, 0, true);
  TActiveRecord& c = FRecords.Const();
  for (const TCSEnumValue& value : Enum.ValueList) {
    c.Append();
    SetPosition(c, FileId, value);
    SetName(c, value.Name);
    B(c, "is_vendor", FIsVendor);
    S(c, "value", value.Value);
    S(c, "object_type", "E");
    S(c, "object_name", Enum.Name);
    B(c, "is_magic", false);
    B(c, "has_access_modifier", false);
    S(c, "access", "");
    c.Post();
  }
  FFileTotals.Add(FEnumTotals);
}

void TCSFileToDatasetConverter::ConvertClass(const TCSSpace& Space, const TCSClass& Class, std::int64_t FileId,
                                             int& FunctionNr) {
  TActiveRecord& r = FRecords.Class();
  r.Append();
  SetPosition(r, FileId, Class);
  S(r, "namespace", Space.NameSpace);
  SetName(r, Class.Name);
  B(r, "is_vendor", FIsVendor);
  S(r, "extends_namespace", GetNameSpace(Class.Extends));
  S(r, "extends_class_name", GetName(Class.Extends));
  B(r, "is_abstract", Class.IsAbstract);
  B(r, "is_final", Class.IsFinal);
  B(r, "is_readonly", Class.IsReadOnly);
  B(r, "dependency_done", false);
  for (const char* field : {"dependency_count", "related_dependency_count", "parent_count", "public_method_count",
                            "protected_method_count", "private_method_count", "static_method_count"})
    I(r, field, 0);
  I(r, "method_count", Class.FunctionList.Count());
  I(r, "property_count", Class.PropertyList.Count());
  // The declared properties by visibility (as written, in any case; none written is public)
  // and the static ones.
  std::int64_t propertiesOf[3] = {0, 0, 0};  // public, protected, private
  std::int64_t staticProperties = 0;
  for (const TCSProperty& property : Class.PropertyList) {
    const std::string access = tavik_lower(property.Access);
    ++propertiesOf[access == "private" ? 2 : access == "protected" ? 1 : 0];
    if (property.IsStatic) ++staticProperties;
  }
  I(r, "public_property_count", propertiesOf[0]);
  I(r, "protected_property_count", propertiesOf[1]);
  I(r, "private_property_count", propertiesOf[2]);
  I(r, "static_property_count", staticProperties);
  r.Post();
  const std::int64_t classId = r.FieldByName("id").AsInteger();

  r.Edit();
  B(r, "has_description", false);
  S(r, "description", "");
  SetDescription(r, Class.DocComment);
  AddImplements(Class, Space, classId, 0);
  I(r, "interface_count", static_cast<std::int64_t>(Class.ImplementList.size()));
  TActiveRecord& c = FRecords.Const();
  for (const TCSConst& item : Class.ConstList) {
    c.Append();
    SetPosition(c, FileId, item);
    SetName(c, item.Name);
    B(c, "is_vendor", FIsVendor);
    S(c, "value", item.Value);
    S(c, "access", item.Access);
    B(c, "has_access_modifier", item.HasAccessModifier);
    S(c, "object_type", "C");
    S(c, "object_name", Class.Name);
    c.Post();
  }
  I(r, "trait_count", Class.UseTraitList.Count());
  AddTraitUses(Class, Space, FileId, classId, 0, 0, true);
  SaveCommentList(Class.CommentList, FileId, Class.Name, "C", "", 0);
  for (const TCSProperty& property : Class.PropertyList) AddClassProperty(Space, property, Class.Name, FileId);

  FClassTotals.Clear();
  HandleFunctionList(FileId, FClassTotals, Class, Space, FunctionNr, "class");
  const TCodeTotals& t = FClassTotals;
  SetTypeTotals(r, Class, t);
  I(r, "protected_method_count", t.ProtectedMethodCount);
  I(r, "private_method_count", t.PrivateMethodCount);
  I(r, "static_method_count", t.StaticMethodCount);
  I(r, "argument_count", t.ArgumentCount);
  I(r, "var_count", t.VarCount);
  I(r, "token_surface", t.TokenSurface);
  r.Post();
  FFileTotals.Add(FClassTotals);
}

void TCSFileToDatasetConverter::ConvertTrait(const TCSSpace& Space, const TCSTrait& Trait, std::int64_t FileId,
                                             int& FunctionNr) {
  TActiveRecord& r = FRecords.Trait();
  r.Append();
  SetPosition(r, FileId, Trait);
  S(r, "namespace", Space.NameSpace);
  SetName(r, Trait.Name);
  B(r, "name_has_postfix", EndsWithLower(Trait.Name, "trait"));
  B(r, "is_vendor", FIsVendor);
  I(r, "property_count", Trait.PropertyList.Count());
  B(r, "dependency_done", false);
  r.Post();
  const std::int64_t traitId = r.FieldByName("id").AsInteger();

  r.Edit();
  B(r, "has_description", false);
  S(r, "description", "");
  SetDescription(r, Trait.DocComment);
  SaveCommentList(Trait.CommentList, FileId, Trait.Name, "T", "", 0);
  for (const TCSProperty& property : Trait.PropertyList) AddTraitProperty(Space, property, Trait.Name, FileId);
  I(r, "trait_count", Trait.UseTraitList.Count());
  // The parser already resolved the trait names used inside a trait; resolving them again
  // would put the namespace in front twice.
  AddTraitUses(Trait, Space, FileId, 0, 0, traitId, false);

  FTraitTotals.Clear();
  HandleFunctionList(FileId, FTraitTotals, Trait, Space, FunctionNr, "trait");
  const TCodeTotals& t = FTraitTotals;
  SetTypeTotals(r, Trait, t);
  I(r, "static_method_count", t.StaticMethodCount);
  I(r, "argument_count", t.ArgumentCount);
  I(r, "var_count", t.VarCount);
  // The trait table has no token_surface column.
  r.Post();
  FFileTotals.Add(FTraitTotals);
}

void TCSFileToDatasetConverter::ConvertInterface(const TCSSpace& Space, const TCSInterface& Interface,
                                                 std::int64_t FileId, int& FunctionNr) {
  TActiveRecord& r = FRecords.Interface();
  r.Append();
  SetPosition(r, FileId, Interface);
  S(r, "namespace", Space.NameSpace);
  SetName(r, Interface.Name);
  B(r, "name_has_postfix", EndsWithLower(Interface.Name, "interface"));
  B(r, "is_vendor", FIsVendor);
  B(r, "dependency_done", false);
  I(r, "extends_interface_count", static_cast<std::int64_t>(Interface.Extends.size()));
  r.Post();
  const std::int64_t interfaceId = r.FieldByName("id").AsInteger();

  r.Edit();
  B(r, "has_description", false);
  S(r, "description", "");
  SetDescription(r, Interface.DocComment);
  FInterfaceTotals.Clear();
  SaveCommentList(Interface.CommentList, FileId, Interface.Name, "I", "", 0);
  TActiveRecord& e = FRecords.InterfaceExtend();
  for (const std::string& name : Interface.Extends) {
    std::string resolved = Space.GetSoucePathByName(name);
    e.Append();
    I(e, "interface_id", interfaceId);
    S(e, "extend_interface_namespace", GetNameSpace(resolved));
    S(e, "extend_interface_name", GetName(resolved));
    e.Post();
  }
  HandleFunctionList(FileId, FInterfaceTotals, Interface, Space, FunctionNr, "interface");
  I(r, "line_count", Interface.LineCount);
  I(r, "token_count", Interface.TokenCount);
  I(r, "method_count", FInterfaceTotals.MethodCount);
  I(r, "public_method_count", FInterfaceTotals.PublicMethodCount);
  I(r, "static_method_count", FInterfaceTotals.StaticMethodCount);
  I(r, "argument_count", FInterfaceTotals.ArgumentCount);
  r.Post();
  FFileTotals.Add(FInterfaceTotals);
}

void TCSFileToDatasetConverter::AddClassProperty(const TCSSpace& Space, const TCSProperty& Property,
                                                 const std::string& ClassName, std::int64_t FileId) {
  TActiveRecord& r = FRecords.Property();
  r.Append();
  SetName(r, Property.Name);
  S(r, "namespace", Space.NameSpace);
  S(r, "object_type", "C");
  S(r, "object_name", ClassName);
  B(r, "is_vendor", FIsVendor);
  SetPosition(r, FileId, Property);
  S(r, "default", Property.Default);
  S(r, "access", Property.Access);
  B(r, "is_static", Property.IsStatic);
  B(r, "is_readonly", Property.IsReadOnly);
  B(r, "is_var", Property.IsVar);
  std::string type = Space.GetSoucePathByName(Property.VarType);
  S(r, "type_namespace", GetNameSpace(type));
  S(r, "type", GetName(type));
  bool anonymous = IsAnonymousType(GetName(Property.VarType));
  S(r, "doc_comment_type_namespace", "");
  S(r, "doc_comment_type", "");
  B(r, "doc_comment_type_is_scalar", false);
  B(r, "has_description", false);
  S(r, "description", "");
  if (!Property.DocComment.empty()) {
    TDocComment doc;
    FDocCommentParser.Execute(Property.DocComment, doc);
    B(r, "has_description", !doc.Description.empty());
    S(r, "description", doc.Description);
    const TDocCommentTag* var = doc.GetFirstTagByName("var");
    if (var && !var->Values.empty()) {
      std::string docType = Space.GetSoucePathByName(var->Values[0]);
      std::string docName = GetName(docType);
      S(r, "doc_comment_type_namespace", GetNameSpace(docType));
      S(r, "doc_comment_type", docName);
      B(r, "doc_comment_type_is_scalar", IsScalar(docName));
      if (!anonymous) anonymous = IsAnonymousType(docName);
    }
  }
  B(r, "is_anonymous_type", anonymous);
  r.Post();
}

void TCSFileToDatasetConverter::AddTraitProperty(const TCSSpace& Space, const TCSProperty& Property,
                                                 const std::string& TraitName, std::int64_t FileId) {
  TActiveRecord& r = FRecords.Property();
  r.Append();
  S(r, "namespace", Space.NameSpace);
  SetName(r, Property.Name);
  B(r, "is_vendor", FIsVendor);
  S(r, "object_type", "T");
  S(r, "object_name", TraitName);
  SetPosition(r, FileId, Property);
  S(r, "type", Property.VarType);
  // The type fields that a trait's property does not fill hold what a class's would hold
  // without a type, not NULL.
  S(r, "type_namespace", "");
  B(r, "is_anonymous_type", false);
  S(r, "doc_comment_type_namespace", "");
  S(r, "doc_comment_type", "");
  B(r, "doc_comment_type_is_scalar", false);
  B(r, "has_description", false);
  S(r, "description", "");
  S(r, "default", Property.Default);
  S(r, "access", Property.Access);
  B(r, "is_static", Property.IsStatic);
  B(r, "is_readonly", Property.IsReadOnly);
  B(r, "is_var", Property.IsVar);
  if (!Property.DocComment.empty()) {
    TDocComment doc;
    FDocCommentParser.Execute(Property.DocComment, doc);
    B(r, "has_description", !doc.Description.empty());
    S(r, "description", doc.Description);
    const TDocCommentTag* var = doc.GetFirstTagByName("var");
    if (var && !var->Values.empty()) S(r, "doc_comment_type", var->Values[0]);
  }
  r.Post();
}

}  // namespace vintrel
