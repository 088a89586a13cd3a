#pragma once
// The results of the last finished validation, kept in the project database beside the
// snapshot they were made on, so that they outlive the program and an update of the snapshot.
//
// The rows go into the snapshot's `validation_result` table; the validation adds a run record
// to the `project` table (`project_id` "validation", its start and end time), after the records
// of the full snapshot and of the updates. The order of the records tells which state of the
// snapshot the results belong to: an update recorded after the validation makes them stale
// (they stay, shown as from before that update); a full snapshot starts a new database, which
// holds none. Only a finished run is stored, in one transaction: a failure, a stop or a lost
// server leaves the stored results as they were.
#include <cstdint>
#include <string>

#include "validation/ValidationRun.h"

namespace vintrel {

class TCodeDbData;
class TDataBase;
class TDataSetIgnore;
class TRecordTable;

/// `project_id` of the run record of a validation in the `project` table.
inline constexpr const char* kValidationRunRecordId = "validation";

/// What the project database holds of the last finished validation.
struct TStoredValidation {
  /// True when the database holds the results of a finished validation of this snapshot.
  bool Found = false;
  /// When the validation started and ended ("yyyy-mm-dd hh:nn:ss").
  std::string StartedAt, EndedAt;
  /// The end of the first update of the snapshot after the validation; empty while the results
  /// belong to the snapshot as it is.
  std::string UpdatedAt;
  /// The counts of the loaded rows, their files compared with the project as it is now.
  TValidationRunResult Counts;

  bool Stale() const { return !UpdatedAt.empty(); }
};

/// "These results are from before the update of <UpdatedAt>; validate again" (empty when the
/// results are not stale).
std::string StaleResultsText(const TStoredValidation& stored);

/// Replaces the stored results of the project database (the current database of `db`) with
/// every row of `results` (whatever its filter) and adds the validation's run record: program
/// version, project folder, start time (seconds since the epoch) and the time now. All in one
/// transaction. Empty on success, else the server's reason (nothing stored then).
std::string StoreValidationResults(TDataBase& db, TRecordTable& results, const std::string& version,
                                   const std::string& projectDir, std::int64_t startTime);

/// Empties `results` and fills it with the stored results of the snapshot of `codeData` (the
/// project database must hold a complete snapshot), in the order they were found; marks as
/// ignored exactly the results `ignore` names (null: as they were stored) and compares their
/// files with the project in `projectDir` as a run does. Nothing found: `results` stays empty.
/// Raises EDataBaseError when the server fails.
TStoredValidation LoadValidationResults(TCodeDbData& codeData, TRecordTable& results, const std::string& projectDir,
                                        TDataSetIgnore* ignore);

}  // namespace vintrel
