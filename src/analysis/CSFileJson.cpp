/*
 * Converts the code-structure model of an analysed file into ordered JSON, with one helper per
 * model type. Most helpers start from Object, which writes the fields every element shares, and
 * then add their own. List applies a helper to each element of a model list, so the nesting
 * follows the model: file, spaces, types, functions, then each function's scope and its lists.
 * Only CSFileToJson, CSSpaceToJson and CSFunctionToJson are visible outside; the rest sit in an
 * unnamed namespace. Because TJson is ordered_json, keys are written in the order they are
 * assigned.
 */
#include "analysis/CSFileJson.h"

#include "util/Utf8.h"

namespace vintrel {

namespace {

using TJson = nlohmann::ordered_json;

// Funnels every string field through one place; numbers and flags are assigned directly because
// only text can carry bytes that are not valid UTF-8.
TJson Text(const std::string& s) { return ToValidUtf8(s); }

// Starting from an explicit array makes an empty list come out as [] rather than null.
TJson Texts(const TCSStringList& list) {
  TJson result = TJson::array();
  for (const std::string& s : list) result.push_back(Text(s));
  return result;
}

// F is any callable taking const T&, here one of the helpers below; elements keep the list's
// iteration order, and an empty list also gives [].
template <class T, class F>
TJson List(const TCSObjectList<T>& list, F toJson) {
  TJson result = TJson::array();
  for (const T& item : list) result.push_back(toJson(item));
  return result;
}

// Every helper that starts from this object gets these six keys first, because ordered_json keeps
// insertion order and the derived fields are added afterwards.
TJson Object(const TCSObject& o) {
  TJson j;
  j["Name"] = Text(o.Name);
  j["LineNr"] = o.LineNr;
  j["CharNr"] = o.CharNr;
  j["LineContent"] = Text(o.LineContent);
  j["TokenCount"] = o.TokenCount;
  j["LineCount"] = o.LineCount;
  return j;
}

TJson Argument(const TCSArgument& a) {
  TJson j = Object(a);
  j["VarType"] = Text(a.VarType);
  j["Default"] = Text(a.Default);
  j["DefaultType"] = Text(a.DefaultType);
  j["IsPromotedProperty"] = a.IsPromotedProperty;
  j["IsReadOnlyProperty"] = a.IsReadOnlyProperty;
  j["PropertyAccess"] = Text(a.PropertyAccess);
  return j;
}

TJson Property(const TCSProperty& p) {
  TJson j = Object(p);
  j["Access"] = Text(p.Access);
  j["VarType"] = Text(p.VarType);
  j["Default"] = Text(p.Default);
  j["IsStatic"] = p.IsStatic;
  j["IsReadOnly"] = p.IsReadOnly;
  j["DocComment"] = Text(p.DocComment);
  j["IsVar"] = p.IsVar;
  j["HasAccessModifier"] = p.HasAccessModifier;
  return j;
}

TJson Const(const TCSConst& c) {
  TJson j = Object(c);
  j["Value"] = Text(c.Value);
  j["Access"] = Text(c.Access);
  j["HasAccessModifier"] = c.HasAccessModifier;
  return j;
}

TJson EnumValue(const TCSEnumValue& v) {
  TJson j = Object(v);
  j["Value"] = Text(v.Value);
  return j;
}

TJson UseSource(const TCSUseSource& u) {
  TJson j = Object(u);
  j["Path"] = Text(u.Path);
  j["Alias"] = Text(u.Alias);
  j["Kind"] = Text(u.Kind);
  return j;
}

// A trait use carries only the common fields.
TJson UseTrait(const TCSUseTrait& u) { return Object(u); }

TJson Comment(const TCSComment& c) {
  TJson j = Object(c);
  j["Value"] = Text(c.Value);
  return j;
}

// The key keeps the model field's trailing underscore, so consumers must read "Type_", not "Type".
TJson String(const TCSString& s) {
  TJson j = Object(s);
  j["Type_"] = Text(s.Type_);
  j["Value"] = Text(s.Value);
  return j;
}

TJson Var(const TCSVar& v) {
  TJson j = Object(v);
  j["LastLineNr"] = v.LastLineNr;
  j["LastCharNr"] = v.LastCharNr;
  j["Value"] = Text(v.Value);
  j["ArrayDimension"] = v.ArrayDimension;
  j["IsArray"] = v.IsArray;
  j["IsGlobal"] = v.IsGlobal;
  return j;
}

TJson FunctionCall(const TCSFunctionCall& c) {
  TJson j = Object(c);
  j["IsStatic"] = c.IsStatic;
  j["IsMethod"] = c.IsMethod;
  j["IsChained"] = c.IsChained;
  j["HasNullSaveOperator"] = c.HasNullSaveOperator;
  j["HasAnonymousFunction"] = c.HasAnonymousFunction;
  j["HasFunctionCall"] = c.HasFunctionCall;
  j["IsInternCall"] = c.IsInternCall;
  j["LastLineNr"] = c.LastLineNr;
  j["LastCharNr"] = c.LastCharNr;
  return j;
}

TJson ClassReference(const TCSClassReference& r) {
  TJson j = Object(r);
  j["Kind"] = Text(r.Kind);
  return j;
}

TJson ObjectCreate(const TCSObjectCreate& c) {
  TJson j = Object(c);
  j["LastLineNr"] = c.LastLineNr;
  j["LastCharNr"] = c.LastCharNr;
  j["VarName"] = Text(c.VarName);
  j["HasParentheses"] = c.HasParentheses;
  return j;
}

TJson Condition(const TCSCondition& c) {
  TJson j = Object(c);
  j["LastLineNr"] = c.LastLineNr;
  j["LastCharNr"] = c.LastCharNr;
  j["Count"] = c.Count;
  j["HasAssign"] = c.HasAssign;
  j["HasNumericalExpression"] = c.HasNumericalExpression;
  j["HasStringExpression"] = c.HasStringExpression;
  j["HasBrackets"] = c.HasBrackets;
  j["Complexity"] = c.Complexity;
  return j;
}

// If and loop conditions share Condition's layout, so their JSON has the same shape; only the list
// key in the scope tells them apart.
TJson IfCondition(const TCSIfCondition& c) { return Condition(c); }
TJson LoopCondition(const TCSLoopCondition& c) { return Condition(c); }

TJson ReturnStatement(const TCSReturnStatement& r) {
  TJson j = Object(r);
  j["LastLineNr"] = r.LastLineNr;
  j["LastCharNr"] = r.LastCharNr;
  j["ReturnType"] = Text(r.ReturnType);
  j["HasAssign"] = r.HasAssign;
  j["HasNumericalExpression"] = r.HasNumericalExpression;
  j["HasStringExpression"] = r.HasStringExpression;
  j["HasObjectCreate"] = r.HasObjectCreate;
  j["HasAnonymousFunction"] = r.HasAnonymousFunction;
  j["HasFunctionCall"] = r.HasFunctionCall;
  j["HasMethodCall"] = r.HasMethodCall;
  return j;
}

TJson ErrorHandling(const TCSErrorHandling& e) {
  TJson j = Object(e);
  j["LastLineNr"] = e.LastLineNr;
  j["LastCharNr"] = e.LastCharNr;
  return j;
}

// Code_ likewise keeps its underscore as a key.
TJson TernaryOperator(const TCSTernaryOperator& t) {
  TJson j = Object(t);
  j["Code_"] = Text(t.Code_);
  j["Count"] = t.Count;
  j["HasAssign"] = t.HasAssign;
  j["HasNumericalExpression"] = t.HasNumericalExpression;
  j["HasStringExpression"] = t.HasStringExpression;
  return j;
}

// A scope is not a positioned element: it has none of the six common fields, and j turns from null
// into an object at the first key assignment.
TJson Scope(const TCSScope& s) {
  TJson j;
  j["TokenSurface"] = s.TokenSurface;
  j["TokenCount"] = s.TokenCount;
  j["OpenBrackets"] = s.OpenBrackets;
  j["MaxOpenBrackets"] = s.MaxOpenBrackets;
  j["IfCount"] = s.IfCount;
  j["SwitchCount"] = s.SwitchCount;
  j["ForeachCount"] = s.ForeachCount;
  j["ForCount"] = s.ForCount;
  j["WhileCount"] = s.WhileCount;
  j["BracketBlockCount"] = s.BracketBlockCount;
  j["MaxBlockBracketTokenCount"] = s.MaxBlockBracketTokenCount;
  j["StringList"] = List(s.StringList, String);
  j["VarList"] = List(s.VarList, Var);
  j["FunctionCallList"] = List(s.FunctionCallList, FunctionCall);
  j["ObjectCreateList"] = List(s.ObjectCreateList, ObjectCreate);
  j["ClassReferenceList"] = List(s.ClassReferenceList, ClassReference);
  j["IfConditionList"] = List(s.IfConditionList, IfCondition);
  j["ErrorHandlingList"] = List(s.ErrorHandlingList, ErrorHandling);
  j["TernaryOperatorList"] = List(s.TernaryOperatorList, TernaryOperator);
  j["LoopConditionList"] = List(s.LoopConditionList, LoopCondition);
  j["CommentList"] = List(s.CommentList, Comment);
  return j;
}

// The scope is nested as a single object under "Scope", while arguments and return statements are
// arrays.
TJson Function(const TCSFunction& f) {
  TJson j = Object(f);
  j["Access"] = Text(f.Access);
  j["HasAccessModifier"] = f.HasAccessModifier;
  j["IsStatic"] = f.IsStatic;
  j["IsFinal"] = f.IsFinal;
  j["IsAbstract"] = f.IsAbstract;
  j["ResultType"] = Text(f.ResultType);
  j["DocComment"] = Text(f.DocComment);
  j["IsAnonymous"] = f.IsAnonymous;
  j["OwnerType"] = Text(f.OwnerType);
  j["OwnerName"] = Text(f.OwnerName);
  j["Scope"] = Scope(f.Scope);
  j["ArgumentList"] = List(f.ArgumentList, Argument);
  j["ReturnStatementList"] = List(f.ReturnStatementList, ReturnStatement);
  return j;
}

// This is the shared part of classes, interfaces, traits and enums; ImplementList holds plain
// names, so it goes through Texts rather than List.
TJson TypeObject(const TCSTypeObject& t) {
  TJson j = Object(t);
  j["FunctionList"] = List(t.FunctionList, Function);
  j["UseTraitList"] = List(t.UseTraitList, UseTrait);
  j["ImplementList"] = Texts(t.ImplementList);
  j["CommentList"] = List(t.CommentList, Comment);
  return j;
}

// Here "Extends" is one text, but for an interface it is an array, so a consumer must know the
// kind before reading it.
TJson Class(const TCSClass& c) {
  TJson j = TypeObject(c);
  j["Extends"] = Text(c.Extends);
  j["IsFinal"] = c.IsFinal;
  j["IsAbstract"] = c.IsAbstract;
  j["IsReadOnly"] = c.IsReadOnly;
  j["DocComment"] = Text(c.DocComment);
  j["ConstList"] = List(c.ConstList, Const);
  j["PropertyList"] = List(c.PropertyList, Property);
  return j;
}

TJson Interface(const TCSInterface& i) {
  TJson j = TypeObject(i);
  j["Extends"] = Texts(i.Extends);
  j["DocComment"] = Text(i.DocComment);
  j["ConstList"] = List(i.ConstList, Const);
  return j;
}

TJson Trait(const TCSTrait& t) {
  TJson j = TypeObject(t);
  j["DocComment"] = Text(t.DocComment);
  j["PropertyList"] = List(t.PropertyList, Property);
  return j;
}

TJson Enum(const TCSEnum& e) {
  TJson j = TypeObject(e);
  j["DocComment"] = Text(e.DocComment);
  j["IsBacked"] = e.IsBacked;
  j["EnumType"] = Text(e.EnumType);
  j["ValueList"] = List(e.ValueList, EnumValue);
  return j;
}

}  // namespace

// "CloseTag" is always present: it is an object with only LineNr and CharNr when the space has a
// close tag, and an explicit null otherwise.
TJson CSSpaceToJson(const TCSSpace& space) {
  TJson j = Object(space);
  j["HasDeclareStrictTypes"] = space.HasDeclareStrictTypes;
  j["NameSpace"] = Text(space.NameSpace);
  j["HasShortOpenTag"] = space.HasShortOpenTag;
  if (space.CloseTag) {
    TJson tag;
    tag["LineNr"] = space.CloseTag->LineNr;
    tag["CharNr"] = space.CloseTag->CharNr;
    j["CloseTag"] = tag;
  } else {
    j["CloseTag"] = nullptr;
  }
  j["UseSourceList"] = List(space.UseSourceList, UseSource);
  j["ConstList"] = List(space.ConstList, Const);
  j["FunctionList"] = List(space.FunctionList, Function);
  j["ClassList"] = List(space.ClassList, Class);
  j["TraitList"] = List(space.TraitList, Trait);
  j["InterfaceList"] = List(space.InterfaceList, Interface);
  j["EnumList"] = List(space.EnumList, Enum);
  j["CommentList"] = List(space.CommentList, Comment);
  return j;
}

// This entry gives the same JSON for a single function as it has when nested inside a space or a
// type.
TJson CSFunctionToJson(const TCSFunction& function) { return Function(function); }

// The file record has none of the common fields, and the three error fields are written whether or
// not an error occurred.
TJson CSFileToJson(const TCSFile& file) {
  TJson j;
  j["Filename"] = Text(file.Filename);
  j["LineCount"] = file.LineCount;
  j["MD5"] = Text(file.MD5);
  // CSSpaceToJson takes const TCSSpace& like the private helpers, so List can apply it to each
  // space.
  j["SpaceList"] = List(file.SpaceList, CSSpaceToJson);
  j["ErrorMsg"] = Text(file.ErrorMsg);
  j["ErrorLineNr"] = file.ErrorLineNr;
  j["ErrorCharNr"] = file.ErrorCharNr;
  j["ElapsedMilliseconds"] = file.ElapsedMilliseconds;
  return j;
}

}  // namespace vintrel
