/*
 * Turns the registry's field definitions into MySQL-dialect table statements and runs them on the
 * server. CreateStatement builds one CREATE TABLE from ColumnType's mapping. Execute drops and
 * recreates each registered table in registration order and stops at the first failure.
 * AddNameIndexes later adds the `name` keys that a deferred Execute left out, merged with any
 * extra index clauses into one ALTER TABLE per table.
 */
#include "snapshot/CodeDataToSQL.h"
#include "util/tavik_functions.h"

#include <cctype>

#include "snapshot/CodeDbData.h"
#include "db/DataBase.h"
#include "util/RecordFilter.h"
#include "util/TextEscape.h"

namespace vintrel {

namespace {

constexpr const char* kLineBreak = "\r\n";

// Maps a field's data type to its column type; strings take the field's Size, so Size 255 gives
// varchar(255).
std::string ColumnType(const TFieldDef& def) {
  switch (def.DataType) {
    case ftString:
      return "varchar(" + std::to_string(def.Size) + ")";
    case ftMemo:
      return "longtext";
    case ftBoolean:
      return "char(1)";
    case ftFloat:
      return "float(11,2)";
    case ftInteger:
      return "int(11)";
    case ftAutoInc:
      return "";  // always the `id` column, written by the head
    default:
      return " not found!";
  }
}

}  // namespace

bool TCodeDataToSQL::HasNameField(const std::string& dataSetName, const TCodeDbData& codeDbData) {
  for (const TFieldDef& def : codeDbData.GetFieldDefs(dataSetName))
    if (def.Name == "name") return true;
  return false;
}

std::string TCodeDataToSQL::GetSQL(const std::string& dataSetName, const TCodeDbData& codeDbData) {
  return CreateStatement(dataSetName, codeDbData, true);
}

std::string TCodeDataToSQL::CreateStatement(const std::string& dataSetName, const TCodeDbData& codeDbData,
                                            bool withNameIndex) {
  const TFieldDefs& defs = codeDbData.GetFieldDefs(dataSetName);
  // The table name is lower-cased and quoted, and every table gets the same unsigned
  // auto-increment `id` head, whatever its definitions hold.
  std::string sql = "CREATE TABLE " + QuoteSqlIdentifier(tavik_lower(codeDbData.GetTableName(dataSetName))) + " (";
  sql += kLineBreak;
  sql += "`id` int(11) unsigned NOT NULL auto_increment,";
  bool hasName = false;
  for (const TFieldDef& def : defs) {
    if (def.Name == "name") hasName = true;
    // The head already wrote `id`, and a second column of that name would make the statement fail.
    if (def.Name == "id") continue;
    sql += kLineBreak;
    sql += QuoteSqlIdentifier(def.Name) + " " + ColumnType(def) + ",";
  }
  sql += kLineBreak;
  sql += "PRIMARY KEY (`id`)";
  // PRIMARY KEY is written without a trailing comma, so the KEY clause brings its own.
  if (hasName && withNameIndex) {
    sql += kLineBreak;
    sql += ", KEY `name` (`name`)";
  }
  sql += kLineBreak;  // the empty line
  sql += kLineBreak;
  sql += ")";
  sql += kLineBreak;
  sql += kLineBreak;
  return sql;
}

std::string TCodeDataToSQL::Execute(const TCodeDbData& codeDbData, bool deferNameIndexes) {
  for (const std::string& name : codeDbData.DataSetNames()) {
    // Drop comes before create so a rerun replaces existing tables; because of the short-circuit,
    // a failed DROP skips the CREATE, and the loop returns that error without touching later
    // tables.
    if (!FDataBase.ExecSql("DROP TABLE IF EXISTS " + QuoteSqlIdentifier(codeDbData.GetTableName(name))) ||
        !FDataBase.ExecSql(CreateStatement(name, codeDbData, !deferNameIndexes)))
      return FDataBase.LastError();
  }
  return {};
}

std::string TCodeDataToSQL::AddNameIndexes(const TCodeDbData& codeDbData,
                                           const std::map<std::string, std::string>& moreIndexes,
                                           const std::function<bool()>& stop) {
  std::vector<std::string> statements;
  for (const std::string& name : codeDbData.DataSetNames()) {
    const std::string table = tavik_lower(codeDbData.GetTableName(name));
    // With a `name` field and an extra entry "ADD INDEX x (y)", this gives " ADD KEY `name`
    // (`name`), ADD INDEX x (y)". With only the extra entry, the clause starts with a space.
    std::string clauses = HasNameField(name, codeDbData) ? " ADD KEY `name` (`name`)" : "";
    // moreIndexes is looked up by the lower-cased table name.
    if (const auto more = moreIndexes.find(table); more != moreIndexes.end())
      clauses += (clauses.empty() ? " " : ", ") + more->second;
    if (!clauses.empty()) statements.push_back("ALTER TABLE " + QuoteSqlIdentifier(table) + clauses);
  }
  // Statements are collected first and then run together with the stop callback; only the failing
  // statement's message is returned.
  if (!FDataBase.ExecSqlShared(statements, stop)) return FDataBase.LastError();
  return {};
}

}  // namespace vintrel
