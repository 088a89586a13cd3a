/*
 * Helpers that the project commands share: writing a report to a file or device, turning a
 * directory argument into a normalized absolute path, loading the configuration, and reporting a
 * failed project operation on the error stream. Each failure comes back as a reason text or a
 * false result.
 */
#include "CmdProjectSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>

#include "app/AppConfig.h"
#include "app/AppData.h"
#include "app/AppProjectOps.h"
#include "util/TavikFileHelper.h"

namespace vintrel::cli {

std::string WriteOutputFile(const std::string& fileName, const std::string& text) {
  struct stat st {};
  // A character device or FIFO is opened and written as it is; anything else, including a path
  // that does not exist yet, goes to StrToFile.
  if (stat(fileName.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
    const int fd = open(fileName.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::string("Error saving file: ") + std::strerror(errno);
    std::size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = write(fd, text.data() + done, text.size() - done);
      // An interrupted write is retried; a write of zero bytes counts as a failure, so the loop
      // cannot spin.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        const int error = errno;
        close(fd);
        return std::string("Error saving file: ") + std::strerror(error);
      }
      done += static_cast<std::size_t>(n);
    }
    close(fd);
    return {};
  }
  return TTavikFileHelper::StrToFile(text, fileName);
}

std::string ProjectDirArgument(const std::string& dir) {
  if (dir.empty()) return {};
  std::error_code ec;
  std::filesystem::path path = std::filesystem::absolute(dir, ec);
  // When the absolute path cannot be formed, the argument is kept as given.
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
