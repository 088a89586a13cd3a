/*
 * Keeps the settings in memory and reads and writes them as an INI text through TAppIniFile. Load
 * checks the file with stat and reads its bytes only when it is a regular file. It then copies the
 * database, project and analysis keys over the values in memory. Save first reads any existing
 * file, so that lines it does not own stay, then writes every key, creates the missing directories
 * and writes the bytes. Both return an error text that is empty on success, and both call
 * FOnChangedEvent at the end whatever the outcome. The recent-project list lives in memory and
 * maps to the keys recent1..recentN.
 */
#include "app/AppConfig.h"

#include "util/TavikFileHelper.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "app/AppIniFile.h"
#include "db/PrivateServer.h"
#include "util/XdgPaths.h"

namespace vintrel {

namespace {

const char* const kSectionDatabase = "database";
const char* const kSectionProject = "project";
const char* const kSectionAnalysis = "analysis";

// Appends the C library's message for `error` to `what`, so callers pass a prefix that ends in ":
// ".
std::string SystemError(const std::string& what, int error) { return what + std::strerror(error); }

// Only a regular file is read as config.ini: a device or a pipe could block or never end.
int NotRegularFileError(const struct stat& st) { return S_ISDIR(st.st_mode) ? EISDIR : EINVAL; }

// Splits at the last slash: "a/b/c" gives "a/b", "/etc" gives "/" and "name" gives ".". Because
// "/" and "." are their own parents, MakeDirs stops recursing on them.
std::string DirectoryOf(const std::string& fileName) {
  const size_t at = fileName.rfind('/');
  if (at == std::string::npos) return ".";
  if (at == 0) return "/";
  return fileName.substr(0, at);
}

// Creates the directory and its missing parents with mode 0700 (the configuration is private).
bool MakeDirs(const std::string& dir) {
  struct stat st {};
  if (stat(dir.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return true;
    errno = ENOTDIR;
    return false;
  }
  const std::string parent = DirectoryOf(dir);
  // Recursion ends at a directory that already exists or at a path that is its own parent. Parents
  // are made first, so that the mkdir below has somewhere to go.
  if (parent != dir && !MakeDirs(parent)) return false;
  // EEXIST counts as success because the directory can appear between the stat above and this
  // mkdir.
  return mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

// The helper's returned text only decides success; callers build their message from `error`
// instead.
bool ReadAll(const std::string& fileName, std::string& bytes, int& error) {
  return TTavikFileHelper::ReadFileBytes(fileName, bytes, &error).empty();
}

}  // namespace

TAppConfig::TAppConfig() : TAppConfig(std::string()) {}

// The old entry is removed before the insert at the front, so a reopened project moves up instead
// of appearing twice. For example, [A,B,C] with B remembered gives [B,A,C].
void TAppConfig::RememberProject(const std::string& dir) {
  FLastOpenedProjectDir = dir;
  ForgetRecentProject(dir);
  RecentProjectDirs.insert(RecentProjectDirs.begin(), dir);
  if (RecentProjectDirs.size() > MaxRecentProjects) RecentProjectDirs.resize(MaxRecentProjects);
}

void TAppConfig::ForgetRecentProject(const std::string& dir) { std::erase(RecentProjectDirs, dir); }

// Reads recent1..recentN in order and skips empty and repeated values, so the list stays newest
// first without duplicates. Load calls it after reading dir, which is merged in below.
void TAppConfig::ReadRecentProjects(const TAppIniFile& ini) {
  RecentProjectDirs.clear();
  for (std::size_t i = 1; i <= MaxRecentProjects; ++i) {
    std::string dir = ini.ReadString(kSectionProject, "recent" + std::to_string(i), "");
    if (!dir.empty() && std::find(RecentProjectDirs.begin(), RecentProjectDirs.end(), dir) == RecentProjectDirs.end())
      RecentProjectDirs.push_back(std::move(dir));
  }
  // A file written before the list was kept names the last project only.
  if (!FLastOpenedProjectDir.empty() &&
      std::find(RecentProjectDirs.begin(), RecentProjectDirs.end(), FLastOpenedProjectDir) == RecentProjectDirs.end()) {
    // The dir goes to the front as the newest entry before the trim. With eight listed entries and
    // an unlisted dir, the dir stays and the eighth entry drops off.
    RecentProjectDirs.insert(RecentProjectDirs.begin(), FLastOpenedProjectDir);
    if (RecentProjectDirs.size() > MaxRecentProjects) RecentProjectDirs.resize(MaxRecentProjects);
  }
}

// Because `written` sits on the right of each &&, every slot is still written after a failure. The
// result is false when any write failed.
bool TAppConfig::WriteRecentProjects(TAppIniFile& ini) const {
  bool written = true;
  for (std::size_t i = 1; i <= MaxRecentProjects; ++i) {
    const std::string key = "recent" + std::to_string(i);
    // Places beyond the list are emptied only where the file has them.
    if (i <= RecentProjectDirs.size())
      written = ini.WriteString(kSectionProject, key, RecentProjectDirs[i - 1]) && written;
    else if (ini.ReadString(kSectionProject, key, "\n") != "\n")
      written = ini.WriteString(kSectionProject, key, "") && written;
  }
  return written;
}

TAppConfig::TAppConfig(std::string configFileName) { SetConfigFileName(configFileName); }

void TAppConfig::SetConfigFileName(const std::string& configFileName) {
  FConfigFileName = configFileName.empty() ? DefaultConfigFileName() : configFileName;
}

std::string TAppConfig::GetPrivateServerDir() const {
  const std::string fileName = GetConfigFileName();
  // An empty config path (no home directory) gives an empty directory, which callers treat as
  // having no private server place.
  return fileName.empty() ? std::string() : TPrivateServer::DirForConfigFile(fileName);
}

std::string TAppConfig::Load() {
  std::string result;
  const std::string fileName = GetConfigFileName();
  struct stat st {};
  const bool found = !fileName.empty() && stat(fileName.c_str(), &st) == 0;
  // ENOENT and ENOTDIR mean there is no file, so memory stays as it is and nothing is reported.
  // Any other stat failure is an error. With an empty path, both branches are skipped.
  if (!found && !fileName.empty() && errno != ENOENT && errno != ENOTDIR) {
    result = SystemError("Error reading file " + fileName + ": ", errno);  // there, but out of reach
  } else if (found) {
    std::string text;
    int error = 0;
    if (!S_ISREG(st.st_mode)) {
      result = SystemError("Error reading file " + fileName + ": ", NotRegularFileError(st));
    } else if (!ReadAll(fileName, text, error)) {
      result = SystemError("Error reading file " + fileName + ": ", error);
    } else {
      TAppIniFile ini;
      ini.SetText(text);
      // Each read passes the current value as its default, so a missing key leaves memory
      // unchanged.
      FDatabase.DbType = ini.ReadString(kSectionDatabase, "type", FDatabase.DbType);
      FDatabase.Host = ini.ReadString(kSectionDatabase, "host", FDatabase.Host);
      FDatabase.Port = ini.ReadInteger(kSectionDatabase, "port", FDatabase.Port);
      FDatabase.UserName = ini.ReadString(kSectionDatabase, "username", FDatabase.UserName);
      // Save encrypts with the same FEncryption.ConfigKey and settings, so both directions use
      // whatever SetEncryptionSettings last gave.
      FDatabase.Password = TavikEncryption::Decrypt(ini.ReadString(kSectionDatabase, "password", ""),
                                                    FEncryption.ConfigKey, FEncryption);
      FLastOpenedProjectDir = ini.ReadString(kSectionProject, "dir", "");
      // This must come after dir is read, because ReadRecentProjects merges FLastOpenedProjectDir
      // into the list.
      ReadRecentProjects(ini);
      const int maxFileChars = ini.ReadInteger(kSectionAnalysis, "max_file_chars", MaxFileChars);
      // A value of 0, a negative value or one above MaxMaxFileChars is ignored and the previous
      // limit stays.
      if (maxFileChars >= 1 && maxFileChars <= MaxMaxFileChars) MaxFileChars = maxFileChars;
    }
  }
  if (FOnChangedEvent) FOnChangedEvent();
  return result;
}

std::string TAppConfig::Save() {
  std::string result;
  const std::string fileName = GetConfigFileName();
  if (fileName.empty()) {
    result = "Error saving file: no home directory to keep config.ini in";
  } else {
    TAppIniFile ini;
    struct stat st {};
    // A missing file leaves `ini` empty, so a new file is built. A file that exists but is not
    // regular, or cannot be read, sets `result`, and nothing is written.
    if (stat(fileName.c_str(), &st) == 0) {
      // Keep what else the file holds; never replace a file that could not be read.
      std::string text;
      int error = 0;
      if (!S_ISREG(st.st_mode))
        result = SystemError("Error saving file " + fileName + ": ", NotRegularFileError(st));
      else if (!ReadAll(fileName, text, error))
        result = SystemError("Error saving file " + fileName + ": ", error);
      else
        ini.SetText(text);
    }
    if (result.empty()) {
      const std::string password = TavikEncryption::Encrypt(FDatabase.Password, FEncryption.ConfigKey, FEncryption);
      // The && chain stops at the first refused value, but nothing reaches disk yet because the
      // text is written only below.
      const bool written = ini.WriteString(kSectionDatabase, "type", FDatabase.DbType) &&
                           ini.WriteString(kSectionDatabase, "host", FDatabase.Host) &&
                           ini.WriteInteger(kSectionDatabase, "port", FDatabase.Port) &&
                           ini.WriteString(kSectionDatabase, "username", FDatabase.UserName) &&
                           ini.WriteString(kSectionDatabase, "password", password) &&
                           ini.WriteString(kSectionProject, "dir", FLastOpenedProjectDir) && WriteRecentProjects(ini) &&
                           ini.WriteInteger(kSectionAnalysis, "max_file_chars", MaxFileChars);
      if (!written)
        result = "Error saving file " + fileName + ": a setting holds a line break, which config.ini cannot keep";
      else if (!MakeDirs(DirectoryOf(fileName)))
        result = SystemError("Error saving file " + fileName + ": cannot create its directory: ", errno);
      else if (const std::string reason = TTavikFileHelper::WriteFileBytes(fileName, ini.GetText(), true);
               !reason.empty())
        result = "Error saving file " + fileName + ": " + reason;
    }
  }
  if (FOnChangedEvent) FOnChangedEvent();
  return result;
}

}  // namespace vintrel
