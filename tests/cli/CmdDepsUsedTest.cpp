// `vintrel deps` and `vintrel used` on a small project of the suite's private server: refusals,
// the dependency list as text and JSON Lines (levels, paths, a cycle, a vendor class, the
// depth), the graph as DOT and SVG, the where-used list, and types the snapshot does not hold.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../app/AppTestDir.h"
#include "CliTestSupport.h"

namespace vintrel {
namespace {

namespace fs = std::filesystem;
using test::Lines;
using test::RunVintrel;
using test::TAppTestDir;
using test::TRun;
using testing::HasSubstr;
using testing::Not;

/// One snapshot for the suite: an interface, a trait, a class hierarchy with a cycle through a
/// return type, object creations, typed arguments, vendor classes and a class in the global
/// namespace.
class CmdDepsUsedTest : public test::TCliSuite {
 protected:
  // The base setup must run first, since it creates the configuration that Vintrel passes with
  // --config; the project is then created, its project.xml rewritten, and only then snapshotted.
  static void SetUpTestSuite() {
    test::TCliSuite::SetUpTestSuite();
    // The project root lives for the whole suite and is removed in TearDownTestSuite.
    FProjectDir = std::make_unique<TAppTestDir>();
    const std::string root = FProjectDir->Path();
    fs::create_directories(root + "/src");
    fs::create_directories(root + "/vendor/Lib");
    test::WriteBytes(root + "/src/Shape.php", "<?php\nnamespace App;\n\ninterface Shape\n{\n}\n");
    test::WriteBytes(root + "/src/Named.php", "<?php\nnamespace App;\n\ntrait Named\n{\n}\n");
    test::WriteBytes(root + "/src/Model.php",
                     "<?php\nnamespace App;\n\nuse Lib\\Base;\n\nclass Model extends Base implements Shape\n{\n"
                     "    use Named;\n\n    public function make(Part $p): Part\n    {\n        return new Part();\n"
                     "    }\n\n    public function copy(Part $p)\n    {\n        return new Part();\n    }\n}\n");
    // Part extends Model, which closes a cycle with make's return type: Model R> Part E> Model.
    test::WriteBytes(root + "/src/Part.php", "<?php\nnamespace App;\n\nclass Part extends Model\n{\n}\n");
    // A class in the global namespace that names Part fully qualified; its argument record lands
    // on `$p` at column 33.
    test::WriteBytes(root + "/src/Plain.php", "<?php\nclass Plain\n{\n    public function f(\\App\\Part $p) {}\n}\n");
    // In the vendor tree, Tool is reached only through Base's argument, at 6:32, so it shows up
    // only from level 2 onwards.
    test::WriteBytes(root + "/vendor/Lib/Base.php",
                     "<?php\nnamespace Lib;\n\nclass Base\n{\n    public function apply(Tool $t)\n    {\n    }\n}\n");
    test::WriteBytes(root + "/vendor/Lib/Tool.php", "<?php\nnamespace Lib;\n\nclass Tool\n{\n}\n");
    // create writes a project.xml that holds the generated database name.
    ASSERT_EQ(Vintrel({"create", root}).ExitCode, 0);
    const std::string xml = test::ReadBytes(root + "/.code/project.xml");
    // 15 is the length of "<database_name>", so start points at the first character of the name.
    const std::size_t start = xml.find("<database_name>") + 15;
    const std::string databaseName = xml.substr(start, xml.find("</database_name>") - start);
    // The generated database name is kept and vendor_dirs is added, so that files under /vendor
    // are marked as vendor: a grey node in DOT and a trailing "vendor" field in the used list.
    test::WriteBytes(root + "/.code/project.xml",
                     "<project>\r\n  <database_name>" + databaseName +
                         "</database_name>\r\n  <vendor_dirs>/vendor</vendor_dirs>\r\n</project>\r\n");
    // The snapshot must follow the rewrite, or the vendor setting would not be applied to the
    // records.
    const TRun snapshot = Vintrel({"snapshot", root});
    ASSERT_EQ(snapshot.ExitCode, 0) << snapshot.Err;
  }
  // Teardown runs in reverse order: the project directory goes first, then the base's
  // configuration and server.
  static void TearDownTestSuite() {
    FProjectDir.reset();
    test::TCliSuite::TearDownTestSuite();
  }
  static std::string Root() { return FProjectDir->Path(); }

  static inline std::unique_ptr<TAppTestDir> FProjectDir;
};

// Runs without the suite's configuration. Each case must give exit code 2, empty output, and the
// expected message among the errors.
TEST(CmdDepsUsedArguments, Refusals) {
  TAppTestDir dir;
  // The full usage lines are matched as substrings, so any change to the option list in them
  // breaks several cases.
  const std::string depsUsage = "usage: vintrel deps DIR TYPE [--depth N] [--format text|json|dot|svg]";
  const std::string usedUsage = "usage: vintrel used DIR TYPE [--format text|json]";
  const struct {
    const char* Name;
    std::vector<std::string> Args;
    std::string Err;
  } cases[] = {
      {"deps without a type", {"deps", dir.Path()}, depsUsage},
      {"deps with three names", {"deps", dir.Path(), "A", "B"}, depsUsage},
      {"deps with an unknown option", {"deps", dir.Path(), "A", "--all"}, depsUsage},
      {"deps with a depth without value", {"deps", dir.Path(), "A", "--depth"}, depsUsage},
      {"deps with depth 0", {"deps", dir.Path(), "A", "--depth", "0"}, "--depth takes a whole number of 1 or more"},
      {"deps with a depth that is no number", {"deps", dir.Path(), "A", "--depth=2x"}, "not \"2x\""},
      {"deps with an unknown format",
       {"deps", dir.Path(), "A", "--format", "png"},
       "unknown format \"png\"; the formats are: text, json, dot, svg"},
      {"used without a type", {"used", dir.Path()}, usedUsage},
      {"used with a depth", {"used", dir.Path(), "A", "--depth", "2"}, usedUsage},
      {"used with a graph format", {"used", dir.Path(), "A", "--format=dot"}, "the formats are: text, json"},
      {"deps on a plain directory",
       {"deps", dir.Path(), "A"},
       "vintrel deps: " + dir.Path() +
           " is no project (it has no .code directory); take a snapshot with: vintrel "
           "snapshot " +
           dir.Path()},
      {"used on a plain directory", {"used", dir.Path(), "A"}, "vintrel used: " + dir.Path() + " is no project"},
  };
  // Each case is traced by name, so a failure names the row that caused it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ExpectRefused(RunVintrel(c.Args), c.Err);
  }
}

TEST_F(CmdDepsUsedTest, DependencyListAsTextInTheViewersOrder) {
  const TRun run = Vintrel({"deps", Root(), "App\\Model"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  // A successful run writes nothing to the error stream.
  EXPECT_EQ(run.Err, "");
  // Level 1 first (as found), then level 2; Part is listed once per kind of dependency; the
  // cycle back to Model ends the walk.
  EXPECT_EQ(Lines(run.Out), (std::vector<std::string>{
                                "1\tE\tC\tLib\\Base\tModel E> Base\t/src/Model.php:6:1",
                                "1\tR\tC\tApp\\Part\tModel R> Part\t/src/Model.php:10:12",
                                "1\tA\tC\tApp\\Part\tModel A> Part\t/src/Model.php:10:31",
                                "1\tU\tT\tApp\\Named\tModel U> Named\t/src/Model.php:6:1",
                                "1\tI\tI\tApp\\Shape\tModel I> Shape\t/src/Model.php:6:1",
                                "1\tO\tC\tApp\\Part\tModel O> Part\t/src/Model.php:12:9",
                                "2\tA\tC\tLib\\Tool\tModel E> Base A> Tool\t/vendor/Lib/Base.php:6:32",
                                "2\tE\tC\tApp\\Model\tModel R> Part E> Model\t/src/Part.php:4:1",
                            }));
  // A leading backslash names the same type; --depth 1 keeps the direct dependencies.
  const TRun direct = Vintrel({"deps", Root(), "\\App\\Model", "--depth", "1"});
  // All six level-1 lines come first in the full list, so --depth 1 must give exactly its first
  // six lines.
  ASSERT_EQ(direct.ExitCode, 0) << direct.Err;
  const std::vector<std::string> all = Lines(run.Out);
  EXPECT_EQ(Lines(direct.Out), std::vector<std::string>(all.begin(), all.begin() + 6));
  // A type in the global namespace that names Part with a leading backslash: the walk goes on
  // from Part as declared in App.
  const TRun plain = Vintrel({"deps", Root(), "Plain"});
  // Plain reaches down to level 4 through Part, Model and Base; only the first, second and last of
  // its eight lines are checked.
  ASSERT_EQ(plain.ExitCode, 0) << plain.Err;
  const std::vector<std::string> plainLines = Lines(plain.Out);
  ASSERT_EQ(plainLines.size(), 8U);
  EXPECT_EQ(plainLines[0], "1\tA\tC\tApp\\Part\tPlain A> Part\t/src/Plain.php:4:33");
  EXPECT_EQ(plainLines[1], "2\tE\tC\tApp\\Model\tPlain A> Part E> Model\t/src/Part.php:4:1");
  EXPECT_EQ(plainLines[7], "4\tA\tC\tLib\\Tool\tPlain A> Part E> Model E> Base A> Tool\t/vendor/Lib/Base.php:6:32");
  // The --depth=1 form with an equals sign is accepted as well and keeps just the single level-1
  // line.
  EXPECT_EQ(Lines(Vintrel({"deps", Root(), "Plain", "--depth=1"}).Out),
            std::vector<std::string>(plainLines.begin(), plainLines.begin() + 1));
  // A type without dependencies.
  const TRun shape = Vintrel({"deps", Root(), "App\\Shape"});
  // With no dependencies, the command still succeeds and prints no lines.
  EXPECT_EQ(shape.ExitCode, 0) << shape.Err;
  EXPECT_EQ(shape.Out, "");
}

// ordered_json keeps keys in the order they appear in the line, so the key list below checks the
// column order too.
TEST_F(CmdDepsUsedTest, DependencyListAsJsonLines) {
  const TRun run = Vintrel({"deps", Root(), "App\\Model", "--format", "json"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const std::vector<std::string> lines = Lines(run.Out);
  ASSERT_EQ(lines.size(), 8U);
  const nlohmann::ordered_json first = nlohmann::ordered_json::parse(lines[0]);
  std::vector<std::string> keys;
  for (const auto& item : first.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"object_type", "object_namespace", "object_name", "dpc_path", "dpc_type",
                                            "dpc_level", "file_id", "line_nr", "char_nr"}));
  EXPECT_EQ(first["object_name"], "Base");
  EXPECT_EQ(first["dpc_path"], "Model E> Base");
  // Numeric fields are JSON integers, not strings the way query rows are.
  EXPECT_TRUE(first["dpc_level"].is_number_integer());
  EXPECT_TRUE(first["file_id"].is_number_integer());
  EXPECT_EQ(first["line_nr"], 6);
  EXPECT_EQ(first["char_nr"], 1);
  // The last line is the cycle at level 2, the same row that ends the text list.
  const nlohmann::json last = nlohmann::json::parse(lines[7]);
  EXPECT_EQ(last["dpc_level"], 2);
  EXPECT_EQ(last["dpc_path"], "Model R> Part E> Model");
}

TEST_F(CmdDepsUsedTest, GraphAsDotAndSvg) {
  const TRun dot = Vintrel({"deps", Root(), "App\\Model", "--format", "dot"});
  ASSERT_EQ(dot.ExitCode, 0) << dot.Err;
  // rfind with position 0 checks that the output starts with the digraph header.
  EXPECT_EQ(dot.Out.rfind("digraph dpc {\n", 0), 0U);
  // The chosen type, a vendor class in grey, the cycle through Part in red; Plain uses Part
  // only, which is not the chosen type: not drawn.
  EXPECT_THAT(dot.Out, HasSubstr("n0 [label=\"Model\\nApp\", fillcolor=\"#ffd966\", penwidth=2, id=\"type\"];"));
  EXPECT_THAT(dot.Out, HasSubstr("[label=\"Base\\nLib\", fillcolor=\"#e6e6e6\""));
  // The three kinds of use from Model to Part merge into one edge, drawn red because Part leads
  // back to Model.
  EXPECT_THAT(dot.Out, HasSubstr("n0 -> n2 [label=\"returns, argument, creates\", color=\"#c00000\""));
  EXPECT_THAT(dot.Out, Not(HasSubstr("Plain")));
  const TRun direct = Vintrel({"deps", Root(), "App\\Model", "--format", "dot", "--depth", "1"});
  // Tool is a level-2 dependency, so --depth 1 leaves it out of the graph.
  EXPECT_THAT(direct.Out, Not(HasSubstr("Tool")));
  EXPECT_THAT(dot.Out, HasSubstr("Tool"));
  // Users of the chosen type are drawn towards it.
  const TRun users = Vintrel({"deps", Root(), "App\\Part", "--format", "dot"});
  // With Part chosen, its user Plain is drawn; being global, its label has no namespace line.
  EXPECT_THAT(users.Out, HasSubstr("n5 [label=\"Plain\", id=\"n5\"];"));

  // The equals form of --format also selects SVG, and edge labels become text elements.
  const TRun svg = Vintrel({"deps", Root(), "App\\Model", "--format=svg"});
  ASSERT_EQ(svg.ExitCode, 0) << svg.Err;
  EXPECT_THAT(svg.Out, HasSubstr("<svg"));
  EXPECT_THAT(svg.Out, HasSubstr(">returns, argument, creates</text>"));
  // 7 is the length of "</svg>\n", so the output must end with the closing tag and one line break.
  EXPECT_EQ(svg.Out.substr(svg.Out.size() - 7), "</svg>\n");
}

// Used fields are: usage code, kind of the using type, its qualified name, and the place, plus a
// "vendor" field when the user is a vendor class.
TEST_F(CmdDepsUsedTest, WhereUsedListAsTextAndJson) {
  const struct {
    const char* Type;
    std::vector<std::string> Lines;
  } cases[] = {
      // result, argument types (one written fully qualified) and creations, in record order
      {"App\\Part",
       {"R\tC\tApp\\Model\t/src/Model.php:10:12", "A\tC\tApp\\Model\t/src/Model.php:10:31",
        "A\tC\tApp\\Model\t/src/Model.php:15:31", "A\tC\tPlain\t/src/Plain.php:4:33",
        "O\tC\tApp\\Model\t/src/Model.php:12:9", "O\tC\tApp\\Model\t/src/Model.php:17:9"}},
      {"App\\Model", {"E\tC\tApp\\Part\t/src/Part.php:4:1"}},
      {"Lib\\Tool", {"A\tC\tLib\\Base\t/vendor/Lib/Base.php:6:32\tvendor"}},
      {"App\\Shape", {"I\tC\tApp\\Model\t/src/Model.php:6:1"}},  // an interface: its implementations
      {"App\\Named", {"U\tC\tApp\\Model\t/src/Model.php:6:1"}},  // a trait: its users
      {"Plain", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Type);
    const TRun run = Vintrel({"used", Root(), c.Type});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(Lines(run.Out), c.Lines);
    // A type with no uses still exits 0 with empty output and a message on the error stream.
    EXPECT_EQ(run.Err, c.Lines.empty() ? "No uses of " + std::string(c.Type) + " in the snapshot\n" : "");
  }
  // Tool has one use only, so the whole output parses as one JSON value, trailing newline
  // included.
  const TRun json = Vintrel({"used", Root(), "Lib\\Tool", "--format", "json"});
  ASSERT_EQ(json.ExitCode, 0) << json.Err;
  const nlohmann::ordered_json row = nlohmann::ordered_json::parse(json.Out);
  std::vector<std::string> keys;
  for (const auto& item : row.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"object_type", "object_namespace", "object_name", "usage_type", "file_id",
                                            "line_nr", "char_nr", "is_vendor"}));
  EXPECT_EQ(row["object_name"], "Base");
  EXPECT_EQ(row["line_nr"], 6);
  EXPECT_TRUE(row["file_id"].is_number_integer());
  // is_vendor is a JSON boolean, whereas in the text list it is the word vendor.
  EXPECT_EQ(row["is_vendor"], true);
}

// The example project: every kind of use of a class (result, property, argument, creation by
// `new self`, static call), an interface's implementations and type uses, a trait's users.
TEST_F(CmdDepsUsedTest, WhereUsedOfTheExampleProjectCoversEveryKindOfUse) {
  // The example is copied into a directory of its own so the snapshot writes nowhere in the source
  // tree.
  TAppTestDir dir;
  const std::string root = dir.Path() + "/shop";
  fs::copy(std::string(VINTREL_SOURCE_DIR) + "/examples/shop", root, fs::copy_options::recursive);
  fs::remove_all(root + "/.code");  // a project of its own, with a database of its own
  ASSERT_EQ(Vintrel({"create", root}).ExitCode, 0);
  const TRun snapshot = Vintrel({"snapshot", root});
  ASSERT_EQ(snapshot.ExitCode, 0) << snapshot.Err;
  const struct {
    const char* Type;
    // A multiset, because the same use can occur more than once, such as Money's four creations of
    // itself.
    std::multiset<std::string> Uses;  // usage code and place of use
  } cases[] = {
      {"Shop\\Support\\Money",
       {"R Shop\\Catalog\\Sellable", "R Shop\\Catalog\\Product", "R Shop\\Order\\Order", "R Shop\\Order\\OrderLine",
        "P Shop\\Catalog\\Product", "A Shop\\Catalog\\Product", "A Shop\\Support\\Money", "O Shop\\Support\\Money",
        "O Shop\\Support\\Money", "O Shop\\Support\\Money", "O Shop\\Support\\Money", "S Shop\\Order\\Order"}},
      {"Shop\\Catalog\\Sellable", {"I Shop\\Catalog\\Product", "R Shop\\Catalog\\Catalog"}},
      {"Shop\\Support\\HasLogger", {"U Shop\\Catalog\\Catalog"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Type);
    const TRun text = Vintrel({"used", root, c.Type});
    ASSERT_EQ(text.ExitCode, 0) << text.Err;
    // Only the usage code and the using type are compared, so order, kind and places may vary.
    std::multiset<std::string> uses;
    for (const std::string& line : Lines(text.Out)) {
      std::vector<std::string> fields;
      std::stringstream in(line);
      for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
      ASSERT_GE(fields.size(), 3U) << line;
      uses.insert(fields[0] + " " + fields[2]);
    }
    EXPECT_EQ(uses, c.Uses);
    // The JSON rows are the same uses, one per line.
    const TRun json = Vintrel({"used", root, c.Type, "--format", "json"});
    ASSERT_EQ(json.ExitCode, 0) << json.Err;
    std::multiset<std::string> jsonUses;
    for (const std::string& line : Lines(json.Out)) {
      const nlohmann::ordered_json row = nlohmann::ordered_json::parse(line);
      // JSON gives namespace and name apart; they are joined with a backslash to match the text
      // form.
      jsonUses.insert(row["usage_type"].get<std::string>() + " " + row["object_namespace"].get<std::string>() + "\\" +
                      row["object_name"].get<std::string>());
    }
    EXPECT_EQ(jsonUses, c.Uses);
  }
}

// An unknown type is refused with up to a few closest names. Letter case alone (app\part) and a
// different namespace (Other\Tool) still find the match; a name with nothing similar gets its own
// message.
TEST_F(CmdDepsUsedTest, UnknownTypesNameTheClosestOnes) {
  const struct {
    const char* Command;
    const char* Type;
    std::string Err;
  } cases[] = {
      {"deps", "App\\Modle", "vintrel deps: Type not found: App\\Modle; the closest names are: App\\Model\n"},
      {"used", "app\\part", "vintrel used: Type not found: app\\part; the closest names are: App\\Part\n"},
      {"deps", "Other\\Tool", "vintrel deps: Type not found: Other\\Tool; the closest names are: Lib\\Tool\n"},
      {"deps", "Zebra\\Xylophone",
       "vintrel deps: Type not found: Zebra\\Xylophone; no type of the snapshot has a similar name\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Type);
    const TRun run = Vintrel({c.Command, Root(), c.Type});
    // The whole error text is compared, trailing line break included, and nothing goes to the
    // output.
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_EQ(run.Err, c.Err);
    EXPECT_EQ(run.Out, "");
  }
}

}  // namespace
}  // namespace vintrel
