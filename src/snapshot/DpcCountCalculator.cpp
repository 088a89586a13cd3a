/*
 * Builds and runs, for each of the four type tables, an UPDATE that sets dependency_count from the
 * dpc table, and reports progress. GetSQL fills a table name and its one-letter code into a fixed
 * template. Execute appends an optional name filter and runs class, enum, interface and trait in
 * that order. It stops at the first failing statement or when OnProgress sets stop.
 */
#include "snapshot/DpcCountCalculator.h"
#include "util/tavik_functions.h"

#include <cctype>

#include "snapshot/CodeDbData.h"
#include "db/DataBase.h"

namespace vintrel {

std::string TDpcCountCalculator::GetSQL(const std::string& itemName) {
  std::string sql =
      // The other types a type depends on, each once, however many records name it.
      "update [item_name] c set dependency_count = (select count(distinct d.dpc_object_namespace, "
      "d.dpc_object_name) from dpc d where d.object_type = '[item_code]' and d.object_namespace = c.namespace and "
      "d.object_name = c.name and not (d.dpc_object_namespace = c.namespace and d.dpc_object_name = c.name))";
  // "enum" gives the code "E"; an empty name gives an empty code.
  const std::string code = itemName.empty() ? std::string() : std::string(1, tavik_upper_char(itemName.front()));
  sql = tavik_replace_all(std::move(sql), "[item_name]", itemName);
  sql = tavik_replace_all(std::move(sql), "[item_code]", code);
  return sql;
}

std::string TDpcCountCalculator::Execute(TCodeDbData& codeDbData, const std::set<std::string>* names) {
  FStop = false;
  if (OnStart) OnStart(4);
  // OnStart(4) is raised before this check, so an empty set announces four steps but runs none.
  if (names != nullptr && names->empty()) return {};
  std::string only;
  // For the set {"A","B"} (iterated in sorted order), `only` becomes " WHERE c.name IN (" +
  // TextLiteral("A") + "," + TextLiteral("B") + ")", and the same filter is added to all four
  // statements.
  if (names != nullptr)
    for (const std::string& name : *names)
      only += (only.empty() ? " WHERE c.name IN (" : ",") + TDataBase::TextLiteral(name);
  if (!only.empty()) only += ")";
  static const char* const kItems[] = {"class", "enum", "interface", "trait"};
  int index = 0;
  for (const char* item : kItems) {
    TDataBase& db = codeDbData.Context().DataBase;
    if (!db.ExecSql(GetSQL(item) + only)) return db.LastError();
    ++index;
    if (OnProgress) OnProgress(index, FStop);
    if (FStop) break;
  }
  return {};
}

}  // namespace vintrel
