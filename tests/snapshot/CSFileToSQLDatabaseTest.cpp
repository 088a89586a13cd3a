// The snapshot conversion against a real database: fixture PHP files are analysed, converted
// through the record writers, and the stored rows are compared as compact text dumps (one line
// per row, fields joined by "|", NULL for a field the conversion does not write).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ProjectSnapshotFixture.h"
#include "analysis/PHPCodeToCSFileConverter.h"
#include "snapshot/ActiveRecordRepository.h"
#include "snapshot/CSFileToSQLDatabase.h"
#include "snapshot/CodeDataToSQL.h"
#include "snapshot/CodeDbData.h"
#include "db/DataBase.h"
#include "support/TestFiles.h"

namespace vintrel {
namespace {

// Each test gets a fresh schema, and the checks go column by column over what the conversion
// writes. The base fixture connects, creates the tables with TCodeDataToSQL, insists on 35 of
// them, then builds a TActiveRecordRepository and a TCSFileToDatasetConverter on top of it.
// Convert parses a text into a TCSFile and always hands that model to the converter, even when
// parsing failed. Namespace and variable rows wait for Finish, so tests that check them call it
// once after their last file. The derived fixtures convert one fixture file in SetUp, while other
// tests build a TCSFile by hand so that every figure is chosen.
std::string ReadFixture(const std::string& name) {
  return test::ReadBytes(std::string(VINTREL_TEST_DATA) + "/snapshot/convert/" + name);
}

// Shared fixture: FRecords has to exist before any converter is built, because UseVendor
// dereferences it each time.
class CSFileToSQLDatabaseTest : public test::TConnectedDatabaseTest {
 protected:
  void SetUp() override {
    test::TConnectedDatabaseTest::SetUp();
    // A failed ASSERT in the base SetUp only leaves that function, so this check stops the schema
    // work from running after a failed connection setup.
    if (HasFatalFailure()) return;
    TCodeDataToSQL(FDb).Execute(*FData);
    // Catches a partial or failed schema creation before any test queries a table and fails for a
    // less obvious reason.
    ASSERT_EQ(Query("SHOW TABLES").size(), 35u);
    FRecords = std::make_unique<TActiveRecordRepository>(FDb);
    // Default converter: an empty vendor list and vendor handling off, so files in these tests are
    // written with is_vendor 0.
    UseVendor("", false);
  }

  void UseVendor(const std::string& dirs, bool use) {
    // Replaces the converter and everything it had collected, so a test that needs vendor
    // directories calls this before its first Convert.
    FConverter = std::make_unique<TCSFileToDatasetConverter>(*FRecords, dirs, use);
  }

  // Analyses a text as the file `fileName` and converts it; returns the model's error text.
  std::string Convert(const std::string& fileName, const std::string& code) {
    TCSFile file;
    TPHPCodeToCSFileConverter driver;
    driver.ExecuteText(file, fileName, code);
    // Runs even when the parser reported an error, which is how rejected and failed files still
    // get their file and content rows.
    FConverter->Execute(file);
    // Empty on success, and tests compare this text instead of catching exceptions.
    return file.ErrorMsg;
  }

  // The rows of a query, one line each, fields joined by "|".
  std::string Dump(const std::string& sql) {
    std::string text;
    for (const auto& row : Query(sql)) {
      // The separator goes before every field but the first, so fields a, b, c give "a|b|c". An
      // empty result gives an empty string.
      for (std::size_t i = 0; i < row.size(); ++i) text += (i ? "|" : "") + row[i];
      text += "\n";
    }
    return text;
  }

  // Declared before FConverter, so by the language's member order it is destroyed after the
  // converter built on it.
  std::unique_ptr<TActiveRecordRepository> FRecords;
  std::unique_ptr<TCSFileToDatasetConverter> FConverter;
};

// ---------------------------------------------------------------------------------------------
// Files, namespaces and types (fixture types.php)

class CSFileToSQLDatabaseTypesTest : public CSFileToSQLDatabaseTest {
 protected:
  void SetUp() override {
    CSFileToSQLDatabaseTest::SetUp();
    if (HasFatalFailure()) return;
    FCode = ReadFixture("types.php");
    // Guards against a missing or unreadable fixture, which would otherwise surface as confusing
    // mismatches in every dump.
    ASSERT_FALSE(FCode.empty());
    // This path decides the file row's name, dir_name /src/Models and level 3.
    ASSERT_EQ(Convert("/src/Models/UserModel.php", FCode), "");
    // The namespace and usage rows checked in FileRowAndText depend on this call.
    FConverter->Finish();
  }
  std::string FCode;
};

// The md5 column is compared inside SQL, so the expression yields 1 when the stored hash equals
// Md5Hex of the fixture. The size field is the fixture's byte count.
TEST_F(CSFileToSQLDatabaseTypesTest, FileRowAndText) {
  // Method and logic-token counts cover the methods of the four types: label 3, getName 3,
  // check 18, names 5 logic tokens; 29 of the block's 227 tokens give 0.1.
  EXPECT_EQ(Dump("SELECT id, name, name_case, name_word_count, level, dir_name, is_vendor, space_count, "
                 "has_error, error_msg, namespace, has_declare_strict_types, has_short_open_tag, "
                 "has_close_tag, close_tag_line_nr, class_count, enum_count, interface_count, trait_count, "
                 "type_count, method_count, function_count, total_token_count, logic_token_count, "
                 "structure_logic_factor, control_flow_statement_condition_count, line_count, size, "
                 "md5 = '" +
                 Md5Hex(FCode) + "' FROM file"),
            "1|/src/Models/UserModel.php|P|2|3|/src/Models|0|1|0||App\\Models|0|0|0|0|1|1|1|1|4|6|0|227|29|0.10|2|86|" +
                std::to_string(FCode.size()) + "|1\n");
  // The stored content must come back byte for byte under file id 1, the same text the hash
  // covers.
  EXPECT_EQ(FDb.GetFileContent(1), FCode);
  // App\Models splits into two segments and gets a single namespace row for its one declaration.
  EXPECT_EQ(Dump("SELECT id, name, is_vendor, segment_count, file_count, class_count FROM name_space"),
            "1|App\\Models|0|2|0|0\n");
  EXPECT_EQ(Dump("SELECT name, is_vendor, namespace_nr, file_id, line_nr, char_nr FROM name_space_usage"),
            "App\\Models|0|1|1|1|1\n");
}

// MAX_USERS and __line__ are global (G) with an empty object name, and __line__ is flagged magic
// despite its lower case. Enum cases get an empty access and has_access_modifier 0, while class
// constants carry their written access.
TEST_F(CSFileToSQLDatabaseTypesTest, ConstantsAndEnumCases) {
  // define() constants first, then the enum's cases, then the class constants.
  EXPECT_EQ(Dump("SELECT name, name_case, name_word_count, line_nr, char_nr, value, access, "
                 "has_access_modifier, is_magic, object_type, object_name, function_nr, file_id, is_vendor "
                 "FROM const ORDER BY id"),
            "MAX_USERS|A|2|8|21|many|NULL|NULL|0|G||NULL|1|0\n"
            "__line__|S|2|9|20|x|NULL|NULL|1|G||NULL|1|0\n"
            "Active|P|1|79|5|a||0|0|E|StatusEnum|NULL|1|0\n"
            "Gone|P|1|80|5|g||0|0|E|StatusEnum|NULL|1|0\n"
            "TABLE_NAME|A|2|19|24|users|public|0|0|C|UserModel|NULL|1|0\n"
            "SECRET|A|1|20|28|x|private|1|0|C|UserModel|NULL|1|0\n");
}

TEST_F(CSFileToSQLDatabaseTypesTest, ClassesEnumsTraitsAndInterfaces) {
  // Class totals from its three methods: __construct (2 arguments, empty body), getName
  // (static, 3 logic tokens, surface 3) and check (private, 18 logic tokens, one block, an if
  // with two conditions, 2 variables, surface 21); 21 of 106 tokens give 0.2.
  EXPECT_EQ(Dump("SELECT id, file_id, line_nr, char_nr, namespace, has_description, description, name, "
                 "name_case, name_word_count, is_vendor, extends_namespace, extends_class_name, parent_count, "
                 "property_count, public_property_count, method_count, public_method_count, "
                 "protected_method_count, private_method_count, static_method_count, interface_count, "
                 "trait_count, line_count, token_count, logic_token_count, structure_logic_factor, "
                 "control_flow_statement_condition_count, token_surface, total_open_brackets, "
                 "max_nesting_depth, if_count, foreach_count, argument_count, var_count, is_abstract, "
                 "is_final, is_readonly, dependency_done, dependency_count FROM class"),
            "1|1|16|7|App\\Models|1|A user of the shop.|UserModel|P|2|0|Lib\\Base|Model|0|4|3|3|2|0|1|1|2|1|40|"
            "106|21|0.20|2|24|1|1|1|0|4|2|0|1|0|0|0\n");
  // The enum is backed by string and uses one interface and one trait. Its 3 logic tokens of 33
  // (about 0.09) are shown as 0.10.
  EXPECT_EQ(Dump("SELECT id, name, name_case, name_word_count, name_has_postfix, namespace, line_nr, char_nr, "
                 "has_description, description, is_backed, enum_type, interface_count, trait_count, "
                 "value_count, method_count, line_count, token_count, logic_token_count, "
                 "structure_logic_factor, control_flow_statement_condition_count, token_surface, "
                 "dependency_done FROM enum"),
            "1|StatusEnum|P|2|1|App\\Models|76|1|0||1|string|1|1|2|1|11|33|3|0.10|0|3|0\n");
  // The trait's 5 logic tokens of 25 are exactly 0.20, and its one property appears as $names in
  // the property test.
  EXPECT_EQ(Dump("SELECT id, name, name_case, name_word_count, name_has_postfix, namespace, line_nr, char_nr, "
                 "has_description, description, property_count, trait_count, method_count, "
                 "public_method_count, static_method_count, argument_count, var_count, line_count, "
                 "token_count, logic_token_count, structure_logic_factor, total_open_brackets, "
                 "max_nesting_depth, dependency_done FROM `trait`"),
            "1|HasNames|P|2|0|App\\Models|61|1|0||1|1|1|1|0|0|0|14|25|5|0.20|0|0|0\n");
  // extends_interface_count 2 matches the two interface_extend rows checked in LinksBetweenTypes.
  EXPECT_EQ(Dump("SELECT id, name, name_case, name_word_count, name_has_postfix, namespace, line_nr, char_nr, "
                 "has_description, description, extends_interface_count, method_count, public_method_count, "
                 "static_method_count, argument_count, line_count, token_count FROM interface"),
            "1|ShowsUserInterface|P|3|1|App\\Models|55|1|1|Shows users.|2|1|1|0|1|8|19\n");
}

// Each implement row names one owner, and the other owner id columns hold 0, not NULL. Jsonable
// appears once for the enum and once for the class.
TEST_F(CSFileToSQLDatabaseTypesTest, LinksBetweenTypes) {
  // Names resolve through the use imports, else into the file's namespace.
  EXPECT_EQ(Dump("SELECT interface_namespace, interface_name, class_id, enum_id, trait_id FROM "
                 "interface_implement ORDER BY id"),
            "Lib\\Contracts|Jsonable|0|1|0\n"
            "Lib\\Contracts|Jsonable|1|0|0\n"
            "App\\Models|Countable|1|0|0\n");
  // Both extended names belong to interface 1. Jsonable resolves through its import, while
  // Showable has none and falls into App\Models.
  EXPECT_EQ(Dump("SELECT interface_id, extend_interface_namespace, extend_interface_name FROM interface_extend "
                 "ORDER BY id"),
            "1|Lib\\Contracts|Jsonable\n"
            "1|App\\Models|Showable\n");
  // A trait's own use list is resolved once (by the parser), not a second time.
  EXPECT_EQ(Dump("SELECT file_id, line_nr, char_nr, use_trait_namespace, use_trait_name, class_id, enum_id, "
                 "trait_id FROM trait_use ORDER BY id"),
            "1|78|9|App\\Models|HasNames|0|1|0\n"
            "1|18|9|App\\Models|HasNames|1|0|0\n"
            "1|63|9|App\\Models|LogsTrait|0|0|1\n");
}

TEST_F(CSFileToSQLDatabaseTypesTest, CommentsOfFilesAndTypes) {
  // These comments sit at file or type level, so function_nr is 0 and function_name NULL. Length
  // counts the whole text, 15 for "// file comment".
  EXPECT_EQ(Dump("SELECT value, length, file_id, line_nr, char_nr, object_type, object_name, function_nr, "
                 "function_name, is_vendor FROM comment ORDER BY id"),
            "// file comment|15|1|7|1|G||0|NULL|0\n"
            "// class comment|16|1|21|5|C|UserModel|0|NULL|0\n"
            "// interface comment|20|1|57|5|I|ShowsUserInterface|0|NULL|0\n");
}

// Promoted arguments write NULL for the description and doc-comment fields, where declared
// properties write empty text or 0. $old is the var-style property, with is_var 1 and no type.
TEST_F(CSFileToSQLDatabaseTypesTest, PropertiesOfClassesTraitsAndPromotedArguments) {
  // Class properties, then the promoted constructor arguments, then the trait's property.
  EXPECT_EQ(Dump("SELECT name, name_case, name_word_count, namespace, object_type, object_name, line_nr, "
                 "char_nr, type_namespace, type, `default`, access, is_static, is_readonly, is_var, is_promoted, "
                 "has_description, description, doc_comment_type_namespace, doc_comment_type, "
                 "doc_comment_type_is_scalar, is_anonymous_type, type_is_scalar, has_access_modifier "
                 "FROM property ORDER BY id"),
            "$loginName|C|2|App\\Models|C|UserModel|26|29||string|'guest'|protected|1|0|0|0|1|"
            "The login name.||string|1|0|1|1\n"
            "$tags|L|1|App\\Models|C|UserModel|27|18||array||public|0|0|0|0|0||||0|1|1|1\n"
            "$old|L|1|App\\Models|C|UserModel|28|9||||public|0|0|1|0|0||||0|0|0|0\n"
            "$item|L|1|App\\Models|C|UserModel|32|17|App\\Models|Item||public|0|0|0|0|0|||mixed|0|1|0|1\n"
            "$id|L|1|App\\Models|C|UserModel|34|54||int|0|private|0|1|0|1|NULL|NULL|NULL|NULL|NULL|0|1|1\n"
            "$extra|L|1|App\\Models|C|UserModel|34|70|||self::NONE|public|0|0|0|1|NULL|NULL|NULL|NULL|NULL|0|0|1\n"
            "$names|L|1|App\\Models|T|HasNames|68|13|||[]|private|0|0|0|0|1|Names.||array|1|1|0|1\n");
}

TEST_F(CSFileToSQLDatabaseTypesTest, MethodsAreNumberedThroughTheFile) {
  // Enums' methods first, then global functions, classes', traits' and interfaces' methods.
  // label: 3 of 12 tokens is 0.25, the tie rounds to 0.2.
  EXPECT_EQ(Dump("SELECT nr, name, name_case, name_word_count, object_type, object_name, access, "
                 "has_access_modifier, is_static, is_magic, is_get, is_set, result_type_namespace, result_type, "
                 "result_type_is_scalar, is_anonymous_result_type, argument_count, has_anonymous_type_argument, "
                 "var_count, complexity, control_flow_statement_condition_count, structure_logic_factor, "
                 "doc_comment_param_count, has_description, namespace FROM method ORDER BY id"),
            "1|label|L|1|E|StatusEnum|public|1|0|0|0|0||string|1|0|0|0|0|0|0|0.20|0|0|App\\Models\n"
            "2|__construct|S|1|C|UserModel|public|1|0|1|0|0|||0|0|2|0|0|0|0|0.00|0|0|App\\Models\n"
            "3|getName|C|2|C|UserModel|public|1|1|0|1|0||string|1|0|0|0|0|0|0|0.20|0|0|App\\Models\n"
            "4|check|L|1|C|UserModel|private|1|0|0|0|0|||0|0|2|1|2|2|2|0.60|0|0|App\\Models\n"
            "5|names|L|1|T|HasNames|public|1|0|0|0|0|||0|0|0|0|0|0|0|0.40|0|0|App\\Models\n"
            "6|show|L|1|I|ShowsUserInterface|public|1|0|0|0|0||?int|1|0|1|0|0|0|0|0.00|0|0|App\\Models\n");
  // The file row reports function_count 0, and the function table stays empty to match.
  EXPECT_EQ(Dump("SELECT COUNT(*) FROM function"), "0\n");
}

// function_nr ties each argument to the method number in the method table: 2 for __construct, 4
// for check and 6 for show.
TEST_F(CSFileToSQLDatabaseTypesTest, ArgumentsOfMethods) {
  // Type keywords have no namespace; only a class of the global namespace can be built-in.
  EXPECT_EQ(Dump("SELECT name, name_case, function_nr, function_name, object_type, object_name, line_nr, char_nr, "
                 "type_namespace, type, type_is_scalar, is_scalar, is_internal, `default`, default_type_namespace, "
                 "default_type, is_promoted_property, is_readonly_property, is_anonymous_type, doc_comment_type, "
                 "doc_comment_type_namespace FROM argument ORDER BY id"),
            "$id|L|2|__construct|C|UserModel|34|54||int|1|1|0|0|||1|1|0||NULL\n"
            "$extra|L|2|__construct|C|UserModel|34|70|||0|0|0|self::NONE||self|1|0|0||NULL\n"
            "$list|L|4|check|C|UserModel|43|34||array|1|1|0||||0|0|1||NULL\n"
            "$item|L|4|check|C|UserModel|43|46|App\\Models|Item|0|0|0||||0|0|0||NULL\n"
            "$x|L|6|show|I|ShowsUserInterface|58|30||int|1|1|0||||0|0|0||NULL\n");
}

// ---------------------------------------------------------------------------------------------
// Function bodies (fixture body.php)

class CSFileToSQLDatabaseBodyTest : public CSFileToSQLDatabaseTest {
 protected:
  void SetUp() override {
    CSFileToSQLDatabaseTest::SetUp();
    if (HasFatalFailure()) return;
    std::string code = ReadFixture("body.php");
    ASSERT_FALSE(code.empty());
    // Every function in this fixture lives in namespace App, the namespace in each function row
    // below.
    ASSERT_EQ(Convert("/src/body.php", code), "");
    FConverter->Finish();
  }
};

TEST_F(CSFileToSQLDatabaseBodyTest, GlobalFunctionsAndDocComments) {
  // import_rows: one usable param tag (the other two lack a name), one return tag; getter has
  // no doc comment; setter has two return tags, so no documented result type.
  EXPECT_EQ(Dump("SELECT nr, name, name_case, name_word_count, is_get, is_set, namespace, line_nr, char_nr, "
                 "has_description, description, doc_comment_param_count, doc_comment_result_type_namespace, "
                 "doc_comment_result_type, doc_comment_result_type_is_scalar, result_type_namespace, result_type, "
                 "result_type_is_scalar, is_anonymous_result_type, has_anonymous_return_type, argument_count, "
                 "has_anonymous_type_argument, var_count, object_create_count, "
                 "control_flow_statement_condition_count, complexity, structure_logic_factor, is_anonymous "
                 "FROM function ORDER BY id"),
            "1|import_rows|S|2|0|0|App|11|1|1|Imports the rows.|1||array|1|||0|0|1|2|1|13|3|4|4|0.90|0\n"
            "2|getter|L|1|1|0|App|42|1|0||0|||0||?int|1|0|0|0|0|0|0|0|0|0.20|0\n"
            "3|setter|L|1|0|1|App|51|1|0||0|||0|||0|0|0|0|0|1|0|0|0|0.60|0\n");
  // Only the named param tag becomes a row, matching doc_comment_param_count 1 in import_rows'
  // function row.
  EXPECT_EQ(Dump("SELECT function_nr, namespace, object_type, object_name, function_name, file_id, line_nr, "
                 "char_nr, type, name, is_vendor, description, has_description FROM doc_comment_param"),
            "1|App|||import_rows|1|11|1|string|$file|0|The file to read|1\n");
  // $file takes its documented type; $rows has none, so those fields are not written.
  EXPECT_EQ(Dump("SELECT name, function_nr, object_type, object_name, type_namespace, type, type_is_scalar, "
                 "doc_comment_type_namespace, doc_comment_type, doc_comment_type_is_scalar, is_scalar, "
                 "`default`, is_anonymous_type FROM argument ORDER BY id"),
            "$file|1|||||0||string|1|1||0\n"
            "$rows|1||||array|1|NULL||NULL|1|[]|1\n");
  // The body fixture declares no types, so every function here is a row of the function table.
  EXPECT_EQ(Dump("SELECT COUNT(*) FROM method"), "0\n");
}

TEST_F(CSFileToSQLDatabaseBodyTest, VariablesAndTheirUsage) {
  // One row per distinct name ($items[0] counts as $items; $this never appears), usage over
  // all occurrences; the first occurrence gives is_global and array_dimensions.
  EXPECT_EQ(Dump("SELECT id, name, name_case, name_word_count, is_vendor, is_global, array_dimensions, "
                 "usage_count FROM var ORDER BY id"),
            "1|$config|L|1|0|1|0|1\n"
            "2|$items|L|1|0|0|1|3\n"
            "3|$_GET|A|2|0|1|1|1\n"
            "4|$file|L|1|0|0|0|4\n"
            "5|$text|L|1|0|0|0|1\n"
            "6|$doc|L|1|0|0|0|1\n"
            "7|$obj|L|1|0|0|0|1\n"
            "8|$reader|L|1|0|0|0|2\n"
            "9|$rows|L|1|0|0|0|1\n"
            "10|$row|L|1|0|0|0|4\n"
            "11|$i|L|1|0|0|0|2\n"
            "12|$a|L|1|0|0|0|1\n"
            "13|$e|L|1|0|0|0|1\n"
            "14|$x|L|1|0|0|0|1\n");
  // This is the sum of the usage_count values above: 1+3+1+4+1+1+1+2+1+4+2+1+1+1 = 24, one usage
  // row per occurrence.
  EXPECT_EQ(Dump("SELECT COUNT(*) FROM var_usage"), "24\n");
  // Each usage keeps its own shape. The first $items usage has array_dimensions 1 like its var
  // row, while the later two have 0. $x belongs to function 3, the setter.
  EXPECT_EQ(Dump("SELECT name, name_case, function_nr, file_id, line_nr, char_nr, is_global, array_dimensions "
                 "FROM var_usage WHERE name IN ('$config', '$items', '$_GET', '$x') ORDER BY id"),
            "$config|L|1|1|13|5|1|0\n"
            "$items|L|1|1|15|5|0|1\n"
            "$_GET|A|1|1|15|17|1|1\n"
            "$items|L|1|1|16|5|0|0\n"
            "$items|L|1|1|39|12|0|0\n"
            "$x|L|3|1|53|18|0|0\n");
}

TEST_F(CSFileToSQLDatabaseBodyTest, StringsAndComments) {
  // Values keep their raw line breaks, so "one\r\ntwo" has length 8. The empty string is still
  // stored, with length 0.
  EXPECT_EQ(Dump("SELECT value, type, is_multi_line, line_nr, char_nr, length, object_type, object_name, "
                 "function_name, function_nr FROM string ORDER BY id"),
            "x|sqstr|0|15|23|1|||import_rows|1\n"
            "one\r\ntwo|dqstr|1|17|13|8|||import_rows|1\n"
            "\r\na\r\nb\r\n|heredoc|0|19|12|8|||import_rows|1\n"
            "|sqstr|0|25|18|0|||import_rows|1\n"
            "no file|sqstr|0|26|29|7|||import_rows|1\n"
            "/x/|sqstr|0|30|20|3|||import_rows|1\n");
  // The single comment inside a function is tied to import_rows as function 1. Length 10 is the
  // full "// read it".
  EXPECT_EQ(Dump("SELECT value, length, line_nr, char_nr, object_type, object_name, function_name, function_nr "
                 "FROM comment"),
            "// read it|10|14|5|||import_rows|1\n");
}

TEST_F(CSFileToSQLDatabaseBodyTest, ObjectCreationsConditionsAndLoops) {
  // A leading backslash resolves to -global- and is marked internal, while unqualified names fall
  // into the file's namespace App. The thrown new has no assignment, so var_name is empty.
  EXPECT_EQ(Dump("SELECT create_object_namespace, create_object_class_name, function_nr, line_nr, char_nr, "
                 "namespace, object_type, object_name, function_name, var_name, is_var, is_internal, "
                 "has_parentheses, code FROM object_create ORDER BY id"),
            "-global-|DateTime|1|23|5|App|||import_rows|$obj|0|1|1|$obj = new \\DateTime()\n"
            "App|Reader|1|24|5|App|||import_rows|$reader|0|0|1|$reader = new Reader($file)\n"
            "App|Exception|1|26|15|App|||import_rows||0|0|1|new Exception('no file')\n");
  // count 2 for the two conditions joined by ||. The code runs from if to the closing parenthesis
  // and keeps no body.
  EXPECT_EQ(Dump("SELECT code, count, has_assign, has_numerical_expression, has_string_expression, has_brackets, "
                 "complexity, line_nr, char_nr, function_nr, function_name, object_type FROM if_condition"),
            "if ($file == '' || !is_file($file))|2|0|0|0|1|3|25|5|1|import_rows|\n");
  // Each loop keeps its type and its header text only. The foreach row expects complexity 0 and
  // the while row 1.
  EXPECT_EQ(Dump("SELECT loop_type, code, count, has_assign, has_numerical_expression, has_brackets, complexity, "
                 "line_nr, char_nr, function_nr, function_name FROM loop_condition ORDER BY id"),
            "foreach|foreach ($rows as $row)|1|0|0|1|0|28|5|1|import_rows\n"
            "while|while ($i < 10)|1|0|0|0|1|34|5|1|import_rows\n");
  // The code excerpt runs from the condition through the semicolon, and the row starts at the
  // condition, char 17 of its line.
  EXPECT_EQ(Dump("SELECT code, function_nr, line_nr, char_nr, is_vendor, count, has_assign, "
                 "has_numerical_expression, has_string_expression, function_name, object_type, object_name FROM "
                 "ternary_operator"),
            "$a?1:2;|1|36|17|0|1|0|0|0|import_rows||\n");
}

TEST_F(CSFileToSQLDatabaseBodyTest, CallsReturnsAndErrorHandling) {
  // A call is where it starts (`$this->load()` at `$this`), not where its statement does; `new
  // \DateTime()` creates an object and calls nothing.
  EXPECT_EQ(Dump("SELECT function_name, function_nr, line_nr, char_nr, line_content, object_type, is_internal, "
                 "is_reg_exp, is_debug_statement, has_anonymous_function FROM function_call ORDER BY id"),
            "is_file|1|25|25|is_file($file)||1|0|0|0\n"
            "var_dump|1|29|9|var_dump($row)||1|0|1|0\n"
            "preg_match|1|30|9|preg_match('/x/', $row)||1|1|0|0\n"
            "echo|1|36|9|||1|0|0|0\n"
            "count|3|53|12|count($x)||1|0|0|0\n");
  // The chain $reader?->read()->close() yields two rows that start at the same place. read carries
  // the null-safe flag, and close is marked chained, with line_content spanning the whole chain.
  EXPECT_EQ(Dump("SELECT function_name, function_nr, line_nr, char_nr, line_content, is_static, is_chained, "
                 "has_null_save_operator, is_intern_call, has_function_call FROM method_call ORDER BY id"),
            "load|1|16|14|$this->load($file)|0|0|0|1|0\n"
            "clean|1|31|9|Helper::clean($row)|1|0|0|0|0\n"
            "read|1|32|9|$reader?->read()|0|0|1|0|0\n"
            "close|1|32|9|$reader?->read()->close()|0|1|0|0|0\n");
  // getter's "return;" has no code and gets no row.
  EXPECT_EQ(Dump("SELECT code, var_name, return_type, has_numerical_expression, has_function_call, function_nr, "
                 "function_name, line_nr, char_nr FROM return_statement ORDER BY id"),
            "return $items;|$items|var|0|0|1|import_rows|39|5\n"
            "return count($x) + 1;||expression|1|1|3|setter|53|5\n");
  // try and catch rows store no code, and only throw keeps its statement text.
  EXPECT_EQ(Dump("SELECT error_handling_type, code, line_nr, char_nr, function_nr, function_name FROM "
                 "error_handling ORDER BY id"),
            "throw|throw new Exception('no file');|26|9|1|import_rows\n"
            "try||35|5|1|import_rows\n"
            "catch||37|7|1|import_rows\n");
}

// ---------------------------------------------------------------------------------------------
// Running totals from a model built by hand (every figure chosen, none measured by the parser)

template <class T>
T& AddItem(TCSObjectList<T>& list, const std::string& name, std::uint32_t line = 1, std::uint32_t ch = 1) {
  // The model type takes char before line, the reverse of this helper's parameters. Ownership
  // moves into the list, and the returned reference is to the stored item.
  return *list.Add(std::make_unique<T>(name, ch, line));
}

TEST_F(CSFileToSQLDatabaseTest, TypeAndFileTotalsComeFromTheMethodsOnly) {
  TCSFile file;
  file.Filename = "/src/Totals.php";
  file.Content = "<?php\n";
  file.LineCount = 30;
  // One block of 80 tokens, which the file row reports as total_token_count.
  TCSSpace& space = AddItem(file.SpaceList, "");
  space.TokenCount = 80;

  // A global function: numbered first of the functions outside enums, never in the totals.
  TCSFunction& global = AddItem(space.FunctionList, "run_all", 2, 1);
  global.TokenCount = 120;
  global.Scope.TokenCount = 100;
  global.Scope.IfCount = 5;
  // The index 0 used below is this condition, the list's only entry.
  AddItem(global.Scope.IfConditionList, "").Count = 4;
  global.Scope.IfConditionList[0].Complexity = 7;

  TCSClass& cls = AddItem(space.ClassList, "Totals", 10, 1);
  cls.TokenCount = 40;
  cls.LineCount = 12;
  TCSFunction& m1 = AddItem(cls.FunctionList, "first", 11, 5);
  m1.IsStatic = true;
  m1.TokenCount = 15;
  TCSScope& s1 = m1.Scope;
  // These scope figures are the method's own and flow into the class: logic tokens 10, open
  // brackets 2, nesting depth 3 (second's depth 1 is lower).
  s1.TokenCount = 10;
  s1.OpenBrackets = 2;
  s1.MaxOpenBrackets = 3;
  s1.IfCount = 1;
  s1.ForeachCount = 2;
  s1.WhileCount = 1;
  s1.SwitchCount = 1;
  s1.ForCount = 1;
  s1.TokenSurface = 7;
  // Three entries with two distinct names. The method row expects var_count 2 and the var table
  // one $a row with usage 2, while the class row counts 3.
  AddItem(s1.VarList, "$a", 12, 9);
  AddItem(s1.VarList, "$a", 13, 9);
  AddItem(s1.VarList, "$b", 14, 9);
  // Condition counts 2 here and 3 in the loop give 5 for method, class and file. Complexities 1
  // and 2 give first's complexity 3.
  TCSIfCondition& ifCondition = AddItem(s1.IfConditionList, "");
  ifCondition.Count = 2;
  ifCondition.Complexity = 1;
  TCSLoopCondition& loop = AddItem(s1.LoopConditionList, "for");
  loop.Count = 3;
  loop.Complexity = 2;
  TCSFunction& m2 = AddItem(cls.FunctionList, "second", 20, 5);
  m2.Access = "protected";
  m2.TokenCount = 8;
  m2.Scope.MaxOpenBrackets = 1;
  // Two arguments on second become the class's argument_count 2.
  AddItem(m2.ArgumentList, "$x");
  AddItem(m2.ArgumentList, "$y");
  TCSFunction& m3 = AddItem(cls.FunctionList, "third", 25, 5);
  m3.Access = "private";
  m3.TokenCount = 5;
  TCSFunction& m4 = AddItem(cls.FunctionList, "fourth", 27, 5);
  m4.Access = "Public";  // only the exact words count
  m4.TokenCount = 5;

  FConverter->Execute(file);
  // Execute writes the file, type and method rows, and Finish adds the var rows checked at the
  // end.
  FConverter->Finish();

  // 10 logic tokens of 40 is 0.25: the tie goes to 0.2.
  EXPECT_EQ(Dump("SELECT method_count, public_method_count, protected_method_count, private_method_count, "
                 "static_method_count, logic_token_count, structure_logic_factor, "
                 "control_flow_statement_condition_count, total_open_brackets, max_nesting_depth, if_count, "
                 "foreach_count, while_count, switch_count, for_count, argument_count, var_count, token_surface, "
                 "line_count, token_count FROM class"),
            "4|1|1|1|1|10|0.20|5|2|3|1|2|1|1|1|2|3|7|12|40\n");
  // 10 of the block's 80 tokens: 0.125 gives 0.1.
  EXPECT_EQ(Dump("SELECT class_count, type_count, method_count, total_token_count, logic_token_count, "
                 "structure_logic_factor, control_flow_statement_condition_count FROM file"),
            "1|1|4|80|10|0.10|5\n");
  // run_all: 100 logic tokens of 120 is about 0.83, shown as 0.80. Its complexity 7 and its 4
  // conditions come from its one if condition and reach neither class nor file.
  EXPECT_EQ(Dump("SELECT nr, name, logic_token_count, structure_logic_factor, var_count, complexity, "
                 "control_flow_statement_condition_count, max_open_brackets FROM function"),
            "1|run_all|100|0.80|0|7|4|0\n");
  // first: 10 of 15 tokens is about 0.67, shown as 0.70. Numbers continue after run_all's 1. The
  // unset access is written as public and counted, and fourth keeps "Public" as given.
  EXPECT_EQ(Dump("SELECT nr, name, access, is_static, logic_token_count, structure_logic_factor, var_count, "
                 "complexity, control_flow_statement_condition_count, max_open_brackets, argument_count "
                 "FROM method ORDER BY id"),
            "2|first|public|1|10|0.70|2|3|5|3|0\n"
            "3|second|protected|0|0|0.00|0|0|0|1|2\n"
            "4|third|private|0|0|0.00|0|0|0|0|0\n"
            "5|fourth|Public|0|0|0.00|0|0|0|0|0\n");
  EXPECT_EQ(Dump("SELECT name, usage_count FROM var ORDER BY id"), "$a|2\n$b|1\n");
}

TEST_F(CSFileToSQLDatabaseTest, FileFlagsFromTheCodeBlock) {
  ASSERT_EQ(Convert("/user_list.php", "<?php\ndeclare(strict_types=1);\nfunction f()\n{\n}\n?>\n"), "");
  EXPECT_EQ(Dump("SELECT name, name_case, name_word_count, level, dir_name, has_declare_strict_types, "
                 "has_short_open_tag, has_close_tag, close_tag_line_nr, close_tag_char_nr, line_count, size, "
                 "type_count, method_count, logic_token_count, structure_logic_factor FROM file"),
            "/user_list.php|S|2|1|/|1|0|1|6|1|6|51|0|0|0|0.00\n");
}

TEST_F(CSFileToSQLDatabaseTest, MethodNameFlags) {
  struct TCase {
    const char* Name;
    const char* Flags;  // is_magic|is_get|is_set|name_case|name_word_count
  };
  // __CONSTRUCT still counts as magic and GETTER as a getter, while __constructor, the two-letter
  // ge and &getRef get no magic or getter flag.
  const TCase cases[] = {
      {"__toString", "1|0|0|U|0"}, {"__CONSTRUCT", "1|0|0|A|1"}, {"__constructor", "0|0|0|S|1"},
      {"getName", "0|1|0|C|2"},    {"GETTER", "0|1|0|A|1"},      {"Setup", "0|0|1|P|1"},
      {"set_value", "0|0|1|S|2"},  {"ge", "0|0|0|L|1"},          {"&getRef", "0|0|0|C|2"},
  };
  TCSFile file;
  file.Filename = "/Names.php";
  TCSSpace& space = AddItem(file.SpaceList, "");
  TCSTrait& trait = AddItem(space.TraitList, "Names");
  for (const TCase& c : cases) AddItem(trait.FunctionList, c.Name);
  FConverter->Execute(file);
  // CONCAT_WS joins the five flags in TCase's order, so each case compares as one string.
  auto rows = Query(
      "SELECT name, CONCAT_WS('|', is_magic, is_get, is_set, name_case, name_word_count), object_type "
      "FROM method ORDER BY id");
  // Rows ordered by id follow the insertion order of cases, which the index-based loop relies on.
  ASSERT_EQ(rows.size(), std::size(cases));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Names the failing case in any mismatch message.
    SCOPED_TRACE(cases[i].Name);
    EXPECT_EQ(rows[i][0], cases[i].Name);
    EXPECT_EQ(rows[i][1], cases[i].Flags);
    EXPECT_EQ(rows[i][2], "T");
  }
}

// ---------------------------------------------------------------------------------------------
// Several files: vendor code, shared namespaces and variables, failed analyses

TEST_F(CSFileToSQLDatabaseTest, VendorFilesNamespacesAndFailedFiles) {
  // Entries are CRLF-separated, one written with a backslash and one empty. The results show
  // /vendor/acme and /lib as vendor, while /vendor.php at the root is not.
  UseVendor("vendor\r\n\\lib\r\n\r\n", true);
  ASSERT_EQ(
      Convert("/vendor/acme/A.php",
              "<?php\nnamespace Acme;\nclass A\n{\n    public function f()\n    {\n        $v = 'x';\n    }\n}\n"),
      "");
  ASSERT_EQ(Convert("/lib/b.php", "<?php\nfunction g()\n{\n    $v = 1;\n}\n"), "");
  ASSERT_EQ(Convert("/src/c.php", "<?php\nnamespace Acme;\nclass C\n{\n}\n"), "");
  ASSERT_EQ(Convert("/vendor.php", "<?php\nfunction k()\n{\n}\n"), "");
  // A parse error after a namespace, a comment, a function and a class were seen.
  std::string error = Convert("/src/bad.php",
                              "<?php\nnamespace Acme\\Bad;\n// top\nfunction h()\n{\n    $w = 1;\n}\n"
                              "class K\n{\n    function {\n    }\n}\n");
  ASSERT_EQ(error, "Name or ( expected");
  // Rejected before parsing: no code block at all.
  ASSERT_NE(Convert("/src/open.php", "<?php\nfunction z() {\n"), "");
  FConverter->Finish();  // the namespace and variable rows, after the last file

  // level counts the path's slashes: 3 for /vendor/acme/A.php and 1 for /vendor.php. The rejected
  // file keeps space_count 0 and a NULL namespace.
  EXPECT_EQ(Dump("SELECT id, name, dir_name, level, is_vendor, has_error, error_msg, error_line_nr, error_char_nr, "
                 "space_count, namespace, class_count, function_count, type_count FROM file ORDER BY id"),
            "1|/vendor/acme/A.php|/vendor/acme|3|1|0||0|0|1|Acme|1|0|1\n"
            "2|/lib/b.php|/lib|2|1|0||0|0|1|-global-|0|1|0\n"
            "3|/src/c.php|/src|2|0|0||0|0|1|Acme|1|0|1\n"
            "4|/vendor.php|/|1|0|0||0|0|1|-global-|0|1|0\n"
            "5|/src/bad.php|/src|2|0|1|Name or ( expected|10|14|1|Acme\\Bad|1|0|0\n"
            "6|/src/open.php|/src|2|0|1|" +
                Query("SELECT error_msg FROM file WHERE id = 6")[0][0] + "|0|0|0|NULL|0|0|0\n");
  // Every file stores its content, the failed and the rejected one included.
  EXPECT_EQ(Dump("SELECT COUNT(*) FROM file_content"), "6\n");
  // One row per namespace over all files; the failed file still adds its own. A namespace that
  // a vendor file declared first becomes project code with the first project file that declares
  // it; each usage row has its file's flag.
  EXPECT_EQ(Dump("SELECT id, name, is_vendor, segment_count FROM name_space ORDER BY id"),
            "1|Acme|0|1\n"
            "2|-global-|0|1\n"
            "3|Acme\\Bad|0|2\n");
  // The two failed files get no usage row, though bad.php still added a namespace row.
  EXPECT_EQ(Dump("SELECT name, namespace_nr, file_id, is_vendor FROM name_space_usage ORDER BY id"),
            "Acme|1|1|1\n"
            "-global-|2|2|1\n"
            "Acme|1|3|0\n"
            "-global-|2|4|0\n");
  // The failed file keeps its file-level comment and nothing below the file level.
  EXPECT_EQ(Dump("SELECT value, file_id, object_type, is_vendor FROM comment"), "// top|5|G|0\n");
  EXPECT_EQ(Dump("SELECT name, file_id, is_vendor FROM class ORDER BY id"), "A|1|1\nC|3|0\n");
  EXPECT_EQ(Dump("SELECT nr, name, file_id, is_vendor FROM method"), "1|f|1|1\n");
  EXPECT_EQ(Dump("SELECT nr, name, file_id, is_vendor FROM function ORDER BY id"), "1|g|2|1\n1|k|4|0\n");
  EXPECT_EQ(Dump("SELECT value, file_id, is_vendor FROM string"), "x|1|1\n");
  // Variables are remembered over the whole import.
  EXPECT_EQ(Dump("SELECT id, name, is_vendor, usage_count FROM var"), "1|$v|1|2\n");
  // $v from b.php joins the row made in A.php, so it keeps the vendor flag and reaches usage 2. $w
  // from the failed file counts nowhere.
  EXPECT_EQ(Dump("SELECT name, file_id, function_nr, is_vendor FROM var_usage ORDER BY id"), "$v|1|1|1\n$v|2|1|1\n");
}

TEST_F(CSFileToSQLDatabaseTest, LongValuesAreCutToTheirColumns) {
  const std::string name(300, 'n');
  const std::string text(300, 't');
  // The 300-character name and text are longer than the 255-character columns. The comment's
  // length of 303 includes its "// " prefix.
  const std::string code = "<?php\nclass L\n{\n    public function f()\n    {\n        // " + text +
                           "\n        $s = '" + text + "';\n        if ($" + name +
                           " == 1) {\n        }\n"
                           "        $this->go($" +
                           name + ");\n    }\n}\n";
  ASSERT_EQ(Convert("/src/L.php", code), "");
  FConverter->Finish();
  // The whole condition is handed over; the column keeps 255 characters. Call lines and other
  // code excerpts are cut to 254 by the conversion itself.
  EXPECT_EQ(Dump("SELECT CHAR_LENGTH(code), LEFT(code, 6) FROM if_condition"), "255|if ($n\n");
  EXPECT_EQ(Dump("SELECT CHAR_LENGTH(line_content), LEFT(line_content, 9) FROM method_call"), "254|$this->go\n");
  EXPECT_EQ(Dump("SELECT CHAR_LENGTH(value), length FROM string"), "255|300\n");
  EXPECT_EQ(Dump("SELECT CHAR_LENGTH(value), length FROM comment"), "255|303\n");
  // $s keeps its 2 characters, while the long variable name, counted with its $, is cut to 255.
  EXPECT_EQ(Dump("SELECT CHAR_LENGTH(name) FROM var ORDER BY id"), "2\n255\n");
}

}  // namespace
}  // namespace vintrel
