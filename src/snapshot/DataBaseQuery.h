#pragma once
// A query whose result keeps its column names, for the command line's `vintrel query`.
#include <string>
#include <vector>

#include "snapshot/DataBase.h"

namespace vintrel {

/// The rows of a query with the names of their columns (as the server labels them).
struct TQueryResult {
  std::vector<std::string> Columns;
  std::vector<TQueryRow> Rows;
};

/// Runs one statement on a connection of its own made from `Config` (the settings of the
/// application's `TDataBase`: socket or TCP host, account, database) and returns its result
/// set; a statement without one gives no columns and no rows. The statement text is sent as
/// it is: it is the caller's own SQL. Raises EDataBaseError with the server's message when the
/// connection, the database or the statement fails.
///
/// `TDataBase::QueryRows` keeps no column names; this runs beside it until it does.
TQueryResult QueryWithColumns(const TDataBaseConfig& Config, const std::string& Sql);

}  // namespace vintrel
