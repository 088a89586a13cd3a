/*
 * Makes the open project's database current: saves the project when project.xml holds another
 * database name, connects, creates the database if the server lacks it, then selects it and checks
 * the selection.
 */
#include "CmdSnapshotSupport.h"

#include "app/AppData.h"
#include "app/AppProjects.h"
#include "db/DataBase.h"

namespace vintrel::cli {

std::string UseProjectDataBase(TAppData& appData) {
  TAppProject& project = *appData.FProject;
  TDataBase& db = *appData.FDataBase;
  const std::string name = project.GetDataBaseName();
  // A fresh project loaded from the same directory shows the name on disk, which may differ from
  // the one in memory.
  TAppProject stored;
  stored.FDir = project.FDir;
  stored.LoadProject();
  if (stored.FDataBaseName != name) {
    if (std::string error = project.SaveProject(); !error.empty()) return error;
  }
  if (!appData.Connect()) return "Can't connect to server: " + appData.ConnectError();
  if (!db.DatabaseExists(name) && !db.CreateDatabase(name))
    return "cannot create the project database " + name + ": " + db.LastError();
  db.SetDatabaseName(name);
  if (db.Config().DataBaseName != name) return "the project database " + name + " is not available: " + db.LastError();
  return {};
}

}  // namespace vintrel::cli
