// Record statements of the record writers, their prepared execution, and stored file texts.
#include <mysql.h>

#include <charconv>
#include <cmath>
#include <cstring>

#include "db/ActiveRecord.h"
#include "db/ColumnValues.h"
#include "db/DataBase.h"
#include "db/DataBaseBatch.h"
#include "db/DataBaseInternal.h"

namespace vintrel {

namespace {

/// Prepared statements kept at most; beyond that the cache starts afresh.
constexpr std::size_t kMaxPreparedStatements = 256;

// Alphabet for Base64: a 6-bit value from 0 to 63 is the index of its character; Base64Decode maps
// a character back to that index through strchr on this array.
constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Drops every trailing byte at or below the space character, which includes the "\r\n" that
// BuildRecordStatement puts after each assignment.
void TrimRight(std::string& text) {
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.pop_back();
}

// Removes the separator after the last assignment: "SET `a` = ?,\r\n" becomes "SET `a` = ?". When
// no field had a value, "INSERT INTO t SET " only loses its blank and keeps no comma.
void FinishList(std::string& text) {
  TrimRight(text);
  if (!text.empty() && text.back() == ',') text.pop_back();
}

}  // namespace

namespace {

TRecordStatementValue TextValue(std::string text) {
  TRecordStatementValue v;
  v.Kind = TRecordStatementValue::rvText;
  v.Text = std::move(text);
  return v;
}

TRecordStatementValue IntValue(std::int64_t value) {
  TRecordStatementValue v;
  v.Kind = TRecordStatementValue::rvInteger;
  v.Int = value;
  return v;
}

}  // namespace

// Non-finite values, and any value that to_chars cannot write, give the text NULL. Fixed notation
// writes every integer digit (1e20 gives "100000000000000000000"), so the 400-byte buffer leaves
// room for the largest double, about 309 digits.
std::string TDataBase::FloatToSql(double value) {
  if (!std::isfinite(value)) return "NULL";
  char buffer[400];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (result.ec != std::errc()) return "NULL";
  return std::string(buffer, result.ptr);
}

// Each group of three bytes gives four characters, and the reserve is rounded up to whole groups:
// 5 bytes reserve 8 characters. The loop takes bytes 0 to 2, and the last 2 bytes leave a
// remainder of 2.
std::string TDataBase::Base64Encode(std::string_view bytes) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                 static_cast<unsigned char>(bytes[i + 2]);
    text += kBase64Alphabet[v >> 18 & 63];
    text += kBase64Alphabet[v >> 12 & 63];
    text += kBase64Alphabet[v >> 6 & 63];
    text += kBase64Alphabet[v & 63];
  }
  // A remainder of 1 byte gives two characters and "==", a remainder of 2 bytes gives three
  // characters and "=".
  std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    text += kBase64Alphabet[v >> 18 & 63];
    text += kBase64Alphabet[v >> 12 & 63];
    text += rest == 2 ? kBase64Alphabet[v >> 6 & 63] : '=';
    text += '=';
  }
  return text;
}

// Reads up to the first '=' and skips any character outside the alphabet, such as line breaks.
// Each character adds 6 bits, and a byte is emitted once 8 bits are held. Two characters of index
// 16 give v = 1040 after 12 bits, and 1040 >> 4 gives one byte of 65 with 4 bits left over, which
// are dropped.
std::string TDataBase::Base64Decode(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size() / 4 * 3);
  unsigned v = 0;
  int bits = 0;
  for (char c : text) {
    if (c == '=') break;
    // strchr would match the array's terminating NUL for c == 0 and give index 64, so a NUL is
    // skipped like any other unknown character.
    const char* p = c ? std::strchr(kBase64Alphabet, c) : nullptr;
    if (!p) continue;
    v = (v << 6 | static_cast<unsigned>(p - kBase64Alphabet)) & 0xFFFFFF;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes += static_cast<char>(v >> bits & 0xFF);
    }
  }
  return bytes;
}

// Builds two forms of one INSERT or UPDATE. Sql is for reading: values inline and ":name" for
// strings, with those strings kept in Params and ParamNames. SendSql quotes identifiers and has a
// "?" for each entry of SendValues, in the same order. Throws for fsNone, and for fsEdit without
// an id value.
TRecordStatement TDataBase::BuildRecordStatement(const TActiveRecord& record) const {
  const std::string& table = record.TableName();
  if (record.State() == fsNone) throw EDataBaseError("ActiveRecord \"" + table + "\" in fsNone mode");
  const TActiveRecordField* id = record.FindField("id");
  bool edit = record.State() == fsEdit;
  if (edit && (!id || !id->HasValue()))
    throw EDataBaseError("ActiveRecord \"" + table + "\" in fsEdit mode has no ID value");

  TRecordStatement st;
  st.Sql = (edit ? "UPDATE " : "INSERT INTO ") + table + " SET ";
  st.SendSql = (edit ? "UPDATE " : "INSERT INTO ") + QuoteIdentifier(table) + " SET ";
  for (int i = 0; i < record.FieldCount(); ++i) {
    const TActiveRecordField& field = record.Fields(i);
    // Fields without a value are left out, so an UPDATE changes only the columns that were set.
    if (!field.HasValue()) continue;
    const std::string& name = field.FieldName();
    st.Sql += "`" + name + "` = ";
    st.SendSql += QuoteIdentifier(name) + " = ";
    // The content column is stored encrypted and Base64-encoded; GetFileContent reverses both
    // steps.
    if (name == "content") {
      std::string stored =
          Base64Encode(TavikEncryption::Encrypt(field.AsString(), FEncryption.ContentKey, FEncryption));
      st.Sql += "\"" + stored + "\"";
      st.SendSql += "?";
      st.SendValues.push_back(TextValue(std::move(stored)));
    } else {
      switch (field.DataType()) {
        case ftString:
        case ftMemo:
          st.Sql += ":" + name;
          st.Params.push_back(field.AsString());
          st.ParamNames.push_back(name);
          st.SendSql += "?";
          // The readable form keeps the field's whole text in Params, while the sent text goes
          // through TextForSize with the record's TextSize for the column.
          st.SendValues.push_back(TextValue(TextForSize(field.AsString(), record.TextSize(name))));
          break;
        case ftBoolean:
          st.Sql += field.AsBoolean() ? "\"1\"" : "\"0\"";
          st.SendSql += "?";
          st.SendValues.push_back(TextValue(field.AsBoolean() ? "1" : "0"));
          break;
        case ftInteger:
          // The readable statement shows the writer's value; the one sent fits its column.
          st.Sql += std::to_string(field.AsInteger());
          st.SendSql += "?";
          st.SendValues.push_back(IntValue(IntegerForColumn(name, field.AsInteger())));
          break;
        case ftFloat: {
          std::string text = FloatToSql(field.AsFloat());
          st.Sql += text;
          // A non-finite float becomes a literal NULL with no bound value, so the number of "?"
          // still matches SendValues.
          if (text == "NULL") {
            st.SendSql += "NULL";  // no number: the column gets no value
          } else {
            st.SendSql += "?";
            TRecordStatementValue v;
            v.Kind = TRecordStatementValue::rvFloat;
            v.Float = FloatForColumn(field.AsFloat());
            st.SendValues.push_back(v);
          }
          break;
        }
        default:
          st.Sql += " not found!";
          st.SendSql += " not found!";
          break;
      }
    }
    st.Sql += ",\r\n";
    st.SendSql += ",\r\n";
  }
  FinishList(st.Sql);
  FinishList(st.SendSql);
  // The id comes after every SET value, so its value is bound last, matching the final "?".
  if (edit) {
    st.Sql += "\r\nWHERE id = " + std::to_string(id->AsInteger());
    st.SendSql += "\r\nWHERE `id` = ?";
    st.SendValues.push_back(IntValue(id->AsInteger()));
  }
  st.Sql += "\r\n\r\n";
  st.SendSql += "\r\n\r\n";
  return st;
}

// SaveBatched may take the record, and then nothing is executed or counted here. Otherwise the
// statement runs at once and is counted as an update or an insert by the record's state.
void TDataBase::Save(const TActiveRecord& record) {
  TTimer timer(*this);
  if (SaveBatched(record)) return;
  TRecordStatement statement = BuildRecordStatement(record);
  Execute(statement);
  if (record.State() == fsEdit)
    ++FStats.RowsUpdated;
  else
    ++FStats.RowsInserted;
}

void TDataBase::Execute(const TRecordStatement& statement) {
  TTimer timer(*this);
  // Pending batched rows are written first, so that rows reach the server in the order they were
  // saved.
  FlushPending();
  if (!EnsureDatabase()) Raise();
  ++FStats.Statements;
  TPrepared* held = Prepare(statement.SendSql);
  if (!held) Raise();
  TPrepared& prepared = *held;
  // The server's count of placeholders must equal the bound values, so that the server never reads
  // past the binds array.
  if (prepared.ParamCount != statement.SendValues.size()) {
    SetError("Wrong number of values for the statement");
    Raise();
  }
  // The binds point into lengths and into statement.SendValues, so both must live until
  // mysql_stmt_execute returns.
  std::vector<MYSQL_BIND> binds(statement.SendValues.size());
  std::vector<unsigned long> lengths(statement.SendValues.size());
  for (std::size_t i = 0; i < binds.size(); ++i) {
    const TRecordStatementValue& value = statement.SendValues[i];
    BindValue(value, binds[i], lengths[i]);
  }
  if ((!binds.empty() && mysql_stmt_bind_param(prepared.Stmt, binds.data())) ||
      mysql_stmt_execute(prepared.Stmt) != 0) {
    unsigned errorNo = mysql_stmt_errno(prepared.Stmt);
    SetServerError(errorNo, mysql_stmt_error(prepared.Stmt));
    // The failed statement leaves the cache, so the next Execute prepares it afresh.
    FStatements.erase(statement.SendSql);
    if (IsConnectionLost(errorNo)) Disconnect();
    Raise();
  }
}

// Prepared statements are cached by their SQL text. At 256 entries the whole cache is cleared
// before a new one is added. On failure the error is set and nullptr is returned.
TDataBase::TPrepared* TDataBase::Prepare(const std::string& sql) {
  if (auto it = FStatements.find(sql); it != FStatements.end()) return it->second.get();
  if (FStatements.size() >= kMaxPreparedStatements) ClearStatements();
  auto prepared = std::make_unique<TPrepared>();
  prepared->Stmt = mysql_stmt_init(FConnection);
  if (!prepared->Stmt) {
    SetErrorFromConnection();
    return nullptr;
  }
  if (mysql_stmt_prepare(prepared->Stmt, sql.data(), sql.size()) != 0) {
    const unsigned errorNo = mysql_stmt_errno(prepared->Stmt);
    SetServerError(errorNo, mysql_stmt_error(prepared->Stmt));
    prepared.reset();
    if (IsConnectionLost(errorNo)) Disconnect();
    return nullptr;
  }
  prepared->ParamCount = mysql_stmt_param_count(prepared->Stmt);
  return FStatements.emplace(sql, std::move(prepared)).first->second.get();
}

// Gives an empty text when there is no row or the content is NULL.
std::string TDataBase::GetFileContent(std::int64_t fileId) {
  std::vector<TQueryRow> rows = QueryRows("SELECT content FROM file_content WHERE file_id=" + std::to_string(fileId));
  if (rows.empty() || rows.front().IsNull.empty() || rows.front().IsNull[0]) return {};
  return TavikEncryption::Decrypt(Base64Decode(rows.front().Values[0]), FEncryption.ContentKey, FEncryption);
}

// Zeroes the bind before filling it in. Text uses `length` as its length field, while integers and
// floats point straight at the value's own members, so the value must outlive execution.
void BindValue(const TRecordStatementValue& value, MYSQL_BIND& bind, unsigned long& length) {
  std::memset(&bind, 0, sizeof bind);
  switch (value.Kind) {
    case TRecordStatementValue::rvText:
      length = value.Text.size();
      bind.buffer_type = MYSQL_TYPE_STRING;
      bind.buffer = const_cast<char*>(value.Text.data());
      bind.buffer_length = length;
      bind.length = &length;
      break;
    case TRecordStatementValue::rvInteger:
      bind.buffer_type = MYSQL_TYPE_LONGLONG;
      bind.buffer = const_cast<std::int64_t*>(&value.Int);
      break;
    case TRecordStatementValue::rvFloat:
      bind.buffer_type = MYSQL_TYPE_DOUBLE;
      bind.buffer = const_cast<double*>(&value.Float);
      break;
    case TRecordStatementValue::rvNull:
      bind.buffer_type = MYSQL_TYPE_NULL;
      break;
  }
}

}  // namespace vintrel
