#pragma once
// Database test harness: one private MariaDB server per test program, a fresh database per test.
//
// The server is started on first use in a temporary directory and stopped (directory removed)
// when the test program ends. Set VINTREL_TEST_SERVER_DIR to use a server directory of your
// own instead: its server is reused, kept running and never removed, which makes repeated
// runs (and ctest's one process per test) fast.
#include <gtest/gtest.h>
#include <mysql.h>

#include <string>
#include <vector>

#include "db/DataBase.h"
#include "db/PrivateServer.h"

namespace vintrel::test {

/// The shared server of this test program.
class TTestServer {
 public:
  static TTestServer& Instance();

  /// Starts the server when it does not run yet; returns an error text, empty on success.
  std::string EnsureRunning();
  std::string SocketPath() const { return FServer.SocketPath(); }
  /// Stops the server when this program started it and removes a temporary directory.
  void Shutdown();

  /// A new connection to the server, to `database` when not empty; nullptr with `error` set.
  MYSQL* Connect(const std::string& database, std::string& error) const;
  /// The program's connection settings for the server, to `database` when not empty.
  TDataBaseConfig Config(const std::string& database) const;

 private:
  TTestServer(std::string dir, bool temporary);
  std::string FDir;
  bool FTemporary;
  TPrivateServer FServer;
};

/// Fixture: a database `vnt_test_<random>` of its own for each test, created before and
/// dropped after it, and an open connection to it.
class TDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  MYSQL* Connection() const { return FConnection; }
  const std::string& DatabaseName() const { return FDatabaseName; }

  /// Runs one statement; returns the server's error text, empty on success.
  std::string Exec(const std::string& sql);
  /// Runs a query and returns its rows, a NULL as "NULL"; a failing query fails the test.
  std::vector<std::vector<std::string>> Query(const std::string& sql);

 private:
  MYSQL* FConnection = nullptr;
  std::string FDatabaseName;
};

/// A test database (utf8mb4) with the program's connection open on it.
class TConnectedDbTest : public TDatabaseTest {
 protected:
  void SetUp() override {
    TDatabaseTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(Exec("ALTER DATABASE `" + DatabaseName() + "` CHARACTER SET utf8mb4"), "");
    FDb.SetConfig(TTestServer::Instance().Config(DatabaseName()));
    ASSERT_TRUE(FDb.Connect()) << FDb.LastError();
  }
  void TearDown() override {
    FDb.Disconnect();  // no open transaction of its holds up dropping the database
    TDatabaseTest::TearDown();
  }

  TDataBase FDb;
};

/// Creates a fresh temporary directory "<tmp>/<prefix>XXXXXX" whose name is short enough for a
/// unix socket inside it; empty on failure.
std::string MakeTempDir(const std::string& prefix);

/// Puts an initialised data directory into the server directory `serverDir` (created when
/// missing), so that its first start skips the slow initialisation. The copy comes from a
/// template beside the test program, made once (and again after a server upgrade).
/// Returns false when no template could be made; the server then initialises as usual.
bool CopyTemplateData(const std::string& serverDir);

/// Removes a directory tree; errors are ignored.
void RemoveTree(const std::string& dir);

}  // namespace vintrel::test
