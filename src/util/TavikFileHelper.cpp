#include "util/TavikFileHelper.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "util/tavik_functions.h"

extern char** environ;

namespace vintrel {

namespace {

// Version of this program; keep in step with project(... VERSION) in CMakeLists.txt.
constexpr std::array<int, 4> kProgramVersion = {0, 1, 0, 0};

const char* const kDirNotFound = "Error saving file: directory not found.";
const char* const kFileInUse = "Error saving file: file is used by another application";

// Reads the whole file into `bytes`; false when it cannot be opened or read.
bool ReadAll(const std::string& fileName, std::string& bytes) {
  bytes.clear();
  const int fd = open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      close(fd);
      return false;
    }
    bytes.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return true;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool IsRegularFile(const std::string& fileName) {
  struct stat st {};
  return stat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string DirectoryOf(const std::string& fileName) {
  const size_t at = fileName.rfind('/');
  if (at == std::string::npos) return ".";
  if (at == 0) return "/";
  return fileName.substr(0, at);
}

std::string RealPath(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
  return resolved ? std::string(resolved.get()) : std::string();
}

std::string ExePath() {
  char buffer[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

std::vector<char*> ToArgv(std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return argv;
}

// Runs `args` (no shell) and returns its standard output; false when it did not run or exit 0.
bool RunAndCapture(std::vector<std::string> args, std::string& output) {
  output.clear();
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  std::vector<char*> argv = ToArgv(args);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return false;
  }
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (output.size() < 65536) output.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// First line of a program's output, trimmed.
std::string FirstLine(const std::string& text) {
  const size_t end = text.find_first_of("\r\n");
  return tavik_trim(end == std::string::npos ? text : text.substr(0, end));
}

std::string FindInPath(const std::string& program) {
  if (program.empty()) return {};
  if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0 ? program : std::string();
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t from = 0;
  while (from <= dirs.size()) {
    size_t at = dirs.find(':', from);
    if (at == std::string::npos) at = dirs.size();
    const std::string dir = dirs.substr(from, at - from);
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + program;
    if (IsRegularFile(candidate) && access(candidate.c_str(), X_OK) == 0) return candidate;
    from = at + 1;
  }
  return {};
}

// Directories that hold desktop entries, most personal first.
std::vector<std::string> ApplicationDirs() {
  std::vector<std::string> dirs;
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  if (dataHome && *dataHome) {
    dirs.push_back(std::string(dataHome) + "/applications");
  } else if (home && *home) {
    dirs.push_back(std::string(home) + "/.local/share/applications");
  }
  const char* dataDirs = std::getenv("XDG_DATA_DIRS");
  std::string list = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
  size_t from = 0;
  while (from <= list.size()) {
    size_t at = list.find(':', from);
    if (at == std::string::npos) at = list.size();
    if (at > from) dirs.push_back(list.substr(from, at - from) + "/applications");
    from = at + 1;
  }
  return dirs;
}

}  // namespace

std::string TTavikFileHelper::FileToStr(const std::string& FileName) {
  std::string bytes;
  if (!IsRegularFile(FileName) || !ReadAll(FileName, bytes)) return {};
  std::string text;
  text.reserve(bytes.size() + bytes.size() / 16 + 2);
  size_t lineStart = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c != '\r' && c != '\n') continue;
    text.append(bytes, lineStart, i - lineStart);
    text += "\r\n";
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    lineStart = i + 1;
  }
  if (lineStart < bytes.size()) {
    text.append(bytes, lineStart, std::string::npos);
    text += "\r\n";
  }
  return text;
}

std::string TTavikFileHelper::StrToFile(std::string_view Text, const std::string& FileName) {
  if (FileName.empty() || !IsDirectory(DirectoryOf(FileName))) return kDirNotFound;
  if (IsFileOpen(FileName)) return kFileInUse;

  // Write a new file beside the target and move it over the target, so that a failed write
  // (a full disk) leaves the old file as it was. A link is followed to the file it names.
  std::string target = FileName;
  struct stat st {};
  const bool exists = stat(FileName.c_str(), &st) == 0;
  if (exists) {
    if (!S_ISREG(st.st_mode)) return "Error saving file: " + std::string(std::strerror(EISDIR));
    const std::string real = RealPath(FileName);
    if (!real.empty()) target = real;
  }
  static std::atomic<unsigned> counter{0};
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = target + ".~" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".tmp";
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    const int createError = errno;
    if (!exists) return "Error saving file: " + std::string(std::strerror(createError));
    // The directory takes no new files but the file itself may be writable: write in place.
    const int direct = open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
    if (direct < 0) return "Error saving file: " + std::string(std::strerror(errno));
    bool written = WriteAll(direct, Text);
    int writeError = written ? 0 : errno;
    if (close(direct) != 0 && written) {
      written = false;
      writeError = errno;
    }
    return written ? std::string() : "Error saving file: " + std::string(std::strerror(writeError));
  }
  bool ok = WriteAll(fd, Text);
  int error = ok ? 0 : errno;
  if (ok && exists) {
    // Owner and mode of the replaced file are kept where the system allows it; the text is what
    // matters, so a refusal is not an error.
    if (fchown(fd, st.st_uid, st.st_gid) != 0) {
    }
    if (fchmod(fd, st.st_mode & 07777) != 0) {
    }
  }
  if (close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && rename(temp.c_str(), target.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    unlink(temp.c_str());
    return "Error saving file: " + std::string(std::strerror(error));
  }
  return {};
}

bool TTavikFileHelper::IsFileOpen(const std::string& FileName) {
  if (!IsRegularFile(FileName)) return false;
  const int fd = open(FileName.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return true;
  bool busy = false;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    busy = errno == EWOULDBLOCK;
  } else {
    flock(fd, LOCK_UN);
  }
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (!busy && fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK) busy = true;
  close(fd);
  return busy;
}

std::string TTavikFileHelper::Md5File(const std::string& FileName) {
  if (!IsRegularFile(FileName)) return {};
  const int fd = open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return {};
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  bool ok = ctx && EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) == 1;
  char buffer[65536];
  while (ok) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    ok = EVP_DigestUpdate(ctx.get(), buffer, static_cast<size_t>(n)) == 1;
  }
  close(fd);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!ok || EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1) return {};
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0x0F];
  }
  return hex;
}

std::string TTavikFileHelper::GetParentDir(std::string_view Path) {
  std::string path(Path);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  auto trimSlashes = [](const std::string& s) {
    const size_t b = s.find_first_not_of('/');
    if (b == std::string::npos) return std::string();
    return s.substr(b, s.find_last_not_of('/') - b + 1);
  };
  path = trimSlashes(path);
  std::string parent = "/";
  if (!path.empty()) {
    size_t from = 0;
    for (size_t at = path.find('/'); at != std::string::npos; at = path.find('/', from)) {
      parent += path.substr(from, at - from) + "/";
      from = at + 1;
    }
  }
  return "/" + trimSlashes(parent);
}

std::string TTavikFileHelper::GetWorkDir() {
  const std::string exe = ExePath();
  const size_t at = exe.rfind('/');
  if (at == std::string::npos) return {};
  return exe.substr(0, at);
}

std::string TTavikFileHelper::GetExeVersion(const std::string& FileName, std::string_view Format) {
  if (!FileName.empty()) {
    const std::string self = RealPath(ExePath());
    if (self.empty() || RealPath(FileName) != self) return {};  // only this program has a version
  }
  std::string result;
  size_t next = 0;
  for (size_t i = 0; i < Format.size(); ++i) {
    if (Format[i] == '%' && i + 1 < Format.size()) {
      if (Format[i + 1] == '%') {
        result += '%';
        ++i;
        continue;
      }
      if (Format[i + 1] == 'd') {
        if (next >= kProgramVersion.size()) return {};  // more numbers than a version has
        result += std::to_string(kProgramVersion[next++]);
        ++i;
        continue;
      }
    }
    result += Format[i];
  }
  return result;
}

bool TTavikFileHelper::ExecuteFile(const std::string& FileName, const std::vector<std::string>& Params,
                                   int ShowMode, const std::string& DefaultDir) {
  if (FileName.empty()) return false;
  std::vector<std::string> args;
  if (Params.empty()) {
    args = {"xdg-open", FileName.front() == '-' ? "./" + FileName : FileName};  // never an option
  } else {
    args.push_back(FileName);
    args.insert(args.end(), Params.begin(), Params.end());
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (!DefaultDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, DefaultDir.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);  // outlives this program's terminal
  std::vector<char*> argv = ToArgv(args);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  // Not waited for here; a background waiter collects the exit status.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

std::string TTavikFileHelper::FindExe(const std::string& FileName) {
  if (!IsRegularFile(FileName)) return {};
  std::string output;
  if (!RunAndCapture({"xdg-mime", "query", "filetype", FileName}, output)) return {};
  const std::string mimeType = FirstLine(output);
  if (mimeType.empty() || mimeType.front() == '-') return {};
  if (!RunAndCapture({"xdg-mime", "query", "default", mimeType}, output)) return {};
  std::string desktopId = FirstLine(output);
  desktopId = desktopId.substr(0, desktopId.find(';'));
  if (desktopId.empty() || desktopId.find('/') != std::string::npos) return {};
  for (const std::string& dir : ApplicationDirs()) {
    std::string entry;
    if (!ReadAll(dir + "/" + desktopId, entry)) continue;
    return FindInPath(GetDesktopEntryProgram(entry));
  }
  return {};
}

std::string TTavikFileHelper::GetDesktopEntryProgram(std::string_view DesktopEntryText) {
  bool inMainGroup = false;
  size_t from = 0;
  while (from < DesktopEntryText.size()) {
    size_t end = DesktopEntryText.find('\n', from);
    if (end == std::string_view::npos) end = DesktopEntryText.size();
    const std::string line = tavik_trim(DesktopEntryText.substr(from, end - from));
    from = end + 1;
    if (!line.empty() && line.front() == '[') {
      inMainGroup = line == "[Desktop Entry]";
      continue;
    }
    if (!inMainGroup || line.rfind("Exec", 0) != 0) continue;
    const size_t eq = line.find('=');
    if (eq == std::string::npos || tavik_trim(line.substr(4, eq - 4)) != "") continue;
    const std::string value = tavik_trim(line.substr(eq + 1));
    std::string program;
    if (!value.empty() && value.front() == '"') {
      for (size_t i = 1; i < value.size() && value[i] != '"'; ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) ++i;
        program += value[i];
      }
    } else {
      program = value.substr(0, value.find_first_of(" \t"));
    }
    return program;
  }
  return {};
}

}  // namespace vintrel
