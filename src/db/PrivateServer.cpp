#include "db/PrivateServer.h"

#include <fcntl.h>
#include <mysql.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "util/XdgPaths.h"
#include "db/ServerProcess.h"

namespace fs = std::filesystem;

namespace vintrel {

namespace {

constexpr const char* kMissingServer = "MariaDB server not found: install the Debian package mariadb-server-core";
constexpr std::uintmax_t kMaxErrorLogSize = 1024 * 1024;  // older messages go to error.log.old
constexpr auto kPollInterval = std::chrono::milliseconds(20);
// Room for the bulk writes of a snapshot. The buffer pool holds a large project's tables, and
// the redo log is large enough that a snapshot's writes do not force the server to write its
// pages out early to make room in the log: with a small log a snapshot of 6,000 files wrote
// its data pages seven times over and cost the server half as much time again. A new data
// directory (and the test servers' template) is made with a small log, which the server
// resizes when it starts (MariaDB 10.5 and later), so copies of a template stay small.
constexpr const char* kBufferPoolSize = "--innodb-buffer-pool-size=512M";
constexpr const char* kInstallLogFileSize = "--innodb-log-file-size=16M";
constexpr const char* kLogFileSize = "--innodb-log-file-size=256M";
// What a snapshot is: a cache of the source that the next snapshot rebuilds. A crash of the
// machine during a run may lose that run (never a completed snapshot: the import makes its
// last commit durable itself, TSnapshotImport), so commits are written to the operating
// system without waiting for the disk, pages are written once (no doublewrite buffer), and no
// binary log is kept. A large log buffer lets a flush of many rows go to the redo log in few
// writes.
constexpr const char* kCacheSettings[] = {
    "--innodb-flush-log-at-trx-commit=2",
    "--innodb-doublewrite=0",
    "--skip-log-bin",
    "--innodb-log-buffer-size=64M",
};

// Login name of the effective user; empty when the password database does not know it.
std::string LoginName() { return CurrentUserAccount().LoginName; }

// Exclusive lock on a file for the life of the object; serialises starting and stopping.
class TLockFile {
 public:
  explicit TLockFile(const std::string& path) {
    FFd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (FFd < 0) {
      FError = "Could not open the lock file " + path + ": " + std::strerror(errno);
      return;
    }
    while (flock(FFd, LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      FError = "Could not lock " + path + ": " + std::strerror(errno);
      break;
    }
  }
  ~TLockFile() {
    if (FFd >= 0) close(FFd);  // closing releases the lock
  }
  TLockFile(const TLockFile&) = delete;
  TLockFile& operator=(const TLockFile&) = delete;
  const std::string& Error() const { return FError; }

 private:
  int FFd = -1;
  std::string FError;
};

long ReadPidFile(const std::string& path) {
  std::ifstream in(path);
  long pid = 0;
  if (!(in >> pid) || pid <= 0) return 0;
  return pid;
}

std::uintmax_t FileSize(const std::string& path) {
  std::error_code ec;
  std::uintmax_t size = fs::file_size(path, ec);
  return ec ? 0 : size;
}

// The part of a log from `offset` on that explains a failure, for error messages: its error
// lines when it has any (the rest of such logs is advice), else its last lines.
std::string LogExcerpt(const std::string& path, std::uintmax_t offset) {
  constexpr size_t kMaxLines = 20;
  std::ifstream in(path, std::ios::binary);
  if (!in) return "(no log " + path + ")";
  in.seekg(static_cast<std::streamoff>(offset));
  std::deque<std::string> last, errors;
  std::string line;
  while (std::getline(in, line)) {
    // "[ERROR]" of the server, "ERROR: <code>" of the bootstrap's statements
    if (line.find("ERROR") != std::string::npos) errors.push_back(line);
    last.push_back(line);
    if (errors.size() > kMaxLines) errors.pop_front();
    if (last.size() > kMaxLines) last.pop_front();
  }
  std::string text;
  for (const std::string& l : errors.empty() ? last : errors) text += "\n  " + l;
  return text.empty() ? "(log " + path + " is empty)" : text;
}

std::string Seconds(int ms) { return std::to_string((ms + 999) / 1000); }

void InitClientLibrary() {
  static std::once_flag once;
  std::call_once(once, [] { mysql_library_init(0, nullptr, nullptr); });
}

}  // namespace

TPrivateServer::TPrivateServer(std::string serverDir) : FSearchPath(DefaultProgramSearchPath()) {
  if (!serverDir.empty()) {
    std::error_code ec;
    fs::path p = fs::absolute(fs::path(serverDir), ec).lexically_normal();
    FDir = p.string();
    while (FDir.size() > 1 && FDir.back() == '/') FDir.pop_back();
  }
}

std::string TPrivateServer::DirForConfigFile(const std::string& configFileName) {
  fs::path dir = fs::path(configFileName).parent_path();
  return (dir.empty() ? fs::path("mariadb") : dir / "mariadb").string();
}

std::string TPrivateServer::ConnectUserName() {
  std::string name = LoginName();
  return name.empty() ? "root" : name;
}

bool TPrivateServer::IsOurServer(const std::vector<std::string>& args) const {
  if (args.empty()) return false;
  std::string program = fs::path(args[0]).filename().string();
  if (program.rfind("mariadbd", 0) != 0 && program.rfind("mysqld", 0) != 0) return false;
  const std::string datadir = "--datadir=" + DataDir();
  for (const std::string& a : args)
    if (a == datadir) return true;
  return false;
}

long TPrivateServer::Pid() const {
  if (FDir.empty()) return 0;
  long pid = ReadPidFile(PidFile());
  if (pid > 0 && ProcessAlive(pid) && IsOurServer(ProcessArguments(pid))) return pid;
  // No pid file (not written yet while starting, or removed): look for the process itself,
  // so that a second server is never started on the same data directory.
  std::vector<long> pids = FindProcesses([this](const std::vector<std::string>& args) { return IsOurServer(args); });
  return pids.empty() ? 0 : pids.front();
}

std::string TPrivateServer::TryConnect() const {
  InitClientLibrary();
  MYSQL* m = mysql_init(nullptr);
  if (m == nullptr) return "out of memory";
  unsigned int timeout = 5;
  mysql_optionsv(m, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
  mysql_optionsv(m, MYSQL_OPT_READ_TIMEOUT, &timeout);
  mysql_optionsv(m, MYSQL_OPT_WRITE_TIMEOUT, &timeout);
  std::string error;
  if (mysql_real_connect(m, "localhost", ConnectUserName().c_str(), nullptr, nullptr, 0, SocketPath().c_str(), 0) ==
      nullptr)
    error = mysql_error(m);
  mysql_close(m);
  return error;
}

bool TPrivateServer::IsRunning() const { return Pid() > 0 && TryConnect().empty(); }

std::string TPrivateServer::PrepareDir() const {
  std::error_code ec;
  fs::path dir(FDir);
  if (!fs::exists(dir, ec)) {
    fs::create_directories(dir.parent_path(), ec);
    if (mkdir(FDir.c_str(), 0700) != 0 && errno != EEXIST)
      return "Could not create the MariaDB server directory " + FDir + ": " + std::strerror(errno);
  }
  struct stat st {};
  if (stat(FDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return "The MariaDB server directory " + FDir + " is not a directory";
  // The socket and the data are for this user only.
  if (st.st_uid == geteuid() && (st.st_mode & 077) != 0) chmod(FDir.c_str(), 0700);
  if (mkdir(TempDir().c_str(), 0700) != 0 && errno != EEXIST)
    return "Could not create " + TempDir() + ": " + std::strerror(errno);
  return {};
}

void TPrivateServer::RemoveStaleFiles() const {
  // Only called under the lock while no server process of this directory exists.
  for (const std::string& f : {PidFile(), SocketPath(), SocketPath() + ".lock"}) unlink(f.c_str());
}

std::string TPrivateServer::Initialise(const std::string& installDb) const {
  const std::string fresh = FDir + "/data.new";
  std::error_code ec;
  fs::remove_all(fresh, ec);  // left by an initialisation that was interrupted
  std::ofstream(InstallLog(), std::ios::trunc).close();
  std::vector<std::string> argv = {installDb, "--no-defaults", "--datadir=" + fresh, "--skip-test-db", "--force"};
  std::string login = LoginName();
  if (login.empty()) {
    // Without a name unix-socket authentication cannot work; root without a password is as
    // private here, because only this user can reach the socket in the 0700 directory.
    argv.push_back("--auth-root-authentication-method=normal");
  } else {
    argv.push_back("--auth-root-authentication-method=socket");
    argv.push_back("--auth-root-socket-user=" + login);
  }
  // Passed through to the bootstrap server: a small redo log (resized at start), and temporary
  // files of its own (bootstraps that share /tmp can trip over each other's temporary tables).
  // The set-up program is a shell script that splits the options it passes on at blanks, so
  // the temporary directory (a path that may hold a space) goes through the environment, whose
  // TMPDIR the server takes for its default; the data directory it quotes.
  argv.push_back(kInstallLogFileSize);
  std::string error;
  int rc = RunProgram(argv, FDir, InstallLog(), error, {"TMPDIR=" + TempDir()});
  if (rc != 0) {
    if (error.empty()) error = installDb + " failed with exit code " + std::to_string(rc);
    return "Could not initialise the MariaDB data directory " + DataDir() + ": " + error + LogExcerpt(InstallLog(), 0);
  }
  fs::rename(fresh, DataDir(), ec);
  if (ec) return "Could not initialise the MariaDB data directory " + DataDir() + ": " + ec.message();
  return {};
}

std::string TPrivateServer::Start(const std::string& mariadbd) {
  std::error_code ec;
  if (FileSize(ErrorLog()) > kMaxErrorLogSize) fs::rename(ErrorLog(), ErrorLog() + ".old", ec);
  std::uintmax_t logOffset = FileSize(ErrorLog());
  std::vector<std::string> argv = {
      mariadbd,
      "--no-defaults",
      "--datadir=" + DataDir(),
      "--socket=" + SocketPath(),
      "--pid-file=" + PidFile(),
      "--log-error=" + ErrorLog(),
      "--tmpdir=" + TempDir(),
      "--skip-networking",
      "--skip-name-resolve",
      "--character-set-server=utf8mb4",
      "--collation-server=utf8mb4_general_ci",
      kBufferPoolSize,
      kLogFileSize,
      "--max-connections=50",
      // The largest value the program writes is a stored file text (Base64, up to the
      // analysis's size limit of config.ini), held in one row of a batch: the server takes
      // the largest packet there is.
      "--max-allowed-packet=1G",
  };
  argv.insert(argv.end(), std::begin(kCacheSettings), std::end(kCacheSettings));
  if (geteuid() == 0) argv.push_back("--user=root");  // mariadbd refuses root otherwise
  std::string error;
  long pid = SpawnDetached(argv, FDir, ErrorLog(), error);
  if (pid <= 0) return "Could not start the MariaDB server: " + error;
  error = WaitUntilReady(pid, static_cast<long>(logOffset), true);
  if (error.empty()) FStartedHere = true;
  return error;
}

std::string TPrivateServer::WaitUntilReady(long pid, long logOffset, bool startedHere) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(FTimeoutMs);
  std::string lastError;
  for (;;) {
    lastError = TryConnect();
    if (lastError.empty()) return {};
    if (!ProcessAlive(pid))
      return "The MariaDB server ended while starting (log " + ErrorLog() +
             "):" + LogExcerpt(ErrorLog(), static_cast<std::uintmax_t>(logOffset));
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(kPollInterval);
  }
  std::string message = "The MariaDB server (pid " + std::to_string(pid) + ") did not accept connections within " +
                        Seconds(FTimeoutMs) + " seconds (" + lastError + "); log " + ErrorLog() + ":" +
                        LogExcerpt(ErrorLog(), static_cast<std::uintmax_t>(logOffset));
  if (startedHere) {
    // Leave nothing behind that we started and that does not work.
    kill(static_cast<pid_t>(pid), SIGTERM);
    WaitUntilEnded(pid);
  }
  return message;
}

std::string TPrivateServer::WaitUntilEnded(long pid) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(FTimeoutMs);
  while (ProcessAlive(pid)) {
    if (std::chrono::steady_clock::now() >= deadline)
      return "The MariaDB server (pid " + std::to_string(pid) + ") did not stop within " + Seconds(FTimeoutMs) +
             " seconds";
    std::this_thread::sleep_for(kPollInterval);
  }
  return {};
}

std::string TPrivateServer::EnsureRunning() {
  if (FDir.empty()) return "No directory given for the MariaDB server";
  if (SocketPath().size() >= sizeof(sockaddr_un{}.sun_path))
    return "The path of the MariaDB server socket is too long (" + std::to_string(SocketPath().size()) +
           " characters, at most " + std::to_string(sizeof(sockaddr_un{}.sun_path) - 1) + "): " + SocketPath();
  // Fast path: reuse a running server without taking the lock.
  long pid = ReadPidFile(PidFile());
  if (pid > 0 && ProcessAlive(pid) && IsOurServer(ProcessArguments(pid)) && TryConnect().empty()) return {};

  const std::string mariadbd = FindExecutable("mariadbd", FSearchPath);
  if (mariadbd.empty()) return kMissingServer;
  if (std::string e = PrepareDir(); !e.empty()) return e;
  TLockFile lock(LockFile());
  if (!lock.Error().empty()) return lock.Error();

  // Another process may have started it while we waited for the lock, or a server may still be
  // starting or recovering: wait for it rather than starting a second one.
  pid = Pid();
  if (pid > 0) {
    if (TryConnect().empty()) return {};
    return WaitUntilReady(pid, static_cast<long>(FileSize(ErrorLog())), false);
  }
  // No server process: whatever pid file or socket is there was left by a crash.
  RemoveStaleFiles();
  std::error_code ec;
  if (!fs::exists(DataDir() + "/mysql", ec)) {
    const std::string installDb = FindExecutable("mariadb-install-db", FSearchPath);
    if (installDb.empty())
      return "MariaDB server set-up program mariadb-install-db not found: install the Debian "
             "package mariadb-server-core";
    if (std::string e = Initialise(installDb); !e.empty()) return e;
  }
  return Start(mariadbd);
}

std::string TPrivateServer::Stop() {
  std::error_code ec;
  if (FDir.empty() || !fs::exists(FDir, ec)) return {};
  TLockFile lock(LockFile());
  if (!lock.Error().empty()) return lock.Error();
  long pid = Pid();
  if (pid > 0) {
    if (kill(static_cast<pid_t>(pid), SIGTERM) != 0 && errno != ESRCH)
      return "Could not stop the MariaDB server (pid " + std::to_string(pid) + "): " + std::strerror(errno);
    if (std::string e = WaitUntilEnded(pid); !e.empty()) return e;
  }
  RemoveStaleFiles();
  FStartedHere = false;
  return {};
}

std::string TPrivateServer::Status() const {
  long pid = Pid();
  if (pid > 0) {
    std::string error = TryConnect();
    if (error.empty())
      return "MariaDB server running: pid " + std::to_string(pid) + ", socket " + SocketPath() + ", data directory " +
             DataDir();
    return "MariaDB server process " + std::to_string(pid) + " runs but does not accept connections on " +
           SocketPath() + " (" + error + "); log " + ErrorLog();
  }
  std::error_code ec;
  if (!fs::exists(DataDir() + "/mysql", ec))
    return "MariaDB server not running; data directory " + DataDir() + " not set up yet";
  return "MariaDB server not running (data directory " + DataDir() + ")";
}

bool TPrivateServer::InUse() const {
  if (FDir.empty()) return false;
  const int fd = open(UsersLockFile().c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;  // never used since the directory was made
  int rc;
  while ((rc = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  const bool inUse = rc != 0 && errno == EWOULDBLOCK;
  close(fd);
  return inUse;
}

TPrivateServerUse::TPrivateServerUse(const TPrivateServer& server) {
  if (server.Dir().empty()) return;
  FFd = open(server.UsersLockFile().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (FFd < 0) return;
  while (flock(FFd, LOCK_SH) != 0) {
    if (errno == EINTR) continue;
    close(FFd);
    FFd = -1;
    return;
  }
}

TPrivateServerUse::~TPrivateServerUse() {
  if (FFd >= 0) close(FFd);
}

TPrivateServerGuard::~TPrivateServerGuard() {
  if (FServer.StartedHere()) FServer.Stop();
}

}  // namespace vintrel
