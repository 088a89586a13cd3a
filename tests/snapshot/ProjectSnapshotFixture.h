#pragma once
// Fixtures of the database tests of the snapshot store: a test database with the program's
// connection and snapshot store on it; and, for a real snapshot of a small project, also a
// project directory of its own (removed afterwards) that the test writes files into.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <string>

#include "snapshot/CodeDbData.h"
#include "snapshot/DataBase.h"
#include "snapshot/SnapshotImport.h"
#include "snapshot/TestServer.h"

namespace vintrel::test {

/// A test database (utf8mb4) with the program's connection to it open and a snapshot store on it.
class TConnectedDatabaseTest : public TDatabaseTest {
 protected:
  void SetUp() override {
    TDatabaseTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(Exec("ALTER DATABASE `" + DatabaseName() + "` CHARACTER SET utf8mb4"), "");
    TDataBaseConfig config;
    config.UserName = TPrivateServer::ConnectUserName();
    config.Socket = TTestServer::Instance().SocketPath();
    config.DataBaseName = DatabaseName();
    FDb.SetConfig(config);
    ASSERT_TRUE(FDb.Connect()) << FDb.LastError();
    FData = std::make_unique<TCodeDbData>(TCodeDbContext{FDb, DatabaseName(), "0.1"});
  }
  void TearDown() override {
    FData.reset();
    TDatabaseTest::TearDown();
  }

  TDataBase FDb;
  std::unique_ptr<TCodeDbData> FData;
};

class TProjectSnapshotTest : public TDatabaseTest {
 protected:
  void SetUp() override {
    TDatabaseTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(Exec("ALTER DATABASE `" + DatabaseName() + "` CHARACTER SET utf8mb4"), "");
    TDataBaseConfig config;
    config.UserName = TPrivateServer::ConnectUserName();
    config.Socket = TTestServer::Instance().SocketPath();
    FDb.SetConfig(config);
    FData = std::make_unique<TCodeDbData>(TCodeDbContext{FDb, DatabaseName(), "0.1"});
    FDir = MakeTempDir("vnt-proj-");
    ASSERT_FALSE(FDir.empty());
  }
  void TearDown() override {
    FData.reset();
    if (!FDir.empty()) RemoveTree(FDir);
    TDatabaseTest::TearDown();
  }

  /// Writes a file below the project root ("src/a.php"), creating its directories.
  void Write(const std::string& relative, const std::string& text) const {
    for (std::size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', slash + 1))
      mkdir((FDir + "/" + relative.substr(0, slash)).c_str(), 0777);
    std::ofstream(FDir + "/" + relative, std::ios::binary) << text;
  }

  /// Takes a snapshot of the project with these vendor directories (one per line); the run
  /// must succeed.
  void Snapshot(const std::string& vendorDirs = "") {
    TSnapshotImportSettings settings;
    settings.ProjectDir = FDir;
    settings.VendorDirs = vendorDirs;
    settings.UseVendorSubdir = !vendorDirs.empty();
    TSnapshotImport import(*FData, settings);
    const TSnapshotImportResult result = import.Execute();
    ASSERT_TRUE(result.Success) << result.Message;
  }

  TDataBase FDb;
  std::unique_ptr<TCodeDbData> FData;
  std::string FDir;
};

}  // namespace vintrel::test
