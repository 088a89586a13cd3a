#include "app/AppProjectOps.h"

#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "app/AppConfig.h"
#include "app/AppData.h"
#include "app/AppProjects.h"
#include "db/DataBase.h"
#include "snapshot/DataBaseOwner.h"
#include "structure/StructureXml.h"

namespace vintrel {

namespace {

bool IsDirectory(const std::string& dir) {
  struct stat st {};
  return !dir.empty() && stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TProjectOpResult Failure(std::string error, std::string info = {}) {
  return TProjectOpResult{std::move(error), std::move(info)};
}

TProjectOpResult ConnectFailure(const TAppData& appData) {
  return Failure("Can't connect to server", appData.ConnectError());
}

}  // namespace

std::string CheckNewProjectDir(const std::string& dir) {
  if (!IsDirectory(dir)) return "Directory not accessible.";
  // The directory chooser offers no drive root; the command line refuses it the same way.
  if (dir == "/") return "The file system root cannot be a project root";
  if (TAppProject::IsProjectDir(dir)) return "Selected dir is already a project root, remove '.code' to start again";
  return {};
}

TProjectOpResult CreateProject(TAppData& appData, const std::string& dir) {
  if (std::string error = CheckNewProjectDir(dir); !error.empty()) return Failure(error);

  TAppProject& project = *appData.FProject;
  project.FDir = dir;
  project.FDataBaseName.clear();
  // Composer's vendor/ directory is vendor code from the start.
  const bool hasVendor = IsDirectory(dir + "/vendor");
  project.VendorDirs = hasVendor ? "/vendor" : "";
  project.UseVendorSubdir = hasVendor;
  project.PhpExtensions.clear();
  project.DocExtensions.clear();

  if (access(dir.c_str(), W_OK) != 0) return Failure("Selected dir is readonly");

  if (!appData.Connect()) return ConnectFailure(appData);

  // SaveProject creates the storage directory when it is missing; a failure to create it
  // shows as its write error.
  mkdir(project.GetStorageDir().c_str(), 0777);
  if (std::string error = project.SaveProject(); !error.empty()) return Failure(error);
  // The rule values in memory become the project's first coderules.xml (its error texts are
  // not reported); opening it then gives every rule the file does not name its default. A new
  // project's structure.xml holds the root alone, which accepts every node: the definitions
  // of a project open before are not carried over.
  std::string ruleError;
  project.LoadValidationConfig(ruleError);
  project.SaveValidationConfig(ruleError);
  SetDefaultStructure(*project.FDataSetNodeDef, *project.FDataSetNodeParam);
  project.SaveStructure();
  project.FDataSetIgnore->EmptyDataSet();

  return OpenProject(appData, dir);
}

TProjectOpResult NewProjectDataBase(TAppData& appData, const std::string& dir) {
  if (!TAppProject::IsProjectDir(dir)) return Failure(dir + " is no project (it has no .code directory)");
  TAppProject& project = *appData.FProject;
  project.FDir = dir;
  if (std::string error = project.LoadProject(); !error.empty()) return Failure(error);
  if (!appData.Connect()) return ConnectFailure(appData);
  project.FDataBaseName = project.CreateDataBaseName();
  if (std::string error = project.SaveProject(); !error.empty()) return Failure(error);
  if (std::string error = WriteDataBaseOwner(*appData.FDataBase, project.FDataBaseName, dir); !error.empty())
    return Failure("Can't create the project database " + project.FDataBaseName, error);
  return OpenProject(appData, dir);
}

TProjectOpResult UseProjectDataBaseHere(TAppData& appData, const std::string& dir) {
  if (!TAppProject::IsProjectDir(dir)) return Failure(dir + " is no project (it has no .code directory)");
  TAppProject& project = *appData.FProject;
  project.FDir = dir;
  if (std::string error = project.LoadProject(); !error.empty()) return Failure(error);
  if (!appData.Connect()) return ConnectFailure(appData);
  const std::string name = project.GetDataBaseName();
  // A name the program had to repair is kept, as every other use of the project keeps it.
  if (std::string error = project.SaveProject(); !error.empty()) return Failure(error);
  if (std::string error = TakeOverDataBase(*appData.FDataBase, name, dir); !error.empty()) return Failure(error);
  return OpenProject(appData, dir);
}

void CloseProject(TAppData& appData) {
  appData.FProject->Reset();
  // A database of the next project that does not exist yet is not selected: the connection
  // must not stay in this one's.
  appData.FDataBase->UseDatabase({});
  appData.FDataBase->Disconnect();
}

TProjectOpResult OpenProject(TAppData& appData, const std::string& dir, TRememberProject remember) {
  if (!appData.FProject->FDir.empty()) CloseProject(appData);
  appData.FProject->FDir = dir;
  appData.FProject->Load();

  if (!appData.Connect()) return ConnectFailure(appData);

  if (remember == TRememberProject::No) return {};
  appData.FConfig->RememberProject(dir);
  // A configuration that cannot be written only loses the "last project" convenience.
  appData.FConfig->Save();
  return {};
}

}  // namespace vintrel
