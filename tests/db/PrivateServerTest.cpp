/*
 * Tests TPrivateServer end to end, against a real MariaDB server and against fake server scripts.
 * Each test works in a temporary directory from TServerDir, whose destructor stops any server
 * there and deletes the tree, so a failed assertion still cleans up. QueryOne and
 * ServerProcessCount look at the server from outside the object under test, through a new client
 * connection and through the process list. The tests cover first use, reuse by a second object,
 * stop and warm start, recovery after a crash, concurrent starts, the guard, failure messages and
 * path limits. The last test checks the shared TDatabaseTest harness.
 */
#include "db/PrivateServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <latch>
#include <thread>

#include "db/TestServer.h"
#include "db/ServerProcess.h"

namespace fs = std::filesystem;
using testing::HasSubstr;
using vintrel::ProcessAlive;
using vintrel::TPrivateServer;
using vintrel::TPrivateServerGuard;

namespace {

// A temporary directory for one server of a test; stops that server and removes everything.
class TServerDir {
 public:
  // MakeTempDir returns an empty path on failure, which the first test asserts against.
  TServerDir() : FPath(vintrel::test::MakeTempDir("vnt-srv-")) {}
  ~TServerDir() {
    // The stop goes through a new object for the same directory, so it works whichever object in
    // the test started the server. It comes before the removal so no server keeps running on a
    // deleted directory.
    TPrivateServer(Server()).Stop();
    vintrel::test::RemoveTree(FPath);
  }
  const std::string& Path() const { return FPath; }
  // The server directory lies below a "conf" directory that does not exist yet, so the first start
  // also has to create a missing parent.
  std::string Server() const { return FPath + "/conf/mariadb"; }

 private:
  std::string FPath;
};

// Runs `sql` on a new connection to `server`; returns the first column of the first row,
// "ERROR: ..." when it fails, "" when there is no row.
std::string QueryOne(const TPrivateServer& server, const std::string& sql) {
  MYSQL* m = mysql_init(nullptr);
  // "localhost" with a socket path makes the client use that unix socket. There is no password and
  // no default database.
  if (mysql_real_connect(m, "localhost", TPrivateServer::ConnectUserName().c_str(), nullptr, nullptr, 0,
                         server.SocketPath().c_str(), 0) == nullptr ||
      mysql_query(m, sql.c_str()) != 0) {
    // The message is copied before mysql_close, because mysql_error reads from the handle.
    std::string e = "ERROR: " + std::string(mysql_error(m));
    mysql_close(m);
    return e;
  }
  std::string value;
  // Statements such as CREATE give no result set, so they return "", which the tests treat as
  // success.
  if (MYSQL_RES* r = mysql_store_result(m)) {
    // A SQL NULL arrives as a null pointer and is returned as "NULL", so it differs from the "" of
    // no row.
    if (MYSQL_ROW row = mysql_fetch_row(r)) value = row[0] != nullptr ? row[0] : "NULL";
    mysql_free_result(r);
  }
  mysql_close(m);
  return value;
}

void WaitUntilEnded(long pid) {
  // Polls every 10 ms for at most 500 rounds, about 5 seconds. It returns quietly if the process
  // still lives, so callers check ProcessAlive themselves.
  for (int i = 0; i < 500 && ProcessAlive(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

int ServerProcessCount(const TPrivateServer& server) {
  // Matching the exact "--datadir=..." argument counts every server on this data directory,
  // whoever launched it. A count of 1 proves there was no duplicate start.
  const std::string datadir = "--datadir=" + server.DataDir();
  return static_cast<int>(vintrel::FindProcesses([&](const std::vector<std::string>& args) {
                            for (const std::string& a : args)
                              if (a == datadir) return true;
                            return false;
                          }).size());
}

TEST(PrivateServer, FirstUseReuseStopAndWarmStart) {
  TServerDir tmp;
  ASSERT_FALSE(tmp.Path().empty());
  TPrivateServer server(tmp.Server());
  EXPECT_THAT(server.Status(), HasSubstr("not set up yet"));
  EXPECT_FALSE(server.IsRunning());

  // First use: the directory (and its missing parent) is created private and initialised.
  ASSERT_EQ(server.EnsureRunning(), "");
  EXPECT_TRUE(server.StartedHere());
  struct stat st {};
  ASSERT_EQ(stat(tmp.Server().c_str(), &st), 0);
  // Masking with 0777 drops the file-type bits, so only the permission bits are compared with
  // 0700.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(fs::exists(server.DataDir() + "/mysql"));
  EXPECT_FALSE(fs::exists(tmp.Server() + "/data.new"));
  const long pid = server.Pid();
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(server.IsRunning());
  // The running status gives the exact pid, socket and data directory, in this order.
  EXPECT_EQ(server.Status(), "MariaDB server running: pid " + std::to_string(pid) + ", socket " + server.SocketPath() +
                                 ", data directory " + server.DataDir());
  EXPECT_EQ(QueryOne(server, "SELECT CURRENT_USER()"), TPrivateServer::ConnectUserName() + "@localhost");
  EXPECT_EQ(QueryOne(server, "SELECT @@character_set_server"), "utf8mb4");
  EXPECT_EQ(QueryOne(server, "SELECT @@skip_networking"), "1");
  // A cache of the source: commits not waited for, pages written once, no binary log.
  EXPECT_EQ(QueryOne(server, "SELECT @@innodb_flush_log_at_trx_commit"), "2");
  EXPECT_EQ(QueryOne(server, "SELECT @@innodb_doublewrite"), "0");
  EXPECT_EQ(QueryOne(server, "SELECT @@log_bin"), "0");
  ASSERT_EQ(QueryOne(server, "CREATE DATABASE keep"), "");
  ASSERT_EQ(QueryOne(server, "CREATE TABLE keep.t (v varchar(10)) ENGINE=InnoDB"), "");
  ASSERT_EQ(QueryOne(server, "INSERT INTO keep.t VALUES ('kept')"), "");

  // A second object (as another process would) reuses the running server.
  TPrivateServer second(tmp.Server());
  ASSERT_EQ(second.EnsureRunning(), "");
  EXPECT_FALSE(second.StartedHere());
  // The second object reports the pid of the server it found rather than starting its own.
  EXPECT_EQ(second.Pid(), pid);
  EXPECT_EQ(ServerProcessCount(server), 1);

  // Stop: the process ends and its files go; stopping again is no error.
  ASSERT_EQ(second.Stop(), "");
  EXPECT_FALSE(ProcessAlive(pid));
  EXPECT_FALSE(fs::exists(server.PidFile()));
  EXPECT_FALSE(fs::exists(server.SocketPath()));
  EXPECT_FALSE(server.IsRunning());
  EXPECT_EQ(server.Status(), "MariaDB server not running (data directory " + server.DataDir() + ")");
  // Stopping an already stopped server returns no error.
  EXPECT_EQ(second.Stop(), "");

  // Warm start on the initialised data directory keeps the data.
  ASSERT_EQ(server.EnsureRunning(), "");
  EXPECT_TRUE(server.StartedHere());
  // A new pid shows that a new process runs on the same data.
  EXPECT_NE(server.Pid(), pid);
  EXPECT_EQ(QueryOne(server, "SELECT v FROM keep.t"), "kept");
}

TEST(PrivateServer, RecoversAfterKill9) {
  TServerDir tmp;
  vintrel::test::CopyTemplateData(tmp.Server());  // saves the initialisation's time
  TPrivateServer server(tmp.Server());
  ASSERT_EQ(server.EnsureRunning(), "");
  ASSERT_EQ(QueryOne(server, "CREATE DATABASE crash"), "");
  ASSERT_EQ(QueryOne(server, "CREATE TABLE crash.t (v int) ENGINE=InnoDB"), "");
  ASSERT_EQ(QueryOne(server, "INSERT INTO crash.t VALUES (42)"), "");
  const long pid = server.Pid();
  ASSERT_GT(pid, 0);

  // SIGKILL gives the server no chance to remove its pid file or socket, unlike Stop.
  ASSERT_EQ(kill(static_cast<pid_t>(pid), SIGKILL), 0);
  WaitUntilEnded(pid);
  ASSERT_FALSE(ProcessAlive(pid));
  // The crash leaves its pid file and socket behind.
  EXPECT_TRUE(fs::exists(server.PidFile()));
  EXPECT_TRUE(fs::exists(server.SocketPath()));
  // The status reads "not running" although the pid file exists, so the status does not rest on
  // the file's presence alone.
  EXPECT_THAT(server.Status(), HasSubstr("not running"));
  EXPECT_FALSE(server.IsRunning());

  // A new object, as the next program run would have.
  TPrivateServer again(tmp.Server());
  // The start succeeds despite the stale pid file and socket left by the crash.
  ASSERT_EQ(again.EnsureRunning(), "");
  EXPECT_TRUE(again.StartedHere());
  EXPECT_NE(again.Pid(), pid);
  // InnoDB recovered the committed row.
  EXPECT_EQ(QueryOne(again, "SELECT v FROM crash.t"), "42");
}

TEST(PrivateServer, ConcurrentStartsShareOneServer) {
  TServerDir tmp;
  TPrivateServer a(tmp.Server()), b(tmp.Server());
  std::string errorA, errorB;
  // A latch of 2 releases both threads together, so their EnsureRunning calls overlap as closely
  // as possible.
  std::latch go(2);
  std::thread ta([&] {
    go.arrive_and_wait();
    errorA = a.EnsureRunning();
  });
  std::thread tb([&] {
    go.arrive_and_wait();
    errorB = b.EnsureRunning();
  });
  ta.join();
  tb.join();
  ASSERT_EQ(errorA, "");
  ASSERT_EQ(errorB, "");
  // Two bools that differ mean exactly one object started the server.
  EXPECT_NE(a.StartedHere(), b.StartedHere()) << "exactly one of them starts the server";
  EXPECT_EQ(a.Pid(), b.Pid());
  // A single process on the data directory shows that the losing start did not launch a second
  // server.
  EXPECT_EQ(ServerProcessCount(a), 1);
}

TEST(PrivateServer, GuardStopsOnlyWhatItStarted) {
  TServerDir tmp;
  vintrel::test::CopyTemplateData(tmp.Server());
  long pid = 0;
  {
    TPrivateServer server(tmp.Server());
    TPrivateServerGuard guard(server);
    ASSERT_EQ(server.EnsureRunning(), "");
    pid = server.Pid();
  }
  // Leaving the scope destroys the guard first and then the server object. The process is gone
  // because this object started it.
  EXPECT_FALSE(ProcessAlive(pid)) << "the guard stops the server its object started";

  TPrivateServer owner(tmp.Server());
  ASSERT_EQ(owner.EnsureRunning(), "");
  {
    TPrivateServer user(tmp.Server());
    TPrivateServerGuard guard(user);
    ASSERT_EQ(user.EnsureRunning(), "");
  }
  // The guard of an object that only found the server running leaves that server alone.
  EXPECT_TRUE(owner.IsRunning()) << "a server found running stays running";
}

// Fake server programs show how failures are reported without a real server.
struct TFailureCase {
  const char* Name;
  const char* InstallDbScript;  ///< nullptr: no mariadb-install-db at all
  const char* ServerScript;     ///< nullptr: no mariadbd at all
  std::vector<std::string> Expected;
};

void WriteScript(const std::string& path, const std::string& body) {
  // The temporary stream writes and closes the file before the permissions change.
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  // owner_all makes the script executable, which the program search requires.
  fs::permissions(path, fs::perms::owner_all);
}

TEST(PrivateServer, FailuresGiveOneClearMessage) {
  // Creates "<datadir>/mysql" from the --datadir argument, so the fake set-up leaves a data
  // directory that looks initialised.
  const char* makeData =
      "for a in \"$@\"; do case \"$a\" in --datadir=*) mkdir -p \"${a#--datadir=}/mysql\";; esac; "
      "done";
  const TFailureCase cases[] = {
      {"no server program",
       nullptr,
       nullptr,
       {"MariaDB server not found: install the Debian package mariadb-server-core"}},
      {"no set-up program",
       nullptr,
       "exit 1",
       {"mariadb-install-db not found: install the Debian package mariadb-server-core"}},
      {"set-up fails",
       "echo 'install exploded'; exit 3",
       "exit 1",
       {"Could not initialise the MariaDB data directory", "exit code 3", "install exploded"}},
      {"server ends at once",
       makeData,
       "echo \"unknown variable 'bogus'\" >&2; exit 1",
       {"The MariaDB server ended while starting", "unknown variable 'bogus'"}},
      {"server never answers",
       makeData,
       "echo $$ > \"$0.pid\"; echo 'waiting forever'; exec sleep 30",
       {"did not accept connections within 1 seconds", "waiting forever"}},
  };
  for (const TFailureCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TServerDir tmp;
    const std::string bin = tmp.Path() + "/bin";
    fs::create_directory(bin);
    if (c.InstallDbScript != nullptr) WriteScript(bin + "/mariadb-install-db", c.InstallDbScript);
    if (c.ServerScript != nullptr) WriteScript(bin + "/mariadbd", c.ServerScript);
    TPrivateServer server(tmp.Server());
    // Only the fake bin directory is searched, so an installed MariaDB cannot be found.
    server.SetSearchPath({bin});
    server.SetTimeoutMs(300);
    std::string error = server.EnsureRunning();
    for (const std::string& e : c.Expected) EXPECT_THAT(error, HasSubstr(e));
    EXPECT_FALSE(server.StartedHere());
    if (c.ServerScript == nullptr) {
      // Without a server program, the failure comes before any server directory is made.
      EXPECT_FALSE(fs::exists(tmp.Server())) << "nothing created";
    }
    // A server that never answered is not left running.
    std::ifstream pidFile(bin + "/mariadbd.pid");
    long pid = 0;
    // Only the "never answers" script writes this file; in the other cases the read fails and the
    // check is skipped.
    if (pidFile >> pid) {
      WaitUntilEnded(pid);
      EXPECT_FALSE(ProcessAlive(pid));
    }
  }
}

TEST(PrivateServer, SocketPathTooLong) {
  // "/tmp/" plus 120 characters is already longer than a unix socket path allows, before any
  // socket name is added.
  TPrivateServer server("/tmp/" + std::string(120, 'd'));
  EXPECT_THAT(server.EnsureRunning(), HasSubstr("socket is too long"));
  // The length is rejected before the directory is created.
  EXPECT_FALSE(fs::exists("/tmp/" + std::string(120, 'd')));
}

TEST(PrivateServer, DirForConfigFile) {
  EXPECT_EQ(TPrivateServer::DirForConfigFile("/home/u/.config/vintrel/config.ini"), "/home/u/.config/vintrel/mariadb");
  EXPECT_EQ(TPrivateServer::DirForConfigFile("config.ini"), "mariadb");
  // A relative directory is made absolute against the current directory, and its trailing slash is
  // dropped.
  EXPECT_EQ(TPrivateServer("rel/dir/").Dir(), (fs::current_path() / "rel/dir").string());
}

// The harness itself: a fresh, empty database per test on the shared server.
class TestServerHarness : public vintrel::test::TDatabaseTest {};

TEST_F(TestServerHarness, FreshDatabaseAndSimpleQuery) {
  EXPECT_THAT(DatabaseName(), testing::StartsWith("vnt_test_"));
  EXPECT_TRUE(Query("SHOW TABLES").empty());
  ASSERT_EQ(Exec("CREATE TABLE file (id int unsigned NOT NULL auto_increment, name varchar(50), "
                 "PRIMARY KEY (id))"),
            "");
  // A two-byte UTF-8 sequence checks that non-ASCII text makes the round trip unchanged.
  ASSERT_EQ(Exec("INSERT INTO file (name) VALUES ('/a.php'), ('/b/\xC3\xA9.php'), (NULL)"), "");
  const std::vector<std::vector<std::string>> expected = {{"1", "/a.php"}, {"2", "/b/\xC3\xA9.php"}, {"3", "NULL"}};
  EXPECT_EQ(Query("SELECT id, name FROM file ORDER BY id"), expected);
  EXPECT_EQ(Query("SELECT DATABASE()"), (std::vector<std::vector<std::string>>{{DatabaseName()}}));
  // Exec returns the server's error text instead of failing the test.
  EXPECT_THAT(Exec("SELECT nonsense FROM nowhere"), HasSubstr("doesn't exist"));
}

}  // namespace
