#pragma once
// The program's table class TDataSetBase and the snapshot tables that define their own
// fields. A table's name is always "DataSet" followed by a label of capitalised words
// ("DataSetNameSpaceUsage"); the database table name follows from it (GetTableName).
//
// The field lists of the snapshot are kept as constant arrays (TFieldSpec) in column order;
// the dedicated classes below add theirs in their constructor and create the table at once,
// the registry (CodeDbData.h) applies the lists of the plain tables on first use.
// Abbreviations: Dpc = dependency, a type that another type uses.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/RecordTable.h"

namespace vintrel {

class TDataBase;

/// How a table of the registry is read from the database: in full (by the loader or on the
/// first filter), or only the rows of the last server-side filter.
enum TDataSetLoadType { dltAllData, dltOnRequest };

/// Database table name of a data-set name: the label (the name without its first seven
/// characters "DataSet") with "_" in front of every character below "a" except the first,
/// lower-cased. "DataSetNameSpaceUsage" -> "name_space_usage", "DataSetDpc" -> "dpc".
/// A name of seven characters or fewer gives "".
std::string GetTableName(std::string_view dataSetName);

class TDataSetBase : public TRecordTable {
 public:
  explicit TDataSetBase(std::string name);

  /// A new table is read on request until the registry says otherwise.
  TDataSetLoadType FLoadType = dltOnRequest;
  /// True once all rows were read from the database; an empty or filtered load leaves it false.
  bool FIsLoaded = false;

  /// The name without its first seven characters ("DataSetFile" -> "File").
  std::string Label() const;
  /// GetTableName of the table's name.
  std::string TableName() const { return GetTableName(Name()); }
};

/// Fills a registry table from the database table of its name (TDataBase::LoadTable) and marks
/// it loaded only when `condition` is empty, so a filtered or failed load is never taken for the
/// whole table. Raises EDataBaseError when the query fails.
void LoadDataSet(TDataBase& db, TDataSetBase& dataSet, const std::string& condition, const std::string& fieldList);

/// One field of a snapshot table's column list.
struct TFieldSpec {
  const char* Name;
  TFieldType DataType;
  int Size;  // maximum characters of a string field, 0 otherwise
};
using TFieldSpecList = std::span<const TFieldSpec>;

/// Adds the fields of `specs` to `defs` in order.
void AddFieldSpecs(TFieldDefs& defs, TFieldSpecList specs);

// Column lists of the snapshot tables, in column order.
// Tables with a class of their own (DataSets.cpp):
TFieldSpecList DirFields();
TFieldSpecList FileFields();
TFieldSpecList FileContentFields();
TFieldSpecList DpcFields();
TFieldSpecList ProjectFields();
TFieldSpecList SummaryFields();
TFieldSpecList NameSpaceFields();
TFieldSpecList NameSpaceUsageFields();
TFieldSpecList NodeFields();
// Types and their members (DataSetsTypes.cpp):
TFieldSpecList ConstFields();
TFieldSpecList EnumFields();
TFieldSpecList ClassFields();
TFieldSpecList InterfaceFields();
TFieldSpecList TraitFields();
TFieldSpecList PropertyFields();
TFieldSpecList InterfaceImplementFields();
TFieldSpecList InterfaceExtendFields();
TFieldSpecList TraitUseFields();
// Functions, methods and statements (DataSetsStatements.cpp):
TFieldSpecList FunctionFields();
TFieldSpecList MethodFields();
TFieldSpecList ArgumentFields();
TFieldSpecList DocCommentParamFields();
TFieldSpecList VarFields();
TFieldSpecList VarUsageFields();
TFieldSpecList StringFields();
TFieldSpecList CommentFields();
TFieldSpecList ObjectCreateFields();
TFieldSpecList IfConditionFields();
TFieldSpecList TernaryOperatorFields();
TFieldSpecList FunctionCallFields();
TFieldSpecList MethodCallFields();
TFieldSpecList ErrorHandlingFields();
TFieldSpecList ReturnStatementFields();
TFieldSpecList LoopConditionFields();
TFieldSpecList ValidationResultFields();

/// A table that defines its fields from `specs` and is created at once.
class TDataSetWithFields : public TDataSetBase {
 protected:
  TDataSetWithFields(std::string name, TFieldSpecList specs);
};

class TDataSetDir : public TDataSetWithFields {
 public:
  TDataSetDir();
};
class TDataSetFile : public TDataSetWithFields {
 public:
  TDataSetFile();
};
class TDataSetFileContent : public TDataSetWithFields {
 public:
  TDataSetFileContent();
};
class TDataSetDpc : public TDataSetWithFields {
 public:
  TDataSetDpc();
};
class TDataSetProject : public TDataSetWithFields {
 public:
  TDataSetProject();
};
class TDataSetSummary : public TDataSetWithFields {
 public:
  TDataSetSummary();
};
class TDataSetNameSpace : public TDataSetWithFields {
 public:
  TDataSetNameSpace();
};
class TDataSetNameSpaceUsage : public TDataSetWithFields {
 public:
  TDataSetNameSpaceUsage();
};

/// What GetNodeData tells of the current node: its path and the names of its nearest
/// enclosing directory, file (without extension) and type.
struct TNodeData {
  std::string Path;
  std::string DirName;
  std::string FileName;
  std::string TypeName;
};

/// The project as one tree: root, directories, files, types, members, arguments and their
/// types (the `node` table). Fields whose names start with "__" are worked out in memory.
/// Path lookups and the showing and hiding of subtrees live in DataSetNode.cpp.
class TDataSetNode : public TDataSetWithFields {
 public:
  TDataSetNode();

  /// `parent_id` of the row with `id` = id, 0 when there is none. The view is kept.
  std::int64_t GetParentId(std::int64_t id);
  /// The ancestor ids of `id`, nearest first, ending with 0 (a missing parent ends the list;
  /// so does an id seen before, which only a broken table can hold). The view is kept.
  std::vector<std::int64_t> GetParentIds(std::int64_t id);
  /// `__parent_ids` of every row = GetParentIds of its id joined by "," ("3,1,0").
  void SetParentIds();
  /// "/" + the names from the top ancestor down to the current row, joined by "/"
  /// ("/root/src/a.php/A/run"); empty without a current row. The view is kept.
  std::string GetPath();
  /// Path as GetPath; DirName, FileName (without extension) and TypeName (a class, enum,
  /// interface or trait) from the nearest ancestors of those kinds, the row itself excluded.
  TNodeData GetNodeData();
  /// Marks the current row as open and makes its direct children visible. The view is kept.
  void ShowChilds();
  /// Marks the current row as closed and hides every node below it. The view is kept.
  void HideChilds();
  /// Goes to the row with `id` = id with filtering switched off; false (cursor kept) when
  /// there is none.
  bool GotoRecordById(std::int64_t id);
};

}  // namespace vintrel
