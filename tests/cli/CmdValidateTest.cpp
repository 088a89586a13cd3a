// `vintrel validate` on a private server of the suite's config.ini: refusals, each output
// format, exit codes, bad rule values and snapshots that are not complete.
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include <filesystem>
#include <memory>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "../app/AppTestDir.h"
#include "../app/AppTestServer.h"
#include "CliApp.h"
#include "CliTestSupport.h"

namespace vintrel {
namespace {

namespace fs = std::filesystem;
using test::TAppTestDir;
using testing::HasSubstr;

using test::Lines;
using test::RunVintrel;
using test::TRun;

// Fixture for tests that need a snapshotted project; FDir holds every project a test makes.
class CmdValidateTest : public test::TCliSuite {
 protected:
  /// A project with two findings under the default rules (a close tag, a static method) and
  /// a vendor file with the same faults, snapshotted.
  std::string SnapshotProject() {
    const std::string root = FDir / "shop";
    // The space in "Sub Dir" shows up later as %20 in the SARIF uri.
    fs::create_directories(root + "/src/Sub Dir");
    fs::create_directories(root + "/vendor/lib");
    test::WriteBytes(root + "/src/Sub Dir/Tag.php", "<?php\nclass Tag {}\n?>\n");
    test::WriteBytes(root + "/src/Counter.php",
                     "<?php\nclass Counter\n{\n    public static function make(): int { return 1; }\n}\n");
    // The vendor file repeats both faults, yet no code finding names it, since project.xml lists
    // /vendor under vendor_dirs.
    test::WriteBytes(root + "/vendor/lib/V.php",
                     "<?php\nclass V { public static function f(): int { return 1; } }\n?>");
    // project.xml is rewritten after create, reusing the database name create put in it, and
    // before the snapshot, which then takes the vendor setting.
    EXPECT_EQ(Vintrel({"create", root}).ExitCode, 0);
    test::WriteBytes(root + "/.code/project.xml",
                     "<project>\r\n  <database_name>" + DatabaseNameOf(root) +
                         "</database_name>\r\n  <vendor_dirs>/vendor</vendor_dirs>\r\n</project>\r\n");
    const TRun snapshot = Vintrel({"snapshot", root});
    EXPECT_EQ(snapshot.ExitCode, 0) << snapshot.Err;
    return root;
  }

  // Reads the database name back out of the project.xml that create wrote.
  static std::string DatabaseNameOf(const std::string& root) {
    const std::string xml = test::ReadBytes(root + "/.code/project.xml");
    // 15 is the length of "<database_name>", so start points at the first character of the name.
    const std::size_t start = xml.find("<database_name>") + 15;
    return xml.substr(start, xml.find("</database_name>") - start);
  }

  TAppTestDir FDir;
};

// Plain TEST: each refusal needs only a directory, not a snapshotted project.
TEST(CmdValidateArguments, Refusals) {
  TAppTestDir dir;
  struct TCase {
    const char* Name;
    std::vector<std::string> Args;
    std::string Err;
  };
  // Every malformed command line gets the usage line; only a real directory without .code gets the
  // message naming the snapshot command.
  const TCase cases[] = {
      {"no DIR",
       {"validate"},
       "usage: vintrel validate DIR [--only structure|code] [--format text|json|csv|sarif] [--output FILE]"},
      {"unknown part", {"validate", dir.Path(), "--only", "docs"}, "usage: vintrel validate DIR"},
      {"two DIRs", {"validate", "a", "b"}, "usage: vintrel validate DIR"},
      {"unknown format", {"validate", dir.Path(), "--format", "xml"}, "usage: vintrel validate DIR"},
      {"format without value", {"validate", dir.Path(), "--format"}, "usage: vintrel validate DIR"},
      {"unknown option", {"validate", dir.Path(), "--fast"}, "usage: vintrel validate DIR"},
      {"empty output", {"validate", dir.Path(), "--output="}, "usage: vintrel validate DIR"},
      {"plain directory",
       {"validate", dir.Path()},
       dir.Path() + " is no project (it has no .code directory); take a snapshot with: vintrel snapshot " + dir.Path()},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ExpectRefused(RunVintrel(c.Args), c.Err);
  }
}

TEST_F(CmdValidateTest, ProjectWithoutCompleteSnapshotIsRefused) {
  const std::string root = FDir / "new";
  fs::create_directories(root);
  ASSERT_EQ(Vintrel({"create", root}).ExitCode, 0);
  // A created project has a .code directory but no snapshot yet.
  const std::string message = "No complete snapshot in " + root + ": run vintrel snapshot " + root + " first";
  ExpectRefused(Vintrel({"validate", root}), message);

  const std::string shop = SnapshotProject();
  // A stopped run and a snapshot of another program version are no complete snapshots.
  for (const char* sql :
       {"UPDATE project SET is_completed = 0", "UPDATE project SET is_completed = 1, version = '0.0'"}) {
    SCOPED_TRACE(sql);
    // The second statement sets is_completed back to 1 and changes only the version, so each
    // refusal has a single cause.
    ASSERT_EQ(Vintrel({"query", shop, sql}).ExitCode, 0);
    ExpectRefused(Vintrel({"validate", shop}), "No complete snapshot in " + shop);
  }
}

TEST_F(CmdValidateTest, TextFindingsAndExitCodes) {
  const std::string root = SnapshotProject();
  TRun run = Vintrel({"validate", root});
  // Exit 1 means the run finished and found something.
  EXPECT_EQ(run.ExitCode, 1) << run.Err;
  // Each finding reads path:line:column: message [group/rule], followed by one summary line.
  EXPECT_THAT(Lines(run.Out),
              testing::UnorderedElementsAre(
                  "/src/Sub Dir/Tag.php:3:1: PHP close tag found [file/block_close_tag]",
                  "/src/Counter.php:4:19: Static method not allowed, found make [method/block_static_methods]",
                  "2 findings, 0 ignored, in 2 files"));
  // UnorderedElementsAre ignores order, so this pins the summary to the end.
  EXPECT_EQ(Lines(run.Out).back(), "2 findings, 0 ignored, in 2 files");

  // With both rules switched off nothing is left: exit 0.
  std::string xml =
      "<config>\r\n  <group name=\"file\">\r\n    <rule name=\"block_close_tag\">0</rule>\r\n  </group>\r\n"
      "  <group name=\"method\">\r\n    <rule name=\"block_static_methods\">0</rule>\r\n  </group>\r\n"
      "  <group name=\"no_such_group\">\r\n    <rule name=\"x\">y</rule>\r\n  </group>\r\n</config>\r\n";
  // The unknown group no_such_group causes no refusal, as the exit code 0 below shows.
  test::WriteBytes(root + "/.code/coderules.xml", xml);
  run = Vintrel({"validate", root});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out, "0 findings, 0 ignored, in 0 files\n");

  // A value that is no whole number: exit 2, the file and the text named, no output.
  test::WriteBytes(root + "/.code/coderules.xml",
                   "<config>\r\n  <group name=\"class\">\r\n    <rule name=\"max_method_count\">ten</rule>\r\n"
                   "  </group>\r\n</config>\r\n");
  ExpectRefused(Vintrel({"validate", root}), root + "/.code/coderules.xml: 'ten' is not a valid integer value");
}

TEST_F(CmdValidateTest, JsonCsvAndSarif) {
  const std::string root = SnapshotProject();

  TRun run = Vintrel({"validate", root, "--format", "json"});
  EXPECT_EQ(run.ExitCode, 1) << run.Err;
  const std::vector<std::string> lines = Lines(run.Out);
  // JSON output is one object per line, one line per finding.
  ASSERT_EQ(lines.size(), 2U);
  std::set<std::string> rules;
  for (const std::string& line : lines) {
    const nlohmann::json row = nlohmann::json::parse(line);
    EXPECT_TRUE(row["line_nr"].is_number_integer());
    EXPECT_TRUE(row["char_nr"].is_number_integer());
    EXPECT_TRUE(row["is_ignored"].is_boolean());
    EXPECT_FALSE(row["is_ignored"].get<bool>());
    EXPECT_EQ(row["file_status"], "ok");
    EXPECT_TRUE(row.contains("node_type") && row.contains("dir_name") && row.contains("error_msg"));
    rules.insert(row["group_name"].get<std::string>() + "/" + row["rule_name"].get<std::string>());
    // Only the close tag row is checked field by field; the set below covers which rules occur.
    if (row["rule_name"] == "block_close_tag") {
      EXPECT_EQ(row["file_name"], "/src/Sub Dir/Tag.php");
      EXPECT_EQ(row["line_nr"], 3);
      EXPECT_EQ(row["msg"], "PHP close tag found");
    }
  }
  // Exactly the two default-rule findings, and neither comes from the vendor file.
  EXPECT_EQ(rules, (std::set<std::string>{"file/block_close_tag", "method/block_static_methods"}));

  run = Vintrel({"validate", root, "--format", "csv"});
  EXPECT_EQ(run.ExitCode, 1);
  // rfind from position 0 can only match at the start, so this is a prefix check for the CSV
  // header with its CRLF ending.
  EXPECT_EQ(run.Out.rfind("Group;Rule;Info;Filename;Status;Line;Char\r\n", 0), 0U);
  // The CRLF on both sides makes each expected row match a whole line; fields are split by
  // semicolons and the Info column holds the message.
  EXPECT_THAT(run.Out, HasSubstr("\r\nfile;block_close_tag;PHP close tag found;/src/Sub Dir/Tag.php;ok;3;1\r\n"));
  EXPECT_THAT(
      run.Out,
      HasSubstr("\r\nmethod;block_static_methods;Static method not allowed, found make;/src/Counter.php;ok;4;19\r\n"));

  // A device or a pipe takes the report as it is (a regular file is replaced as a whole).
  run = Vintrel({"validate", root, "--output", "/dev/null"});
  EXPECT_EQ(run.ExitCode, 1) << run.Err;
  // Nothing on stderr: writing the report to the device raised no error.
  EXPECT_EQ(run.Err, "");
  const std::string fifo = FDir / "report.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string fromFifo;
  // The reader starts before validate because opening a FIFO for writing blocks until the other
  // end is open; join then waits for the whole report.
  std::thread reader([&] { fromFifo = test::ReadBytes(fifo); });
  run = Vintrel({"validate", root, "--format", "csv", "--output", fifo});
  reader.join();
  EXPECT_EQ(run.ExitCode, 1) << run.Err;
  EXPECT_EQ(fromFifo.rfind("Group;Rule;Info;Filename;Status;Line;Char\r\n", 0), 0U);

  const std::string sarifFile = FDir / "out.sarif";
  run = Vintrel({"validate", root, "--format", "sarif", "--output", sarifFile});
  EXPECT_EQ(run.ExitCode, 1);
  // With --output the report goes only to the file.
  EXPECT_EQ(run.Out, "");
  const nlohmann::json sarif = nlohmann::json::parse(test::ReadBytes(sarifFile));
  // Checks the SARIF run: a single run, the tool name, the rule descriptions and one result per
  // finding.
  EXPECT_EQ(sarif["version"], "2.1.0");
  ASSERT_EQ(sarif["runs"].size(), 1U);
  const nlohmann::json& sarifRun = sarif["runs"][0];
  EXPECT_EQ(sarifRun["tool"]["driver"]["name"], "vintrel");
  std::map<std::string, std::string> ruleText;
  // Maps each SARIF rule id, written group/rule, to its short description; the map must hold
  // exactly the two rules that have findings.
  for (const auto& rule : sarifRun["tool"]["driver"]["rules"])
    ruleText[rule["id"].get<std::string>()] = rule["shortDescription"]["text"].get<std::string>();
  EXPECT_EQ(ruleText, (std::map<std::string, std::string>{{"file/block_close_tag", "Block PHP close tag - ?>"},
                                                          {"method/block_static_methods", "Block static methods"}}));
  EXPECT_EQ(sarifRun["originalUriBaseIds"]["SRCROOT"]["uri"].get<std::string>().rfind("file:///", 0), 0U);
  ASSERT_EQ(sarifRun["results"].size(), 2U);
  for (const auto& result : sarifRun["results"]) {
    EXPECT_TRUE(ruleText.count(result["ruleId"].get<std::string>()));
    EXPECT_FALSE(result["message"]["text"].get<std::string>().empty());
    const auto& location = result["locations"][0]["physicalLocation"];
    EXPECT_EQ(location["artifactLocation"]["uriBaseId"], "SRCROOT");
    // No result carries suppressions, since nothing is on the ignore list.
    EXPECT_FALSE(result.contains("suppressions"));
    if (result["ruleId"] == "file/block_close_tag") {
      // Results name SRCROOT as their base, so the uri is relative: no leading slash, and the
      // space escaped as %20.
      EXPECT_EQ(location["artifactLocation"]["uri"], "src/Sub%20Dir/Tag.php");
      EXPECT_EQ(location["region"]["startLine"], 3);
      EXPECT_EQ(location["region"]["startColumn"], 1);
    }
  }
}

TEST_F(CmdValidateTest, FilesChangedSinceTheSnapshotAreMarked) {
  const std::string root = SnapshotProject();
  // Only the returned value changes, so the method stays static and its finding stays, while the
  // file no longer matches the snapshot.
  test::WriteBytes(root + "/src/Counter.php",
                   "<?php\nclass Counter\n{\n    public static function make(): int { return 2; }\n}\n");
  const TRun run = Vintrel({"validate", root, "--format", "json"});
  EXPECT_EQ(run.ExitCode, 1);
  // The changed file is warned about on stderr and marked "changed" in its row; the untouched file
  // stays "ok".
  EXPECT_THAT(run.Err, HasSubstr("changed or removed since the snapshot"));
  std::map<std::string, std::string> status;
  for (const std::string& line : Lines(run.Out)) {
    const nlohmann::json row = nlohmann::json::parse(line);
    status[row["file_name"].get<std::string>()] = row["file_status"].get<std::string>();
  }
  EXPECT_EQ(status,
            (std::map<std::string, std::string>{{"/src/Counter.php", "changed"}, {"/src/Sub Dir/Tag.php", "ok"}}));

  // After an update the validation sees the file as it is now: its finding stays (the method
  // is still static), and nothing is "changed" any more.
  const TRun update = Vintrel({"snapshot", root, "--update"});
  ASSERT_EQ(update.ExitCode, 0) << update.Err;
  EXPECT_THAT(update.Out, HasSubstr("Updated: 1 new or changed, 0 deleted"));
  const TRun after = Vintrel({"validate", root, "--format", "json"});
  // After the update no file differs from the snapshot, so the warning is gone and both rows read
  // ok.
  EXPECT_THAT(after.Err, testing::Not(HasSubstr("changed or removed since the snapshot")));
  status.clear();
  for (const std::string& line : Lines(after.Out)) {
    const nlohmann::json row = nlohmann::json::parse(line);
    status[row["file_name"].get<std::string>()] = row["file_status"].get<std::string>();
  }
  EXPECT_EQ(status, (std::map<std::string, std::string>{{"/src/Counter.php", "ok"}, {"/src/Sub Dir/Tag.php", "ok"}}));
}

// A finished run stores its findings with the snapshot (where the window shows them) and adds a
// run record; a refused run stores nothing, and the next finished run replaces them.
TEST_F(CmdValidateTest, AFinishedRunStoresItsFindingsWithTheSnapshot) {
  const std::string root = SnapshotProject();
  // "file rule msg" of JSON Lines rows, sorted.
  auto rowsOf = [](const std::string& jsonLines) {
    std::vector<std::string> rows;
    for (const std::string& line : Lines(jsonLines)) {
      const nlohmann::json row = nlohmann::json::parse(line);
      rows.push_back(row["file_name"].get<std::string>() + " " + row["rule_name"].get<std::string>() + " " +
                     row["msg"].get<std::string>());
    }
    std::sort(rows.begin(), rows.end());
    return rows;
  };
  // Runs SQL through the query command, expecting exit 0, and returns its stdout: one JSON object
  // per row, with values as strings.
  auto query = [&](const std::string& sql) {
    const TRun run = Vintrel({"query", root, sql});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    return run.Out;
  };
  const std::string storedSql = "SELECT file_name, rule_name, msg FROM validation_result";
  // Counts run records: 1 after the first finished run, still 1 after the refused one, then 2.
  const std::string recordsSql = "SELECT COUNT(*) AS n FROM project WHERE project_id = 'validation'";
  // The snapshot alone stores no findings.
  EXPECT_TRUE(rowsOf(query(storedSql)).empty());

  const TRun run = Vintrel({"validate", root, "--format", "json"});
  ASSERT_EQ(run.ExitCode, 1) << run.Err;
  const std::vector<std::string> found = rowsOf(run.Out);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(rowsOf(query(storedSql)), found);
  EXPECT_EQ(query(recordsSql), "{\"n\":\"1\"}\n");

  test::WriteBytes(root + "/.code/coderules.xml",
                   "<config><group name=\"class\"><rule name=\"max_method_count\">ten</rule></group></config>");
  // The refused run, exit 2, leaves both the stored findings and the record count as they were.
  EXPECT_EQ(Vintrel({"validate", root}).ExitCode, 2);
  EXPECT_EQ(rowsOf(query(storedSql)), found);
  EXPECT_EQ(query(recordsSql), "{\"n\":\"1\"}\n");

  // Both rules off: nothing found, and nothing stored.
  test::WriteBytes(root + "/.code/coderules.xml",
                   "<config><group name=\"file\"><rule name=\"block_close_tag\">0</rule></group>"
                   "<group name=\"method\"><rule name=\"block_static_methods\">0</rule></group></config>");
  EXPECT_EQ(Vintrel({"validate", root}).ExitCode, 0);
  // A run that finds nothing empties the stored findings instead of keeping the old ones, and
  // still counts as a finished run.
  EXPECT_TRUE(rowsOf(query(storedSql)).empty());
  EXPECT_EQ(query(recordsSql), "{\"n\":\"2\"}\n");

  // A store that fails changes nothing of the run's output; stderr says why, and no record of
  // the run is left.
  query("DROP TABLE validation_result");
  const TRun unstored = Vintrel({"validate", root});
  EXPECT_EQ(unstored.ExitCode, 0);
  EXPECT_EQ(unstored.Out, "0 findings, 0 ignored, in 0 files\n");
  // Exit code and stdout match the earlier run with both rules off; only stderr reports the failed
  // store.
  EXPECT_THAT(unstored.Err, HasSubstr("validate: the results could not be stored with the snapshot (the stored ones "
                                      "stay): "));
  EXPECT_EQ(query(recordsSql), "{\"n\":\"2\"}\n");
}

// A node structure that the project breaks: findings of the structure part only, their SARIF
// locations, entries of the ignore list, and definitions with errors stopping the run.
TEST_F(CmdValidateTest, StructureFindingsIgnoreListAndDefinitionErrors) {
  const std::string root = SnapshotProject();
  // Node 1 has no type or name yet prints as dir root (required); src holds the file template
  // [name].php and the required Missing.php; the param name takes any word of at least one
  // character.
  const std::string structure =
      "  <structure>\r\n    <nodes>\r\n"
      "    <node id=\"1\" parent_id=\"0\" />\r\n"
      "    <node id=\"2\" parent_id=\"1\" node_type=\"dir\" name=\"src\" />\r\n"
      "    <node id=\"3\" parent_id=\"2\" node_type=\"file\" name=\"[name].php\" />\r\n"
      "    <node id=\"4\" parent_id=\"2\" node_type=\"file\" name=\"Missing.php\" is_required=\"1\" />\r\n"
      "    </nodes>\r\n    <params>\r\n"
      "      <param name=\"name\" description=\"\" min_char_count=\"1\" max_char_count=\"0\" use_values=\"False\">\r\n"
      "        <values>\r\n        </values>\r\n      </param>\r\n"
      "    </params>\r\n  </structure>\r\n";
  test::WriteBytes(root + "/.code/structure.xml", structure);
  TRun run = Vintrel({"validate", root, "--only", "structure"});
  EXPECT_EQ(run.ExitCode, 1) << run.Err;
  EXPECT_EQ(run.Err, "");
  // Structure findings have line and column 0. Sub Dir and vendor have no definition, as src
  // defines only files and root only src; the missing required file is reported at the node path
  // /root/src, not a file path.
  EXPECT_THAT(Lines(run.Out),
              testing::UnorderedElementsAre(
                  "/src/Sub Dir:0:0: Definition of dir 'Sub Dir' not found [structure/node_definition_not_found]",
                  "/vendor:0:0: Definition of dir 'vendor' not found [structure/node_definition_not_found]",
                  "/root/src:0:0: file 'Missing.php' not found [structure/required_node_not_found]",
                  "3 findings, 0 ignored, in 3 files"));

  // SARIF: a directory has its node path as logical location and no file.
  run = Vintrel({"validate", root, "--only", "structure", "--format", "sarif"});
  // Every structure result lacks a physicalLocation; the undefined Sub Dir is found by its logical
  // location.
  const nlohmann::json sarif = nlohmann::json::parse(run.Out);
  int logical = 0;
  for (const auto& result : sarif["runs"][0]["results"]) {
    const auto& location = result["locations"][0];
    EXPECT_FALSE(location.contains("physicalLocation")) << result.dump();
    if (location["logicalLocations"][0]["fullyQualifiedName"] == "/src/Sub Dir") ++logical;
  }
  EXPECT_EQ(logical, 1);

  // An ignore entry sets a finding aside; the list shows it and it can be removed again.
  run = Vintrel({"ignore", root, "/vendor", "structure", "node_definition_not_found"});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out, "Ignored /vendor structure/node_definition_not_found\n");
  // Adding the same entry again is reported, not stored twice.
  EXPECT_EQ(Vintrel({"ignore", root, "/vendor", "structure", "node_definition_not_found"}).Out,
            "Already ignored /vendor structure/node_definition_not_found\n");
  // --list prints path, group and rule separated by tabs.
  EXPECT_EQ(Vintrel({"ignore", root, "--list"}).Out, "/vendor\tstructure\tnode_definition_not_found\n");
  run = Vintrel({"validate", root, "--only", "structure"});
  EXPECT_EQ(run.ExitCode, 1);
  // The vendor finding is counted as ignored and left out of the listing.
  EXPECT_EQ(Lines(run.Out).back(), "2 findings, 1 ignored, in 2 files");
  EXPECT_THAT(run.Out, testing::Not(HasSubstr("/vendor:0:0")));
  EXPECT_EQ(Vintrel({"ignore", root, "--remove", "/vendor", "structure", "node_definition_not_found"}).ExitCode, 0);
  // Removing an entry that is no longer there exits 1.
  EXPECT_EQ(Vintrel({"ignore", root, "--remove", "/vendor", "structure", "node_definition_not_found"}).ExitCode, 1);
  EXPECT_EQ(Vintrel({"ignore", root, "--list"}).Out, "");

  // The code part alone has no structure findings.
  run = Vintrel({"validate", root, "--only", "code"});
  EXPECT_THAT(run.Out, testing::Not(HasSubstr("[structure/")));
  // The code part alone finds the two code faults; the vendor file still adds none.
  EXPECT_EQ(Lines(run.Out).back(), "2 findings, 0 ignored, in 2 files");

  // The structure printed, then definitions with errors: nothing is validated.
  run = Vintrel({"structure", root});
  EXPECT_EQ(run.ExitCode, 0);
  // The printed tree lists Missing.php (id 4) before [name].php (id 3), so it does not keep the
  // file's order; [name] with use_values False shows as any word.
  EXPECT_EQ(run.Out,
            "dir root (required)\n  dir src\n    file Missing.php (required)\n    file [name].php\n"
            "Parameters:\n  [name] any word\n");
  test::WriteBytes(root + "/.code/structure.xml",
                   "<structure><nodes><node id=\"1\" parent_id=\"0\" />"
                   "<node id=\"2\" parent_id=\"1\" node_type=\"file\" name=\"[nope].php\" /></nodes></structure>");
  // An undefined parameter in a template stops validate with exit 2, and structure then exits 1.
  run = Vintrel({"validate", root});
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_EQ(run.Out, "");
  EXPECT_EQ(run.Err,
            "vintrel validate: Can't execute validation: the node config contains errors\n"
            "  /root/[nope].php: Param [nope] is not defined\n");
  EXPECT_EQ(Vintrel({"structure", root}).ExitCode, 1);
  // A structure file cut short is reported with its name; it is not written over.
  test::WriteBytes(root + "/.code/structure.xml", "  <structure>\r\n    <nodes>\r\n");
  run = Vintrel({"validate", root});
  EXPECT_EQ(run.ExitCode, 2);
  // The message gives the line where the text ended and the element still open there.
  EXPECT_THAT(run.Err, HasSubstr("The structure file " + root +
                                 "/.code/structure.xml can't be read: line 2: the text ends inside <nodes>"));
  EXPECT_EQ(test::ReadBytes(root + "/.code/structure.xml"), "  <structure>\r\n    <nodes>\r\n");
}

}  // namespace
}  // namespace vintrel
