// `vintrel create DIR`: makes DIR a project root exactly as "Create Project" in the window does
// (storage directory .code, project.xml with a new database name) and opens it, which stores
// DIR as the last opened project in config.ini. Asks nothing. The project's database itself is
// created by its first use.
#include <ostream>

#include "CmdProjectSupport.h"
#include "Commands.h"
#include "app/AppData.h"
#include "app/AppProjectOps.h"
#include "app/AppProjects.h"

namespace vintrel::cli {

int CmdCreate(const TGlobalOptions& options, const std::vector<std::string>& args, std::ostream& out,
              std::ostream& err) {
  if (args.size() != 1 || args[0].empty()) {
    err << "vintrel create: usage: vintrel create DIR\n";
    return 2;
  }
  const std::string dir = ProjectDirArgument(args[0]);
  TAppData appData(options.ConfigFile);
  if (!LoadConfiguration(appData, "vintrel create", err)) return 2;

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
