// Set-based steps of the registry over a stored snapshot: the vendor marks after the project's
// vendor directories changed, and the summary table of row counts.
#include <algorithm>

#include "snapshot/CodeDbData.h"
#include "snapshot/DataBase.h"
#include "snapshot/VendorDirs.h"
#include "util/tavik_functions.h"

namespace vintrel {

namespace {

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

/// The vendor directories of the project text, each starting with "/", "\" turned into "/"
/// (as the import compares them), blank lines left out: an empty line would otherwise become
/// "/" and mark the whole project as vendor code.
std::vector<std::string> VendorDirLines(const std::string& vendorDirs) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= vendorDirs.size()) {
    std::size_t end = vendorDirs.find('\n', start);
    if (end == std::string::npos) end = vendorDirs.size();
    std::string line = vendorDirs.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    start = end + 1;
    if (std::all_of(line.begin(), line.end(), IsBlank)) continue;
    lines.push_back(NormalVendorDir(line));
  }
  return lines;
}

}  // namespace

const std::vector<std::string>& TCodeDbData::SummaryTableNames() {
  static const std::vector<std::string> names = {"argument",
                                                 "class",
                                                 "comment",
                                                 "const",
                                                 "dir",
                                                 "enum",
                                                 "error_handling",
                                                 "file",
                                                 "function",
                                                 "function_call",
                                                 "if_condition",
                                                 "interface",
                                                 "loop_condition",
                                                 "method",
                                                 "method_call",
                                                 "name_space",
                                                 "node",
                                                 "object_create",
                                                 "property",
                                                 "return_statement",
                                                 "string",
                                                 "trait",
                                                 "var"};
  return names;
}

std::string TCodeDbData::GetVendorLikePattern(std::string_view vendorDir) {
  std::string pattern;
  pattern.reserve(vendorDir.size() + 2);
  for (char c : vendorDir) {
    if (c == '%' || c == '_' || c == '\\') pattern += '\\';
    pattern += c;
  }
  pattern += '%';
  return pattern;
}

namespace {

/// Runs statements inside one transaction: the first failure rolls back what ran before it.
class TTransaction {
 public:
  explicit TTransaction(TDataBase& db) : FDb(db) { FOpen = FDb.ExecSql("START TRANSACTION"); }
  ~TTransaction() {
    if (FOpen) FDb.ExecSql("ROLLBACK");
  }
  TTransaction(const TTransaction&) = delete;
  TTransaction& operator=(const TTransaction&) = delete;
  /// The message of a failure to begin, empty when the transaction is open.
  std::string BeginError() const { return FOpen ? std::string() : FDb.LastError(); }
  std::string Commit() {
    FOpen = false;
    return FDb.ExecSql("COMMIT") ? std::string() : FDb.LastError();
  }

 private:
  TDataBase& FDb;
  bool FOpen = false;
};

}  // namespace

std::string TCodeDbData::UpdateFieldIsVendor(const std::string& vendorDirs) {
  TTransaction transaction(FContext.DataBase);
  if (std::string e = transaction.BeginError(); !e.empty()) return e;
  if (std::string e = WriteFieldIsVendor(vendorDirs); !e.empty()) return e;
  return transaction.Commit();
}

std::string TCodeDbData::UpdateVendorMarksAndSummary(const std::string& vendorDirs) {
  if (!HasValidDatabase()) return {};
  TTransaction transaction(FContext.DataBase);
  if (std::string e = transaction.BeginError(); !e.empty()) return e;
  if (std::string e = WriteFieldIsVendor(vendorDirs); !e.empty()) return e;
  if (std::string e = WriteSummaryData(); !e.empty()) return e;
  return transaction.Commit();
}

std::string TCodeDbData::WriteFieldIsVendor(const std::string& vendorDirs) {
  TDataBase& db = FContext.DataBase;
  const std::vector<std::string> lines = VendorDirLines(vendorDirs);
  // The statements are the program's own; only the directories come from the project, and
  // they travel as bound values ("\" is LIKE's escape character). A name is vendor code when
  // it is a vendor directory itself or lies below one: "/vendor" does not take "/vendorX".
  auto markByName = [&](const std::string& table) -> bool {
    if (!db.ExecSql("UPDATE " + table + " SET is_vendor=\"0\"")) return false;
    for (const std::string& line : lines)
      if (line == "/" ? !db.ExecSql("UPDATE " + table + " SET is_vendor=\"1\"")
                      : !db.ExecSqlWithValues(
                            "UPDATE " + table + " SET is_vendor=\"1\" WHERE name = ? OR name LIKE ?",
                            {TDataBase::TextParam(line), TDataBase::TextParam(GetVendorLikePattern(line + "/"))}))
        return false;
    return true;
  };
  if (!markByName("file")) return db.LastError();
  for (const std::string& name : FDataSetNames) {
    const std::string table = GetTableName(name);
    if (table == "file") continue;
    const TFieldDefs& defs = GetFieldDefs(name);
    if (defs.IndexOf("is_vendor") < 0) continue;
    if (table == "dir") {
      // Directories carry their relative name like files: marked the way the import marks them.
      if (!markByName(table)) return db.LastError();
      continue;
    }
    if (!db.ExecSql("UPDATE " + table + " SET is_vendor=\"0\"")) return db.LastError();
    // Rows without a file of their own take the mark the import gives them: that of the file
    // they were first written for.
    const char* derived = nullptr;
    if (table == "var") {
      // A variable is written with its first use (the variables of a run are told apart by
      // their exact names).
      derived =
          "UPDATE var v SET v.is_vendor = COALESCE((SELECT f.is_vendor FROM var_usage u JOIN file "
          "f ON f.id = u.file_id WHERE u.name = BINARY v.name ORDER BY u.id LIMIT 1), \"0\")";
    } else if (table == "name_space") {
      // A namespace is vendor code when only vendor files declare it (as the import marks it).
      derived =
          "UPDATE name_space n SET n.is_vendor = COALESCE((SELECT MIN(f.is_vendor) FROM file f WHERE "
          "f.namespace = BINARY n.name), \"0\")";
    } else if (table == "interface_implement") {
      // The file of the type that implements the interface.
      derived =
          "UPDATE interface_implement i SET i.is_vendor = COALESCE((SELECT f.is_vendor FROM file f "
          "WHERE f.id = CASE WHEN i.class_id > 0 THEN (SELECT c.file_id FROM class c WHERE c.id = "
          "i.class_id) WHEN i.enum_id > 0 THEN (SELECT e.file_id FROM enum e WHERE e.id = "
          "i.enum_id) ELSE (SELECT t.file_id FROM trait t WHERE t.id = i.trait_id) END), \"0\")";
    }
    if (derived != nullptr && !db.ExecSql(derived)) return db.LastError();
    if (defs.IndexOf("file_id") >= 0 &&
        !db.ExecSql("UPDATE " + table +
                    " c LEFT JOIN file f ON c.file_id = f.id SET c.is_vendor=\"1\" WHERE "
                    "f.is_vendor=\"1\""))
      return db.LastError();
  }
  return {};
}

std::string TCodeDbData::WriteSummaryData() {
  TDataBase& db = FContext.DataBase;
  if (!db.ExecSql("DELETE FROM summary")) return db.LastError();
  const std::vector<std::string>& counted = SummaryTableNames();
  for (const std::string& name : FDataSetNames) {
    const std::string table = GetTableName(name);
    if (std::find(counted.begin(), counted.end(), table) == counted.end()) continue;
    // `node` is named among them but has no vendor mark: no row for it.
    if (GetFieldDefs(name).IndexOf("is_vendor") < 0) continue;
    // One pass over the table gives all three counts.
    std::string sql =
        "INSERT INTO summary (name, t_value, p_value, v_value) SELECT \"[table_label]\", COUNT(*), "
        "COALESCE(SUM(is_vendor=\"0\"), 0), COALESCE(SUM(is_vendor=\"1\"), 0) FROM [table_name]";
    sql = tavik_replace_all(std::move(sql), "[table_label]", name.substr(7));
    sql = tavik_replace_all(std::move(sql), "[table_name]", table);
    if (!db.ExecSql(sql)) return db.LastError();
  }
  return {};
}

std::string TCodeDbData::ReadSummaryData(std::vector<TSummaryRow>& rows) {
  rows.clear();
  std::vector<TQueryRow> stored;
  try {
    stored = FContext.DataBase.QueryRows("SELECT name, p_value, v_value, t_value FROM summary ORDER BY id");
  } catch (const EDataBaseError& e) {
    return e.what();
  }
  for (const TQueryRow& row : stored) {
    auto value = [&](std::size_t i) { return row.IsNull[i] ? std::string("0") : row.Values[i]; };
    rows.push_back({row.Values[0], value(1), value(2), value(3)});
  }
  return {};
}

std::string TCodeDbData::UpdateSummaryData() {
  if (!HasValidDatabase()) return {};
  TTransaction transaction(FContext.DataBase);
  if (std::string e = transaction.BeginError(); !e.empty()) return e;
  if (std::string e = WriteSummaryData(); !e.empty()) return e;
  return transaction.Commit();
}

}  // namespace vintrel
