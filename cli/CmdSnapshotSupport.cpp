#include "CmdSnapshotSupport.h"

#include "app/AppData.h"
#include "app/AppProjects.h"
#include "snapshot/DataBase.h"

namespace vintrel::cli {

std::string UseProjectDataBase(TAppData& AppData) {
  TAppProject& project = *AppData.FProject;
  TDataBase& db = *AppData.FDataBase;
  const std::string name = project.GetDataBaseName();
  TAppProject stored;
  stored.FDir = project.FDir;
  stored.LoadProject();
  if (stored.FDataBaseName != name) {
    if (std::string error = project.SaveProject(); !error.empty()) return error;
  }
  if (!AppData.Connect()) return "Can't connect to server: " + AppData.ConnectError();
  if (!db.DatabaseExists(name) && !db.CreateDatabase(name))
    return "cannot create the project database " + name + ": " + db.LastError();
  db.SetDatabaseName(name);
  if (db.Config().DataBaseName != name) return "the project database " + name + " is not available: " + db.LastError();
  return {};
}

}  // namespace vintrel::cli
