// The dependency finder. Dpc (dependency): a type that another type uses.
#include "browse/DpcFinder.h"

#include <vector>

#include "browse/ObjectTypeLookup.h"
#include "snapshot/CodeDbData.h"
#include "util/RecordTable.h"

namespace vintrel {

namespace {

// Joins namespace, name and dependency code with the ASCII unit separator, so ("a", "bc") and
// ("ab", "c") give different keys; the object type is not part of the key.
std::string ListedKey(const std::string& nameSpace, const std::string& name, const std::string& dpcType) {
  std::string key = nameSpace;
  key += '\x1f';
  key += name;
  key += '\x1f';
  key += dpcType;
  return key;
}

/// A dependency found by a scan, followed only after the scan is over.
struct TFoundDpc {
  std::string ObjectType;
  std::string NameSpace;
  std::string Name;
  std::string DpcType;
};

}  // namespace

TDpcFinder::TDpcFinder(TCodeDbData& codeData, TRecordTable& dataSet) : FCodeData(codeData), FDataSet(dataSet) {}

void TDpcFinder::PrepareDataSet(TRecordTable& dataSet) {
  // A table with no fields has never been defined; a defined one is reopened if closed and
  // emptied, and it keeps its fields.
  if (dataSet.FieldCount() == 0) {
    TFieldDefs& defs = dataSet.FieldDefs();
    defs.Add("object_type", ftString, 10);
    defs.Add("object_namespace", ftString, 255);
    defs.Add("object_name", ftString, 255);
    defs.Add("dpc_path", ftString, 255);
    defs.Add("dpc_type", ftString, 20);
    defs.Add("dpc_level", ftInteger);
    defs.Add("file_id", ftInteger);
    defs.Add("line_nr", ftInteger);
    defs.Add("char_nr", ftInteger);
    dataSet.CreateDataSet();
  } else {
    if (!dataSet.Active()) dataSet.Open();
    dataSet.EmptyDataSet();
  }
}

void TDpcFinder::Execute(const std::string& objectType, const std::string& objectNameSpace,
                         const std::string& objectName, int maxLevel) {
  PrepareDataSet(FDataSet);
  FMaxLevel = maxLevel;
  // Filtering is switched off so every appended row stays visible; FListed is cleared so
  // duplicates are judged within this run only.
  FDataSet.SetFiltered(false);
  FListed.clear();
  FDataSet.DisableControls();
  // EnableControls is called on both the normal and the throwing path, and the error is then
  // rethrown.
  try {
    CollectDpc(objectType, objectNameSpace, objectName, 1, "");
  } catch (...) {
    FDataSet.EnableControls();
    throw;
  }
  FDataSet.EnableControls();
  FDataSet.First();
}

void TDpcFinder::CollectDpc(const std::string& objectType, const std::string& objectNameSpace,
                            const std::string& objectName, int level, std::string path) {
  // A FMaxLevel of 0 or less means no limit; with 2, the root's dependencies (level 1) and theirs
  // (level 2) are listed, and level 3 returns at once.
  if (FMaxLevel > 0 && level > FMaxLevel) return;
  // The caller builds the path prefix; the root starts with "" and gets only its own name.
  path += objectName;
  TDataSetBase& dpc = FCodeData.DataSetDpc();
  FCodeData.FilterByFieldValues(dpc, {"object_type", "object_namespace", "object_name"},
                                {objectType, objectNameSpace, objectName});
  TField& dpcObjectType = dpc.FieldByName("dpc_object_type");
  TField& dpcObjectNameSpace = dpc.FieldByName("dpc_object_namespace");
  TField& dpcObjectName = dpc.FieldByName("dpc_object_name");
  TField& dpcType = dpc.FieldByName("dpc_type");
  TField& fileId = dpc.FieldByName("file_id");
  TField& lineNr = dpc.FieldByName("line_nr");
  TField& charNr = dpc.FieldByName("char_nr");

  std::vector<TFoundDpc> found;
  for (dpc.First(); !dpc.Eof(); dpc.Next()) {
    TFoundDpc entry{dpcObjectType.AsString(), dpcObjectNameSpace.AsString(), dpcObjectName.AsString(),
                    dpcType.AsString()};
    // A key that is already listed skips the row entirely, so that type is neither listed nor
    // followed again, which ends cycles.
    if (!FListed.insert(ListedKey(entry.NameSpace, entry.Name, entry.DpcType)).second) continue;
    FDataSet.Append();
    FDataSet.FieldByName("object_type").SetAsString(entry.ObjectType);
    FDataSet.FieldByName("object_namespace").SetAsString(entry.NameSpace);
    FDataSet.FieldByName("object_name").SetAsString(entry.Name);
    // Example: root "A" depending on "B" with code "E" gives "A E> B"; B is then walked with the
    // path "A E> ", so its dependency "C" with code "U" reads "A E> B U> C".
    FDataSet.FieldByName("dpc_path").SetAsString(path + " " + entry.DpcType + "> " + entry.Name);
    FDataSet.FieldByName("dpc_type").SetAsString(entry.DpcType);
    FDataSet.FieldByName("dpc_level").SetAsInteger(level);
    // The location fields are copied as integers from the dependency row that was read.
    FDataSet.FieldByName("file_id").SetAsInteger(fileId.AsInteger());
    FDataSet.FieldByName("line_nr").SetAsInteger(lineNr.AsInteger());
    FDataSet.FieldByName("char_nr").SetAsInteger(charNr.AsInteger());
    FDataSet.Post();
    found.push_back(std::move(entry));
  }
  // Each deeper walk filters the dependency table again: only now, after the scan.
  for (const TFoundDpc& entry : found)
    CollectDpc(entry.ObjectType, entry.NameSpace, entry.Name, level + 1, path + " " + entry.DpcType + "> ");
}

}  // namespace vintrel
