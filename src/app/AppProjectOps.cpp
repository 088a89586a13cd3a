#include "app/AppProjectOps.h"

#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "app/AppConfig.h"
#include "app/AppData.h"
#include "app/AppProjects.h"
#include "structure/StructureXml.h"

namespace vintrel {

namespace {

bool IsDirectory(const std::string& Dir) {
  struct stat st {};
  return !Dir.empty() && stat(Dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TProjectOpResult Failure(std::string Error, std::string Info = {}) {
  return TProjectOpResult{std::move(Error), std::move(Info)};
}

TProjectOpResult ConnectFailure(const TAppData& AppData) {
  return Failure("Can't connect to server", AppData.ConnectError());
}

}  // namespace

std::string CheckNewProjectDir(const std::string& Dir) {
  if (!IsDirectory(Dir)) return "Directory not accessible.";
  // The directory chooser offers no drive root; the command line refuses it the same way.
  if (Dir == "/") return "The file system root cannot be a project root";
  if (TAppProject::IsProjectDir(Dir)) return "Selected dir is already a project root, remove '.code' to start again";
  return {};
}

TProjectOpResult CreateProject(TAppData& AppData, const std::string& Dir) {
  if (std::string error = CheckNewProjectDir(Dir); !error.empty()) return Failure(error);

  TAppProject& project = *AppData.FProject;
  project.FDir = Dir;
  project.FDataBaseName.clear();
  project.VendorDirs.clear();
  project.UseVendorSubdir = false;
  project.PhpExtensions.clear();
  project.DocExtensions.clear();

  if (access(Dir.c_str(), W_OK) != 0) return Failure("Selected dir is readonly");

  if (!AppData.Connect()) return ConnectFailure(AppData);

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

  return OpenProject(AppData, Dir);
}

TProjectOpResult OpenProject(TAppData& AppData, const std::string& Dir) {
  AppData.FProject->FDir = Dir;
  AppData.FProject->Load();

  if (!AppData.Connect()) return ConnectFailure(AppData);

  AppData.FConfig->FLastOpenedProjectDir = Dir;
  // A configuration that cannot be written only loses the "last project" convenience.
  AppData.FConfig->Save();
  return {};
}

}  // namespace vintrel
