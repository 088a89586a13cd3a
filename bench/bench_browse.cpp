// Data browser figures on a real snapshot, without the window: load the largest table of the
// data tabs from the database into its record table, produce the first screen of cells, sort
// by a text and by a number column (title clicks), filter through the filter panel, and the
// memory per loaded row. Times are wall-clock seconds (the load includes the server's work).
// Usage: bench_browse CONFIG_INI PROJECT_DIR [TABLE]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/AppConfig.h"
#include "app/AppData.h"
#include "app/AppProjectOps.h"
#include "app/AppProjects.h"
#include "browse/DBGridList.h"
#include "browse/FieldInfo.h"
#include "browse/FilterPanel.h"
#include "browse/ProjectDataTabs.h"
#include "snapshot/CodeDbData.h"
#include "db/DataBase.h"

using namespace vintrel;

namespace {

// Seconds since the steady clock's epoch; only differences between two calls are used, and they
// include time spent waiting on the database server.
double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// The second field of /proc/self/statm is resident pages, scaled by the page size; if the file
// cannot be read, both values stay 0 and the result is 0.
long RssBytes() {
  std::ifstream f("/proc/self/statm");
  long pages = 0, resident = 0;
  f >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

constexpr int kScreenRows = 40;

/// Produces the cells of the first screen as a grid view would; returns the characters made.
std::size_t FirstScreen(const TDBGridListItem& grid) {
  // Walks screen rows through RowAt, so the rows follow the grid's current sort and filter, and
  // sums the text of every span of the visible columns; a table of 25 records yields only 25 rows.
  std::size_t chars = 0;
  const int rows = std::min(kScreenRows, grid.DataSet().RecordCount());
  for (int r = 0; r < rows; ++r)
    for (std::size_t c = 0; c < grid.Columns().size(); ++c)
      if (grid.Columns()[c].Visible)
        for (const TCellSpan& span : grid.CellSpans(grid.RowAt(r), static_cast<int>(c))) chars += span.Text.size();
  return chars;
}

// Returns the index of the first grid column whose field exists in the data set and has a numeric
// or text type, as asked; columns with no matching field are skipped, and -1 means none matched.
int ColumnOf(const TDBGridListItem& grid, bool numeric) {
  for (std::size_t c = 0; c < grid.Columns().size(); ++c) {
    const TField* field = grid.DataSet().FindField(grid.Columns()[c].FieldName);
    if (field == nullptr) continue;
    if (numeric ? IsNumericFieldType(field->DataType()) : IsTextFieldType(field->DataType()))
      return static_cast<int>(c);
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_browse CONFIG_INI PROJECT_DIR [TABLE]\n");
    return 2;
  }
  TAppData appData(argv[1]);
  if (std::string error = appData.FConfig->Load(); !error.empty()) {
    std::fprintf(stderr, "bench_browse: %s\n", error.c_str());
    return 1;
  }
  // Both the open and the connect failures print one line with both messages, either of which may
  // be empty.
  const TProjectOpResult opened = OpenProject(appData, argv[2]);
  if (!opened.Ok() || !appData.Connect()) {
    std::fprintf(stderr, "bench_browse: %s %s\n", opened.Error.c_str(), appData.ConnectError().c_str());
    return 1;
  }
  TDataBase& db = *appData.FDataBase;
  // The database name has to be set before TCodeDbData is built on this connection.
  db.SetDatabaseName(appData.FProject->GetDataBaseName());
  TCodeDbData codeData(TCodeDbContext{db, appData.FProject->GetDataBaseName(), appData.FVersion});
  if (!codeData.HasValidDatabase()) {
    std::fprintf(stderr, "bench_browse: no complete snapshot in %s\n", argv[2]);
    return 1;
  }

  // The largest table of the data tabs, or the one asked for.
  const TProjectDataTab* tab = argc > 3 ? FindProjectDataTab(argv[3]) : nullptr;
  // Every candidate's row count is queried, even when a table is named on the command line.
  long long rows = 0;
  for (const TProjectDataTab& candidate : ProjectDataTabs()) {
    const std::string table = GetTableName(candidate.DataSetName());
    const std::vector<TQueryRow> count = db.QueryRows("SELECT COUNT(*) FROM `" + table + "`");
    const long long n = count.empty() ? 0 : std::stoll(count[0].Values[0]);
    // With TABLE, only the candidate that is the same object as the one found by name is taken,
    // and an unknown name leaves tab null. Without it, the strict > keeps the first of equal
    // counts, and tables with 0 rows are never chosen, so all-empty tabs end as "unknown table".
    if (argc > 3 ? &candidate == tab : n > rows) {
      tab = &candidate;
      rows = n;
    }
  }
  if (tab == nullptr) {
    std::fprintf(stderr, "bench_browse: unknown table\n");
    return 2;
  }
  std::printf("Table:                  %s (%s), %lld rows\n", GetTableName(tab->DataSetName()).c_str(),
              tab->Caption.c_str(), rows);

  // The memory is measured before the load, so the growth covers the load, the grid set-up and the
  // first screen.
  const long rssBefore = RssBytes();
  double t = Now();
  TDataSetBase& dataSet = codeData.GetDataSet(tab->DataSetName(), true);
  const double load = Now() - t;
  TFieldInfo fieldInfo;
  TDBGridList grids;
  t = Now();
  TDBGridListItem& grid = SetupProjectDataGrid(grids, *tab, dataSet, fieldInfo);
  grid.RecomputeWidths(1600);
  FirstScreen(grid);
  const double firstScreen = Now() - t;
  const long rssAfter = RssBytes();
  std::printf("Load from the database: %.3f s\n", load);
  std::printf("First screen:           %.4f s (grid set-up and %d rows of cells)\n", firstScreen, kScreenRows);
  // Both per-row figures divide by at least 1, so an empty table gives no division by zero.
  std::printf("Memory per row:         %.0f bytes held by the table, %.0f bytes of process growth\n",
              static_cast<double>(dataSet.MemoryBytes()) / static_cast<double>(std::max(1, dataSet.RecordCount())),
              static_cast<double>(rssAfter - rssBefore) / static_cast<double>(std::max(1, dataSet.RecordCount())));

  // The text column is sorted first, then the number column; a type with no matching column is
  // skipped.
  for (const bool numeric : {false, true}) {
    const int column = ColumnOf(grid, numeric);
    if (column < 0) continue;
    const std::string field = grid.Columns()[static_cast<std::size_t>(column)].FieldName;
    // Two title clicks on the same column; each click is timed together with redrawing the first
    // screen.
    for (const char* direction : {"descending", "ascending"}) {
      t = Now();
      grid.TitleClick(column);
      FirstScreen(grid);
      std::printf("Sort %-8s %-10s %.3f s (%s, first screen included)\n", numeric ? "number" : "text", direction,
                  Now() - t, field.c_str());
    }
  }

  TFilterPanel panel(codeData);
  panel.SetItem(tab->Item);
  const int textColumn = ColumnOf(grid, false);
  // The filter runs only if there is a text column and the panel has a card for this item; the
  // input key is the item and the field joined by "__".
  if (textColumn >= 0 && panel.FindCard(tab->Item) != nullptr) {
    const std::string field = grid.Columns()[static_cast<std::size_t>(textColumn)].FieldName;
    panel.SetInput(tab->Item + "__" + field, "get");
    t = Now();
    const std::string error = panel.HandleFilter(tab->Item);
    FirstScreen(grid);
    std::printf("Filter %-17s %.3f s, %d rows%s%s\n", (field + " like get").c_str(), Now() - t, dataSet.RecordCount(),
                error.empty() ? "" : ": ", error.c_str());
    // Clears the text filter, so the source filters below are timed on their own.
    panel.Reset();
  }
  t = Now();
  // The "NoVendor" source is printed as Source=Project, and "All" afterwards is timed as turning
  // the filter off.
  const std::string error = panel.SetSourceAndApply("NoVendor");
  FirstScreen(grid);
  std::printf("Filter Source=Project   %.3f s, %d rows%s%s\n", Now() - t, dataSet.RecordCount(),
              error.empty() ? "" : ": ", error.c_str());
  t = Now();
  panel.SetSourceAndApply("All");
  FirstScreen(grid);
  std::printf("Filter off              %.3f s, %d rows\n", Now() - t, dataSet.RecordCount());
  return 0;
}
