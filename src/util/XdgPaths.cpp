/*
 * Resolves the per-user configuration and state directories. Each getter prefers an absolute XDG
 * variable and otherwise builds on HomeDir, which prefers $HOME and falls back to the password
 * database entry from CurrentUserAccount.
 */
#include "util/XdgPaths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace vintrel {

namespace {

std::string HomeDir() {
  const char* home = std::getenv("HOME");
  // An empty HOME counts as unset, the same as a missing one.
  if (home != nullptr && home[0] != '\0') return home;
  // HOME unset (services, some sudo set-ups): ask the password database.
  return CurrentUserAccount().HomeDir;
}

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

TUserAccount CurrentUserAccount() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf returns -1 when the system sets no limit, and 16384 bytes are used then.
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  TUserAccount account;
  // getpwuid_r returns 0 with a null result when no entry exists, and the account then keeps both
  // fields empty.
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
    if (found->pw_name != nullptr) account.LoginName = found->pw_name;
    if (found->pw_dir != nullptr) account.HomeDir = found->pw_dir;
  }
  return account;
}

std::string ConfigHomeDir() {
  // A relative XDG_CONFIG_HOME is invalid by the convention and is ignored.
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') return WithoutTrailingSlashes(xdg);
  std::string home = HomeDir();
  if (home.empty()) return {};
  home = WithoutTrailingSlashes(home);
  // A home of "/" gives "/.config" rather than "//.config".
  return (home == "/" ? std::string() : home) + "/.config";
}

std::string StateHomeDir() {
  const char* xdg = std::getenv("XDG_STATE_HOME");
  if (xdg != nullptr && xdg[0] == '/') return WithoutTrailingSlashes(xdg);
  std::string home = HomeDir();
  if (home.empty()) return {};
  home = WithoutTrailingSlashes(home);
  return (home == "/" ? std::string() : home) + "/.local/state";
}

std::string DefaultConfigFileName() {
  std::string base = ConfigHomeDir();
  if (base.empty()) return {};
  // XDG_CONFIG_HOME="/" yields the base "/", so the file becomes "/vintrel/config.ini".
  return (base == "/" ? std::string() : base) + "/vintrel/config.ini";
}

}  // namespace vintrel
