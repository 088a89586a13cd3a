// The where-used list of a class.
#include "browse/WhereUsedDataSetBuilder.h"

#include <vector>

#include "snapshot/CodeDbData.h"
#include "util/RecordTable.h"
#include "util/TavikDataSetHelper.h"

namespace vintrel {

namespace {

/// One source of uses: the table (and the rows of it that count), the fields that name the
/// used class, and where the place of use takes its type code (a field, or a fixed code),
/// namespace, name and vendor mark from.
struct TUsageSource {
  const char* DataSetName;
  const char* Condition;  // nullptr: every row
  const char* NameSpaceField;
  const char* NameField;
  const char* UsageType;
  const char* ObjectTypeField;  // nullptr: the place of use is a class
  const char* ObjectNameSpaceField;
  const char* ObjectNameField;
  bool VendorOfFile;  // the vendor mark is the file's (the table has none)
};

// Typed arguments come from the dependency records, which hold one row per class of a written
// type (`?Foo`, `Foo|Bar`) resolved as PHP resolves it.
constexpr TUsageSource kUsageSources[] = {
    {"DataSetClass", nullptr, "extends_namespace", "extends_class_name", "E", nullptr, "namespace", "name", false},
    {"DataSetObjectCreate", nullptr, "create_object_namespace", "create_object_class_name", "O", nullptr, "namespace",
     "object_name", false},
    {"DataSetDpc", "dpc_type = 'A'", "dpc_object_namespace", "dpc_object_name", "A", "object_type",
     "object_namespace", "object_name", true},
};

}  // namespace

TWhereUsedDataSetBuilder::TWhereUsedDataSetBuilder(TCodeDbData& codeData) : FCodeData(codeData) {}

bool TWhereUsedDataSetBuilder::IsVendorFile(std::int64_t fileId) {
  TDataSetBase& files = FCodeData.GetDataSet("DataSetFile", true);
  TTavikDataSetState state = TTavikDataSetHelper::GetState(files);
  files.SetFiltered(false);
  const bool vendor = FCodeData.FileExists(fileId) && files.FieldByName("is_vendor").AsBoolean();
  TTavikDataSetHelper::SetState(files, state);
  return vendor;
}

void TWhereUsedDataSetBuilder::PrepareDataSet(TRecordTable& dataSet) {
  if (dataSet.FieldCount() == 0) {
    TFieldDefs& defs = dataSet.FieldDefs();
    defs.Add("object_type", ftString, 1);
    defs.Add("object_namespace", ftString, 255);
    defs.Add("object_name", ftString, 255);
    defs.Add("usage_type", ftString, 1);
    defs.Add("file_id", ftInteger);
    defs.Add("line_nr", ftInteger);
    defs.Add("char_nr", ftInteger);
    defs.Add("is_vendor", ftBoolean);
    dataSet.CreateDataSet();
  } else {
    if (!dataSet.Active()) dataSet.Open();
    dataSet.EmptyDataSet();
  }
}

void TWhereUsedDataSetBuilder::Execute(const std::string& objectType, const std::string& objectNameSpace,
                                       TRecordTable& dataSet, const std::string& objectName) {
  PrepareDataSet(dataSet);
  if (objectType != "C") return;
  dataSet.DisableControls();
  try {
    for (const TUsageSource& source : kUsageSources) {
      TDataSetBase& table = FCodeData.GetDataSet(source.DataSetName);
      std::string condition =
          TTavikDataSetHelper::FieldValuesFilterText({source.NameSpaceField, source.NameField}, {objectNameSpace, objectName});
      if (source.Condition) condition = std::string(source.Condition) + " and " + condition;
      FCodeData.Filter(table, condition);
      for (table.First(); !table.Eof(); table.Next()) {
        dataSet.Append();
        dataSet.FieldByName("object_type")
            .SetAsString(source.ObjectTypeField == nullptr ? "C"
                                                           : table.FieldByName(source.ObjectTypeField).AsString());
        dataSet.FieldByName("object_namespace").SetAsString(table.FieldByName(source.ObjectNameSpaceField).AsString());
        dataSet.FieldByName("object_name").SetAsString(table.FieldByName(source.ObjectNameField).AsString());
        dataSet.FieldByName("usage_type").SetAsString(source.UsageType);
        for (const char* field : {"file_id", "line_nr", "char_nr"})
          dataSet.FieldByName(field).SetAsInteger(table.FieldByName(field).AsInteger());
        dataSet.FieldByName("is_vendor").SetAsBoolean(source.VendorOfFile
                                                          ? IsVendorFile(table.FieldByName("file_id").AsInteger())
                                                          : table.FieldByName("is_vendor").AsBoolean());
        dataSet.Post();
      }
    }
  } catch (...) {
    dataSet.EnableControls();
    throw;
  }
  dataSet.EnableControls();
  dataSet.First();
}

}  // namespace vintrel
