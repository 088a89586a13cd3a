#pragma once
// A query whose result keeps its column names, for the command line's `vintrel query`.
#include <functional>
#include <string>
#include <vector>

#include "db/DataBase.h"

namespace vintrel {

/// Receives one row of a query result with the names of the result's columns.
using TQueryRowHandler = std::function<void(const std::vector<std::string>& columns, const TQueryRow& row)>;

/// Runs one statement on a connection of its own made from `config` (the settings of the
/// application's `TDataBase`: socket or TCP host, account, database) and hands every row of
/// its result set to `onRow` as it arrives from the server, so that no result is held in
/// memory as a whole. Returns the column names (as the server labels them); a statement
/// without a result set gives none and no rows. The statement text is sent as it is: it is
/// the caller's own SQL. Raises EDataBaseError with the server's message when the connection,
/// the database or the statement fails, also after some rows were handed over.
///
/// `TDataBase::QueryRows` keeps no column names; this runs beside it until it does.
std::vector<std::string> QueryWithColumns(const TDataBaseConfig& config, const std::string& sql,
                                          const TQueryRowHandler& onRow);

}  // namespace vintrel
