#include "snapshot/DataBaseOwner.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "db/DataBase.h"
#include "snapshot/ProjectLock.h"
#include "util/Utf8.h"

namespace vintrel {

namespace {

constexpr std::size_t kMaxLockNameLength = 64;  // the longest name GET_LOCK takes
constexpr const char* kLockPrefix = "vintrel:";

std::string OwnerTable(const std::string& dataBaseName) {
  return TDataBase::QuoteIdentifier(dataBaseName) + "." + TDataBase::QuoteIdentifier(kDataBaseOwnerTable);
}

std::string Fnv1aHex(const std::string& text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return hex;
}

bool SameDirectory(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && S_ISDIR(sa.st_mode) && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

/// A path as it is typed into a shell: as it is when it holds only characters no shell
/// reads, else in single quotes (a quote inside written as '\'').
std::string ShellWord(const std::string& path) {
  bool plain = !path.empty();
  for (const char c : path)
    plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || std::strchr("/._-+,:@%", c) != nullptr);
  if (plain) return path;
  std::string quoted = "'";
  for (const char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string TextOf(const TQueryRow& row, std::size_t column) {
  return column < row.Values.size() && !row.IsNull[column] ? row.Values[column] : std::string();
}

/// The owner recorded in a database that holds the table; nullopt when the table is empty.
std::optional<TDataBaseOwner> ReadOwnerRow(TDataBase& db, const std::string& dataBaseName) {
  const std::vector<TQueryRow> rows = db.QueryRows("SELECT folder, host FROM " + OwnerTable(dataBaseName) + " LIMIT 1");
  if (rows.empty()) return std::nullopt;
  return TDataBaseOwner{TextOf(rows[0], 0), TextOf(rows[0], 1)};
}

}  // namespace

std::string ThisHostName() {
  char name[HOST_NAME_MAX + 1] = {};
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

std::optional<TDataBaseOwner> ReadDataBaseOwner(TDataBase& db, const std::string& dataBaseName) {
  const std::vector<TQueryRow> tables = db.QueryRows(
      "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = " + TDataBase::TextLiteral(dataBaseName) +
      " AND table_name = " + TDataBase::TextLiteral(kDataBaseOwnerTable));
  if (tables.empty() || TextOf(tables[0], 0) == "0") return std::nullopt;
  return ReadOwnerRow(db, dataBaseName);
}

std::string WriteDataBaseOwner(TDataBase& db, const std::string& dataBaseName, const std::string& folder) {
  if (!db.CreateDatabase(dataBaseName)) return db.LastError();
  // One row: the key is always 1, so a new owner replaces the old one.
  if (!db.ExecSql("CREATE TABLE IF NOT EXISTS " + OwnerTable(dataBaseName) +
                  " (id TINYINT NOT NULL PRIMARY KEY, folder TEXT NOT NULL, host VARCHAR(255) NOT NULL)"
                  " ENGINE=InnoDB DEFAULT CHARSET=utf8mb4") ||
      !db.ExecSqlWithValues("REPLACE INTO " + OwnerTable(dataBaseName) + " (id, folder, host) VALUES (1, ?, ?)",
                            {TDataBase::TextParam(folder), TDataBase::TextParam(ThisHostName())}))
    return db.LastError();
  return {};
}

bool IsSameOwner(const TDataBaseOwner& owner, const std::string& folder, bool compareHost) {
  if (compareHost && !owner.Host.empty() && owner.Host != ThisHostName()) return false;
  // The record holds the folder as the server took it (valid UTF-8).
  if (owner.Folder == ToValidUtf8(folder)) return true;
  return SameDirectory(owner.Folder, folder);
}

std::string ForeignOwnerMessage(const std::string& dataBaseName, const TDataBaseOwner& owner, const std::string& folder,
                                bool withHost) {
  std::string where = owner.Folder;
  if (withHost && !owner.Host.empty()) where += " on " + owner.Host;
  return "The database " + dataBaseName + " belongs to the project in " + where + ", not to " + folder +
         " (a copied or moved project folder keeps the database name of .code/project.xml). Give this folder a "
         "database of its own with: vintrel create --new-database " +
         ShellWord(folder) +
         "; or, when the project moved here, let this folder take the database over with: vintrel create "
         "--use-database " +
         ShellWord(folder) + " (\"Use this folder\" in the window)";
}

std::string CheckDataBaseOwner(TDataBase& db, const std::string& dataBaseName, const std::string& folder,
                               TDataBaseOwner* owner) {
  const std::optional<TDataBaseOwner> recorded = ReadDataBaseOwner(db, dataBaseName);
  if (!recorded) return {};
  if (owner) *owner = *recorded;
  const bool sharedServer = !db.Config().Host.empty();
  if (IsSameOwner(*recorded, folder, sharedServer)) return {};
  return ForeignOwnerMessage(dataBaseName, *recorded, folder, sharedServer);
}

std::string TDataBaseLock::LockName(const std::string& dataBaseName) {
  std::string name = kLockPrefix + dataBaseName;
  if (name.size() <= kMaxLockNameLength) return name;
  // A long name keeps its start, readable in the server's lists, and a hash of the whole.
  return name.substr(0, kMaxLockNameLength - 17) + "~" + Fnv1aHex(dataBaseName);
}

TDataBaseLock::TDataBaseLock(const TDataBase& db, const std::string& dataBaseName)
    : FConnection(std::make_unique<TDataBase>()), FName(LockName(dataBaseName)) {
  TDataBaseConfig config = db.Config();
  config.DataBaseName.clear();  // the lock is the server's; no database needs to exist for it
  FConnection->SetConfig(config);
  std::vector<TQueryRow> rows;
  try {
    if (!FConnection->Connect()) throw EDataBaseError(FConnection->LastError());
    rows = FConnection->QueryRows("SELECT GET_LOCK(" + TDataBase::TextLiteral(FName) + ", 0)");
  } catch (const EDataBaseError& e) {
    FError = std::string("Could not lock the database ") + dataBaseName + ": " + e.what();
    FConnection.reset();
    return;
  }
  if (!rows.empty() && TextOf(rows[0], 0) == "1") return;
  FError = "Another snapshot, update or validation is using the database " + dataBaseName +
           " (from another project folder with the same database name); try again when it has ended";
  FConnection.reset();
}

TDataBaseLock::~TDataBaseLock() {
  if (!FConnection) return;
  // Released by a statement, which the server has done when it answers: closing the connection
  // alone releases it too, but only once the server has seen the connection end, a moment
  // after this program went on (a next run at once would find it still held).
  FConnection->ExecSql("DO RELEASE_LOCK(" + TDataBase::TextLiteral(FName) + ")");
}

namespace {

/// The claims handed to TProjectDataBaseClaim::ReleaseAfter, each with the thread of its work.
class TLateReleases {
 public:
  TLateReleases() = default;
  TLateReleases(const TLateReleases&) = delete;
  TLateReleases& operator=(const TLateReleases&) = delete;
  /// The program ends once the work is done.
  ~TLateReleases() { Wait({}); }

  void Add(const std::string& dataBaseName, std::thread thread) {
    std::lock_guard<std::mutex> guard(FLock);
    FThreads.emplace_back(dataBaseName, std::move(thread));
  }

  void Wait(const std::string& dataBaseName) {
    std::vector<std::thread> waiting;
    {
      std::lock_guard<std::mutex> guard(FLock);
      for (auto& [name, thread] : FThreads)
        if (dataBaseName.empty() || name == dataBaseName) waiting.push_back(std::move(thread));
      FThreads.erase(
          std::remove_if(FThreads.begin(), FThreads.end(), [](const auto& entry) { return !entry.second.joinable(); }),
          FThreads.end());
    }
    for (std::thread& thread : waiting) thread.join();
  }

 private:
  std::mutex FLock;
  std::vector<std::pair<std::string, std::thread>> FThreads;
};

TLateReleases& LateReleases() {
  static TLateReleases releases;
  return releases;
}

}  // namespace

void TProjectDataBaseClaim::ReleaseAfter(std::unique_ptr<TProjectDataBaseClaim> claim, std::function<void()> work) {
  const std::string name = claim->FDataBaseName;
  LateReleases().Add(name, std::thread([claim = std::move(claim), work = std::move(work)]() mutable {
                       try {
                         work();
                       } catch (...) {
                         // Tidying up only: what is left the next run removes.
                       }
                       claim.reset();
                     }));
}

void TProjectDataBaseClaim::WaitForRelease(const std::string& dataBaseName) { LateReleases().Wait(dataBaseName); }

TProjectDataBaseClaim::TProjectDataBaseClaim(TDataBase& db, const std::string& dataBaseName,
                                             const std::string& projectDir, const std::string& holder)
    : FDataBaseName(dataBaseName) {
  WaitForRelease(dataBaseName);
  FProjectLock = std::make_unique<TProjectLock>(projectDir, holder);
  if (!FProjectLock->Held()) {
    FError = FProjectLock->Error();
    return;
  }
  FDataBaseLock = std::make_unique<TDataBaseLock>(db, dataBaseName);
  if (!FDataBaseLock->Held()) {
    FError = FDataBaseLock->Error();
    return;
  }
  // A folder that is not there owns nothing and takes nothing: the run reports it missing.
  struct stat st {};
  if (stat(projectDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  try {
    TDataBaseOwner owner;
    FError = CheckDataBaseOwner(db, dataBaseName, projectDir, &owner);
    // A database without a record becomes this folder's; so does one recorded under another
    // path of this very directory (a link), which keeps the record's path as it was.
    if (FError.empty() && owner.Folder.empty()) FError = WriteDataBaseOwner(db, dataBaseName, projectDir);
  } catch (const EDataBaseError& e) {
    FError = e.what();
  }
}

TProjectDataBaseClaim::~TProjectDataBaseClaim() = default;

std::string TakeOverDataBase(TDataBase& db, const std::string& dataBaseName, const std::string& projectDir) {
  TProjectDataBaseClaim::WaitForRelease(dataBaseName);
  TProjectLock projectLock(projectDir, "takeover");
  if (!projectLock.Held()) return projectLock.Error();
  TDataBaseLock lock(db, dataBaseName);
  if (!lock.Held()) return lock.Error();
  return WriteDataBaseOwner(db, dataBaseName, projectDir);
}

}  // namespace vintrel
