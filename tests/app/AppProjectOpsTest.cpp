#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "AppTestDir.h"
#include "AppTestServer.h"
#include "app/AppConfig.h"
#include "app/AppData.h"
#include "app/AppProjectOps.h"
#include "app/AppProjects.h"
#include "db/DataBase.h"

namespace vintrel {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TAppTestDir;
using test::TTestConfigDir;
using test::WriteBytes;
using testing::HasSubstr;

constexpr const char* kAlreadyRoot = "Selected dir is already a project root, remove '.code' to start again";

// A local TCP port that nothing listens on (bound once, then closed).
int ClosedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  close(fd);
  return port;
}

std::string LastProjectDirIn(const std::string& configFile) {
  TAppConfig config(configFile);
  config.Load();
  return config.FLastOpenedProjectDir;
}

// One private server (beside the suite's config.ini) for all tests that connect.
class AppProjectOpsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { FConfigDir = std::make_unique<TTestConfigDir>(); }
  static void TearDownTestSuite() { FConfigDir.reset(); }
  void SetUp() override {
    ASSERT_TRUE(FConfigDir->Valid());
    FAppData = std::make_unique<TAppData>(FConfigDir->ConfigFile());
    ASSERT_EQ(FAppData->FConfig->Load(), "");
  }

  static std::unique_ptr<TTestConfigDir> FConfigDir;
  std::unique_ptr<TAppData> FAppData;
  TAppTestDir FDir;
};
std::unique_ptr<TTestConfigDir> AppProjectOpsTest::FConfigDir;

TEST_F(AppProjectOpsTest, CreateMakesStorageDirProjectFileAndOpens) {
  const std::string root = FDir / "My Shop 2.0";
  fs::create_directory(root);
  FAppData->FProject->VendorDirs = "/vendor";  // left over from an earlier project

  const TProjectOpResult result = CreateProject(*FAppData, root);
  ASSERT_TRUE(result.Ok()) << result.Error << ": " << result.Info;
  EXPECT_EQ(result.Info, "");

  const std::string name = FAppData->FProject->FDataBaseName;
  EXPECT_TRUE(std::regex_match(name, std::regex("vnt-[0-9a-f]{10}-myshop20"))) << name;
  EXPECT_TRUE(TAppProject::IsProjectDir(root));
  EXPECT_EQ(ReadBytes(root + "/.code/project.xml"),
            "<project>\r\n  <database_name>" + name +
                "</database_name>\r\n  <vendor_dirs></vendor_dirs>\r\n"
                "  <php_file_extensions></php_file_extensions>\r\n"
                "  <doc_file_extensions></doc_file_extensions>\r\n</project>\r\n");
  EXPECT_EQ(FAppData->FProject->FDir, root);
  EXPECT_TRUE(FAppData->FDataBase->Connected());
  EXPECT_EQ(LastProjectDirIn(FConfigDir->ConfigFile()), root);
}

// A root with Composer's vendor/ directory starts with it as vendor code; a file named vendor
// or a vendor directory deeper down does not count.
TEST_F(AppProjectOpsTest, CreateMarksTheRootsVendorDirectory) {
  struct TCase {
    const char* What;
    std::function<void(const std::string&)> Make;
    const char* VendorDirs;
  } cases[] = {
      {"vendor/ at the root", [](const std::string& root) { fs::create_directory(root + "/vendor"); }, "/vendor"},
      {"a file named vendor", [](const std::string& root) { WriteBytes(root + "/vendor", "x"); }, ""},
      {"vendor/ deeper down", [](const std::string& root) { fs::create_directories(root + "/lib/vendor"); }, ""},
  };
  int n = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const std::string root = FDir / ("p" + std::to_string(++n));
    fs::create_directory(root);
    c.Make(root);
    const TProjectOpResult result = CreateProject(*FAppData, root);
    ASSERT_TRUE(result.Ok()) << result.Error << ": " << result.Info;
    EXPECT_EQ(FAppData->FProject->VendorDirs, c.VendorDirs);
    EXPECT_EQ(FAppData->FProject->UseVendorSubdir, std::string(c.VendorDirs) != "");
    TAppProject reread;
    reread.FDir = root;
    ASSERT_EQ(reread.LoadProject(), "");
    EXPECT_EQ(reread.VendorDirs, c.VendorDirs);
  }
}

// A new project's coderules.xml holds what the rule table held (nothing in a fresh run: empty
// groups); opening the project then gives every rule its default.
TEST_F(AppProjectOpsTest, CreateWritesRuleValuesAndOpenLoadsDefaults) {
  const std::string root = FDir / "rules";
  fs::create_directory(root);
  ASSERT_TRUE(CreateProject(*FAppData, root).Ok());
  const std::string xml = ReadBytes(root + "/.code/coderules.xml");
  EXPECT_EQ(xml.rfind("<config>\r\n  <group name=\"file\">\r\n  </group>\r\n", 0), 0U) << xml;
  EXPECT_EQ(xml.find("<rule"), std::string::npos);
  EXPECT_EQ(FAppData->FProject->FDataSetValidationRule->RecordCount(), 109);
}

// Each new project gets a database name of its own, also when one was open before.
TEST_F(AppProjectOpsTest, CreateGivesEveryProjectItsOwnDatabaseName) {
  fs::create_directory(FDir / "a");
  fs::create_directory(FDir / "b");
  ASSERT_TRUE(CreateProject(*FAppData, FDir / "a").Ok());
  const std::string first = FAppData->FProject->FDataBaseName;
  ASSERT_TRUE(CreateProject(*FAppData, FDir / "b").Ok());
  EXPECT_NE(FAppData->FProject->FDataBaseName, first);
  EXPECT_THAT(FAppData->FProject->FDataBaseName, testing::EndsWith("-b"));
}

TEST_F(AppProjectOpsTest, CreateRefusesDirectoriesThatCannotBecomeARoot) {
  fs::create_directories(FDir / "root/.code");
  test::WriteBytes(FDir / "file", "x");
  struct TCase {
    const char* Name;
    std::string Dir;
    const char* Error;
  };
  const TCase cases[] = {
      {"already a project root", FDir / "root", kAlreadyRoot},
      {"missing directory", FDir / "missing", "Directory not accessible."},
      {"a file", FDir / "file", "Directory not accessible."},
      {"empty name", "", "Directory not accessible."},
  };
  const std::string lastDir = LastProjectDirIn(FConfigDir->ConfigFile());
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TProjectOpResult result = CreateProject(*FAppData, c.Dir);
    EXPECT_EQ(result.Error, c.Error);
    EXPECT_EQ(CheckNewProjectDir(c.Dir), c.Error);
    EXPECT_FALSE(fs::exists(c.Dir + "/.code/project.xml"));
  }
  EXPECT_EQ(LastProjectDirIn(FConfigDir->ConfigFile()), lastDir);
  // Checked only: a fault here would make the test write into "/".
  EXPECT_EQ(CheckNewProjectDir("/"), "The file system root cannot be a project root");
}

// The user cannot write into the directory: no storage directory is made. The superuser may
// write everywhere, so as root the check runs in a child process of an unprivileged user.
TEST(AppProjectOps, CreateRefusesAReadOnlyDirectory) {
  TAppTestDir dir;
  ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
  const std::string root = dir / "readonly";
  ASSERT_EQ(mkdir(root.c_str(), 0555), 0);
  auto create = [&] {
    TAppData appData(dir / "config.ini");
    const TProjectOpResult result = CreateProject(appData, root);
    return result.Error == "Selected dir is readonly" && appData.FProject->FDir == root && !fs::exists(root + "/.code");
  };
  if (geteuid() != 0) {
    EXPECT_TRUE(create());
  } else {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const uid_t nobody = 65534;
      _exit(setgid(nobody) == 0 && setuid(nobody) == 0 && create() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "as an unprivileged user the directory must be refused as read-only";
  }
  EXPECT_FALSE(fs::exists(root + "/.code"));
}

// A server that cannot be reached: the message, the server's reason as info, nothing written.
TEST(AppProjectOps, UnreachableServer) {
  TAppTestDir dir;
  test::WriteBytes(dir / "file", "x");
  struct TCase {
    const char* Name;
    std::string ConfigFile;
    const char* Host;
  };
  const TCase cases[] = {
      {"configured host refuses", dir / "config.ini", "127.0.0.1"},
      {"private server cannot start", dir / "file/config.ini", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TAppData appData(c.ConfigFile);
    appData.FConfig->FDatabase.Host = c.Host;
    appData.FConfig->FDatabase.Port = ClosedPort();
    appData.FConfig->FLastOpenedProjectDir = "/earlier";
    if (c.Host[0] != '\0') {
      ASSERT_EQ(appData.FConfig->Save(), "");
    }
    const std::string root = dir / (std::string("p") + (c.Host[0] ? "1" : "2"));
    fs::create_directory(root);

    TProjectOpResult result = CreateProject(appData, root);
    EXPECT_EQ(result.Error, "Can't connect to server");
    EXPECT_NE(result.Info, "");
    EXPECT_FALSE(fs::exists(root + "/.code"));

    fs::create_directory(root + "/.code");
    result = OpenProject(appData, root);
    EXPECT_EQ(result.Error, "Can't connect to server");
    EXPECT_NE(result.Info, "");
    EXPECT_EQ(appData.FConfig->FLastOpenedProjectDir, "/earlier");
    if (c.Host[0] != '\0') {
      EXPECT_EQ(LastProjectDirIn(c.ConfigFile), "/earlier");
    }
  }
}

// Opening a project another object created: its settings and database name are loaded and
// the root becomes the last opened project.
TEST_F(AppProjectOpsTest, OpenLoadsProjectAndStoresLastDir) {
  const std::string root = FDir / "shop";
  fs::create_directory(root);
  ASSERT_TRUE(CreateProject(*FAppData, root).Ok());
  const std::string name = FAppData->FProject->FDataBaseName;
  FAppData->FProject->VendorDirs = "/vendor\r\n";
  ASSERT_EQ(FAppData->FProject->SaveProject(), "");
  ASSERT_TRUE(FAppData->FDataBase->CreateDatabase(name));

  FAppData->FConfig->FLastOpenedProjectDir = "/elsewhere";
  ASSERT_EQ(FAppData->FConfig->Save(), "");
  TAppData appData(FConfigDir->ConfigFile());
  ASSERT_EQ(appData.FConfig->Load(), "");
  const TProjectOpResult result = OpenProject(appData, root);
  ASSERT_TRUE(result.Ok()) << result.Error << ": " << result.Info;
  EXPECT_EQ(appData.FProject->FDataBaseName, name);
  EXPECT_EQ(appData.FProject->VendorDirs, "/vendor");
  EXPECT_TRUE(appData.FProject->UseVendorSubdir);
  EXPECT_EQ(appData.FConfig->FLastOpenedProjectDir, root);
  EXPECT_EQ(LastProjectDirIn(FConfigDir->ConfigFile()), root);
  EXPECT_TRUE(appData.FDataBase->ExecSql("DROP DATABASE " + TDataBase::QuoteIdentifier(name)));
}

TEST_F(AppProjectOpsTest, OpeningAnotherProjectKeepsNothingOfTheFirst) {
  // The first project: a database, vendor code, an ignore entry, rule values of its own.
  const std::string shop = FDir / "shop", blog = FDir / "blog";
  fs::create_directory(shop);
  fs::create_directory(blog);
  ASSERT_TRUE(CreateProject(*FAppData, shop).Ok());
  TAppProject& project = *FAppData->FProject;
  const std::string shopDataBase = project.FDataBaseName;
  ASSERT_TRUE(FAppData->FDataBase->CreateDatabase(shopDataBase));
  project.VendorDirs = "/lib\r\n";
  ASSERT_EQ(project.SaveProject(), "");
  ASSERT_TRUE(OpenProject(*FAppData, shop).Ok());
  FAppData->FDataBase->SetDatabaseName(shopDataBase);  // as a snapshot run leaves it
  ASSERT_EQ(FAppData->FDataBase->Config().DataBaseName, shopDataBase);
  project.FDataSetIgnore->Append();
  project.FDataSetIgnore->Post();

  // The second has no database yet and no coderules.xml.
  ASSERT_TRUE(CreateProject(*FAppData, blog).Ok());
  fs::remove(blog + "/.code/coderules.xml");
  // Read-only: the configuration is not saved, which would reset the connection anyway.
  const TProjectOpResult opened = OpenProject(*FAppData, blog, TRememberProject::No);
  ASSERT_TRUE(opened.Ok()) << opened.Error;
  EXPECT_EQ(project.FDir, blog);
  EXPECT_NE(project.FDataBaseName, shopDataBase);
  EXPECT_EQ(project.VendorDirs, "");
  EXPECT_EQ(project.FDataSetIgnore->RecordCount(), 0);
  EXPECT_EQ(project.FDataSetValidationRule->RecordCount(), 0);  // the caller's defaults, not the shop's values
  EXPECT_EQ(FAppData->FDataBase->Config().DataBaseName, "");    // not the shop's database
  ASSERT_TRUE(OpenProject(*FAppData, blog).Ok());
  const std::vector<std::string>& recent = FAppData->FConfig->RecentProjectDirs;
  ASSERT_GE(recent.size(), 2u);
  EXPECT_EQ(recent[0], blog);
  EXPECT_EQ(recent[1], shop);

  CloseProject(*FAppData);
  EXPECT_EQ(project.FDir, "");
  EXPECT_EQ(project.FDataBaseName, "");
  EXPECT_FALSE(FAppData->FDataBase->Connected());
  EXPECT_EQ(FAppData->FConfig->FLastOpenedProjectDir, blog);  // closing forgets nothing
  EXPECT_TRUE(FAppData->FDataBase->ExecSql("DROP DATABASE " + TDataBase::QuoteIdentifier(shopDataBase)));
}

}  // namespace
}  // namespace vintrel
