// `vintrel summary DIR`: prints the summary of the project's snapshot, one row per counted
// table: its name and its rows of project code, of vendor code and in all.
#include <iomanip>
#include <ostream>

#include "CmdProjectOpen.h"
#include "CmdProjectSupport.h"
#include "Commands.h"
#include "app/AppData.h"
#include "app/AppProjectOps.h"
#include "app/AppProjects.h"
#include "snapshot/CodeDbData.h"
#include "util/Utf8.h"

namespace vintrel::cli {

namespace {
constexpr const char* kCommand = "vintrel summary";
}

int CmdSummary(const TGlobalOptions& options, const std::vector<std::string>& args, std::ostream& out,
               std::ostream& err) {
  if (args.size() != 1 || args[0].empty()) {
    err << kCommand << ": usage: vintrel summary DIR\n";
    return 2;
  }
  const std::string dir = ProjectDirArgument(args[0]);
  TSnapshotForReading snapshot;
  if (const int exitCode = snapshot.Open(options, dir, kCommand, "", err); exitCode != 0) return exitCode;
  std::vector<TCodeDbData::TSummaryRow> rows;
  if (std::string error = snapshot.CodeData().ReadSummaryData(rows); !error.empty()) {
    err << kCommand << ": " << error << '\n';
    return 1;
  }
  out << std::left << std::setw(20) << "Name" << std::right << std::setw(10) << "Project" << std::setw(10) << "Vendor"
      << std::setw(10) << "Total" << '\n';
  for (const TCodeDbData::TSummaryRow& row : rows)
    out << std::left << std::setw(20) << ToValidUtf8(row.Name) << std::right << std::setw(10) << row.Project
        << std::setw(10) << row.Vendor << std::setw(10) << row.Total << '\n';
  return 0;
}

}  // namespace vintrel::cli
