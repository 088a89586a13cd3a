#pragma once
// A config.ini in a temporary directory of its own, so that the application's private MariaDB
// server lives beside it ("mariadb"), never in the user's settings. The server directory is
// filled from the test programs' initialised template, so a first start is quick; the server
// is started by the code under test when it needs it and stopped (directory removed) when this
// object ends.
#include <string>

#include "../db/TestServer.h"
#include "db/PrivateServer.h"

namespace vintrel::test {

class TTestConfigDir {
 public:
  TTestConfigDir() : FDir(MakeTempDir("vnt-cfg-")) {
    if (!FDir.empty()) CopyTemplateData(ServerDir());
  }
  ~TTestConfigDir() {
    if (FDir.empty()) return;
    TPrivateServer(ServerDir()).Stop();
    RemoveTree(FDir);
  }
  TTestConfigDir(const TTestConfigDir&) = delete;
  TTestConfigDir& operator=(const TTestConfigDir&) = delete;

  bool Valid() const { return !FDir.empty(); }
  const std::string& Dir() const { return FDir; }
  std::string ConfigFile() const { return FDir + "/config.ini"; }
  std::string ServerDir() const { return TPrivateServer::DirForConfigFile(ConfigFile()); }

 private:
  std::string FDir;
};

}  // namespace vintrel::test
