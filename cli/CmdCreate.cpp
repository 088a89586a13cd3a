// `vintrel create DIR`: makes DIR a project root exactly as "Create Project" in the window does
// (storage directory .code, project.xml with a new database name) and opens it, which stores
// DIR as the last opened project in config.ini. Asks nothing. The project's database itself is
// created by its first use.
//
// `vintrel create --new-database DIR` gives an existing project (a copied project folder, whose
// project.xml names the database of the folder it was copied from) a new, empty database of
// its own; `vintrel create --use-database DIR` lets a project folder that moved take its
// database over from the folder it belonged to (DataBaseOwner.h).
#include <ostream>

#include "CmdProjectSupport.h"
#include "Commands.h"
#include "app/AppData.h"
#include "app/AppProjectOps.h"
#include "app/AppProjects.h"

namespace vintrel::cli {

int CmdCreate(const TGlobalOptions& options, const std::vector<std::string>& args, std::ostream& out,
              std::ostream& err) {
  std::string dirArg, mode;
  bool usage = false;
  for (const std::string& a : args) {
    if ((a == "--new-database" || a == "--use-database") && mode.empty())
      mode = a;
    else if (dirArg.empty() && !a.empty() && a[0] != '-')
      dirArg = a;
    else
      usage = true;
  }
  if (usage || dirArg.empty()) {
    err << "vintrel create: usage: vintrel create DIR | vintrel create --new-database DIR | vintrel create "
           "--use-database DIR\n";
    return 2;
  }
  const std::string dir = ProjectDirArgument(dirArg);
  TAppData appData(options.ConfigFile);
  if (!LoadConfiguration(appData, "vintrel create", err)) return 2;

  if (!mode.empty()) {
    const TProjectOpResult result =
        mode == "--new-database" ? NewProjectDataBase(appData, dir) : UseProjectDataBaseHere(appData, dir);
    if (!result.Ok()) {
      WriteProjectOpError(err, "vintrel create", result);
      return 2;
    }
    if (mode == "--new-database")
      out << "New database for the project in " << dir << ": " << appData.FProject->GetDataBaseName() << '\n'
          << "It is empty: take a snapshot with: vintrel snapshot " << dir << '\n';
    else
      out << "The database " << appData.FProject->GetDataBaseName() << " now belongs to the project in " << dir << '\n';
    return 0;
  }

  const TProjectOpResult result = CreateProject(appData, dir);
  if (!result.Ok()) {
    WriteProjectOpError(err, "vintrel create", result, " (" + dir + ")");
    return 2;
  }
  out << "Created project " << appData.FProject->GetName() << " in " << dir << '\n'
      << "Storage directory: " << appData.FProject->GetStorageDir() << '\n'
      << "Database name: " << appData.FProject->GetDataBaseName() << '\n';
  return 0;
}

}  // namespace vintrel::cli
