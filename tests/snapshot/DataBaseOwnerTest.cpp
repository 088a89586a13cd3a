// The project database as the unit of ownership and locking: which folder a database belongs
// to, the refusal of other folders, and the server's lock that keeps two runs on one database
// from interleaving; and the server errors that mean a full disk.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "db/TestServer.h"
#include "snapshot/CodeDbData.h"
#include "db/DataBase.h"
#include "snapshot/DataBaseOwner.h"
#include "db/ServerErrors.h"
#include "snapshot/SnapshotImport.h"
#include "support/TestFiles.h"

namespace vintrel {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;

class DataBaseOwnerTest : public test::TDatabaseTest {
 protected:
  void SetUp() override {
    test::TDatabaseTest::SetUp();
    FRoot = test::MakeTempDir("vnt-own-");
    ASSERT_FALSE(FRoot.empty());
    FDb.SetConfig(test::TTestServer::Instance().Config(""));
  }
  void TearDown() override {
    FDb.Disconnect();
    test::RemoveTree(FRoot);
    test::TDatabaseTest::TearDown();
  }

  /// A project folder "<root>/<name>" with one PHP file and a storage directory.
  std::string Project(const std::string& name) {
    const std::string dir = FRoot + "/" + name;
    fs::create_directories(dir + "/.code");
    fs::create_directories(dir + "/src");
    test::WriteBytes(dir + "/src/a.php", "<?php\nclass A\n{\n    public function run() {}\n}\n");
    return dir;
  }

  TSnapshotImportResult Snapshot(const std::string& dir, bool update = false, TOperationEvents* events = nullptr) {
    TDataBase db;
    db.SetConfig(test::TTestServer::Instance().Config(""));
    TCodeDbData data(TCodeDbContext{db, DatabaseName(), "0.1"});
    TSnapshotImportSettings settings;
    settings.ProjectDir = dir;
    settings.Update = update;
    TSnapshotImport import(data, settings);
    import.SetEvents(events);
    return import.Execute();
  }

  std::string FRoot;
  TDataBase FDb;
};

// Who may run on a database, one folder after the other: the first folder takes a database
// without a record; its own path and a link to it are the owner; a copy is not (nor a moved
// folder: see the command-line suite).
TEST_F(DataBaseOwnerTest, TheFirstFolderOwnsTheDatabaseAndOthersAreRefused) {
  const std::string original = Project("shop");
  const std::string copy = FRoot + "/shop copy";
  fs::create_directory(copy);
  fs::create_directory_symlink(original, FRoot + "/link");
  EXPECT_EQ(ReadDataBaseOwner(FDb, DatabaseName()), std::nullopt) << "a database of before has no record";

  struct TCase {
    const char* Name;
    std::string Folder;
    bool Refused;
  };
  const TCase cases[] = {
      {"the first folder takes the database", original, false},
      {"the same folder again", original, false},
      {"a link to the folder", FRoot + "/link", false},
      {"a copy of the folder", copy, true},
      // The run itself reports a missing folder; the claim neither judges nor records it.
      {"a folder that is not there", FRoot + "/gone", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TProjectDataBaseClaim claim(FDb, DatabaseName(), c.Folder, "snapshot");
    if (!c.Refused) {
      EXPECT_TRUE(claim.Held()) << claim.Error();
      continue;
    }
    EXPECT_FALSE(claim.Held());
    EXPECT_THAT(claim.Error(), HasSubstr("The database " + DatabaseName() + " belongs to the project in " + original +
                                         ", not to " + c.Folder));
    EXPECT_THAT(claim.Error(), HasSubstr("vintrel create --new-database "));
    EXPECT_THAT(claim.Error(), HasSubstr("vintrel create --use-database "));
  }
  // The record still names the first folder, as it named it (not the link).
  const std::optional<TDataBaseOwner> owner = ReadDataBaseOwner(FDb, DatabaseName());
  ASSERT_TRUE(owner.has_value());
  EXPECT_EQ(owner->Folder, original);
  EXPECT_EQ(owner->Host, ThisHostName());
  // A path with a space is quoted in the commands the message offers.
  EXPECT_THAT(ForeignOwnerMessage(DatabaseName(), *owner, copy, false),
              HasSubstr("vintrel create --new-database '" + copy + "';"));

  // Taken over (the project moved to the copy's place): the copy runs, the original is refused.
  EXPECT_EQ(TakeOverDataBase(FDb, DatabaseName(), copy), "");
  EXPECT_TRUE(TProjectDataBaseClaim(FDb, DatabaseName(), copy, "snapshot").Held());
  EXPECT_THAT(TProjectDataBaseClaim(FDb, DatabaseName(), original, "snapshot").Error(),
              HasSubstr("belongs to the project in " + copy));
}

TEST(DataBaseOwnerHost, TheMachineCountsOnlyOnAServerOfMoreThanOne) {
  const std::string dir = fs::temp_directory_path().string();
  struct TCase {
    const char* Name;
    TDataBaseOwner Owner;
    bool CompareHost;
    bool Same;
  };
  const TCase cases[] = {
      {"this machine, shared server", {dir, ThisHostName()}, true, true},
      {"another machine, shared server", {dir, "elsewhere.example"}, true, false},
      {"another machine's name, private server", {dir, "elsewhere.example"}, false, true},
      {"no machine recorded", {dir, ""}, true, true},
      {"another folder", {dir + "/nothing-here", ThisHostName()}, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(IsSameOwner(c.Owner, dir, c.CompareHost), c.Same);
  }
}

// Two runs on one database never interleave: while one holds the database's lock, another is
// refused at once (from whatever folder), and the lock goes with its holder.
TEST_F(DataBaseOwnerTest, TheDatabaseLockIsTakenAtOnceOrNotAtAll) {
  auto first = std::make_unique<TDataBaseLock>(FDb, DatabaseName());
  ASSERT_TRUE(first->Held()) << first->Error();
  const TDataBaseLock second(FDb, DatabaseName());
  EXPECT_FALSE(second.Held());
  EXPECT_THAT(second.Error(),
              HasSubstr("Another snapshot, update or validation is using the database " + DatabaseName()));
  const TDataBaseLock other(FDb, DatabaseName() + "_other");
  EXPECT_TRUE(other.Held()) << "a lock per database";
  first.reset();
  EXPECT_TRUE(TDataBaseLock(FDb, DatabaseName()).Held()) << "released with its holder";
  // Names the server takes, however long the database name.
  EXPECT_LE(TDataBaseLock::LockName(std::string(64, 'x')).size(), 64U);
  EXPECT_NE(TDataBaseLock::LockName(std::string(63, 'x') + "a"), TDataBaseLock::LockName(std::string(63, 'x') + "b"));
}

// A claim handed on with work to do (a stopped run's tables) stays held until the work is done:
// the server's lock is still taken while it runs, and a later claim of this process waits for it
// instead of being refused.
TEST_F(DataBaseOwnerTest, AClaimHandedOnIsHeldUntilItsWorkIsDone) {
  const std::string dir = Project("shop");
  auto claim = std::make_unique<TProjectDataBaseClaim>(FDb, DatabaseName(), dir, "snapshot");
  ASSERT_TRUE(claim->Held()) << claim->Error();
  std::atomic<bool> lockTakenDuringWork{false}, workDone{false};
  const TDataBaseConfig config = test::TTestServer::Instance().Config("");
  const std::string name = DatabaseName();
  TProjectDataBaseClaim::ReleaseAfter(std::move(claim), [&, config, name] {
    TDataBase probe;
    probe.SetConfig(config);
    lockTakenDuringWork = !TDataBaseLock(probe, name).Held();
    workDone = true;
  });
  const TProjectDataBaseClaim next(FDb, DatabaseName(), dir, "snapshot");
  EXPECT_TRUE(next.Held()) << next.Error();
  EXPECT_TRUE(workDone);
  EXPECT_TRUE(lockTakenDuringWork);
}

/// Runs a snapshot of another folder on the same database while the first run is in its file
/// phase, and keeps that run's result.
class TSecondRunEvents : public TOperationEvents {
 public:
  explicit TSecondRunEvents(std::function<TSnapshotImportResult()> second) : FSecond(std::move(second)) {}
  void OnPhase(int phase, const std::string&, int) override {
    if (phase == ipReadFiles && !Result) Result = FSecond();
  }
  std::optional<TSnapshotImportResult> Result;

 private:
  std::function<TSnapshotImportResult()> FSecond;
};

TEST_F(DataBaseOwnerTest, ASnapshotOfACopyIsRefusedAndTwoRunsOnOneDatabaseDoNotInterleave) {
  const std::string original = Project("shop");
  const std::string copy = Project("shop-copy");
  test::WriteBytes(copy + "/src/b.php", "<?php\nclass B {}\n");

  // Both at once: the second run (the copy's) ends at once; the first is not disturbed (before
  // the lock, the two shared the staging database and both failed).
  TSecondRunEvents events([&] { return Snapshot(copy); });
  const TSnapshotImportResult first = Snapshot(original, false, &events);
  EXPECT_TRUE(first.Success) << first.Message;
  ASSERT_TRUE(events.Result.has_value());
  EXPECT_FALSE(events.Result->Success);
  EXPECT_THAT(events.Result->Message, HasSubstr("Another snapshot, update or validation is using the database"));

  // One after the other: the copy's snapshot and update are refused and leave the original's
  // snapshot as it was (one file, not the copy's two).
  for (const bool update : {false, true}) {
    SCOPED_TRACE(update ? "update" : "snapshot");
    const TSnapshotImportResult refused = Snapshot(copy, update);
    EXPECT_FALSE(refused.Success);
    EXPECT_THAT(refused.Message, HasSubstr("belongs to the project in " + original));
    EXPECT_EQ(Query("SELECT COUNT(*) FROM file WHERE name LIKE '%.php'"),
              (std::vector<std::vector<std::string>>{{"1"}}));
  }
  const TSnapshotImportResult again = Snapshot(original, true);
  EXPECT_TRUE(again.Success) << again.Message;
}

// The server's errors that mean a full disk, by number and by the system's error 28 inside
// their text; the message says which disk and keeps the server's text.
TEST(ServerErrors, AFullDiskIsToldAsSuch) {
  struct TCase {
    const char* Name;
    unsigned ErrorNo;
    const char* Text;
    bool DiskFull;
  };
  const TCase cases[] = {
      {"table full (1114)", 1114, "The table 'function_call' is full", true},
      {"disk full (1021)", 1021, "Disk full (./vnt/x.ibd); waiting for someone to free some space...", true},
      {"disk full of the system layer (20)", 20,
       "Disk is full writing './vnt/x.MAI' (Errcode: 28 \"No space left "
       "on device\")",
       true},
      {"errno 28 from the engine (1030)", 1030, "Got error 28 \"No space left on device\" from storage engine InnoDB",
       true},
      {"errno 28 writing a file (3)", 3,
       "Error writing file './tmp/#sql-1.MAD' (errno: 28 \"No space left on device\")", true},
      {"errno 28 in lower case", 1105, "write failed: errno 28", true},
      {"another errno writing a file", 3, "Error writing file 'x' (errno: 5 \"Input/output error\")", false},
      {"28 as part of a larger number", 1030, "Got error 128 from storage engine", false},
      {"28 in a table name", 1146, "Table 'vnt.t28' doesn't exist", false},
      {"a duplicate key", 1062, "Duplicate entry '28' for key 'PRIMARY'", false},
      {"a lost connection", 2013, "Lost connection to server during query", false},
  };
  const TServerDataPlace privateServer{"/home/u/.config/vintrel/mariadb/data/", true, ""};
  const TServerDataPlace sharedServer{"/var/lib/mysql/", false, "db.example"};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(IsDiskFullError(c.ErrorNo, c.Text), c.DiskFull);
    const std::string message = ServerErrorMessage(c.ErrorNo, c.Text, privateServer);
    if (!c.DiskFull) {
      EXPECT_EQ(message, c.Text);
      continue;
    }
    EXPECT_THAT(message, HasSubstr("The disk of the private database server's data folder "
                                   "/home/u/.config/vintrel/mariadb/data/ is full"));
    EXPECT_THAT(message, HasSubstr(std::string("(the server said: ") + c.Text + ")"));
    EXPECT_THAT(ServerErrorMessage(c.ErrorNo, c.Text, sharedServer),
                HasSubstr("The disk of the database server's data folder (/var/lib/mysql/ on db.example) is full"));
  }
}

// The connection's errors go through the same table: a full table names the server's data
// folder (the private server's, here that of the test server) and keeps the server's text.
TEST_F(DataBaseOwnerTest, TheConnectionTellsAFullTableWithTheDataFolder) {
  FDb.UseDatabase(DatabaseName());
  ASSERT_TRUE(FDb.ExecSql("SET SESSION max_heap_table_size = 16384")) << FDb.LastError();
  ASSERT_TRUE(FDb.ExecSql("CREATE TABLE small (x CHAR(255)) ENGINE=MEMORY")) << FDb.LastError();
  EXPECT_FALSE(FDb.ExecSql("INSERT INTO small SELECT REPEAT('x', 255) FROM seq_1_to_100000"));
  const std::string dataDir = FDb.QueryRows("SELECT @@datadir").at(0).Values.at(0);
  EXPECT_THAT(FDb.LastError(),
              HasSubstr("The disk of the private database server's data folder " + dataDir + " is full"));
  EXPECT_THAT(FDb.LastError(), HasSubstr("(the server said: The table 'small' is full)"));
}

}  // namespace
}  // namespace vintrel
