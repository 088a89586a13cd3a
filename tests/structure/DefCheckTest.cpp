// The checks of the node definitions themselves: templates that do not parse or are no valid
// pattern, undefined parameters and value references, value references no ancestor captures,
// parameters an ancestor already uses, units inside units; marks go away once fixed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "structure/DataSetNodeDef.h"
#include "structure/FileDefStructureValidator.h"
#include "structure/StructureXml.h"

namespace vintrel {
namespace {

// Hangs every definition from id 1, the root that the tests expect SetDefaultStructure to create.
// The fixture adds two parameters, "module" and "name", so that templates can refer to them.
class DefCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDefaultStructure(FDefs, FParams);
    // Each parameter gets use_values false, so it takes any text instead of a listed value.
    for (const char* name : {"module", "name"}) {
      FParams.Append();
      FParams.FieldByName("name").SetAsString(name);
      FParams.FieldByName("use_values").SetAsBoolean(false);
      FParams.Post();
    }
  }
  // Edits the new row in place to set is_unit: go to its id, then Edit, set the field and Post.
  std::int64_t Add(const std::string& type, std::int64_t parent, const std::string& name, bool unit = false) {
    const std::int64_t id = FDefs.AddNodeDef(type, parent, name);
    if (unit) {
      FDefs.GotoRecordById(id);
      FDefs.Edit();
      FDefs.FieldByName("is_unit").SetAsBoolean(true);
      FDefs.Post();
    }
    return id;
  }
  // Reads the __error_msg that the validator writes on each definition row. The EXPECT reports an
  // id that cannot be found.
  std::string ErrorOf(std::int64_t id) {
    EXPECT_TRUE(FDefs.GotoRecordById(id));
    return FDefs.FieldByName("__error_msg").AsString();
  }
  TDataSetNodeDef FDefs;
  TDataSetNodeParam FParams;
};

// orphanRef sits at the root, so no ancestor captures [module]. starAgain and repeat reuse a
// parameter that their parent's template already uses. builtIn shows that {dir}, {file} and {type}
// need no parameter row. plainPattern shows that a template without placeholders is still compiled
// as a pattern: "index(.php" has ten characters, so offset 10 is its end. inner is marked because
// outer is a unit, while mid is fine because it is not a unit itself.
TEST_F(DefCheckTest, MarksEachFaultyDefinition) {
  const std::int64_t module = Add("dir", 1, "[module]");
  const std::int64_t test = Add("file", module, "{module}Test.php");
  const std::int64_t builtIn = Add("file", module, "{dir}{file}{type}.php");
  const std::int64_t orphanRef = Add("file", 1, "{module}.php");
  const std::int64_t undefinedParam = Add("file", 1, "[nope].php");
  const std::int64_t undefinedValue = Add("file", 1, "{nope}.php");
  const std::int64_t broken = Add("file", 1, "[module.php");
  const std::int64_t star = Add("dir", 1, "[*]");
  const std::int64_t starAgain = Add("file", star, "[*].php");
  const std::int64_t repeat = Add("file", module, "[module].php");
  const std::int64_t pattern = Add("file", 1, "[name](.php");
  const std::int64_t plainPattern = Add("file", 1, "index(.php");  // a plain name is a pattern too
  const std::int64_t outer = Add("dir", 1, "outer", true);
  const std::int64_t mid = Add("dir", outer, "mid");
  const std::int64_t inner = Add("dir", mid, "inner", true);
  TNodeDefStructureValidator check(FDefs, FParams);
  // Execute returns false because at least one definition is marked.
  EXPECT_FALSE(check.Execute());
  const std::vector<std::pair<std::int64_t, std::string>> expected = {
      {module, ""},
      {test, ""},
      {builtIn, ""},
      {orphanRef, "Value {module} not set in a parent node as [module]"},
      {undefinedParam, "Param [nope] is not defined"},
      {undefinedValue, "Value {nope} is not defined"},
      {broken, "Vorige [ is nog niet gesloten"},
      {star, ""},
      {starAgain, "Param [*] is already defined in a parent node"},
      {repeat, "Param [module] is already defined in a parent node"},
      {pattern, "Name template is no valid pattern: missing closing parenthesis at offset 10"},
      {plainPattern, "Name template is no valid pattern: missing closing parenthesis at offset 10"},
      {outer, ""},
      {mid, ""},
      {inner, "Unit can't be defined in a unit (outer)"},
  };
  // Streaming the id names the failing row when one message differs.
  for (const auto& [id, msg] : expected) EXPECT_EQ(ErrorOf(id), msg) << "definition " << id;
  // The error list names each faulty definition by its path, in tree order.
  const std::vector<std::string> lines = check.ErrorLines();
  // 9 is the number of non-empty messages in the expected list. Each line is the definition's
  // path, a colon, then the message.
  EXPECT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines.front(), "/root/[*]/[*].php: Param [*] is already defined in a parent node");
  // The parser's Dutch message with an English explanation beside it.
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "/root/[module.php: Vorige [ is nog niet gesloten (the [ before is not closed yet)"),
            lines.end());
}

// A lone unit with no unit above it gets no mark. The validator is run a second time after the
// rename, which shows that a mark is cleared when the fault is gone.
TEST_F(DefCheckTest, OneUnitAloneIsFineAndAFixRemovesTheMark) {
  Add("dir", 1, "billing", true);
  const std::int64_t faulty = Add("file", 1, "{module}.php");
  TNodeDefStructureValidator check(FDefs, FParams);
  EXPECT_FALSE(check.Execute());
  // ASSERT stops the test here, so it never edits whichever row happens to be current.
  ASSERT_TRUE(FDefs.GotoRecordById(faulty));
  FDefs.Edit();
  FDefs.FieldByName("name").SetAsString("module.php");
  FDefs.Post();
  EXPECT_TRUE(check.Execute());
  EXPECT_EQ(ErrorOf(faulty), "");
}

}  // namespace
}  // namespace vintrel
