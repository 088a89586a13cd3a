#include "snapshot/FileListImporter.h"

#include <sys/stat.h>

#include <cerrno>
#include <exception>

#include "analysis/PHPCodeStructure.h"
#include "analysis/PHPCodeToCSFileConverter.h"
#include "snapshot/ActiveRecordRepository.h"
#include "snapshot/CSFileToSQLDatabase.h"
#include "snapshot/DataBase.h"
#include "snapshot/FileNodeStorage.h"

namespace vintrel {

TFileListImporter::TFileListImporter(TActiveRecordRepository& Records, TFileNodeStorage& Nodes,
                                     std::string ProjectDir, const std::string& VendorDirs,
                                     bool UseVendorSubDir)
    : FRecords(Records),
      FNodes(Nodes),
      FProjectDir(std::move(ProjectDir)),
      FAnalyser(std::make_unique<TPHPCodeToCSFileConverter>()),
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

bool TFileListImporter::Execute(const TTavikFiles& Files) {
  FErrorFileCount = 0;
  FPhpFileCount = 0;
  std::string previous;
  for (std::size_t i = 0; i < Files.size(); ++i) {
    const TTavikFile& entry = Files[i];
    bool stop = false;
    if (FOnProgress) FOnProgress(static_cast<int>(i), previous, stop);
    if (stop) return false;
    const std::string name = RelativeName(entry.Path);
    previous = name;
    if (entry.IsDir) {
      ImportDir(name);
      continue;
    }
    struct stat st {};
    if (stat(entry.Path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
      // Gone since the scan: reported and counted; the other entries are still imported.
      ++FErrorFileCount;
      if (FOnFileNotFound) FOnFileNotFound(name);
      continue;
    }
    if (entry.Extension != ".php") {
      FNodes.AddFile(name, 0);
      continue;
    }
    ImportPhpFile(entry.Path, name);
  }
  return true;
}

void TFileListImporter::ImportDir(const std::string& Name) {
  TActiveRecord& dir = FRecords.Dir();
  dir.Append();
  dir.FieldByName("name").SetAsString(Name);
  dir.FieldByName("is_vendor").SetAsBoolean(FConverter->IsVendorDir(Name));
  dir.FieldByName("size").SetAsInteger(0);
  dir.FieldByName("level").SetAsInteger(DirLevel(Name));
  for (const char* field : {"line_count", "file_count", "namespace_count", "class_count", "enum_count",
                            "interface_count", "trait_count", "function_count", "method_count",
                            "total_token_count"})
    dir.FieldByName(field).SetAsInteger(0);
  dir.Post();
}

void TFileListImporter::SkipFile(const std::string& Name, const std::string& ErrorMsg) {
  ++FErrorFileCount;
  if (FOnSkipFile) FOnSkipFile(Name, ErrorMsg);
}

void TFileListImporter::ImportPhpFile(const std::string& Path, const std::string& Name) {
  ++FPhpFileCount;
  auto file = std::make_unique<TCSFile>();
  file->Filename = Name;
  std::string bytes;
  const std::string readError = ReadFileBytes(Path, bytes);
  file->Content = LinesWithCrLf(bytes);
  file->MD5 = Md5Hex(bytes);
  bytes.clear();
  bytes.shrink_to_fit();
  if (!readError.empty()) {
    // Stored like a file that could not be analysed.
    file->ErrorMsg = readError;
  } else {
    FAnalyser->Execute(*file, file->Content);
  }
  if (!file->ErrorMsg.empty()) SkipFile(Name, file->ErrorMsg);
  try {
    FConverter->Execute(*file);
  } catch (const EDataBaseError&) {
    throw;  // the database is gone or refuses: the run ends
  } catch (const std::exception& e) {
    // One odd file does not end the run; what was written of it stays.
    if (file->ErrorMsg.empty()) SkipFile(Name, e.what());
  }
}

}  // namespace vintrel
