#pragma once
// The where-used list of a class: the classes that extend it, the places that create an
// instance of it and the arguments typed with it.
#include <cstdint>
#include <string>

namespace vintrel {

class TCodeDbData;
class TRecordTable;

/// Fills a where-used table with the fields `object_type`, `object_namespace`, `object_name`
/// (the type that uses it; empty type and name for a global function), `usage_type` (the
/// dependency code: "E" extends, "I" implements, "U" uses as a trait, "O" creates, "A" argument
/// type, "R" result type, "P" property type), `file_id`, `line_nr`, `char_nr` and `is_vendor`
/// (of the file of the use): one row per dependency record that names the type, for classes,
/// interfaces, enums and traits alike, in the order of the records. The dependency table is left
/// filtered.
class TWhereUsedDataSetBuilder {
 public:
  /// The snapshot store is not owned.
  explicit TWhereUsedDataSetBuilder(TCodeDbData& codeData);

  /// `objectType` is a type code ("C", "E", "I", "T"), as the records name the type it declares.
  void Execute(const std::string& objectType, const std::string& objectNameSpace, TRecordTable& dataSet,
               const std::string& objectName);

  /// Defines the table's fields and creates it when it has none; empties it otherwise.
  static void PrepareDataSet(TRecordTable& dataSet);

 private:
  /// The vendor mark of a file of the snapshot (false for an unknown file).
  bool IsVendorFile(std::int64_t fileId);

  TCodeDbData& FCodeData;
};

}  // namespace vintrel
