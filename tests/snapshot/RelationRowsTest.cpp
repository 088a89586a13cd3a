// Relations and counts that the code states reach the rows of a real snapshot: a parent class
// named with its full path, property counts by visibility, calls nested in function calls,
// namespaces shared by vendor and project code, and the type fields of trait properties.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ProjectSnapshotFixture.h"
#include "snapshot/CodeDbData.h"
#include "db/DataBase.h"
#include "snapshot/SnapshotImport.h"

namespace vintrel {
namespace {

using TRows = std::vector<std::vector<std::string>>;

class RelationRowsTest : public test::TProjectSnapshotTest {
 protected:
  /// Takes a snapshot; the run must leave no file with an import error.
  void SnapshotWithoutErrors(const std::string& vendorDirs) {
    TSnapshotImportSettings settings;
    settings.ProjectDir = FDir;
    settings.VendorDirs = vendorDirs;
    settings.UseVendorSubdir = true;
    TSnapshotImport import(*FData, settings);
    const TSnapshotImportResult result = import.Execute();
    ASSERT_TRUE(result.Success) << result.Message;
    ASSERT_EQ(result.ErrorFileCount, 0);
  }
};

TEST_F(RelationRowsTest, RowsOfTheRelationsTheCodeStates) {
  // "App" is declared by vendor and by project code.
  Write("a/vendor/lib/Base.php", "<?php\nnamespace Lib;\nabstract class Base {}\n");
  Write("a/vendor/lib/Shared.php", "<?php\nnamespace App;\nfunction helper() { return 1; }\n");
  Write("b/src/A.php",
        "<?php\nnamespace App;\n"
        "class A extends \\Lib\\Base implements \\Countable, Lib\\Named {\n"
        "  public $a; protected static $b; private $c; var $d; public static $e; Private $f;\n"
        "  public function count(): int { return strlen(trim($this->c)) + g(1); }\n"
        "}\n"
        "class B extends A {}\n"
        "trait T {\n  public $t;\n  /**\n   * @var int\n   */\n  protected $u;\n}\n");
  SnapshotWithoutErrors("/a/vendor");
  if (HasFatalFailure()) return;

  // The parent class keeps its whole name, and the relation becomes a dependency.
  EXPECT_EQ(Query("SELECT name, extends_namespace, extends_class_name FROM class WHERE is_vendor = 0 ORDER BY name"),
            (TRows{{"A", "Lib", "Base"}, {"B", "App", "A"}}));
  EXPECT_EQ(Query("SELECT object_name, dpc_object_namespace, dpc_object_name FROM dpc WHERE dpc_type = 'E' "
                  "ORDER BY object_name"),
            (TRows{{"A", "Lib", "Base"}, {"B", "App", "A"}}));
  // Interfaces named with their path are one relation each.
  EXPECT_EQ(Query("SELECT interface_namespace, interface_name FROM interface_implement ORDER BY id"),
            (TRows{{"-global-", "Countable"}, {"App\\Lib", "Named"}}));
  // Properties by visibility as written in any case (none written is public), and the static ones.
  EXPECT_EQ(Query("SELECT property_count, public_property_count, protected_property_count, "
                  "private_property_count, static_property_count FROM class WHERE name = 'A'"),
            (TRows{{"6", "3", "1", "2", "2"}}));
  // A function call with a call in its arguments says so; the inner ones have none.
  EXPECT_EQ(Query("SELECT function_name, has_function_call FROM function_call ORDER BY id"),
            (TRows{{"strlen", "1"}, {"trim", "0"}, {"g", "0"}}));
  // A namespace that project code declares is project code, whichever file came first (the
  // converter's own test takes the vendor file first); each usage row carries its file's flag.
  EXPECT_EQ(Query("SELECT name, is_vendor FROM name_space ORDER BY name"), (TRows{{"App", "0"}, {"Lib", "1"}}));
  EXPECT_EQ(Query("SELECT u.name, u.is_vendor, f.is_vendor FROM name_space_usage u JOIN file f ON f.id = u.file_id "
                  "ORDER BY u.is_vendor DESC, u.name DESC"),
            (TRows{{"Lib", "1", "1"}, {"App", "1", "1"}, {"App", "0", "0"}}));
  EXPECT_EQ(Query("SELECT name, p_value, v_value FROM summary WHERE name = 'NameSpace'"),
            (TRows{{"NameSpace", "1", "1"}}));
  // Refreshing the vendor marks with the same directories gives the namespaces the same marks.
  ASSERT_EQ(FData->UpdateFieldIsVendor("/a/vendor"), "");
  EXPECT_EQ(Query("SELECT name, is_vendor FROM name_space ORDER BY name"), (TRows{{"App", "0"}, {"Lib", "1"}}));
  // A trait's properties have their type fields written like a class's.
  EXPECT_EQ(Query("SELECT name, type_namespace, type, doc_comment_type_namespace, doc_comment_type, "
                  "doc_comment_type_is_scalar, is_anonymous_type, has_description FROM property "
                  "WHERE object_type = 'T' ORDER BY id"),
            (TRows{{"$t", "", "", "", "", "0", "0", "0"}, {"$u", "", "", "", "int", "1", "0", "0"}}));
}

}  // namespace
}  // namespace vintrel
