/*
 * Copies the open project's root, vendor directories, vendor flag and mixed-HTML option, together
 * with the configuration's file size limit, into a fresh snapshot settings value; fields not set
 * here keep that type's defaults.
 */
#include "app/AppSnapshotSettings.h"

#include "app/AppConfig.h"
#include "app/AppData.h"
#include "app/AppProjects.h"

namespace vintrel {

TSnapshotImportSettings ProjectSnapshotImportSettings(const TAppData& appData) {
  const TAppProject& project = *appData.FProject;
  TSnapshotImportSettings settings;
  settings.ProjectDir = project.FDir;
  settings.VendorDirs = project.VendorDirs;
  settings.UseVendorSubdir = project.UseVendorSubdir;
  settings.MaxFileChars = static_cast<std::size_t>(appData.FConfig->MaxFileChars);
  settings.AnalyseMixedHtml = project.AnalyseMixedHtml;
  return settings;
}

}  // namespace vintrel
