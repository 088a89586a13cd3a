#pragma once
// Derives the dependency records (`dpc` rows) of a snapshot: one row for every place where a
// type depends on another type — a class extending a class or an interface extending an
// interface ("E"), a method's result type
// ("R"), a property's type ("P"), an argument's type ("A"), a trait used by a type ("U"), an
// interface implemented by a type ("I"), an object created with "new" ("O"), and a class named
// in a body by a static member ("S": `Foo::bar()`, `Foo::BAR`, `Foo::$x`), `instanceof` ("N")
// or `catch` ("K").
//
// Input: the registry's in-memory tables named by SourceDataSetNames(), loaded by the caller
// (the loader of the import). Output: `dpc` rows written straight into the database through
// record writers of the builder's own, ids 1, 2, 3 ... in writing order.
//
// The depended-on side is always one class-like name: a written type of more than one part
// (`?Foo`, `A|B`, `(A&B)|null`, and in doc comments `Foo[]`, `array<int, Foo>`,
// `Collection<int, Foo>`) gives one row per class-like name in it, resolved against the file's
// namespace and imports; type keywords give none. Its type letter is what the snapshot
// declares the type as ("C", "I", "E", "T"), and `dpc_file_id` the declaring file; a type the
// snapshot does not declare is "C" ("I" when implemented, "T" when used as a trait) with
// `dpc_file_id` 0. PHP's own classes (`\Countable`, `\Closure`, `\RuntimeException`) are no
// dependencies of the project and get no rows. Errors of the database writes reach the caller.
// Abbreviations: Dpc = dependency, a type that another type uses.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/PHPCodeStructure.h"
#include "snapshot/CSFileToSQLDatabase.h"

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
  /// "DataSetEnum", "DataSetInterface", "DataSetMethod", "DataSetArgument", "DataSetProperty",
  /// "DataSetTrait", "DataSetTraitUse", "DataSetInterfaceImplement", "DataSetInterfaceExtend",
  /// "DataSetObjectCreate".
  static const std::vector<std::string>& SourceDataSetNames();

  /// Raised once with the number of source rows (class, method, property, argument,
  /// trait_use, interface_implement and object_create rows together).
  std::function<void(int max)> OnStart;
  /// Raised for every source row visited, written or not, with 1, 2, 3 ...
  std::function<void(int index)> OnProgress;

  /// The namespace and class imports of the files by `file` id (from the conversion of this
  /// run), against which the class names of written types resolve. A file without an entry
  /// resolves them in the namespace of its row, without imports.
  const std::map<std::int64_t, TCSNameContext>* NameContexts = nullptr;
  /// The classes the function bodies of this run's files name by a static member ("S"),
  /// `instanceof` ("N") or `catch` ("K"): written as records of those kinds after the others.
  const std::vector<TClassReferenceRecord>* ClassReferences = nullptr;

  /// Writes the `dpc` rows into the database (whose `dpc` table the caller has created empty)
  /// with their `dpc_file_id`. With no source rows nothing is written after OnStart. The
  /// in-memory `dpc` table holds the rows afterwards, loaded from the database.
  void Execute();
  /// The same for the source rows of the files `fileIds` only (their other rows may be loaded
  /// or not): their `dpc` rows are appended with ids after `lastId`, with the type letter and
  /// `dpc_file_id` looked up among all loaded types; the in-memory `dpc` table is left as it is. A snapshot update
  /// uses it for the files it analysed again.
  void ExecuteForFiles(const std::set<std::int64_t>& fileIds, std::int64_t lastId);

  /// The records with ids up to `lastId` that depend on a type of these names (one that came or
  /// went in a snapshot update) take their type letter and `dpc_file_id` anew, as WriteRow gives
  /// them (DeclaredTypeLetter among the loaded types); only the records that differ are written.
  void RetypeRecords(const std::set<std::string>& typeNames, std::int64_t lastId);

  /// False when `name`, trimmed of blanks, "[", "]" and "?" at both ends and lower-cased,
  /// is a keyword or scalar type: "self", "string", "bool", "boolean", "int", "integer",
  /// "void", "true", "false", "never", "float", "null", "mixed", "exception", "static",
  /// "resource", "$this", "object", "array". True otherwise (also for an empty name).
  static bool IsType(std::string_view name);

  int Max() const { return FMax; }

  /// The depended-on type's letter as the snapshot declares it: "C" for a class, "I" an
  /// interface, "E" an enum, "T" a trait (looked up in this order among the loaded tables), and
  /// its file in `fileId`; `undeclared` with `fileId` 0 when it is none of them.
  static std::string DeclaredTypeLetter(TCodeDbData& codeDbData, const std::string& nameSpace, const std::string& name,
                                        const std::string& undeclared, std::int64_t& fileId);
  /// The letter of an undeclared depended-on type by the kind of dependency: "I" for an
  /// implemented interface ("I"), "T" for a used trait ("U"), "C" otherwise.
  static std::string UndeclaredTypeLetter(const std::string& dpcType);
  /// Whether a resolved name can be a depended-on type: a class name that IsType accepts, or
  /// `Exception` of a namespace other than the global one.
  static bool IsTypeOf(const std::string& nameSpace, const std::string& name);
  /// One of PHP's own classes: a name of the global namespace that PHP declares itself.
  static bool IsInternalType(const std::string& nameSpace, const std::string& name);

 private:
  struct TDpcRow;
  static void SetPosition(TDpcRow& row, const TDataSetBase& table);
  void StepProgress();
  /// Writes the row with its depended-on type's letter and file.
  void WriteRow(TDpcRow& row);
  /// One row per class-like name of a written type (`type`, with `nameSpace` when it is one
  /// resolved name; `documented` for a doc comment's type); PHP's own classes are left out.
  void WriteTypeRows(TDpcRow& row, const TDataSetBase& table, const std::string& nameSpace, const std::string& type,
                     bool documented);
  void AddClassExtends(TDataSetBase& classes);
  /// The columns of a written type and of the doc comment's type.
  struct TTypeColumns {
    const char* Type;
    const char* NameSpace;
    const char* DocType;
    const char* DocNameSpace;
  };
  /// One row set per row of `table` (methods' result types "R", properties' "P", arguments'
  /// "A"): for the written type, else the documented one.
  void AddWrittenTypes(TDataSetBase& table, const char* letter, const TTypeColumns& columns);
  void AddTraitUses(TDataSetBase& traitUses);
  void AddInterfaceImplements(TDataSetBase& implements);
  /// An interface's `extends`: one "E" row per interface it extends.
  void AddInterfaceExtends(TDataSetBase& extends);
  void AddObjectCreations(TDataSetBase& creations);
  void AddClassReferences();
  /// Moves the owner table's cursor to the owner of a trait_use or interface_implement row;
  /// the owner's type letter and table, or nullptr when the owner is not there.
  TDataSetBase* FindOwner(const TDataSetBase& link, std::string& letter);
  /// The dependency records of the source rows (of FOnlyFiles when set) with their files.
  void Build();

  TCodeDbData& FCodeDbData;
  std::unique_ptr<TActiveRecordRepository> FRecords;
  /// Only rows of these files are written, when set.
  const std::set<std::int64_t>* FOnlyFiles = nullptr;
  int FIndex = 0;
  int FMax = 0;
};

}  // namespace vintrel
