#pragma once
// Parts of TDataBase shared by its source files.
#include <mysql.h>

#include "db/DataBase.h"

namespace vintrel {

/// A prepared record statement kept for reuse.
struct TDataBase::TPrepared {
  MYSQL_STMT* Stmt = nullptr;
  unsigned long ParamCount = 0;
  ~TPrepared() {
    if (Stmt) mysql_stmt_close(Stmt);
  }
};

/// Frees a result set when it goes out of scope (an unbuffered one is read to its end first).
struct TResultGuard {
  MYSQL_RES* Res = nullptr;
  ~TResultGuard() {
    if (Res) mysql_free_result(Res);
  }
};

/// Fills `bind` (zeroed first) for one value of a prepared statement. The bind points into
/// `value` and, for texts, at `length`: both must outlive the statement's execution.
void BindValue(const TRecordStatementValue& value, MYSQL_BIND& bind, unsigned long& length);

/// True for client errors after which the connection is of no further use.
bool IsConnectionLost(unsigned errorNo);

}  // namespace vintrel
