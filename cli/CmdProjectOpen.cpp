#include "CmdProjectOpen.h"

#include <ostream>

#include "CmdProjectSupport.h"
#include "CmdSnapshotSupport.h"
#include "app/AppData.h"
#include "app/AppProjectOps.h"
#include "app/AppProjects.h"

namespace vintrel::cli {

bool CheckProjectDir(const std::string& dir, const std::string& command, std::ostream& err) {
  if (TAppProject::IsProjectDir(dir)) return true;
  err << command << ": " << dir << " is no project (it has no .code directory)\n";
  return false;
}

int OpenProjectDataBase(TAppData& appData, const std::string& dir, const std::string& command, std::ostream& err) {
  if (!LoadConfiguration(appData, command, err)) return 2;
  const TProjectOpResult opened = OpenProject(appData, dir);
  if (!opened.Ok()) {
    WriteProjectOpError(err, command, opened);
    return 1;
  }
  if (std::string error = UseProjectDataBase(appData); !error.empty()) {
    err << command << ": " << error << '\n';
    return 1;
  }
  return 0;
}

}  // namespace vintrel::cli
