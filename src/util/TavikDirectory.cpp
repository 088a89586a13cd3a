#include "util/TavikDirectory.h"
#include "util/TavikFileHelper.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vintrel {

namespace {

int CountParts(const std::string& path) { return static_cast<int>(std::count(path.begin(), path.end(), '/')) + 1; }

// Directory names never entered: recycle bins and the volume information directory.
bool IsSkippedDirName(const std::string& name) {
  static const char* const kNames[] = {"recycled", "RECYCLED", "recycler", "RECYCLER", "System Volume Information"};
  if (name.empty() || name == "." || name == "..") return true;
  if (name.front() == '.') return true;  // .git, .code, .idea ...: hidden trees
  return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

// Last part of a "/" path.
std::string LastPart(const std::string& path) {
  const size_t at = path.rfind('/');
  return at == std::string::npos ? path : path.substr(at + 1);
}

std::string ExtensionOf(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

struct TEntry {
  std::string Name;
  bool IsDir;
  bool LeadsOut;
};

}  // namespace

TTavikFiles TTavikDirectory::GetFiles(const std::string& dir, const std::vector<std::string>& extensions) {
  FStop = false;
  FExtensions.clear();
  for (const std::string& extension : extensions) {
    FExtensions.push_back(!extension.empty() && extension.front() == '.' ? extension : "." + extension);
  }
  std::string base = dir;  // "/" is the only separator here; a backslash belongs to a name
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  if (base == "/") base.clear();  // the file system root: entries become "/name"
  FBaseDirLevel = CountParts(base);
  FFiles.clear();
  FVisited.clear();
  FRealBase = FStayInside ? TTavikFileHelper::RealPath(base.empty() ? "/" : base) : std::string();

  // The scanned directory itself is skipped when hidden (".git"), but "." and ".." are only
  // ways of naming a directory.
  const std::string last = LastPart(base);
  if (base.empty() && !dir.empty()) {
    ReadDir("/");
  } else if (last.empty() || last.front() != '.' || last == "." || last == "..") {
    ReadDir(base);
  }
  TTavikFiles result;
  result.swap(FFiles);
  return result;
}

std::string TTavikDirectory::ReadDir(const std::string& dir) {
  if (FStop || dir.empty()) return {};
  struct stat st {};
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  if (!FVisited.insert({st.st_dev, st.st_ino}).second) return {};  // read already: a link loop or a second link

  std::vector<TEntry> entries;
  DIR* handle = opendir(dir.c_str());
  if (handle == nullptr) return std::string("Directory not readable: ") + std::strerror(errno);
  {
    while (const dirent* entry = readdir(handle)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      bool isDir = entry->d_type == DT_DIR;
      bool leadsOut = false;
      if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
        struct stat target {};
        const std::string path = (dir == "/" ? "" : dir) + "/" + name;
        isDir = stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
        struct stat link {};
        if (FStayInside && !FRealBase.empty() && lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
          // A dangling link resolves to nothing and stays an entry that is not found.
          const std::string real = TTavikFileHelper::RealPath(path);
          leadsOut = !real.empty() && real != FRealBase &&
                     (FRealBase == "/" ? false : real.compare(0, FRealBase.size() + 1, FRealBase + "/") != 0);
        }
      }
      entries.push_back({name, isDir, leadsOut});
    }
    closedir(handle);
  }

  const std::string prefix = dir == "/" ? "" : dir;
  for (const TEntry& entry : entries) {  // sub-directories first
    if (FStop) return {};
    if (!entry.IsDir || IsSkippedDirName(entry.Name)) continue;
    AddEntry(prefix + "/" + entry.Name, entry.Name, true, entry.LeadsOut);
  }
  for (const TEntry& entry : entries) {  // then the files
    if (FStop) return {};
    if (entry.IsDir) continue;
    AddEntry(prefix + "/" + entry.Name, entry.Name, false, entry.LeadsOut);
  }
  return {};
}

void TTavikDirectory::AddEntry(const std::string& path, const std::string& name, bool isDir, bool leadsOut) {
  std::string extension;
  bool found = isDir;
  if (!isDir) {
    extension = ExtensionOf(name);
    found = std::find(FExtensions.begin(), FExtensions.end(), extension) != FExtensions.end();
  }
  if (found) {
    TTavikFile file;
    file.Path = path;
    file.Extension = extension;
    file.IsDir = isDir;
    file.Level = CountParts(file.Path) - FBaseDirLevel;
    file.LeadsOut = leadsOut;
    FFiles.push_back(std::move(file));
  }
  if (FOnFileFound) FOnFileFound(path, found && !leadsOut, FStop, isDir);
  if (!isDir || leadsOut) return;
  const std::size_t index = FFiles.size() - 1;  // the directory's own entry
  std::string error = ReadDir(path);
  if (!error.empty()) FFiles[index].Error = std::move(error);
}

}  // namespace vintrel
