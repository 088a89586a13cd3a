#pragma once
// The count columns of a snapshot that span files, worked out from the stored tables once the
// files, the dependency records and the dependency counts are written (a full snapshot and an
// update alike); only rows whose value changes are written:
//   name_space  file_count, line_count, class_count, enum_count, interface_count, trait_count:
//               the files that declare the namespace and what they declare;
//   dir         file_count, size, line_count, namespace_count, function_count, method_count,
//               class_count, enum_count, interface_count, trait_count, total_token_count: the PHP
//               files in the directory and below it;
//   class       parent_count: the classes of the snapshot in its chain of `extends`;
//   class, interface, trait, enum
//               related_dependency_count: the sum of the dependency counts of the other types of
//               the snapshot it depends on (each counted once).
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vintrel {

class TDataBase;

class TCountColumns {
 public:
  /// Writes every count column above anew, the directories' only with `dirCounts` (a full
  /// snapshot writes its directory rows with their counts already); an error text of the
  /// database, empty on success.
  static std::string Execute(TDataBase& db, bool dirCounts = true);

  /// The summed count columns of `dir`, in the order of DirSumFields().
  static constexpr std::size_t kDirSums = 10;
  struct TDirCounts {
    std::int64_t Sums[kDirSums] = {};
    std::set<std::string> NameSpaces;  ///< namespace_count is their number
  };
  static const char* const* DirSumFields();
  /// The counts of the directories `dirNames` (paths as the `dir` table holds them) from the
  /// stored `file` rows: each file adds to its directory and to every directory above it.
  static std::map<std::string, TDirCounts> CountDirs(TDataBase& db, const std::set<std::string>& dirNames);
};

}  // namespace vintrel
