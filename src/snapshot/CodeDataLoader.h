#pragma once
// Fills named tables of a registry from the project's database, reporting through the
// operation events. The `node` table gets a load of its own that drops hidden directories
// and files of other kinds and prepares the rows for the node views and the node validation.
#include <string>
#include <vector>

#include "util/OperationEvents.h"

namespace vintrel {

class TCodeDbData;
class TDataSetBase;

/// The one phase of a load.
enum TCodeDataLoaderPhase { lpLoadTables };

/// Reports through TOperationEvents: OnStart ("Table load", number of names), OnPhase
/// (lpLoadTables), OnProgress for each name, counting from 1 (Position of Total, Item = its
/// label: "DataSetFile" -> "File"), and OnComplete: success after a complete load, failure
/// after a stop or when a database error ended it (the error then reaches the caller as
/// well). Stop() is read after each progress event.
class TCodeDataLoader : public TLongOperation {
 public:
  /// `allFileExtensions`: the file kinds the node table keeps ("php", "md", "txt");
  /// `phpFileExtensions`: those of them that are PHP files ("php"); others become "doc".
  explicit TCodeDataLoader(TCodeDbData& codeDbData, std::vector<std::string> allFileExtensions = {"php", "md", "txt"},
                           std::vector<std::string> phpFileExtensions = {"php"});

  /// Loads the tables of the names in the given order; false when a stop ended the load.
  /// Skipped: "DataSetFileContent", tables already loaded and tables the database does not
  /// have. Raises EDataBaseError when the database fails and ECodeDbDataError for an unknown
  /// name.
  bool Execute(const std::vector<std::string>& dataSetNames);

  /// Reads the `node` table into `nodeTable`: directories whose name starts with "." and files
  /// of other kinds are left out, non-PHP files get node type "doc", the validation fields
  /// start false and 0, the root level is open (levels 1 and 2 visible), the ancestor lists
  /// `__parent_ids` are filled, and the table is filtered on "is_visible=true".
  void LoadNodeDataSet(TDataSetBase& nodeTable);

 private:
  TCodeDbData& FCodeDbData;
  std::vector<std::string> FAllFileExtensions;
  std::vector<std::string> FPHPFileExtensions;
};

/// Fills `__parent_ids` of every row of a node table: the ancestor ids of the row, nearest
/// first, ending with 0, joined by "," (node 5 under 3 under 1 gives "3,1,0"). A parent that
/// is missing counts as 0; a cycle ends the list at the first repeated id.
void SetNodeParentIds(TDataSetBase& nodeTable);

}  // namespace vintrel
