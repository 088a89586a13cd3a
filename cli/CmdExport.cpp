// `vintrel export DIR TABLE [--filter EXPR] [--output FILE]`: writes one table of the last
// complete snapshot of DIR as the data browser's CSV: the browser's grid columns (hidden ones
// included) with their labels as titles, ";" between fields, CR LF between lines, values that
// hold ";", a quote or a line break quoted. TABLE is the table's name in the database
// ("method", "var_usage"), its tab item ("Method") or its tab caption ("Methods"), in any
// letter case. The filter is in the browser's filter language and compares texts without
// regard to letter case. Exit 0 on success, 1 on a failure, 2 for bad usage (a refused filter
// included).
#include <ostream>
#include <sstream>

#include "CmdProjectOpen.h"
#include "CmdProjectSupport.h"
#include "Commands.h"
#include "app/AppData.h"
#include "app/AppProjectOps.h"
#include "app/AppProjects.h"
#include "browse/DBGridList.h"
#include "browse/FieldInfo.h"
#include "browse/ProjectDataTabs.h"
#include "snapshot/CodeDbData.h"
#include "db/DataBase.h"
#include "util/RecordFilter.h"
#include "util/TavikDataSetToCsvExporter.h"
#include "util/TavikFileHelper.h"

namespace vintrel::cli {

namespace {

constexpr const char* kCommand = "vintrel export";
constexpr const char* kUsage = "usage: vintrel export DIR TABLE [--filter EXPR] [--output FILE]";

std::string TableNames() {
  std::string names;
  for (const TProjectDataTab& tab : ProjectDataTabs()) {
    if (!names.empty()) names += ", ";
    names += GetTableName(tab.DataSetName());
  }
  return names;
}

}  // namespace

int CmdExport(const TGlobalOptions& options, const std::vector<std::string>& args, std::ostream& out,
              std::ostream& err) {
  std::vector<std::string> positional;
  std::string filter, outputFile;
  bool haveFilter = false, haveOutput = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if ((arg == "--filter" || arg == "--output") && i + 1 < args.size()) {
      (arg == "--filter" ? filter : outputFile) = args[++i];
      (arg == "--filter" ? haveFilter : haveOutput) = true;
    } else if (arg.rfind("--filter=", 0) == 0) {
      filter = arg.substr(9);
      haveFilter = true;
    } else if (arg.rfind("--output=", 0) == 0) {
      outputFile = arg.substr(9);
      haveOutput = true;
    } else if (!arg.empty() && arg[0] != '-') {
      positional.push_back(arg);
    } else {
      err << kCommand << ": " << kUsage << '\n';
      return 2;
    }
  }
  if (positional.size() != 2 || (haveOutput && outputFile.empty())) {
    err << kCommand << ": " << kUsage << '\n';
    return 2;
  }
  const TProjectDataTab* tab = FindProjectDataTab(positional[1]);
  if (tab == nullptr) {
    err << kCommand << ": unknown table \"" << positional[1] << "\"; the tables are: " << TableNames() << '\n';
    return 2;
  }
  const std::string dir = ProjectDirArgument(positional[0]);

  std::string text;
  {
    // Held while the snapshot is read: no snapshot run swaps a new one in under it.
    TSnapshotForReading snapshot;
    if (const int exitCode = snapshot.Open(options, dir, kCommand, "export", err); exitCode != 0) return exitCode;
    TCodeDbData& codeData = snapshot.CodeData();
    // The filter is checked against the table's fields before anything is read.
    const TFilterParseResult parsed = TRecordFilter::TryParse(filter, codeData.GetFieldDefs(tab->DataSetName()));
    if (!parsed.Ok()) {
      err << kCommand << ": " << parsed.Message << '\n';
      return 2;
    }
    try {
      TDataSetBase& dataSet = codeData.GetDataSet(tab->DataSetName());
      dataSet.SetFilterOptions(foCaseInsensitive);
      if (haveFilter && !parsed.Filter->IsEmpty())
        codeData.Filter(dataSet, filter);
      else
        codeData.GetDataSet(tab->DataSetName(), true);
      TFieldInfo fieldInfo;
      TDBGridList grids;
      const TDBGridListItem& grid = SetupProjectDataGrid(grids, *tab, dataSet, fieldInfo);
      text = TTavikDataSetToCsvExporter::Execute(ExportConfigOf(grid, fieldInfo), dataSet) + "\r\n";
    } catch (const std::exception& e) {
      err << kCommand << ": " << e.what() << '\n';
      return 1;
    }
  }
  if (haveOutput) {
    if (std::string error = WriteOutputFile(outputFile, text); !error.empty()) {
      err << kCommand << ": " << outputFile << ": " << error << '\n';
      return 1;
    }
  } else {
    out << text << std::flush;
  }
  return 0;
}

}  // namespace vintrel::cli
