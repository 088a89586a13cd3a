#include "db/DataBaseQuery.h"

#include <mysql.h>

#include <memory>

namespace vintrel {

namespace {

constexpr unsigned kConnectTimeoutSeconds = 10;

struct TCloseConnection {
  void operator()(MYSQL* connection) const { mysql_close(connection); }
};
struct TFreeResult {
  void operator()(MYSQL_RES* result) const { mysql_free_result(result); }
};

[[noreturn]] void RaiseFrom(MYSQL* connection) {
  std::string message = mysql_error(connection);
  if (message.empty()) message = "MySQL error " + std::to_string(mysql_errno(connection));
  throw EDataBaseError(message);
}

}  // namespace

std::vector<std::string> QueryWithColumns(const TDataBaseConfig& config, const std::string& sql,
                                          const TQueryRowHandler& onRow) {
  std::unique_ptr<MYSQL, TCloseConnection> connection(mysql_init(nullptr));
  if (!connection) throw EDataBaseError("Out of memory for a MySQL connection");
  MYSQL* m = connection.get();
  unsigned timeout = kConnectTimeoutSeconds;
  mysql_optionsv(m, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
  mysql_optionsv(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
  // No local file ever leaves the client on this connection: a server (a configured one may
  // be anybody's) cannot ask for one.
  unsigned localInfile = 0;
  mysql_optionsv(m, MYSQL_OPT_LOCAL_INFILE, &localInfile);
  // The same way to the server as the application's connection: the socket without a host,
  // TCP with one; no option files.
  const bool useSocket = config.Host.empty();
  unsigned protocol = useSocket ? MYSQL_PROTOCOL_SOCKET : MYSQL_PROTOCOL_TCP;
  mysql_optionsv(m, MYSQL_OPT_PROTOCOL, &protocol);
  const unsigned port = config.Port > 0 && config.Port < 65536 ? static_cast<unsigned>(config.Port) : 0;
  // The database is selected by the protocol's own command: its name never becomes SQL text.
  const char* database = config.DataBaseName.empty() ? nullptr : config.DataBaseName.c_str();
  if (!mysql_real_connect(m, useSocket ? nullptr : config.Host.c_str(), config.UserName.c_str(),
                          config.Password.c_str(), database, port,
                          useSocket && !config.Socket.empty() ? config.Socket.c_str() : nullptr, 0))
    RaiseFrom(m);

  if (mysql_real_query(m, sql.data(), sql.size()) != 0) RaiseFrom(m);
  std::vector<std::string> columns;
  // Rows are read one by one as they arrive; freeing the result drains the rest on an early end.
  std::unique_ptr<MYSQL_RES, TFreeResult> set(mysql_use_result(m));
  if (!set) {
    if (mysql_field_count(m) != 0) RaiseFrom(m);
    return columns;
  }
  const unsigned columnCount = mysql_num_fields(set.get());
  const MYSQL_FIELD* fields = mysql_fetch_fields(set.get());
  for (unsigned i = 0; i < columnCount; ++i) columns.emplace_back(fields[i].name, fields[i].name_length);
  TQueryRow row;
  row.Values.resize(columnCount);
  row.IsNull.resize(columnCount);
  while (MYSQL_ROW values = mysql_fetch_row(set.get())) {
    const unsigned long* lengths = mysql_fetch_lengths(set.get());
    for (unsigned i = 0; i < columnCount; ++i) {
      row.IsNull[i] = values[i] == nullptr;
      if (values[i])
        row.Values[i].assign(values[i], lengths[i]);
      else
        row.Values[i].clear();
    }
    onRow(columns, row);
  }
  if (mysql_errno(m) != 0) RaiseFrom(m);
  return columns;
}

}  // namespace vintrel
