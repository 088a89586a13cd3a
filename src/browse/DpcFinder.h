#pragma once
// The dependency finder: everything one type of the snapshot depends on, directly and through
// its dependencies, as one flat list with a level and a readable path per entry. Dpc
// (dependency): a type that another type uses.
// Abbreviations: Dpc = dependency, a type that another type uses.
#include <set>
#include <string>

namespace vintrel {

class TCodeDbData;
class TRecordTable;

/// Walks the dependency records ("DataSetDpc") outward from one type and fills a result table
/// with the fields `object_type`, `object_namespace`, `object_name`, `dpc_path`, `dpc_type`,
/// `dpc_level`, `file_id`, `line_nr` and `char_nr`, in the order the rows are found. Every
/// (namespace, name, dependency code) enters the list once per run, which ends the walk on
/// cycles; a type is followed as the kind the row names it (the kind the snapshot declares it
/// as). The dependency table is left filtered on the last type visited.
class TDpcFinder {
 public:
  /// Neither the snapshot store nor the result table is owned.
  TDpcFinder(TCodeDbData& codeData, TRecordTable& dataSet);

  /// Fills the result table for the type with that type code ("C", "E", "I", "T"), namespace
  /// and name; the cursor ends on the first row. `maxLevel` > 0 ends the walk at that level:
  /// the walk itself stops there (an entry first met deeper down one branch may then be
  /// listed through a shorter one), so the list is not the whole walk cut off.
  void Execute(const std::string& objectType, const std::string& objectNameSpace, const std::string& objectName,
               int maxLevel = 0);

  /// Defines the result table's fields and creates it when it has none; empties it otherwise.
  static void PrepareDataSet(TRecordTable& dataSet);

 private:
  void CollectDpc(const std::string& objectType, const std::string& objectNameSpace, const std::string& objectName,
                  int level, std::string path);

  TCodeDbData& FCodeData;
  TRecordTable& FDataSet;
  int FMaxLevel = 0;
  std::set<std::string> FListed;  // namespace, name and dependency code of the rows listed so far
};

}  // namespace vintrel
