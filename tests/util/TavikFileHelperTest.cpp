/*
 * Tests for TTavikFileHelper against real files, in a fresh temporary directory for each fixture
 * test. They cover reading text with every line end turned into CR LF, and writing bytes while
 * respecting links, modes and locks. They also cover lock detection, MD5 of regular files, path
 * and version helpers, and starting programs or finding the program tied to a file type. Programs
 * are exercised through small shell scripts placed first in PATH by TScopedEnv, which record what
 * they received in a file the test polls. Checks that rely on permissions are skipped for the
 * superuser.
 */
#include "util/TavikFileHelper.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "support/ScopedEnv.h"
#include "support/TestFiles.h"

namespace {

using namespace vintrel;
using vintrel::test::ReadBytes;
using vintrel::test::TScopedEnv;
using vintrel::test::WriteBytes;
namespace fs = std::filesystem;

class TavikFileHelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the trailing XXXXXX in place, so pattern holds the created directory's name
    // afterwards; a null result means no directory and fails the setup.
    char pattern[] = "/tmp/vintrel-filehelper-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    FDir = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload keeps TearDown from throwing when the directory is already gone or
    // cannot be fully removed.
    fs::remove_all(FDir, ec);
  }
  std::string PathOf(const std::string& name) const { return FDir + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const { WriteBytes(PathOf(name), bytes); }
  static std::string Read(const std::string& path) { return ReadBytes(path); }
  // Waits until a file written by a started program is complete (it ends with "END\n").
  static std::string WaitForOutput(const std::string& path) {
    // Up to 500 reads 10 ms apart, about five seconds, since the started program runs
    // independently of ExecuteFile's return; an unfinished file yields "timeout", which fails the
    // comparison with a readable value.
    for (int i = 0; i < 500; ++i) {
      const std::string text = Read(path);
      if (text.size() >= 4 && text.compare(text.size() - 4, 4, "END\n") == 0) return text;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "timeout";
  }

  std::string FDir;
};

TEST_F(TavikFileHelperTest, FileToStrEndsEveryLineWithCrLf) {
  struct TCase {
    const char* Name;
    std::string Bytes;
    std::string Expected;
  };
  // CR, LF and CR LF each count as one break, LF followed by CR counts as two, and a missing final
  // break is added; an empty file stays empty rather than gaining a CR LF.
  const TCase cases[] = {
      {"LF", "a\nb\n", "a\r\nb\r\n"},
      {"CR", "a\rb\r", "a\r\nb\r\n"},
      {"CR LF", "a\r\nb\r\n", "a\r\nb\r\n"},
      {"last line without break", "a\r\nb", "a\r\nb\r\n"},
      {"single line without break", "x", "x\r\n"},
      {"empty file", "", ""},
      {"only a break", "\n", "\r\n"},
      {"empty lines kept", "a\n\nb", "a\r\n\r\nb\r\n"},
      {"LF CR is two breaks", "a\n\rb", "a\r\n\r\nb\r\n"},
      {"mixed", "a\rb\nc\r\nd", "a\r\nb\r\nc\r\nd\r\n"},
      {"bytes kept as they are", std::string("\x00\xFF\xE9", 3), std::string("\x00\xFF\xE9\r\n", 5)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Write("f.txt", c.Bytes);
    EXPECT_EQ(TTavikFileHelper::FileToStr(PathOf("f.txt")), c.Expected);
  }
  // A missing file and a directory both read as an empty string, the same as an empty file.
  EXPECT_EQ(TTavikFileHelper::FileToStr(PathOf("missing.txt")), "");
  EXPECT_EQ(TTavikFileHelper::FileToStr(FDir), "");  // a directory is not a file
}

TEST_F(TavikFileHelperTest, StrToFileWritesBytesUnchanged) {
  const std::string text = std::string("line 1\r\nline 2\n\xE9\x00 end", 20);
  EXPECT_EQ(TTavikFileHelper::StrToFile(text, PathOf("out.xml")), "");
  EXPECT_EQ(Read(PathOf("out.xml")), text);
  EXPECT_EQ(TTavikFileHelper::StrToFile("short", PathOf("out.xml")), "");  // replaced, not appended
  EXPECT_EQ(Read(PathOf("out.xml")), "short");
  EXPECT_EQ(TTavikFileHelper::StrToFile("", PathOf("out.xml")), "");
  EXPECT_EQ(Read(PathOf("out.xml")), "");
  // Only out.xml may remain, so any temporary file used for the write must be renamed or removed
  // before StrToFile returns.
  for (const auto& entry : fs::directory_iterator(FDir)) {  // no temporary file is left behind
    EXPECT_EQ(entry.path().filename(), "out.xml");
  }
}

TEST_F(TavikFileHelperTest, StrToFileKeepsModeAndWritesThroughALink) {
  Write("target.txt", "old");
  ASSERT_EQ(chmod(PathOf("target.txt").c_str(), 0640), 0);
  fs::create_symlink(PathOf("target.txt"), PathOf("link.txt"));
  // Writing through link.txt must update target.txt, leave the link a link and keep the target's
  // 0640 mode.
  EXPECT_EQ(TTavikFileHelper::StrToFile("new", PathOf("link.txt")), "");
  EXPECT_TRUE(fs::is_symlink(PathOf("link.txt")));
  EXPECT_EQ(Read(PathOf("target.txt")), "new");
  struct stat st {};
  ASSERT_EQ(stat(PathOf("target.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(TavikFileHelperTest, StrToFileWritesInPlaceWhenTheDirectoryTakesNoNewFiles) {
  if (geteuid() == 0) GTEST_SKIP() << "the superuser creates files in read-only directories";
  fs::create_directory(PathOf("ro"));
  Write("ro/f.txt", "old");
  // Mode 0555 forbids creating entries in ro, so the existing file must be rewritten in place
  // while a new file cannot be made; the chmod back to 0755 lets TearDown remove the directory.
  ASSERT_EQ(chmod(PathOf("ro").c_str(), 0555), 0);
  EXPECT_EQ(TTavikFileHelper::StrToFile("new", PathOf("ro/f.txt")), "");
  EXPECT_EQ(Read(PathOf("ro/f.txt")), "new");
  const std::string error = TTavikFileHelper::StrToFile("x", PathOf("ro/other.txt"));
  EXPECT_EQ(error.rfind("Error saving file: ", 0), 0u) << error;
  chmod(PathOf("ro").c_str(), 0755);
}

TEST_F(TavikFileHelperTest, StrToFileReportsTheExactMessages) {
  // A missing parent directory yields this exact message and creates no directories; an empty path
  // is reported the same way.
  EXPECT_EQ(TTavikFileHelper::StrToFile("x", PathOf("no/such/dir/f.txt")), "Error saving file: directory not found.");
  EXPECT_FALSE(fs::exists(PathOf("no")));
  EXPECT_EQ(TTavikFileHelper::StrToFile("x", ""), "Error saving file: directory not found.");

  Write("busy.txt", "keep");
  const int fd = open(PathOf("busy.txt").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  // An exclusive flock held through another descriptor makes StrToFile refuse with the "used by
  // another application" message and keep the old content; once it is closed, the same call
  // succeeds.
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  EXPECT_EQ(TTavikFileHelper::StrToFile("x", PathOf("busy.txt")),
            "Error saving file: file is used by another application");
  EXPECT_EQ(Read(PathOf("busy.txt")), "keep");
  close(fd);
  EXPECT_EQ(TTavikFileHelper::StrToFile("x", PathOf("busy.txt")), "");

  fs::create_directory(PathOf("adir"));
  // A directory as target fails with the common prefix and is not replaced.
  const std::string error = TTavikFileHelper::StrToFile("x", PathOf("adir"));
  EXPECT_EQ(error.rfind("Error saving file: ", 0), 0u) << error;
  EXPECT_TRUE(fs::is_directory(PathOf("adir")));
}

TEST_F(TavikFileHelperTest, IsFileOpenSeesLocksOfOtherOpenFiles) {
  EXPECT_FALSE(TTavikFileHelper::IsFileOpen(PathOf("missing.txt")));
  EXPECT_FALSE(TTavikFileHelper::IsFileOpen(FDir));
  Write("f.txt", "x");
  EXPECT_FALSE(TTavikFileHelper::IsFileOpen(PathOf("f.txt")));

  {  // a whole-file lock
    // A shared flock is enough for the file to count as open.
    const int fd = open(PathOf("f.txt").c_str(), O_RDONLY);
    ASSERT_EQ(flock(fd, LOCK_SH), 0);
    EXPECT_TRUE(TTavikFileHelper::IsFileOpen(PathOf("f.txt")));
    close(fd);
    EXPECT_FALSE(TTavikFileHelper::IsFileOpen(PathOf("f.txt")));
  }
  {  // a record lock on part of the file
    const int fd = open(PathOf("f.txt").c_str(), O_RDWR);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    // F_OFD_SETLK takes an open-file-description lock on byte 0 only; the helper must see such a
    // partial record lock too, and closing the descriptor releases it.
    ASSERT_EQ(fcntl(fd, F_OFD_SETLK, &lock), 0);
    EXPECT_TRUE(TTavikFileHelper::IsFileOpen(PathOf("f.txt")));
    close(fd);
    EXPECT_FALSE(TTavikFileHelper::IsFileOpen(PathOf("f.txt")));
  }
  if (geteuid() != 0) {  // the superuser opens read-only files for writing too
    // A 0444 file cannot be opened for writing, which IsFileOpen also reports as open, so
    // StrToFile refuses with the same message.
    ASSERT_EQ(chmod(PathOf("f.txt").c_str(), 0444), 0);
    EXPECT_TRUE(TTavikFileHelper::IsFileOpen(PathOf("f.txt")));
    EXPECT_EQ(TTavikFileHelper::StrToFile("x", PathOf("f.txt")),
              "Error saving file: file is used by another application");
  }
}

TEST_F(TavikFileHelperTest, Md5FileIsLowerCaseHex) {
  struct TCase {
    std::string Bytes;
    const char* Md5;
  };
  const TCase cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Bytes);
    Write("f.bin", c.Bytes);
    EXPECT_EQ(TTavikFileHelper::Md5File(PathOf("f.bin")), c.Md5);
  }
  // Missing files, directories and FIFOs give an empty hash; opening a FIFO for reading waits for
  // a writer, so the path must be rejected as not a regular file before any read.
  EXPECT_EQ(TTavikFileHelper::Md5File(PathOf("missing.bin")), "");
  // No regular file: a directory, and a FIFO without a writer, which must not block the hash.
  EXPECT_EQ(TTavikFileHelper::Md5File(FDir), "");
  ASSERT_EQ(mkfifo(PathOf("pipe.php").c_str(), 0600), 0);
  EXPECT_EQ(TTavikFileHelper::Md5File(PathOf("pipe.php")), "");
}

TEST(TavikFileHelper, GetParentDir) {
  struct TCase {
    const char* Path;
    const char* Parent;
  };
  // Slash is the only separator and repeated slashes collapse. A relative path is treated as
  // starting at the root, and a path without a parent, including "" and "/", yields "/".
  const TCase cases[] = {
      {"/src/lib", "/src"},
      {"/src", "/"},
      {"/", "/"},
      {"", "/"},
      {"src/lib/", "/src"},
      {"/src/back\\slash.php", "/src"},  // a backslash is part of a name
      {"\\src\\lib\\x.php", "/"},
      {"/a/b/c.php", "/a/b"},
      {"//a//b//", "/a"},
      {"a", "/"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(TTavikFileHelper::GetParentDir(c.Path), c.Parent);
  }
}

TEST(TavikFileHelper, WorkDirIsTheDirectoryOfThisProgram) {
  const std::string dir = TTavikFileHelper::GetWorkDir();
  ASSERT_FALSE(dir.empty());
  EXPECT_NE(dir.back(), '/');
  // The directory joined with the executable's file name must be the same file as /proc/self/exe,
  // and it carries no trailing slash.
  EXPECT_TRUE(fs::equivalent(dir + "/" + fs::read_symlink("/proc/self/exe").filename().string(), "/proc/self/exe"));
}

TEST(TavikFileHelper, ExeVersionOfThisProgramMatchesTheProjectVersion) {
  std::smatch m;
  const std::string text = ReadBytes(std::string(VINTREL_SOURCE_DIR) + "/CMakeLists.txt");
  // The expected version comes from the project() line of the source tree's CMakeLists.txt,
  // captured as three numbers.
  ASSERT_TRUE(std::regex_search(text, m, std::regex(R"(project\(\s*\w+\s+VERSION\s+(\d+)\.(\d+)\.(\d+))")));
  const std::string version = m[1].str() + "." + m[2].str() + "." + m[3].str();

  // An empty path means this program; each %d takes the next version number, "%%" prints one
  // percent sign and "%s" stays as written.
  EXPECT_EQ(TTavikFileHelper::GetExeVersion("", "%d.%d.%d"), version);
  EXPECT_EQ(TTavikFileHelper::GetExeVersion("", "%d.%d"), m[1].str() + "." + m[2].str());
  EXPECT_EQ(TTavikFileHelper::GetExeVersion("/proc/self/exe", "%d.%d.%d"), version);
  EXPECT_EQ(TTavikFileHelper::GetExeVersion("", "v%d%% %s"), "v" + m[1].str() + "% %s");
  // More %d than version numbers, a program without version data and a missing program all yield
  // an empty string.
  EXPECT_EQ(TTavikFileHelper::GetExeVersion("", "%d.%d.%d.%d.%d"), "");  // a version has four numbers
  EXPECT_EQ(TTavikFileHelper::GetExeVersion("/bin/sh", "%d.%d"), "");
  EXPECT_EQ(TTavikFileHelper::GetExeVersion("/no/such/program", "%d.%d"), "");
}

TEST_F(TavikFileHelperTest, ExecuteFilePassesArgumentsWithoutAShell) {
  // A stand-in opener and program that record their working directory and arguments.
  const std::string out = PathOf("args.txt");
  fs::create_directory(PathOf("bin"));
  for (const char* name : {"xdg-open", "recorder"}) {
    // Each script writes its working directory, then each argument in brackets, then END, so
    // WaitForOutput can tell a finished record and the test can see argument boundaries.
    Write("bin/" + std::string(name),
          "#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; echo END; } > '" + out + "'\n");
    ASSERT_EQ(chmod(PathOf("bin/" + std::string(name)).c_str(), 0755), 0);
  }
  fs::create_directory(PathOf("work dir"));
  TScopedEnv path("PATH", PathOf("bin") + ":/usr/bin:/bin");

  // A document goes to xdg-open as one argument; the semicolon and spaces reach the script
  // unchanged, so no shell parsed them, and the working directory stays the test's own.
  ASSERT_TRUE(TTavikFileHelper::ExecuteFile("/tmp/a file; rm -rf x.csv"));
  EXPECT_EQ(WaitForOutput(out), fs::current_path().string() + "\n[/tmp/a file; rm -rf x.csv]\nEND\n");
  fs::remove(out);

  ASSERT_TRUE(TTavikFileHelper::ExecuteFile("-x", {}, TTavikFileHelper::SW_SHOWNORMAL, PathOf("work dir")));
  // A name starting with '-' is passed as "./-x" so the opener cannot take it as an option, and
  // the script runs in the given working directory.
  EXPECT_EQ(WaitForOutput(out), PathOf("work dir") + "\n[./-x]\nEND\n");  // never read as an option
  fs::remove(out);

  // Program arguments arrive one by one, with $(x) and the quotes left unexpanded.
  ASSERT_TRUE(TTavikFileHelper::ExecuteFile("recorder", {"--line", "12", "/p/$(x) 'q'.php"}, 1, PathOf("work dir")));
  EXPECT_EQ(WaitForOutput(out), PathOf("work dir") + "\n[--line]\n[12]\n[/p/$(x) 'q'.php]\nEND\n");

  // An empty name, a program not in PATH and a missing working directory each make ExecuteFile
  // return false.
  EXPECT_FALSE(TTavikFileHelper::ExecuteFile(""));
  EXPECT_FALSE(TTavikFileHelper::ExecuteFile("no-such-program-here", {"a"}));
  EXPECT_FALSE(TTavikFileHelper::ExecuteFile("recorder", {"a"}, 1, PathOf("missing dir")));
}

TEST_F(TavikFileHelperTest, FindExeFollowsTheDesktopAssociation) {
  fs::create_directories(PathOf("bin"));
  fs::create_directories(PathOf("data/applications"));
  // The script answers a filetype query with text/x-php and a default query for that type with
  // fake-editor.desktop, whose Exec names fakeeditor, found through PATH.
  Write("bin/xdg-mime",
        "#!/bin/sh\n"
        "if [ \"$2\" = filetype ]; then echo 'text/x-php'; exit 0; fi\n"
        "if [ \"$2\" = default ] && [ \"$3\" = text/x-php ]; then echo 'fake-editor.desktop'; fi\n");
  Write("bin/fakeeditor", "#!/bin/sh\n");
  for (const char* name : {"bin/xdg-mime", "bin/fakeeditor"}) ASSERT_EQ(chmod(PathOf(name).c_str(), 0755), 0);
  Write("data/applications/fake-editor.desktop", "[Desktop Entry]\nName=Fake\nExec=fakeeditor --new %F\n");
  Write("code.php", "<?php\n");
  TScopedEnv path("PATH", PathOf("bin") + ":/usr/bin:/bin");
  // XDG_DATA_HOME points the desktop-file lookup at data/applications.
  TScopedEnv data("XDG_DATA_HOME", PathOf("data"));

  EXPECT_EQ(TTavikFileHelper::FindExe(PathOf("code.php")), PathOf("bin/fakeeditor"));
  EXPECT_EQ(TTavikFileHelper::FindExe(PathOf("missing.php")), "");
  // Without the desktop file no program can be resolved, so FindExe returns an empty string.
  fs::remove(PathOf("data/applications/fake-editor.desktop"));
  EXPECT_EQ(TTavikFileHelper::FindExe(PathOf("code.php")), "");
}

TEST(TavikFileHelper, DesktopEntryProgramIsTheFirstWordOfExec) {
  struct TCase {
    const char* Name;
    const char* Entry;
    const char* Program;
  };
  // Only the Exec key of the [Desktop Entry] group counts, and its first word is the program;
  // double quotes keep a path with spaces together, and CR LF line ends are accepted.
  const TCase cases[] = {
      {"plain", "[Desktop Entry]\nExec=code --new-window %F\n", "code"},
      {"quoted path with space", "[Desktop Entry]\r\nExec=\"/opt/my editor/run\" %f\r\n", "/opt/my editor/run"},
      {"TryExec is not Exec", "[Desktop Entry]\nTryExec=probe\nExec=real %U\n", "real"},
      {"other groups ignored", "[Desktop Action new]\nExec=wrong\n[Desktop Entry]\nExec=right\n", "right"},
      {"no Exec", "[Desktop Entry]\nName=x\n", ""},
      {"empty", "", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(TTavikFileHelper::GetDesktopEntryProgram(c.Entry), c.Program);
  }
}

}  // namespace
