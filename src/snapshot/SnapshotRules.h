#pragma once
// The rules of a snapshot that span files, each one function over the stored tables: the
// update calls them for what changed and the vendor refresh of the project's options for the
// marks, so both give the rows a full run gives. Where the order of the files matters, it is
// the scan order the snapshot stores (the chain of its file nodes), never the order of the row
// ids, which an update does not keep.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vintrel {

class TActiveRecord;
class TCodeDbData;
class TDataBase;

namespace snapshot_rules {

using TIdList = std::vector<std::int64_t>;

/// The position of each PHP file (`file` id) in the scan order, as stored: every file node
/// names the file node written before it (`node.file_id`, 0 for the first), so the chain from
/// the first is the order of the scan. Files outside the chain come after it, by id.
using TScanOrder = std::map<std::int64_t, std::size_t>;
TScanOrder ReadScanOrder(TDataBase& db);
/// A file's position; a file the order does not know comes last.
std::size_t PositionOf(const TScanOrder& order, std::int64_t fileId);

/// Runs `sqlBefore` + ids + `sqlAfter` for the ids, comma-separated, a few thousand at a time.
void ForIds(TDataBase& db, const TIdList& ids, const std::string& sqlBefore, const std::string& sqlAfter);
/// Sets a column of the rows with these ids to a value of the program's own (a number or a
/// quoted flag).
void SetColumn(TDataBase& db, const std::string& table, const std::string& column, const std::string& value,
               const TIdList& ids);
/// The texts as a comma-separated list of SQL literals.
std::string TextList(const std::set<std::string>& texts);

/// Namespaces: one row per name that a file declares, vendor code while only vendor files
/// declare it. The rows of names that stay are kept (their marks set), those of names no file
/// declares go, missing names are appended in the scan order of their first file, and the
/// namespace usages point at the row of their name.
void WriteNameSpaces(TDataBase& db, TActiveRecord& nameSpace, const TScanOrder& order);
struct TNameSpace {
  bool IsVendor = true;           ///< only vendor files declare it
  std::size_t FirstPosition = 0;  ///< of the first file that declares it, in scan order
};
using TNameSpaces = std::map<std::string, TNameSpace>;
/// The namespaces the files declare, by name.
TNameSpaces DeriveNameSpaces(TDataBase& db, const TScanOrder& order);
/// Gives every `name_space` row the vendor mark DeriveNameSpaces gives it ("0" for a name no
/// file declares).
void MarkNameSpaces(TDataBase& db);

/// Variables: one `var` row per name with the usage count of the snapshot; its name case, word
/// count, vendor mark and array dimensions are those of its first usage in scan order, and it is
/// global while every usage is (each usage carries its own mark: its function's `global`
/// statement, or a superglobal).
struct TVariableRow {
  std::string Name, NameCase;
  std::int64_t WordCount = 0;
  bool IsVendor = false;
  std::int64_t UsageCount = 0;
  bool IsGlobal = true;
  std::int64_t ArrayDimensions = 0;
};
/// The rows of the names (of every name when `names` is null), in the order of their first usage.
std::vector<TVariableRow> DeriveVariables(TDataBase& db, const std::set<std::string>* names, const TScanOrder& order);
/// Writes the `var` rows of the names (every name when null) anew.
void WriteVariables(TDataBase& db, TActiveRecord& var, const std::set<std::string>* names, const TScanOrder& order);
/// Gives every `var` row the vendor mark DeriveVariables gives it.
void MarkVariables(TDataBase& db, const TScanOrder& order);

/// Vendor marks of rows that follow others: the rows with a `file_id` take their file's, the
/// interfaces implemented their owner's (class, else enum, else trait).
void FollowFileVendorMarks(TDataBase& db, TCodeDbData& data);

/// The vendor mark a name relative to the project root gets from the project's vendor
/// directories: a file by its directory, a directory by its own name (as the file phase marks them).
class TVendorRule {
 public:
  TVendorRule(const std::string& vendorDirs, bool useVendorDirs);
  bool IsVendor(const std::string& dirName) const;

 private:
  std::vector<std::string> FDirs;
};

/// The directory of a file by its name relative to the project root ("/" for a file there).
std::string FileDirName(const std::string& fileName);

/// Marks whose vendor rule now says otherwise: ids to set and to clear.
struct TVendorFlips {
  TIdList On, Off;
  bool Empty() const { return On.empty() && Off.empty(); }
};
/// Sets the vendor marks of `file` and `dir` rows.
void ApplyVendorFlips(TDataBase& db, const std::string& table, const TVendorFlips& flips);
/// The vendor marks of a whole snapshot after its vendor directories changed, as a fresh
/// snapshot gives them: files and directories by the rule, the rows that follow them,
/// namespaces and variables.
void WriteVendorMarks(TDataBase& db, TCodeDbData& data, const TVendorRule& rule);

}  // namespace snapshot_rules
}  // namespace vintrel
