// The code examples of the rule help pages against the checks: a page's error example must be
// reported by its rule and its fix example must not. The examples are taken from the pages as
// the editor shows them, so a page that is edited is tested as it reads.
#include <gmock/gmock.h>

#include <iostream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "RuleTestFixture.h"
#include "rules/PHPCodeRuleData.h"
#include "rules/RuleHelpData.h"

namespace vintrel::test {
namespace {

// How a snippet becomes a whole PHP file: "{}" stands for the snippet, "{ns}" for a namespace
// of each file's own, so that the classes named Example of different files do not meet (the
// get and set methods are matched with the properties of the class of that name).
const char* const kWhole = "{}";          // a whole file already
const char* const kFile = "<?php\n{}\n";  // declarations and statements of a file
// Statements that declare nothing: a file without a declaration is not analysed.
const char* const kFileWithClass = "<?php\n{}\n\nclass Example\n{\n}\n";
const char* const kMember = "<?php\nnamespace {ns};\n\nclass Example\n{\n{}\n}\n";
const char* const kBody =
    "<?php\nnamespace {ns};\n\nclass Example\n{\n    public function run()\n    {\n{}\n    }\n}\n";

/// A page's examples and the rule that checks them.
struct TExample {
  const char* Key;    // the help page
  const char* Group;  // the rule's group and name (a page can serve a rule of another name)
  const char* Rule;
  int Value;  // the rule value that switches the rule on, or the limit the error example breaks
  const char* Wrap;
  const char* ErrorName = "Error";  // the files' base names, for rules that look at them
  const char* FixName = "Fix";
};

const TExample kExamples[] = {
    {"block_anonymous_argument_types_for_public_method", "function_argument",
     "block_anonymous_argument_types_for_public_method", 1, kMember},
    {"block_anonymous_class", "class", "block_anonymous_class", 1, kBody},
    {"block_anonymous_function", "file", "block_anonymous_function", 1, kBody},
    {"block_anonymous_function_as_argument", "method_call", "block_anonymous_function_as_argument", 1, kBody},
    {"block_anonymous_result_types_for_public_method", "function_result",
     "block_anonymous_result_types_for_public_method", 1, kMember},
    {"block_anonymous_type_for_property", "property", "block_anonymous_type_for_property", 1, kMember},
    {"block_arithmetic_operator_in_condition", "if_statement", "block_arithmetic_operator_in_condition", 1, kBody},
    {"block_assign_in_condition", "if_statement", "block_assign_in_condition", 1, kBody},
    {"block_close_tag", "file", "block_close_tag", 1, kWhole},
    {"block_command_execute_statements", "other", "block_command_execute_statements", 1, kBody},
    {"block_debug_statements", "other", "block_debug_statements", 1, kBody},
    {"block_doc_comment_argument_type_declaration", "function_argument", "block_doc_comment_type_declaration", 1,
     kMember},
    {"block_doc_comment_property_type_declaration", "property", "block_doc_comment_type_declaration", 1, kMember},
    {"block_doc_comment_result_type_declaration", "function_result", "block_doc_comment_result_type_declaration", 1,
     kMember},
    {"block_doc_comment_type_declaration", "function_argument", "block_doc_comment_type_declaration", 1, kMember},
    {"block_doctype_string", "string", "block_doctype_string", 1, kBody},
    {"block_extended_exceptions", "error_handling", "block_extended_exceptions", 1, kFileWithClass},
    {"block_function_call_as_argument", "method_call", "block_function_call_as_argument", 1, kBody},
    {"block_functions", "file", "block_functions", 1, kFile},
    {"block_globals", "var", "block_globals", 1, kFile},
    {"block_interfaces", "interface", "block_interfaces", 1, kFile},
    {"block_magic__call", "method", "block_magic__call", 1, kMember},
    {"block_magic__call_static", "method", "block_magic__call_static", 1, kMember},
    {"block_magic__get", "method", "block_magic__get", 1, kMember},
    {"block_magic__invoke", "method", "block_magic__invoke", 1, kMember},
    {"block_magic__isset", "method", "block_magic__isset", 1, kMember},
    {"block_method_chaining", "method_call", "block_method_chaining", 1, kBody},
    {"block_multi_dimensional_array", "var", "block_multi_dimensional_array", 1, kBody},
    {"block_multi_line_string", "string", "block_multi_line_string", 1, kBody},
    {"block_namespaces", "namespace", "block_namespaces", 1, kFileWithClass},
    {"block_null_save_operator", "method_call", "block_null_save_operator", 1, kBody},
    {"block_php_close_tag", "file", "block_close_tag", 1, kWhole},
    {"block_print_statements", "other", "block_print_statements", 1, kBody},
    {"block_promoted_property", "property", "block_promoted_property", 1, kMember},
    {"block_property_get_and_set_methods", "method", "block_property_get_and_set_methods", 1, kMember},
    {"block_regexp_functions", "method_call", "block_regexp_functions", 1, kBody},
    {"block_result_expresion", "function_result", "block_result_expresion", 1, kBody},
    {"block_short_open_tag", "file", "block_short_open_tag", 1, kWhole},
    {"block_static_methods", "method", "block_static_methods", 1, kMember},
    {"block_static_properties", "property", "block_static_properties", 1, kMember},
    {"block_stdclass", "class", "block_stdclass", 1, kBody},
    {"block_string_operator_in_condition", "if_statement", "block_string_operator_in_condition", 1, kBody},
    {"block_throw_exception", "error_handling", "block_throw_exception", 1, kBody},
    {"block_traits", "trait", "block_traits", 1, kFile},
    {"block_trigger_error", "error_handling", "block_trigger_error", 1, kBody},
    {"block_try_catch", "error_handling", "block_try_catch", 1, kBody},
    {"block_use_of_interfaces", "class", "block_use_of_interfaces", 1, kFile},
    {"block_use_of_traits", "class", "block_use_of_traits", 1, kFile},
    {"block_var_create", "class", "block_var_create", 1, kBody},
    {"block_var_property_declaration", "property", "block_var_property_declaration", 1, kMember},
    // The limits below what the error examples count: 6 arguments, complexities of 4 and 3, 10
    // words, 7 segments.
    {"max_argument_count", "function_argument", "max_argument_count", 5, kMember},
    {"max_if_complexity", "if_statement", "max_if_complexity", 3, kBody},
    {"max_loop_complexity", "loop_statement", "max_loop_complexity", 2, kBody},
    {"max_name_word_count", "method", "max_name_word_count", 5, kMember},
    {"max_segment_count", "namespace", "max_segment_count", 5, kFileWithClass},
    {"not_analysed", "file", "not_analysed", 1, kWhole},
    {"require_abstract_prefix", "class", "require_abstract_prefix", 1, kFile},
    {"require_argument_type", "function_argument", "require_type_declaration", 1, kMember},
    {"require_class_parentheses", "class", "require_class_parentheses", 1, kBody},
    {"require_declare_strict_types", "file", "require_declare_strict_types", 1, kWhole},
    // The examples say which file they stand in.
    {"require_file_type_check", "file", "require_file_type_check", 1, kFile, "Order", "Invoice"},
    {"require_if_statement_brackets", "if_statement", "require_if_statement_brackets", 1, kBody},
    {"require_loop_statement_brackets", "loop_statement", "require_loop_statement_brackets", 1, kBody},
    // One example for the names of classes (PascalCase) and of constants (ALL_CAPS).
    {"require_name_format", "class", "require_name_format", 2, kFile},
    {"require_name_format", "constant", "require_name_format", 5, kFile},
    {"require_naming_convention", "var", "require_naming_convention", 1, kBody},
    {"require_parent_class_is_abstract", "class", "require_parent_class_is_abstract", 1, kFile},
    {"require_property_access_keyword", "property", "block_var_property_declaration", 1, kMember},
    {"require_property_type", "property", "require_type_declaration", 1, kMember},
    {"require_result_name", "function_result", "require_result_name", 1, kBody},
    {"require_result_type", "function_result", "require_result_type", 1, kMember},
    {"require_type_declaration", "function_argument", "require_type_declaration", 1, kMember},
    {"require_type_keywords_in_short_form", "file", "require_type_keywords_in_short_form", 1, kMember},
    {"require_type_postfix", "interface", "require_type_postfix", 1, kFile},
    {"require_visibility_declaration", "method", "require_visibility_declaration", 1, kMember},
};

// Pages with examples whose key names no rule of the catalogue: nothing can check them.
const std::set<std::string> kWithoutRule = {
    "block_named_arguments",
    "block_public_methods_in_abstract_class",
    "block_use_of_public_class_constantes",
    "max_if_condition_count",
    "require_description",
};

// Examples that fail because of a fault in the check, not in the page. Each is still run and
// the test says whether it passes now: take an entry out once its check is mended.
const std::map<std::string, std::string> kMendedByTheChecks = {};

/// The text of a code block of a page: the entities and line breaks of the page undone.
std::string Unescaped(const std::string& html) {
  static const std::pair<const char*, const char*> kEntities[] = {{"&lt;", "<"},  {"&gt;", ">"},  {"&quot;", "\""},
                                                                  {"&#39;", "'"}, {"&amp;", "&"}, {"\r\n", "\n"}};
  std::string text;
  for (std::size_t i = 0; i < html.size();) {
    bool replaced = false;
    for (const auto& [from, to] : kEntities)
      if (html.compare(i, std::char_traits<char>::length(from), from) == 0) {
        text += to;
        i += std::char_traits<char>::length(from);
        replaced = true;
        break;
      }
    if (!replaced) text += html[i++];
  }
  return text;
}

/// The code of the block after `caption` on a page, empty when the page has none.
std::string CodeOf(const std::string& page, const std::string& caption) {
  const std::string start = caption + "<pre>";
  const std::size_t from = page.find(start);
  if (from == std::string::npos) return {};
  const std::size_t to = page.find("</pre>", from);
  return Unescaped(page.substr(from + start.size(), to - from - start.size()));
}

/// The snippet put into its wrapper, with the file's own namespace.
std::string Wrapped(const char* wrap, const std::string& nameSpace, const std::string& code) {
  std::string file = wrap;
  const std::size_t ns = file.find("{ns}");
  if (ns != std::string::npos) file.replace(ns, 4, nameSpace);
  return file.replace(file.find("{}"), 2, code);
}

class TRuleHelpExamplesTest : public TRuleCheckTest {};

TEST_F(TRuleHelpExamplesTest, ErrorExampleIsReportedAndFixExampleIsNot) {
  const auto& pages = DictionaryRuleHelpData();
  std::set<std::string> covered;
  for (const TExample& e : kExamples) covered.insert(e.Key);

  // Every page with examples is tested, or names no rule at all.
  std::set<std::string> ruleNames;
  for (const auto& set : TCodeRuleSpec().FRuleSetList)
    for (const auto& rule : set->FRuleList) ruleNames.insert(rule->Name);
  for (const auto& [key, page] : pages) {
    if (CodeOf(page, "Code error example.").empty()) continue;
    EXPECT_TRUE(covered.count(key) == 1 || kWithoutRule.count(key) == 1) << "page without a case: " << key;
  }
  for (const std::string& key : kWithoutRule) EXPECT_EQ(ruleNames.count(key), 0u) << "a rule of this name: " << key;
  for (const auto& [key, why] : kMendedByTheChecks) EXPECT_EQ(covered.count(key), 1u) << "no case: " << key;

  // One pair of files per case, one snapshot for all of them, one run with every case's value.
  struct TFiles {
    std::string Error, Fix;
  };
  std::vector<TFiles> files;
  std::vector<TRuleValue> values;
  std::map<std::pair<std::string, std::string>, int> valueOf;
  for (const TExample& e : kExamples) {
    SCOPED_TRACE(e.Key);
    ASSERT_EQ(pages.count(e.Key), 1u);
    const std::string error = CodeOf(pages.at(e.Key), "Code error example.");
    const std::string fix = CodeOf(pages.at(e.Key), "Code fix example.");
    ASSERT_FALSE(error.empty());
    const std::string dir = std::string("src/") + e.Group + "-" + e.Key + "/";
    const std::string nameSpace = "Examples\\Case" + std::to_string(files.size());
    files.push_back({dir + e.ErrorName + ".php", fix.empty() ? "" : dir + e.FixName + ".php"});
    Write(files.back().Error, Wrapped(e.Wrap, nameSpace + "\\Error", error));
    if (!fix.empty()) Write(files.back().Fix, Wrapped(e.Wrap, nameSpace + "\\Fix", fix));
    const auto [known, added] = valueOf.emplace(std::make_pair(e.Group, e.Rule), e.Value);
    EXPECT_EQ(known->second, e.Value) << "two values for " << e.Group << "/" << e.Rule;
    if (added) values.push_back({e.Group, e.Rule, e.Value});
  }
  Snapshot();
  if (HasFatalFailure()) return;
  const std::vector<TFinding> all = Validate(values);
  // A file the analysis refused is looked at by no other rule: its example would pass unseen.
  std::set<std::string> notAnalysed;
  for (const TFinding& f : Of(all, "file", "not_analysed")) notAnalysed.insert(f.File);

  for (std::size_t i = 0; i < std::size(kExamples); ++i) {
    const TExample& e = kExamples[i];
    SCOPED_TRACE(std::string(e.Key) + " (" + e.Group + "/" + e.Rule + ")");
    std::vector<TFinding> inError, inFix;
    for (const TFinding& f : Of(all, e.Group, e.Rule)) {
      if (f.File == "/" + files[i].Error) inError.push_back(f);
      if (!files[i].Fix.empty() && f.File == "/" + files[i].Fix) inFix.push_back(f);
    }
    // The one example that must be refused is the one of the rule that reports refused files.
    const bool refused = notAnalysed.count("/" + files[i].Error) == 1;
    EXPECT_EQ(refused, std::string(e.Rule) == "not_analysed") << "the analysis refuses the error example: " << refused;
    EXPECT_EQ(notAnalysed.count("/" + files[i].Fix), 0u) << "the fix example is not analysed";
    const auto mended = kMendedByTheChecks.find(e.Key);
    if (mended != kMendedByTheChecks.end()) {
      // Not gtest's own skip mark: ctest would take the whole test for skipped.
      std::cout << "Left out until its check is mended: " << e.Key << " (" << e.Group << "/" << e.Rule << ", "
                << mended->second << "): "
                << (!inError.empty() && inFix.empty() ? "passes now, take it out of kMendedByTheChecks" : "still fails")
                << "\n";
      continue;
    }
    EXPECT_FALSE(inError.empty()) << "the error example is not reported";
    EXPECT_THAT(inFix, ::testing::IsEmpty()) << "the fix example is reported";
  }
}

}  // namespace
}  // namespace vintrel::test
