// Snapshot conversion, function level: function and method rows with their metrics, and the
// rows of their arguments, doc-comment parameters, variables, strings, comments, object
// creations, conditions, return statements, calls, error handling and loops.
#include <algorithm>
#include <cctype>
#include <set>

#include "analysis/PHPInternalClasses.h"
#include "util/tavik_functions.h"
#include "analysis/PHPInternalFunctions.h"
#include "snapshot/ActiveRecordRepository.h"
#include "snapshot/CSFileToSQLDatabaseRows.h"
#include "snapshot/CSFileToSQLDatabase.h"

namespace vintrel {

namespace {

/// Longest text kept in the `code` and `line_content` fields.
constexpr std::size_t kMaxCodeLength = 254;

// Only the first kMaxCodeLength bytes are kept: a 300-byte excerpt keeps bytes 0 to 253, and a
// text of 254 bytes or fewer comes back unchanged.
std::string Cut(std::string text) {
  if (text.size() > kMaxCodeLength) text.resize(kMaxCodeLength);
  return text;
}

// Leading and trailing bytes up to the space character (blanks, tabs, CR, LF, control bytes) are
// trimmed first, so only a CR LF inside the text counts: "abc\r\n" gives false, "a\r\nb" gives
// true, and a lone LF never counts.
bool HasLineBreak(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
  // Token contents that span lines carry CR LF between their line parts.
  return text.substr(b, e - b).find("\r\n") != std::string_view::npos;
}

using namespace csfile_rows;

/// Fields that name the owner of a statement-level row.
void SetOwner(TActiveRecord& r, const std::string& objectType, const std::string& objectName, int functionNr) {
  // Every statement-level row names its owner by these three fields: a method of class Foo
  // numbered 3 gives "C", "Foo" and 3.
  S(r, "object_type", objectType);
  S(r, "object_name", objectName);
  I(r, "function_nr", functionNr);
}

}  // namespace

// The comparison is exact and case-sensitive: "$_GET" matches, while "$_get" and "_GET" (no "$")
// do not.
bool IsSuperGlobal(std::string_view name) {
  for (std::string_view item :
       {"$GLOBALS", "$_SERVER", "$_GET", "$_POST", "$_FILES", "$_REQUEST", "$_SESSION", "$_ENV", "$_COOKIE"})
    if (name == item) return true;
  return false;
}

// Each method first adds its figures to `totals` and is then written by AddFunction; `functionNr`
// is taken by reference, so the numbering continues over all types of a file.
void TCSFileToDatasetConverter::HandleFunctionList(std::int64_t fileId, TCodeTotals& totals,
                                                   const TCSTypeObject& typeObject, const TCSSpace& space,
                                                   int& functionNr, const std::string& ownerWord) {
  for (const TCSFunction& function : typeObject.FunctionList) {
    // The counter is raised before the method is written: a caller passing 0 gives its first
    // method nr 1, and the next type goes on from the last number used here.
    ++functionNr;
    const TCSScope& scope = function.Scope;
    totals.MethodCount += 1;
    totals.ArgumentCount += function.ArgumentList.Count();
    totals.VarCount += scope.VarList.Count();
    totals.LogicTokenCount += scope.TokenCount;
    totals.TotalOpenBracketCount += scope.OpenBrackets;
    totals.IfCount += scope.IfCount;
    totals.ForeachCount += scope.ForeachCount;
    totals.WhileCount += scope.WhileCount;
    totals.SwitchCount += scope.SwitchCount;
    totals.ForCount += scope.ForCount;
    totals.ControlFlowStatementConditionCount += GetControlFlowStatementConditionCount(scope);
    totals.TokenSurface += scope.TokenSurface;
    // Access is compared exactly, so a method whose Access is none of the three words (empty, for
    // instance) counts in MethodCount but in no access count.
    if (function.Access == "public") totals.PublicMethodCount += 1;
    if (function.Access == "protected") totals.ProtectedMethodCount += 1;
    if (function.Access == "private") totals.PrivateMethodCount += 1;
    if (function.IsStatic) totals.StaticMethodCount += 1;
    // The nesting depth is the deepest single method, not a sum, which matches how
    // TCodeTotals::Add merges totals.
    if (scope.MaxOpenBrackets > totals.MaxNestingDepth) totals.MaxNestingDepth = scope.MaxOpenBrackets;
    AddFunction(space, function, ownerWord, functionNr, typeObject.Name, fileId);
  }
}

// The function's row is appended first and posted last, so its child rows (doc-comment parameters,
// arguments, variables, statements) are written while it is open; complexity and
// return_statement_count are known only after AddStatements and are set just before Post.
void TCSFileToDatasetConverter::AddFunction(const TCSSpace& space, const TCSFunction& function,
                                            const std::string& ownerWord, int functionNr, const std::string& ownerName,
                                            std::int64_t fileId) {
  // An empty owner word means a global function or a closure outside a named type; those rows go
  // to the `function` table.
  const bool isMethod = !ownerWord.empty();
  // A closure (or an anonymous class's method) inside a named type belongs to that type.
  const std::string objectType = isMethod ? std::string(1, tavik_upper_char(ownerWord[0])) : function.OwnerType;
  const std::string& objectName = isMethod ? ownerName : function.OwnerName;
  const TCSScope& scope = function.Scope;

  TActiveRecord& r = isMethod ? FRecords.Method() : FRecords.Function();
  r.Append();
  if (isMethod) {
    B(r, "is_abstract", function.IsAbstract);
    B(r, "is_static", function.IsStatic);
    B(r, "is_final", function.IsFinal);
    B(r, "is_magic", IsMagicMethod(function.Name));
    S(r, "access", function.Access);
    B(r, "has_access_modifier", function.HasAccessModifier);
    S(r, "object_type", objectType);
    S(r, "object_name", objectName);
  } else {
    B(r, "is_anonymous", function.IsAnonymous);
  }
  I(r, "nr", functionNr);
  S(r, "namespace", space.NameSpace);
  {
    std::string nameCase = GetNameCase(function.Name);
    S(r, "name", function.Name);
    S(r, "name_case", nameCase);
    I(r, "name_word_count", GetNameWordCount(function.Name, nameCase));
  }
  // The first three characters, lower-cased, decide the getter and setter marks: "getName" and
  // "GetName" are getters, "settle" counts as a setter, and a name shorter than three characters
  // is neither.
  std::string prefix = tavik_lower(std::string_view(function.Name).substr(0, 3));
  B(r, "is_get", prefix == "get");
  B(r, "is_set", prefix == "set");
  B(r, "is_vendor", FIsVendor);
  SetPosition(r, fileId, function);

  // The declared result type goes through TypeColumns: a single class name is resolved and split
  // at its last "\", while `?Foo` or `A|B` is kept as written with an empty namespace.
  const TTypeColumns resultType = TypeColumns(space, function.ResultType);
  const std::string& resultName = resultType.Name;
  S(r, "result_type_namespace", resultType.NameSpace);
  S(r, "result_type", resultName);
  // IsScalar reads the written result type, not the resolved name.
  B(r, "result_type_is_scalar", IsScalar(function.ResultType));
  B(r, "is_anonymous_result_type", IsAnonymousType(function.ResultType));

  I(r, "line_count", function.LineCount);
  I(r, "token_count", function.TokenCount);
  I(r, "logic_token_count", scope.TokenCount);
  F(r, "structure_logic_factor", GetStructureLogicFactor(function.TokenCount, scope.TokenCount));
  I(r, "total_open_brackets", scope.OpenBrackets);
  I(r, "max_open_brackets", scope.MaxOpenBrackets);
  I(r, "bracket_block_count", scope.BracketBlockCount);
  I(r, "max_block_bracket_token_count", scope.MaxBlockBracketTokenCount);
  I(r, "if_count", scope.IfCount);
  I(r, "foreach_count", scope.ForeachCount);
  I(r, "while_count", scope.WhileCount);
  I(r, "switch_count", scope.SwitchCount);
  I(r, "for_count", scope.ForCount);
  I(r, "argument_count", function.ArgumentList.Count());
  I(r, "var_count", GetVarCount(scope));
  I(r, "object_create_count", scope.ObjectCreateList.Count());
  I(r, "control_flow_statement_condition_count", GetControlFlowStatementConditionCount(scope));
  I(r, "token_surface", scope.TokenSurface);
  // These defaults give a function without a doc comment definite values; the doc-comment fields
  // below overwrite them when there is something to write.
  I(r, "doc_comment_param_count", 0);
  B(r, "has_description", false);
  S(r, "description", "");
  B(r, "has_anonymous_type_argument", false);
  S(r, "doc_comment_result_type_namespace", "");
  S(r, "doc_comment_result_type", "");
  B(r, "doc_comment_result_type_is_scalar", false);

  TDocComment doc;
  // The parser runs only on a non-empty doc comment; otherwise `doc` stays default-constructed.
  if (!function.DocComment.empty()) FDocCommentParser.Execute(function.DocComment, doc);
  std::string docResultName;
  std::vector<const TDocCommentTag*> returns = doc.GetTagsByName("return");
  // Only a single @return tag with at least one value fills the doc-comment result columns; two
  // @return tags leave the defaults written above. The type is resolved with the
  // documentation-only keywords.
  if (returns.size() == 1 && !returns[0]->Values.empty()) {
    const TTypeColumns docResult = TypeColumns(space, returns[0]->Values[0], true);
    docResultName = docResult.Name;
    S(r, "doc_comment_result_type_namespace", docResult.NameSpace);
    S(r, "doc_comment_result_type", docResultName);
    B(r, "doc_comment_result_type_is_scalar", IsScalar(returns[0]->Values[0]));
  }
  // The declared result type decides when there is one; the documented type is used only when none
  // is declared, so `@return mixed` on an untyped function gives true.
  B(r, "has_anonymous_return_type", IsAnonymousType(!resultName.empty() ? resultName : docResultName));
  // The row is opened here, before the child rows are appended, so the fields set after this call
  // still land in it until Post.
  FRecords.Open(r);

  int paramCount = 0;
  TActiveRecord& p = FRecords.DocCommentParam();
  // A @param tag needs at least a type and a name: `@param $x` alone gives no row and is not
  // counted in paramCount.
  for (const TDocCommentTag* tag : doc.GetTagsByName("param")) {
    if (tag->Values.size() < 2) continue;
    p.Append();
    SetOwner(p, objectType, objectName, functionNr);
    S(p, "namespace", space.NameSpace);
    S(p, "function_name", function.Name);
    SetPosition(p, fileId, function);
    S(p, "type", tag->Values[0]);
    S(p, "name", tag->Values[1]);
    B(p, "is_vendor", FIsVendor);
    // A third value of the tag becomes the description; has_description is derived from it being
    // non-empty.
    const std::string description = tag->Values.size() >= 3 ? tag->Values[2] : std::string();
    S(p, "description", description);
    B(p, "has_description", !description.empty());
    p.Post();
    ++paramCount;
  }
  // These overwrite the defaults set before the row was opened, now that the written parameters
  // have been counted.
  I(r, "doc_comment_param_count", paramCount);
  B(r, "has_description", !doc.Description.empty());
  S(r, "description", doc.Description);

  // AddArguments may set has_anonymous_type_argument on `r`; AddStatements adds to `complexity`
  // and `returnStatements`, which are written just before the row is posted.
  AddArguments(space, function, doc, r, isMethod, objectType, objectName, functionNr, fileId);
  AddVars(scope, functionNr, fileId);
  std::int64_t complexity = 0;
  std::int64_t returnStatements = 0;
  AddStatements(space, function, objectType, objectName, functionNr, fileId, complexity, returnStatements);

  I(r, "complexity", complexity);
  I(r, "return_statement_count", returnStatements);
  r.Post();
}

// For each argument the first @param tag whose name matches it supplies the documented type; the
// row's declared and documented types together decide is_scalar and is_anonymous_type, and a
// promoted constructor argument also gets a `property` row.
void TCSFileToDatasetConverter::AddArguments(const TCSSpace& space, const TCSFunction& function, const TDocComment& doc,
                                             TActiveRecord& functionRecord, bool isMethod,
                                             const std::string& objectType, const std::string& objectName,
                                             int functionNr, std::int64_t fileId) {
  std::vector<const TDocCommentTag*> params = doc.GetTagsByName("param");
  TActiveRecord& a = FRecords.Argument();
  for (const TCSArgument& argument : function.ArgumentList) {
    a.Append();
    // The documented type is set to empty first, so an argument without a matching tag still gets
    // a definite value.
    S(a, "doc_comment_type", "");
    std::string docTypeName;
    bool docTypeIsScalar = false;
    for (const TDocCommentTag* tag : params) {
      // `@param array &$list` and `@param mixed ...$args` name $list and $args.
      if (tag->Values.size() < 2) continue;
      std::string_view documented = tag->Values[1];
      // Any run of leading "&" and "." is dropped from the documented name: "&...$x" becomes "$x".
      // The match with argument.Name is then exact, "$" included.
      while (!documented.empty() && (documented.front() == '&' || documented.front() == '.'))
        documented.remove_prefix(1);
      if (documented != argument.Name) continue;
      const TTypeColumns docType = TypeColumns(space, tag->Values[0], true);
      docTypeName = docType.Name;
      docTypeIsScalar = IsScalar(docTypeName);
      S(a, "doc_comment_type_namespace", docType.NameSpace);
      S(a, "doc_comment_type", docTypeName);
      B(a, "doc_comment_type_is_scalar", docTypeIsScalar);
      // Only the first matching tag counts; a second @param for the same name is ignored.
      break;
    }
    S(a, "namespace", space.NameSpace);
    SetOwner(a, objectType, objectName, functionNr);
    S(a, "function_name", function.Name);
    {
      std::string nameCase = GetNameCase(argument.Name);
      S(a, "name", argument.Name);
      S(a, "name_case", nameCase);
      I(a, "name_word_count", GetNameWordCount(argument.Name, nameCase));
    }
    B(a, "is_vendor", FIsVendor);
    SetPosition(a, fileId, argument);

    const TTypeColumns type = TypeColumns(space, argument.VarType);
    const std::string& typeName = type.Name;
    bool typeIsScalar = IsScalar(typeName);
    S(a, "type_namespace", type.NameSpace);
    S(a, "type", typeName);
    B(a, "type_is_scalar", typeIsScalar);
    // An argument is scalar when either its declared type or its documented type is.
    B(a, "is_scalar", typeIsScalar || docTypeIsScalar);
    const TTypeColumns defaultType = TypeColumns(space, argument.DefaultType);
    S(a, "default_type_namespace", defaultType.NameSpace);
    S(a, "default_type", defaultType.Name);
    // One of PHP's own classes: a class of the global namespace by that name.
    B(a, "is_internal",
      type.NameSpace == CSGlobalNameSpace && TPHPInternalClasses::Instance().IsInternalClass(typeName));
    S(a, "default", argument.Default);
    B(a, "is_promoted_property", argument.IsPromotedProperty);
    B(a, "is_readonly_property", argument.IsReadOnlyProperty);
    // As with the result type, the declared type decides when one is written; the documented type
    // is used only for an untyped argument.
    bool anonymous = IsAnonymousType(!argument.VarType.empty() ? typeName : docTypeName);
    B(a, "is_anonymous_type", anonymous);
    // The mark is only ever set here, never cleared, so a single anonymous-typed argument is
    // enough for the function.
    if (anonymous) B(functionRecord, "has_anonymous_type_argument", true);  // the function's open row
    a.Post();

    // A promoted constructor argument is a property as well; only methods can have one, so global
    // functions never reach this branch.
    if (isMethod && argument.IsPromotedProperty) {
      TActiveRecord& pr = FRecords.Property();
      pr.Append();
      S(pr, "namespace", space.NameSpace);
      {
        std::string nameCase = GetNameCase(argument.Name);
        S(pr, "name", argument.Name);
        S(pr, "name_case", nameCase);
        I(pr, "name_word_count", GetNameWordCount(argument.Name, nameCase));
      }
      B(pr, "is_vendor", FIsVendor);
      B(pr, "is_var", false);
      S(pr, "object_type", objectType);
      S(pr, "object_name", objectName);
      SetPosition(pr, fileId, argument);
      // The type resolves as any property's type does.
      S(pr, "type", typeName);
      S(pr, "type_namespace", type.NameSpace);
      S(pr, "default", argument.Default);
      S(pr, "access", argument.PropertyAccess);
      // The access modifier counts as present exactly when the argument carries a non-empty
      // property access word.
      B(pr, "has_access_modifier", !argument.PropertyAccess.empty());
      B(pr, "type_is_scalar", typeIsScalar);
      B(pr, "is_promoted", true);
      B(pr, "is_static", false);
      B(pr, "is_readonly", argument.IsReadOnlyProperty);
      B(pr, "is_anonymous_type", IsAnonymousType(typeName));
      pr.Post();
    }
  }
}

// FVars is ordered by name, but the ids were reserved in order of first use; sorting by id writes
// the rows in that order: "$b" seen first (id 1) and "$a" later (id 2) give the "$b" row first.
void TCSFileToDatasetConverter::WriteVars() {
  std::vector<std::pair<std::int64_t, const std::string*>> byId;
  for (const auto& [name, entry] : FVars) byId.emplace_back(entry.Id, &name);
  std::sort(byId.begin(), byId.end());
  TActiveRecord& v = FRecords.Var();
  for (const auto& [id, name] : byId) {
    // The pointer to the key stays valid because the map is not changed while the rows are
    // written.
    const TVarEntry& entry = FVars.at(*name);
    v.Append();
    I(v, "id", id);
    S(v, "name", *name);
    S(v, "name_case", entry.NameCase);
    I(v, "name_word_count", entry.WordCount);
    B(v, "is_vendor", entry.IsVendor);
    I(v, "usage_count", entry.UsageCount);
    B(v, "is_global", entry.IsGlobal);
    I(v, "array_dimensions", entry.ArrayDimensions);
    v.Post();
  }
  // Clearing makes the rows one-off: a second call writes nothing.
  FVars.clear();
}

// A first pass collects the names that a `global` statement of this function declares, so that a
// use above that statement is global too; the second pass writes one usage row per use and updates
// the name's FVars entry.
void TCSFileToDatasetConverter::AddVars(const TCSScope& scope, int functionNr, std::int64_t fileId) {
  TActiveRecord& u = FRecords.VarUsage();
  // A name is global in this function when a `global` statement of the function names it;
  // nothing carries over to other functions.
  std::set<std::string> globals;
  for (const TCSVar& item : scope.VarList)
    if (item.IsGlobal) globals.insert(item.Name);
  for (const TCSVar& item : scope.VarList) {
    std::string name = item.Name;
    // "$this" is skipped in any letter case, so it gets neither a usage row nor a `var` row.
    if (tavik_lower(name) == "$this") continue;
    // The search starts after the first character, so "$list[0]" becomes "$list" and a use is
    // counted under its base name whatever its index.
    std::size_t bracket = name.find('[', 1);
    if (bracket != std::string::npos) name.resize(bracket);
    std::string nameCase = GetNameCase(name);
    int wordCount = GetNameWordCount(name, nameCase);

    // A use is global when this function declares the name global or when it is a superglobal;
    // nothing is taken from other functions.
    const bool isGlobal = globals.count(name) != 0 || IsSuperGlobal(name);
    // The first use of a name reserves its id at once, so the id exists before Finish writes the
    // row; name case, word count, vendor mark and array dimensions stay as of that first use.
    auto [found, isNew] = FVars.try_emplace(name);
    TVarEntry& entry = found->second;
    if (isNew) {
      // The row is written by Finish, when all uses of the name are known.
      entry.Id = FRecords.Var().ReserveId();
      entry.NameCase = nameCase;
      entry.WordCount = wordCount;
      entry.IsVendor = FIsVendor;
      entry.ArrayDimensions = item.ArrayDimension;
      entry.IsGlobal = isGlobal;
    }
    // The name's row is global while every use of the name is.
    entry.UsageCount += 1;
    // Example: $db declared global in one function and used locally in another ends with a row
    // that is not global.
    entry.IsGlobal = entry.IsGlobal && isGlobal;

    u.Append();
    S(u, "name", name);
    S(u, "name_case", nameCase);
    I(u, "name_word_count", wordCount);
    B(u, "is_vendor", FIsVendor);
    I(u, "function_nr", functionNr);
    SetPosition(u, fileId, item);
    B(u, "is_global", isGlobal);
    I(u, "array_dimensions", item.ArrayDimension);
    u.Post();
  }
}

// Three kinds of body text are written, in list order, each with its owner fields and the
// function's name.
void TCSFileToDatasetConverter::AddBodyTexts(const TCSFunction& function, const std::string& objectType,
                                             const std::string& objectName, int functionNr, std::int64_t fileId) {
  const TCSScope& scope = function.Scope;
  TActiveRecord& t = FRecords.TernaryOperator();
  for (const TCSTernaryOperator& item : scope.TernaryOperatorList) {
    t.Append();
    B(t, "is_vendor", FIsVendor);
    SetOwner(t, objectType, objectName, functionNr);
    S(t, "function_name", function.Name);
    S(t, "code", Cut(item.Code_));
    I(t, "count", item.Count);
    B(t, "has_assign", item.HasAssign);
    B(t, "has_numerical_expression", item.HasNumericalExpression);
    B(t, "has_string_expression", item.HasStringExpression);
    SetPosition(t, fileId, item);
    t.Post();
  }

  TActiveRecord& s = FRecords.String();
  for (const TCSString& item : scope.StringList) {
    s.Append();
    B(s, "is_vendor", FIsVendor);
    S(s, "value", item.Value);
    S(s, "type", item.Type_);
    // Heredoc and nowdoc strings are never marked multi-line; any other string is marked when its
    // trimmed value holds a CR LF.
    B(s, "is_multi_line", item.Type_ != "heredoc" && item.Type_ != "nowdoc" && HasLineBreak(item.Value));
    SetPosition(s, fileId, item);
    SetOwner(s, objectType, objectName, functionNr);
    S(s, "function_name", function.Name);
    // The length is the byte size of the value in the model, taken before the database session
    // cuts the text to its column.
    I(s, "length", static_cast<std::int64_t>(item.Value.size()));
    s.Post();
  }

  // Comments of a body name their function (those of files and types do not).
  TActiveRecord& c = FRecords.Comment();
  for (const TCSComment& item : scope.CommentList) {
    c.Append();
    B(c, "is_vendor", FIsVendor);
    I(c, "function_nr", functionNr);
    S(c, "value", item.Value);
    I(c, "length", static_cast<std::int64_t>(item.Value.size()));
    SetPosition(c, fileId, item);
    SetOwner(c, objectType, objectName, functionNr);
    S(c, "function_name", function.Name);
    c.Post();
  }
}

void TCSFileToDatasetConverter::AddCreations(const TCSSpace& space, const TCSFunction& function,
                                             const std::string& objectType, const std::string& objectName,
                                             int functionNr, std::int64_t fileId) {
  const TCSScope& scope = function.Scope;
  // Class references are collected only when a caller has set ClassReferences; otherwise only the
  // object creations are written.
  if (ClassReferences) {
    for (const TCSClassReference& item : scope.ClassReferenceList) {
      TClassReferenceRecord record;
      record.FileId = fileId;
      record.OwnerType = objectType;
      record.OwnerNameSpace = space.NameSpace;
      record.OwnerName = objectName;
      record.Kind = item.Kind;
      // The name is split as written, not resolved: "Lib\Foo" gives "Lib" and "Foo", and "Foo"
      // gives an empty namespace and "Foo".
      record.NameSpace = GetNameSpace(item.Name);
      record.Name = GetName(item.Name);
      record.LineNr = item.LineNr;
      record.CharNr = item.CharNr;
      ClassReferences->push_back(std::move(record));
    }
  }

  TActiveRecord& o = FRecords.ObjectCreate();
  for (const TCSObjectCreate& item : scope.ObjectCreateList) {
    std::string className = GetName(item.Name);
    const std::string classNameSpace = GetNameSpace(item.Name);
    o.Append();
    B(o, "is_vendor", FIsVendor);
    SetOwner(o, objectType, objectName, functionNr);
    S(o, "create_object_namespace", classNameSpace);
    S(o, "create_object_class_name", className);
    SetPosition(o, fileId, item);
    S(o, "namespace", space.NameSpace);
    S(o, "function_name", function.Name);
    S(o, "var_name", item.VarName);
    // `new $class` creates through a variable: the class name then starts with "$" and the row is
    // marked as such.
    B(o, "is_var", !className.empty() && className[0] == '$');
    // is_internal is set only when the split namespace equals CSGlobalNameSpace and the name is
    // one of PHP's own classes.
    B(o, "is_internal",
      classNameSpace == CSGlobalNameSpace && TPHPInternalClasses::Instance().IsInternalClass(className));
    // The excerpt covers the creation from its first to its last position and is cut to 254 bytes.
    S(o, "code", Cut(FileCode(item.LineNr, item.CharNr, item.LastLineNr, item.LastCharNr)));
    B(o, "has_parentheses", item.HasParentheses);
    o.Post();
  }
}

// The rows are written in this order: body texts, creations, if conditions, return statements,
// calls, error handling, loops; the complexity sums the if and loop conditions only.
void TCSFileToDatasetConverter::AddStatements(const TCSSpace& space, const TCSFunction& function,
                                              const std::string& objectType, const std::string& objectName,
                                              int functionNr, std::int64_t fileId, std::int64_t& complexity,
                                              std::int64_t& returnStatements) {
  AddBodyTexts(function, objectType, objectName, functionNr, fileId);
  AddCreations(space, function, objectType, objectName, functionNr, fileId);
  const TCSScope& scope = function.Scope;
  // Each excerpt starts at the item's own position; only the end position is passed in.
  auto code = [this](const TCSObject& item, std::uint32_t lastLine, std::uint32_t lastChar) {
    return FileCode(item.LineNr, item.CharNr, lastLine, lastChar);
  };

  TActiveRecord& ic = FRecords.IfCondition();
  for (const TCSIfCondition& item : scope.IfConditionList) {
    ic.Append();
    B(ic, "is_vendor", FIsVendor);
    SetOwner(ic, objectType, objectName, functionNr);
    S(ic, "code", code(item, item.LastLineNr, item.LastCharNr));
    I(ic, "count", item.Count);
    B(ic, "has_assign", item.HasAssign);
    B(ic, "has_numerical_expression", item.HasNumericalExpression);
    B(ic, "has_string_expression", item.HasStringExpression);
    B(ic, "has_brackets", item.HasBrackets);
    I(ic, "complexity", item.Complexity);
    SetPosition(ic, fileId, item);
    S(ic, "function_name", function.Name);
    ic.Post();
    // Each if condition adds its own complexity to the function's total: two conditions of
    // complexity 2 and 3 add 5.
    complexity += item.Complexity;
  }

  TActiveRecord& rs = FRecords.ReturnStatement();
  for (const TCSReturnStatement& item : function.ReturnStatementList) {
    std::string text = code(item, item.LastLineNr, item.LastCharNr);
    // A return statement whose excerpt comes out empty gets no row and is not counted in
    // return_statement_count.
    if (text.empty()) continue;
    rs.Append();
    B(rs, "is_vendor", FIsVendor);
    SetOwner(rs, objectType, objectName, functionNr);
    S(rs, "code", Cut(text));
    S(rs, "var_name", item.Name);
    B(rs, "has_assign", item.HasAssign);
    B(rs, "has_numerical_expression", item.HasNumericalExpression);
    B(rs, "has_string_expression", item.HasStringExpression);
    B(rs, "has_object_create", item.HasObjectCreate);
    B(rs, "has_anonymous_function", item.HasAnonymousFunction);
    B(rs, "has_function_call", item.HasFunctionCall);
    B(rs, "has_method_call", item.HasMethodCall);
    SetPosition(rs, fileId, item);
    S(rs, "return_type", item.ReturnType);
    S(rs, "function_name", function.Name);
    rs.Post();
    ++returnStatements;
  }

  AddCalls(scope, objectType, objectName, functionNr, fileId);

  TActiveRecord& e = FRecords.ErrorHandling();
  for (const TCSErrorHandling& item : scope.ErrorHandlingList) {
    e.Append();
    B(e, "is_vendor", FIsVendor);
    SetOwner(e, objectType, objectName, functionNr);
    S(e, "code", Cut(code(item, item.LastLineNr, item.LastCharNr)));
    SetPosition(e, fileId, item);
    S(e, "function_name", function.Name);
    S(e, "error_handling_type", item.Name);
    e.Post();
  }

  TActiveRecord& l = FRecords.LoopCondition();
  for (const TCSLoopCondition& item : scope.LoopConditionList) {
    l.Append();
    S(l, "loop_type", item.Name);
    B(l, "is_vendor", FIsVendor);
    SetOwner(l, objectType, objectName, functionNr);
    S(l, "code", Cut(code(item, item.LastLineNr, item.LastCharNr)));
    I(l, "count", item.Count);
    B(l, "has_assign", item.HasAssign);
    B(l, "has_numerical_expression", item.HasNumericalExpression);
    B(l, "has_string_expression", item.HasStringExpression);
    B(l, "has_brackets", item.HasBrackets);
    I(l, "complexity", item.Complexity);
    SetPosition(l, fileId, item);
    S(l, "function_name", function.Name);
    l.Post();
    complexity += item.Complexity;
  }
}

namespace {

/// `var_export($x, true)`, `print_r($x, true)`: a last argument `true` makes the call return
/// its text instead of printing it.
bool ReturnsItsText(std::string_view call) {
  const std::size_t open = call.find('(');
  if (open == std::string_view::npos) return false;
  int depth = 0;
  std::size_t lastComma = std::string_view::npos, close = std::string_view::npos;
  for (std::size_t i = open; i < call.size() && close == std::string_view::npos; ++i) {
    const char c = call[i];
    if (c == '(' || c == '[' || c == '{') ++depth;
    if (c == ')' || c == ']' || c == '}') {
      if (--depth == 0) close = i;
    }
    if (c == ',' && depth == 1) lastComma = i;
    // Inside a quoted string a backslash skips the next byte, so an escaped quote does not end the
    // string and the string's commas and brackets are ignored.
    if (c == '\'' || c == '"') {  // a string argument: its commas and brackets do not count
      const char quote = c;
      for (++i; i < call.size() && call[i] != quote; ++i)
        if (call[i] == '\\') ++i;
    }
  }
  // Without a comma at depth 1 or a closing bracket the call does not return its text:
  // `print_r($x)` gives false.
  if (lastComma == std::string_view::npos || close == std::string_view::npos) return false;
  std::string last(call.substr(lastComma + 1, close - lastComma - 1));
  // All whitespace is removed and the comparison ignores case: `print_r($x, TRUE )` gives true,
  // while `print_r($a, f(1, true))` leaves "f(1,true)" and gives false.
  last.erase(std::remove_if(last.begin(), last.end(), [](unsigned char c) { return c <= ' '; }), last.end());
  return tavik_lower(last) == "true";
}

}  // namespace

// Each call goes to the `method_call` or the `function_call` table by its IsMethod mark; both rows
// share the owner fields, the excerpt and the position, and each table then adds its own fields.
void TCSFileToDatasetConverter::AddCalls(const TCSScope& scope, const std::string& objectType,
                                         const std::string& objectName, int functionNr, std::int64_t fileId) {
  TActiveRecord& m = FRecords.MethodCall();
  TActiveRecord& f = FRecords.FunctionCall();
  for (const TCSFunctionCall& item : scope.FunctionCallList) {
    // The excerpt is cut before ReturnsItsText reads it, so a call whose closing bracket lies
    // beyond the 254 kept bytes finds no close and counts as not returning its text.
    std::string lineContent = Cut(FileCode(item.LineNr, item.CharNr, item.LastLineNr, item.LastCharNr));
    TActiveRecord& r = item.IsMethod ? m : f;
    r.Append();
    B(r, "is_vendor", FIsVendor);
    SetOwner(r, objectType, objectName, functionNr);
    S(r, "line_content", lineContent);
    SetPosition(r, fileId, item);
    S(r, "function_name", item.Name);
    B(r, "has_anonymous_function", item.HasAnonymousFunction);
    if (item.IsMethod) {
      B(r, "is_static", item.IsStatic);
      B(r, "is_chained", item.IsChained);
      B(r, "has_function_call", item.HasFunctionCall);
      B(r, "has_null_save_operator", item.HasNullSaveOperator);
      B(r, "is_intern_call", item.IsInternCall);
    } else {
      B(r, "is_internal", FPHPIntFunctions->IsFunction(item.Name));
      B(r, "is_reg_exp", FPHPIntFunctions->IsRegExpFunction(item.Name));
      // A name that IsDebugStatement accepts is a debug statement unless its last argument is
      // `true`, which makes calls such as print_r return their text instead of printing it.
      B(r, "is_debug_statement", IsDebugStatement(item.Name) && !ReturnsItsText(lineContent));
      B(r, "has_function_call", item.HasFunctionCall);
    }
    r.Post();
  }
}

}  // namespace vintrel
