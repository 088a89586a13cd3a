#pragma once
// The one shared application state: the configuration, the open project, the database access
// object and the program version. Every window and every command that works on a project gets
// this object.
#include <memory>
#include <string>

namespace vintrel {

class TAppConfig;
class TAppProject;
class TDataBase;
class TPrivateServer;
class TPrivateServerUse;

/// Owns the configuration, the open project and the database access object for the whole run
/// and keeps the database object in step with the first two through their change events:
/// every load or save of the configuration hands its connection settings to the database
/// object (`OnConfigChangedHandler`), every load of the project settings hands over the
/// project's database name (`OnProjectChangedHandler`).
///
/// Zero set-up database: when the configuration names no MySQL host, the connection goes
/// through the unix socket of the program's private MariaDB server, whose directory belongs to
/// the configuration file (`TAppConfig::GetPrivateServerDir`). That server is started when a
/// connection is first needed (`Connect`, a project load), never at construction, and is left
/// running afterwards (`vintrel server stop` ends it). With a host configured the connection
/// goes to that server over TCP and no private server is involved.
///
/// Not copyable or movable: the change events point back at this object. One thread only.
class TAppData {
 public:
  /// Configuration at the default place. Nothing is read from disk; the configuration's
  /// defaults are handed to the database object.
  TAppData();
  /// Configuration file `configFileName` (empty: the default place); otherwise as above.
  explicit TAppData(const std::string& configFileName);
  ~TAppData();
  TAppData(const TAppData&) = delete;
  TAppData& operator=(const TAppData&) = delete;

  std::unique_ptr<TAppConfig> FConfig;
  std::unique_ptr<TAppProject> FProject;
  std::unique_ptr<TDataBase> FDataBase;
  /// Major and minor number of the program version, "%d.%d" (e.g. "0.1"); empty without one.
  std::string FVersion;

  /// Runs after every load and save of the configuration: passes host, port, user name and
  /// password to the database object, with an empty database name. Without a host the
  /// settings name the private server's socket and the account of the effective user (the
  /// private server knows no other), and no password.
  void OnConfigChangedHandler();
  /// Runs after every load of the project settings: passes the project's database name
  /// (`TAppProject::GetDataBaseName`) to the database object, which keeps it only when the
  /// database exists. Connects (starting the private server when needed) for that check.
  void OnProjectChangedHandler();

  /// Connects the database object when it is not connected, first starting the private server
  /// when the configuration names no host. False on failure, with the reason in
  /// `ConnectError()`: the server's or client's message, or the private server's own text
  /// when it could not be started (for example when mariadbd is not installed).
  bool Connect();
  /// Why the last `Connect` failed; empty after a successful one.
  const std::string& ConnectError() const { return FConnectError; }

  /// Makes sure the private server runs when the configuration names no host; nothing to do
  /// (empty answer) with a host. Returns an error text, empty on success.
  std::string EnsurePrivateServer();
  /// True when the configuration names no MySQL host, so the private server is used.
  bool UsesPrivateServer() const;

 private:
  std::unique_ptr<TPrivateServer> FPrivateServer;
  /// Held while this program uses the private server (`vintrel server stop` then refuses).
  std::unique_ptr<TPrivateServerUse> FPrivateServerUse;
  std::string FConnectError;
};

}  // namespace vintrel
