/*
 * Implements the test harness: temporary directories, a cached template data directory, the shared
 * server of one test program and the per-test database fixture. The first MakeTempDir call in a
 * program clears directories left by dead test programs, stopping any server inside them.
 * TTestServer::Instance creates one server object on first use, either in the directory named by
 * VINTREL_TEST_SERVER_DIR or in a temporary one. A gtest global environment calls Shutdown after
 * all tests have run. TDatabaseTest::SetUp makes sure the server runs, creates a randomly named
 * database over an admin connection and opens a second connection to it, and TearDown drops that
 * database.
 */
#include "db/TestServer.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "db/ServerProcess.h"

namespace fs = std::filesystem;

namespace vintrel::test {

namespace {

constexpr const char* kTempPrefix = "vnt-srv-";
constexpr const char* kConfigDirPrefix = "vnt-cfg-";
// Set by Instance and read by the environment's TearDown. It stays null when no test used the
// server, so nothing is shut down.
TTestServer* gInstance = nullptr;

std::string TempBase() {
  const char* tmp = std::getenv("TMPDIR");
  // Keep room for "/vnt-srv-XXXXXX/mysqld.sock" within a unix socket's 107 characters.
  if (tmp != nullptr && tmp[0] == '/' && std::string(tmp).size() < 60) return tmp;
  return "/tmp";
}

bool OwnerAlive(const fs::path& dir) {
  std::ifstream in(dir / "owner.pid");
  long pid = 0;
  // A missing or unreadable owner.pid counts as alive, so such a directory is kept.
  if (!(in >> pid) || pid <= 0) return true;  // not ours or being created: leave it
  return ProcessAlive(pid);
}

// Directories of test programs that crashed before their end still hold a running server:
// stop those servers and remove the directories, so crashed runs leave nothing behind.
void RemoveOrphans() {
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(TempBase(), ec)) {
    const std::string name = e.path().filename().string();
    // Server directories of the suites and the config directories of the window and app tests.
    const bool ours = name.rfind(kTempPrefix, 0) == 0 || name.rfind(kConfigDirPrefix, 0) == 0;
    if (!ours || !e.is_directory(ec) || OwnerAlive(e.path())) continue;
    struct stat st {};
    // Only directories owned by this user are touched.
    if (stat(e.path().c_str(), &st) != 0 || st.st_uid != geteuid()) continue;
    // The server directory is the temporary directory or one below it (tests of the server
    // itself); each has its lock file.
    std::vector<std::string> serverDirs;
    for (auto it = fs::recursive_directory_iterator(e.path(), ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (ec) break;
      if (it->path().filename() == "server.lock") serverDirs.push_back(it->path().parent_path());
      // Data directories are not descended into. They hold no lock file and can be large.
      if (it->path().filename() == "data") it.disable_recursion_pending();
    }
    // Each server is stopped before its tree is removed.
    for (const std::string& dir : serverDirs) TPrivateServer(dir).Stop();
    RemoveTree(e.path().string());
  }
}

std::string RandomHex(size_t digits) {
  // Seeded once for the whole program. 12 hex digits give 48 bits, so test databases on a shared
  // server are unlikely to collide.
  static std::mt19937_64 generator{std::random_device{}()};
  static const char* hex = "0123456789abcdef";
  std::string s;
  // 2^64 is divisible by 16, so each digit is equally likely.
  for (size_t i = 0; i < digits; ++i) s += hex[generator() % 16];
  return s;
}

// Identifies the server program a template was made with; a template of another one is remade.
std::string ServerProgramKey() {
  const std::string path = FindExecutable("mariadbd", DefaultProgramSearchPath());
  struct stat st {};
  if (path.empty() || stat(path.c_str(), &st) != 0) return {};
  // The size and modification time change when the server binary is replaced, which makes an old
  // template mismatch.
  return path + " " + std::to_string(st.st_size) + " " + std::to_string(st.st_mtime);
}

std::string ReadText(const fs::path& file) {
  std::ifstream in(file);
  std::string text;
  // Only the first line is read, so the newline written after the key is not part of the
  // comparison.
  std::getline(in, text);
  return text;
}

class TTestServerEnvironment : public ::testing::Environment {
 public:
  void TearDown() override {
    if (gInstance != nullptr) gInstance->Shutdown();
  }
};

// Registered during static initialisation. gtest owns the environment and runs its TearDown after
// all tests.
[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new TTestServerEnvironment);

}  // namespace

std::string MakeTempDir(const std::string& prefix) {
  // A test program that crashed left its directory and a running server behind: clear those
  // first, whichever suite made them.
  static const bool orphansRemoved = (RemoveOrphans(), true);
  (void)orphansRemoved;
  std::string pattern = TempBase() + "/" + prefix + "XXXXXX";
  // mkdtemp replaces the X's in place and creates the directory with mode 0700.
  if (mkdtemp(pattern.data()) == nullptr) return {};
  // owner.pid lets RemoveOrphans in later programs tell whether this program has ended.
  std::ofstream(pattern + "/owner.pid") << getpid() << '\n';
  return pattern;
}

void RemoveTree(const std::string& dir) {
  std::error_code ec;
  if (!dir.empty()) fs::remove_all(dir, ec);
}

bool CopyTemplateData(const std::string& serverDir) {
  const std::string key = ServerProgramKey();
  std::error_code ec;
  // The template lives beside the test executable, so test programs of the same build and later
  // runs share it.
  const fs::path base = fs::read_symlink("/proc/self/exe", ec).parent_path() / "vnt-server-template";
  if (!ec) fs::create_directories(base, ec);
  if (key.empty() || ec) return false;
  int lock = open((base / "template.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock < 0) return false;
  // The exclusive lock, retried when interrupted, serialises template creation between concurrent
  // test programs. Closing the descriptor releases it.
  while (flock(lock, LOCK_EX) != 0 && errno == EINTR) {
  }
  // The template is used only if it was made with the current server binary and holds an
  // initialised data directory.
  bool ready = ReadText(base / "key") == key && fs::exists(base / "data" / "mysql", ec);
  if (!ready) {
    // Made once: a first use in a short temporary directory, stopped cleanly, then kept.
    fs::remove(base / "key", ec);
    fs::remove_all(base / "data", ec);
    // The temporary directory itself is the server directory, so its data lands in made + "/data".
    const std::string made = MakeTempDir(kTempPrefix);
    TPrivateServer server(made);
    // Copying only after a successful stop gives a consistent set of files.
    if (!made.empty() && server.EnsureRunning().empty() && server.Stop().empty()) {
      fs::copy(made + "/data", base / "data", fs::copy_options::recursive, ec);
      if (!ec) std::ofstream(base / "key") << key << '\n';
      ready = !ec;
    }
    // The temporary directory is removed whether or not the template was made.
    RemoveTree(made);
  }
  if (ready) {
    fs::create_directories(fs::path(serverDir).parent_path(), ec);
    // Created private, like a first start. The copy then goes into its data subdirectory.
    mkdir(serverDir.c_str(), 0700);
    fs::copy(base / "data", serverDir + "/data", fs::copy_options::recursive, ec);
    ready = !ec;
  }
  close(lock);
  return ready;
}

TTestServer::TTestServer(std::string dir, bool temporary)
    : FDir(std::move(dir)), FTemporary(temporary), FServer(FDir) {}

TTestServer& TTestServer::Instance() {
  if (gInstance == nullptr) {
    const char* shared = std::getenv("VINTREL_TEST_SERVER_DIR");
    if (shared != nullptr && shared[0] != '\0') {
      gInstance = new TTestServer(shared, false);
    } else {
      // If MakeTempDir fails, FDir is empty and EnsureRunning reports that instead of starting.
      gInstance = new TTestServer(MakeTempDir(kTempPrefix), true);
    }
  }
  return *gInstance;
}

std::string TTestServer::EnsureRunning() {
  if (FDir.empty()) return "could not create a temporary directory for the test server";
  std::error_code ec;
  // Only temporary directories get the template copy. If the copy fails, the server initialises
  // the data itself.
  if (FTemporary && !fs::exists(FDir + "/data/mysql", ec)) CopyTemplateData(FDir);
  return FServer.EnsureRunning();
}

void TTestServer::Shutdown() {
  if (FTemporary) {
    // Errors go to stderr, since no test remains to fail.
    if (std::string e = FServer.Stop(); !e.empty()) std::fprintf(stderr, "test server: %s\n", e.c_str());
    RemoveTree(FDir);
  }
}

MYSQL* TTestServer::Connect(const std::string& database, std::string& error) const {
  MYSQL* m = mysql_init(nullptr);
  if (m == nullptr) {
    error = "out of memory";
    return nullptr;
  }
  if (mysql_real_connect(m, "localhost", TPrivateServer::ConnectUserName().c_str(), nullptr,
                         database.empty() ? nullptr : database.c_str(), 0, FServer.SocketPath().c_str(),
                         0) == nullptr) {
    error = mysql_error(m);
    mysql_close(m);
    return nullptr;
  }
  // The character set is set after connecting, on the open handle.
  mysql_set_character_set(m, "utf8mb4");
  return m;
}

TDataBaseConfig TTestServer::Config(const std::string& database) const {
  TDataBaseConfig config;
  config.UserName = TPrivateServer::ConnectUserName();
  config.Socket = FServer.SocketPath();
  config.DataBaseName = database;
  return config;
}

void TDatabaseTest::SetUp() {
  TTestServer& server = TTestServer::Instance();
  std::string error = server.EnsureRunning();
  ASSERT_EQ(error, "") << "the test MariaDB server did not start";
  MYSQL* admin = server.Connect("", error);
  ASSERT_NE(admin, nullptr) << error;
  FDatabaseName = "vnt_test_" + RandomHex(12);
  std::string create = "CREATE DATABASE `" + FDatabaseName + "`";
  bool created = mysql_query(admin, create.c_str()) == 0;
  // The error is copied before closing, and the ASSERT comes after the close, so a failure does
  // not leak the handle.
  std::string createError = created ? "" : mysql_error(admin);
  mysql_close(admin);
  ASSERT_TRUE(created) << createError;
  FConnection = server.Connect(FDatabaseName, error);
  ASSERT_NE(FConnection, nullptr) << error;
}

void TDatabaseTest::TearDown() {
  if (FConnection != nullptr && !FDatabaseName.empty()) {
    std::string drop = "DROP DATABASE IF EXISTS `" + FDatabaseName + "`";
    // The drop runs on the test's own connection before it is closed.
    EXPECT_EQ(mysql_query(FConnection, drop.c_str()), 0) << mysql_error(FConnection);
  }
  if (FConnection != nullptr) mysql_close(FConnection);
  FConnection = nullptr;
}

std::string TDatabaseTest::Exec(const std::string& sql) {
  if (mysql_query(FConnection, sql.c_str()) != 0) return mysql_error(FConnection);
  // A statement that returns rows must have them read before the next one.
  if (MYSQL_RES* r = mysql_store_result(FConnection)) mysql_free_result(r);
  return {};
}

std::vector<std::vector<std::string>> TDatabaseTest::Query(const std::string& sql) {
  std::vector<std::vector<std::string>> rows;
  if (mysql_query(FConnection, sql.c_str()) != 0) {
    ADD_FAILURE() << sql << ": " << mysql_error(FConnection);
    return rows;
  }
  MYSQL_RES* result = mysql_store_result(FConnection);
  if (result == nullptr) return rows;
  unsigned int fields = mysql_num_fields(result);
  while (MYSQL_ROW row = mysql_fetch_row(result)) {
    // Lengths keep values with embedded zero bytes whole.
    unsigned long* lengths = mysql_fetch_lengths(result);
    std::vector<std::string> values;
    for (unsigned int i = 0; i < fields; ++i)
      values.push_back(row[i] == nullptr ? "NULL" : std::string(row[i], lengths[i]));
    rows.push_back(std::move(values));
  }
  mysql_free_result(result);
  return rows;
}

}  // namespace vintrel::test
