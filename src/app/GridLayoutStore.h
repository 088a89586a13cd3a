#pragma once
// What the user made of a project's workspace, kept across restarts: per project folder the
// main window's geometry, the open tab, the Data tab's table and the filter inputs, and per
// grid the width and visibility of each column and the sort order. The store is one JSON file
// under the user's state directory ($XDG_STATE_HOME/vintrel/grid-layouts.json):
//   {"version": 1, "projects": {"/home/u/shop": {
//       "workspace": {"geometry": "AdnQywAD...", "tab": "TabData", "data_tab": "Class",
//                     "filters": [["Class__name", "User"]]},
//       "grids": {"DBGridFile": {"columns": [{"field": "name", "width": 320, "visible": true}, ...],
//                                "sort": {"field": "size", "descending": true}}}}}}
// Objects keep keys they do not know, and a missing or broken file is an empty store.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace vintrel {

class TDBGridListItem;

struct TGridColumnLayout {
  std::string Field;
  int Width = 0;
  bool Visible = true;
  bool operator==(const TGridColumnLayout&) const = default;
};

/// The columns of a grid in column order, and the column it is sorted on.
struct TGridLayout {
  std::vector<TGridColumnLayout> Columns;
  /// The field of the sorted column; empty while the grid keeps the table's order.
  std::string SortField;
  bool SortDescending = false;
  bool operator==(const TGridLayout&) const = default;
};

/// The project's workspace apart from its grids.
struct TWorkspaceLayout {
  /// The main window's geometry as the window saves it, base64.
  std::string Geometry;
  /// The object name of the open workspace tab ("TabData"); the Data tab's table ("Class").
  std::string Tab;
  std::string DataTab;
  /// The filter inputs that hold a condition, by input name (TFilterPanel::EnteredInputs).
  std::vector<std::pair<std::string, std::string>> Filters;
  bool operator==(const TWorkspaceLayout&) const = default;
};

/// The layout of a grid's columns as they are now.
TGridLayout GridLayoutOf(const TDBGridListItem& grid);
/// Gives the grid's columns the widths and visibility of `layout`: column i takes entry i when
/// both name the same field (a grid whose columns changed since keeps its own for the others).
/// Widths below `minWidth` are raised to it. The number of columns that took an entry.
int ApplyGridLayout(TDBGridListItem& grid, const TGridLayout& layout, int minWidth = 20);
/// Sorts the grid as `layout` says, as title clicks would (its table must be loaded); false,
/// nothing done, when the layout keeps no sort, the grid has no such column or sorts so already.
bool ApplyGridSort(TDBGridListItem& grid, const TGridLayout& layout);

class TGridLayoutStore {
 public:
  /// A store of the file `fileName` (nothing is read yet; "" keeps everything in memory).
  explicit TGridLayoutStore(std::string fileName);
  ~TGridLayoutStore();
  TGridLayoutStore(const TGridLayoutStore&) = delete;
  TGridLayoutStore& operator=(const TGridLayoutStore&) = delete;

  /// StateHomeDir() + "/vintrel/grid-layouts.json"; "" when there is no home directory.
  static std::string DefaultFileName();
  const std::string& FileName() const { return FFileName; }

  /// Reads the file. A missing file is an empty store; so is a broken one (false then).
  bool Load();
  /// Writes the file (its directory created, through a temporary file renamed over it). False
  /// when it could not be written; the store keeps its contents.
  bool Save() const;

  /// The layout kept for a grid of a project; none when there is none or it is unreadable.
  std::optional<TGridLayout> Find(std::string_view projectDir, std::string_view gridName) const;
  /// Keeps the layout of a grid (the grid's other keys stay).
  void Put(std::string_view projectDir, std::string_view gridName, const TGridLayout& layout);
  /// The workspace kept for a project (entries that are unreadable are left empty); none when
  /// nothing is kept.
  std::optional<TWorkspaceLayout> FindWorkspace(std::string_view projectDir) const;
  void PutWorkspace(std::string_view projectDir, const TWorkspaceLayout& workspace);

 private:
  /// The object at `key` of a project's entry; null when there is none.
  const nlohmann::json* ProjectEntry(std::string_view projectDir, const char* key) const;

  std::string FFileName;
  std::unique_ptr<nlohmann::json> FDocument;
};

}  // namespace vintrel
