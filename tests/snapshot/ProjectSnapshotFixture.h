#pragma once
// Fixtures of the database tests of the snapshot store: a test database with the program's
// connection and a snapshot store on it, the connection open or left to the operation under
// test; and, for a real snapshot of a small project, also a project directory of its own.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "snapshot/CodeDbData.h"
#include "db/DataBase.h"
#include "snapshot/SnapshotImport.h"
#include "db/TestServer.h"
#include "support/TestFiles.h"

namespace vintrel::test {

/// A test database (utf8mb4) and a snapshot store on it, with the program's connection set up
/// for the test server but not opened and without a database (the operation under test opens it,
/// as the application's own runs do).
class TSnapshotStoreTest : public TDatabaseTest {
 protected:
  void SetUp() override {
    TDatabaseTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(Exec("ALTER DATABASE `" + DatabaseName() + "` CHARACTER SET utf8mb4"), "");
    FDb.SetConfig(TTestServer::Instance().Config(""));
    FData = std::make_unique<TCodeDbData>(TCodeDbContext{FDb, DatabaseName(), "0.1"});
  }
  void TearDown() override {
    FData.reset();
    FDb.Disconnect();  // no open transaction of its holds up dropping the database
    TDatabaseTest::TearDown();
  }

  TDataBase FDb;
  std::unique_ptr<TCodeDbData> FData;
};

/// The snapshot store with the program's connection open on the test database.
class TConnectedDatabaseTest : public TSnapshotStoreTest {
 protected:
  void SetUp() override {
    TSnapshotStoreTest::SetUp();
    if (HasFatalFailure()) return;
    FDb.SetConfig(TTestServer::Instance().Config(DatabaseName()));
    ASSERT_TRUE(FDb.Connect()) << FDb.LastError();
  }
};

/// The snapshot store and a project directory of its own (removed afterwards) that the test
/// writes files into and takes snapshots of.
class TProjectSnapshotTest : public TSnapshotStoreTest {
 protected:
  void SetUp() override {
    TSnapshotStoreTest::SetUp();
    if (HasFatalFailure()) return;
    FDir = MakeTempDir("vnt-proj-");
    ASSERT_FALSE(FDir.empty());
  }
  void TearDown() override {
    if (!FDir.empty()) RemoveTree(FDir);
    TSnapshotStoreTest::TearDown();
  }

  /// Writes a file below the project root ("src/a.php"), creating its directories.
  void Write(const std::string& relative, const std::string& text) const { WriteBytes(FDir + "/" + relative, text); }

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

  std::string FDir;
};

}  // namespace vintrel::test
