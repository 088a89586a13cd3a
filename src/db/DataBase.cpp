#include "db/DataBase.h"
#include "util/tavik_functions.h"

#include <errmsg.h>
#include <mysql.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "db/DataBaseBatch.h"
#include "db/DataBaseInternal.h"
#include "db/ServerErrors.h"
#include "util/TextEscape.h"
#include "util/Utf8.h"

namespace vintrel {

namespace {

/// Session settings of every connection: strict mode, so that no value is ever cut or changed
/// silently (the record writers cut the texts that may be cut themselves, ColumnValues.h); no
/// ANSI_QUOTES, so double-quoted literals stay strings.
constexpr const char* kSessionInit = "SET SESSION sql_mode='STRICT_ALL_TABLES,NO_ENGINE_SUBSTITUTION'";
/// The largest packet the client sends or takes: the server's limit decides (the private
/// server allows the largest value the program writes).
constexpr unsigned long kMaxAllowedPacket = 1024ul * 1024ul * 1024ul;

constexpr unsigned kConnectTimeoutSeconds = 10;
constexpr unsigned kReadTimeoutSeconds = 3600;  // long counting statements of large snapshots
constexpr unsigned kWriteTimeoutSeconds = 600;

bool SameTextIgnoringCase(std::string_view a, std::string_view b) { return tavik_same_text(a, b); }

}  // namespace

bool IsConnectionLost(unsigned errorNo) {
  return errorNo == CR_SERVER_GONE_ERROR || errorNo == CR_SERVER_LOST || errorNo == CR_COMMANDS_OUT_OF_SYNC;
}

TDataBase::TDataBase() = default;

TDataBase::~TDataBase() {
  try {
    Flush();  // rows of a batch that was not ended
  } catch (const EDataBaseError&) {
  }
  Disconnect();
}

void TDataBase::SetConfig(const TDataBaseConfig& config) {
  if (config == FConfig) return;
  FlushPending();
  Disconnect();
  FConfig = config;
}

void TDataBase::SetDatabaseName(const std::string& name) {
  FlushPending();
  Connect();
  if (DatabaseExists(name)) FConfig.DataBaseName = name;
}

bool TDataBase::Connect() {
  if (FConnection) return true;
  if (FTransactionLost) {
    // A new connection would run the rest of the transaction's work outside it.
    SetError("The connection to the server was lost inside a transaction");
    return false;
  }
  MYSQL* connection = mysql_init(nullptr);
  if (!connection) {
    SetError("Out of memory for a MySQL connection");
    return false;
  }
  unsigned connectTimeout = kConnectTimeoutSeconds;
  unsigned readTimeout = kReadTimeoutSeconds;
  unsigned writeTimeout = kWriteTimeoutSeconds;
  my_bool reconnect = 0;
  mysql_optionsv(connection, MYSQL_OPT_CONNECT_TIMEOUT, &connectTimeout);
  mysql_optionsv(connection, MYSQL_OPT_READ_TIMEOUT, &readTimeout);
  mysql_optionsv(connection, MYSQL_OPT_WRITE_TIMEOUT, &writeTimeout);
  mysql_optionsv(connection, MYSQL_OPT_RECONNECT, &reconnect);
  mysql_optionsv(connection, MYSQL_SET_CHARSET_NAME, "utf8mb4");
  mysql_optionsv(connection, MYSQL_INIT_COMMAND, kSessionInit);
  unsigned long maxPacket = kMaxAllowedPacket;
  mysql_optionsv(connection, MYSQL_OPT_MAX_ALLOWED_PACKET, &maxPacket);
  // LOAD DATA LOCAL of held rows; the handler never opens a file (DataBaseLocalInfile.cpp).
  unsigned localInfile = 1;
  mysql_optionsv(connection, MYSQL_OPT_LOCAL_INFILE, &localInfile);
  InstallLocalInfile(connection);
  // No option files: the settings are the program's only source.
  const char* host = nullptr;
  const char* socket = nullptr;
  if (FConfig.Host.empty()) {
    unsigned protocol = MYSQL_PROTOCOL_SOCKET;
    mysql_optionsv(connection, MYSQL_OPT_PROTOCOL, &protocol);
    socket = FConfig.Socket.empty() ? nullptr : FConfig.Socket.c_str();
  } else {
    // "localhost" would otherwise mean the default socket; the settings name a TCP port.
    unsigned protocol = MYSQL_PROTOCOL_TCP;
    mysql_optionsv(connection, MYSQL_OPT_PROTOCOL, &protocol);
    host = FConfig.Host.c_str();
  }
  unsigned port = FConfig.Port > 0 && FConfig.Port < 65536 ? static_cast<unsigned>(FConfig.Port) : 0;
  if (!mysql_real_connect(connection, host, FConfig.UserName.c_str(), FConfig.Password.c_str(), nullptr, port, socket,
                          0)) {
    SetError(mysql_error(connection));
    if (FLastError.empty()) SetError("Cannot connect to the MySQL server");
    mysql_close(connection);
    return false;
  }
  FConnection = connection;
  FCurrentDatabase.clear();
  FServerMaxPacket = 0;
  FServerLocalInfile = false;
  // Batched statements are kept below the largest packet the server takes; held rows are
  // loaded as data when the server allows it.
  auto readSetting = [this](const char* sql) -> std::string {
    if (mysql_query(FConnection, sql) != 0) return {};
    TResultGuard result{mysql_store_result(FConnection)};
    MYSQL_ROW row = result.Res ? mysql_fetch_row(result.Res) : nullptr;
    return row && row[0] ? std::string(row[0]) : std::string();
  };
  FServerMaxPacket = std::strtoull(readSetting("SELECT @@max_allowed_packet").c_str(), nullptr, 10);
  FServerLocalInfile = readSetting("SELECT @@local_infile") == "1";
  FServerDataDir = readSetting("SELECT @@datadir");
  FLastError.clear();
  return true;
}

void TDataBase::Disconnect() {
  DropHeldRows();
  if (FBatch && !OnWriterThread()) {
    FBatch->Second.reset();
    FBatch->Lanes.clear();
  }
  ClearStatements();
  if (FConnection) mysql_close(FConnection);
  FConnection = nullptr;
  if (FInTransaction) FTransactionLost = true;
  FCurrentDatabase.clear();
}

void TDataBase::ClearStatements() { FStatements.clear(); }

void TDataBase::SetErrorFromConnection() {
  if (!FConnection) return;
  unsigned errorNo = mysql_errno(FConnection);
  SetServerError(errorNo, mysql_error(FConnection));
  if (IsConnectionLost(errorNo)) Disconnect();
}

void TDataBase::SetServerError(unsigned errorNo, const char* text) {
  std::string message = text != nullptr ? text : "";
  if (message.empty()) message = "MySQL error " + std::to_string(errorNo);
  SetError(ServerErrorMessage(errorNo, message, TServerDataPlace{FServerDataDir, FConfig.Host.empty(), FConfig.Host}));
}

void TDataBase::Raise() { throw EDataBaseError(FLastError); }

bool TDataBase::EnsureDatabase() {
  if (!Connect()) return false;
  if (FConfig.DataBaseName.empty() || FConfig.DataBaseName == FCurrentDatabase) return true;
  // Prepared statements name their tables as they were when prepared: none is carried over
  // into another database.
  ClearStatements();
  // Selected by the protocol's own command: the name travels as data, never as SQL text.
  if (mysql_select_db(FConnection, FConfig.DataBaseName.c_str()) != 0) {
    SetErrorFromConnection();
    return false;
  }
  FCurrentDatabase = FConfig.DataBaseName;
  return true;
}

bool TDataBase::RunQuery(const std::string& sql) {
  if (mysql_real_query(FConnection, sql.data(), sql.size()) != 0) {
    SetErrorFromConnection();
    return false;
  }
  return true;
}

bool TDataBase::ReadNameList(const char* sql, std::vector<std::string>& names) {
  names.clear();
  if (!RunQuery(sql)) return false;
  TResultGuard result{mysql_store_result(FConnection)};
  if (!result.Res) {
    SetErrorFromConnection();
    return false;
  }
  while (MYSQL_ROW row = mysql_fetch_row(result.Res)) {
    unsigned long* lengths = mysql_fetch_lengths(result.Res);
    if (row[0]) names.emplace_back(row[0], lengths[0]);
  }
  return true;
}

std::vector<std::string> TDataBase::GetDatabaseNames() {
  std::vector<std::string> names;
  FLastError.clear();
  if (Connect()) ReadNameList("SHOW DATABASES", names);
  return names;
}

bool TDataBase::DatabaseExists(const std::string& name) {
  if (!FConnection) return false;
  for (const std::string& each : GetDatabaseNames())
    if (SameTextIgnoringCase(each, name)) return true;
  return false;
}

std::vector<std::string> TDataBase::GetTableNames() {
  TTimer timer(*this);
  FlushPending();
  std::vector<std::string> names;
  FLastError.clear();
  if (EnsureDatabase()) ReadNameList("SHOW TABLES", names);
  return names;
}

bool TDataBase::ExecSql(const std::string& sql) {
  TTimer timer(*this);
  FlushPending();
  if (!EnsureDatabase()) return false;
  if (!RunQuery(sql)) return false;
  // Read and drop whatever the statement returned, so the connection stays usable.
  bool ok = true;
  while (FConnection) {
    MYSQL_RES* result = mysql_store_result(FConnection);
    if (result)
      mysql_free_result(result);
    else if (mysql_field_count(FConnection) != 0) {
      SetErrorFromConnection();
      ok = false;
    }
    if (!FConnection) break;
    int next = mysql_next_result(FConnection);
    if (next > 0) {
      SetErrorFromConnection();
      ok = false;
    }
    if (next != 0) break;
  }
  return ok;
}

bool TDataBase::CreateDatabase(const std::string& name) {
  if (!Connect()) return false;
  std::vector<std::string> names;
  if (!ReadNameList("SHOW DATABASES", names)) return false;
  if (std::find(names.begin(), names.end(), name) != names.end()) return true;
  // utf8mb4 whatever the server's default: every text is stored as UTF-8.
  if (!RunQuery("CREATE DATABASE " + QuoteIdentifier(name) + " CHARACTER SET utf8mb4")) return false;
  return true;
}

std::string TDataBase::TextLiteral(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const std::string valid = ToValidUtf8(text);
  std::string literal = "_utf8mb4 X'";
  literal.reserve(valid.size() * 2 + 13);
  for (unsigned char c : valid) {
    literal += kHex[c >> 4];
    literal += kHex[c & 15];
  }
  literal += '\'';
  return literal;
}

std::string TDataBase::QuoteIdentifier(std::string_view name) { return QuoteSqlIdentifier(name); }

}  // namespace vintrel
