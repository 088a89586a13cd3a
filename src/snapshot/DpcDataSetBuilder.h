#pragma once
// Derives the dependency records (`dpc` rows) of a snapshot: one row for every place where a
// type depends on another type — a class extending a class ("E"), a method's result type
// ("R"), a property's type ("P"), an argument's type ("A"), a trait used by a type ("U"), an
// interface implemented by a type ("I") and an object created with "new" ("O").
//
// Input: the registry's in-memory tables named by SourceDataSetNames(), loaded by the caller
// (the loader of the import). Output: `dpc` rows written straight into the database through
// record writers of the builder's own, ids 1, 2, 3 ... in writing order; afterwards every row
// that depends on a class of the project gets the `file` id of that class in `dpc_file_id`.
// Errors of the database writes reach the caller.
// Abbreviations: Dpc = dependency, a type that another type uses.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vintrel {

class TCodeDbData;
class TActiveRecord;
class TActiveRecordRepository;
class TDataSetBase;

class TDpcDataSetBuilder {
 public:
  explicit TDpcDataSetBuilder(TCodeDbData& codeDbData);
  ~TDpcDataSetBuilder();
  TDpcDataSetBuilder(const TDpcDataSetBuilder&) = delete;
  TDpcDataSetBuilder& operator=(const TDpcDataSetBuilder&) = delete;

  /// The data sets the builder reads, to be loaded before Execute: "DataSetClass",
  /// "DataSetEnum", "DataSetMethod", "DataSetArgument", "DataSetProperty", "DataSetTrait",
  /// "DataSetTraitUse", "DataSetInterfaceImplement", "DataSetObjectCreate".
  static const std::vector<std::string>& SourceDataSetNames();

  /// Raised once with the number of source rows (class, method, property, argument,
  /// trait_use, interface_implement and object_create rows together).
  std::function<void(int max)> OnStart;
  /// Raised for every source row visited, written or not, with 1, 2, 3 ...
  std::function<void(int index)> OnProgress;

  /// Writes the `dpc` rows into the database (whose `dpc` table the caller has created empty)
  /// and fills in `dpc_file_id`. With no source rows nothing is written after OnStart. The
  /// in-memory `dpc` table holds the rows afterwards, loaded from the database.
  void Execute();
  /// The same for the source rows of the files `fileIds` only (their other rows may be loaded
  /// or not): their `dpc` rows are appended with ids after `lastId`, with `dpc_file_id` looked
  /// up among all loaded classes; the in-memory `dpc` table is left as it is. A snapshot update
  /// uses it for the files it analysed again.
  void ExecuteForFiles(const std::set<std::int64_t>& fileIds, std::int64_t lastId);

  /// False when `name`, trimmed of blanks, "[", "]" and "?" at both ends and lower-cased,
  /// is a keyword or scalar type: "self", "string", "bool", "boolean", "int", "integer",
  /// "void", "true", "false", "never", "float", "null", "mixed", "exception", "static",
  /// "resource", "$this", "object", "array". True otherwise (also for an empty name).
  static bool IsType(std::string_view name);

  int Max() const { return FMax; }

 private:
  struct TDpcRow;
  static void SetPosition(TDpcRow& row, const TDataSetBase& table);
  void StepProgress();
  void WriteRow(const TDpcRow& row);
  void AddClassExtends(TDataSetBase& classes);
  void AddResultTypes(TDataSetBase& methods);
  void AddPropertyTypes(TDataSetBase& properties);
  void AddArgumentTypes(TDataSetBase& arguments);
  void AddTraitUses(TDataSetBase& traitUses);
  void AddInterfaceImplements(TDataSetBase& implements);
  void AddObjectCreations(TDataSetBase& creations);
  /// Moves the owner table's cursor to the owner of a trait_use or interface_implement row;
  /// the owner's type letter and table, or nullptr when the owner is not there.
  TDataSetBase* FindOwner(const TDataSetBase& link, std::string& letter);
  /// "E" when `enumOnlyWhenNoClass` is false and an enum of that name exists, or when it is
  /// true and no class but an enum of that name exists; "C" otherwise.
  std::string TypeLetter(const std::string& nameSpace, const std::string& name, bool enumOnlyWhenNoClass);
  /// The dependency records of the source rows (of FOnlyFiles when set) with their files.
  void Build();
  void FillDpcFileIds();

  TCodeDbData& FCodeDbData;
  std::unique_ptr<TActiveRecordRepository> FRecords;
  /// The rows written with `dpc_object_type` "C": id, namespace and name of the class.
  struct TClassTarget {
    std::int64_t Id = 0;
    std::string NameSpace;
    std::string Name;
  };
  std::vector<TClassTarget> FClassTargets;
  /// Only rows of these files are written, when set.
  const std::set<std::int64_t>* FOnlyFiles = nullptr;
  int FIndex = 0;
  int FMax = 0;
};

}  // namespace vintrel
