#pragma once
// The file phase of a snapshot: walks the entries of the directory scan in order and writes,
// through the record writers of the run, a `dir` row (and node) per directory, a node per file
// that is no PHP file, and for every ".php" file the rows of its analysed model. A file whose
// analysis failed is stored with its error and reported (skip file); the run goes on.
// Abbreviations: CS = code structure, the model of an analysed PHP file.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "util/OperationEvents.h"
#include "util/TavikDirectory.h"

#include "analysis/PHPCodeStructure.h"

namespace vintrel {

/// The file error of a PHP file that is a link to a file outside the project: never read.
inline constexpr const char* kLinkLeadsOutOfProject = "Not read: the link leads out of the project";

class TActiveRecordRepository;
class TCSFile;
class TCSFileToDatasetConverter;
struct TClassReferenceRecord;
class TFileNodeStorage;
class TPHPCodeToCSFileConverter;

class TFileListImporter {
 public:
  /// `records`: the writers of the file phase, whose posted rows feed `nodes`.
  /// `projectDir`: the project root as the scan was given it (no trailing "/").
  /// `vendorDirs` / `useVendorSubDir`: the project's vendor directories (one per line).
  TFileListImporter(TActiveRecordRepository& records, TFileNodeStorage& nodes, std::string projectDir,
                    const std::string& vendorDirs, bool useVendorSubDir);
  /// Where the converter notes the namespace and class imports of every PHP file it writes,
  /// by `file` id (none when null).
  void SetNameContexts(std::map<std::int64_t, TCSNameContext>* contexts);
  /// Where the converter collects the class references of the function bodies it writes.
  void SetClassReferences(std::vector<TClassReferenceRecord>* references);
  ~TFileListImporter();
  TFileListImporter(const TFileListImporter&) = delete;
  TFileListImporter& operator=(const TFileListImporter&) = delete;

  /// Before each entry: its index (from 0) and the relative name of the entry handled before
  /// it (empty for the first).
  std::function<void(int index, const std::string& name)> FOnProgress;
  /// The stop request of the operation the walk belongs to (not owned; may be null): read
  /// after each progress event, a stop ends the walk before that entry.
  const TStopToken* StopToken = nullptr;
  /// A PHP file whose analysis left an error (stored with its `file` row), or that could not be
  /// written: its relative name and the message.
  std::function<void(const std::string& name, const std::string& errorMsg, int lineNr)> OnSkipFile;
  /// A listed file that no longer exists or a link that leads nowhere (relative name and
  /// "File not found" or "Not read: the link leads nowhere"); no row holds it.
  std::function<void(const std::string& name, const std::string& message)> OnFileNotFound;
  /// An entry that no row can hold (a path longer than its column, a link to a directory or a
  /// non-PHP file outside the project) or a directory that could not be read: relative name
  /// and message. Counted like a skipped file.
  std::function<void(const std::string& name, const std::string& message)> OnEntryError;

  /// PHP files with more characters are not analysed and their text is not kept: only the
  /// size is looked at, so a huge file costs neither memory nor a value over the server's
  /// packet size.
  std::size_t MaxFileChars = 150000;
  /// PHP mixed with HTML is analysed with its inline HTML passed over (CodeWithoutInlineHtml).
  bool AnalyseMixedHtml = false;
  /// The longest text the server takes in one value (from its max_allowed_packet): a file
  /// whose text is longer is refused with a message that says so, instead of failing the run.
  std::size_t MaxStoredChars = static_cast<std::size_t>(-1);
  /// The longest relative name (in characters) that the `file`, `dir` and `node` rows hold.
  static constexpr std::size_t MaxPathChars = 255;
  /// Threads that read and analyse the PHP files ahead of the writing (TFileAnalysisQueue);
  /// 0: each file is analysed when it is written. The rows and ids are the same either way.
  int AnalysisThreads = 0;
  /// PHP files analysed ahead of the writing at most (with analysis threads).
  std::size_t AnalysisWindow = 32;

  /// Handles the entries in order; false when a stop was asked for. Errors of the
  /// database (EDataBaseError) end the walk and reach the caller; any other failure while one
  /// file's rows are written is reported for that file (skip file) and the walk goes on.
  bool Execute(const TTavikFiles& files);

  /// Number of files reported through skip file or file not found.
  int ErrorFileCount() const { return FErrorFileCount; }
  /// Number of PHP files handled.
  int PhpFileCount() const { return FPhpFileCount; }

  /// The entry's path without the project directory in front, as the text of a file name
  /// (see FileNameText): "/src/a.php", "/src/caf\xE9.php". A backslash is part of a name.
  std::string RelativeName(std::string_view path) const;
  /// Number of "/"-separated parts of a relative name minus 1 ("/src/lib" gives 2).
  static int DirLevel(std::string_view relativeName);
  /// The bytes of a file as text: every line (ending at CR, LF or CR LF) followed by CR LF.
  static std::string LinesWithCrLf(std::string_view bytes);
  /// Reads a file that is to be analysed: only a regular file (a link to one included) is
  /// read, never a FIFO, socket or device, and one over `maxBytes` only for its MD5. Returns
  /// an empty string when `bytes` holds the file, else why not ("File larger then 500kB" for
  /// the size; `md5` is then set from the bytes when they could be read).
  static std::string ReadPhpFile(const std::string& path, std::size_t maxBytes, std::string& bytes, std::string& md5);

  /// Whether a relative name fits the rows' columns.
  static bool PathFits(const std::string& name);

 private:
  /// Whether an entry is a PHP file whose model the walk takes (a directory or a path too long
  /// is not).
  static bool IsPhpJob(const TTavikFile& entry, const std::string& name);
  /// Gives a directory its id and node now; its row, which counts the files below it, is
  /// written by WriteDirs.
  void ImportDir(const std::string& name);
  /// Writes the rows of the directories, after the last file, with their counts.
  void WriteDirs();
  /// Reads and analyses one PHP file into its model, the error of the file in ErrorMsg (file
  /// size, server value size, analysis). Safe on any thread with a driver of its own.
  std::unique_ptr<TCSFile> AnalysePhpFile(const std::string& path, const std::string& name,
                                          TPHPCodeToCSFileConverter& analyser) const;
  /// Writes the rows of an analysed PHP file.
  void ImportPhpFile(TCSFile& file);
  void SkipFile(const std::string& name, const std::string& errorMsg, int lineNr = 0);
  void EntryError(const std::string& name, const std::string& message);

  TActiveRecordRepository& FRecords;
  TFileNodeStorage& FNodes;
  std::string FProjectDir;
  std::unique_ptr<TCSFileToDatasetConverter> FConverter;
  int FErrorFileCount = 0;
  int FPhpFileCount = 0;
  /// A directory whose row WriteDirs writes.
  struct TPendingDir {
    std::int64_t Id = 0;
    std::string Name;
    std::string NameCase;
    int WordCount = 0;
    bool IsVendor = false;
    int Level = 0;
  };
  std::vector<TPendingDir> FPendingDirs;
};

}  // namespace vintrel
