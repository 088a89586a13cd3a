// The structure example: definitions expanded over the listed values of their parameters,
// value references taken from the ancestors, [*] as two examples, no "doc" records, and a
// parameter without its row stopping the generation.
#include <gtest/gtest.h>

#include <set>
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

// Every value repeats everything below it: nested parameter folders, or many parameters in one
// template, grow the example fast; it stops at its limit and says so.
TEST_F(ProjectStructureExampleTest, StopsAtItsLimitAndSaysSo) {
  struct TCase {
    int Levels;           // nested directories, each with parameters of its own
    int ParamsPerLevel;   // parameters in each directory's template
    int Values;           // values of each parameter
    std::size_t Records;  // records of the example
    bool Stopped;
  } cases[] = {
      {8, 1, 3, 9841, false},   // 1 + 3 + 9 + ... + 3^8: just below the limit
      {10, 1, 3, 10000, true},  // 88,573 records described
      {1, 6, 10, 10000, true},  // a million names in one template
      {40, 1, 3, 10000, true},  // more than fits in any counter
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Levels) + " levels, " + std::to_string(c.ParamsPerLevel) + " parameters of " +
                 std::to_string(c.Values) + " values");
    SetDefaultStructure(FDefs, FParams);
    std::int64_t parent = 1;
    for (int level = 0; level < c.Levels; ++level) {
      std::string name;
      for (int p = 0; p < c.ParamsPerLevel; ++p) {
        const std::string param = "level" + std::to_string(level) + "p" + std::to_string(p);
        std::string values;
        for (int v = 0; v < c.Values; ++v) values += "v" + std::to_string(v) + "\r\n";
        AddParam(param, values);
        name += (p ? "_[" : "[") + param + "]";
      }
      parent = FDefs.AddNodeDef("dir", parent, name);
    }
    std::vector<TExampleNode> nodes;
    std::string notice;
    EXPECT_EQ(GenerateExample(FDefs, FParams, nodes, &notice), "");
    EXPECT_EQ(nodes.size(), c.Records);
    EXPECT_EQ(notice, c.Stopped ? "The example stops at 10000 records: the definitions describe more than that" : "");
    // What is there is a tree from the root: every record's parent came before it.
    std::set<std::int64_t> seen;
    for (const TExampleNode& n : nodes) {
      if (n.Id != 1) {
        EXPECT_EQ(seen.count(n.ParentId), 1u) << n.Name;
      }
      seen.insert(n.Id);
    }
  }
}

}  // namespace
}  // namespace vintrel
