#include "snapshot/FileListImporter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <set>

#include "analysis/PHPCodeStructure.h"
#include "analysis/PHPInlineHtml.h"
#include "analysis/PHPCodeToCSFileConverter.h"
#include "snapshot/ActiveRecordRepository.h"
#include "snapshot/CSFileToSQLDatabase.h"
#include "snapshot/CountColumns.h"
#include "db/DataBase.h"
#include "snapshot/FileAnalysisQueue.h"
#include "snapshot/FileNodeStorage.h"
#include "util/TavikFileHelper.h"
#include "util/Utf8.h"

namespace vintrel {

namespace {

constexpr const char* kFileTooLarge = "File larger then 500kB";
constexpr const char* kPathTooLong = "Path longer than 255 characters";
constexpr const char* kDirLinkLeadsOut = "Not entered: the link leads out of the project";
constexpr const char* kLinkLeadsNowhere = "Not read: the link leads nowhere";

std::string NotRegularMessage(mode_t mode) {
  const char* kind = S_ISFIFO(mode)   ? "a FIFO"
                     : S_ISSOCK(mode) ? "a socket"
                     : S_ISCHR(mode)  ? "a character device"
                     : S_ISBLK(mode)  ? "a block device"
                     : S_ISDIR(mode)  ? "a directory"
                                      : "not a regular file";
  return std::string("Not read: the file is ") + kind;
}

/// Characters of a valid UTF-8 text.
std::size_t Utf8Length(std::string_view text) {
  std::size_t count = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

}  // namespace

TFileListImporter::TFileListImporter(TActiveRecordRepository& records, TFileNodeStorage& nodes, std::string projectDir,
                                     const std::string& vendorDirs, bool useVendorSubDir)
    : FRecords(records),
      FNodes(nodes),
      FProjectDir(std::move(projectDir)),
      FConverter(std::make_unique<TCSFileToDatasetConverter>(records, vendorDirs, useVendorSubDir)) {
  while (FProjectDir.size() > 1 && FProjectDir.back() == '/') FProjectDir.pop_back();
}

TFileListImporter::~TFileListImporter() = default;

void TFileListImporter::SetNameContexts(std::map<std::int64_t, TCSNameContext>* contexts) {
  FConverter->NameContexts = contexts;
}

void TFileListImporter::SetClassReferences(std::vector<TClassReferenceRecord>* references) {
  FConverter->ClassReferences = references;
}

std::string TFileListImporter::RelativeName(std::string_view path) const {
  // "/" is the only separator: a backslash is a character of a name.
  std::string_view name(path);
  if (name.compare(0, FProjectDir.size(), FProjectDir) == 0) name.remove_prefix(FProjectDir.size());
  std::string text = FileNameText(name);
  if (text.empty() || text.front() != '/') text.insert(text.begin(), '/');
  return text;
}

int TFileListImporter::DirLevel(std::string_view relativeName) {
  int slashes = 0;
  for (char c : relativeName)
    if (c == '/') ++slashes;
  return slashes;  // parts = slashes + 1, minus 1
}

std::string TFileListImporter::LinesWithCrLf(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() + bytes.size() / 16 + 2);
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c != '\r' && c != '\n') continue;
    text.append(bytes.substr(lineStart, i - lineStart));
    text += "\r\n";
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    lineStart = i + 1;
  }
  if (lineStart < bytes.size()) {
    text.append(bytes.substr(lineStart));
    text += "\r\n";
  }
  return text;
}

std::string TFileListImporter::ReadPhpFile(const std::string& path, std::size_t maxBytes, std::string& bytes,
                                           std::string& md5) {
  bytes.clear();
  // Looked at before it is opened: opening a FIFO would wait for a writer for ever, and
  // opening a device may have effects of its own.
  struct stat st {};
  if (stat(path.c_str(), &st) != 0)
    return errno == ENOENT ? "file not found" : std::string("cannot open file: ") + std::strerror(errno);
  if (!S_ISREG(st.st_mode)) return NotRegularMessage(st.st_mode);
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return std::string("cannot open file: ") + std::strerror(errno);
  struct TFdGuard {
    int Fd;
    ~TFdGuard() { close(Fd); }
  } guard{fd};
  // The file may have been replaced since it was looked at.
  if (fstat(fd, &st) != 0) return std::string("cannot read file: ") + std::strerror(errno);
  if (!S_ISREG(st.st_mode)) return NotRegularMessage(st.st_mode);
  if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
    // Every character is at least one byte: the analysis would refuse the text anyway.
    md5 = TTavikFileHelper::Md5File(path);
    return kFileTooLarge;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      bytes.clear();
      return std::string("cannot read file: ") + std::strerror(errno);
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
    if (bytes.size() > maxBytes) {  // grown since it was looked at
      md5 = TTavikFileHelper::Md5File(path);
      bytes.clear();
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
  TFileAnalysisQueue analysis(std::move(jobs), AnalysisThreads, AnalysisWindow,
                              [this](const TFileAnalysisQueue::TJob& job, TPHPCodeToCSFileConverter& analyser) {
                                return AnalysePhpFile(job.Path, job.Name, analyser);
                              });

  std::string previous;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const TTavikFile& entry = files[i];
    if (FOnProgress) FOnProgress(static_cast<int>(i), previous);
    if (StopToken != nullptr && StopToken->StopRequested()) return false;
    const std::string& name = names[i];
    previous = name;
    if (!PathFits(name)) {
      // Cut to its column it would name another file: not stored at all.
      EntryError(name, kPathTooLong);
      continue;
    }
    if (entry.IsDir && entry.LeadsOut) {
      // Nothing of it is read: told, but no row holds it.
      EntryError(name, kDirLinkLeadsOut);
      continue;
    }
    if (entry.IsDir) {
      ImportDir(name);
      if (!entry.Error.empty()) EntryError(name, entry.Error);
      continue;
    }
    if (entry.LeadsOut) {
      if (entry.Extension != ".php") {
        EntryError(name, kLinkLeadsOutOfProject);
        continue;
      }
      // Stored like a FIFO: a file error, without text.
      ++FPhpFileCount;
      TCSFile file;
      file.Filename = name;
      file.ErrorMsg = kLinkLeadsOutOfProject;
      ImportPhpFile(file);
      continue;
    }
    TFileAnalysisQueue::TResult analysed;
    if (IsPhpJob(entry, name)) analysed = analysis.Next();
    struct stat st {};
    if (stat(entry.Path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
      // Gone since the scan, or a link to nothing: told and counted; no row holds it, the
      // other entries are still imported.
      struct stat link {};
      const bool dangling = lstat(entry.Path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
      ++FErrorFileCount;
      if (OnFileNotFound) OnFileNotFound(name, dangling ? kLinkLeadsNowhere : "File not found");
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
  FConverter->Finish();
  WriteDirs();
  return true;
}

bool TFileListImporter::PathFits(const std::string& name) { return Utf8Length(ToValidUtf8(name)) <= MaxPathChars; }

bool TFileListImporter::IsPhpJob(const TTavikFile& entry, const std::string& name) {
  return !entry.IsDir && !entry.LeadsOut && entry.Extension == ".php" && PathFits(name);
}

void TFileListImporter::ImportDir(const std::string& name) {
  TPendingDir pending;
  pending.Name = name;
  // The naming style of the directory's own name, as a file's of its base name.
  const std::string own = name.substr(name.rfind('/') + 1);
  pending.NameCase = TCSFileToDatasetConverter::GetNameCase(own);
  pending.WordCount = TCSFileToDatasetConverter::GetNameWordCount(own, pending.NameCase);
  pending.IsVendor = FConverter->IsVendorDir(name);
  pending.Level = DirLevel(name);
  TActiveRecord& dir = FRecords.Dir();
  dir.Append();
  dir.FieldByName("name").SetAsString(name);
  pending.Id = FRecords.Open(dir);
  FPendingDirs.push_back(std::move(pending));
}

void TFileListImporter::WriteDirs() {
  if (FPendingDirs.empty()) return;
  std::set<std::string> names;
  for (const TPendingDir& pending : FPendingDirs) names.insert(pending.Name);
  const auto counts = TCountColumns::CountDirs(FRecords.DataBase(), names);
  const char* const* sumFields = TCountColumns::DirSumFields();
  TActiveRecord& dir = FRecords.Dir();
  for (const TPendingDir& pending : FPendingDirs) {
    const TCountColumns::TDirCounts& count = counts.at(pending.Name);
    dir.Append();
    dir.FieldByName("id").SetAsInteger(pending.Id);
    dir.FieldByName("name").SetAsString(pending.Name);
    dir.FieldByName("name_case").SetAsString(pending.NameCase);
    dir.FieldByName("name_word_count").SetAsInteger(pending.WordCount);
    dir.FieldByName("is_vendor").SetAsBoolean(pending.IsVendor);
    dir.FieldByName("level").SetAsInteger(pending.Level);
    for (std::size_t i = 0; i < TCountColumns::kDirSums; ++i) dir.FieldByName(sumFields[i]).SetAsInteger(count.Sums[i]);
    dir.FieldByName("namespace_count").SetAsInteger(static_cast<std::int64_t>(count.NameSpaces.size()));
    dir.Post();
  }
  FPendingDirs.clear();
}

void TFileListImporter::EntryError(const std::string& name, const std::string& message) {
  ++FErrorFileCount;
  if (OnEntryError) OnEntryError(name, message);
}

void TFileListImporter::SkipFile(const std::string& name, const std::string& errorMsg, int lineNr) {
  ++FErrorFileCount;
  if (OnSkipFile) OnSkipFile(name, errorMsg, lineNr);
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
    if (AnalyseMixedHtml) {
      // The analysis reads the code with its HTML passed over; the file keeps its own text.
      std::string text = file->Content;
      analyser.Execute(*file, CodeWithoutInlineHtml(text));
      file->Content = std::move(text);
    } else {
      analyser.Execute(*file, file->Content);
    }
    // The text of a file the analysis refused for its size is not kept either.
    if (file->ErrorMsg == kFileTooLarge) file->Content.clear();
  }
  return file;
}

void TFileListImporter::ImportPhpFile(TCSFile& file) {
  const std::string name = file.Filename;
  if (!file.ErrorMsg.empty()) SkipFile(name, file.ErrorMsg, static_cast<int>(file.ErrorLineNr));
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
