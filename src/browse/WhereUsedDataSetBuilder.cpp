// The where-used list of a class.
#include "browse/WhereUsedDataSetBuilder.h"

#include <vector>

#include "browse/ObjectTypeLookup.h"
#include "snapshot/CodeDbData.h"
#include "util/RecordTable.h"
#include "util/TavikDataSetHelper.h"

namespace vintrel {

namespace {

/// One source of uses: the table, the fields that name the used class, and where the place of
/// use takes its type code (a field, or a fixed code), namespace and name from.
struct TUsageSource {
  const char* DataSetName;
  const char* NameSpaceField;
  const char* NameField;
  const char* UsageType;
  const char* ObjectTypeField;  // nullptr: the place of use is a class
  const char* ObjectNameField;
};

constexpr TUsageSource kUsageSources[] = {
    {"DataSetClass", "extends_namespace", "extends_class_name", "E", nullptr, "name"},
    {"DataSetObjectCreate", "create_object_namespace", "create_object_class_name", "O", nullptr, "object_name"},
    {"DataSetArgument", "type_namespace", "type", "A", "object_type", "object_name"},
};

}  // namespace

TWhereUsedDataSetBuilder::TWhereUsedDataSetBuilder(TCodeDbData& codeData) : FCodeData(codeData) {}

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
      // A use written with a leading "\" stores the namespace as "-global-\" + it.
      FCodeData.Filter(
          table, "(" + TTavikDataSetHelper::FieldValuesFilterText({source.NameSpaceField}, {objectNameSpace}) + " or " +
                     TTavikDataSetHelper::FieldValuesFilterText({source.NameSpaceField},
                                                                {FullyQualifiedNameSpace(objectNameSpace)}) +
                     ") and " + TTavikDataSetHelper::FieldValuesFilterText({source.NameField}, {objectName}));
      for (table.First(); !table.Eof(); table.Next()) {
        dataSet.Append();
        dataSet.FieldByName("object_type")
            .SetAsString(source.ObjectTypeField == nullptr ? "C"
                                                           : table.FieldByName(source.ObjectTypeField).AsString());
        dataSet.FieldByName("object_namespace").SetAsString(table.FieldByName("namespace").AsString());
        dataSet.FieldByName("object_name").SetAsString(table.FieldByName(source.ObjectNameField).AsString());
        dataSet.FieldByName("usage_type").SetAsString(source.UsageType);
        for (const char* field : {"file_id", "line_nr", "char_nr"})
          dataSet.FieldByName(field).SetAsInteger(table.FieldByName(field).AsInteger());
        dataSet.FieldByName("is_vendor").SetAsBoolean(table.FieldByName("is_vendor").AsBoolean());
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
