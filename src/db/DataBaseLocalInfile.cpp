// Held rows written by LOAD DATA LOCAL INFILE, fed from memory: the connector's local-infile
// handler hands the server the rows of one statement, encoded on the fly into the text format
// of LOAD DATA (tab between fields, line feed after a row, backslash escapes, \N for NULL).
// No file is ever read: the handler serves only the rows of the statement that is running,
// under the name that statement gave, and refuses any other name the server asks for.
#include <mysql.h>

#include <charconv>
#include <cstring>
#include <algorithm>

#include "db/DataBaseBatch.h"
#include "db/DataBaseInternal.h"

namespace vintrel {

namespace {

/// The name under which a statement asks for its rows; the server echoes it back.
constexpr const char* kRowsName = "vintrel-rows";
/// Error code handed to the connector when the handler refuses.
constexpr int kRefused = 2000;  // CR_UNKNOWN_ERROR

/// The characters LOAD DATA's default format reads as markup, with their escaped form.
struct TEscapes {
  const char* Of[256] = {};
  constexpr TEscapes() {
    Of[static_cast<unsigned char>('\\')] = "\\\\";
    Of[static_cast<unsigned char>('\t')] = "\\t";
    Of[static_cast<unsigned char>('\n')] = "\\n";
    Of[static_cast<unsigned char>('\r')] = "\\r";
    Of[0] = "\\0";
  }
};
constexpr TEscapes kEscapes;

/// Appends `text` escaped for LOAD DATA's default format.
void AppendEscaped(std::string& out, std::string_view text) {
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char* escaped = kEscapes.Of[static_cast<unsigned char>(text[i])];
    if (escaped == nullptr) continue;
    out.append(text.substr(run, i - run));
    out.append(escaped);
    run = i + 1;
  }
  out.append(text.substr(run));
}

}  // namespace

void TDataBase::TLocalInfile::EncodeRow(const TBatchRow& row) {
  for (std::size_t k = 0; k < Columns->size(); ++k) {
    if (k > 0) Pending += '\t';
    const std::size_t c = (*Columns)[k];
    if (c >= row.IsSet.size() || !row.IsSet[c]) {
      Pending += "\\N";  // not reached: a statement names only the columns its rows set
      continue;
    }
    const TRecordStatementValue& value = row.Cells[c];
    switch (value.Kind) {
      case TRecordStatementValue::rvText:
        AppendEscaped(Pending, value.Text);
        break;
      case TRecordStatementValue::rvInteger: {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value.Int).ptr;
        Pending.append(digits, end);
        break;
      }
      case TRecordStatementValue::rvFloat:
        Pending += FloatToSql(value.Float);
        break;
      case TRecordStatementValue::rvNull:
        Pending += "\\N";
        break;
    }
  }
  Pending += '\n';
}

int TDataBase::TLocalInfile::Read(char* buffer, unsigned size) {
  while (Pending.size() - Offset < size && NextRow < Rows->size()) {
    if (Offset > 0) {
      Pending.erase(0, Offset);
      Offset = 0;
    }
    EncodeRow(*(*Rows)[NextRow++]);
  }
  const std::size_t n = std::min<std::size_t>(size, Pending.size() - Offset);
  std::memcpy(buffer, Pending.data() + Offset, n);
  Offset += n;
  return static_cast<int>(n);
}

int TDataBase::TLocalInfile::Init(void** handle, const char* name, void* userData) {
  auto* self = static_cast<TLocalInfile*>(userData);
  *handle = self;
  if (self->Columns == nullptr || name == nullptr || std::strcmp(name, kRowsName) != 0) {
    // Not a statement of ours, or a server asking for another file: nothing is read.
    self->Error = std::string("Refused to send \"") + (name ? name : "") + "\" to the server";
    return 1;
  }
  self->Error.clear();
  return 0;
}

int TDataBase::TLocalInfile::ReadCallback(void* handle, char* buffer, unsigned int size) {
  return static_cast<TLocalInfile*>(handle)->Read(buffer, size);
}

void TDataBase::TLocalInfile::End(void*) {}

int TDataBase::TLocalInfile::ErrorCallback(void* handle, char* message, unsigned int size) {
  const auto* self = static_cast<TLocalInfile*>(handle);
  if (size > 0) {
    const std::size_t n = std::min<std::size_t>(size - 1, self->Error.size());
    std::memcpy(message, self->Error.data(), n);
    message[n] = '\0';
  }
  return kRefused;
}

void TDataBase::InstallLocalInfile(MYSQL* connection) {
  if (!FLocalInfile) FLocalInfile = std::make_unique<TLocalInfile>();
  mysql_set_local_infile_handler(connection, &TLocalInfile::Init, &TLocalInfile::ReadCallback, &TLocalInfile::End,
                                 &TLocalInfile::ErrorCallback, FLocalInfile.get());
}

bool TDataBase::LocalInfileUsable() const { return FLocalInfileAllowed && FServerLocalInfile && FLocalInfile; }

bool TDataBase::LoadRows(const std::string& tableName, const std::vector<std::string>& columnNames,
                         const std::vector<std::size_t>& columns, const std::vector<const TBatchRow*>& rows) {
  std::string sql = "LOAD DATA LOCAL INFILE '";
  sql += kRowsName;
  sql += "' INTO TABLE " + QuoteIdentifier(tableName) +
         " CHARACTER SET utf8mb4 FIELDS TERMINATED BY '\\t' ENCLOSED BY '' ESCAPED BY '\\\\'"
         " LINES STARTING BY '' TERMINATED BY '\\n' (";
  for (std::size_t k = 0; k < columns.size(); ++k) {
    if (k > 0) sql += ',';
    sql += QuoteIdentifier(columnNames[columns[k]]);
  }
  sql += ')';

  TLocalInfile& source = *FLocalInfile;
  source.Columns = &columns;
  source.Rows = &rows;
  source.NextRow = 0;
  source.Pending.clear();
  source.Offset = 0;
  struct TSourceOff {
    TLocalInfile& Source;
    ~TSourceOff() {
      Source.Columns = nullptr;
      Source.Rows = nullptr;
      std::string().swap(Source.Pending);
    }
  } sourceOff{source};
  ++FStats.Statements;
  if (!RunQuery(sql)) return false;
  // With LOCAL the server cannot stop the sender, so it turns errors of single rows into
  // warnings and skips duplicate keys: every row must have arrived, without a warning.
  const std::uint64_t written = mysql_affected_rows(FConnection);
  const unsigned warnings = mysql_warning_count(FConnection);
  if (written == rows.size() && warnings == 0) return true;
  std::string message;
  if (warnings > 0 && mysql_query(FConnection, "SHOW WARNINGS LIMIT 1") == 0) {
    TResultGuard result{mysql_store_result(FConnection)};
    if (result.Res) {
      MYSQL_ROW row = mysql_fetch_row(result.Res);
      if (row && mysql_num_fields(result.Res) >= 3 && row[2]) message = row[2];
    }
  }
  if (message.empty())
    message =
        "Table " + tableName + ": " + std::to_string(written) + " of " + std::to_string(rows.size()) + " rows written";
  SetError(message);
  return false;
}

}  // namespace vintrel
