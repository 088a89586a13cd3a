/*
 * Checks TAppProject, which works on a project root set through FDir whose `.code` storage
 * directory holds project.xml and a rule file. The name, storage directory and database name are
 * all derived from FDir, so every test sets it before calling anything. SaveProject writes
 * project.xml with CRLF lines and escaped values; LoadProject and Load read it back, trim the
 * values, report a damaged file as an error, and write a fresh database name when the file lacks
 * one. Each test works in its own TAppTestDir, so no case sees files from another.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "AppTestDir.h"
#include "app/AppProjects.h"

namespace vintrel {
namespace {

using test::ReadBytes;
using test::TAppTestDir;
using test::WriteBytes;

// The shape every made database name must have: "vnt-", ten lowercase hex digits in the form
// CreateId returns, a dash, and a captured tail holding the filtered project name, which may be
// empty.
const std::regex kDataBaseNamePattern("vnt-[0-9a-f]{10}-([a-z0-9_-]*)");

// A project root `name` inside the test directory, with its storage directory.
std::string MakeRoot(const TAppTestDir& dir, const std::string& name) {
  // TAppTestDir::operator/ joins with "/" and returns a plain string; create_directories also
  // makes the root and does not fail if it already exists.
  const std::string root = dir / name;
  // The `.code` subdirectory is what IsProjectDir looks for, so the returned root counts as a
  // project.
  std::filesystem::create_directories(root + "/.code");
  return root;
}

TEST(AppProject, NameAndStorageDir) {
  struct TCase {
    const char* Dir;
    const char* Name;
  };
  // The name is the part after the last '/' or '\\', so Windows paths split the same on any host.
  // A trailing separator gives an empty name. In every case here the storage directory is Dir +
  // "/.code", so "" gives "/.code".
  const TCase cases[] = {
      {"/home/u/My Shop 2.0", "My Shop 2.0"},
      {"C:\\work\\Shop", "Shop"},
      {"/home/u/mixed\\sep", "sep"},
      {"/home/u/shop/", ""},
      {"C:\\work\\", ""},
      {"shop", "shop"},
      {"", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Dir);
    TAppProject project;
    project.FDir = c.Dir;
    EXPECT_EQ(project.GetName(), c.Name);
    EXPECT_EQ(project.GetStorageDir(), std::string(c.Dir) + "/.code");
  }
}

TEST(AppProject, IsProjectDirNeedsTheStorageDirectory) {
  TAppTestDir dir;
  std::filesystem::create_directories(dir / "with/.code");
  std::filesystem::create_directories(dir / "without/src");
  std::filesystem::create_directories(dir / "asfile");
  // A regular file named `.code` does not make a project; only a directory does.
  WriteBytes(dir / "asfile/.code", "not a directory");
  EXPECT_TRUE(TAppProject::IsProjectDir(dir / "with"));
  EXPECT_FALSE(TAppProject::IsProjectDir(dir / "without"));
  EXPECT_FALSE(TAppProject::IsProjectDir(dir / "asfile"));
  EXPECT_FALSE(TAppProject::IsProjectDir(dir / "missing"));
}

TEST(AppProject, CreateDataBaseNameFiltersAndCutsTheProjectName) {
  struct TCase {
    const char* Dir;
    const char* Filtered;
  };
  // Worked: "My Shop 2.0" loses its blanks and its dot and is lowered to "myshop20". Bytes beyond
  // ASCII and punctuation are dropped completely. The 36-character name keeps only its first 20
  // filtered characters, so "_-ABCDEFGH" is cut off. A trailing slash leaves an empty tail.
  const TCase cases[] = {
      {"/home/u/My Shop 2.0", "myshop20"},
      {"/home/u/\xE4\xF6\xFC \xA4!.()", ""},
      {"/home/u/abcdefghij0123456789_-ABCDEFGH", "abcdefghij0123456789"},
      {"/home/u/Under_Score-Dash", "under_score-dash"},
      {"/home/u/shop/", ""},
      {"C:\\Projects\\WebShop", "webshop"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Dir);
    TAppProject project;
    project.FDir = c.Dir;
    const std::string name = project.CreateDataBaseName();
    std::smatch match;
    ASSERT_TRUE(std::regex_match(name, match, kDataBaseNamePattern)) << name;
    EXPECT_EQ(match[1].str(), c.Filtered);
    // 35 = 4 for "vnt-" + 10 for the id + 1 for the dash + at most 20 filtered characters.
    EXPECT_LE(name.size(), 35u);
  }
}

TEST(AppProject, CreateIdAndGuidText) {
  // Braces around uppercase hex, with the version digit 4 and the variant digit one of 8, 9, A or
  // B: the layout of a random version-4 UUID.
  const std::regex guid("\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}");
  const std::regex id("[0-9a-f]{10}");
  std::set<std::string> ids;
  std::set<std::string> guids;
  for (int i = 0; i < 200; ++i) {
    const std::string g = TAppProject::CreateGuidText();
    EXPECT_TRUE(std::regex_match(g, guid)) << g;
    guids.insert(g);
    const std::string d = TAppProject::CreateId();
    EXPECT_TRUE(std::regex_match(d, id)) << d;
    ids.insert(d);
  }
  // 200 distinct values in each set show that neither generator repeats within a short run.
  EXPECT_EQ(guids.size(), 200u);
  EXPECT_EQ(ids.size(), 200u);
}

TEST(AppProject, SaveProjectWritesTheExactText) {
  TAppTestDir dir;
  TAppProject project;
  project.FDir = dir / "shop";
  std::filesystem::create_directories(project.FDir);
  project.FDataBaseName = "vnt-0123456789-shop";
  // The options dialog stores one vendor directory per CRLF-separated line; the '<' and '>' here
  // check that escaping happens inside multi-line values.
  project.VendorDirs = "/vendor\r\n/lib<old>\r\n";
  project.PhpExtensions = "inc";
  project.DocExtensions = "";
  ASSERT_EQ(project.SaveProject(), "");  // creates the storage directory
  // Fixes the exact bytes: CRLF after every line, a two-space indent, a multi-line value written
  // with its own CRLFs inside the element, '<' and '>' written as entities, and an empty value
  // written as an opening tag followed directly by its closing tag.
  EXPECT_EQ(ReadBytes(dir / "shop/.code/project.xml"),
            "<project>\r\n"
            "  <database_name>vnt-0123456789-shop</database_name>\r\n"
            "  <vendor_dirs>/vendor\r\n"
            "/lib&lt;old&gt;\r\n"
            "</vendor_dirs>\r\n"
            "  <php_file_extensions>inc</php_file_extensions>\r\n"
            "  <doc_file_extensions></doc_file_extensions>\r\n"
            "</project>\r\n");
}

TEST(AppProject, SaveAndLoadRoundTrip) {
  struct TCase {
    const char* Name;
    std::string VendorDirs;
    std::string PhpExtensions;
    std::string DocExtensions;
    // Read back: the contents are trimmed.
    std::string ReadVendorDirs;
    std::string ReadPhpExtensions;
    std::string ReadDocExtensions;
  };
  // Values are trimmed at both ends on read, and the control byte \x01 counts as trimmable; inner
  // CRLFs stay. Text that looks like tags survives because it is escaped on write, and 8-bit bytes
  // pass through unchanged.
  const TCase cases[] = {
      {"empty", "", "", "", "", "", ""},
      {"as the options dialog writes", "/vendor\r\n/lib/ext\r\n", "inc\r\nphtml", "md\r\ntxt\r\nrst",
       "/vendor\r\n/lib/ext", "inc\r\nphtml", "md\r\ntxt\r\nrst"},
      {"angle brackets", "/a<b>\r\n/<x", "<php>", ">md", "/a<b>\r\n/<x", "<php>", ">md"},
      {"closing tag text", "</vendor_dirs></project>", "</doc_file_extensions>", "<project>",
       "</vendor_dirs></project>", "</doc_file_extensions>", "<project>"},
      {"surrounding blanks", "  /vendor \t", " inc", "md\x01", "/vendor", "inc", "md"},
      {"8-bit bytes", "/v\xE9ndor", "ph\xFF", "\xE4", "/v\xE9ndor", "ph\xFF", "\xE4"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TAppTestDir dir;
    TAppProject written;
    written.FDir = MakeRoot(dir, "p");
    written.FDataBaseName = "vnt-aaaaaaaaaa-p";
    written.VendorDirs = c.VendorDirs;
    written.PhpExtensions = c.PhpExtensions;
    written.DocExtensions = c.DocExtensions;
    ASSERT_EQ(written.SaveProject(), "");

    TAppProject read;
    read.FDir = written.FDir;
    // The "stale" values show that LoadProject overwrites each field, even with an empty value.
    read.VendorDirs = read.PhpExtensions = read.DocExtensions = "stale";
    // Starts UseVendorSubdir at the opposite of the expected value, so the check below proves
    // LoadProject sets it from whether VendorDirs is non-empty.
    read.UseVendorSubdir = c.ReadVendorDirs.empty();
    EXPECT_EQ(read.LoadProject(), "");
    EXPECT_EQ(read.FDataBaseName, "vnt-aaaaaaaaaa-p");
    EXPECT_EQ(read.VendorDirs, c.ReadVendorDirs);
    EXPECT_EQ(read.UseVendorSubdir, !c.ReadVendorDirs.empty());
    EXPECT_EQ(read.PhpExtensions, c.ReadPhpExtensions);
    EXPECT_EQ(read.DocExtensions, c.ReadDocExtensions);
  }
}

TEST(AppProject, LoadProjectReadsHandWrittenFiles) {
  struct TCase {
    const char* Name;
    std::string Text;
    std::string DataBaseName;
    std::string VendorDirs;
    std::string PhpExtensions;
  };
  // Element names match in any case, LF line ends are accepted, an XML declaration and unknown
  // elements are skipped, and elements may come in any order. Values are trimmed (" vnt-1-x "
  // gives "vnt-1-x") and unescaped; an absent element reads as empty.
  const TCase cases[] = {
      {"LF line ends and other case",
       "<Project>\n<DATABASE_NAME> vnt-1-x </DATABASE_NAME>\n<Vendor_Dirs>/v</Vendor_Dirs>\n</Project>\n", "vnt-1-x",
       "/v", ""},
      {"elements in another order, extra elements",
       "<?xml version=\"1.0\"?>\r\n<project>\r\n  <note>x</note>\r\n  "
       "<php_file_extensions>inc</php_file_extensions>\r\n"
       "  <database_name>vnt-2-y</database_name>\r\n</project>\r\n",
       "vnt-2-y", "", "inc"},
      {"database name with escapes is unescaped", "<project><database_name>vnt-4&lt;</database_name></project>",
       "vnt-4<", "", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TAppTestDir dir;
    TAppProject project;
    project.FDir = MakeRoot(dir, "p");
    WriteBytes(project.GetProjectFileName(), c.Text);
    EXPECT_EQ(project.LoadProject(), "");
    EXPECT_EQ(project.FDataBaseName, c.DataBaseName);
    EXPECT_EQ(project.VendorDirs, c.VendorDirs);
    EXPECT_EQ(project.PhpExtensions, c.PhpExtensions);
    EXPECT_EQ(project.DocExtensions, "");
    // Nothing rewritten when the file names a database.
    EXPECT_EQ(ReadBytes(project.GetProjectFileName()), c.Text);
  }
}

// The option to analyse PHP mixed with HTML: written only when on, so that the file of a
// project without it stays as it was; read back as written.
TEST(AppProject, MixedHtmlOptionRoundTrip) {
  for (const bool on : {false, true}) {
    SCOPED_TRACE(on);
    TAppTestDir dir;
    TAppProject written;
    written.FDir = MakeRoot(dir, "p");
    written.AnalyseMixedHtml = on;
    ASSERT_EQ(written.SaveProject(), "");
    EXPECT_EQ(ReadBytes(written.GetProjectFileName()).find("<analyse_mixed_html>1</analyse_mixed_html>\r\n") !=
                  std::string::npos,
              on);
    TAppProject read;
    read.FDir = written.FDir;
    read.AnalyseMixedHtml = !on;
    EXPECT_EQ(read.LoadProject(), "");
    EXPECT_EQ(read.AnalyseMixedHtml, on);
  }
}

// A damaged project file or rule file is an error that names the file and what is wrong, never
// a silent default; the file is left as it is.
TEST(AppProject, DamagedProjectFilesAreErrors) {
  struct TCase {
    const char* Name;
    std::string Text;
    std::string Error;
  };
  const TCase cases[] = {
      {"empty", "", "the file is empty"},
      {"cut short", "<project>\r\n  <database_name>vnt-1-x</database_name>\r\n  <vendor_dirs>",
       "line 3: the text ends inside <vendor_dirs>"},
      {"mismatched tags", "<project><database_name>x</vendor_dirs></project>",
       "line 1: </vendor_dirs> closes <database_name>"},
      {"not XML", "database_name = x\n", "line 1: text outside the element"},
      {"two elements", "<project></project><project></project>", "line 1: a second element <project> after the first"},
      {"another element", "<config></config>", "no <project> element"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TAppTestDir dir;
    TAppProject project;
    project.FDir = MakeRoot(dir, "p");
    WriteBytes(project.GetProjectFileName(), c.Text);
    // Project file errors have the form "The project file <path> can't be read: <detail>".
    EXPECT_EQ(project.LoadProject(), "The project file " + project.GetProjectFileName() + " can't be read: " + c.Error);
    EXPECT_EQ(ReadBytes(project.GetProjectFileName()), c.Text) << "left as it is";
    // The same text as the rule file.
    WriteBytes(project.GetValidationConfigFileName(), c.Text);
    std::string error;
    project.LoadValidationConfig(error);
    // The rule file's root element is <config> rather than <project>, so "another element" is a
    // valid rule file; every other text fails there with the same detail.
    const std::string ruleError = std::string(c.Name) == "another element" ? "no <config> element" : c.Error;
    if (std::string(c.Name) == "another element") {
      EXPECT_EQ(error, "") << "a <config> element is a rule file";
    } else {
      EXPECT_EQ(error, "The rule file " + project.GetValidationConfigFileName() + " can't be read: " + ruleError);
    }
  }
}

TEST(AppProject, LoadingAFileWithoutDatabaseNameWritesANewName) {
  // Three files without a usable name: an empty element, one holding only blanks and a CRLF (empty
  // after trimming), and no element at all.
  const std::string texts[] = {
      "<project>\r\n  <database_name></database_name>\r\n  <vendor_dirs>/vendor</vendor_dirs>\r\n"
      "  <php_file_extensions>inc</php_file_extensions>\r\n  "
      "<doc_file_extensions>md</doc_file_extensions>\r\n</project>\r\n",
      "<project>\r\n  <database_name>  \r\n </database_name>\r\n  <vendor_dirs>/vendor</vendor_dirs>\r\n"
      "  <php_file_extensions>inc</php_file_extensions>\r\n  "
      "<doc_file_extensions>md</doc_file_extensions>\r\n</project>\r\n",
      "<project><vendor_dirs>/vendor</vendor_dirs><php_file_extensions>inc</php_file_extensions>"
      "<doc_file_extensions>md</doc_file_extensions></project>",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    TAppTestDir dir;
    TAppProject project;
    project.FDir = MakeRoot(dir, "Web Shop");
    WriteBytes(project.GetProjectFileName(), text);
    int fired = 0;
    // Counts change notifications; making a new name must fire exactly one.
    project.FOnChangedEvent = [&] { ++fired; };
    EXPECT_EQ(project.LoadProject(), "");
    EXPECT_EQ(fired, 1);
    std::smatch match;
    ASSERT_TRUE(std::regex_match(project.FDataBaseName, match, kDataBaseNamePattern)) << project.FDataBaseName;
    // The root "Web Shop" is filtered to "webshop" for the name's tail.
    EXPECT_EQ(match[1].str(), "webshop");
    // The file is rewritten with the new name; the next check shows the other values are kept in
    // it.
    EXPECT_EQ(ReadBytes(project.GetProjectFileName()), project.GetProjectXml());
    EXPECT_NE(project.GetProjectXml().find("<vendor_dirs>/vendor</vendor_dirs>"), std::string::npos);

    // The name stays from now on.
    TAppProject again;
    again.FDir = project.FDir;
    // A second load finds the saved name and must not make another one.
    again.LoadProject();
    EXPECT_EQ(again.FDataBaseName, project.FDataBaseName);
  }
}

TEST(AppProject, OpeningAProjectWithoutProjectXmlClearsTheEarlierOne) {
  TAppTestDir dir;
  TAppProject project;
  int fired = 0;
  project.FOnChangedEvent = [&] { ++fired; };
  project.FDir = MakeRoot(dir, "first");
  project.FDataBaseName = "vnt-1111111111-first";
  project.VendorDirs = "/vendor";
  project.PhpExtensions = "inc";
  project.DocExtensions = "md";
  ASSERT_EQ(project.SaveProject(), "");
  // UseVendorSubdir comes out true because the saved VendorDirs is non-empty.
  ASSERT_EQ(project.Load(), "");
  EXPECT_TRUE(project.UseVendorSubdir);
  EXPECT_EQ(fired, 1);

  project.FDir = MakeRoot(dir, "second");
  EXPECT_EQ(project.Load(), "");
  EXPECT_EQ(fired, 2);
  EXPECT_EQ(project.FDataBaseName, "");
  EXPECT_EQ(project.VendorDirs, "");
  EXPECT_FALSE(project.UseVendorSubdir);
  EXPECT_EQ(project.PhpExtensions, "");
  EXPECT_EQ(project.DocExtensions, "");
  EXPECT_FALSE(std::filesystem::exists(project.GetProjectFileName()));
}

TEST(AppProject, GetDataBaseNameReplacesNamesThisProgramDoesNotMake) {
  struct TCase {
    std::string Stored;
    bool Kept;
  };
  // Only names that start with lowercase "vnt-" and hold none of the characters rejected below are
  // kept; uppercase letters, a leading blank, ';', '`', '/' and '.' each cause replacement. 64
  // characters is the longest kept name (15 + 49); 65 is replaced. A replacement takes its tail
  // from the root "Shop", giving "shop".
  const TCase cases[] = {
      {"vnt-0123456789-shop", true},
      {"vnt-0123456789-", true},
      {"vnt-", true},
      {"", false},
      {"shop", false},
      {"VNT-0123456789-shop", false},
      {" vnt-0123456789-shop", false},
      {"vnt-0123456789-Shop", false},
      {"vnt-x`; DROP DATABASE mysql; --", false},
      {"vnt-0123456789-shop/../x", false},
      {"vnt-0123456789-" + std::string(49, 'a'), true},   // 64 characters
      {"vnt-0123456789-" + std::string(50, 'a'), false},  // 65 characters
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Stored);
    TAppTestDir dir;
    TAppProject project;
    project.FDir = MakeRoot(dir, "Shop");
    project.FDataBaseName = c.Stored;
    const std::string name = project.GetDataBaseName();
    // GetDataBaseName stores its result in FDataBaseName, whether it kept or replaced the name.
    EXPECT_EQ(project.FDataBaseName, name);
    if (c.Kept) {
      EXPECT_EQ(name, c.Stored);
    } else {
      std::smatch match;
      ASSERT_TRUE(std::regex_match(name, match, kDataBaseNamePattern)) << name;
      EXPECT_EQ(match[1].str(), "shop");
    }
    EXPECT_EQ(project.GetDataBaseName(), name);                           // made once
    EXPECT_FALSE(std::filesystem::exists(project.GetProjectFileName()));  // memory only
  }
}

TEST(AppProject, SaveProjectMakesANameAndReportsWriteErrors) {
  TAppTestDir dir;
  TAppProject project;

  // The root's parent does not exist. SaveProject still makes a name first, then fails without
  // creating the root.
  project.FDir = dir / "missing/root";
  EXPECT_EQ(project.SaveProject(), "Error saving file: directory not found.");
  EXPECT_TRUE(std::regex_match(project.FDataBaseName, kDataBaseNamePattern));
  EXPECT_FALSE(std::filesystem::exists(project.FDir));

  project.FDir = MakeRoot(dir, "busy");
  project.FDataBaseName = "vnt-0000000000-busy";
  const std::string original = "<project>\r\n  <database_name>vnt-9999999999-busy</database_name>\r\n</project>\r\n";
  WriteBytes(project.GetProjectFileName(), original);
  const int fd = open(project.GetProjectFileName().c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // An exclusive flock on a separate descriptor makes SaveProject report the file as in use, and
  // the original bytes are left unchanged.
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  EXPECT_EQ(project.SaveProject(), "Error saving file: file is used by another application");
  close(fd);
  EXPECT_EQ(ReadBytes(project.GetProjectFileName()), original);
  // Once close has released the lock, the same call succeeds and writes the current XML.
  EXPECT_EQ(project.SaveProject(), "");
  EXPECT_EQ(ReadBytes(project.GetProjectFileName()), project.GetProjectXml());
}

TEST(AppProject, ContentValueEscaping) {
  struct TCase {
    const char* Value;
    const char* Written;
  };
  // Only '<' and '>' are escaped. '&' and existing entities pass through unchanged in both
  // directions, so "&amp;" stays literal text.
  const TCase cases[] = {
      {"", ""},
      {"plain", "plain"},
      {"a<b>c", "a&lt;b&gt;c"},
      {"<<>>", "&lt;&lt;&gt;&gt;"},
      {"&amp; & &quot;", "&amp; & &quot;"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Value);
    EXPECT_EQ(TAppProject::SetContentValue(c.Value), c.Written);
    EXPECT_EQ(TAppProject::GetContentValue(c.Written), c.Value);
  }
  // Only the exact lowercase "&lt;" and "&gt;" are decoded; forms without the semicolon or in
  // uppercase stay as they are.
  EXPECT_EQ(TAppProject::GetContentValue("&lt &LT; &gt;&gt"), "&lt &LT; >&gt");
}

TEST(AppProject, BooleanNotation) {
  EXPECT_EQ(TAppProject::BooleanToString(true), "1");
  EXPECT_EQ(TAppProject::BooleanToString(false), "0");
  struct TCase {
    const char* Text;
    bool Value;
  };
  // True only for "1" or "true" in any case, matched exactly; surrounding blanks, "yes", other
  // digits and "11" all read as false.
  const TCase cases[] = {{"1", true},   {"true", true},   {"TRUE", true}, {"tRuE", true},
                         {"0", false},  {"", false},      {"yes", false}, {"2", false},
                         {" 1", false}, {"true ", false}, {"11", false},  {"false", false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(TAppProject::StringToBoolean(c.Text), c.Value);
  }
}

}  // namespace
}  // namespace vintrel
