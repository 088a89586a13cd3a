#include "snapshot/ProjectLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace vintrel {

namespace {

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

/// The pid and the kind written into the lock file by its holder ("1234 validation"): pid 0
/// when there is none, kind "snapshot" when none is written.
std::pair<long, std::string> ReadHolder(int fd) {
  char text[64] = {};
  const ssize_t n = pread(fd, text, sizeof text - 1, 0);
  if (n <= 0) return {0, "snapshot"};
  char* end = nullptr;
  const long pid = std::strtol(text, &end, 10);
  std::string kind;
  for (const char* p = end; p && *p; ++p)
    if (*p >= 'a' && *p <= 'z') kind += *p;
  return {pid > 0 ? pid : 0, kind.empty() ? std::string("snapshot") : kind};
}

}  // namespace

std::string TProjectLock::LockFileName(const std::string& projectDir) { return projectDir + "/.code/snapshot.lock"; }

TProjectLock::TProjectLock(const std::string& projectDir, const std::string& holder) {
  if (!IsDirectory(projectDir + "/.code")) return;
  const std::string name = LockFileName(projectDir);
  // Not inherited by programs started during the run (the private server above all): a child
  // holding the descriptor would hold the lock after this process ended.
  FFd = open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (FFd < 0) {
    // A project on a medium the user may not write to can still be read: nothing to lock.
    if (errno == EROFS || errno == EACCES || errno == EPERM) return;
    FError = "Could not open the project lock " + name + ": " + std::strerror(errno);
    return;
  }
  int rc;
  while ((rc = flock(FFd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (rc != 0) {
    const int error = errno;
    if (error == EWOULDBLOCK) {
      const auto [pid, kind] = ReadHolder(FFd);
      const std::string who = pid > 0 ? std::to_string(pid) : std::string("unknown");
      FError = kind == "snapshot" ? "Another snapshot of this project is running (pid " + who + ")"
                                  : "A" + std::string(kind[0] == 'e' ? "n " : " ") + kind +
                                        " of this project is running (pid " + who + ")";
    } else {
      FError = "Could not lock " + name + ": " + std::strerror(error);
    }
    close(FFd);
    FFd = -1;
    return;
  }
  const std::string pid = std::to_string(static_cast<long>(getpid())) + " " + holder + "\n";
  if (ftruncate(FFd, 0) == 0) {
    [[maybe_unused]] const ssize_t written = pwrite(FFd, pid.data(), pid.size(), 0);
  }
}

TProjectLock::~TProjectLock() {
  if (FFd < 0) return;
  // The pid goes before the lock does, so nobody reads a stale one as the holder's.
  [[maybe_unused]] const int truncated = ftruncate(FFd, 0);
  close(FFd);  // closing releases the lock
}

}  // namespace vintrel
