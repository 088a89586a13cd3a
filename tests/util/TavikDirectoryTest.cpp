/*
 * Tests for TTavikDirectory::GetFiles, which walks a directory tree and returns a TTavikFile for
 * each subdirectory and each file with a wanted extension. Each entry carries its path, its depth
 * below the start, its extension with the dot, a directory flag and LeadsOut. The fixture builds a
 * temporary tree under /tmp with hidden and system directories, mixed-case extensions and a text
 * file, and removes it after each test. The tests cover which entries are listed and in what
 * order, and the OnFileFound callback that sees each entry and may stop the scan. They also cover
 * the forms a start path can take, symlink loops, and the stay-inside mode for links that lead out
 * of the tree.
 */
#include "util/TavikDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

namespace {

using namespace vintrel;
namespace fs = std::filesystem;

// A small project tree:
//   .git/config  .git/objects/a.php  vendor/lib/x.php  src/A.PHP  src/b.php  src/c.inc
//   src/sub/d.php  recycled/e.php  System Volume Information/f.php  top.php  readme.txt
class TavikDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the XXXXXX in place, so the pattern has to be a writable array. The
    // assertion ends SetUp if no directory was made.
    char pattern[] = "/tmp/vintrel-dir-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    FRoot = pattern;
    // .git, recycled and System Volume Information hold php files the scan must skip. A.PHP, c.inc
    // and readme.txt differ from "php" only by letter case or by extension.
    for (const char* file :
         {".git/config", ".git/objects/a.php", "vendor/lib/x.php", "src/A.PHP", "src/b.php", "src/c.inc",
          "src/sub/d.php", "recycled/e.php", "System Volume Information/f.php", "top.php", "readme.txt"}) {
      const fs::path path = fs::path(FRoot) / file;
      fs::create_directories(path.parent_path());
      // The temporary stream writes one byte and closes at the end of the statement.
      std::ofstream(path) << "x";
    }
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing in TearDown.
    fs::remove_all(FRoot, ec);
  }
  // Paths of the entries relative to the root, in list order.
  std::vector<std::string> Relative(const TTavikFiles& files) const {
    std::vector<std::string> names;
    // Drops the root and the slash after it, which works only while every Path starts with FRoot
    // plus "/".
    for (const TTavikFile& f : files) names.push_back(f.Path.substr(FRoot.size() + 1));
    return names;
  }
  static std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  }

  std::string FRoot;
};

TEST_F(TavikDirectoryTest, ListsDirectoriesAndWantedFilesButNoHiddenTrees) {
  TTavikDirectory dir;
  // The directories on the way are listed along with the wanted files. Hidden trees and their php
  // files are left out, and so are A.PHP, c.inc and readme.txt.
  const TTavikFiles files = dir.GetFiles(FRoot, {"php"});
  EXPECT_EQ(Sorted(Relative(files)), (std::vector<std::string>{"src", "src/b.php", "src/sub", "src/sub/d.php",
                                                               "top.php", "vendor", "vendor/lib", "vendor/lib/x.php"}));
  // Level counts from 1 for entries right below the root, so src/sub/d.php is 3. Extension keeps
  // the dot and is empty for directories.
  const std::map<std::string, std::pair<int, std::string>> expected = {
      {"src", {1, ""}},
      {"src/b.php", {2, ".php"}},
      {"src/sub", {2, ""}},
      {"src/sub/d.php", {3, ".php"}},
      {"top.php", {1, ".php"}},
      {"vendor", {1, ""}},
      {"vendor/lib/x.php", {3, ".php"}},
      {"vendor/lib", {2, ""}},
  };
  for (const TTavikFile& f : files) {
    const std::string rel = f.Path.substr(FRoot.size() + 1);
    SCOPED_TRACE(rel);
    EXPECT_EQ(f.Path, FRoot + "/" + rel);
    EXPECT_EQ(f.Level, expected.at(rel).first);
    EXPECT_EQ(f.Extension, expected.at(rel).second);
    // This holds in this tree because every listed file has an extension.
    EXPECT_EQ(f.IsDir, f.Extension.empty());
  }
}

TEST_F(TavikDirectoryTest, ExtensionsMatchExactlyWithOrWithoutDot) {
  struct TCase {
    const char* Name;
    std::vector<std::string> Extensions;
    std::vector<std::string> Files;  // the non-directory entries, sorted
  };
  // Matching is case sensitive, so "php" misses A.PHP and ".PHP" finds only A.PHP. A leading dot
  // is optional, and an empty list takes no file.
  const TCase cases[] = {
      {"letter case counts", {"php"}, {"src/b.php", "src/sub/d.php", "top.php", "vendor/lib/x.php"}},
      {"upper case only", {".PHP"}, {"src/A.PHP"}},
      {"with and without dot", {".inc", "txt"}, {"readme.txt", "src/c.inc"}},
      {"none wanted", {}, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTavikDirectory dir;
    std::vector<std::string> files;
    for (const TTavikFile& f : dir.GetFiles(FRoot, c.Extensions)) {
      // Directories are dropped so that only plain files are compared.
      if (!f.IsDir) files.push_back(f.Path.substr(FRoot.size() + 1));
    }
    EXPECT_EQ(Sorted(files), c.Files);
  }
}

TEST_F(TavikDirectoryTest, DirectoryComesBeforeItsContentsAndSubDirectoriesBeforeFiles) {
  // Adds a second subdirectory and a deeper level so both ordering rules have more pairs to check.
  for (const char* file : {"src/z.php", "src/sub2/y.php", "src/sub/deeper/w.php"}) {
    const fs::path path = fs::path(FRoot) / file;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
  }
  TTavikDirectory dir;
  const std::vector<std::string> names = Relative(dir.GetFiles(FRoot, {"php"}));
  std::map<std::string, size_t> index;
  for (size_t i = 0; i < names.size(); ++i) index[names[i]] = i;
  // Set once a .php file of that parent has been seen. A directory of the same parent listed after
  // that breaks the order.
  std::map<std::string, bool> fileSeenIn;  // parent -> a plain file of it was listed already
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    SCOPED_TRACE(name);
    const size_t slash = name.rfind('/');
    // Top-level entries get an empty parent, which is not checked because the root itself is never
    // listed.
    const std::string parent = slash == std::string::npos ? "" : name.substr(0, slash);
    if (!parent.empty()) {
      ASSERT_TRUE(index.count(parent));
      EXPECT_LT(index[parent], i);
    }
    // A ".php" suffix marks a file, because only php files and directories are listed here.
    const bool isFile = name.size() > 4 && name.compare(name.size() - 4, 4, ".php") == 0;
    if (isFile) {
      fileSeenIn[parent] = true;
    } else {
      EXPECT_FALSE(fileSeenIn[parent]) << "a directory listed after a file of its parent";
    }
  }
}

TEST_F(TavikDirectoryTest, EventSeesEveryEntryAndCanStopTheScan) {
  TTavikDirectory dir;
  std::vector<std::tuple<std::string, bool, bool>> events;
  // The callback gets the full path, whether the entry was taken, a stop flag it may set, and
  // whether the entry is a directory. This one never stops.
  dir.SetOnFileFound([&](const std::string& path, bool found, bool& stop, bool isDir) {
    events.emplace_back(path.substr(FRoot.size() + 1), found, isDir);
  });
  const TTavikFiles files = dir.GetFiles(FRoot, {"php"});
  std::map<std::string, std::pair<bool, bool>> seen;
  for (const auto& [path, found, isDir] : events) seen[path] = {found, isDir};
  // Each path is reported only once.
  EXPECT_EQ(seen.size(), events.size());
  // The eight listed entries plus the three files seen but not taken make eleven events.
  EXPECT_EQ(seen.size(), files.size() + 3);  // plus A.PHP, c.inc and readme.txt, which are not found
  EXPECT_EQ(seen.at("src/A.PHP"), std::make_pair(false, false));
  EXPECT_EQ(seen.at("readme.txt"), std::make_pair(false, false));
  EXPECT_EQ(seen.at("vendor"), std::make_pair(true, true));
  // Skipped trees raise no event at all, not even for the directory itself.
  EXPECT_EQ(seen.count(".git"), 0u);
  EXPECT_EQ(seen.count("recycled"), 0u);
  EXPECT_EQ(seen.count("System Volume Information"), 0u);

  // Stop at the first file found: it is the last entry, and no event follows it.
  events.clear();
  dir.SetOnFileFound([&](const std::string& path, bool found, bool& stop, bool isDir) {
    events.emplace_back(path, found, isDir);
    // Stops at the first wanted file.
    if (found && !isDir) stop = true;
  });
  const TTavikFiles stopped = dir.GetFiles(FRoot, {"php"});
  ASSERT_FALSE(stopped.empty());
  // The file that set stop is still listed last, no event follows it, and Stopped reports the
  // stop.
  EXPECT_FALSE(stopped.back().IsDir);
  EXPECT_LT(stopped.size(), files.size());
  EXPECT_EQ(std::get<0>(events.back()), stopped.back().Path);
  EXPECT_TRUE(dir.Stopped());

  // The next scan starts afresh.
  dir.SetOnFileFound(nullptr);
  EXPECT_EQ(dir.GetFiles(FRoot, {"php"}).size(), files.size());
}

TEST_F(TavikDirectoryTest, StartDirectoryForms) {
  TTavikDirectory dir;
  const size_t all = dir.GetFiles(FRoot, {"php"}).size();
  // A trailing slash yields no doubled slash and the same levels.
  const TTavikFiles withSlash = dir.GetFiles(FRoot + "/", {"php"});
  ASSERT_EQ(withSlash.size(), all);
  for (const TTavikFile& f : withSlash) {
    EXPECT_EQ(f.Path.find("//"), std::string::npos) << f.Path;
    if (f.Path == FRoot + "/top.php") {
      EXPECT_EQ(f.Level, 1);
    }
  }
  EXPECT_TRUE(dir.GetFiles(FRoot + "/.git", {"php"}).empty());  // a hidden start directory is skipped
  // A missing path, a plain file and an empty string each give an empty list.
  EXPECT_TRUE(dir.GetFiles(FRoot + "/missing", {"php"}).empty());
  EXPECT_TRUE(dir.GetFiles(FRoot + "/top.php", {"php"}).empty());
  EXPECT_TRUE(dir.GetFiles("", {"php"}).empty());
  EXPECT_EQ(dir.GetFiles(FRoot + "/src/..", {"php"}).size(), all);  // ".." only names a directory
}

TEST_F(TavikDirectoryTest, LinkedDirectoriesAreNotFollowedIntoLoops) {
  // A link from src back to the root makes a cycle, and the second link gives vendor another path.
  fs::create_directory_symlink(FRoot, FRoot + "/src/loop");
  fs::create_directory_symlink(FRoot + "/vendor", FRoot + "/src/vendor-link");
  TTavikDirectory dir;
  const std::vector<std::string> names = Relative(dir.GetFiles(FRoot, {"php"}));
  // The loop link is listed as an entry, but nothing below it is.
  EXPECT_EQ(std::count(names.begin(), names.end(), "src/loop"), 1);
  for (const std::string& name : names) EXPECT_EQ(name.find("src/loop/"), std::string::npos) << name;
  // vendor is read once: either below its own name or below the link, never twice
  const auto xCount = std::count_if(names.begin(), names.end(), [](const std::string& n) {
    // Counts x.php by whichever path it was reached.
    return n.size() >= 5 && n.substr(n.size() - 5) == "x.php";
  });
  EXPECT_EQ(xCount, 1);
}

// A scan that stays inside lists links whose target lies outside but neither reads nor
// enters them; links inside the tree and dangling links are what they always were.
TEST_F(TavikDirectoryTest, StayInsideListsLinksOutOfTheTreeWithoutFollowingThem) {
  // A second temporary directory outside the tree holds the link targets.
  char pattern[] = "/tmp/vintrel-outside-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string outside = pattern;
  fs::create_directories(outside + "/lib");
  std::ofstream(outside + "/secret.php") << "x";
  std::ofstream(outside + "/lib/y.php") << "x";
  // out.php and outlib point outside, in.php points at a file in the tree, dangling.php points at
  // nothing, and up leads back to src by a relative path.
  fs::create_symlink(outside + "/secret.php", FRoot + "/src/out.php");
  fs::create_directory_symlink(outside + "/lib", FRoot + "/src/outlib");
  fs::create_symlink(FRoot + "/top.php", FRoot + "/src/in.php");
  fs::create_symlink(FRoot + "/missing.php", FRoot + "/src/dangling.php");
  fs::create_symlink("../../src", FRoot + "/src/sub/up");  // inside, relative

  // The same tree is scanned once following every link and once staying inside.
  for (const bool stayInside : {false, true}) {
    SCOPED_TRACE(stayInside ? "stay inside" : "follow every link");
    TTavikDirectory dir;
    dir.SetStayInside(stayInside);
    std::map<std::string, bool> taken;
    dir.SetOnFileFound(
        [&](const std::string& path, bool found, bool&, bool) { taken[path.substr(FRoot.size() + 1)] = found; });
    const TTavikFiles files = dir.GetFiles(FRoot, {"php"});
    std::map<std::string, const TTavikFile*> byName;
    for (const TTavikFile& f : files) byName[f.Path.substr(FRoot.size() + 1)] = &f;
    ASSERT_TRUE(byName.count("src/out.php"));
    ASSERT_TRUE(byName.count("src/outlib"));
    // LeadsOut is set only when staying inside, and the link is listed either way.
    EXPECT_EQ(byName["src/out.php"]->LeadsOut, stayInside);
    EXPECT_EQ(byName["src/outlib"]->LeadsOut, stayInside);
    EXPECT_TRUE(byName["src/outlib"]->IsDir);
    EXPECT_EQ(byName.count("src/outlib/y.php"), stayInside ? 0U : 1U) << "a link out is not entered";
    // So, when staying inside, out.php is listed but is reported to the callback as not taken.
    EXPECT_EQ(taken["src/out.php"], !stayInside) << "nothing outside is to be read";
    for (const char* inside : {"src/in.php", "src/dangling.php", "src/sub/up"}) {
      ASSERT_TRUE(byName.count(inside)) << inside;
      // Links into the tree and dangling links do not count as leading out.
      EXPECT_FALSE(byName[inside]->LeadsOut) << inside;
    }
  }
  std::error_code ec;
  // Removed here because TearDown clears only FRoot.
  fs::remove_all(outside, ec);
}

}  // namespace
