#pragma once
// The program's own MariaDB server. When config.ini names no MySQL host, the program runs a
// private server on a directory of its own (beside config.ini), reachable only through a unix
// socket in that directory, so that it works without any database set-up.
#include <string>
#include <vector>

namespace vintrel {

/// Starts, finds, reports and stops the private MariaDB server of one server directory.
///
/// The server directory (mode 0700) holds the data directory `data/`, the socket
/// `mysqld.sock`, the pid file `mysqld.pid`, the server's `error.log` and temporary files
/// `tmp/`, the initialisation log `install.log` and the lock file `server.lock`. A server
/// started here runs detached in its own session: it outlives the process that started it
/// unless that process stops it (see TPrivateServerGuard). Clients connect through
/// SocketPath() as ConnectUserName() without a password (unix-socket authentication).
///
/// Processes (and threads with their own object) that start or stop the server of the same
/// directory at once are serialised by a lock on `server.lock`: one starts it, the others reuse
/// it. One object must not be used from two threads at once.
class TPrivateServer {
 public:
  /// `serverDir` is the server directory; it is created on first use.
  explicit TPrivateServer(std::string serverDir);

  /// The server directory that belongs to a configuration file: "mariadb" beside it.
  static std::string DirForConfigFile(const std::string& configFileName);

  /// The MariaDB account to connect as: the login name of the effective user ("root" when
  /// the user has no entry in the password database).
  static std::string ConnectUserName();

  /// Replaces the directories searched for mariadbd and mariadb-install-db
  /// (default: DefaultProgramSearchPath()).
  void SetSearchPath(std::vector<std::string> dirs) { FSearchPath = std::move(dirs); }
  /// How long to wait for a started server to accept connections, and for a stopping one to end.
  void SetTimeoutMs(int ms) { FTimeoutMs = ms; }

  /// Makes sure the server runs and accepts connections: reuses a running one, recovers from
  /// a crashed one's leftovers, initialises the data directory on first use. Returns an error
  /// text, empty on success.
  std::string EnsureRunning();

  /// Stops the server when it runs (SIGTERM, then waits for its end). Returns an error text,
  /// empty on success and when it was not running.
  std::string Stop();

  /// One line for people: running with pid, socket and data directory, or not running.
  std::string Status() const;

  /// True when the server process runs and accepts a connection on the socket.
  bool IsRunning() const;

  /// True when the last EnsureRunning() of this object started the server (rather than
  /// finding it running) and it has not been stopped through this object since.
  bool StartedHere() const { return FStartedHere; }

  /// Pid of the server process of this directory when one runs, else 0.
  long Pid() const;

  const std::string& Dir() const { return FDir; }
  std::string DataDir() const { return FDir + "/data"; }
  std::string SocketPath() const { return FDir + "/mysqld.sock"; }
  std::string PidFile() const { return FDir + "/mysqld.pid"; }
  std::string ErrorLog() const { return FDir + "/error.log"; }
  std::string InstallLog() const { return FDir + "/install.log"; }
  std::string LockFile() const { return FDir + "/server.lock"; }
  /// Held (shared) by every program while it uses the server; see TPrivateServerUse.
  std::string UsersLockFile() const { return FDir + "/users.lock"; }

  /// True when some program holds a TPrivateServerUse on this server directory, that is, a
  /// command or the desktop application is using the server right now.
  bool InUse() const;
  std::string TempDir() const { return FDir + "/tmp"; }

 private:
  std::string FDir;
  std::vector<std::string> FSearchPath;
  int FTimeoutMs = 60000;
  bool FStartedHere = false;

  std::string PrepareDir() const;
  std::string Initialise(const std::string& installDb) const;
  std::string Start(const std::string& mariadbd);
  std::string WaitUntilReady(long pid, long logOffset, bool startedHere) const;
  std::string WaitUntilEnded(long pid) const;
  void RemoveStaleFiles() const;
  bool IsOurServer(const std::vector<std::string>& args) const;
  std::string TryConnect() const;
};

/// A program's claim on the private server while it uses it: a shared lock on the server
/// directory's users.lock, which `vintrel server stop` tests so that it does not pull the
/// server from under a running snapshot. The kernel drops the claim however the program ends.
class TPrivateServerUse {
 public:
  explicit TPrivateServerUse(const TPrivateServer& server);
  ~TPrivateServerUse();
  TPrivateServerUse(const TPrivateServerUse&) = delete;
  TPrivateServerUse& operator=(const TPrivateServerUse&) = delete;

 private:
  int FFd = -1;
};

/// Stops the private server at the end of a scope, but only when its object started it: a
/// program that brought the server up for its own run takes it down again, while a server
/// that was already running for someone else stays.
class TPrivateServerGuard {
 public:
  explicit TPrivateServerGuard(TPrivateServer& server) : FServer(server) {}
  ~TPrivateServerGuard();
  TPrivateServerGuard(const TPrivateServerGuard&) = delete;
  TPrivateServerGuard& operator=(const TPrivateServerGuard&) = delete;

 private:
  TPrivateServer& FServer;
};

}  // namespace vintrel
