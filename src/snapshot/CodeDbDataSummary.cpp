// Set-based steps of the registry over a stored snapshot: the vendor marks after the project's
// vendor directories changed, and the summary table of row counts.

#include "snapshot/CodeDbData.h"
#include "db/DataBase.h"
#include "snapshot/SnapshotRules.h"
#include "snapshot/VendorDirs.h"

namespace vintrel {

// A function-local static, so the list is built once and the returned reference stays valid for
// the rest of the program; the names are kept in alphabetical order.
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

// Escapes LIKE's wildcards % and _ and the backslash escape character, then appends % so the
// pattern matches every value that starts with the directory. For example, "lib_x" becomes
// "lib\_x%", which matches "lib_x/a.php" but not "libAx/a.php".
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
  // FOpen is true only if START TRANSACTION succeeded. While it stays true the destructor rolls
  // back, so any early return from a caller undoes every statement run since the start.
  explicit TTransaction(TDataBase& db) : FDb(db) { FOpen = FDb.ExecSql("START TRANSACTION"); }
  ~TTransaction() {
    if (FOpen) FDb.ExecSql("ROLLBACK");
  }
  TTransaction(const TTransaction&) = delete;
  TTransaction& operator=(const TTransaction&) = delete;
  /// The message of a failure to begin, empty when the transaction is open.
  std::string BeginError() const { return FOpen ? std::string() : FDb.LastError(); }
  // FOpen is cleared before COMMIT so that a failed commit is not followed by a ROLLBACK from the
  // destructor; the returned error text is empty on success.
  std::string Commit() {
    FOpen = false;
    return FDb.ExecSql("COMMIT") ? std::string() : FDb.LastError();
  }

 private:
  TDataBase& FDb;
  bool FOpen = false;
};

}  // namespace

// Has no HasValidDatabase check, unlike the two update methods below. A failing write returns its
// message, and the transaction's destructor rolls the marks back.
std::string TCodeDbData::UpdateFieldIsVendor(const std::string& vendorDirs) {
  TTransaction transaction(FContext.DataBase);
  if (std::string e = transaction.BeginError(); !e.empty()) return e;
  if (std::string e = WriteFieldIsVendor(vendorDirs); !e.empty()) return e;
  return transaction.Commit();
}

// Returns an empty string, as success does, when there is no valid database, and HasValidDatabase
// may have created the database by then. Marks and summary share one transaction, so the summary
// counts the new marks, and a failure in either undoes both.
std::string TCodeDbData::UpdateVendorMarksAndSummary(const std::string& vendorDirs) {
  if (!HasValidDatabase()) return {};
  TTransaction transaction(FContext.DataBase);
  if (std::string e = transaction.BeginError(); !e.empty()) return e;
  if (std::string e = WriteFieldIsVendor(vendorDirs); !e.empty()) return e;
  if (std::string e = WriteSummaryData(); !e.empty()) return e;
  return transaction.Commit();
}

std::string TCodeDbData::WriteFieldIsVendor(const std::string& vendorDirs) {
  // The marks a fresh snapshot gives under these directories: the snapshot's own rules.
  try {
    // The rule is switched on only for a non-empty directory list. Only EDataBaseError becomes
    // error text; any other exception propagates, and the caller's transaction rolls back.
    snapshot_rules::WriteVendorMarks(FContext.DataBase, *this,
                                     snapshot_rules::TVendorRule(vendorDirs, !vendorDirs.empty()));
  } catch (const EDataBaseError& e) {
    return e.what();
  }
  return {};
}

std::string TCodeDbData::WriteSummaryData() {
  try {
    snapshot_rules::WriteSummary(FContext.DataBase, *this, nullptr);
  } catch (const EDataBaseError& e) {
    return e.what();
  }
  return {};
}

// rows is cleared first, so a failed query leaves it empty. Rows keep the order of the summary's
// id column.
std::string TCodeDbData::ReadSummaryData(std::vector<TSummaryRow>& rows) {
  rows.clear();
  std::vector<TQueryRow> stored;
  try {
    stored = FContext.DataBase.QueryRows("SELECT name, p_value, v_value, t_value FROM summary ORDER BY id");
  } catch (const EDataBaseError& e) {
    return e.what();
  }
  for (const TQueryRow& row : stored) {
    // A NULL count reads as "0". The name column is taken as it is stored.
    auto value = [&](std::size_t i) { return row.IsNull[i] ? std::string("0") : row.Values[i]; };
    rows.push_back({row.Values[0], value(1), value(2), value(3)});
  }
  return {};
}

// Same pattern as UpdateVendorMarksAndSummary without the vendor marks: no valid database gives an
// empty string, and a failed write is rolled back.
std::string TCodeDbData::UpdateSummaryData() {
  if (!HasValidDatabase()) return {};
  TTransaction transaction(FContext.DataBase);
  if (std::string e = transaction.BeginError(); !e.empty()) return e;
  if (std::string e = WriteSummaryData(); !e.empty()) return e;
  return transaction.Commit();
}

}  // namespace vintrel
