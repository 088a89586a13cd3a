/*
 * Checks the snapshot tables of analysed PHP code against the rule values and records one result
 * per finding. Execute runs the checks in a fixed sequence. Most of them go through BooleanStep
 * (each row matching a filter becomes a result) or LimitStep (a row whose count field exceeds the
 * rule's limit becomes a result). Both build on ScanStep and ScanTable. The remaining checks walk
 * tables themselves with First and Next, setting the table's filter through FCodeData.Filter first
 * and raising the start and progress events on their own. The helpers in the anonymous namespaces
 * shorten quoted code, map format codes to names and join filters.
 */
#include "rules/PHPCodeValidator.h"
#include "util/tavik_functions.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <tuple>

#include "rules/PHPTypeName.h"
#include "snapshot/CodeDbData.h"
#include "util/RecordTable.h"

namespace vintrel {

namespace {

/// Code quoted in a message: its whitespace (line breaks, tabs, indentation) one blank, and
/// a long text (or one the snapshot already cut at its column's 255 characters) cut after the
/// last whole token that fits, with "…".
std::string QuoteCode(const std::string& code) {
  // kStoredLimit is the column width the snapshot cuts code at (as the comment above says), and
  // kLimit is the longest quote kept.
  constexpr std::size_t kStoredLimit = 255, kLimit = 160;
  std::string text;
  bool blank = false;
  // Every byte up to and including a space (control characters too) becomes one blank between
  // words. Leading and trailing whitespace disappear entirely, because a blank is only written
  // before the next visible character: "  a\n\tb  " becomes "a b".
  for (const char c : code) {
    if (static_cast<unsigned char>(c) <= ' ') {
      blank = !text.empty();
      continue;
    }
    if (blank) text += ' ';
    blank = false;
    text += c;
  }
  // A code of exactly 255 characters or more is treated as possibly already cut by the snapshot,
  // so it gets the ellipsis even when its collapsed text is short.
  if (text.size() <= kLimit && code.size() < kStoredLimit) return text;
  // Cut at a token boundary: before a blank, or between a word character and a character that
  // is none (or the other way round).
  auto isWord = [](char c) {
    // Bytes of 0x80 and above count as word characters, so a cut never falls between two non-ASCII
    // characters.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           static_cast<unsigned char>(c) >= 0x80;
  };
  // The cut starts at 160 and moves left while both neighbours are word characters. A single token
  // longer than 160 characters therefore moves the cut back to 0, and the result is only the
  // ellipsis.
  std::size_t cut = std::min(text.size(), kLimit);
  while (cut > 0 && cut < text.size() && isWord(text[cut - 1]) && isWord(text[cut])) --cut;
  // UTF-8 continuation bytes (10xxxxxx) are stepped over, so the kept text never ends in half a
  // character.
  while (cut > 0 && cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
    --cut;  // whole characters
  while (cut > 0 && text[cut - 1] == ' ') --cut;
  return text.substr(0, cut) + "\xE2\x80\xA6";  // "…"
}

}  // namespace

namespace {

// Each call looks the field up by name on the table's current row. The callers below call these
// inside per-row callbacks.
std::string Str(TRecordTable& dataSet, const char* field) { return dataSet.FieldByName(field).AsString(); }
std::int64_t Int(TRecordTable& dataSet, const char* field) { return dataSet.FieldByName(field).AsInteger(); }
bool Bool(TRecordTable& dataSet, const char* field) { return dataSet.FieldByName(field).AsBoolean(); }

/// The format name of a `require_name_format` value, empty for values that check nothing.
std::string FormatName(int value) {
  switch (value) {
    case 2:
      return "PascalCase";
    case 3:
      return "camelCase";
    case 4:
      return "snake_case";
    case 5:
      return "ALL_CAPS";
    default:
      return {};
  }
}

/// Whether a name case code passes a `require_name_format` value (2 to 5).
bool NameCasePasses(int value, const std::string& nameCase) {
  switch (value) {
    case 2:
      return nameCase == "P";
    case 3:
      return nameCase == "C" || nameCase == "L";
    case 4:
      return nameCase == "S" || nameCase == "L";
    case 5:
      return nameCase == "A";
    default:
      return true;
  }
}

// Joins two filter expressions with AND and drops an empty side: Join("is_magic=false", "x") gives
// "is_magic=false AND x", and Join("", "x") gives "x".
std::string Join(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return a + " AND " + b;
}

}  // namespace

// --- run ---

void TPHPCodeValidator::Execute() {
  // The rule counter restarts at 0 for each run, and kStepCount is handed to the start handler
  // before any step runs.
  FRuleNumber = 0;
  if (FOnStartEvent) FOnStartEvent(kStepCount);

  RequireDeclareStrictTypes();
  RequireFileTypeCheck();
  BlockShortOpenTag();
  BlockPHPCloseTag();
  ReportFilesNotAnalysed();
  BlockFunctions();
  BlockAnonymousFunctions();
  RequireTypeKeywordsInShortForm();

  // The last flag picks the table: true reads DataSetMethodCall and false reads
  // DataSetFunctionCall.
  ValidateFunctionCall("method_call", "block_method_chaining", "is_chained=true", "Method chaining found", true);
  ValidateFunctionCall("method_call", "block_null_save_operator", "has_null_save_operator=true",
                       "Null save operator found", true);
  ValidateFunctionCall("method_call", "block_regexp_functions", "is_reg_exp=true", "Regexp function found", false);
  // This rule and the next are each run twice, once over function calls and once over method
  // calls, under the same rule name.
  ValidateFunctionCall("method_call", "block_anonymous_function_as_argument", "has_anonymous_function=true",
                       "Anonymous function found", false);
  ValidateFunctionCall("method_call", "block_anonymous_function_as_argument", "has_anonymous_function=true",
                       "Anonymous function found", true);
  ValidateFunctionCall("method_call", "block_function_call_as_argument", "has_function_call=true",
                       "Function call found", false);
  ValidateFunctionCall("method_call", "block_function_call_as_argument", "has_function_call=true",
                       "Function call found", true);

  BlockThrowException();
  BlockExtendedExceptions();
  BlockTryCatch();
  BlockTriggerError();

  BlockDoctypeString();
  BlockMultiLineString();

  ValidateIfCondition("block_arithmetic_operator_in_condition", "has_numerical_expression=true");
  ValidateIfCondition("block_string_operator_in_condition", "has_string_expression=true");
  ValidateIfCondition("block_assign_in_condition", "has_assign=true");
  BlockTernaryOperator();
  ValidateIfCondition("require_if_statement_brackets", "has_brackets=false");
  MaxIfComplexityCount();

  // The while of a do-while stands after its body: no bracket follows its condition.
  ValidateLoopCondition("require_loop_statement_brackets", "has_brackets=false and loop_type<>'do_while'");
  MaxLoopComplexityCount();

  // NameFilter narrows the rows the naming checks read. It excludes global vars and magic methods,
  // and gives no filter for the other groups.
  RequireNameFormat("function_argument", NameFilter("function_argument"));
  CheckNameWordCount("function_argument", NameFilter("function_argument"));
  RequireFunctionArgumentNamingConvention();
  RequireTypeDeclaration("function_argument");
  BlockDocCommentDeclaration("function_argument");
  BlockAnonymousArgumentTypesForPublicMethod();
  CheckMaxArgumentCount();

  RequireResultType();
  BlockDocCommentResultTypeDeclaration();
  RequireResultName();
  BlockResultExpresion();
  BlockAnonymousResultTypesForPublicMethod();

  BlockNameSpaces();
  CheckNameSpaceNameFormat();
  CheckMaxSegmentCount();

  RequireNameFormat("class", NameFilter("class"));
  CheckNameWordCount("class", NameFilter("class"));
  RequireAbstractPrefix();
  BlockAnonymousClass();
  BlockUseOfConstants();
  BlockStdClass();
  BlockVarCreate();
  BlockUseOfInterfaces("class");
  BlockUseOfTraits("class");
  RequireParentClassIsAbstract();
  CheckMaxMethods("class", true);
  CheckMaxMethods("class", false);
  CheckMaxProperties("class", true);
  CheckMaxProperties("class", false);
  CheckMaxDependencyCount("class");
  RequireClassParentheses();

  BlockInterfaces();
  // Interfaces, traits and enums get the name format, the postfix rule and the word count together
  // through CheckNameFormat.
  CheckNameFormat("interface");
  CheckMaxMethods("interface", false);

  BlockTraits();
  CheckNameFormat("trait");
  BlockUseOfTraits("trait");
  CheckMaxMethods("trait", false);
  CheckMaxProperties("trait", false);
  CheckMaxDependencyCount("trait");

  CheckNameFormat("enum");

  RequireNameFormat("method", NameFilter("method"));
  CheckNameWordCount("method", NameFilter("method"));
  BlockPropertyGetAndSetMethods();
  BlockStaticMethods();
  BlockMagicMethod("method", "block_magic__get");
  BlockMagicMethod("method", "block_magic__set");
  BlockMagicMethod("method", "block_magic__call");
  BlockMagicMethod("method", "block_magic__invoke");
  BlockMagicMethod("method", "block_magic__isset");
  BlockMagicMethod("method", "block_magic__unset");
  BlockMagicMethod("method", "block_magic__call_static");
  RequireVisibilityDeclaration("method");
  CheckMaxVarCount();
  CheckMaxOpenBrackets();
  CheckMaxTokenCount("method");
  CheckMaxLineCount("method");

  RequireNameFormat("property", NameFilter("property"));
  CheckNameWordCount("property", NameFilter("property"));
  RequireTypeDeclaration("property");
  BlockDocCommentDeclaration("property");
  BlockAnonymousTypeForProperty();
  BlockStaticProperties();
  BlockVarPropertyDeclaration();
  BlockPromotedProperty();

  RequireNameFormat("constant", NameFilter("constant"));
  CheckNameWordCount("constant", NameFilter("constant"));
  RequireVisibilityDeclaration("constant");

  RequireNameFormat("var", NameFilter("var"));
  CheckNameWordCount("var", NameFilter("var"));
  RequireVarNamingConvention();
  BlockGlobals();
  BlockMultiDimensionalArray();

  BlockDebugStatements();
  BlockPrintStatements();
  BlockCommandExectueStatements();
}

void TPHPCodeValidator::BooleanStep(const std::string& groupName, const std::string& ruleName,
                                    const std::string& dataSetName, const std::string& filter,
                                    const std::function<std::string(TDataSetBase&)>& message) {
  // The table is fetched by name. The callback captures it and the message by reference, so it
  // adds one result per row ScanStep hands it, with the message built from that current row.
  TDataSetBase& dataSet = FCodeData.GetDataSet(dataSetName);
  ScanStep(groupName, ruleName, dataSet, filter, [&] { AddResult(groupName, ruleName, dataSet, message(dataSet)); });
}

void TPHPCodeValidator::LimitStep(const std::string& groupName, const std::string& ruleName, TDataSetBase& dataSet,
                                  std::string_view filter, const char* field, bool zeroIsOff,
                                  const std::function<std::string(TDataSetBase&, const std::string&)>& message) {
  // The limit is read once per step. When zeroIsOff is set, a limit of 0 or less turns the check
  // off. Otherwise a limit of 0 flags every row whose field is above 0: CheckMaxVarCount with
  // limit 0 and var_count 3 reports "Var count 3 exceeds max of 0".
  const int limit = GetValueAsInteger(groupName, ruleName);
  ScanTable(groupName, ruleName, dataSet, filter, [&] {
    if ((limit > 0 || !zeroIsOff) && Int(dataSet, field) > limit)
      AddResult(groupName, ruleName, dataSet, message(dataSet, std::to_string(limit)));
  });
}

// --- file ---

void TPHPCodeValidator::RequireDeclareStrictTypes() {
  BooleanStep("file", "require_declare_strict_types", "DataSetFile", "has_declare_strict_types=false",
              [](TDataSetBase&) { return std::string("Declaration not found"); });
}

void TPHPCodeValidator::BlockShortOpenTag() {
  BooleanStep("file", "block_short_open_tag", "DataSetFile", "has_short_open_tag=true",
              [](TDataSetBase&) { return std::string("PHP short open tag found"); });
}

void TPHPCodeValidator::BlockPHPCloseTag() {
  BooleanStep("file", "block_close_tag", "DataSetFile", "has_close_tag=true",
              [](TDataSetBase&) { return std::string("PHP close tag found"); });
}

void TPHPCodeValidator::ReportFilesNotAnalysed() {
  // A file the analysis refused has no rows the other checks could read: a report that says
  // nothing about it would be read as clean.
  BooleanStep("file", "not_analysed", "DataSetFile", "has_error=true",
              [](TDataSetBase& ds) { return "Not analysed: " + Str(ds, "error_msg"); });
}

void TPHPCodeValidator::BlockFunctions() {
  BooleanStep("file", "block_functions", "DataSetFunction", "is_anonymous=false",
              [](TDataSetBase& ds) { return "Function declaration found: " + Str(ds, "name"); });
}

void TPHPCodeValidator::BlockAnonymousFunctions() {
  BooleanStep("file", "block_anonymous_function", "DataSetFunction", "is_anonymous=true",
              [](TDataSetBase&) { return std::string("Anonymous function found"); });
}

void TPHPCodeValidator::RequireTypeKeywordsInShortForm() {
  // `integer`, `boolean` and `double` are no type keywords in code (PHP takes them for class
  // names) and long forms in doc comments: the written and the documented types of arguments,
  // properties and results.
  static const std::pair<const char*, const char*> kLong[] = {
      {"integer", "int"}, {"boolean", "bool"}, {"double", "float"}};
  // Splits the type text into words made of letters, digits, "_" and "\", and flushes the last
  // word with a sentinel blank at i == size. "?integer|null" finds "integer" at "|" and returns
  // "integer instead of int". The comparison ignores case, but the message keeps the written
  // spelling.
  auto longForm = [](const std::string& type) -> std::string {
    std::string word;
    for (std::size_t i = 0; i <= type.size(); ++i) {
      const char c = i < type.size() ? type[i] : ' ';
      // The backslash belongs to the word, so "\integer" or "App\Boolean" is never taken for a
      // long form.
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '\\') {
        word += c;
        continue;
      }
      for (const auto& [from, to] : kLong)
        if (tavik_lower(word) == from) return word + " instead of " + to;
      word.clear();
    }
    return {};
  };
  const struct {
    const char* DataSet;
    const char* Fields[2];
  } scans[] = {{"DataSetArgument", {"type", "doc_comment_type"}},
               {"DataSetProperty", {"type", "doc_comment_type"}},
               {"DataSetMethod", {"result_type", "doc_comment_result_type"}},
               {"DataSetFunction", {"result_type", "doc_comment_result_type"}}};
  // The same rule scans four tables. The break stops after the first field with a long form, so a
  // row with a long form in both its code type and its doc comment type gives one result.
  for (const auto& scan : scans) {
    TDataSetBase& ds = FCodeData.GetDataSet(scan.DataSet);
    ScanStep("file", "require_type_keywords_in_short_form", ds, "", [&] {
      for (const char* field : scan.Fields) {
        const std::string found = longForm(Str(ds, field));
        if (!found.empty()) {
          AddResult("file", "require_type_keywords_in_short_form", ds, "Type keyword " + found);
          break;
        }
      }
    });
  }
}

void TPHPCodeValidator::RequireFileTypeCheck() {
  const std::string group = "file", rule = "require_file_type_check";
  TDataSetBase& files = FCodeData.GetDataSet("DataSetFile");
  ScanStep(group, rule, files, "", [&] {
    // The value is read per file row. baseName keeps the part after the last "/" and drops its
    // last four characters: "src/Model/UserRepository.php" becomes "UserRepository", and a name of
    // four characters or fewer becomes empty.
    const int value = GetValueAsInteger(group, rule);
    const std::string name = Str(files, "name");
    const std::size_t slash = name.rfind('/');
    std::string baseName = slash == std::string::npos ? name : name.substr(slash + 1);
    baseName = baseName.size() > 4 ? baseName.substr(0, baseName.size() - 4) : std::string();
    // With "one type per file", a file declaring more than one type gets this single result and
    // its types are not compared with the file name.
    if (value == 1 && Int(files, "type_count") > 1) {
      AddResult(group, rule, files, "More then one type declared in file");
      return;
    }
    const std::int64_t fileId = Int(files, "id");
    CheckTypesInFile("Class", value, FCodeData.GetDataSet("DataSetClass"), baseName, fileId);
    CheckTypesInFile("Enum", value, FCodeData.GetDataSet("DataSetEnum"), baseName, fileId);
    CheckTypesInFile("Interace", value, FCodeData.GetDataSet("DataSetInterface"), baseName, fileId);
    CheckTypesInFile("Trait", value, FCodeData.GetDataSet("DataSetTrait"), baseName, fileId);
  });
}

void TPHPCodeValidator::CheckTypesInFile(const std::string& typeName, int value, TDataSetBase& dataSet,
                                         const std::string& fileName, std::int64_t fileId) {
  // Only 1 and 2 compare names; 0 ("none") and any other value do nothing. Each type row whose
  // file_id matches the file is compared with the file's base name, case-sensitively.
  if (value != 1 && value != 2) return;
  ForEachRowWithValue(dataSet, "file_id", fileId, [&] {
    const std::string name = Str(dataSet, "name");
    if (value == 1) {
      if (name != fileName)
        AddResult("file", "require_file_type_check", dataSet, typeName + " " + name + " <> filename");
    } else {
      // For value 2 the type name must start with the base name. "UserFactory" in User.php gives
      // the prefix "User" and passes. "Use" is shorter than the base name, is compared whole and
      // fails.
      const std::string prefix = name.size() > fileName.size() ? name.substr(0, fileName.size()) : name;
      if (prefix != fileName)
        AddResult("file", "require_file_type_check", dataSet,
                  "Postfix of " + typeName + " " + name + " not equal to filename");
    }
  });
}

// --- calls ---

void TPHPCodeValidator::ValidateFunctionCall(const std::string& groupName, const std::string& ruleName,
                                             const std::string& filter, const std::string& text, bool isMethodCall) {
  // text is captured by reference; that is valid because BooleanStep runs the callback before this
  // function returns.
  BooleanStep(groupName, ruleName, isMethodCall ? "DataSetMethodCall" : "DataSetFunctionCall", filter,
              [&](TDataSetBase& ds) { return text + " - " + QuoteCode(Str(ds, "line_content")); });
}

// --- error handling, strings ---

void TPHPCodeValidator::BlockThrowException() {
  const std::string group = "error_handling", rule = "block_throw_exception";
  TDataSetBase& ds = FCodeData.GetDataSet("DataSetErrorHandling");
  // Every error-handling row is visited, and the keyword is compared case-insensitively here in
  // the callback rather than in a filter.
  ScanStep(group, rule, ds, "", [&] {
    if (tavik_lower(Str(ds, "error_handling_type")) == "throw")
      AddResult(group, rule, ds, "Found throw exception - " + QuoteCode(Str(ds, "code")));
  });
}

void TPHPCodeValidator::BlockExtendedExceptions() {
  const std::string group = "error_handling", rule = "block_extended_exceptions";
  TDataSetBase& ds = FCodeData.GetDataSet("DataSetClass");
  // Only classes whose direct parent is named Exception (in any case, in any namespace) are
  // reported. A class extending a subclass of Exception is not.
  ScanStep(group, rule, ds, "", [&] {
    if (tavik_lower(Str(ds, "extends_class_name")) == "exception")
      AddResult(group, rule, ds, "Found extended exception " + Str(ds, "name"));
  });
}

void TPHPCodeValidator::BlockTryCatch() {
  // The error-handling rows name their keyword in error_handling_type.
  BooleanStep("error_handling", "block_try_catch", "DataSetErrorHandling", "error_handling_type='try'",
              [](TDataSetBase&) { return std::string("Found try catch"); });
}

void TPHPCodeValidator::BlockTriggerError() {
  BooleanStep("error_handling", "block_trigger_error", "DataSetErrorHandling",
              "error_handling_type='trigger_error' OR error_handling_type='user_error'",
              [](TDataSetBase&) { return std::string("Found trigger_error"); });
}

void TPHPCodeValidator::BlockDoctypeString() {
  BooleanStep("string", "block_doctype_string", "DataSetString", "type='heredoc' or type='nowdoc'",
              [](TDataSetBase& ds) { return "Doctype string found " + Str(ds, "value"); });
}

void TPHPCodeValidator::BlockMultiLineString() {
  BooleanStep("string", "block_multi_line_string", "DataSetString", "is_multi_line=true",
              [](TDataSetBase&) { return std::string("Multiline string not allowed"); });
}

// --- conditions and loops ---

void TPHPCodeValidator::ValidateIfCondition(const std::string& ruleName, const std::string& filter) {
  // Each if-condition rule reads the same table with its own filter, and the message is the quoted
  // condition code.
  BooleanStep("if_statement", ruleName, "DataSetIfCondition", filter,
              [](TDataSetBase& ds) { return QuoteCode(Str(ds, "code")); });
}

void TPHPCodeValidator::BlockTernaryOperator() {
  BooleanStep("if_statement", "block_ternary_operator", "DataSetTernaryOperator", "",
              [](TDataSetBase& ds) { return QuoteCode(Str(ds, "code")); });
}

void TPHPCodeValidator::MaxIfComplexityCount() {
  const std::string group = "if_statement", rule = "max_if_complexity";
  const int limit = GetValueAsInteger(group, rule);
  // A limit of 0 skips the rule. Otherwise the limit is put into the filter, so with 20 only rows
  // matching "complexity > 20" reach the callback.
  if (limit == 0) {
    SkipStep(group, rule);
    return;
  }
  TDataSetBase& ds = FCodeData.GetDataSet("DataSetIfCondition");
  ScanTable(group, rule, ds, "complexity > " + std::to_string(limit), [&] {
    AddResult(group, rule, ds,
              "If condition complexity " + Str(ds, "complexity") + " exceeded max of " + std::to_string(limit));
  });
}

void TPHPCodeValidator::ValidateLoopCondition(const std::string& ruleName, const std::string& filter) {
  BooleanStep("loop_statement", ruleName, "DataSetLoopCondition", filter,
              [](TDataSetBase& ds) { return QuoteCode(Str(ds, "code")); });
}

void TPHPCodeValidator::MaxLoopComplexityCount() {
  // The filter passes only rows with some complexity. LimitStep then compares each row with the
  // limit and treats a limit of 0 as off.
  LimitStep("loop_statement", "max_loop_complexity", FCodeData.GetDataSet("DataSetLoopCondition"), "complexity > 0",
            "complexity", true, [](TDataSetBase& ds, const std::string& limit) {
              return "Loop condition complexity " + Str(ds, "complexity") + " exceeded max of " + limit;
            });
}

// --- arguments and results ---

void TPHPCodeValidator::RequireFunctionArgumentNamingConvention() {
  TDataSetBase& ds = FCodeData.GetDataSet("DataSetArgument");
  // The table is fetched before the rule check, but it is only filtered when the rule is used.
  if (RuleNotUsed("function_argument", "require_naming_convention")) {
    SkipStep("function_argument", "require_naming_convention");
    return;
  }
  // Only arguments declared with a named class type are checked. Scalars, anonymous types and
  // untyped arguments cannot be matched against a name.
  FCodeData.Filter(ds, "is_scalar=false and is_anonymous_type=false and type<>''");
  CheckRequireNamingConvention("function_argument", "name", ds, "type");
}

void TPHPCodeValidator::RequireVarNamingConvention() {
  TDataSetBase& ds = FCodeData.GetDataSet("DataSetObjectCreate");
  if (RuleNotUsed("var", "require_naming_convention")) {
    SkipStep("var", "require_naming_convention");
    return;
  }
  // Objects created from a variable class name, creations without a target variable, and $result
  // are left out. $result is the name require_result_name asks for.
  FCodeData.Filter(ds, "is_var=false and var_name<>'' and var_name<>'$result'");
  CheckRequireNamingConvention("var", "var_name", ds, "create_object_class_name");
}

// Checks in three ways. The name may equal the stripped type ("gateway" for AbstractGateway). It
// may end with it ("defaultGateway"). Or its words may equal the type's last words, compared from
// the end. The suffixes "interface" and "enum" are each removed once and the prefix "abstract"
// once, all case-insensitively, and only when something remains after removal.
bool TPHPCodeValidator::IsNameBasedOnType(const std::string& name, const std::string& fullType) {
  // The kind words of a type name say nothing of what a value is: `$io` is based on
  // IOInterface, `$status` on StatusEnum, `$gateway` on AbstractGateway.
  std::string type = fullType;
  for (const char* suffix : {"interface", "enum"}) {
    const std::size_t n = std::char_traits<char>::length(suffix);
    if (type.size() > n && tavik_lower(type.substr(type.size() - n)) == suffix) type.resize(type.size() - n);
  }
  if (type.size() > 8 && tavik_lower(type.substr(0, 8)) == "abstract") type.erase(0, 8);
  const std::string n = tavik_lower(name);
  const std::string t = tavik_lower(type);
  if (n == t) return true;
  // Every name ends with an empty type, so an empty type passes any name.
  if (n.size() >= t.size() && n.compare(n.size() - t.size(), t.size(), t) == 0) return true;
  const TPHPTypeName nameWords(name), typeWords(type);
  const int nc = nameWords.GetWordCount(), tc = typeWords.GetWordCount();
  // A name with as many words as the type, or more, that matched neither test above is rejected.
  if (nc == 0 || nc >= tc) return false;
  for (int i = 1; i <= nc; ++i)
    if (tavik_lower(nameWords.GetWord(nc - i)) != tavik_lower(typeWords.GetWord(tc - i))) return false;
  return true;
}

void TPHPCodeValidator::CheckRequireNamingConvention(const std::string& groupName, const std::string& nameFieldName,
                                                     TDataSetBase& dataSet, const std::string& typeFieldName) {
  // Unlike the step helpers, this walks the table itself and relies on the filter the caller has
  // just set.
  const std::string rule = "require_naming_convention";
  // The caller has set the table's filter.
  NaturalOrder(dataSet);
  dataSet.First();
  RaiseOnStartValidationEvent(groupName, rule, &dataSet);
  TField& nameField = dataSet.FieldByName(nameFieldName);
  TField& typeField = dataSet.FieldByName(typeFieldName);
  TField& isVendor = dataSet.FieldByName("is_vendor");
  while (!dataSet.Eof()) {
    RaiseOnProgressValidationEvent();
    // Vendor rows are skipped by reading is_vendor directly.
    if (!isVendor.AsBoolean()) {
      const std::string name = nameField.AsString();
      std::string type = typeField.AsString();
      // The first character (the "$" of the variable) is removed before comparing, but the message
      // shows the full name.
      if (!IsNameBasedOnType(name.empty() ? name : name.substr(1), type))
        AddResult(groupName, rule, dataSet, "Name " + name + " is not based on " + type);
    }
    dataSet.Next();
  }
}

void TPHPCodeValidator::RequireTypeDeclaration(const std::string& groupName) {
  // Only "property" reads the property table; every other group reads the argument table. A
  // declaration is missing only when both the code type and the doc comment type are empty.
  BooleanStep(groupName, "require_type_declaration", groupName == "property" ? "DataSetProperty" : "DataSetArgument",
              "type='' and doc_comment_type=''",
              [](TDataSetBase& ds) { return "No type found for " + Str(ds, "name"); });
}

void TPHPCodeValidator::BlockDocCommentDeclaration(const std::string& groupName) {
  BooleanStep(
      groupName, "block_doc_comment_type_declaration", groupName == "property" ? "DataSetProperty" : "DataSetArgument",
      "doc_comment_type<>''",
      [&](TDataSetBase& ds) { return "Found doccomment declaration for " + groupName + " " + Str(ds, "name"); });
}

void TPHPCodeValidator::BlockAnonymousArgumentTypesForPublicMethod() {
  const std::string group = "function_argument", rule = "block_anonymous_argument_types_for_public_method";
  TDataSetBase& methods = FCodeData.GetDataSet("DataSetMethod");
  TDataSetBase& arguments = FCodeData.GetDataSet("DataSetArgument");
  // The rule is checked before either table is filtered, so a skipped rule leaves both tables as
  // they were.
  if (RuleNotUsed(group, rule)) {
    SkipStep(group, rule);
    return;
  }
  NaturalOrder(methods);
  FCodeData.Filter(methods, "access='public' and has_anonymous_type_argument=true");
  RaiseOnStartValidationEvent(group, rule, &methods);
  // The arguments of a method: its file and its number in that file.
  FCodeData.Filter(arguments, "is_anonymous_type=true");
  // With the index on file_id;function_nr, FindKey lands on the first anonymous-typed argument of
  // the method (matched by file and by the method's nr). The loop then reads the following rows
  // while both keys stay equal, giving one result per such argument.
  arguments.SetIndexFieldNames("file_id;function_nr");
  while (!methods.Eof()) {
    RaiseOnProgressValidationEvent();
    if (HasToValidate(methods)) {
      const std::int64_t fileId = Int(methods, "file_id");
      const std::int64_t nr = Int(methods, "nr");
      if (arguments.FindKey({fileId, nr})) {
        while (!arguments.Eof() && Int(arguments, "file_id") == fileId && Int(arguments, "function_nr") == nr) {
          std::string type = Str(arguments, "type");
          // An anonymous type written only in the doc comment is reported with that text.
          if (type.empty()) type = Str(arguments, "doc_comment_type");
          AddResult(group, rule, arguments,
                    "Anonymous type \"" + type + "\" found for argument " + Str(arguments, "name"));
          arguments.Next();
        }
      }
    }
    methods.Next();
  }
}

void TPHPCodeValidator::CheckMaxArgumentCount() {
  // A limit of 0 turns the argument count check off, because zeroIsOff is true.
  LimitStep("function_argument", "max_argument_count", FCodeData.GetDataSet("DataSetMethod"), "", "argument_count",
            true, [](TDataSetBase& ds, const std::string& limit) {
              return "Argument count " + Str(ds, "argument_count") + " exceeded max of " + limit;
            });
}

void TPHPCodeValidator::RequireResultType() {
  // Magic methods are exempt. A result type counts as given when it appears in code or in the doc
  // comment.
  BooleanStep("function_result", "require_result_type", "DataSetMethod",
              "is_magic=0 AND result_type='' AND doc_comment_result_type=''",
              [](TDataSetBase& ds) { return "No result type found for method " + Str(ds, "name"); });
}

void TPHPCodeValidator::BlockDocCommentResultTypeDeclaration() {
  BooleanStep("function_result", "block_doc_comment_result_type_declaration", "DataSetMethod",
              "doc_comment_result_type<>''",
              [](TDataSetBase& ds) { return "Doc comment result type found for method " + Str(ds, "name"); });
}

void TPHPCodeValidator::RequireResultName() {
  // Only returns of a plain variable are checked, and a variable named exactly $result passes.
  BooleanStep("function_result", "require_result_name", "DataSetReturnStatement",
              "return_type='var' and var_name<>'$result'",
              [](TDataSetBase& ds) { return "Found " + Str(ds, "var_name"); });
}

void TPHPCodeValidator::BlockResultExpresion() {
  BooleanStep("function_result", "block_result_expresion", "DataSetReturnStatement", "return_type='expression'",
              [](TDataSetBase& ds) { return "Found expression " + QuoteCode(Str(ds, "code")); });
}

void TPHPCodeValidator::BlockAnonymousResultTypesForPublicMethod() {
  BooleanStep("function_result", "block_anonymous_result_types_for_public_method", "DataSetMethod",
              "access='public' and has_anonymous_return_type=true", [](TDataSetBase& ds) {
                std::string type = Str(ds, "result_type");
                if (type.empty()) type = Str(ds, "doc_comment_result_type");
                return "Found anonymous result type: " + type;
              });
}

// --- namespaces ---

void TPHPCodeValidator::BlockNameSpaces() {
  const std::string group = "namespace", rule = "block_namespaces";
  // The rule check comes before any table is touched. The usage filter is then cleared, so every
  // usage row can be matched by namespace_nr.
  if (RuleNotUsed(group, rule)) {
    SkipStep(group, rule);
    return;
  }
  TDataSetBase& spaces = FCodeData.GetDataSet("DataSetNameSpace");
  TDataSetBase& usages = FCodeData.GetDataSet("DataSetNameSpaceUsage");
  FCodeData.Filter(usages, "");
  ScanTable(group, rule, spaces, "", [&] {
    const std::string name = Str(spaces, "name");
    // "-global-" is the namespace row for code outside any namespace; it declares nothing, so it
    // is passed over.
    if (name == "-global-") return;
    // Results are attached to the usage rows, so each usage of a namespace is reported with its
    // own location.
    ForEachRowWithValue(usages, "namespace_nr", Int(spaces, "id"),
                        [&] { AddResult(group, rule, usages, "Namespace found: " + name); });
  });
}

void TPHPCodeValidator::CheckMaxSegmentCount() {
  const std::string group = "namespace", rule = "max_segment_count";
  // There is no off switch here. Every namespace with more segments than the limit is reported
  // once per usage, so a limit of 0 reports every namespace with at least one segment.
  const int limit = GetValueAsInteger(group, rule);
  TDataSetBase& spaces = FCodeData.GetDataSet("DataSetNameSpace");
  TDataSetBase& usages = FCodeData.GetDataSet("DataSetNameSpaceUsage");
  FCodeData.Filter(usages, "");
  ScanTable(group, rule, spaces, "", [&] {
    if (Int(spaces, "segment_count") <= limit) return;
    ForEachRowWithValue(usages, "namespace_nr", Int(spaces, "id"),
                        [&] { AddResult(group, rule, usages, Str(usages, "name")); });
  });
}

void TPHPCodeValidator::CheckNameSpaceNameFormat() {
  const std::string group = "namespace", rule = "require_name_format";
  if (RuleNotUsed(group, rule)) {
    SkipStep(group, rule);
    return;
  }
  const int value = GetValueAsInteger(group, rule);
  const std::string formatName = FormatName(value);
  TDataSetBase& usages = FCodeData.GetDataSet("DataSetNameSpaceUsage");
  ScanTable(group, rule, usages, "name<>''", [&] {
    const std::string name = Str(usages, "name");
    // Code outside any namespace has no name of its own to format.
    if (formatName.empty() || name == "-global-") return;
    // Each segment is a name of its own: its words are split and tested separately.
    bool valid = true;
    std::size_t start = 0;
    // Walks the segments between backslashes; empty segments are skipped. For "A\B", start goes 0,
    // 2, 4 and stops once it passes the length of 3. The loop also stops at the first segment that
    // fails.
    while (valid && start <= name.size()) {
      std::size_t end = name.find('\\', start);
      if (end == std::string::npos) end = name.size();
      if (end > start) {
        const TPHPTypeName words(std::string_view(name).substr(start, end - start));
        switch (value) {
          case 2:
            valid = words.IsValidPascalCase();
            break;
          case 3:
            valid = words.IsValidCamelCase();
            break;
          case 4:
            valid = words.IsValidSnakeCase();
            break;
          case 5:
            valid = words.IsValidAllCaps();
            break;
        }
      }
      start = end + 1;
    }
    if (!valid) AddResult(group, rule, usages, "Namespace " + name + " is not formatted as " + formatName);
  });
}

// --- object creation and types ---

void TPHPCodeValidator::BlockStdClass() {
  BooleanStep("class", "block_stdclass", "DataSetObjectCreate", "create_object_class_name='stdClass'",
              [](TDataSetBase& ds) { return "found: " + QuoteCode(Str(ds, "code")); });
}

void TPHPCodeValidator::BlockVarCreate() {
  BooleanStep("class", "block_var_create", "DataSetObjectCreate", "is_var=true",
              [](TDataSetBase& ds) { return "Found: new " + Str(ds, "create_object_class_name"); });
}

void TPHPCodeValidator::RequireClassParentheses() {
  BooleanStep("class", "require_class_parentheses", "DataSetObjectCreate", "has_parentheses=false",
              [](TDataSetBase& ds) { return "Found: " + QuoteCode(Str(ds, "code")); });
}

void TPHPCodeValidator::BlockInterfaces() {
  BooleanStep("interface", "block_interfaces", "DataSetInterface", "",
              [](TDataSetBase& ds) { return "Found interface: " + Str(ds, "name"); });
}

void TPHPCodeValidator::BlockTraits() {
  BooleanStep("trait", "block_traits", "DataSetTrait", "",
              [](TDataSetBase& ds) { return "Found trait: " + Str(ds, "name"); });
}

void TPHPCodeValidator::BlockUseOfInterfaces(const std::string& groupName) {
  // The table name comes from the group's own table, so the same check serves both "class" and
  // "trait".
  BooleanStep(groupName, "block_use_of_interfaces", GetDataSet(groupName)->Name(), "interface_count > 0",
              [&](TDataSetBase& ds) { return "Found implements interface in " + groupName + " " + Str(ds, "name"); });
}

void TPHPCodeValidator::BlockUseOfTraits(const std::string& groupName) {
  BooleanStep(groupName, "block_use_of_traits", GetDataSet(groupName)->Name(), "trait_count > 0",
              [&](TDataSetBase& ds) { return "Found use trait in " + groupName + " " + Str(ds, "name"); });
}

void TPHPCodeValidator::RequireParentClassIsAbstract() {
  const std::string group = "class", rule = "require_parent_class_is_abstract";
  if (RuleNotUsed(group, rule)) {
    SkipStep(group, rule);
    return;
  }
  TDataSetBase& classes = FCodeData.GetDataSet("DataSetClass");
  NaturalOrder(classes);
  FCodeData.Filter(classes, "");
  RaiseOnStartValidationEvent(group, rule, &classes);
  // Keys join the namespace and the name without a separator and lower-case them, so both the
  // parent lookup and the declared-class sets ignore case.
  auto key = [](const std::string& nameSpace, const std::string& name) { return tavik_lower(nameSpace + name); };
  // A parent the snapshot does not declare (PHP's own, a library left out) cannot be told
  // abstract or not: only the declared ones are judged.
  std::set<std::string> abstractClasses, declaredClasses;  // namespace + name, lower-cased
  // The first pass runs with no filter and collects every declared class, along with the abstract
  // ones among them.
  for (classes.First(); !classes.Eof(); classes.Next()) {
    const std::string declared = key(Str(classes, "namespace"), Str(classes, "name"));
    declaredClasses.insert(declared);
    if (Bool(classes, "is_abstract")) abstractClasses.insert(declared);
  }
  // The second pass reads only classes with a parent. A parent is reported only when it is
  // declared in the snapshot and not abstract.
  FCodeData.Filter(classes, "extends_class_name <> ''");
  for (classes.First(); !classes.Eof(); classes.Next()) {
    RaiseOnProgressValidationEvent();
    if (!HasToValidate(classes)) continue;
    const std::string parent = Str(classes, "extends_class_name");
    const std::string parentKey = key(Str(classes, "extends_namespace"), parent);
    if (declaredClasses.count(parentKey) != 0 && abstractClasses.count(parentKey) == 0)
      AddResult(group, rule, classes,
                "Parent class " + parent + " of class " + Str(classes, "name") + " is not abstract");
  }
}

void TPHPCodeValidator::RequireAbstractPrefix() {
  const std::string group = "class", rule = "require_abstract_prefix";
  TDataSetBase& ds = FCodeData.GetDataSet("DataSetClass");
  ScanStep(group, rule, ds, "is_abstract=true", [&] {
    const std::string name = Str(ds, "name");
    // The prefix test ignores case: "abstractRepository" passes, while "RepositoryAbstract" and
    // "BaseRepository" fail.
    if (tavik_lower(name).rfind("abstract", 0) != 0)
      AddResult(group, rule, ds, "Abstract class " + name + " without the prefix Abstract");
  });
}

void TPHPCodeValidator::BlockAnonymousClass() {
  // An anonymous class appears as an object creation whose class name is "class".
  BooleanStep("class", "block_anonymous_class", "DataSetObjectCreate", "create_object_class_name='class'",
              [](TDataSetBase&) { return std::string("Anonymous class found"); });
}

void TPHPCodeValidator::BlockUseOfConstants() {
  BooleanStep("class", "block_use_of_constantes", "DataSetConst", "object_type='C'", [](TDataSetBase& ds) {
    return "Constant " + Str(ds, "name") + " declared in class " + Str(ds, "object_name");
  });
}

void TPHPCodeValidator::CheckMaxMethods(const std::string& groupName, bool isPublic) {
  const char* field = isPublic ? "public_method_count" : "method_count";
  const std::string prefix = isPublic ? "Public method" : "Method";
  // zeroIsOff is false for these limits, so a limit of 0 reports every type with at least one
  // method.
  LimitStep(groupName, isPublic ? "max_public_method_count" : "max_method_count", *GetDataSet(groupName), "", field,
            false, [&](TDataSetBase& ds, const std::string& limit) {
              return prefix + " of " + Str(ds, field) + " exceeds max of " + limit + " in " + groupName + " " +
                     Str(ds, "name");
            });
}

void TPHPCodeValidator::CheckMaxProperties(const std::string& groupName, bool isPublic) {
  const char* field = isPublic ? "public_property_count" : "property_count";
  const std::string prefix = isPublic ? "Public property" : "Property";
  LimitStep(groupName, isPublic ? "max_public_property_count" : "max_property_count", *GetDataSet(groupName), "", field,
            false, [&](TDataSetBase& ds, const std::string& limit) {
              return prefix + " of " + Str(ds, field) + " exceeds max of " + limit + " in " + groupName + " " +
                     Str(ds, "name");
            });
}

void TPHPCodeValidator::CheckMaxDependencyCount(const std::string& groupName) {
  LimitStep(groupName, "max_dependency_count", *GetDataSet(groupName), "", "dependency_count", false,
            [&](TDataSetBase& ds, const std::string& limit) {
              return "Dependency count " + Str(ds, "dependency_count") + " of " + groupName + " " + Str(ds, "name") +
                     " exceeded max of " + limit;
            });
}

// --- methods ---

void TPHPCodeValidator::BlockPropertyGetAndSetMethods() {
  const std::string group = "method", rule = "block_property_get_and_set_methods";
  TDataSetBase& methods = FCodeData.GetDataSet("DataSetMethod");
  TDataSetBase& properties = FCodeData.GetDataSet("DataSetProperty");
  // A property and an accessor match by their words, whatever the style of either:
  // getRepositoryManager, get_repository_manager, $repositoryManager, $repository_manager.
  auto words = [](std::string_view name) {
    std::string key;
    for (const char c : name)
      if (c != '_' && c != '$') key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
  };
  // A property is keyed by namespace, object type, object name and normalized name, so an accessor
  // only matches a property of its own type.
  std::set<std::tuple<std::string, std::string, std::string, std::string>> known;
  FCodeData.Filter(properties, "");
  for (properties.First(); !properties.Eof(); properties.Next())
    known.emplace(Str(properties, "namespace"), Str(properties, "object_type"), Str(properties, "object_name"),
                  words(Str(properties, "name")));
  // Vendor methods are skipped like in every other step.
  ScanStep(group, rule, methods, "(is_set='1') OR (is_get='1')", [&] {
    const std::string name = Str(methods, "name");
    // The first three characters (get or set) are cut off before normalizing:
    // "getRepositoryManager" leaves "repositorymanager". A name of three characters or fewer
    // leaves nothing and is skipped.
    const std::string rest = words(std::string_view(name).substr(std::min<std::size_t>(3, name.size())));
    if (rest.empty()) return;
    if (known.count({Str(methods, "namespace"), Str(methods, "object_type"), Str(methods, "object_name"), rest}) != 0)
      AddResult(group, rule, methods, "Property set and get methods not allowed, found " + name);
  });
}

void TPHPCodeValidator::BlockStaticMethods() {
  BooleanStep("method", "block_static_methods", "DataSetMethod", "is_static=true",
              [](TDataSetBase& ds) { return "Static method not allowed, found " + Str(ds, "name"); });
}

void TPHPCodeValidator::BlockMagicMethod(const std::string& groupName, const std::string& ruleName) {
  // Derives the method name from the rule name. Cutting "block_magic" (11 characters) from
  // "block_magic__call_static" leaves "__call_static". Removing the underscores after the first
  // two gives "__callstatic", which matches "__callStatic" once both are lower-cased.
  std::string methodName = ruleName.size() > 11 ? ruleName.substr(11) : std::string();
  methodName.erase(std::remove(methodName.begin() + std::min<std::size_t>(2, methodName.size()), methodName.end(), '_'),
                   methodName.end());
  methodName = tavik_lower(methodName);
  TDataSetBase& ds = FCodeData.GetDataSet("DataSetMethod");
  ScanStep(groupName, ruleName, ds, "is_magic=true", [&] {
    if (tavik_lower(Str(ds, "name")) == methodName) AddResult(groupName, ruleName, ds, "Found: " + Str(ds, "name"));
  });
}

void TPHPCodeValidator::RequireVisibilityDeclaration(const std::string& groupName) {
  const bool constant = groupName == "constant";
  // Constants are limited to rows with object_type 'C', the same rows BlockUseOfConstants reads.
  // Methods need no such narrowing.
  BooleanStep(groupName, "require_visibility_declaration", constant ? "DataSetConst" : "DataSetMethod",
              constant ? "has_access_modifier=false and object_type='C'" : "has_access_modifier=false",
              [&](TDataSetBase& ds) { return "Not found for: " + groupName + " " + Str(ds, "name"); });
}

void TPHPCodeValidator::CheckMaxVarCount() {
  // These method limits do not treat 0 as off, so a limit of 0 reports every method with a count
  // above 0.
  LimitStep("method", "max_var_count", FCodeData.GetDataSet("DataSetMethod"), "", "var_count", false,
            [](TDataSetBase& ds, const std::string& limit) {
              return "Var count " + Str(ds, "var_count") + " exceeds max of " + limit + " in " + Str(ds, "name");
            });
}

void TPHPCodeValidator::CheckMaxOpenBrackets() {
  LimitStep("method", "max_open_brackets", FCodeData.GetDataSet("DataSetMethod"), "", "max_open_brackets", false,
            [](TDataSetBase& ds, const std::string& limit) {
              return "Nesting depth " + Str(ds, "max_open_brackets") + " exceeded max of " + limit + " in method " +
                     Str(ds, "name");
            });
}

void TPHPCodeValidator::CheckMaxTokenCount(const std::string& groupName) {
  LimitStep(groupName, "max_token_count", FCodeData.GetDataSet("DataSetMethod"), "", "token_count", false,
            [&](TDataSetBase& ds, const std::string& limit) {
              return "Token count " + Str(ds, "token_count") + " of " + groupName + " " + Str(ds, "name") +
                     " exceeded max of " + limit;
            });
}

void TPHPCodeValidator::CheckMaxLineCount(const std::string& groupName) {
  LimitStep(groupName, "max_line_count", FCodeData.GetDataSet("DataSetMethod"), "", "line_count", false,
            [&](TDataSetBase& ds, const std::string& limit) {
              return "Line count " + Str(ds, "line_count") + " of " + groupName + " " + Str(ds, "name") +
                     " exceeded max of " + limit;
            });
}

// --- properties, variables, other ---

void TPHPCodeValidator::BlockAnonymousTypeForProperty() {
  BooleanStep("property", "block_anonymous_type_for_property", "DataSetProperty", "is_anonymous_type=true",
              [](TDataSetBase& ds) {
                std::string type = Str(ds, "type");
                if (type.empty()) type = Str(ds, "doc_comment_type");
                return "Found \"" + type + "\" for property: " + Str(ds, "name");
              });
}

void TPHPCodeValidator::BlockStaticProperties() {
  BooleanStep("property", "block_static_properties", "DataSetProperty", "is_static=true",
              [](TDataSetBase& ds) { return "Found static property: " + Str(ds, "name"); });
}

void TPHPCodeValidator::BlockVarPropertyDeclaration() {
  BooleanStep("property", "block_var_property_declaration", "DataSetProperty", "is_var=true",
              [](TDataSetBase&) { return std::string("Private,protected keyword required, found \"var\""); });
}

void TPHPCodeValidator::BlockPromotedProperty() {
  BooleanStep("property", "block_promoted_property", "DataSetArgument", "is_promoted_property=true",
              [](TDataSetBase& ds) { return "Promoted property argument found for " + Str(ds, "name"); });
}

void TPHPCodeValidator::BlockGlobals() {
  BooleanStep("var", "block_globals", "DataSetVarUsage", "is_global=true",
              [](TDataSetBase& ds) { return "Global var usage not allowed, found " + Str(ds, "name"); });
}

void TPHPCodeValidator::BlockMultiDimensionalArray() {
  BooleanStep("var", "block_multi_dimensional_array", "DataSetVarUsage", "array_dimensions > 1",
              [](TDataSetBase& ds) { return "Multidimensional array found: " + Str(ds, "name"); });
}

void TPHPCodeValidator::BlockDebugStatements() {
  BooleanStep("other", "block_debug_statements", "DataSetFunctionCall", "is_debug_statement=true",
              [](TDataSetBase& ds) { return Str(ds, "function_name") + " statement found"; });
}

void TPHPCodeValidator::BlockPrintStatements() {
  BooleanStep("other", "block_print_statements", "DataSetFunctionCall",
              "function_name='print' OR function_name='printf' OR function_name='vprintf' OR function_name='echo' OR "
              "function_name='flush'",
              [](TDataSetBase& ds) { return Str(ds, "function_name") + " statement found"; });
}

void TPHPCodeValidator::BlockCommandExectueStatements() {
  BooleanStep("other", "block_command_execute_statements", "DataSetFunctionCall",
              "function_name='exec' OR function_name='shell_exec' OR function_name='passthru' OR "
              "function_name='system' OR function_name='proc_open' OR function_name='`'",
              [](TDataSetBase& ds) {
                const std::string name = Str(ds, "function_name");
                // A backtick shell command is recorded with function_name "`" and gets its own
                // message.
                return name == "`" ? std::string("Backtick shell command found") : name + " statement found";
              });
}

// --- naming ---

std::string TPHPCodeValidator::NameFilter(const std::string& groupName) {
  // Global vars and magic methods follow names the code does not choose, so the naming checks
  // leave them out. Other groups get no filter.
  if (groupName == "var") return "is_global=false";
  if (groupName == "method") return "is_magic=false";
  return {};
}

void TPHPCodeValidator::CheckNameFormat(const std::string& groupName) {
  const std::string filter = NameFilter(groupName);
  RequireNameFormat(groupName, filter);
  RequireTypePostFix(groupName, filter);
  CheckNameWordCount(groupName, filter);
}

void TPHPCodeValidator::RequireNameFormat(const std::string& groupName, const std::string& filter) {
  const std::string rule = "require_name_format";
  const int value = GetValueAsInteger(groupName, rule);
  const std::string formatName = FormatName(value);
  // A value without a format name (0 or anything outside 2 to 5) skips the step, just as an unused
  // rule does.
  if (formatName.empty() || RuleNotUsed(groupName, rule)) {
    SkipStep(groupName, rule);
    return;
  }
  TDataSetBase& ds = *GetDataSet(groupName);
  // The stored style code decides.
  ScanTable(groupName, rule, ds, filter, [&] {
    const std::string name = Str(ds, "name");
    // The verdict comes from the stored name_case code, not from the name text. With camelCase
    // (3), a name whose code is "L" passes.
    if (!NameCasePasses(value, Str(ds, "name_case")))
      AddResult(groupName, rule, ds, groupName + " " + name + " is not formatted as " + formatName);
  });
}

void TPHPCodeValidator::RequireTypePostFix(const std::string& groupName, const std::string& filter) {
  // The group's own filter is joined with the postfix test, so magic or global rows stay excluded
  // when that group has a filter.
  BooleanStep(groupName, "require_type_postfix", GetDataSet(groupName)->Name(),
              Join(filter, "(name_has_postfix = '0')"),
              [&](TDataSetBase& ds) { return "Found missing postfix: " + groupName + " " + Str(ds, "name"); });
}

void TPHPCodeValidator::CheckNameWordCount(const std::string& groupName, const std::string& filter) {
  const std::string rule = "max_name_word_count";
  // There is no off switch here. A limit of 0 reports every name with at least one word.
  const int limit = GetValueAsInteger(groupName, rule);
  TDataSetBase& ds = *GetDataSet(groupName);
  ScanTable(groupName, rule, ds, filter, [&] {
    const std::string name = Str(ds, "name");
    if (Int(ds, "name_word_count") > limit)
      AddResult(groupName, rule, ds,
                "Wordcount of " + groupName + " " + name + " exceeds max of " + std::to_string(limit));
  });
}

}  // namespace vintrel
