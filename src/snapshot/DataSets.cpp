/*
 * Defines the in-memory record tables of a snapshot, one class per table, each named "DataSet"
 * plus a label. Each class takes its columns from a static field list and creates its table in the
 * constructor. GetTableName turns a data set's name into a table name, and LoadDataSet fills a set
 * through TDataBase::LoadTable and records whether that worked.
 */
#include "snapshot/DataSets.h"

#include "db/DataBase.h"
#include "util/tavik_functions.h"

#include <cctype>

namespace vintrel {

namespace {
constexpr std::string_view kDataSetPrefix = "DataSet";
}  // namespace

// The first seven characters are dropped without checking that they spell the prefix; a name no
// longer than the prefix gives an empty string. For example, "DataSetNameSpaceUsage" gives the
// label "NameSpaceUsage", and that gives "name_space_usage".
std::string GetTableName(std::string_view dataSetName) {
  if (dataSetName.size() <= kDataSetPrefix.size()) return {};
  const std::string_view label = dataSetName.substr(kDataSetPrefix.size());
  std::string out;
  out.reserve(label.size() + 8);
  for (std::size_t i = 0; i < label.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(label[i]);
    // An underscore goes before every character after the first whose byte is below 'a': capitals,
    // digits and '_' itself. Lowercase letters and bytes of 128 and above get none, and skipping i
    // == 0 keeps a leading capital from producing a leading underscore.
    if (i > 0 && c < static_cast<unsigned char>('a')) out += '_';
    out += tavik_lower_char(static_cast<char>(c));
  }
  return out;
}

TDataSetBase::TDataSetBase(std::string name) : TRecordTable(std::move(name)) {}

// Strips the same prefix as GetTableName but keeps the case, so "DataSetDir" gives "Dir".
std::string TDataSetBase::Label() const {
  if (Name().size() <= kDataSetPrefix.size()) return {};
  return Name().substr(kDataSetPrefix.size());
}

// Columns are added in the order of the list; a size of 0 goes with types that take no length.
void AddFieldSpecs(TFieldDefs& defs, TFieldSpecList specs) {
  for (const TFieldSpec& spec : specs) defs.Add(spec.Name, spec.DataType, spec.Size);
}

// The field definitions must all be in place before CreateDataSet, which makes the table with
// exactly these columns.
TDataSetWithFields::TDataSetWithFields(std::string name, TFieldSpecList specs) : TDataSetBase(std::move(name)) {
  AddFieldSpecs(FieldDefs(), specs);
  CreateDataSet();
}

// By GetTableName, these names give "dir", "file", "file_content", "dpc", "project", "summary",
// "name_space", "name_space_usage" and "node".
TDataSetDir::TDataSetDir() : TDataSetWithFields("DataSetDir", DirFields()) {}
TDataSetFile::TDataSetFile() : TDataSetWithFields("DataSetFile", FileFields()) {}
TDataSetFileContent::TDataSetFileContent() : TDataSetWithFields("DataSetFileContent", FileContentFields()) {}
TDataSetDpc::TDataSetDpc() : TDataSetWithFields("DataSetDpc", DpcFields()) {}
TDataSetProject::TDataSetProject() : TDataSetWithFields("DataSetProject", ProjectFields()) {}
TDataSetSummary::TDataSetSummary() : TDataSetWithFields("DataSetSummary", SummaryFields()) {}
TDataSetNameSpace::TDataSetNameSpace() : TDataSetWithFields("DataSetNameSpace", NameSpaceFields()) {}
TDataSetNameSpaceUsage::TDataSetNameSpaceUsage()
    : TDataSetWithFields("DataSetNameSpaceUsage", NameSpaceUsageFields()) {}
TDataSetNode::TDataSetNode() : TDataSetWithFields("DataSetNode", NodeFields()) {}

// --- column lists ----------------------------------------------------------------------

TFieldSpecList DirFields() {
  // The array has static storage duration, so the list returned from it outlives the call.
  static constexpr TFieldSpec kFields[] = {
      {"id", ftAutoInc, 0},
      {"name", ftString, 255},
      {"name_case", ftString, 1},
      {"name_word_count", ftInteger, 0},
      {"level", ftInteger, 0},
      {"is_vendor", ftBoolean, 0},
      {"size", ftInteger, 0},
      {"line_count", ftInteger, 0},
      {"file_count", ftInteger, 0},
      {"namespace_count", ftInteger, 0},
      {"function_count", ftInteger, 0},
      {"method_count", ftInteger, 0},
      {"class_count", ftInteger, 0},
      {"enum_count", ftInteger, 0},
      {"interface_count", ftInteger, 0},
      {"trait_count", ftInteger, 0},
      {"total_token_count", ftInteger, 0},
  };
  return kFields;
}

TFieldSpecList FileFields() {
  static constexpr TFieldSpec kFields[] = {
      {"id", ftAutoInc, 0},
      {"name", ftString, 255},
      {"name_case", ftString, 1},
      {"name_word_count", ftInteger, 0},
      {"md5", ftString, 255},
      {"level", ftInteger, 0},
      {"is_vendor", ftBoolean, 0},
      {"line_count", ftInteger, 0},
      {"size", ftInteger, 0},
      {"namespace", ftString, 255},
      {"has_declare_strict_types", ftBoolean, 0},
      {"dir_name", ftString, 255},
      {"file_id", ftInteger, 0},
      {"has_error", ftBoolean, 0},
      {"error_msg", ftString, 255},
      {"error_line_nr", ftInteger, 0},
      {"error_char_nr", ftInteger, 0},
      {"space_count", ftInteger, 0},
      {"function_count", ftInteger, 0},
      {"method_count", ftInteger, 0},
      {"class_count", ftInteger, 0},
      {"enum_count", ftInteger, 0},
      {"interface_count", ftInteger, 0},
      {"trait_count", ftInteger, 0},
      {"type_count", ftInteger, 0},
      {"total_token_count", ftInteger, 0},
      {"logic_token_count", ftInteger, 0},
      {"structure_logic_factor", ftFloat, 0},
      {"control_flow_statement_condition_count", ftInteger, 0},
      {"token_surface", ftInteger, 0},
      {"elapsed_milliseconds", ftInteger, 0},
      {"has_short_open_tag", ftBoolean, 0},
      {"has_close_tag", ftBoolean, 0},
      {"close_tag_line_nr", ftInteger, 0},
      {"close_tag_char_nr", ftInteger, 0},
  };
  return kFields;
}

TFieldSpecList FileContentFields() {
  // content is ftMemo, a text column with no length limit, unlike the 255-character ftString
  // columns.
  static constexpr TFieldSpec kFields[] = {
      {"file_id", ftInteger, 0},
      {"content", ftMemo, 0},
  };
  return kFields;
}

TFieldSpecList DpcFields() {
  // id is a plain ftInteger here, not ftAutoInc as in the dir and file lists, so each row keeps
  // the id it is given.
  static constexpr TFieldSpec kFields[] = {
      {"id", ftInteger, 0},
      {"object_type", ftString, 1},
      {"object_namespace", ftString, 255},
      {"object_name", ftString, 255},
      {"dpc_object_type", ftString, 1},
      {"dpc_object_namespace", ftString, 255},
      {"dpc_object_name", ftString, 255},
      {"dpc_type", ftString, 1},
      {"dpc_file_id", ftInteger, 0},
      {"file_id", ftInteger, 0},
      {"line_nr", ftInteger, 0},
      {"char_nr", ftInteger, 0},
  };
  return kFields;
}

TFieldSpecList ProjectFields() {
  // The start and end times are held as strings of at most 20 characters, not as a date type.
  static constexpr TFieldSpec kFields[] = {
      {"version", ftString, 20},         {"project_id", ftString, 255},   {"dir", ftString, 255},
      {"start_date_time", ftString, 20}, {"end_date_time", ftString, 20}, {"is_completed", ftBoolean, 0},
  };
  return kFields;
}

TFieldSpecList SummaryFields() {
  static constexpr TFieldSpec kFields[] = {
      {"name", ftString, 20},    {"t_value", ftInteger, 0},  {"p_value", ftInteger, 0},
      {"v_value", ftInteger, 0}, {"s_value", ftString, 255},
  };
  return kFields;
}

TFieldSpecList NameSpaceFields() {
  static constexpr TFieldSpec kFields[] = {
      {"id", ftAutoInc, 0},          {"name", ftString, 255},
      {"is_vendor", ftBoolean, 0},   {"line_count", ftInteger, 0},
      {"file_count", ftInteger, 0},  {"class_count", ftInteger, 0},
      {"enum_count", ftInteger, 0},  {"interface_count", ftInteger, 0},
      {"trait_count", ftInteger, 0}, {"segment_count", ftInteger, 0},
  };
  return kFields;
}

TFieldSpecList NameSpaceUsageFields() {
  static constexpr TFieldSpec kFields[] = {
      {"name", ftString, 255},   {"is_vendor", ftBoolean, 0}, {"namespace_nr", ftInteger, 0},
      {"file_id", ftInteger, 0}, {"line_nr", ftInteger, 0},   {"char_nr", ftInteger, 0},
  };
  return kFields;
}

TFieldSpecList NodeFields() {
  // __parent_ids holds the comma list that TDataSetNode::SetParentIds writes: ancestors nearest
  // first, ending in "0" (e.g. "7,3,0"). HideChilds searches that list, and ShowChilds and
  // HideChilds set is_visible and has_visible_childs.
  static constexpr TFieldSpec kFields[] = {
      {"id", ftInteger, 0},
      {"parent_id", ftInteger, 0},
      {"__parent_ids", ftString, 255},
      {"__rulename", ftString, 25},
      {"sequence", ftInteger, 0},
      {"level", ftInteger, 0},
      {"node_type", ftString, 14},
      {"name", ftString, 255},
      {"is_required", ftBoolean, 0},
      {"__accept_all", ftBoolean, 0},
      {"description", ftString, 255},
      {"dir_name", ftString, 255},
      {"file_def_id", ftInteger, 0},
      {"is_validated", ftBoolean, 0},
      {"is_valid", ftBoolean, 0},
      {"is_visible", ftBoolean, 0},
      {"has_visible_childs", ftBoolean, 0},
      {"line_nr", ftInteger, 0},
      {"char_nr", ftInteger, 0},
      {"file_id", ftInteger, 0},
      {"code_file_id", ftInteger, 0},
      {"access", ftString, 10},
      {"is_abstract", ftBoolean, 0},
      {"is_final", ftBoolean, 0},
      {"is_magic", ftBoolean, 0},
      {"is_readonly", ftBoolean, 0},
      {"is_static", ftBoolean, 0},
      {"is_unit", ftBoolean, 0},
  };
  return kFields;
}

// The flag ends true only when LoadTable returns true. If LoadTable throws, the assignment on the
// next line has already made it false, so it never keeps a true from an earlier load.
void LoadDataSet(TDataBase& db, TDataSetBase& dataSet, const std::string& condition, const std::string& fieldList) {
  dataSet.FIsLoaded = false;  // also when the load fails half-way
  dataSet.FIsLoaded = db.LoadTable(dataSet, dataSet.TableName(), condition, fieldList);
}

}  // namespace vintrel
