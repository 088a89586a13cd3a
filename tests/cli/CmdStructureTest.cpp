// `vintrel structure` and the definition check of `vintrel validate` on hand-built structure
// files that go beyond what the tree holds: a chain of 100,000 definitions, parent links that
// loop, a template that does not parse, and an example that grows past its limit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../app/AppTestDir.h"
#include "../support/TestFiles.h"
#include "CliTestSupport.h"

namespace vintrel {
namespace {

using test::Lines;
using test::TRun;

// Builds one <node> line, indented four spaces and ended by CRLF; parent is the id of the
// definition it hangs under.
std::string Node(int id, int parent, const std::string& type, const std::string& name) {
  return "    <node id=\"" + std::to_string(id) + "\" parent_id=\"" + std::to_string(parent) + "\" node_type=\"" +
         type + "\" name=\"" + name + "\" />\r\n";
}

// Always puts the root definition (id 1, parent 0, dir "root") first, so callers number their own
// nodes from 2 and hang the first one under id 1; with no params the <params> block stays empty.
std::string Structure(const std::string& nodes, const std::string& params = "") {
  return "  <structure>\r\n    <nodes>\r\n" + Node(1, 0, "dir", "root") + nodes + "    </nodes>\r\n    <params>\r\n" +
         params + "    </params>\r\n  </structure>\r\n";
}

// The values text goes into <values> as given, so callers separate the values with CRLF
// themselves.
std::string Param(const std::string& name, const std::string& values) {
  return "      <param name=\"" + name +
         "\" description=\"\" min_char_count=\"3\" max_char_count=\"0\" "
         "use_values=\"True\">\r\n        <values>\r\n          " +
         values + "\r\n        </values>\r\n      </param>\r\n";
}

class CmdStructureTest : public test::TCliSuite {
 protected:
  /// A project whose structure.xml is `xml`.
  std::string Project(const std::string& xml) {
    // The counter gives each call within one test its own directory, p1, p2 and so on, so the
    // cases of a loop never share a project.
    const std::string root = FDir / ("p" + std::to_string(++FCount));
    std::filesystem::create_directories(root);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
    // void; create runs before the write so the structure.xml it made is replaced.
    const TRun created = Vintrel({"create", root});
    EXPECT_EQ(created.ExitCode, 0) << created.Err;
    test::WriteBytes(root + "/.code/structure.xml", xml);
    return root;
  }
  test::TAppTestDir FDir;
  int FCount = 0;
};

TEST_F(CmdStructureTest, DefinitionsTheTreeCannotHoldAreErrorsThatStopTheValidation) {
  std::string chain, path = "/root";
  // Ids 2 to 100,000 each hang under the one before, so the chain is 100,000 levels deep counting
  // root; path names the 100th level, /root/d2/.../d100, where the cut falls, and 100,000 less the
  // 100 printed gives the 99,900 of the message.
  for (int id = 2; id <= 100000; ++id) chain += Node(id, id - 1, "dir", "d" + std::to_string(id));
  for (int id = 2; id <= 100; ++id) path += "/d" + std::to_string(id);
  struct TCase {
    const char* What;
    std::string Xml;
    std::size_t TreeLines;  // definitions printed
    std::string Error;
  } cases[] = {
      {"a chain of 100,000", Structure(chain), 100,
       path + ": Definitions nest at most 100 levels deep: the 99900 definitions below this one are left out"},
      {"parent links that loop", Structure(Node(2, 1, "dir", "src") + Node(3, 4, "dir", "a") + Node(4, 3, "dir", "b")),
       2, "/root: 2 definitions never reach the root: the parent links loop (ids 3, 4); left out"},
      {"a template that does not parse", Structure(Node(2, 1, "file", "[name.php")), 2,
       "/root/[name.php: Vorige [ is nog niet gesloten (the [ before is not closed yet)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const std::string root = Project(c.Xml);
    TRun run = Vintrel({"structure", root});
    EXPECT_EQ(run.ExitCode, 1) << run.Err;
    const std::vector<std::string> lines = Lines(run.Out);
    // Output is the printed tree lines, an "Errors:" header and exactly one error line; ASSERT
    // ends the case before the indexing below could go out of range.
    ASSERT_EQ(lines.size(), c.TreeLines + 2);
    EXPECT_EQ(lines[c.TreeLines], "Errors:");
    EXPECT_EQ(lines.back(), "  " + c.Error);
    // validate refuses with exit 2, nothing on stdout and the same error line on stderr.
    run = Vintrel({"validate", root});
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err,
              "vintrel validate: Can't execute validation: the node config contains errors\n  " + c.Error + "\n");
  }
}

TEST_F(CmdStructureTest, TheExampleStopsAtItsLimitAndSaysSo) {
  // Ten nested directories, each named by a parameter of three values: 88,573 records.
  std::string nodes, params;
  for (int level = 0; level < 10; ++level) {
    const std::string param = "level" + std::to_string(level);
    // Ids 2 to 11 form a chain under root, each named by its own parameter, so each level
    // multiplies the records by three.
    nodes += Node(level + 2, level + 1, "dir", "[" + param + "]");
    params += Param(param, param + "a\r\n" + param + "b\r\n" + param + "c");
  }
  const TRun run = Vintrel({"structure", Project(Structure(nodes, params)), "--example"});
  EXPECT_EQ(run.ExitCode, 0);
  // Exit stays 0 and exactly 10,000 lines are printed; only stderr tells that the rest was cut
  // off.
  EXPECT_EQ(Lines(run.Out).size(), 10000u);
  EXPECT_EQ(Lines(run.Out).front(), "dir root");
  EXPECT_EQ(run.Err,
            "vintrel structure: The example stops at 10000 records: the definitions describe more than that\n");
}

}  // namespace
}  // namespace vintrel
