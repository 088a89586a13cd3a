#pragma once
// What the user made of the grids, kept across restarts: per project folder and per grid, the
// width and visibility of each column. The store is one JSON file under the user's state
// directory ($XDG_STATE_HOME/vintrel/grid-layouts.json):
//   {"version": 1, "projects": {"/home/u/shop": {"grids": {"DBGridFile": {
//       "columns": [{"field": "name", "width": 320, "visible": true}, ...]}}}}}
// A grid's object keeps keys it does not know (a later state of the grid, such as its sort
// order, goes beside "columns"), and a missing or broken file is an empty store.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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

/// The columns of a grid in column order.
struct TGridLayout {
  std::vector<TGridColumnLayout> Columns;
  bool operator==(const TGridLayout&) const = default;
};

/// The layout of a grid's columns as they are now.
TGridLayout GridLayoutOf(const TDBGridListItem& grid);
/// Gives the grid's columns the widths and visibility of `layout`: column i takes entry i when
/// both name the same field (a grid whose columns changed since keeps its own for the others).
/// Widths below `minWidth` are raised to it. The number of columns that took an entry.
int ApplyGridLayout(TDBGridListItem& grid, const TGridLayout& layout, int minWidth = 20);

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

 private:
  std::string FFileName;
  std::unique_ptr<nlohmann::json> FDocument;
};

}  // namespace vintrel
