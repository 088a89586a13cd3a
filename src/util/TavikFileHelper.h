#pragma once
// Whole-file text reading and writing, in-use test, MD5 of a file, "/" path parents and the
// desktop's way of opening files with their associated programs.
#include <string>
#include <string_view>
#include <vector>

namespace vintrel {

class TTavikFileHelper {
 public:
  /// Show modes of `ExecuteFile`; the desktop decides how windows appear, so they are advisory.
  static constexpr int SW_SHOWNORMAL = 1;

  /// Reads the whole file's bytes into `bytes`. Returns empty on success, else the reason:
  /// "file not found", "is a directory", "is not a regular file" (a FIFO, socket or device,
  /// which could block or never end), "cannot open file: " or "cannot read file: " + the
  /// system's reason. `errorNumber`, when given, gets the errno of a failure, 0 otherwise.
  static std::string ReadFileBytes(const std::string& fileName, std::string& bytes, int* errorNumber = nullptr);
  /// The file's bytes with every line followed by CR LF (a line ends at CR, LF or CR LF, and a
  /// last line without a break gets one); empty when the file does not exist or cannot be read.
  static std::string FileToStr(const std::string& fileName);
  /// Writes `text` (bytes) to the file, created or replaced. Returns empty on success,
  /// "Error saving file: directory not found." when the file's directory is missing,
  /// "Error saving file: file is used by another application" when `IsFileOpen`, and
  /// "Error saving file: " + the system's reason when writing fails otherwise.
  static std::string StrToFile(std::string_view text, const std::string& fileName);
  /// Writes `bytes` as the whole file, created or replaced: into a new file beside it that then
  /// takes its place, so that a failed write (a full disk) leaves the old file whole; in place
  /// when the directory takes no new files. A link is followed to the file it names. With
  /// `privateFile` the file gets mode 0600; otherwise a replaced file keeps its owner and mode
  /// where the system allows it. Returns empty on success, else the system's reason.
  static std::string WriteFileBytes(const std::string& fileName, std::string_view bytes, bool privateFile = false);
  /// False when no regular file of that name exists; true when it cannot be opened for reading
  /// and writing, or when another open file holds a lock on it (flock or POSIX record lock).
  static bool IsFileOpen(const std::string& fileName);
  /// MD5 of the file's bytes as 32 lower-case hex digits; empty when it cannot be read.
  static std::string Md5File(const std::string& fileName);
  /// Parent of a "/" path: "/src/lib" -> "/src"; "/src" and "/" -> "/". A backslash is part of a name.
  static std::string GetParentDir(std::string_view path);
  /// `path` with its links, "." and ".." resolved (absolute); empty when it does not exist.
  static std::string RealPath(const std::string& path);
  /// Directory of the running executable, without trailing separator.
  static std::string GetWorkDir();
  /// Version of the running program (empty `fileName`, or the path of the running executable)
  /// as major, minor, release, build put into `format` in place of each "%d" in turn ("%%" is
  /// a percent sign); other files carry no version: empty.
  static std::string GetExeVersion(const std::string& fileName, std::string_view format);
  /// Without `params`: opens the file or address with its associated program (xdg-open).
  /// With `params`: starts the program `fileName` with these arguments. Runs in `DefaultDir`
  /// when given; does not wait. False when the program could not be started.
  static bool ExecuteFile(const std::string& fileName, const std::vector<std::string>& params = {},
                          int showMode = SW_SHOWNORMAL, const std::string& defaultDir = "");
  /// Full path of the program associated with the document `fileName` (found through xdg-mime
  /// and the desktop entry's Exec line); empty when the file is missing or nothing is known.
  static std::string FindExe(const std::string& fileName);

  /// The program of a desktop entry's text: first word of "Exec=" in [Desktop Entry], unquoted.
  static std::string GetDesktopEntryProgram(std::string_view desktopEntryText);
};

}  // namespace vintrel
