// The count columns of a small but complete project, table by table: every count the snapshot
// shows holds what its label says (namespaces, directories, files, classes, functions).
#include "snapshot/CountColumns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProjectSnapshotFixture.h"
#include "snapshot/SnapshotImport.h"

namespace vintrel {
namespace {

using TRows = std::vector<std::vector<std::string>>;

class CountColumnsTest : public test::TProjectSnapshotTest {
 protected:
  void SetUp() override {
    test::TProjectSnapshotTest::SetUp();
    if (HasFatalFailure()) return;
    Write("src/Shop/Base.php", "<?php\nnamespace Shop;\n\nabstract class Base\n{\n}\n");
    Write("src/Shop/Item.php",
          "<?php\nnamespace Shop;\n\nclass Item extends Base implements Priced\n{\n    use Named;\n"
          "    public function price(): int\n    {\n        if ($this->x) {\n            return 1;\n        }\n"
          "        return 2;\n    }\n}\n");
    Write("src/Shop/Book.php", "<?php\nnamespace Shop;\n\nclass Book extends Item\n{\n}\n");
    Write("src/Shop/Priced.php", "<?php\nnamespace Shop;\n\ninterface Priced\n{\n    public function price(): int;\n}\n");
    Write("src/Shop/Named.php", "<?php\nnamespace Shop;\n\ntrait Named\n{\n}\n");
    Write("src/Shop/Kind.php", "<?php\nnamespace Shop;\n\nenum Kind\n{\n    case Paper;\n}\n");
    Write("src/Tools/helpers.php",
          "<?php\nnamespace Tools;\n\nfunction one(): int\n{\n    $f = fn ($x) => $x;\n    return 1;\n}\n"
          "function two(\\Shop\\Book $b): \\Shop\\Item\n{\n    return new \\Shop\\Book();\n}\n");
    Write("README.md", "# shop\n");
    Snapshot("");
  }
};

TEST_F(CountColumnsTest, EveryCountHoldsWhatItsLabelSays) {
  // Namespaces: files declaring them, their lines (6 + 14 + 6 + 7 + 6 + 7 in Shop) and what they
  // declare.
  EXPECT_EQ(Query("SELECT name, file_count, line_count, class_count, enum_count, interface_count, trait_count "
                  "FROM name_space ORDER BY name"),
            (TRows{{"Shop", "6", "46", "3", "1", "1", "1"}, {"Tools", "1", "12", "0", "0", "0", "0"}}));
  // Directories: the PHP files in them and below them.
  EXPECT_EQ(Query("SELECT name, file_count, line_count, namespace_count, function_count, method_count, class_count, "
                  "enum_count, interface_count, trait_count, size > 0, total_token_count > 0 FROM dir ORDER BY name"),
            (TRows{{"/src", "7", "58", "2", "2", "2", "3", "1", "1", "1", "1", "1"},
                   {"/src/Shop", "6", "46", "1", "0", "2", "3", "1", "1", "1", "1", "1"},
                   {"/src/Tools", "1", "12", "1", "2", "0", "0", "0", "0", "0", "1", "1"}}));
  // Files: their own functions (not the arrow function) and the token surface of their code.
  EXPECT_EQ(Query("SELECT name, function_count, method_count, token_surface > 0 FROM file ORDER BY name"),
            (TRows{{"/src/Shop/Base.php", "0", "0", "0"},
                   {"/src/Shop/Book.php", "0", "0", "0"},
                   {"/src/Shop/Item.php", "0", "1", "1"},
                   {"/src/Shop/Kind.php", "0", "0", "0"},
                   {"/src/Shop/Named.php", "0", "0", "0"},
                   {"/src/Shop/Priced.php", "0", "1", "0"},
                   {"/src/Tools/helpers.php", "2", "0", "1"}}));
  // Classes: parents in the snapshot; the related count sums the dependency counts of the other
  // types a type depends on (Item: Base 0 + Priced 0 + Named 0; Book: Item 3).
  EXPECT_EQ(Query("SELECT name, parent_count, dependency_count, related_dependency_count FROM class ORDER BY name"),
            (TRows{{"Base", "0", "0", "0"}, {"Book", "2", "1", "3"}, {"Item", "1", "3", "0"}}));
  // Functions and methods: their return statements.
  EXPECT_EQ(Query("SELECT name, return_statement_count FROM method ORDER BY name"),
            (TRows{{"price", "2"}, {"price", "0"}}));
  EXPECT_EQ(Query("SELECT name, return_statement_count FROM function WHERE is_anonymous = 0 ORDER BY name"),
            (TRows{{"one", "1"}, {"two", "1"}}));
}

}  // namespace
}  // namespace vintrel
