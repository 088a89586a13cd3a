// The structure example: definitions expanded over the listed values of their parameters,
// value references taken from the ancestors, [*] as two examples, no "doc" records, and a
// parameter without its row stopping the generation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "structure/DataSetNodeDef.h"
#include "structure/ProjectStructureExample.h"
#include "structure/StructureXml.h"

namespace vintrel {
namespace {

class ProjectStructureExampleTest : public ::testing::Test {
 protected:
  void SetUp() override { SetDefaultStructure(FDefs, FParams); }
  void AddParam(const std::string& name, const std::string& values) {
    FParams.Append();
    FParams.FieldByName("name").SetAsString(name);
    FParams.FieldByName("use_values").SetAsBoolean(true);
    FParams.FieldByName("values").SetAsString(values);
    FParams.Post();
  }
  /// The example as indented "type name" lines, or the error.
  std::string Example() {
    std::vector<TExampleNode> nodes;
    const std::string error = GenerateExample(FDefs, FParams, nodes);
    if (!error.empty()) return "error: " + error;
    std::string text;
    for (const TExampleNode& n : nodes) text += std::string(2 * (n.Level - 1), ' ') + n.NodeType + " " + n.Name + "\n";
    return text;
  }
  TDataSetNodeDef FDefs;
  TDataSetNodeParam FParams;
};

TEST_F(ProjectStructureExampleTest, ExpandsParametersAndValueReferences) {
  AddParam("module", "admin\r\nshop");
  AddParam("kind", "a, b;c");
  const std::int64_t module = FDefs.AddNodeDef("dir", 1, "[module]");
  const std::int64_t controller = FDefs.AddNodeDef("file", module, "{module}Controller.php");
  FDefs.AddNodeDef("class", controller, "{file}");
  FDefs.AddNodeDef("file", module, "[kind].php");
  FDefs.AddNodeDef("doc", module, "README.md");
  FDefs.AddNodeDef("dir", 1, "[*]");
  EXPECT_EQ(Example(),
            "dir root\n"
            "  dir admin\n"
            "    file a.php\n"
            "    file adminController.php\n"
            "      class adminController\n"
            "    file b.php\n"
            "    file c.php\n"
            "  dir any_a\n"
            "  dir any_b\n"
            "  dir shop\n"
            "    file a.php\n"
            "    file b.php\n"
            "    file c.php\n"
            "    file shopController.php\n"
            "      class shopController\n");
}

TEST_F(ProjectStructureExampleTest, AParameterWithoutItsRowStops) {
  FDefs.AddNodeDef("file", 1, "[missing].php");
  EXPECT_EQ(Example(), "error: Param count is not equal 1 for param missing");
  FDefs.AddNodeDef("file", 1, "[broken");
  FParams.Append();
  FParams.FieldByName("name").SetAsString("missing");
  FParams.Post();
  EXPECT_EQ(Example(), "") << "a template that does not parse gives an empty example";
}

}  // namespace
}  // namespace vintrel
