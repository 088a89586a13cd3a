#pragma once
// Parts of TDataBase shared by its source files.
#include <mysql.h>

#include "snapshot/DataBase.h"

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

/// True for client errors after which the connection is of no further use.
bool IsConnectionLost(unsigned errorNo);

}  // namespace vintrel
