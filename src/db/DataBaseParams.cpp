// Statements with bound values: the program's own statement text with "?" placeholders, the
// values sent apart from it through a prepared statement.
#include "db/DataBase.h"
#include "util/Utf8.h"

namespace vintrel {

TRecordStatementValue TDataBase::TextParam(std::string_view text) {
  TRecordStatementValue value;
  value.Kind = TRecordStatementValue::rvText;
  value.Text.assign(text);
  return value;
}

TRecordStatementValue TDataBase::IntegerParam(std::int64_t value) {
  TRecordStatementValue result;
  result.Kind = TRecordStatementValue::rvInteger;
  result.Int = value;
  return result;
}

bool TDataBase::ExecSqlWithValues(const std::string& sql, const std::vector<TRecordStatementValue>& values) {
  TRecordStatement statement;
  statement.Sql = sql;
  statement.SendSql = sql;
  statement.SendValues = values;
  for (TRecordStatementValue& value : statement.SendValues)
    if (value.Kind == TRecordStatementValue::rvText) value.Text = ToValidUtf8(value.Text);
  try {
    Execute(statement);
  } catch (const EDataBaseError&) {
    return false;  // LastError() holds the message
  }
  return true;
}

}  // namespace vintrel
