/*
 * Starts programs for the desktop helpers and asks xdg-mime which program belongs to a document.
 * Every child is started by posix_spawnp with an argument vector from ToArgv, and its standard
 * input is /dev/null. ExecuteFile starts the child and returns at once, leaving a detached thread
 * to reap it. FindExe runs xdg-mime twice through RunAndCapture, which waits for the child and
 * keeps its output. It then reads the chosen desktop entry from the first application directory
 * that has it and looks up that entry's Exec program in PATH.
 */
#include "util/TavikFileHelper.h"

// The desktop side of the file helper: opening files with their associated programs, starting
// programs and finding the program of a document. Programs are always started with an argument
// vector, never through a shell command line.

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "util/tavik_functions.h"

// Each child gets this process's environment through environ.
extern char** environ;

namespace vintrel {

namespace {

bool IsRegularFile(const std::string& fileName) {
  struct stat st {};
  return stat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool ReadAll(const std::string& fileName, std::string& bytes) {
  return TTavikFileHelper::ReadFileBytes(fileName, bytes).empty();
}

// The pointers point into the strings of `args`, so `args` must stay alive and unchanged while
// argv is used; the final null ends the list as exec requires.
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
  // O_CLOEXEC keeps both pipe ends out of the child, except the write end copied onto its standard
  // output; dup2 gives that copy no close-on-exec flag.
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
  // The parent's write end must be closed so that read sees end of file once the child's copy is
  // closed; without this the read loop would never end.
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
    // Reading goes on past the cap so the child never blocks on a full pipe; the check comes
    // before appending, so up to 65536 + 4095 bytes can be kept.
    if (output.size() < 65536) output.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  // The child is reaped even when its output was cut short; a wait interrupted by a signal is
  // simply retried.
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
  // A name with a slash is not searched: it is returned only when it can be executed as it stands.
  if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0 ? program : std::string();
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t from = 0;
  // The <= lets a trailing colon produce a last empty entry, and an empty entry means the current
  // directory, so "/usr/bin:" tries "/usr/bin/prog" and then "./prog".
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
    // Empty entries are skipped here, unlike in FindInPath: "/usr/share::/opt" gives two
    // directories.
    if (at > from) dirs.push_back(list.substr(from, at - from) + "/applications");
    from = at + 1;
  }
  return dirs;
}

}  // namespace

bool TTavikFileHelper::ExecuteFile(const std::string& fileName, const std::vector<std::string>& params, int showMode,
                                   const std::string& defaultDir) {
  if (fileName.empty()) return false;
  std::vector<std::string> args;
  if (params.empty()) {
    // Example: "-notes.txt" is passed as "./-notes.txt".
    args = {"xdg-open", fileName.front() == '-' ? "./" + fileName : fileName};  // never an option
  } else {
    args.push_back(fileName);
    args.insert(args.end(), params.begin(), params.end());
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // The directory change happens only in the child, so this process's working directory is
  // untouched.
  if (!defaultDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, defaultDir.c_str());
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
    // Without this wait the ended child would stay a zombie; the thread captures only the pid, so
    // it may outlive this call.
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

std::string TTavikFileHelper::FindExe(const std::string& fileName) {
  // Only an existing regular file is queried, which keeps directories and devices away from
  // xdg-mime.
  if (!IsRegularFile(fileName)) return {};
  std::string output;
  if (!RunAndCapture({"xdg-mime", "query", "filetype", fileName}, output)) return {};
  const std::string mimeType = FirstLine(output);
  // A type starting with '-' is refused so that the next xdg-mime call cannot take it as an
  // option.
  if (mimeType.empty() || mimeType.front() == '-') return {};
  if (!RunAndCapture({"xdg-mime", "query", "default", mimeType}, output)) return {};
  std::string desktopId = FirstLine(output);
  // Only the part before the first ';' is used: "a.desktop;b.desktop" gives "a.desktop".
  desktopId = desktopId.substr(0, desktopId.find(';'));
  // A slash would let the id name a file outside the application directories.
  if (desktopId.empty() || desktopId.find('/') != std::string::npos) return {};
  for (const std::string& dir : ApplicationDirs()) {
    std::string entry;
    // The first directory with a readable entry decides, and its result is returned even when it
    // is empty; later directories are not tried.
    if (!ReadAll(dir + "/" + desktopId, entry)) continue;
    return FindInPath(GetDesktopEntryProgram(entry));
  }
  return {};
}

std::string TTavikFileHelper::GetDesktopEntryProgram(std::string_view desktopEntryText) {
  bool inMainGroup = false;
  size_t from = 0;
  while (from < desktopEntryText.size()) {
    size_t end = desktopEntryText.find('\n', from);
    if (end == std::string_view::npos) end = desktopEntryText.size();
    const std::string line = tavik_trim(desktopEntryText.substr(from, end - from));
    from = end + 1;
    // A group header ends the previous group; only a line that is exactly "[Desktop Entry]" turns
    // matching on.
    if (!line.empty() && line.front() == '[') {
      inMainGroup = line == "[Desktop Entry]";
      continue;
    }
    if (!inMainGroup || line.rfind("Exec", 0) != 0) continue;
    const size_t eq = line.find('=');
    // The text between "Exec" and '=' must be blank, so "Exec = app" counts while "Exec[de]=app"
    // and "ExecArgs=x" do not.
    if (eq == std::string::npos || tavik_trim(line.substr(4, eq - 4)) != "") continue;
    const std::string value = tavik_trim(line.substr(eq + 1));
    std::string program;
    // A quoted program keeps its spaces, and a backslash takes the next character literally:
    // Exec="/opt/my app/run" %F gives /opt/my app/run.
    if (!value.empty() && value.front() == '"') {
      for (size_t i = 1; i < value.size() && value[i] != '"'; ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) ++i;
        program += value[i];
      }
    } else {
      // Otherwise the program ends at the first space or tab: "firefox %u" gives "firefox".
      program = value.substr(0, value.find_first_of(" \t"));
    }
    return program;
  }
  return {};
}

}  // namespace vintrel
