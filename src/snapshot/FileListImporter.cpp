#include "snapshot/FileListImporter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>

#include "analysis/PHPCodeStructure.h"
#include "analysis/PHPCodeToCSFileConverter.h"
#include "snapshot/ActiveRecordRepository.h"
#include "snapshot/CSFileToSQLDatabase.h"
#include "snapshot/DataBase.h"
#include "snapshot/FileAnalysisQueue.h"
#include "snapshot/FileNodeStorage.h"
#include "util/TavikFileHelper.h"
#include "util/Utf8.h"

namespace vintrel {

namespace {

constexpr const char* kFileTooLarge = "File larger then 500kB";
constexpr const char* kPathTooLong = "Path longer than 255 characters";

std::string NotRegularMessage(mode_t Mode) {
  const char* kind = S_ISFIFO(Mode)   ? "a FIFO"
                     : S_ISSOCK(Mode) ? "a socket"
                     : S_ISCHR(Mode)  ? "a character device"
                     : S_ISBLK(Mode)  ? "a block device"
                     : S_ISDIR(Mode)  ? "a directory"
                                      : "not a regular file";
  return std::string("Not read: the file is ") + kind;
}

/// Characters of a valid UTF-8 text.
std::size_t Utf8Length(std::string_view Text) {
  std::size_t count = 0;
  for (char c : Text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

}  // namespace

TFileListImporter::TFileListImporter(TActiveRecordRepository& Records, TFileNodeStorage& Nodes, std::string ProjectDir,
                                     const std::string& VendorDirs, bool UseVendorSubDir)
    : FRecords(Records),
      FNodes(Nodes),
      FProjectDir(std::move(ProjectDir)),
      FConverter(std::make_unique<TCSFileToDatasetConverter>(Records, VendorDirs, UseVendorSubDir)) {
  for (char& c : FProjectDir)
    if (c == '\\') c = '/';
  while (FProjectDir.size() > 1 && FProjectDir.back() == '/') FProjectDir.pop_back();
}

TFileListImporter::~TFileListImporter() = default;

std::string TFileListImporter::RelativeName(std::string_view Path) const {
  std::string name(Path);
  for (char& c : name)
    if (c == '\\') c = '/';
  if (name.compare(0, FProjectDir.size(), FProjectDir) == 0) name.erase(0, FProjectDir.size());
  if (name.empty() || name.front() != '/') name.insert(name.begin(), '/');
  return name;
}

int TFileListImporter::DirLevel(std::string_view RelativeName) {
  int slashes = 0;
  for (char c : RelativeName)
    if (c == '/') ++slashes;
  return slashes;  // parts = slashes + 1, minus 1
}

std::string TFileListImporter::LinesWithCrLf(std::string_view Bytes) {
  std::string text;
  text.reserve(Bytes.size() + Bytes.size() / 16 + 2);
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < Bytes.size(); ++i) {
    const char c = Bytes[i];
    if (c != '\r' && c != '\n') continue;
    text.append(Bytes.substr(lineStart, i - lineStart));
    text += "\r\n";
    if (c == '\r' && i + 1 < Bytes.size() && Bytes[i + 1] == '\n') ++i;
    lineStart = i + 1;
  }
  if (lineStart < Bytes.size()) {
    text.append(Bytes.substr(lineStart));
    text += "\r\n";
  }
  return text;
}

std::string TFileListImporter::ReadPhpFile(const std::string& Path, std::size_t MaxBytes, std::string& Bytes,
                                           std::string& Md5) {
  Bytes.clear();
  // Looked at before it is opened: opening a FIFO would wait for a writer for ever, and
  // opening a device may have effects of its own.
  struct stat st {};
  if (stat(Path.c_str(), &st) != 0)
    return errno == ENOENT ? "file not found" : std::string("cannot open file: ") + std::strerror(errno);
  if (!S_ISREG(st.st_mode)) return NotRegularMessage(st.st_mode);
  const int fd = open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return std::string("cannot open file: ") + std::strerror(errno);
  struct TFdGuard {
    int Fd;
    ~TFdGuard() { close(Fd); }
  } guard{fd};
  // The file may have been replaced since it was looked at.
  if (fstat(fd, &st) != 0) return std::string("cannot read file: ") + std::strerror(errno);
  if (!S_ISREG(st.st_mode)) return NotRegularMessage(st.st_mode);
  if (static_cast<std::uintmax_t>(st.st_size) > MaxBytes) {
    // Every character is at least one byte: the analysis would refuse the text anyway.
    Md5 = TTavikFileHelper::Md5File(Path);
    return kFileTooLarge;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  Bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      Bytes.clear();
      return std::string("cannot read file: ") + std::strerror(errno);
    }
    Bytes.append(buffer, static_cast<std::size_t>(n));
    if (Bytes.size() > MaxBytes) {  // grown since it was looked at
      Md5 = TTavikFileHelper::Md5File(Path);
      Bytes.clear();
      return kFileTooLarge;
    }
  }
  return {};
}

bool TFileListImporter::Execute(const TTavikFiles& files) {
  FErrorFileCount = 0;
  FPhpFileCount = 0;
  // The entries that are PHP files to analyse, in order; the walk below takes their models in
  // the same order.
  std::vector<std::string> names(files.size());
  std::vector<TFileAnalysisQueue::TJob> jobs;
  for (std::size_t i = 0; i < files.size(); ++i) {
    names[i] = RelativeName(files[i].Path);
    if (IsPhpJob(files[i], names[i])) jobs.push_back({files[i].Path, names[i]});
  }
  TFileAnalysisQueue analysis(
      std::move(jobs), AnalysisThreads, AnalysisWindow,
      [this](const TFileAnalysisQueue::TJob& job, TPHPCodeToCSFileConverter& analyser) {
        return AnalysePhpFile(job.Path, job.Name, analyser);
      });

  std::string previous;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const TTavikFile& entry = files[i];
    if (FOnProgress) FOnProgress(static_cast<int>(i), previous);
    if (FStopToken != nullptr && FStopToken->StopRequested()) return false;
    const std::string& name = names[i];
    previous = name;
    if (!PathFits(name)) {
      // Cut to its column it would name another file: not stored at all.
      EntryError(name, kPathTooLong);
      continue;
    }
    if (entry.IsDir) {
      ImportDir(name);
      if (!entry.Error.empty()) EntryError(name, entry.Error);
      continue;
    }
    TFileAnalysisQueue::TResult analysed;
    if (IsPhpJob(entry, name)) analysed = analysis.Next();
    struct stat st {};
    if (stat(entry.Path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
      // Gone since the scan: reported and counted; the other entries are still imported.
      ++FErrorFileCount;
      if (OnFileNotFound) OnFileNotFound(name);
      analysis.Done(std::move(analysed));
      continue;
    }
    if (entry.Extension != ".php") {
      FNodes.AddFile(name, 0);
      continue;
    }
    ++FPhpFileCount;
    if (!analysed.File) throw std::runtime_error(analysed.Error);  // as the analysis in place would
    ImportPhpFile(*analysed.File);
    analysis.Done(std::move(analysed));
  }
  return true;
}

bool TFileListImporter::PathFits(const std::string& name) { return Utf8Length(ToValidUtf8(name)) <= MaxPathChars; }

bool TFileListImporter::IsPhpJob(const TTavikFile& entry, const std::string& name) {
  return !entry.IsDir && entry.Extension == ".php" && PathFits(name);
}

void TFileListImporter::ImportDir(const std::string& Name) {
  TActiveRecord& dir = FRecords.Dir();
  dir.Append();
  dir.FieldByName("name").SetAsString(Name);
  dir.FieldByName("is_vendor").SetAsBoolean(FConverter->IsVendorDir(Name));
  dir.FieldByName("size").SetAsInteger(0);
  dir.FieldByName("level").SetAsInteger(DirLevel(Name));
  for (const char* field : {"line_count", "file_count", "namespace_count", "class_count", "enum_count",
                            "interface_count", "trait_count", "function_count", "method_count", "total_token_count"})
    dir.FieldByName(field).SetAsInteger(0);
  dir.Post();
}

void TFileListImporter::EntryError(const std::string& Name, const std::string& Message) {
  ++FErrorFileCount;
  if (OnEntryError) OnEntryError(Name, Message);
}

void TFileListImporter::SkipFile(const std::string& Name, const std::string& ErrorMsg) {
  ++FErrorFileCount;
  if (OnSkipFile) OnSkipFile(Name, ErrorMsg);
}

std::unique_ptr<TCSFile> TFileListImporter::AnalysePhpFile(const std::string& path, const std::string& name,
                                                            TPHPCodeToCSFileConverter& analyser) const {
  auto file = std::make_unique<TCSFile>();
  file->Filename = name;
  std::string bytes;
  std::string md5;
  const std::string readError = ReadPhpFile(path, MaxFileChars, bytes, md5);
  file->Content = LinesWithCrLf(bytes);
  file->MD5 = readError.empty() ? Md5Hex(bytes) : md5;
  bytes.clear();
  bytes.shrink_to_fit();
  if (readError.empty() && file->Content.size() > MaxStoredChars) {
    file->Content.clear();
    file->ErrorMsg = "File larger than the database server takes in one value (max_allowed_packet)";
  } else if (!readError.empty()) {
    // Stored like a file that could not be analysed.
    file->ErrorMsg = readError;
  } else {
    analyser.CodeLengthLimit = MaxFileChars;
    analyser.Execute(*file, file->Content);
    // The text of a file the analysis refused for its size is not kept either.
    if (file->ErrorMsg == kFileTooLarge) file->Content.clear();
  }
  return file;
}

void TFileListImporter::ImportPhpFile(TCSFile& file) {
  const std::string name = file.Filename;
  if (!file.ErrorMsg.empty()) SkipFile(name, file.ErrorMsg);
  try {
    FConverter->Execute(file);
  } catch (const EDataBaseError&) {
    throw;  // the database is gone or refuses: the run ends
  } catch (const std::exception& e) {
    // One odd file does not end the run; what was written of it stays.
    if (file.ErrorMsg.empty()) SkipFile(name, e.what());
  }
}

}  // namespace vintrel
