// The where-used list of a class.
#include "browse/WhereUsedDataSetBuilder.h"

#include <vector>

#include "snapshot/CodeDbData.h"
#include "util/RecordTable.h"
#include "util/TavikDataSetHelper.h"

namespace vintrel {

namespace {}  // namespace

// The code store is held by reference; the builder must not outlive it.
TWhereUsedDataSetBuilder::TWhereUsedDataSetBuilder(TCodeDbData& codeData) : FCodeData(codeData) {}

// The file table's filter and state are saved and restored around the lookup, so a caller using
// that table finds it as it left it. The filter is switched off so that the lookup is not limited
// to the rows a caller filtered. The vendor flag is read from the current row only when FileExists
// answers true.
bool TWhereUsedDataSetBuilder::IsVendorFile(std::int64_t fileId) {
  TDataSetBase& files = FCodeData.GetDataSet("DataSetFile", true);
  TTavikDataSetState state = TTavikDataSetHelper::GetState(files);
  files.SetFiltered(false);
  const bool vendor = FCodeData.FileExists(fileId) && files.FieldByName("is_vendor").AsBoolean();
  TTavikDataSetHelper::SetState(files, state);
  return vendor;
}

// The first call defines the eight fields and creates the table. Later calls keep that layout,
// reopening a closed table before dropping its rows.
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
  // While the table is filled its controls are disabled. The catch re-enables them before
  // rethrowing, so a failing record does not leave them off.
  dataSet.DisableControls();
  try {
    // Every dependency record that names the type (its kind as the snapshot declares it): one
    // class-like name each, however the code wrote the name.
    TDataSetBase& dpc = FCodeData.GetDataSet("DataSetDpc");
    FCodeData.Filter(
        dpc, TTavikDataSetHelper::FieldValuesFilterText({"dpc_object_type", "dpc_object_namespace", "dpc_object_name"},
                                                        {objectType, objectNameSpace, objectName}));
    for (dpc.First(); !dpc.Eof(); dpc.Next()) {
      dataSet.Append();
      // The dpc_ fields filtered on name the used type, while these plain fields name the type
      // that uses it, copied under the same names.
      for (const char* field : {"object_type", "object_namespace", "object_name"})
        dataSet.FieldByName(field).SetAsString(dpc.FieldByName(field).AsString());
      dataSet.FieldByName("usage_type").SetAsString(dpc.FieldByName("dpc_type").AsString());
      for (const char* field : {"file_id", "line_nr", "char_nr"})
        dataSet.FieldByName(field).SetAsInteger(dpc.FieldByName(field).AsInteger());
      // Each row does its own file lookup, saving and restoring the file table's state once per
      // dependency record.
      dataSet.FieldByName("is_vendor").SetAsBoolean(IsVendorFile(dpc.FieldByName("file_id").AsInteger()));
      dataSet.Post();
    }
  } catch (...) {
    dataSet.EnableControls();
    throw;
  }
  dataSet.EnableControls();
  // The cursor is left on the first row.
  dataSet.First();
}

}  // namespace vintrel
