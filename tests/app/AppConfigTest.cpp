/*
 * Checks that TAppConfig's Save writes an INI-style file with [database], [project] and [analysis]
 * sections, holding the password only in TavikEncryption form, and that Load reads it back while
 * keeping in-memory values for keys that are missing or invalid. Every test works in a fresh
 * TAppTestDir and reads or writes raw bytes, so it can check the exact file text, line endings and
 * permission bits. Further tests cover when the change event fires on Load and on Save (including
 * failures), paths that are not regular files, the default location taken from XDG_CONFIG_HOME or
 * HOME, and the list of recent projects.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/ScopedEnv.h"
#include "AppTestDir.h"
#include "app/AppConfig.h"
#include "util/TavikEncryption.h"

namespace vintrel {
namespace {

using test::ReadBytes;
using test::TAppTestDir;
using test::TScopedEnv;
using test::WriteBytes;

// Returns the permission bits plus the setuid, setgid and sticky bits. Because stat follows links,
// a link reports its target. A failed stat gives 0, so a missing path fails any mode expectation.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

// The scrambled form of a password uses default settings and their ConfigKey. Expected file text
// is built from this call rather than from fixed bytes.
std::string Scrambled(const std::string& password) {
  const TTavikEncryptionSettings settings;
  return TavikEncryption::Encrypt(password, settings.ConfigKey, settings);
}

// Compares only the database fields and the last project directory. MaxFileChars and
// RecentProjectDirs have their own tests.
void ExpectSameConfig(const TAppConfig& actual, const TAppConfig& expected) {
  EXPECT_EQ(actual.FDatabase.DbType, expected.FDatabase.DbType);
  EXPECT_EQ(actual.FDatabase.Host, expected.FDatabase.Host);
  EXPECT_EQ(actual.FDatabase.Port, expected.FDatabase.Port);
  EXPECT_EQ(actual.FDatabase.UserName, expected.FDatabase.UserName);
  EXPECT_EQ(actual.FDatabase.Password, expected.FDatabase.Password);
  EXPECT_EQ(actual.FLastOpenedProjectDir, expected.FLastOpenedProjectDir);
}

// A configuration with a value in every field that differs from everything the tests write.
void FillOther(TAppConfig& config) {
  // The brace order is type, host, port, user name, password.
  config.FDatabase = {"Other", "other-host", 1111, "other-user", "other-password"};
  config.FLastOpenedProjectDir = "/other/project";
}

// Each case saves a configuration, then loads it into one prefilled by FillOther. A field that
// Load failed to set would then show the other value instead of matching by chance.
TEST(AppConfig, SaveThenLoadReturnsEveryField) {
  struct TCase {
    const char* Name;
    TAppConfigDatabase Database;
    std::string Dir;
  };
  const TCase cases[] = {
      {"defaults", {}, ""},
      {"plain", {"MySQL", "db.local", 3307, "shop", "secret"}, "/home/u/shop"},
      {"password with spaces", {"MySQL", "h", 1, "u", "my secret pass"}, "/p"},
      {"password with = and ;", {"MySQL", "h", 2, "u", "a=b;c#d[e]"}, "/p"},
      {"password with outer spaces and quotes", {"MySQL", "h", 3, "u", " \"x\" "}, "/p"},
      {"four-byte password", {"MySQL", "h", 4, "u", "abcd"}, "/p"},
      {"8-bit bytes", {"MySQL", "h\xE9", 5, "\xFCser", "p\xE4ss\xFF"}, "/home/u/caf\xE9"},
      {"spaces around values", {" MySQL ", " host ", 6, " user ", " pw "}, "/dir with trailing space "},
      {"quoted values", {"'MySQL'", "\"host\"", 7, "'", "\""}, "\"/quoted\""},
      {"other type, negative port", {"MariaDB", "127.0.0.1", -1, "root", ""}, "relative/dir"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TAppTestDir dir;
    TAppConfig written(dir / "config.ini");
    written.FDatabase = c.Database;
    written.FLastOpenedProjectDir = c.Dir;
    ASSERT_EQ(written.Save(), "");

    TAppConfig read(dir / "config.ini");
    FillOther(read);
    EXPECT_EQ(read.Load(), "");
    ExpectSameConfig(read, written);

    // The password is in the file only in scrambled form.
    const std::string text = ReadBytes(dir / "config.ini");
    // The key must form a whole line between two line breaks, which also holds for an empty
    // password.
    EXPECT_NE(text.find("\npassword=" + Scrambled(c.Database.Password) + "\n"), std::string::npos) << text;
    // Absence of the plain password is checked only above two bytes, since a one- or two-byte
    // password can occur elsewhere in the file text by chance.
    if (c.Database.Password.size() > 2) {
      EXPECT_EQ(text.find(c.Database.Password), std::string::npos);
    }
  }
}

// Save creates the missing parents a and a/b with mode 0700 and the file with 0600. The exact text
// fixes the section order, the defaults MySQL and 3306, and max_file_chars=150000 written though
// it was never set.
TEST(AppConfig, FirstSaveWritesTheLayoutWithPrivateModes) {
  TAppTestDir dir;
  const std::string fileName = dir / "a/b/config.ini";
  TAppConfig config(fileName);
  config.FDatabase.Host = "localhost";
  config.FDatabase.UserName = "me";
  config.FDatabase.Password = "";
  config.FLastOpenedProjectDir = "/srv/shop";
  ASSERT_EQ(config.Save(), "");
  EXPECT_EQ(ReadBytes(fileName),
            "[database]\n"
            "type=MySQL\n"
            "host=localhost\n"
            "port=3306\n"
            "username=me\n"
            "password=\n"
            "\n"
            "[project]\n"
            "dir=/srv/shop\n"
            "\n"
            "[analysis]\n"
            "max_file_chars=150000\n");
  EXPECT_EQ(ModeOf(fileName), 0600u);
  EXPECT_EQ(ModeOf(dir / "a/b"), 0700u);
  EXPECT_EQ(ModeOf(dir / "a"), 0700u);
}

// In an existing file, Save keeps comments, unknown sections and keys, the \r\n line ending and
// the section name [DATABASE] as written. It rewrites Host= as host= in place and appends missing
// keys at the end of their section. The absent [analysis] section is appended after a blank line,
// and the mode goes from 0644 to 0600.
TEST(AppConfig, SaveMakesAnExistingFilePrivateAndKeepsItsOtherContent) {
  TAppTestDir dir;
  const std::string fileName = dir / "config.ini";
  WriteBytes(fileName,
             "; written by hand\r\n"
             "[ui]\r\n"
             "theme=dark\r\n"
             "[DATABASE]\r\n"
             "Host=old-host\r\n"
             "timeout=30\r\n"
             "[project]\r\n"
             "dir=/old\r\n"
             "recent=/a;/b\r\n");
  ASSERT_EQ(chmod(fileName.c_str(), 0644), 0);
  TAppConfig config(fileName);
  config.FDatabase.Host = "new-host";
  config.FDatabase.Password = "pw";
  config.FLastOpenedProjectDir = "/new";
  ASSERT_EQ(config.Save(), "");
  EXPECT_EQ(ReadBytes(fileName),
            "; written by hand\r\n"
            "[ui]\r\n"
            "theme=dark\r\n"
            "[DATABASE]\r\n"
            "host=new-host\r\n"
            "timeout=30\r\n"
            "type=MySQL\r\n"
            "port=3306\r\n"
            "username=\r\n"
            "password=" +
                Scrambled("pw") +
                "\r\n"
                "[project]\r\n"
                "dir=/new\r\n"
                "recent=/a;/b\r\n"
                "\r\n"
                "[analysis]\r\n"
                "max_file_chars=150000\r\n");
  EXPECT_EQ(ModeOf(fileName), 0600u);
}

// Only values from 1 to 100000000 are accepted. A value of 0, a negative, anything above the range
// or text leaves the in-memory 4321 unchanged. The default is 150000, and a saved value loads back
// unchanged.
TEST(AppConfig, MaxFileCharsIsReadInItsRangeAndWrittenBack) {
  struct TCase {
    const char* Text;
    int32_t Expected;
  };
  const TCase cases[] = {
      {"", 4321},  // missing: the value in memory stays
      {"[analysis]\nmax_file_chars=300000\n", 300000},
      {"[analysis]\nmax_file_chars=1\n", 1},
      {"[analysis]\nmax_file_chars=100000000\n", 100000000},
      {"[analysis]\nmax_file_chars=0\n", 4321},
      {"[analysis]\nmax_file_chars=-5\n", 4321},
      {"[analysis]\nmax_file_chars=100000001\n", 4321},
      {"[analysis]\nmax_file_chars=lots\n", 4321},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    TAppTestDir dir;
    WriteBytes(dir / "config.ini", c.Text);
    TAppConfig config(dir / "config.ini");
    config.MaxFileChars = 4321;
    EXPECT_EQ(config.Load(), "");
    EXPECT_EQ(config.MaxFileChars, c.Expected);
  }
  EXPECT_EQ(TAppConfig().MaxFileChars, 150000);
  TAppTestDir dir;
  TAppConfig written(dir / "config.ini");
  written.MaxFileChars = 250000;
  ASSERT_EQ(written.Save(), "");
  TAppConfig read(dir / "config.ini");
  EXPECT_EQ(read.Load(), "");
  EXPECT_EQ(read.MaxFileChars, 250000);
}

// For type, host, port and user name, a missing or invalid key keeps the in-memory value. Password
// and project directory become empty when absent, although FillOther set them. Keys count only in
// their own section. The port is trimmed ("3310"), and a value outside the accepted range such as
// 4294967296 is ignored. A password that is not valid scrambled text loads as empty.
TEST(AppConfig, LoadTakesMissingKeysFromMemoryExceptPasswordAndDir) {
  struct TCase {
    const char* Name;
    std::string Text;
    TAppConfigDatabase Database;
    std::string Dir;
  };
  const TCase cases[] = {
      {"empty file", "", {"Other", "other-host", 1111, "other-user", ""}, ""},
      {"only host", "[database]\nhost=h\n", {"Other", "h", 1111, "other-user", ""}, ""},
      {"port not an integer", "[database]\nport=abc\n", {"Other", "other-host", 1111, "other-user", ""}, ""},
      {"port empty", "[database]\nport=\n", {"Other", "other-host", 1111, "other-user", ""}, ""},
      {"port out of range", "[database]\nport=4294967296\n", {"Other", "other-host", 1111, "other-user", ""}, ""},
      {"port with spaces", "[database]\nport= 3310 \n", {"Other", "other-host", 3310, "other-user", ""}, ""},
      {"keys in the wrong section",
       "[project]\nhost=h\nport=1\n[database]\ndir=/d\n",
       {"Other", "other-host", 1111, "other-user", ""},
       ""},
      {"password not scrambled text", "[database]\npassword=!!\n", {"Other", "other-host", 1111, "other-user", ""}, ""},
      {"all keys",
       "[project]\ndir=/d\n[database]\ntype=T\nhost=H\nport=5\nusername=U\npassword=" + Scrambled("P") + "\n",
       {"T", "H", 5, "U", "P"},
       "/d"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TAppTestDir dir;
    WriteBytes(dir / "config.ini", c.Text);
    TAppConfig config(dir / "config.ini");
    FillOther(config);
    EXPECT_EQ(config.Load(), "");
    TAppConfig expected;
    expected.FDatabase = c.Database;
    expected.FLastOpenedProjectDir = c.Dir;
    ExpectSameConfig(config, expected);
  }
}

// A new configuration starts with MySQL, port 3306 and every other field empty.
TEST(AppConfig, MissingFileChangesNothingAndEventFiresOnEveryLoadAndSave) {
  TAppTestDir dir;
  TAppConfig config(dir / "nowhere/config.ini");
  EXPECT_EQ(config.FDatabase.DbType, "MySQL");
  EXPECT_EQ(config.FDatabase.Host, "");
  EXPECT_EQ(config.FDatabase.Port, 3306);
  EXPECT_EQ(config.FDatabase.UserName, "");
  EXPECT_EQ(config.FDatabase.Password, "");
  EXPECT_EQ(config.FLastOpenedProjectDir, "");

  FillOther(config);
  int fired = 0;
  config.FOnChangedEvent = [&] { ++fired; };
  // A missing file is not an error: Load returns "" and changes nothing, and it creates no
  // directory. The event still fires, once per Load or Save call.
  EXPECT_EQ(config.Load(), "");
  EXPECT_EQ(fired, 1);
  TAppConfig expected;
  FillOther(expected);
  ExpectSameConfig(config, expected);
  EXPECT_FALSE(std::filesystem::exists(dir / "nowhere"));

  EXPECT_EQ(config.Save(), "");
  EXPECT_EQ(fired, 2);
  EXPECT_EQ(config.Load(), "");
  EXPECT_EQ(fired, 3);
}

TEST(AppConfig, FailuresLeaveFileAndValuesAndStillFireTheEvent) {
  TAppTestDir dir;
  const std::string fileName = dir / "config.ini";
  const std::string original = "[database]\nhost=kept\n[project]\ndir=/kept\n";
  WriteBytes(fileName, original);
  TAppConfig config(fileName);
  int fired = 0;
  config.FOnChangedEvent = [&] { ++fired; };

  // A directory name with a line break could otherwise add keys of its own to the file.
  config.FLastOpenedProjectDir = "/tmp/x\n[database]\nhost=evil";
  // Save refuses a directory name with a line break and returns a message, leaving the file byte
  // for byte as it was.
  EXPECT_NE(config.Save(), "");
  EXPECT_EQ(ReadBytes(fileName), original);
  EXPECT_EQ(fired, 1);

  // The configuration path is a directory: nothing to read, nothing written.
  TAppConfig onDir(dir.Path());
  FillOther(onDir);
  onDir.FOnChangedEvent = [&] { ++fired; };
  EXPECT_NE(onDir.Load(), "");
  EXPECT_EQ(fired, 2);
  TAppConfig expected;
  FillOther(expected);
  ExpectSameConfig(onDir, expected);
  EXPECT_NE(onDir.Save(), "");
  EXPECT_EQ(fired, 3);

  // A pipe would block the reader: only regular files are read or replaced.
  ASSERT_EQ(mkfifo((dir / "pipe.ini").c_str(), 0600), 0);
  TAppConfig onPipe(dir / "pipe.ini");
  EXPECT_NE(onPipe.Load(), "");
  EXPECT_NE(onPipe.Save(), "");
  EXPECT_TRUE(std::filesystem::is_fifo(dir / "pipe.ini"));

  // A file where the directory should be.
  TAppConfig underFile(fileName + "/config.ini");
  EXPECT_NE(underFile.Save(), "");
  EXPECT_EQ(ReadBytes(fileName), original);
}

// Saving through a symbolic link keeps the link and updates its target, including the target's
// other sections.
TEST(AppConfig, SaveThroughALinkWritesTheLinkedFile) {
  TAppTestDir dir;
  WriteBytes(dir / "real.ini", "[keep]\na=1\n");
  ASSERT_EQ(symlink((dir / "real.ini").c_str(), (dir / "config.ini").c_str()), 0);
  TAppConfig config(dir / "config.ini");
  config.FDatabase.Host = "h";
  ASSERT_EQ(config.Save(), "");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "config.ini"));
  EXPECT_NE(ReadBytes(dir / "real.ini").find("host=h"), std::string::npos);
  EXPECT_NE(ReadBytes(dir / "real.ini").find("[keep]\na=1\n"), std::string::npos);
}

// With XDG_CONFIG_HOME set, the file is <dir>/vintrel/config.ini and the private server directory
// is mariadb next to it. Without it, HOME/.config/vintrel is used. Each TScopedEnv is undone at
// the end of its block.
TEST(AppConfig, DefaultPlaceIsUnderTheXdgConfigDirectory) {
  TAppTestDir dir;
  TScopedEnv xdg("XDG_CONFIG_HOME", dir.Path());
  {
    TAppConfig config;
    EXPECT_EQ(config.GetConfigFileName(), dir / "vintrel/config.ini");
    EXPECT_EQ(config.GetPrivateServerDir(), dir / "vintrel/mariadb");
    config.FDatabase.Host = "xdg";
    ASSERT_EQ(config.Save(), "");
    EXPECT_EQ(ModeOf(dir / "vintrel"), 0700u);
    EXPECT_EQ(ModeOf(dir / "vintrel/config.ini"), 0600u);
  }
  {
    TScopedEnv noXdg("XDG_CONFIG_HOME", std::nullopt);
    TScopedEnv home("HOME", dir / "home");
    TAppConfig config;
    EXPECT_EQ(config.GetConfigFileName(), dir / "home/.config/vintrel/config.ini");
  }
  TAppConfig other(dir / "other.ini");
  EXPECT_EQ(other.GetConfigFileName(), dir / "other.ini");
  EXPECT_EQ(other.GetPrivateServerDir(), dir / "mariadb");
  other.SetConfigFileName("");
  // An empty name returns to the default path, which still uses the outer XDG_CONFIG_HOME, so Load
  // reads the file saved in the first block.
  EXPECT_EQ(other.GetConfigFileName(), dir / "vintrel/config.ini");
  EXPECT_EQ(other.Load(), "");
  EXPECT_EQ(other.FDatabase.Host, "xdg");
}

TEST(AppConfig, RecentProjectsAreNewestFirstWithoutRepeatsAndSurviveASave) {
  using TDirs = std::vector<std::string>;
  TAppTestDir dir;
  TAppConfig written(dir / "config.ini");
  // RememberProject puts a directory first, removes an earlier copy and keeps eight entries. After
  // /p1 to /p10 the list is /p10 down to /p3, and remembering /p5 again moves it to the front. It
  // also sets FLastOpenedProjectDir.
  for (int i = 1; i <= 10; ++i) written.RememberProject("/p" + std::to_string(i));
  written.RememberProject("/p5");  // again: to the front, not twice
  EXPECT_EQ(written.FLastOpenedProjectDir, "/p5");
  EXPECT_EQ(written.RecentProjectDirs, (TDirs{"/p5", "/p10", "/p9", "/p8", "/p7", "/p6", "/p4", "/p3"}));
  ASSERT_EQ(written.Save(), "");
  TAppConfig read(dir / "config.ini");
  ASSERT_EQ(read.Load(), "");
  EXPECT_EQ(read.RecentProjectDirs, written.RecentProjectDirs);

  // A shorter list empties the places it no longer fills.
  read.ForgetRecentProject("/p10");
  read.ForgetRecentProject("/p9");
  EXPECT_EQ(read.FLastOpenedProjectDir, "/p5");
  ASSERT_EQ(read.Save(), "");
  TAppConfig again(dir / "config.ini");
  ASSERT_EQ(again.Load(), "");
  EXPECT_EQ(again.RecentProjectDirs, (TDirs{"/p5", "/p8", "/p7", "/p6", "/p4", "/p3"}));
}

// When the file holds no recent list, Load starts it with the [project] directory.
TEST(AppConfig, AFileWithoutRecentProjectsListsItsLastProject) {
  TAppTestDir dir;
  WriteBytes(dir / "config.ini", "[project]\ndir=/old/shop\n");
  TAppConfig config(dir / "config.ini");
  ASSERT_EQ(config.Load(), "");
  EXPECT_EQ(config.RecentProjectDirs, std::vector<std::string>{"/old/shop"});
}

}  // namespace
}  // namespace vintrel
