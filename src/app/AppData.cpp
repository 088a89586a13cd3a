#include "app/AppData.h"

#include "app/AppConfig.h"
#include "app/AppProjects.h"
#include "db/DataBase.h"
#include "db/PrivateServer.h"
#include "util/TavikFileHelper.h"

namespace vintrel {

TAppData::TAppData() : TAppData(std::string()) {}

TAppData::TAppData(const std::string& configFileName)
    : FConfig(std::make_unique<TAppConfig>(configFileName)),
      FProject(std::make_unique<TAppProject>()),
      FDataBase(std::make_unique<TDataBase>()),
      FVersion(TTavikFileHelper::GetExeVersion("", "%d.%d")) {
  FConfig->FOnChangedEvent = [this] { OnConfigChangedHandler(); };
  FProject->FOnChangedEvent = [this] { OnProjectChangedHandler(); };
  // The defaults go to the database object at once, so that a connection before the first
  // configuration load goes to the private server too, never to a system server's socket.
  OnConfigChangedHandler();
}

// The database object goes first: it closes its connection while the rest still exists.
TAppData::~TAppData() {
  FDataBase.reset();
  FProject.reset();
  FConfig.reset();
}

bool TAppData::UsesPrivateServer() const { return FConfig->FDatabase.Host.empty(); }

void TAppData::OnConfigChangedHandler() {
  const TAppConfigDatabase& db = FConfig->FDatabase;
  TDataBaseConfig config;
  config.Host = db.Host;
  config.Port = db.Port;
  config.UserName = db.UserName;
  config.Password = db.Password;
  if (config.Host.empty()) {
    // The private server is reached only through its socket, as the effective user (unix
    // socket authentication): a user name or password in config.ini has no account there.
    const std::string dir = FConfig->GetPrivateServerDir();
    config.Socket = dir.empty() ? std::string() : TPrivateServer(dir).SocketPath();
    config.UserName = TPrivateServer::ConnectUserName();
    config.Password.clear();
  }
  FDataBase->SetConfig(config);
}

void TAppData::OnProjectChangedHandler() {
  const std::string name = FProject->GetDataBaseName();
  // Without a reachable server no database exists to take the name from; the caller's own
  // connect reports why.
  if (Connect()) FDataBase->SetDatabaseName(name);
}

std::string TAppData::EnsurePrivateServer() {
  if (!UsesPrivateServer()) return {};
  const std::string dir = FConfig->GetPrivateServerDir();
  if (dir.empty())
    return "No MySQL host is configured and there is no home directory for the private "
           "MariaDB server; set a host in config.ini or choose a config.ini with --config";
  if (!FPrivateServer || FPrivateServer->Dir() != dir) {
    FPrivateServerUse.reset();
    FPrivateServer = std::make_unique<TPrivateServer>(dir);
  }
  std::string error = FPrivateServer->EnsureRunning();
  if (error.empty() && !FPrivateServerUse) FPrivateServerUse = std::make_unique<TPrivateServerUse>(*FPrivateServer);
  return error;
}

bool TAppData::Connect() {
  if (FDataBase->Connected()) {
    FConnectError.clear();
    return true;
  }
  FConnectError = EnsurePrivateServer();
  if (!FConnectError.empty()) return false;
  if (!FDataBase->Connect()) {
    FConnectError = FDataBase->LastError();
    if (FConnectError.empty()) FConnectError = "the connection to the database server failed";
    return false;
  }
  return true;
}

}  // namespace vintrel
