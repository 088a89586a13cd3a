#pragma once
// The registry of the snapshot tables: one in-memory table per database table with its field
// definitions and load type, found by data-set name ("DataSetClass", "DataSetFile", ...).
// It offers the lookups, filters and view-state handling that the import, the dependency
// builder, the validators and the browser share.
//
// The registry does not know the application state. What it needs of it comes in a
// TCodeDbContext: the shared database access object, the project's database name and the
// program version (the version a valid snapshot must have been written with).
//
// Filters: a filter text is parsed once (RecordFilter.h) against the table's fields. A loaded
// table filters in memory; a table read on request gets the rows that match from the server,
// with the condition rendered from the parsed expression, never the text itself. A text the
// parser refuses raises ERecordFilterError and changes nothing.
// Abbreviations: Dpc = dependency, a type that another type uses.
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "snapshot/DataSets.h"
#include "util/RecordFilter.h"
#include "util/TavikDataSetHelper.h"

namespace vintrel {

class TDataBase;

/// Errors of the registry that point at a programming fault: unknown data-set names and
/// unbalanced LockState / ReleaseState.
class ECodeDbDataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// What the registry takes from the application state.
struct TCodeDbContext {
  TDataBase& DataBase;       ///< the shared database access object
  std::string DataBaseName;  ///< the open project's database
  std::string Version;       ///< the program version, "major.minor"
};

class TCodeDbData {
 public:
  /// Registers the thirty-five snapshot tables in their order and creates them (empty,
  /// nothing read from the database).
  explicit TCodeDbData(TCodeDbContext context);
  ~TCodeDbData();
  TCodeDbData(const TCodeDbData&) = delete;
  TCodeDbData& operator=(const TCodeDbData&) = delete;

  TCodeDbContext& Context() { return FContext; }

  // --- registration and access ---
  /// Registers a table that defines its own fields; the registered definitions are a copy of
  /// its field definitions. Returns them for the caller to extend. A name already registered
  /// raises ECodeDbDataError.
  TFieldDefs& AddDataSet(std::unique_ptr<TDataSetBase> dataSet, TDataSetLoadType loadType);
  /// Registers a plain table named `name` with an empty definition list to fill.
  TFieldDefs& AddDataSet(const std::string& name, TDataSetLoadType loadType);
  /// The table of `name`; unknown names raise ECodeDbDataError `DataSet "Foo" not found`.
  /// A table without fields is created from the registered definitions; with `loadDirect`
  /// a table not yet loaded is read in full from the database.
  TDataSetBase& GetDataSet(const std::string& name, bool loadDirect = false);
  /// The registered definitions of `name` (same error for unknown names).
  const TFieldDefs& GetFieldDefs(const std::string& name) const;
  /// The database table name of `name` (GetTableName of DataSets.h).
  std::string GetTableName(const std::string& name) const;
  /// Data-set names in registration order.
  const std::vector<std::string>& DataSetNames() const { return FDataSetNames; }

  // --- order, filters, view state ---
  /// Makes the index named by the field names joined with "__" active, adding it (fields
  /// joined by ";") when the table lacks it.
  void SetIndex(TRecordTable& dataSet, const std::vector<std::string>& fieldNames);
  /// Filters a table: a leading "and " is dropped; a table of load type all data is loaded
  /// first when it is not; a loaded table filters in memory (an empty text switches filtering
  /// off); a table read on request is filled from the server with the matching rows only and
  /// stays marked as not loaded. Ends on the first row. A refused text raises
  /// ERecordFilterError before anything changes.
  void Filter(TDataSetBase& dataSet, std::string_view filterText);
  /// Filter on `field = 'value'` terms joined by " and ".
  void FilterByFieldValues(TDataSetBase& dataSet, const std::vector<std::string>& fieldNames,
                           const std::vector<std::string>& values);
  /// Saves the view state of the table under its name ("State is not nil" when one is saved).
  void LockState(TDataSetBase& dataSet);
  /// Restores and forgets the saved state ("State not found" when none is saved); a table
  /// that is active but not loaded is emptied afterwards.
  void ReleaseState(TDataSetBase& dataSet);
  /// Locks the state of every table (once; further calls do nothing until EnableControls).
  void DisableControls();
  /// Releases the state of every table when DisableControls was called.
  void EnableControls();
  bool IsDisabled() const { return FIsDisabled; }
  /// Empties every active table and marks it not loaded; clears FIsCompletedImport.
  void Clear();

  // --- lookups ---
  /// `name` / `md5` of the file row with `id` = fileId ("" when there is none). The `file`
  /// table is loaded when it is not; the caller's view of it is kept.
  std::string GetFileName(std::int64_t fileId);
  std::string GetFileMd5(std::int64_t fileId);
  /// Key lookup on (`namespace`, `name`), exact strings; the cursor stays on the found row.
  /// The previous order is put back unless controls are disabled.
  bool ItemExists(TDataSetBase& dataSet, const std::string& nameSpace, const std::string& name);
  /// Key lookup on `id`, otherwise the same.
  bool ItemExists(TDataSetBase& dataSet, std::int64_t id);
  bool ClassExists(const std::string& nameSpace, const std::string& name);
  bool ClassExists(std::int64_t id);
  bool EnumExists(const std::string& nameSpace, const std::string& name);
  bool EnumExists(std::int64_t id);
  bool InterfaceExists(const std::string& nameSpace, const std::string& name);
  bool InterfaceExists(std::int64_t id);
  bool TraitExists(const std::string& nameSpace, const std::string& name);
  bool TraitExists(std::int64_t id);
  bool FileExists(std::int64_t id);

  // --- database ---
  /// The stored text of a file.
  std::string GetFileContent(std::int64_t id);
  /// True when the project's database exists on the server.
  bool HasDatabase();
  /// Creates a missing project database (answer false); otherwise makes it the current one
  /// and answers true only when its `project` table has a first row of this program version
  /// that is completed.
  bool HasValidDatabase();

  // --- vendor marks and summary (CodeDbDataSummary.cpp) ---
  /// Marks vendor code again after the project's vendor directories changed. `vendorDirs`:
  /// the directories, one per line (CR LF or LF), each "/" + a path relative to the root ("/"
  /// is put in front when missing, "\" counts as "/", blank lines are ignored). The marks are
  /// those a fresh snapshot gives (snapshot_rules::WriteVendorMarks): a `file` row is vendor
  /// code when its directory is one of them or lies below one, a `dir` row by its own name;
  /// the rows with a `file_id` take their file's mark ("0" without a file), interfaces
  /// implemented their type's, a namespace is vendor code while only vendor files declare
  /// it, a variable takes the mark of its first usage in the stored scan order. All
  /// statements run in one transaction: a failing one undoes the others, and its message is
  /// returned (empty on success).
  std::string UpdateFieldIsVendor(const std::string& vendorDirs);
  /// Rewrites the `summary` table when the snapshot is valid (HasValidDatabase): one row per
  /// counted table, `name` = its label, `t_value` all rows, `p_value` project rows (`is_vendor`
  /// "0"), `v_value` vendor rows ("1"), in one transaction. Returns the message of a failing
  /// statement (the table is then as it was), empty on success.
  std::string UpdateSummaryData();
  /// UpdateFieldIsVendor and UpdateSummaryData in one transaction, when the snapshot is valid:
  /// the stored marks and figures change together or not at all.
  std::string UpdateVendorMarksAndSummary(const std::string& vendorDirs);
  /// The statements of UpdateFieldIsVendor without a transaction of their own.
  std::string WriteFieldIsVendor(const std::string& vendorDirs);
  /// The statements of UpdateSummaryData in the current database, without the validity test
  /// and without a transaction of their own (the import runs them inside its last one).
  /// Returns the message of the first failing statement, empty on success.
  std::string WriteSummaryData();
  /// One row of the `summary` table: a counted table's label and its rows of project code,
  /// of vendor code and in all (a NULL figure reads "0").
  struct TSummaryRow {
    std::string Name;
    std::string Project;
    std::string Vendor;
    std::string Total;
  };
  /// The rows of the `summary` table in the current database, in the order they were written.
  /// Returns the message of the failing query (then `rows` is empty), empty on success.
  std::string ReadSummaryData(std::vector<TSummaryRow>& rows);
  /// The LIKE pattern that matches a name starting with `vendorDir`: "%", "_" and "\" of the
  /// directory escaped with "\", then "%".
  static std::string GetVendorLikePattern(std::string_view vendorDir);
  /// The tables UpdateSummaryData counts.
  static const std::vector<std::string>& SummaryTableNames();

  /// Set by the import pipeline once a snapshot run completed.
  bool FIsCompletedImport = false;

  // --- direct references, taken right after registration ---
  TDataSetDir& DataSetDir() { return *FDataSetDir; }
  TDataSetFile& DataSetFile() { return *FDataSetFile; }
  TDataSetFileContent& DataSetFileContent() { return *FDataSetFileContent; }
  TDataSetDpc& DataSetDpc() { return *FDataSetDpc; }
  TDataSetNode& DataSetNode() { return *FDataSetNode; }
  TDataSetProject& DataSetProject() { return *FDataSetProject; }
  TDataSetNameSpace& DataSetNameSpace() { return *FDataSetNameSpace; }
  TDataSetNameSpaceUsage& DataSetNameSpaceUsage() { return *FDataSetNameSpaceUsage; }
  TDataSetSummary& DataSetSummary() { return *FDataSetSummary; }
  TDataSetBase& DataSetConst() { return *FDataSetConst; }
  TDataSetBase& DataSetEnum() { return *FDataSetEnum; }
  TDataSetBase& DataSetClass() { return *FDataSetClass; }
  TDataSetBase& DataSetInterface() { return *FDataSetInterface; }
  TDataSetBase& DataSetTrait() { return *FDataSetTrait; }
  TDataSetBase& DataSetProperty() { return *FDataSetProperty; }
  TDataSetBase& DataSetFunction() { return *FDataSetFunction; }
  TDataSetBase& DataSetMethod() { return *FDataSetMethod; }
  TDataSetBase& DataSetArgument() { return *FDataSetArgument; }
  TDataSetBase& DataSetDocCommentParam() { return *FDataSetDocCommentParam; }
  TDataSetBase& DataSetVar() { return *FDataSetVar; }
  TDataSetBase& DataSetVarUsage() { return *FDataSetVarUsage; }
  TDataSetBase& DataSetString() { return *FDataSetString; }
  TDataSetBase& DataSetComment() { return *FDataSetComment; }
  TDataSetBase& DataSetObjectCreate() { return *FDataSetObjectCreate; }
  TDataSetBase& DataSetIfCondition() { return *FDataSetIfCondition; }
  TDataSetBase& DataSetTernaryOperator() { return *FDataSetTernaryOperator; }
  TDataSetBase& DataSetFunctionCall() { return *FDataSetFunctionCall; }
  TDataSetBase& DataSetMethodCall() { return *FDataSetMethodCall; }
  TDataSetBase& DataSetInterfaceImplement() { return *FDataSetInterfaceImplement; }
  TDataSetBase& DataSetInterfaceExtend() { return *FDataSetInterfaceExtend; }
  TDataSetBase& DataSetTraitUse() { return *FDataSetTraitUse; }
  TDataSetBase& DataSetErrorHandling() { return *FDataSetErrorHandling; }
  TDataSetBase& DataSetReturnStatement() { return *FDataSetReturnStatement; }
  TDataSetBase& DataSetLoopCondition() { return *FDataSetLoopCondition; }
  TDataSetBase& DataSetValidationResult() { return *FDataSetValidationResult; }

 private:
  struct TEntry {
    std::unique_ptr<TDataSetBase> DataSet;
    TFieldDefs FieldDefs;
  };

  TEntry& FindEntry(const std::string& name);
  const TEntry& FindEntry(const std::string& name) const;
  TFieldDefs& Register(std::unique_ptr<TDataSetBase> dataSet, TDataSetLoadType loadType);
  /// Closes a table without fields, gives it the registered definitions and creates it.
  void EnsureCreated(TEntry& entry);
  void LoadAll(TDataSetBase& dataSet);
  /// `field` of the file row with `id`, keeping the caller's view of the file table.
  std::string GetFileField(std::int64_t fileId, const char* field);
  bool LookupKey(TDataSetBase& dataSet, const std::vector<std::string>& fieldNames,
                 const std::vector<TFieldValue>& values);
  void RegisterSnapshotTables();
  void TakeReferences();

  TCodeDbContext FContext;
  std::map<std::string, TEntry> FDataSetList;  // data-set name -> table and definitions
  std::vector<std::string> FDataSetNames;      // registration order
  std::map<std::string, TTavikDataSetState> FDataSetStates;
  bool FIsDisabled = false;

  TDataSetDir* FDataSetDir = nullptr;
  TDataSetFile* FDataSetFile = nullptr;
  TDataSetFileContent* FDataSetFileContent = nullptr;
  TDataSetDpc* FDataSetDpc = nullptr;
  TDataSetNode* FDataSetNode = nullptr;
  TDataSetProject* FDataSetProject = nullptr;
  TDataSetNameSpace* FDataSetNameSpace = nullptr;
  TDataSetNameSpaceUsage* FDataSetNameSpaceUsage = nullptr;
  TDataSetSummary* FDataSetSummary = nullptr;
  TDataSetBase* FDataSetConst = nullptr;
  TDataSetBase* FDataSetEnum = nullptr;
  TDataSetBase* FDataSetClass = nullptr;
  TDataSetBase* FDataSetInterface = nullptr;
  TDataSetBase* FDataSetTrait = nullptr;
  TDataSetBase* FDataSetProperty = nullptr;
  TDataSetBase* FDataSetFunction = nullptr;
  TDataSetBase* FDataSetMethod = nullptr;
  TDataSetBase* FDataSetArgument = nullptr;
  TDataSetBase* FDataSetDocCommentParam = nullptr;
  TDataSetBase* FDataSetVar = nullptr;
  TDataSetBase* FDataSetVarUsage = nullptr;
  TDataSetBase* FDataSetString = nullptr;
  TDataSetBase* FDataSetComment = nullptr;
  TDataSetBase* FDataSetObjectCreate = nullptr;
  TDataSetBase* FDataSetIfCondition = nullptr;
  TDataSetBase* FDataSetTernaryOperator = nullptr;
  TDataSetBase* FDataSetFunctionCall = nullptr;
  TDataSetBase* FDataSetMethodCall = nullptr;
  TDataSetBase* FDataSetInterfaceImplement = nullptr;
  TDataSetBase* FDataSetInterfaceExtend = nullptr;
  TDataSetBase* FDataSetTraitUse = nullptr;
  TDataSetBase* FDataSetErrorHandling = nullptr;
  TDataSetBase* FDataSetReturnStatement = nullptr;
  TDataSetBase* FDataSetLoopCondition = nullptr;
  TDataSetBase* FDataSetValidationResult = nullptr;
};

}  // namespace vintrel
