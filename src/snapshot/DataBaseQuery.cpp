/*
 * Each call opens a MySQL connection of its own from the given settings, runs one statement and
 * copies the whole result set into a TQueryResult, with column names and a null flag per cell. The
 * connection and the result are held by unique_ptr deleters, so both are closed or freed on every
 * return and on every throw. Nothing is kept between calls.
 */
#include "snapshot/DataBaseQuery.h"

#include <mysql.h>

#include <memory>

namespace vintrel {

namespace {

constexpr unsigned kConnectTimeoutSeconds = 10;

struct TCloseConnection {
  void operator()(MYSQL* Connection) const { mysql_close(Connection); }
};
struct TFreeResult {
  void operator()(MYSQL_RES* Result) const { mysql_free_result(Result); }
};

// Uses the server's text when there is one, else the numeric code, so the raised EDataBaseError
// never carries an empty message.
[[noreturn]] void RaiseFrom(MYSQL* Connection) {
  std::string message = mysql_error(Connection);
  if (message.empty()) message = "MySQL error " + std::to_string(mysql_errno(Connection));
  throw EDataBaseError(message);
}

}  // namespace

TQueryResult QueryWithColumns(const TDataBaseConfig& Config, const std::string& Sql) {
  std::unique_ptr<MYSQL, TCloseConnection> connection(mysql_init(nullptr));
  if (!connection) throw EDataBaseError("Out of memory for a MySQL connection");
  MYSQL* m = connection.get();
  unsigned timeout = kConnectTimeoutSeconds;
  mysql_optionsv(m, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
  mysql_optionsv(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
  // The same way to the server as the application's connection: the socket without a host,
  // TCP with one; no option files.
  const bool useSocket = Config.Host.empty();
  unsigned protocol = useSocket ? MYSQL_PROTOCOL_SOCKET : MYSQL_PROTOCOL_TCP;
  mysql_optionsv(m, MYSQL_OPT_PROTOCOL, &protocol);
  // A port of zero or less, or above 65535, becomes 0, which leaves the choice of port to the
  // client library.
  const unsigned port =
      Config.Port > 0 && Config.Port < 65536 ? static_cast<unsigned>(Config.Port) : 0;
  // The database is selected by the protocol's own command: its name never becomes SQL text.
  const char* database = Config.DataBaseName.empty() ? nullptr : Config.DataBaseName.c_str();
  // A socket path is passed only on the socket route and only when one is configured; otherwise
  // nullptr lets the library pick its default socket.
  if (!mysql_real_connect(m, useSocket ? nullptr : Config.Host.c_str(), Config.UserName.c_str(),
                          Config.Password.c_str(), database, port,
                          useSocket && !Config.Socket.empty() ? Config.Socket.c_str() : nullptr,
                          0))
    RaiseFrom(m);

  if (mysql_real_query(m, Sql.data(), Sql.size()) != 0) RaiseFrom(m);
  TQueryResult result;
  // A null set means one of two things: a statement without a result set (field count 0, returned
  // as no columns and no rows) or a failure while reading the rows (field count not 0, raised).
  std::unique_ptr<MYSQL_RES, TFreeResult> set(mysql_store_result(m));
  if (!set) {
    if (mysql_field_count(m) != 0) RaiseFrom(m);
    return result;
  }
  const unsigned columnCount = mysql_num_fields(set.get());
  const MYSQL_FIELD* fields = mysql_fetch_fields(set.get());
  for (unsigned i = 0; i < columnCount; ++i)
    result.Columns.emplace_back(fields[i].name, fields[i].name_length);
  // Values are copied by their reported lengths rather than up to a terminator, so bytes after an
  // embedded zero are kept; a SQL NULL leaves an empty string with IsNull set, which keeps it
  // apart from an empty value.
  while (MYSQL_ROW row = mysql_fetch_row(set.get())) {
    const unsigned long* lengths = mysql_fetch_lengths(set.get());
    TQueryRow& out = result.Rows.emplace_back();
    out.Values.resize(columnCount);
    out.IsNull.resize(columnCount);
    for (unsigned i = 0; i < columnCount; ++i) {
      out.IsNull[i] = row[i] == nullptr;
      if (row[i]) out.Values[i].assign(row[i], lengths[i]);
    }
  }
  return result;
}

}  // namespace vintrel
