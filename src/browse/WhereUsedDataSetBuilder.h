#pragma once
// The where-used list of a class: the classes that extend it, the places that create an
// instance of it and the arguments typed with it.
#include <cstdint>
#include <string>

namespace vintrel {

class TCodeDbData;
class TRecordTable;

/// Fills a where-used table with the fields `object_type`, `object_namespace`, `object_name`,
/// `usage_type` ("E" extends, "O" object creation, "A" argument type), `file_id`, `line_nr`,
/// `char_nr` and `is_vendor`: first the extending classes, then the object creations, then the
/// typed arguments (from the dependency records: one per class of a written type), each in table
/// order. Only classes have uses; for other type codes the table stays empty. The class, object
/// creation and dependency tables are left filtered.
class TWhereUsedDataSetBuilder {
 public:
  /// The snapshot store is not owned.
  explicit TWhereUsedDataSetBuilder(TCodeDbData& codeData);

  /// `objectType` is a type code ("C", "E", "I", "T").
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
