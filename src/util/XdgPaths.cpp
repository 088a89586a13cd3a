#include "util/XdgPaths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace vintrel {

namespace {

std::string HomeDir() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return home;
  // HOME unset (services, some sudo set-ups): ask the password database.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
      found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] != '\0')
    return found->pw_dir;
  return {};
}

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::string ConfigHomeDir() {
  // A relative XDG_CONFIG_HOME is invalid by the convention and is ignored.
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') return WithoutTrailingSlashes(xdg);
  std::string home = HomeDir();
  if (home.empty()) return {};
  home = WithoutTrailingSlashes(home);
  return (home == "/" ? std::string() : home) + "/.config";
}

std::string DefaultConfigFileName() {
  std::string base = ConfigHomeDir();
  if (base.empty()) return {};
  return (base == "/" ? std::string() : base) + "/vintrel/config.ini";
}

}  // namespace vintrel
