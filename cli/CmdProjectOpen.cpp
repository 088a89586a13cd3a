#include "CmdProjectOpen.h"

#include <ostream>

#include "CmdProjectSupport.h"
#include "CmdSnapshotSupport.h"
#include "app/AppData.h"
#include "app/AppProjectOps.h"
#include "app/AppProjects.h"
#include "snapshot/CodeDbData.h"
#include "db/DataBase.h"
#include "snapshot/DataBaseOwner.h"

namespace vintrel::cli {

bool CheckProjectDir(const std::string& dir, const std::string& command, std::ostream& err) {
  if (TAppProject::IsProjectDir(dir)) return true;
  err << command << ": " << dir << " is no project (it has no .code directory)\n";
  return false;
}

int OpenProjectDataBase(TAppData& appData, const std::string& dir, const std::string& command, std::ostream& err) {
  if (!LoadConfiguration(appData, command, err)) return 2;
  // Reading a project leaves the configuration's last project as it is.
  const TProjectOpResult opened = OpenProject(appData, dir, TRememberProject::No);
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

std::string NoProjectMessage(const std::string& dir) {
  return dir + " is no project (it has no .code directory); take a snapshot with: vintrel snapshot " + dir;
}

std::string NoSnapshotMessage(const std::string& dir) {
  return "No complete snapshot in " + dir + ": run vintrel snapshot " + dir + " first";
}

TSnapshotForReading::TSnapshotForReading() = default;

TSnapshotForReading::~TSnapshotForReading() {
  // The claim goes before the connection it was taken on.
  FClaim.reset();
  FCodeData.reset();
}

int TSnapshotForReading::Open(const TGlobalOptions& options, const std::string& dir, const std::string& command,
                              const std::string& holder, std::ostream& err) {
  if (!TAppProject::IsProjectDir(dir)) {
    err << command << ": " << NoProjectMessage(dir) << '\n';
    return kCannotReadProject;
  }
  FAppData = std::make_unique<TAppData>(options.ConfigFile);
  if (const int exitCode = OpenProjectDataBase(*FAppData, dir, command, err); exitCode != 0) return exitCode;
  const std::string dataBaseName = FAppData->FProject->GetDataBaseName();
  try {
    if (holder.empty()) {
      // One statement reads what is needed: no run can swap a snapshot in half-way, but a copied
      // folder still does not read the database of another.
      if (std::string foreign = CheckDataBaseOwner(*FAppData->FDataBase, dataBaseName, dir); !foreign.empty()) {
        err << command << ": " << foreign << '\n';
        return kCannotReadProject;
      }
    } else {
      FClaim = std::make_unique<TProjectDataBaseClaim>(*FAppData->FDataBase, dataBaseName, dir, holder);
      if (!FClaim->Held()) {
        err << command << ": " << FClaim->Error() << '\n';
        return kCannotReadProject;
      }
    }
    FCodeData = std::make_unique<TCodeDbData>(TCodeDbContext{*FAppData->FDataBase, dataBaseName, FAppData->FVersion});
    // A stopped run or a snapshot of another program version is no complete snapshot.
    if (!FCodeData->HasValidDatabase()) {
      err << command << ": " << NoSnapshotMessage(dir) << '\n';
      return kCannotReadProject;
    }
  } catch (const std::exception& e) {
    err << command << ": " << e.what() << '\n';
    return 1;
  }
  return 0;
}

void TSnapshotForReading::Release() { FClaim.reset(); }

}  // namespace vintrel::cli
