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
struct TQueryRow;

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

/// The directory and file nodes of a node table by path: the root, which always stays, and the
/// latest node of every path (a later node of a path replaces an earlier one, as the node
/// storage's own map of directories does).
struct TNodePaths {
  std::int64_t RootId = 0;
  std::map<std::string, std::int64_t, std::less<>> Dirs;
  /// File nodes: path -> (node id, `code_file_id`, `file_id`).
  struct TFileNode {
    std::int64_t Id = 0;
    std::int64_t CodeFileId = 0;
    std::int64_t FileId = 0;
  };
  std::map<std::string, TFileNode, std::less<>> Files;
  std::map<std::string, std::int64_t, std::less<>> DirFileIds;  ///< dir path -> its `file_id`
  std::map<std::int64_t, std::string> DirPaths;                 ///< dir node id -> path
  /// Every directory and file node, in or outside the tree.
  std::set<std::int64_t> AllIds;

  /// Takes in the rows of NodePathsSql in the order of their ids (parents are written before
  /// their children, so their ids are lower).
  void Add(const std::vector<TQueryRow>& rows);
  /// Forgets the nodes of these ids.
  void Remove(const std::set<std::int64_t>& ids);
};
/// The start of the statement whose rows TNodePaths takes in: the node table (and the
/// condition) follow.
constexpr const char* kNodePathsSql = "SELECT id, parent_id, node_type, name, code_file_id, file_id FROM ";
/// The directory and file nodes of a node table (qualified or not).
TNodePaths ReadNodePaths(TDataBase& db, const std::string& nodeTable);

/// An entry of the scan by its name relative to the project root.
struct TScanEntry {
  std::string Name;
  bool IsDir = false;
};
/// Node links: every directory and file node names the file node before it in scan order
/// (`node.file_id`, 0 before the first). Sets the links that differ; entries without a node are
/// passed over.
void LinkNodes(TDataBase& db, const TNodePaths& nodes, const std::vector<TScanEntry>& entries);

/// Of two types of the same name and kind, the lookups find the one first in the order of the
/// rows a snapshot reads: the ORDER BY clause that reads the rows of `table` ("class", "enum",
/// "interface", "trait") with repeated names in the scan order of their files (" ORDER BY id"
/// when no name repeats).
std::string DeclarationScanOrder(TDataBase& db, const std::string& table, const TScanOrder& order);

/// Rows counted by the summary: all, project code, vendor code.
struct TRowCounts {
  std::int64_t All = 0, Project = 0, Vendor = 0;
};
/// What an update changed, for the summary: the rows of each table that went, and each
/// table's highest id before it (the rows above it are the new ones).
struct TSummaryChanges {
  std::map<std::string, TRowCounts, std::less<>> Removed;
  std::map<std::string, std::int64_t, std::less<>> LastIds;
};
/// The summary: one row per counted table that has a vendor mark (`node` has none), with its
/// rows in all, of project code and of vendor code. Without `changes` every table is counted
/// anew; with them, the tables with rows per file by the rows that came and went, the others
/// anew, and only the rows whose counts differ are written.
void WriteSummary(TDataBase& db, TCodeDbData& data, const TSummaryChanges* changes);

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
