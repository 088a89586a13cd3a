/*
 * Reads, writes, hashes and inspects files through POSIX calls. WriteFileBytes fills a temporary
 * file beside the target and renames it over the target, or writes in place when the directory
 * refuses new files. StrToFile puts a directory check and a lock check in front of it and prefixes
 * its messages. ReadFileBytes refuses anything but a regular file before opening it, and FileToStr
 * builds on it to give text with CR LF line breaks.
 */
#include "util/TavikFileHelper.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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

namespace vintrel {

namespace {

// Version of this program; keep in step with project(... VERSION) in CMakeLists.txt.
constexpr std::array<int, 4> kProgramVersion = {0, 1, 0, 0};

const char* const kDirNotFound = "Error saving file: directory not found.";
const char* const kFileInUse = "Error saving file: file is used by another application";

// Reads the whole file into `bytes`; false when it cannot be opened or read.
bool ReadAll(const std::string& fileName, std::string& bytes) {
  return TTavikFileHelper::ReadFileBytes(fileName, bytes).empty();
}

bool WriteAll(int fd, std::string_view bytes) {
  // write may take fewer bytes than asked, so the loop goes on from where it stopped and retries a
  // call cut short by a signal (EINTR).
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

// Writes the bytes into the open file (first giving it mode 0600 when `privateFile`, then
// syncing it to the disk when `sync`) and closes it; returns 0 or the errno of the first failure.
int WriteAndClose(int fd, std::string_view bytes, bool privateFile, bool sync) {
  // The descriptor is closed on every path, and only the first failure's errno is kept, so a
  // failed close after a failed write still reports the write.
  int error = 0;
  if (privateFile && fchmod(fd, 0600) != 0) error = errno;
  if (error == 0 && !WriteAll(fd, bytes)) error = errno;
  if (error == 0 && sync && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  return error;
}

// Creates a new file beside `target` with `mode` (less the umask) and puts its name into
// `temp`; -1 with errno set when none can be made.
int CreateBeside(const std::string& target, mode_t mode, std::string& temp) {
  // Names differ by process id and by a counter shared by all threads, as in file.txt.~1234-0.tmp.
  // O_EXCL never opens an existing file, and only a name clash (EEXIST) leads to another try, up
  // to 100.
  static std::atomic<unsigned> counter{0};
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = target + ".~" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".tmp";
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST) break;
  }
  return fd;
}

bool IsRegularFile(const std::string& fileName) {
  struct stat st {};
  return stat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Examples: a.txt gives ".", /a.txt gives "/", and /x/y.txt gives /x.
std::string DirectoryOf(const std::string& fileName) {
  const size_t at = fileName.rfind('/');
  if (at == std::string::npos) return ".";
  if (at == 0) return "/";
  return fileName.substr(0, at);
}

std::string ExePath() {
  char buffer[PATH_MAX];
  // readlink adds no terminating NUL, so the string is built from the returned length; when the
  // link cannot be read, the result is empty.
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

}  // namespace

std::string TTavikFileHelper::RealPath(const std::string& path) {
  // realpath with a null buffer allocates its result, which the unique_ptr frees; a path that
  // cannot be resolved gives an empty string.
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
  return resolved ? std::string(resolved.get()) : std::string();
}

// Returns an empty string on success and a message otherwise; errorNumber, when given, receives 0
// or the errno behind the failure.
std::string TTavikFileHelper::ReadFileBytes(const std::string& fileName, std::string& bytes, int* errorNumber) {
  bytes.clear();
  if (errorNumber) *errorNumber = 0;
  auto failure = [&](const char* what, int error) {
    if (errorNumber) *errorNumber = error;
    return std::string(what) + std::strerror(error);
  };
  struct stat st {};
  // A missing file, or a missing directory on its path, reads as "file not found"; other stat
  // failures keep the system's reason.
  if (stat(fileName.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) {
      if (errorNumber) *errorNumber = errno;
      return "file not found";
    }
    return failure("cannot open file: ", errno);
  }
  if (S_ISDIR(st.st_mode)) {
    if (errorNumber) *errorNumber = EISDIR;
    return "is a directory";
  }
  // Devices and FIFOs are refused before open, which on them could block.
  if (!S_ISREG(st.st_mode)) {
    if (errorNumber) *errorNumber = EINVAL;
    return "is not a regular file";
  }
  const int fd = open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return failure("cannot open file: ", errno);
  // The size from stat only reserves space; the loop reads until read returns 0, so the file is
  // taken as it is while being read.
  if (st.st_size > 0) bytes.reserve(static_cast<size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      close(fd);
      bytes.clear();
      return failure("cannot read file: ", error);
    }
    bytes.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return {};
}

std::string TTavikFileHelper::FileToStr(const std::string& fileName) {
  std::string bytes;
  // A missing, unreadable or non-regular file gives an empty string, the same as an empty file
  // does.
  if (!IsRegularFile(fileName) || !ReadAll(fileName, bytes)) return {};
  std::string text;
  text.reserve(bytes.size() + bytes.size() / 16 + 2);
  // Every line break (CR LF, a lone LF or a lone CR) becomes CR LF, and a last line without a
  // break gets one: "a\nb" gives "a\r\nb\r\n", and "\r\r" gives two empty lines.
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

std::string TTavikFileHelper::StrToFile(std::string_view text, const std::string& fileName) {
  // The checks run in order: a missing directory, then a file locked elsewhere, then the write
  // itself. An empty name counts as a missing directory.
  if (fileName.empty() || !IsDirectory(DirectoryOf(fileName))) return kDirNotFound;
  if (IsFileOpen(fileName)) return kFileInUse;
  const std::string reason = WriteFileBytes(fileName, text);
  return reason.empty() ? reason : "Error saving file: " + reason;
}

std::string TTavikFileHelper::WriteFileBytes(const std::string& fileName, std::string_view bytes, bool privateFile) {
  std::string target = fileName;
  struct stat st {};
  const bool exists = stat(fileName.c_str(), &st) == 0;
  if (exists) {
    // Only a regular file is replaced: a directory gives the EISDIR text, and anything else gives
    // the EINVAL text.
    if (!S_ISREG(st.st_mode)) return std::strerror(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    const std::string real = RealPath(fileName);
    // Resolving the path makes the rename replace the file that a symbolic link names, not the
    // link itself.
    if (!real.empty()) target = real;  // a link keeps naming the file it names
  }
  std::string temp;
  const int fd = CreateBeside(target, privateFile ? 0600 : 0666, temp);
  if (fd < 0) {
    const int createError = errno;
    if (!exists) return std::strerror(createError);
    // The directory takes no new files but the file itself may be writable: write in place.
    const int direct = open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
    if (direct < 0) return std::strerror(errno);
    // This path truncates and rewrites the file itself without a sync, so its owner stays, and so
    // does its mode unless it is private.
    const int error = WriteAndClose(direct, bytes, privateFile, false);
    return error != 0 ? std::strerror(error) : std::string();
  }
  if (exists && !privateFile) {
    // Owner and mode of the replaced file are kept where the system allows it; the bytes are
    // what matters, so a refusal is not an error.
    if (fchown(fd, st.st_uid, st.st_gid) != 0) {
    }
    if (fchmod(fd, st.st_mode & 07777) != 0) {
    }
  }
  int error = WriteAndClose(fd, bytes, privateFile, true);
  // rename within one directory swaps the content in one step, so readers see either the old file
  // or the new one; the temporary file was synced first.
  if (error == 0 && rename(temp.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(temp.c_str());
    return std::strerror(error);
  }
  return {};
}

// A missing or non-regular file is not open, while one that cannot be opened read-write counts as
// in use. Otherwise, in use means another holder has an exclusive flock or a conflicting POSIX or
// open-file-description write lock; a flock this call obtains is released at once.
bool TTavikFileHelper::IsFileOpen(const std::string& fileName) {
  if (!IsRegularFile(fileName)) return false;
  const int fd = open(fileName.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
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

// Returns the MD5 as 32 lowercase hex digits, or an empty string when the file is not regular or
// any open, read or digest step fails.
std::string TTavikFileHelper::Md5File(const std::string& fileName) {
  // Opened without waiting (a FIFO would block), then taken only as a regular file: one path
  // lookup per file, which counts when a whole project is hashed.
  const int fd = open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return {};
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return {};
  }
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

// The result always starts with "/", and empty parts from doubled or trailing slashes are ignored:
// /a/b/c gives /a/b, a/b/ gives /a, and /a or an empty path gives "/".
std::string TTavikFileHelper::GetParentDir(std::string_view path) {
  // The non-empty "/"-separated parts but the last, joined again.
  std::string parent;
  std::string_view last;
  for (std::size_t from = 0; from <= path.size();) {
    std::size_t at = path.find('/', from);
    if (at == std::string_view::npos) at = path.size();
    if (at > from) {
      if (!last.empty()) parent.append("/").append(last);
      last = path.substr(from, at - from);
    }
    from = at + 1;
  }
  return parent.empty() ? std::string("/") : parent;
}

std::string TTavikFileHelper::GetWorkDir() {
  const std::string exe = ExePath();
  const size_t at = exe.rfind('/');
  if (at == std::string::npos) return {};
  return exe.substr(0, at);
}

// An empty fileName means this program; any other name gives a version only when it resolves to
// this program's own file.
std::string TTavikFileHelper::GetExeVersion(const std::string& fileName, std::string_view format) {
  if (!fileName.empty()) {
    const std::string self = RealPath(ExePath());
    if (self.empty() || RealPath(fileName) != self) return {};  // only this program has a version
  }
  std::string result;
  size_t next = 0;
  // "%d" takes the next version number and "%%" gives "%". Any other character is copied, a lone
  // trailing "%" included: "%d.%d" gives 0.1, and a fifth "%d" gives an empty result.
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size()) {
      if (format[i + 1] == '%') {
        result += '%';
        ++i;
        continue;
      }
      if (format[i + 1] == 'd') {
        if (next >= kProgramVersion.size()) return {};  // more numbers than a version has
        result += std::to_string(kProgramVersion[next++]);
        ++i;
        continue;
      }
    }
    result += format[i];
  }
  return result;
}

}  // namespace vintrel
