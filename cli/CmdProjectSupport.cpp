#include "CmdProjectSupport.h"

#include <filesystem>
#include <ostream>

#include "app/AppConfig.h"
#include "app/AppData.h"
#include "app/AppProjectOps.h"

namespace vintrel::cli {

std::string ProjectDirArgument(const std::string& dir) {
  if (dir.empty()) return {};
  std::error_code ec;
  std::filesystem::path path = std::filesystem::absolute(dir, ec);
  if (ec) path = dir;
  std::string text = path.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

bool LoadConfiguration(TAppData& appData, const std::string& command, std::ostream& err) {
  if (std::string error = appData.FConfig->Load(); !error.empty()) {
    err << command << ": " << error << '\n';
    return false;
  }
  return true;
}

void WriteProjectOpError(std::ostream& err, const std::string& command, const TProjectOpResult& result,
                         const std::string& suffix) {
  err << command << ": " << result.Error;
  if (!result.Info.empty()) err << ": " << result.Info;
  err << suffix << '\n';
}

}  // namespace vintrel::cli
