#include "CmdProjectSupport.h"

#include <filesystem>
#include <ostream>

#include "app/AppConfig.h"
#include "app/AppData.h"
#include "app/AppProjectOps.h"

namespace vintrel::cli {

std::string ProjectDirArgument(const std::string& Dir) {
  if (Dir.empty()) return {};
  std::error_code ec;
  std::filesystem::path path = std::filesystem::absolute(Dir, ec);
  if (ec) path = Dir;
  std::string text = path.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

bool LoadConfiguration(TAppData& AppData, const std::string& Command, std::ostream& err) {
  if (std::string error = AppData.FConfig->Load(); !error.empty()) {
    err << Command << ": " << error << '\n';
    return false;
  }
  return true;
}

void WriteProjectOpError(std::ostream& err, const std::string& Command, const TProjectOpResult& Result,
                         const std::string& Suffix) {
  err << Command << ": " << Result.Error;
  if (!Result.Info.empty()) err << ": " << Result.Info;
  err << Suffix << '\n';
}

}  // namespace vintrel::cli
