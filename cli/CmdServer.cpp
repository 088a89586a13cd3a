// `vintrel server start|status|stop [--force]`: the private MariaDB server that the program
// runs when config.ini names no MySQL host. It lives in "mariadb" beside config.ini (the
// --config file, else the default one). Commands that use the database leave the server
// running, so that the next command finds it ready; `vintrel server stop` ends it, but refuses
// while a command or the desktop application uses it, unless --force is given.
#include <ostream>
#include <string>

#include "Commands.h"
#include "app/AppConfig.h"
#include "db/PrivateServer.h"

namespace vintrel::cli {

int CmdServer(const TGlobalOptions& options, const std::vector<std::string>& args, std::ostream& out,
              std::ostream& err) {
  std::string action;
  bool force = false, usage = false;
  for (const std::string& a : args) {
    if (a == "--force")
      force = true;
    else if (action.empty())
      action = a;
    else
      usage = true;
  }
  if (usage || (action != "start" && action != "status" && action != "stop") || (force && action != "stop")) {
    err << "vintrel server: expected one of: start, status, stop (usage: vintrel server "
           "start|status|stop [--force])\n";
    return 2;
  }
  TAppConfig config(options.ConfigFile);
  const std::string dir = config.GetPrivateServerDir();
  if (dir.empty()) {
    err << "vintrel server: no home directory for the default config.ini; use --config FILE\n";
    return 1;
  }
  TPrivateServer server(dir);

  if (action == "status") {
    // Exit code 0 only when the server runs and answers, for scripts.
    bool running = server.IsRunning();
    out << server.Status() << '\n';
    // Say so when the program does not use this server at all.
    if (config.Load().empty() && !config.FDatabase.Host.empty())
      out << "config.ini names the MySQL server " << config.FDatabase.Host << ':' << config.FDatabase.Port
          << "; the private server is not used\n";
    return running ? 0 : 1;
  }
  if (action == "start") {
    if (std::string e = server.EnsureRunning(); !e.empty()) {
      err << "vintrel server: " << e << '\n';
      return 1;
    }
    out << server.Status() << '\n';
    return 0;
  }
  const long pid = server.Pid();
  if (pid > 0 && !force && server.InUse()) {
    err << "vintrel server: the MariaDB server (pid " << pid
        << ") is in use by a running command or the desktop application; not stopped (use "
           "vintrel server stop --force to stop it anyway)\n";
    return 1;
  }
  if (std::string e = server.Stop(); !e.empty()) {
    err << "vintrel server: " << e << '\n';
    return 1;
  }
  out << (pid > 0 ? "MariaDB server stopped (pid " + std::to_string(pid) + ")"
                  : std::string("MariaDB server not running"))
      << '\n';
  return 0;
}

}  // namespace vintrel::cli
