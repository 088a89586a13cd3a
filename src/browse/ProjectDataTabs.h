#pragma once
// The tabs of the data browser: one per snapshot table, in tab order, with caption, grid
// columns and the stretching column, and how a tab's grid is set up from them (titles and
// widths from the field catalogue, hidden columns, renderers, sort field). The window only
// walks this list.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "browse/DBGridList.h"
#include "util/RecordTypes.h"

namespace vintrel {

class TFieldInfo;
class TTavikDataSetExportConfig;

struct TProjectDataTab {
  std::string Item;     ///< "Class": the table is "DataSet" + Item
  std::string Caption;  ///< "Classes"
  std::vector<std::string> Columns;
  std::string ExpandField;

  std::string TabName() const { return "TabSheet" + Item; }
  std::string DataSetName() const { return "DataSet" + Item; }
  std::string GridName() const { return "DBGrid" + Item; }
};

/// The 24 tabs in tab order.
const std::vector<TProjectDataTab>& ProjectDataTabs();
/// The tab of an item ("Method"), a caption ("Methods"), a data-set name ("DataSetMethod") or
/// a database table name ("method", "var_usage"), letter case ignored; nullptr when none fits.
const TProjectDataTab* FindProjectDataTab(std::string_view name);
/// The tab of an item, exact; raises std::runtime_error `Tabsheet "X" not found` for others.
const TProjectDataTab& GetProjectDataTab(std::string_view item);

/// The renderer of a column of the tab's grid, chosen by the first rule that applies:
/// boolean field, namespace field (or `name` of the namespace table), `name` of the function
/// table, `object_type`, `size`, `value`; nullptr otherwise.
std::shared_ptr<const TColumnRenderer> ColumnRendererFor(std::string_view item, std::string_view fieldName,
                                                         TFieldType fieldType, char decimalSeparator = '.');

/// Decorates the grid of a tab over `dataSet` (created, with the table's fields): the
/// expanding field of the tab, sort field `name` when the table has one and `id` otherwise,
/// sorting by title on, and one column per entry of the tab's list with the catalogue's title
/// and width, hidden when the catalogue says so, and its renderer.
TDBGridListItem& SetupProjectDataGrid(TDBGridList& gridList, const TProjectDataTab& tab, TRecordTable& dataSet,
                                      const TFieldInfo& fieldInfo, char decimalSeparator = '.');

/// The export configuration of a grid: every column, visible or not, in column order, with
/// the catalogue label as title, values that hold ";", a quote or a line break quoted.
TTavikDataSetExportConfig ExportConfigOf(const TDBGridListItem& grid, const TFieldInfo& fieldInfo);

/// What a double click on a grid row of a tab opens.
enum TDataDoubleClickAction {
  ddcFilterFilesOnNameSpace,  ///< namespace table: ask, then filter the files on the namespace
  ddcCodeViewerFile,          ///< file table: the code viewer at the file's error line
  ddcObjectViewer,            ///< class, enum, interface, trait: the object viewer
  ddcCodeViewer,              ///< others: the code viewer at the record's file and line
};
TDataDoubleClickAction DoubleClickActionOf(std::string_view item);

}  // namespace vintrel
