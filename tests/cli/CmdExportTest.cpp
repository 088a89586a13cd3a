// `vintrel export` on a private server of the suite's config.ini: refusals, the CSV of a table
// named in each way, quoting, filters (and a refused one), output to a file, snapshots that are
// not complete.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "../app/AppTestDir.h"
#include "CliTestSupport.h"
#include "snapshot/CodeDbData.h"
#include "db/DataBase.h"
#include "util/RecordFilter.h"

namespace vintrel {
namespace {

namespace fs = std::filesystem;
using test::RunVintrel;
using test::TAppTestDir;
using test::TRun;
using testing::HasSubstr;

/// Lines of a CSV text split at CR LF only (a quoted value may hold a lone LF).
std::vector<std::string> CsvLines(const std::string& text) {
  // Splits only at CR LF, so a lone LF stays inside its line. A last piece with no CR LF after it
  // is kept, and text that ends in CR LF gives no empty last line: "a\r\nb\r\n" and "a\r\nb" both
  // give {"a", "b"}, and "" gives no lines.
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Each match takes the text from start up to the CR LF, then the search goes on two bytes past
  // it.
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", start)) {
    lines.push_back(text.substr(start, at - start));
    start = at + 2;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// Suite with its own temporary directory FDir; the projects of each test are made under it.
class CmdExportTest : public test::TCliSuite {
 protected:
  /// A project with two classes, three methods (one in vendor code) and strings that hold a
  /// ";", double quotes and a line break.
  std::string SnapshotProject() {
    // FDir / "shop" yields a path, which is turned into a string so that sub-paths can be built by
    // appending text.
    const std::string root = FDir / "shop";
    fs::create_directories(root + "/src");
    fs::create_directories(root + "/vendor/lib");
    test::WriteBytes(root + "/src/Shop.php",
                     "<?php\nclass Shop\n{\n    public function openShop(): string { return 'a;b \"q\"'; }\n"
                     "    public function close(): string { return \"line\none\"; }\n}\n");
    test::WriteBytes(root + "/vendor/lib/V.php",
                     "<?php\nclass V { public function openVendor(): int { return 1; } }\n");
    // `create` writes .code/project.xml with a database name; the snapshot comes later, once the
    // vendor folder is set.
    EXPECT_EQ(Vintrel({"create", root}).ExitCode, 0);
    const std::string xml = test::ReadBytes(root + "/.code/project.xml");
    // 15 is the length of "<database_name>", so start points at the first character of the name.
    const std::size_t start = xml.find("<database_name>") + 15;
    const std::string databaseName = xml.substr(start, xml.find("</database_name>") - start);
    // The rewritten project.xml keeps only the database name and adds /vendor as a vendor folder,
    // so V::openVendor counts as vendor code.
    test::WriteBytes(root + "/.code/project.xml",
                     "<project>\r\n  <database_name>" + databaseName +
                         "</database_name>\r\n  <vendor_dirs>/vendor</vendor_dirs>\r\n</project>\r\n");
    // Taken after the rewrite, so the vendor setting is part of this snapshot.
    const TRun snapshot = Vintrel({"snapshot", root});
    EXPECT_EQ(snapshot.ExitCode, 0) << snapshot.Err;
    return root;
  }

  TAppTestDir FDir;
};

// Every case runs without a private server fixture and must be refused with the given message; the
// plain-directory case fails because dir has no .code folder.
TEST(CmdExportArguments, Refusals) {
  TAppTestDir dir;
  struct TCase {
    const char* Name;
    std::vector<std::string> Args;
    std::string Err;
  };
  const std::string usage = "usage: vintrel export DIR TABLE [--filter EXPR] [--output FILE]";
  const TCase cases[] = {
      {"nothing", {"export"}, usage},
      {"no table", {"export", dir.Path()}, usage},
      {"three names", {"export", dir.Path(), "method", "class"}, usage},
      {"unknown option", {"export", dir.Path(), "method", "--fast"}, usage},
      {"filter without value", {"export", dir.Path(), "method", "--filter"}, usage},
      {"empty output", {"export", dir.Path(), "method", "--output="}, usage},
      {"unknown table",
       {"export", dir.Path(), "methodz"},
       "unknown table \"methodz\"; the tables are: file, name_space,"},
      {"table without a tab", {"export", dir.Path(), "node"}, "unknown table \"node\""},
      {"plain directory",
       {"export", dir.Path(), "method"},
       dir.Path() + " is no project (it has no .code directory); take a snapshot with: vintrel snapshot " + dir.Path()},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ExpectRefused(RunVintrel(c.Args), c.Err);
  }
}

// Exports the method table and checks the CSV form: ";" as separator, CR LF line ends, a title
// line, then one row per method.
TEST_F(CmdExportTest, TableAsTheBrowsersCsv) {
  const std::string root = SnapshotProject();
  const TRun run = Vintrel({"export", root, "method"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  const std::vector<std::string> lines = CsvLines(run.Out);
  // One title line plus openShop, close and openVendor.
  ASSERT_EQ(lines.size(), 4U);  // titles and three methods; the text ends with CR LF
  EXPECT_EQ(run.Out.substr(run.Out.size() - 2), "\r\n");
  // The grid's columns, hidden ones included, with their labels.
  EXPECT_EQ(lines[0].rfind("Name;Is vendor;Has description;Description;Namespace;Owner type;Owner;Is abstract;", 0),
            0U);
  EXPECT_THAT(lines[0], HasSubstr(";Lines;Tokens;Logic tokens;Factor;Conditions;Complexity;Open brackets;"
                                  "Max nesting depth;If condtions;"));
  // 40 separators means 41 columns, hidden ones included.
  EXPECT_EQ(std::count(lines[0].begin(), lines[0].end(), ';'), 40);
  // openShop is in no namespace, so the Namespace column shows -global-, and its owner is class
  // Shop.
  EXPECT_EQ(lines[1].rfind("openShop;False;False;;-global-;C;Shop;False;", 0), 0U);
  // The vendor method is the third row, with Is vendor set to True.
  EXPECT_EQ(lines[3].rfind("openVendor;True;", 0), 0U);

  // The same table by its tab item or caption in any letter case.
  for (const char* name : {"Method", "METHOD", "methods"}) {
    SCOPED_TRACE(name);
    const TRun same = Vintrel({"export", root, name});
    EXPECT_EQ(same.ExitCode, 0) << same.Err;
    EXPECT_EQ(same.Out, run.Out);
  }

  // Values with ";", quotes and line breaks are quoted; others are as they are.
  const TRun strings = Vintrel({"export", root, "String"});
  ASSERT_EQ(strings.ExitCode, 0) << strings.Err;
  // The value holds ";" and quotes, so it is wrapped in quotes and each inner quote is doubled.
  EXPECT_THAT(strings.Out, HasSubstr("\r\n\"a;b \"\"q\"\"\";False;sqstr;False;7;C;Shop;openShop\r\n"));
  // The line break in the PHP string comes out as CR LF inside the quotes, so this value is found
  // with HasSubstr rather than CsvLines.
  EXPECT_THAT(strings.Out, HasSubstr("\r\n\"line\r\none\";False;dqstr;True;9;C;Shop;close\r\n"));

  const TRun vars = Vintrel({"export", root, "var_usage"});
  EXPECT_EQ(vars.ExitCode, 0) << vars.Err;
  EXPECT_EQ(CsvLines(vars.Out)[0], "Name;Is vendor;Is global;Array dimension");
}

TEST_F(CmdExportTest, FiltersAndOutputFile) {
  const std::string root = SnapshotProject();
  struct TCase {
    const char* Filter;
    std::vector<std::string> Names;  // first field of the rows
  };
  // Names are expected in the row order of the unfiltered export; an empty filter keeps every row,
  // and a filter that matches nothing leaves only the title line.
  const TCase cases[] = {
      {"name like '%open%'", {"openShop", "openVendor"}},
      {"name = 'OPENSHOP'", {"openShop"}},  // letter case ignored as in the browser
      {"is_vendor = true", {"openVendor"}},
      {"is_vendor = '0' and line_count >= 1", {"openShop", "close"}},
      {"name in ('close', 'none') or object_name like '%v%'", {"close", "openVendor"}},
      {"name = 'nothing'", {}},
      {"", {"openShop", "close", "openVendor"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Filter);
    const TRun run = Vintrel({"export", root, "method", "--filter", c.Filter});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    std::vector<std::string> names;
    const std::vector<std::string> lines = CsvLines(run.Out);
    // The name is the text before the first ";", which holds because no method name here needs
    // quoting.
    for (std::size_t i = 1; i < lines.size(); ++i) names.push_back(lines[i].substr(0, lines[i].find(';')));
    EXPECT_EQ(names, c.Names);
  }

  // A refused filter: the parser's message, exit 2, nothing written.
  for (const char* filter : {"nosuch = 1", "name = ", "name like", "line_count = 'many'", "name = 'x' or"}) {
    SCOPED_TRACE(filter);
    TFieldDefs defs;
    {
      TDataBase db;
      TCodeDbData codeData(TCodeDbContext{db, "unused", "1.0"});
      defs = codeData.GetFieldDefs("DataSetMethod");
    }
    const TFilterParseResult parsed = TRecordFilter::TryParse(filter, defs);
    ASSERT_FALSE(parsed.Ok());
    // The "--filter=EXPR" form, while the cases above pass the value as a separate argument.
    const TRun run = Vintrel({"export", root, "method", "--filter=" + std::string(filter)});
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_EQ(run.Err, "vintrel export: " + parsed.Message + "\n");
    EXPECT_EQ(run.Out, "");
  }

  // With --output, stdout stays empty and the file holds the title line plus the two non-vendor
  // methods, three lines in all.
  const std::string file = FDir / "out/methods.csv";
  fs::create_directories(FDir / "out");
  TRun run = Vintrel({"export", root, "Method", "--output", file, "--filter", "is_vendor = false"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out, "");
  EXPECT_EQ(CsvLines(test::ReadBytes(file)).size(), 3U);
  // The parent folders do not exist, so writing fails with exit 1 and a message that names the
  // file.
  run = Vintrel({"export", root, "Method", "--output", FDir / "missing/dir/x.csv"});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_THAT(run.Err, HasSubstr("x.csv"));
}

// Two ways to an incomplete snapshot: a project that was created but never snapshot, and a
// finished snapshot whose is_completed flag is cleared with a query; both are refused with exit 2.
TEST_F(CmdExportTest, IncompleteSnapshotsAreRefused) {
  const std::string root = FDir / "new";
  fs::create_directories(root);
  ASSERT_EQ(Vintrel({"create", root}).ExitCode, 0);
  TRun run = Vintrel({"export", root, "file"});
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_THAT(run.Err, HasSubstr("No complete snapshot in " + root));
  const std::string shop = SnapshotProject();
  ASSERT_EQ(Vintrel({"query", shop, "UPDATE project SET is_completed = 0"}).ExitCode, 0);
  run = Vintrel({"export", shop, "file"});
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_THAT(run.Err, HasSubstr("No complete snapshot in " + shop));
  EXPECT_EQ(run.Out, "");
}

}  // namespace
}  // namespace vintrel
