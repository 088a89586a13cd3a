#pragma once
// Walks a directory tree and lists its directories and the files with wanted extensions, with a
// found event and a stop flag.
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace vintrel {

/// One entry of a scan.
struct TTavikFile {
  std::string Path;       ///< full path with "/" separators
  std::string Extension;  ///< with its leading "."; empty for directories
  bool IsDir = false;
  int Level = 0;  ///< "/"-separated parts of Path minus those of the scanned directory
  /// A directory whose entries could not be read: why ("Directory not readable: Permission
  /// denied"); empty otherwise.
  std::string Error;
  /// A symbolic link whose target lies outside the scanned directory, listed but neither read
  /// nor entered (see TTavikDirectory::SetStayInside).
  bool LeadsOut = false;
};

using TTavikFiles = std::vector<TTavikFile>;

/// Raised for every entry, found or not: path as enumerated, found, stop flag (set it to stop
/// the scan), is-directory.
using TTavikFileFoundEvent = std::function<void(const std::string& path, bool found, bool& stop, bool isDir)>;

class TTavikDirectory {
 public:
  /// Lists the directories below `dir` and the files whose extension equals one of
  /// `extensions` exactly (letter case included; a missing leading "." is added). A directory
  /// comes before its contents, sub-directories before the files of their parent; entries of one
  /// directory come in the file system's order. Directories whose name starts with "." and the
  /// recycle-bin and "System Volume Information" directories are not listed nor entered. A
  /// symbolic link to a directory is listed, but a physical directory is read only once per scan,
  /// so links cannot lead into loops.
  TTavikFiles GetFiles(const std::string& dir, const std::vector<std::string>& extensions);

  void SetOnFileFound(TTavikFileFoundEvent event) { FOnFileFound = std::move(event); }
  /// When on, a symbolic link (to a file or a directory) whose target lies outside the scanned
  /// directory is listed with LeadsOut set, a directory link is not entered, and the found event
  /// reports the link as not found: nothing outside the scanned tree is to be read.
  void SetStayInside(bool on) { FStayInside = on; }
  /// Asks a running scan to stop at its next entry.
  void Stop() { FStop = true; }
  bool Stopped() const { return FStop; }

 private:
  /// Reads one directory; returns why it could not be read, empty when it was.
  std::string ReadDir(const std::string& dir);
  void AddEntry(const std::string& path, const std::string& name, bool isDir, bool leadsOut);

  bool FStop = false;
  bool FStayInside = false;
  std::string FRealBase;  // the scanned directory with its links resolved (stay-inside scans)
  TTavikFileFoundEvent FOnFileFound;
  std::vector<std::string> FExtensions;
  TTavikFiles FFiles;
  int FBaseDirLevel = 0;
  std::set<std::pair<dev_t, ino_t>> FVisited;  // physical directories already read
};

}  // namespace vintrel
