#include "db/ServerProcess.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace vintrel {

namespace {

// Everything the child needs, prepared before fork: between fork and exec a child of a
// threaded process may only make async-signal-safe calls, so no allocation happens there.
struct TChildPlan {
  std::vector<std::string> Args;
  std::vector<char*> Argv;
  std::string WorkDir;
  std::string LogFile;
  /// The child's environment when it differs from ours; empty: ours.
  std::vector<std::string> Env;
  std::vector<char*> Envp;
  long MaxFd = 1024;

  TChildPlan(const std::vector<std::string>& args, std::string workDir, std::string logFile,
             const std::vector<std::string>& environment = {})
      : Args(args), WorkDir(std::move(workDir)), LogFile(std::move(logFile)) {
    for (std::string& a : Args) Argv.push_back(a.data());
    Argv.push_back(nullptr);
    if (!environment.empty()) {
      // Ours, less the variables `environment` sets, then those.
      auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=') + 1); };
      for (char** e = environ; e && *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const std::string& set : environment) replaced = replaced || nameOf(set) == nameOf(entry);
        if (!replaced) Env.push_back(entry);
      }
      Env.insert(Env.end(), environment.begin(), environment.end());
      for (std::string& e : Env) Envp.push_back(e.data());
      Envp.push_back(nullptr);
    }
    long open = sysconf(_SC_OPEN_MAX);
    if (open > 0) MaxFd = open;
  }
};

// Message from a child through the status pipe: 'P' + pid of the daemon, 'E' + errno.
struct TChildMessage {
  char Kind;
  int Value;
};

void WriteMessage(int fd, char kind, int value) {
  TChildMessage m{kind, value};
  ssize_t ignored = write(fd, &m, sizeof m);
  (void)ignored;
}

// In the child after fork: stdin from /dev/null, stdout/stderr to the log, the status pipe on
// fd 3 (close-on-exec, so it reaches EOF once exec succeeded), every other descriptor closed,
// so that the daemon holds none of our files or locks. Async-signal-safe calls only.
void PrepareChild(const TChildPlan& plan, int statusFd) {
  umask(077);
  int status = fcntl(statusFd, F_DUPFD_CLOEXEC, 10);
  int nullFd = open("/dev/null", O_RDONLY);
  int nullHigh = nullFd >= 0 ? fcntl(nullFd, F_DUPFD, 10) : -1;
  int logFd = open(plan.LogFile.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0600);
  int logHigh = logFd >= 0 ? fcntl(logFd, F_DUPFD, 10) : -1;
  if (status < 0 || nullHigh < 0 || logHigh < 0) {
    WriteMessage(statusFd, 'E', errno);
    _exit(127);
  }
  dup2(nullHigh, 0);
  dup2(logHigh, 1);
  dup2(logHigh, 2);
  dup2(status, 3);
  fcntl(3, F_SETFD, FD_CLOEXEC);
  if (syscall(SYS_close_range, 4U, ~0U, 0U) != 0)
    for (long fd = 4; fd < plan.MaxFd; ++fd) close(static_cast<int>(fd));
  if (chdir(plan.WorkDir.c_str()) != 0) {
    WriteMessage(3, 'E', errno);
    _exit(127);
  }
}

[[noreturn]] void ExecChild(const TChildPlan& plan) {
  if (plan.Envp.empty())
    execv(plan.Argv[0], plan.Argv.data());
  else
    execve(plan.Argv[0], plan.Argv.data(), plan.Envp.data());
  WriteMessage(3, 'E', errno);
  _exit(127);
}

// Reads the status pipe to its end: the messages of child and grandchild.
std::vector<TChildMessage> ReadMessages(int fd) {
  std::string data;
  char buffer[64];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      data.append(buffer, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  std::vector<TChildMessage> messages;
  for (size_t i = 0; i + sizeof(TChildMessage) <= data.size(); i += sizeof(TChildMessage)) {
    TChildMessage m;
    std::memcpy(&m, data.data() + i, sizeof m);
    messages.push_back(m);
  }
  return messages;
}

pid_t WaitFor(pid_t pid, int& status) {
  pid_t r;
  do r = waitpid(pid, &status, 0);
  while (r < 0 && errno == EINTR);
  return r;
}

std::string ExecError(const std::string& program, int err) {
  return "Could not run " + program + ": " + std::strerror(err);
}

// Opens the pipe on which the child reports a failed start, then forks; -1 with `error` set
// (and the pipe closed) when either fails.
pid_t ForkWithReportPipe(const std::string& program, int fds[2], std::string& error) {
  if (pipe2(fds, O_CLOEXEC) != 0) {
    error = ExecError(program, errno);
    return -1;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    error = ExecError(program, errno);
    close(fds[0]);
    close(fds[1]);
  }
  return pid;
}

}  // namespace

std::vector<std::string> DefaultProgramSearchPath() {
  std::vector<std::string> dirs;
  auto add = [&dirs](const std::string& d) {
    if (d.empty()) return;
    for (const std::string& e : dirs)
      if (e == d) return;
    dirs.push_back(d);
  };
  if (const char* path = std::getenv("PATH")) {
    std::stringstream s(path);
    std::string d;
    while (std::getline(s, d, ':')) add(d);
  }
  add("/usr/sbin");
  add("/usr/local/sbin");
  add("/usr/libexec");
  return dirs;
}

std::string FindExecutable(const std::string& name, const std::vector<std::string>& dirs) {
  for (const std::string& dir : dirs) {
    if (dir.empty()) continue;
    std::string path = dir + (dir.back() == '/' ? "" : "/") + name;
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0) return path;
  }
  return {};
}

int RunProgram(const std::vector<std::string>& argv, const std::string& workDir, const std::string& logFile,
               std::string& error, const std::vector<std::string>& environment) {
  TChildPlan plan(argv, workDir, logFile, environment);
  int fds[2];
  const pid_t pid = ForkWithReportPipe(argv[0], fds, error);
  if (pid < 0) return -1;
  if (pid == 0) {
    PrepareChild(plan, fds[1]);
    ExecChild(plan);
  }
  close(fds[1]);
  std::vector<TChildMessage> messages = ReadMessages(fds[0]);
  close(fds[0]);
  int status = 0;
  if (WaitFor(pid, status) < 0) {
    error = ExecError(argv[0], errno);
    return -1;
  }
  for (const TChildMessage& m : messages) {
    if (m.Kind == 'E') {
      error = ExecError(argv[0], m.Value);
      return -1;
    }
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  error = argv[0] + " ended by signal " + std::to_string(WTERMSIG(status));
  return -1;
}

long SpawnDetached(const std::vector<std::string>& argv, const std::string& workDir, const std::string& logFile,
                   std::string& error) {
  TChildPlan plan(argv, workDir, logFile);
  int fds[2];
  const pid_t child = ForkWithReportPipe(argv[0], fds, error);
  if (child < 0) return -1;
  if (child == 0) {
    // The intermediate child: a new session, then the daemon as its child, then leave, so the
    // daemon is adopted by init (or the nearest subreaper) and never becomes our zombie.
    close(fds[0]);
    setsid();
    pid_t daemon = fork();
    if (daemon < 0) {
      WriteMessage(fds[1], 'E', errno);
      _exit(127);
    }
    if (daemon == 0) {
      PrepareChild(plan, fds[1]);
      ExecChild(plan);
    }
    WriteMessage(fds[1], 'P', static_cast<int>(daemon));
    _exit(0);
  }
  close(fds[1]);
  std::vector<TChildMessage> messages = ReadMessages(fds[0]);
  close(fds[0]);
  int status = 0;
  WaitFor(child, status);
  long pid = -1;
  for (const TChildMessage& m : messages) {
    if (m.Kind == 'E') {
      error = ExecError(argv[0], m.Value);
      return -1;
    }
    if (m.Kind == 'P') pid = m.Value;
  }
  if (pid <= 0) error = "Could not start " + argv[0];
  return pid;
}

bool ProcessAlive(long pid) {
  if (pid <= 0) return false;
  if (kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return false;
  // An ended process that nobody reaped still answers kill(); its state in /proc tells.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return true;  // no /proc: trust kill()
  std::string line;
  std::getline(stat, line);
  size_t close = line.rfind(')');
  if (close == std::string::npos || close + 2 >= line.size()) return true;
  char state = line[close + 2];
  return state != 'Z' && state != 'X';
}

std::vector<std::string> ProcessArguments(long pid) {
  std::vector<std::string> args;
  if (pid <= 0) return args;
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  std::string arg;
  while (std::getline(in, arg, '\0')) args.push_back(arg);
  return args;
}

std::vector<long> FindProcesses(const std::function<bool(const std::vector<std::string>&)>& match) {
  std::vector<long> pids;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return pids;
  while (dirent* e = readdir(proc)) {
    char* end = nullptr;
    long pid = std::strtol(e->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    std::vector<std::string> args = ProcessArguments(pid);
    if (!args.empty() && match(args) && ProcessAlive(pid)) pids.push_back(pid);
  }
  closedir(proc);
  return pids;
}

}  // namespace vintrel
