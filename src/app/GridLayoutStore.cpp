/*
 * Remembers, per project directory, how each named grid was laid out (column widths, visibility
 * and sort) and the workspace state, in a JSON document held in memory. Load replaces the document
 * from the file, Find and FindWorkspace read from it, and Put and PutWorkspace change it; nothing
 * reaches disk until Save writes the whole document. GridLayoutOf takes a layout from a live grid,
 * and ApplyGridLayout and ApplyGridSort give it back. The document nests "projects", then the
 * directory, then "grids" (each with "columns" and "sort") and "workspace"; readers pass over
 * parts of the wrong JSON type instead of failing.
 */
#include "app/GridLayoutStore.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "browse/DBGridList.h"
#include "util/RecordTable.h"
#include "util/XdgPaths.h"

namespace vintrel {

namespace {

constexpr int kVersion = 1;
// Widths read from the file are clamped to 0..5000, so a hand-edited file cannot give a column a
// negative or huge width.
constexpr int kMaxWidth = 5000;

nlohmann::json EmptyDocument() { return nlohmann::json{{"version", kVersion}, {"projects", nlohmann::json::object()}}; }

/// The object at `key` of `parent`, made an empty object when it is missing or not an object.
nlohmann::json& ObjectAt(nlohmann::json& parent, std::string_view key) {
  // operator[] inserts a null member for a missing key, and the next line replaces that null; so
  // Put discards a wrong-typed entry that came from a loaded file.
  nlohmann::json& child = parent[std::string(key)];
  if (!child.is_object()) child = nlohmann::json::object();
  return child;
}

std::optional<TGridColumnLayout> ColumnOf(const nlohmann::json& entry) {
  if (!entry.is_object()) return std::nullopt;
  const auto field = entry.find("field");
  const auto width = entry.find("width");
  if (field == entry.end() || !field->is_string() || width == entry.end() || !width->is_number_integer())
    return std::nullopt;
  TGridColumnLayout column;
  column.Field = field->get<std::string>();
  // Example: 9000 is read as 5000, and -3 as 0.
  column.Width = static_cast<int>(std::clamp<std::int64_t>(width->get<std::int64_t>(), 0, kMaxWidth));
  const auto visible = entry.find("visible");
  // A missing or non-boolean "visible" counts as visible, so only an explicit false hides a
  // column.
  column.Visible = visible == entry.end() || !visible->is_boolean() || visible->get<bool>();
  return column;
}

/// The text at `key` of `object`; empty when it is missing or not text.
std::string StringAt(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace

TGridLayout GridLayoutOf(const TDBGridListItem& grid) {
  TGridLayout layout;
  for (const TDBGridColumn& column : grid.Columns())
    layout.Columns.push_back({column.FieldName, column.Width, column.Visible});
  const int sorted = grid.SortColumn();
  // A negative or out-of-range sort column means the grid is unsorted, and SortField stays empty.
  if (sorted >= 0 && sorted < static_cast<int>(grid.Columns().size())) {
    layout.SortField = grid.Columns()[static_cast<std::size_t>(sorted)].FieldName;
    layout.SortDescending = grid.Descending();
  }
  return layout;
}

bool ApplyGridSort(TDBGridListItem& grid, const TGridLayout& layout) {
  if (layout.SortField.empty()) return false;
  const auto& columns = grid.Columns();
  const auto found = std::find_if(columns.begin(), columns.end(),
                                  [&](const TDBGridColumn& column) { return column.FieldName == layout.SortField; });
  if (found == columns.end()) return false;
  const int column = static_cast<int>(found - columns.begin());
  // The index name carries the direction: descending uses the bare field name, while ascending
  // adds "asc_" in front, e.g. "asc_size" for the field "size".
  const std::string index = layout.SortDescending ? layout.SortField : "asc_" + layout.SortField;
  // The grid is already sorted as asked, so this returns false; true means the grid's order was
  // changed here.
  if (grid.SortColumn() == column && grid.Descending() == layout.SortDescending &&
      SameFieldName(grid.DataSet().IndexName(), index))
    return false;
  // Clicks on a title alternate between descending and ascending.
  for (int click = 0; click < 2; ++click) {
    if (!grid.TitleClick(column, true)) return false;
    if (grid.Descending() == layout.SortDescending) return true;
  }
  return false;
}

int ApplyGridLayout(TDBGridListItem& grid, const TGridLayout& layout, int minWidth) {
  int applied = 0;
  auto& columns = grid.Columns();
  // Columns match by position and field name. A position whose field differs is skipped, so a
  // layout saved for another column order restores only the columns that still line up.
  for (std::size_t i = 0; i < columns.size() && i < layout.Columns.size(); ++i) {
    const TGridColumnLayout& kept = layout.Columns[i];
    if (kept.Field != columns[i].FieldName) continue;
    // Widths are raised to minWidth: a kept width of 20 with minWidth 40 becomes 40.
    columns[i].Width = std::max(kept.Width, minWidth);
    columns[i].Visible = kept.Visible;
    ++applied;
  }
  return applied;
}

TGridLayoutStore::TGridLayoutStore(std::string fileName)
    : FFileName(std::move(fileName)), FDocument(std::make_unique<nlohmann::json>(EmptyDocument())) {}

TGridLayoutStore::~TGridLayoutStore() = default;

std::string TGridLayoutStore::DefaultFileName() {
  const std::string base = StateHomeDir();
  if (base.empty()) return {};
  // A base of "/" is dropped so that the path starts "/vintrel" and not "//vintrel". An empty base
  // gives an empty name, with which Load reports success and Save fails.
  return (base == "/" ? std::string() : base) + "/vintrel/grid-layouts.json";
}

// Resets the document before reading, so any failure leaves an empty document rather than an
// earlier one. A file that cannot be opened, such as one not written yet, is not an error.
bool TGridLayoutStore::Load() {
  *FDocument = EmptyDocument();
  if (FFileName.empty()) return true;
  std::ifstream in(FFileName, std::ios::binary);
  if (!in) return true;
  std::stringstream text;
  text << in.rdbuf();
  // Parsing without exceptions yields a discarded value on bad JSON, which the next line catches.
  nlohmann::json read = nlohmann::json::parse(text.str(), nullptr, false);
  if (read.is_discarded() || !read.is_object()) return false;
  const auto projects = read.find("projects");
  if (projects == read.end() || !projects->is_object()) return false;
  *FDocument = std::move(read);
  return true;
}

bool TGridLayoutStore::Save() const {
  if (FFileName.empty()) return false;
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path path(FFileName);
  // A failure to create the directory is not checked here; it shows up as the temporary file
  // failing to open.
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), error);
  // Written beside the file and renamed over it: a crash never leaves half a file.
  const std::string temporary = FFileName + ".tmp" + std::to_string(::getpid());
  {
    // The process id in the temporary name keeps two running instances from writing the same
    // temporary file.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << FDocument->dump(1) << '\n';
    if (!out.flush()) return false;
  }
  fs::rename(temporary, path, error);
  // The temporary file is removed when the rename fails, and the rename's error decides the
  // result.
  if (error) fs::remove(temporary, error);
  return !error;
}

// The returned pointer points into FDocument and is valid only until the document is changed.
const nlohmann::json* TGridLayoutStore::ProjectEntry(std::string_view projectDir, const char* key) const {
  const auto projects = FDocument->find("projects");
  if (projects == FDocument->end() || !projects->is_object()) return nullptr;
  const auto project = projects->find(std::string(projectDir));
  if (project == projects->end() || !project->is_object()) return nullptr;
  const auto entry = project->find(key);
  return entry != project->end() && entry->is_object() ? &*entry : nullptr;
}

std::optional<TGridLayout> TGridLayoutStore::Find(std::string_view projectDir, std::string_view gridName) const {
  const nlohmann::json* grids = ProjectEntry(projectDir, "grids");
  if (grids == nullptr) return std::nullopt;
  const auto grid = grids->find(std::string(gridName));
  if (grid == grids->end() || !grid->is_object()) return std::nullopt;
  const auto columns = grid->find("columns");
  if (columns == grid->end() || !columns->is_array()) return std::nullopt;
  TGridLayout layout;
  for (const nlohmann::json& entry : *columns) {
    const std::optional<TGridColumnLayout> column = ColumnOf(entry);
    // One malformed column voids the whole grid's layout, so a partial layout is never applied.
    if (!column) return std::nullopt;
    layout.Columns.push_back(*column);
  }
  const auto sort = grid->find("sort");
  if (sort != grid->end() && sort->is_object()) {
    layout.SortField = StringAt(*sort, "field");
    const auto descending = sort->find("descending");
    layout.SortDescending = descending != sort->end() && descending->is_boolean() && descending->get<bool>();
  }
  return layout;
}

void TGridLayoutStore::Put(std::string_view projectDir, std::string_view gridName, const TGridLayout& layout) {
  nlohmann::json& grids = ObjectAt(ObjectAt(ObjectAt(*FDocument, "projects"), projectDir), "grids");
  nlohmann::json& grid = ObjectAt(grids, gridName);
  nlohmann::json columns = nlohmann::json::array();
  for (const TGridColumnLayout& column : layout.Columns)
    columns.push_back({{"field", column.Field}, {"width", column.Width}, {"visible", column.Visible}});
  grid["columns"] = std::move(columns);
  // Columns are replaced whole, and an empty SortField removes a stored sort so that it is not
  // restored later.
  if (layout.SortField.empty())
    grid.erase("sort");
  else
    grid["sort"] = {{"field", layout.SortField}, {"descending", layout.SortDescending}};
}

std::optional<TWorkspaceLayout> TGridLayoutStore::FindWorkspace(std::string_view projectDir) const {
  const nlohmann::json* kept = ProjectEntry(projectDir, "workspace");
  if (kept == nullptr) return std::nullopt;
  TWorkspaceLayout workspace;
  workspace.Geometry = StringAt(*kept, "geometry");
  workspace.Tab = StringAt(*kept, "tab");
  workspace.DataTab = StringAt(*kept, "data_tab");
  const auto filters = kept->find("filters");
  if (filters != kept->end() && filters->is_array()) {
    // Unlike columns, a malformed filter pair is skipped on its own and the other pairs are kept.
    for (const nlohmann::json& entry : *filters)
      if (entry.is_array() && entry.size() == 2 && entry[0].is_string() && entry[1].is_string())
        workspace.Filters.emplace_back(entry[0].get<std::string>(), entry[1].get<std::string>());
  }
  return workspace;
}

void TGridLayoutStore::PutWorkspace(std::string_view projectDir, const TWorkspaceLayout& workspace) {
  // Only the four keys below are overwritten; any other member of the workspace object is left as
  // it was.
  nlohmann::json& kept = ObjectAt(ObjectAt(ObjectAt(*FDocument, "projects"), projectDir), "workspace");
  kept["geometry"] = workspace.Geometry;
  kept["tab"] = workspace.Tab;
  kept["data_tab"] = workspace.DataTab;
  nlohmann::json filters = nlohmann::json::array();
  for (const auto& [name, value] : workspace.Filters) filters.push_back({name, value});
  kept["filters"] = std::move(filters);
}

}  // namespace vintrel
