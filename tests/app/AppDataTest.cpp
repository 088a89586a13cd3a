#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <string>

#include "AppTestDir.h"
#include "AppTestServer.h"
#include "app/AppConfig.h"
#include "app/AppData.h"
#include "app/AppProjects.h"
#include "db/DataBase.h"
#include "db/PrivateServer.h"

namespace vintrel {
namespace {

using test::TAppTestDir;
using test::TTestConfigDir;

// One private server for the suite, started by the code under test on first need.
class AppDataTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { FConfigDir = std::make_unique<TTestConfigDir>(); }
  static void TearDownTestSuite() { FConfigDir.reset(); }
  void SetUp() override { ASSERT_TRUE(FConfigDir->Valid()); }

  static std::unique_ptr<TTestConfigDir> FConfigDir;
};
std::unique_ptr<TTestConfigDir> AppDataTest::FConfigDir;

TEST(AppData, VersionIsMajorDotMinor) {
  TAppData appData(std::string("/nonexistent/config.ini"));
  EXPECT_TRUE(std::regex_match(appData.FVersion, std::regex("[0-9]+\\.[0-9]+"))) << appData.FVersion;
}

// The configuration's connection settings reach the database object on load and on save;
// without a host they name the private server beside config.ini and its account.
TEST(AppData, ConfigSettingsReachTheDataBase) {
  TAppTestDir dir;
  const std::string configFile = dir / "config.ini";
  const std::string socket = TPrivateServer(TPrivateServer::DirForConfigFile(configFile)).SocketPath();
  struct TCase {
    const char* Name;
    const char* Host;
    int Port;
    const char* User;
    const char* Password;
    TDataBaseConfig Expected;
  };
  const TCase cases[] = {
      {"no host: private server", "", 3306, "", "", {"", 3306, TPrivateServer::ConnectUserName(), "", "", socket}},
      {"no host ignores account", "", 3307, "bob", "pw", {"", 3307, TPrivateServer::ConnectUserName(), "", "", socket}},
      {"host: TCP with account", "db.example", 3310, "bob", "s3 cr=t", {"db.example", 3310, "bob", "s3 cr=t", "", ""}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    {
      TAppData writer(configFile);
      writer.FConfig->FDatabase.Host = c.Host;
      writer.FConfig->FDatabase.Port = c.Port;
      writer.FConfig->FDatabase.UserName = c.User;
      writer.FConfig->FDatabase.Password = c.Password;
      ASSERT_EQ(writer.FConfig->Save(), "");
      EXPECT_EQ(writer.FDataBase->Config(), c.Expected) << "after save";
    }
    TAppData reader(configFile);
    ASSERT_EQ(reader.FConfig->Load(), "");
    EXPECT_EQ(reader.FDataBase->Config(), c.Expected) << "after load";
  }
}

// Constructing and loading start nothing: without config.ini the database object already points
// at the private server (never at a system server's default socket), which is not running.
TEST(AppData, NoServerStartedBeforeAConnectionIsNeeded) {
  TAppTestDir dir;
  const std::string configFile = dir / "config.ini";
  TAppData appData(configFile);
  const std::string socket = TPrivateServer(appData.FConfig->GetPrivateServerDir()).SocketPath();
  EXPECT_EQ(appData.FDataBase->Config().Socket, socket);
  ASSERT_EQ(appData.FConfig->Load(), "");
  EXPECT_EQ(appData.FDataBase->Config().Host, "");
  EXPECT_EQ(appData.FDataBase->Config().Port, 3306);
  EXPECT_EQ(appData.FDataBase->Config().Socket, socket);
  EXPECT_FALSE(appData.FDataBase->Connected());
  EXPECT_FALSE(std::filesystem::exists(appData.FConfig->GetPrivateServerDir()));
}

TEST_F(AppDataTest, ConnectStartsThePrivateServerOnDemand) {
  TAppData appData(FConfigDir->ConfigFile());
  ASSERT_EQ(appData.FConfig->Load(), "");
  ASSERT_TRUE(appData.Connect()) << appData.ConnectError();
  EXPECT_EQ(appData.ConnectError(), "");
  EXPECT_TRUE(TPrivateServer(FConfigDir->ServerDir()).IsRunning());
  // A second object finds the running server.
  TAppData other(FConfigDir->ConfigFile());
  ASSERT_EQ(other.FConfig->Load(), "");
  EXPECT_TRUE(other.Connect()) << other.ConnectError();
}

// A private server that cannot be started gives its own reason as the connect error.
TEST(AppData, ConnectErrorOfAPrivateServerThatCannotStart) {
  TAppTestDir dir;
  test::WriteBytes(dir / "file", "not a directory");
  TAppData appData(dir / "file/config.ini");
  EXPECT_FALSE(appData.Connect());
  EXPECT_NE(appData.ConnectError(), "");
  EXPECT_FALSE(appData.FDataBase->Connected());
}

// The project's database name reaches the database object only when that database exists.
TEST_F(AppDataTest, ProjectDatabaseNameTakenWhenTheDatabaseExists) {
  TAppTestDir dir;
  TAppData appData(FConfigDir->ConfigFile());
  ASSERT_EQ(appData.FConfig->Load(), "");
  appData.FProject->FDir = dir.Path();
  ASSERT_EQ(appData.FProject->SaveProject(), "");
  const std::string name = appData.FProject->FDataBaseName;

  appData.FProject->LoadProject();
  EXPECT_EQ(appData.FDataBase->Config().DataBaseName, "") << "no such database yet";
  EXPECT_TRUE(appData.FDataBase->Connected()) << "the check connected, starting the server";

  ASSERT_TRUE(appData.FDataBase->CreateDatabase(name)) << appData.FDataBase->LastError();
  appData.FProject->LoadProject();
  EXPECT_EQ(appData.FDataBase->Config().DataBaseName, name);
  EXPECT_TRUE(appData.FDataBase->ExecSql("DROP DATABASE " + TDataBase::QuoteIdentifier(name)));
}

}  // namespace
}  // namespace vintrel
