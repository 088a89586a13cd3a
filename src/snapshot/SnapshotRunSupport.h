#pragma once
// Helpers that the full snapshot run and the update run share (not part of the interface).
#include <sys/stat.h>

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "snapshot/CodeDbData.h"
#include "db/DataBase.h"
#include "util/OperationEvents.h"

namespace vintrel::snapshot_run {

inline bool IsDirectory(const std::string& dir) {
  struct stat st {};
  return !dir.empty() && stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

/// Ends a batch however the run ends; a failing final flush is reported by the run itself. The
/// rows still held when the run was asked to stop are dropped, not written: the stopped run's
/// tables go anyway.
struct TBatchScope {
  TDataBase& DataBase;
  const TStopToken* Stop;
  TBatchScope(TDataBase& dataBase, bool batch, const TStopToken* stop = nullptr) : DataBase(dataBase), Stop(stop) {
    if (batch) DataBase.BeginBatch();
  }
  ~TBatchScope() {
    try {
      if (Stop != nullptr && Stop->StopRequested())
        DataBase.DiscardBatch();
      else
        DataBase.EndBatch();
    } catch (const std::exception&) {
    }
  }
};

/// The registry's display updates stay off for the run.
struct TControlsScope {
  TCodeDbData& CodeDbData;
  explicit TControlsScope(TCodeDbData& codeDbData) : CodeDbData(codeDbData) { CodeDbData.DisableControls(); }
  ~TControlsScope() { CodeDbData.EnableControls(); }
};

/// The longest file text one row can carry to this server: the text travels enciphered in
/// Base64 (4 bytes for 3), and the statement around it needs room of its own.
inline std::size_t MaxStoredChars(TDataBase& db) {
  constexpr std::size_t kStatementRoom = 64 * 1024;
  const std::vector<TQueryRow> rows = db.QueryRows("SELECT @@max_allowed_packet");
  if (rows.empty() || rows[0].Values.empty() || rows[0].IsNull[0]) return static_cast<std::size_t>(-1);
  const std::size_t packet = static_cast<std::size_t>(std::stoull(rows[0].Values[0]));
  return packet > kStatementRoom ? (packet - kStatementRoom) / 4 * 3 : 0;
}

}  // namespace vintrel::snapshot_run
