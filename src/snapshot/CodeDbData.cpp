/*
 * Registers the snapshot tables: nine with classes of their own, then the plain ones of
 * kTypeTables, and then caches a pointer to each. Every entry keeps its own copy of the field
 * definitions. EnsureCreated rebuilds a table that has no fields from that copy, and GetDataSet
 * and Filter call it before working on the registry's tables. Filter parses the text against the
 * table's fields first; it then filters a loaded table in memory or fetches the matching rows from
 * the server. View states are saved and restored per data-set name by LockState/ReleaseState, and
 * for all tables at once by DisableControls/EnableControls.
 */
#include "snapshot/CodeDbData.h"

#include <utility>

#include "db/DataBase.h"
#include "util/RecordFilter.h"

namespace vintrel {

namespace {

// One table without a class of its own: its data-set name, its load type and a function that
// returns its field specs, called once at registration.
struct TPlainTable {
  const char* Name;
  TDataSetLoadType LoadType;
  TFieldSpecList (*Fields)();
};

// The tables without a class of their own, in registration order after the dedicated ones
// (the statement tables sit between the type tables and the links between types).
constexpr TPlainTable kTypeTables[] = {
    {"DataSetConst", dltAllData, ConstFields},
    {"DataSetEnum", dltAllData, EnumFields},
    {"DataSetClass", dltAllData, ClassFields},
    {"DataSetInterface", dltAllData, InterfaceFields},
    {"DataSetTrait", dltAllData, TraitFields},
    {"DataSetProperty", dltAllData, PropertyFields},
    {"DataSetFunction", dltOnRequest, FunctionFields},
    {"DataSetMethod", dltOnRequest, MethodFields},
    {"DataSetArgument", dltOnRequest, ArgumentFields},
    {"DataSetDocCommentParam", dltOnRequest, DocCommentParamFields},
    {"DataSetVar", dltOnRequest, VarFields},
    {"DataSetVarUsage", dltOnRequest, VarUsageFields},
    {"DataSetString", dltOnRequest, StringFields},
    {"DataSetComment", dltOnRequest, CommentFields},
    {"DataSetObjectCreate", dltOnRequest, ObjectCreateFields},
    {"DataSetIfCondition", dltOnRequest, IfConditionFields},
    {"DataSetTernaryOperator", dltOnRequest, TernaryOperatorFields},
    {"DataSetFunctionCall", dltOnRequest, FunctionCallFields},
    {"DataSetMethodCall", dltOnRequest, MethodCallFields},
    {"DataSetInterfaceImplement", dltOnRequest, InterfaceImplementFields},
    {"DataSetInterfaceExtend", dltOnRequest, InterfaceExtendFields},
    {"DataSetTraitUse", dltOnRequest, TraitUseFields},
    {"DataSetErrorHandling", dltOnRequest, ErrorHandlingFields},
    {"DataSetReturnStatement", dltOnRequest, ReturnStatementFields},
    {"DataSetLoopCondition", dltOnRequest, LoopConditionFields},
    {"DataSetValidationResult", dltOnRequest, ValidationResultFields},
};

// Spaces and all control characters (byte values up to 32) count as blank; the unsigned cast keeps
// bytes above 127 from reading as negative and therefore as blank.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view TrimView(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Drops a leading "and " (with any blanks before it) that a caller put in front of the
// condition when it joined terms.
std::string DropLeadingAnd(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && IsBlank(text[start])) ++start;
  const std::string_view rest = text.substr(start);
  // "  and id = 3" gives "id = 3"; "and" compares through SameFieldName. "andx = 1" does not match
  // because the fourth character must be a space, and "and " followed only by blanks is returned
  // unchanged, leading blanks included.
  if (rest.size() >= 4 && SameFieldName(rest.substr(0, 3), "and") && rest[3] == ' ' &&
      !TrimView(rest.substr(4)).empty())
    return std::string(rest.substr(4));
  return std::string(text);
}

// {"a","b"} with "__" gives "a__b", a single part comes back as it is, and an empty list gives an
// empty string.
std::string Join(const std::vector<std::string>& parts, std::string_view glue) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += glue;
    out += parts[i];
  }
  return out;
}

}  // namespace

// Registration must come first: TakeReferences looks each table up by its registered name.
TCodeDbData::TCodeDbData(TCodeDbContext context) : FContext(std::move(context)) {
  RegisterSnapshotTables();
  TakeReferences();
}

TCodeDbData::~TCodeDbData() = default;

void TCodeDbData::RegisterSnapshotTables() {
  AddDataSet(std::make_unique<TDataSetDir>(), dltAllData);
  AddDataSet(std::make_unique<TDataSetFile>(), dltAllData);
  AddDataSet(std::make_unique<TDataSetFileContent>(), dltOnRequest);
  AddDataSet(std::make_unique<TDataSetDpc>(), dltAllData);
  AddDataSet(std::make_unique<TDataSetNode>(), dltAllData);
  AddDataSet(std::make_unique<TDataSetProject>(), dltAllData);
  AddDataSet(std::make_unique<TDataSetNameSpace>(), dltOnRequest);
  AddDataSet(std::make_unique<TDataSetNameSpaceUsage>(), dltOnRequest);
  AddDataSet(std::make_unique<TDataSetSummary>(), dltAllData);
  // Each plain table is registered with an empty definition list, and its field spec list fills
  // that list.
  for (const TPlainTable& t : kTypeTables) AddFieldSpecs(AddDataSet(t.Name, t.LoadType), t.Fields());
}

void TCodeDbData::TakeReferences() {
  // GetDataSet also creates each table from its definitions, so every table exists empty after
  // construction. The static_cast relies on RegisterSnapshotTables having registered that name
  // with that class.
  FDataSetDir = static_cast<TDataSetDir*>(&GetDataSet("DataSetDir"));
  FDataSetFile = static_cast<TDataSetFile*>(&GetDataSet("DataSetFile"));
  FDataSetFileContent = static_cast<TDataSetFileContent*>(&GetDataSet("DataSetFileContent"));
  FDataSetDpc = static_cast<TDataSetDpc*>(&GetDataSet("DataSetDpc"));
  FDataSetNode = static_cast<TDataSetNode*>(&GetDataSet("DataSetNode"));
  FDataSetProject = static_cast<TDataSetProject*>(&GetDataSet("DataSetProject"));
  FDataSetNameSpace = static_cast<TDataSetNameSpace*>(&GetDataSet("DataSetNameSpace"));
  FDataSetNameSpaceUsage = static_cast<TDataSetNameSpaceUsage*>(&GetDataSet("DataSetNameSpaceUsage"));
  FDataSetSummary = static_cast<TDataSetSummary*>(&GetDataSet("DataSetSummary"));
  FDataSetConst = &GetDataSet("DataSetConst");
  FDataSetEnum = &GetDataSet("DataSetEnum");
  FDataSetClass = &GetDataSet("DataSetClass");
  FDataSetInterface = &GetDataSet("DataSetInterface");
  FDataSetTrait = &GetDataSet("DataSetTrait");
  FDataSetProperty = &GetDataSet("DataSetProperty");
  FDataSetFunction = &GetDataSet("DataSetFunction");
  FDataSetMethod = &GetDataSet("DataSetMethod");
  FDataSetArgument = &GetDataSet("DataSetArgument");
  FDataSetDocCommentParam = &GetDataSet("DataSetDocCommentParam");
  FDataSetVar = &GetDataSet("DataSetVar");
  FDataSetVarUsage = &GetDataSet("DataSetVarUsage");
  FDataSetString = &GetDataSet("DataSetString");
  FDataSetComment = &GetDataSet("DataSetComment");
  FDataSetObjectCreate = &GetDataSet("DataSetObjectCreate");
  FDataSetIfCondition = &GetDataSet("DataSetIfCondition");
  FDataSetTernaryOperator = &GetDataSet("DataSetTernaryOperator");
  FDataSetFunctionCall = &GetDataSet("DataSetFunctionCall");
  FDataSetMethodCall = &GetDataSet("DataSetMethodCall");
  FDataSetInterfaceImplement = &GetDataSet("DataSetInterfaceImplement");
  FDataSetInterfaceExtend = &GetDataSet("DataSetInterfaceExtend");
  FDataSetTraitUse = &GetDataSet("DataSetTraitUse");
  FDataSetErrorHandling = &GetDataSet("DataSetErrorHandling");
  FDataSetReturnStatement = &GetDataSet("DataSetReturnStatement");
  FDataSetLoopCondition = &GetDataSet("DataSetLoopCondition");
  FDataSetValidationResult = &GetDataSet("DataSetValidationResult");
}

// --- registration and access -----------------------------------------------------------

TFieldDefs& TCodeDbData::Register(std::unique_ptr<TDataSetBase> dataSet, TDataSetLoadType loadType) {
  if (!dataSet) throw ECodeDbDataError("AddDataSet: no table given");
  const std::string name = dataSet->Name();
  // The duplicate check runs before anything is stored, so a refused name leaves the registry
  // unchanged.
  if (FDataSetList.count(name) != 0) throw ECodeDbDataError("DataSet \"" + name + "\" is already registered");
  dataSet->FLoadType = loadType;
  TEntry entry;
  // The definitions are copied out before the table is moved into the entry.
  entry.FieldDefs = dataSet->FieldDefs();
  entry.DataSet = std::move(dataSet);
  FDataSetNames.push_back(name);
  // The returned reference points into the map node, and std::map keeps nodes stable, so callers
  // can extend the definitions after later registrations.
  return FDataSetList.emplace(name, std::move(entry)).first->second.FieldDefs;
}

TFieldDefs& TCodeDbData::AddDataSet(std::unique_ptr<TDataSetBase> dataSet, TDataSetLoadType loadType) {
  return Register(std::move(dataSet), loadType);
}

TFieldDefs& TCodeDbData::AddDataSet(const std::string& name, TDataSetLoadType loadType) {
  return Register(std::make_unique<TDataSetBase>(name), loadType);
}

TCodeDbData::TEntry& TCodeDbData::FindEntry(const std::string& name) {
  auto it = FDataSetList.find(name);
  if (it == FDataSetList.end()) throw ECodeDbDataError("DataSet \"" + name + "\" not found");
  return it->second;
}

const TCodeDbData::TEntry& TCodeDbData::FindEntry(const std::string& name) const {
  auto it = FDataSetList.find(name);
  if (it == FDataSetList.end()) throw ECodeDbDataError("DataSet \"" + name + "\" not found");
  return it->second;
}

void TCodeDbData::EnsureCreated(TEntry& entry) {
  TDataSetBase& ds = *entry.DataSet;
  // A table that already has fields is left alone. Otherwise it is closed, given the registered
  // definitions and created, so definitions added after registration reach the table.
  if (ds.FieldCount() != 0) return;
  ds.Close();
  ds.FieldDefs() = entry.FieldDefs;
  ds.CreateDataSet();
}

// No condition and all columns: every row is read.
void TCodeDbData::LoadAll(TDataSetBase& dataSet) { LoadDataSet(FContext.DataBase, dataSet, "", "*"); }

TDataSetBase& TCodeDbData::GetDataSet(const std::string& name, bool loadDirect) {
  TEntry& entry = FindEntry(name);
  EnsureCreated(entry);
  TDataSetBase& ds = *entry.DataSet;
  // The full read happens only while the table is not yet marked loaded.
  if (loadDirect && !ds.FIsLoaded) LoadAll(ds);
  return ds;
}

const TFieldDefs& TCodeDbData::GetFieldDefs(const std::string& name) const { return FindEntry(name).FieldDefs; }

std::string TCodeDbData::GetTableName(const std::string& name) const { return vintrel::GetTableName(name); }

// --- order, filters, view state --------------------------------------------------------

void TCodeDbData::SetIndex(TRecordTable& dataSet, const std::vector<std::string>& fieldNames) {
  // {"namespace","name"} activates index "namespace__name" over "namespace;name", adding it only
  // on first use.
  const std::string indexName = Join(fieldNames, "__");
  if (dataSet.FindIndex(indexName) == nullptr) dataSet.AddIndex(indexName, Join(fieldNames, ";"));
  dataSet.SetIndexName(indexName);
}

void TCodeDbData::Filter(TDataSetBase& dataSet, std::string_view filterText) {
  const std::string text = DropLeadingAnd(filterText);

  // Parse against the table's own fields before anything is loaded or changed.
  auto registered = FDataSetList.find(dataSet.Name());
  // Only the registry's own instance of that name is rebuilt from the registered definitions;
  // another table that shares the name keeps its fields.
  if (registered != FDataSetList.end() && registered->second.DataSet.get() == &dataSet)
    EnsureCreated(registered->second);
  // Parsing runs before any load or state change, so a refused text throws with the table as it
  // was.
  TFilterParseResult parsed = TRecordFilter::TryParse(text, dataSet.FieldDefs());
  if (!parsed.Ok())
    throw ERecordFilterError("Filter on " + dataSet.Name() + " refused: " + parsed.Message, parsed.Position);

  // A table of load type all data is loaded first, so its filter runs in memory.
  if (dataSet.FLoadType == dltAllData && !dataSet.FIsLoaded) {
    if (dataSet.FieldCount() == 0) dataSet.CreateDataSet();
    LoadAll(dataSet);
  }

  if (dataSet.FIsLoaded) {
    // A blank text switches filtering off.
    const bool on = !TrimView(text).empty();
    if (!on) dataSet.SetFiltered(false);
    dataSet.SetFilter(text);
    dataSet.SetFiltered(on);
  } else {
    // The server sends exactly the matching rows; an in-memory filter left from an earlier
    // full load would hide some of them.
    if (dataSet.FieldCount() == 0) dataSet.CreateDataSet();
    dataSet.SetFiltered(false);
    // The SQL condition comes from the parsed expression and follows the table's case-insensitive
    // option.
    const bool caseInsensitive = (dataSet.FilterOptions() & foCaseInsensitive) != 0;
    LoadDataSet(FContext.DataBase, dataSet, parsed.Filter->ToSql(caseInsensitive), "*");
  }
  // In both paths the cursor ends on the first row.
  dataSet.First();
}

void TCodeDbData::FilterByFieldValues(TDataSetBase& dataSet, const std::vector<std::string>& fieldNames,
                                      const std::vector<std::string>& values) {
  // The built text goes through Filter, so it is parsed and checked like any other filter text.
  Filter(dataSet, TTavikDataSetHelper::FieldValuesFilterText(fieldNames, values));
}

void TCodeDbData::LockState(TDataSetBase& dataSet) {
  // Only one saved state per name: a second lock without a release raises.
  if (FDataSetStates.count(dataSet.Name()) != 0) throw ECodeDbDataError("State is not nil");
  FDataSetStates.emplace(dataSet.Name(), TTavikDataSetHelper::GetState(dataSet));
}

void TCodeDbData::ReleaseState(TDataSetBase& dataSet) {
  auto it = FDataSetStates.find(dataSet.Name());
  if (it == FDataSetStates.end()) throw ECodeDbDataError("State not found");
  // The entry is moved out and erased before it is applied, so it is gone even if SetState throws.
  TTavikDataSetState state = std::move(it->second);
  FDataSetStates.erase(it);
  TTavikDataSetHelper::SetState(dataSet, state);
  // Rows that an on-request filter fetched are dropped here.
  if (dataSet.Active() && !dataSet.FIsLoaded) dataSet.EmptyDataSet();
}

void TCodeDbData::DisableControls() {
  if (FIsDisabled) return;
  FIsDisabled = true;
  for (const std::string& name : FDataSetNames) LockState(*FDataSetList.at(name).DataSet);
}

void TCodeDbData::EnableControls() {
  if (!FIsDisabled) return;
  FIsDisabled = false;
  // Only names with a saved state are released, so a table already released on its own does not
  // raise "State not found".
  for (const std::string& name : FDataSetNames)
    if (FDataSetStates.count(name) != 0) ReleaseState(*FDataSetList.at(name).DataSet);
}

void TCodeDbData::Clear() {
  for (const std::string& name : FDataSetNames) {
    TDataSetBase& ds = *FDataSetList.at(name).DataSet;
    // Only active tables can be emptied, but every table loses its loaded mark so that later loads
    // read it again.
    if (ds.Active()) ds.EmptyDataSet();
    ds.FIsLoaded = false;  // a closed table holds no rows either
  }
  FIsCompletedImport = false;
}

}  // namespace vintrel
