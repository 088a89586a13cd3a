// The browser's tabs over the real snapshot tables: order, captions, columns that exist, the
// catalogue covering every column, renderers by rule, grid set-up, title-click sorting, widths,
// and the detail pane with its "Show" boxes and remembered rows.
#include <gtest/gtest.h>

#include <set>

#include "browse/DBGridList.h"
#include "browse/DetailsPane.h"
#include "browse/FieldInfo.h"
#include "browse/ProjectDataTabs.h"
#include "snapshot/CodeDbData.h"
#include "db/DataBase.h"
#include "util/TavikDataSetToCsvExporter.h"

namespace vintrel {
namespace {

class ProjectDataTabsTest : public ::testing::Test {
 protected:
  // The snapshot data is built around a database object the tests never connect, so every table
  // has its real columns but holds no rows until a test appends them.
  ProjectDataTabsTest() : FCodeData(TCodeDbContext{FDataBase, "unused", "1.0"}) {}
  // Maps a tab item such as "Class" to its table by putting "DataSet" in front, which is the same
  // naming FindProjectDataTab accepts ("DataSetDpc").
  TRecordTable& Table(const std::string& item) { return FCodeData.GetDataSet("DataSet" + item); }
  TDataBase FDataBase;  // never connected: the tables are only created
  TCodeDbData FCodeData;
  // Field catalogue of labels and descriptions; the first test requires an entry for every column
  // any tab lists.
  TFieldInfo FFieldInfo;
};

TEST_F(ProjectDataTabsTest, TabsInOrderWithColumnsOfTheirTables) {
  const std::vector<TProjectDataTab>& tabs = ProjectDataTabs();
  // Exactly 24 tabs are expected, so adding or removing a tab means changing this count and the
  // item list below.
  ASSERT_EQ(tabs.size(), 24U);
  std::vector<std::string> items, captions;
  for (const TProjectDataTab& tab : tabs) {
    items.push_back(tab.Item);
    captions.push_back(tab.Caption);
    SCOPED_TRACE(tab.Item);
    TRecordTable& table = Table(tab.Item);
    EXPECT_EQ(tab.TabName(), "TabSheet" + tab.Item);
    for (const std::string& column : tab.Columns) {
      // Each listed column must exist in the tab's table and have a catalogue entry; the streamed
      // name shows which column failed.
      EXPECT_NE(table.FindField(column), nullptr) << column;
      EXPECT_NE(FFieldInfo.Get(column), nullptr) << column;
    }
  }
  // The tabs must come in exactly this order.
  EXPECT_EQ(items, (std::vector<std::string>{"File",
                                             "NameSpace",
                                             "Const",
                                             "Enum",
                                             "Function",
                                             "Class",
                                             "Interface",
                                             "Trait",
                                             "Property",
                                             "Method",
                                             "VarUsage",
                                             "Argument",
                                             "String",
                                             "ObjectCreate",
                                             "Comment",
                                             "DocCommentParam",
                                             "IfCondition",
                                             "LoopCondition",
                                             "FunctionCall",
                                             "MethodCall",
                                             "ReturnStatement",
                                             "ErrorHandling",
                                             "Dpc",
                                             "TraitUse"}));
  // Captions are checked only at the first, third, eighteenth and last tab, with "Constantes"
  // spelled as the code has it.
  EXPECT_EQ(captions.front(), "Files");
  EXPECT_EQ(captions[2], "Constantes");
  EXPECT_EQ(captions[17], "Loop conditions");
  EXPECT_EQ(captions.back(), "Trait Use");
  // Repeated entries stay: they show twice.
  const TProjectDataTab& dpc = GetProjectDataTab("Dpc");
  // The Dpc tab names object_type twice, and its count of 11 includes both entries, so tab columns
  // are not deduplicated.
  EXPECT_EQ(std::count(dpc.Columns.begin(), dpc.Columns.end(), "object_type"), 2);
  EXPECT_EQ(dpc.Columns.size(), 11U);
  EXPECT_EQ(GetProjectDataTab("Class").Columns.size(), 39U);
  // An unknown item makes GetProjectDataTab throw std::runtime_error naming it in quotes, whereas
  // FindProjectDataTab returns nullptr for the same miss.
  try {
    GetProjectDataTab("Node");
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Tabsheet \"Node\" not found");
  }
}

TEST_F(ProjectDataTabsTest, FindTabByAnyName) {
  struct TCase {
    const char* Name;
    const char* Item;  // nullptr: none
  };
  // A tab is found by its item, by a snake_case form, by its caption in any case ("METHODS",
  // "Variables"), by its table name or by a caption such as "dependency data"; a prefix such as
  // "var" and the empty string find nothing.
  const TCase cases[] = {
      {"method", "Method"},
      {"Method", "Method"},
      {"METHODS", "Method"},
      {"var_usage", "VarUsage"},
      {"VarUsage", "VarUsage"},
      {"Variables", "VarUsage"},
      {"DataSetDpc", "Dpc"},
      {"dependency data", "Dpc"},
      {"name_space", "NameSpace"},
      {"doc_comment_param", "DocCommentParam"},
      {"node", nullptr},
      {"", nullptr},
      {"var", nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TProjectDataTab* tab = FindProjectDataTab(c.Name);
    if (c.Item == nullptr)
      EXPECT_EQ(tab, nullptr);
    else {
      ASSERT_NE(tab, nullptr);
      EXPECT_EQ(tab->Item, c.Item);
    }
  }
}

TEST_F(ProjectDataTabsTest, RenderersByFirstRule) {
  struct TCase {
    const char* Item;
    const char* Field;
    const char* Renderer;  // "" none
  };
  const TCase cases[] = {
      {"File", "is_vendor", "Boolean"},
      {"File", "namespace", "NameSpace"},
      {"NameSpace", "name", "NameSpace"},
      {"Class", "name", ""},
      {"Function", "name", "FunctionName"},
      {"Method", "object_type", "ObjectType"},
      {"File", "size", "FileSize"},
      {"Const", "value", "Value"},
      {"Argument", "default_type_namespace", "NameSpace"},
      {"Method", "line_count", ""},
      {"Dpc", "dpc_type", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Item) + "." + c.Field);
    const TField& field = Table(c.Item).FieldByName(c.Field);
    // The renderer depends on the item, the field and the field's data type: Class.name gets none
    // while Function.name gets FunctionName, and any field ending in namespace, even
    // default_type_namespace, gets NameSpace.
    std::shared_ptr<const TColumnRenderer> r = ColumnRendererFor(c.Item, c.Field, field.DataType());
    std::string kind;
    // Maps the renderer's class to a label; a null pointer or an unlisted class leaves kind empty,
    // and that is what the "no renderer" cases expect.
    if (dynamic_cast<const TColumnRendererBoolean*>(r.get()))
      kind = "Boolean";
    else if (dynamic_cast<const TColumnRendererNameSpace*>(r.get()))
      kind = "NameSpace";
    else if (dynamic_cast<const TColumnRendererFunctionName*>(r.get()))
      kind = "FunctionName";
    else if (dynamic_cast<const TColumnRendererObjectType*>(r.get()))
      kind = "ObjectType";
    else if (dynamic_cast<const TColumnRendererFileSize*>(r.get()))
      kind = "FileSize";
    else if (dynamic_cast<const TColumnRendererValue*>(r.get()))
      kind = "Value";
    EXPECT_EQ(kind, c.Renderer);
  }
}

TEST_F(ProjectDataTabsTest, GridSetUpWidthsAndExport) {
  TDBGridList grids;
  // Setting up the Class tab registers the grid under "DBGridClass" and returns a reference to
  // that entry, which initially sorts on name.
  TDBGridListItem& method = SetupProjectDataGrid(grids, GetProjectDataTab("Class"), Table("Class"), FFieldInfo);
  EXPECT_EQ(grids.Find("DBGridClass"), &method);
  EXPECT_EQ(method.SortFieldName(), "name");
  ASSERT_EQ(method.Columns().size(), GetProjectDataTab("Class").Columns.size());
  const TDBGridColumn& first = method.Columns().front();
  // The first column is titled "Name" from the catalogue, and its title is bold because it is the
  // current sort column.
  EXPECT_EQ(first.Title, "Name");
  EXPECT_TRUE(first.TitleBold);
  auto column = [&](TDBGridListItem& grid, const std::string& field) -> TDBGridColumn& {
    for (TDBGridColumn& c : grid.Columns())
      if (c.FieldName == field) return c;
    throw std::runtime_error("no column " + field);
  };
  EXPECT_EQ(column(method, "public_method_count").Title, "Public methods");
  // public_method_count is in the grid's column list but starts hidden, while line_count starts
  // visible.
  EXPECT_FALSE(column(method, "public_method_count").Visible);
  EXPECT_TRUE(column(method, "line_count").Visible);
  // namespace starts 150 wide and is the Class grid's expanding column.
  EXPECT_EQ(column(method, "namespace").Width, 150);
  // The expanding column takes the rest, at least 100.
  int others = 0;
  // Sums each visible fixed column's width plus one; with a total of others + 40 + 333, namespace
  // gets exactly 333, so the recompute keeps 40 back before sharing out the rest.
  for (const TDBGridColumn& c : method.Columns())
    if (c.Visible && c.FieldName != "namespace") others += c.Width + 1;
  method.RecomputeWidths(others + 40 + 333);
  EXPECT_EQ(column(method, "namespace").Width, 333);
  // A total of 200 leaves less than 100 for namespace, so its width is held at the 100 minimum.
  method.RecomputeWidths(200);
  EXPECT_EQ(column(method, "namespace").Width, 100);
  // Hiding a column gives its width to the expanding one.
  method.RecomputeWidths(others + 40 + 333);
  method.SetColumnVisible("line_count", false);
  // Hiding line_count frees its width plus one, 51, so namespace grows from 333 to 384; this means
  // line_count was 50 wide.
  EXPECT_EQ(column(method, "namespace").Width, 333 + 51);

  // A table without `name` sorts on `id`; a grid without its expanding field keeps widths.
  TDBGridListItem& dpc = SetupProjectDataGrid(grids, GetProjectDataTab("Dpc"), Table("Dpc"), FFieldInfo);
  // The Dpc table has no name field, so the initial sort falls back to id.
  EXPECT_EQ(dpc.SortFieldName(), "id");
  TDBGridListItem& vars = SetupProjectDataGrid(grids, GetProjectDataTab("VarUsage"), Table("VarUsage"), FFieldInfo);
  std::vector<int> before;
  for (const TDBGridColumn& c : vars.Columns()) before.push_back(c.Width);
  // The VarUsage grid has no expanding column, so even a 2000 total leaves every width unchanged.
  vars.RecomputeWidths(2000);
  std::vector<int> after;
  for (const TDBGridColumn& c : vars.Columns()) after.push_back(c.Width);
  EXPECT_EQ(before, after);

  // Export: every column, hidden ones too, with catalogue labels.
  const TTavikDataSetExportConfig config = ExportConfigOf(method, FFieldInfo);
  ASSERT_EQ(config.Fields().size(), method.Columns().size());
  EXPECT_EQ(config.Fields()[0].ColumnTitle, "Name");
  EXPECT_TRUE(config.QuoteValues);
  bool hasHidden = false;
  for (const auto& f : config.Fields()) hasHidden = hasHidden || f.Name == "public_method_count";
  EXPECT_TRUE(hasHidden);
}

TEST_F(ProjectDataTabsTest, DoubleClickActions) {
  // Each item has its double-click action: namespaces filter the files, files open the code viewer
  // on the file, types open the object viewer, and the other items checked here open the code
  // viewer.
  EXPECT_EQ(DoubleClickActionOf("NameSpace"), ddcFilterFilesOnNameSpace);
  EXPECT_EQ(DoubleClickActionOf("File"), ddcCodeViewerFile);
  for (const char* item : {"Class", "Enum", "Interface", "Trait"})
    EXPECT_EQ(DoubleClickActionOf(item), ddcObjectViewer);
  for (const char* item : {"Method", "Dpc", "TraitUse", "Function"})
    EXPECT_EQ(DoubleClickActionOf(item), ddcCodeViewer);
}

/// A class table with three rows for sorting and the detail pane.
class GridRowsTest : public ProjectDataTabsTest {
 protected:
  // Appends three rows out of name and line order: Beta (20), Alpha (5) and Gamma (100). Only
  // Alpha (id 2) is readonly, and every namespace is stored as "-global-".
  void SetUp() override {
    TRecordTable& table = Table("Class");
    const struct {
      int Id;
      const char* Name;
      int Lines;
    } rows[] = {{1, "Beta", 20}, {2, "Alpha", 5}, {3, "Gamma", 100}};
    for (const auto& r : rows) {
      table.Append();
      table.FieldByName("id").SetAsInteger(r.Id);
      table.FieldByName("name").SetAsString(r.Name);
      table.FieldByName("line_count").SetAsInteger(r.Lines);
      table.FieldByName("namespace").SetAsString("-global-");
      table.FieldByName("is_readonly").SetAsBoolean(r.Id == 2);
      table.Post();
    }
    // Puts the cursor back on record 1 (Beta) after the appends.
    table.First();
  }
  // Reads each grid row's table row through RowAt, so the values come out in the grid's sort order
  // rather than the table's order.
  std::vector<std::string> Shown(const TDBGridListItem& grid, const std::string& field) {
    std::vector<std::string> values;
    const int f = grid.DataSet().FieldByName(field).Index();
    for (int i = 0; i < grid.DataSet().RecordCount(); ++i) values.push_back(CellText(grid.DataSet(), grid.RowAt(i), f));
    return values;
  }
};

TEST_F(GridRowsTest, TitleClicksAlternateDescendingAndAscending) {
  TDBGridList grids;
  TDBGridListItem& grid = SetupProjectDataGrid(grids, GetProjectDataTab("Class"), Table("Class"), FFieldInfo);
  int lines = -1, name = -1;
  for (std::size_t i = 0; i < grid.Columns().size(); ++i) {
    if (grid.Columns()[i].FieldName == "line_count") lines = static_cast<int>(i);
    if (grid.Columns()[i].FieldName == "name") name = static_cast<int>(i);
  }
  using V = std::vector<std::string>;
  // The first click on a column sorts it descending (100, 20, 5), makes its title bold and clears
  // the bold from the previous sort column, name.
  ASSERT_TRUE(grid.TitleClick(lines));
  EXPECT_EQ(Shown(grid, "line_count"), (V{"100", "20", "5"}));
  EXPECT_TRUE(grid.Columns()[static_cast<std::size_t>(lines)].TitleBold);
  EXPECT_FALSE(grid.Columns()[static_cast<std::size_t>(name)].TitleBold);
  // The cursor is on the first grid row.
  EXPECT_EQ(Table("Class").FieldByName("line_count").AsInteger(), 100);
  // Each further click on the same column flips the direction: ascending (5, 20, 100), then
  // descending again.
  ASSERT_TRUE(grid.TitleClick(lines));
  EXPECT_EQ(Shown(grid, "line_count"), (V{"5", "20", "100"}));
  EXPECT_EQ(Table("Class").FieldByName("line_count").AsInteger(), 5);
  ASSERT_TRUE(grid.TitleClick(lines));
  EXPECT_EQ(Shown(grid, "line_count"), (V{"100", "20", "5"}));
  // Text columns sort as text; a new column starts descending again.
  ASSERT_TRUE(grid.TitleClick(name));
  EXPECT_EQ(Shown(grid, "name"), (V{"Gamma", "Beta", "Alpha"}));
  // RecNoOfGridRow and GridRowOfRecNo undo each other for a valid grid row.
  EXPECT_EQ(grid.GridRowOfRecNo(grid.RecNoOfGridRow(1)), 1);
  // A column index out of range returns false and does not sort.
  EXPECT_FALSE(grid.TitleClick(999));
  // A grid added directly with a false last argument refuses title clicks even on its one valid
  // column.
  TDBGridListItem& fixed = grids.Add("DBGridFixed", Table("Class"), "name", "", false);
  fixed.AddColumn("name", "Name", nullptr, 50);
  EXPECT_FALSE(fixed.TitleClick(0));
}

TEST_F(GridRowsTest, TitleClickCanKeepTheRecord) {
  TDBGridList grids;
  TDBGridListItem& grid = SetupProjectDataGrid(grids, GetProjectDataTab("Class"), Table("Class"), FFieldInfo);
  int lines = -1;
  for (std::size_t i = 0; i < grid.Columns().size(); ++i)
    if (grid.Columns()[i].FieldName == "line_count") lines = static_cast<int>(i);
  // SortColumn is -1 until a title click sorts the grid.
  EXPECT_EQ(grid.SortColumn(), -1);
  TRecordTable& table = Table("Class");
  // With the cursor on Beta, the middle row by line count, the keep-record flag leaves the cursor
  // on Beta through every direction change. Its grid row, read at column 0 (name), still shows
  // Beta.
  ASSERT_TRUE(table.Locate("name", {std::string("Beta")}));
  for (int click = 0; click < 3; ++click) {  // descending, ascending, descending
    ASSERT_TRUE(grid.TitleClick(lines, true));
    EXPECT_EQ(table.FieldByName("name").AsString(), "Beta");
    EXPECT_EQ(grid.ShownText(grid.GridRowOfRecNo(table.RecNo()), 0), "Beta");
  }
  EXPECT_EQ(grid.SortColumn(), lines);
}

TEST_F(GridRowsTest, CellTextsAsShownAndStored) {
  TDBGridList grids;
  TDBGridListItem& grid = SetupProjectDataGrid(grids, GetProjectDataTab("Class"), Table("Class"), FFieldInfo);
  auto column = [&grid](const std::string& field) {
    for (std::size_t i = 0; i < grid.Columns().size(); ++i)
      if (grid.Columns()[i].FieldName == field) return static_cast<int>(i);
    return -1;
  };
  const int name = column("name"), nameSpace = column("namespace"), readonly = column("is_readonly");
  const int lines = column("line_count");
  // Row 1 is "Alpha": readonly, in the global namespace.
  EXPECT_EQ(grid.ShownText(1, readonly), "Yes");
  EXPECT_EQ(grid.StoredText(1, readonly), "True");
  EXPECT_EQ(grid.ShownText(1, nameSpace), "global");
  EXPECT_EQ(grid.StoredText(1, nameSpace), "-global-");
  // A grid row or column index out of range gives empty text instead of failing.
  EXPECT_EQ(grid.ShownText(9, name), "");
  EXPECT_EQ(grid.StoredText(0, 999), "");
  // Only the integer column counts as a number column; the boolean one does not, because it is
  // shown as Yes or No.
  EXPECT_TRUE(grid.IsNumberColumn(lines));
  EXPECT_FALSE(grid.IsNumberColumn(name));
  EXPECT_FALSE(grid.IsNumberColumn(readonly));  // a boolean reads Yes / No
  // A row as shown: the visible columns between tabs.
  std::string expected;
  // A tab goes before every visible column after index 0, and hidden columns add nothing.
  for (std::size_t i = 0; i < grid.Columns().size(); ++i) {
    if (!grid.Columns()[i].Visible) continue;
    if (!expected.empty() || i > 0) expected += '\t';
    expected += grid.ShownText(1, static_cast<int>(i));
  }
  EXPECT_EQ(grid.RowText(1), expected);
  EXPECT_EQ(grid.RowText(1).substr(0, 6), "Alpha\t");
}

TEST_F(GridRowsTest, CountsOfShownAndAllRows) {
  TDBGridList grids;
  TDBGridListItem& grid = SetupProjectDataGrid(grids, GetProjectDataTab("Class"), Table("Class"), FFieldInfo);
  TRecordTable& table = Table("Class");
  // TotalRecordCount ignores the filter: it stays 3 while the filter leaves 2 rows, and also while
  // it leaves none.
  EXPECT_EQ(grid.TotalRecordCount(), 3);
  table.SetFilter("line_count >= 20");
  table.SetFiltered(true);
  EXPECT_EQ(table.RecordCount(), 2);
  EXPECT_EQ(grid.TotalRecordCount(), 3);
  table.SetFilter("line_count >= 1000");
  EXPECT_EQ(grid.TotalRecordCount(), 3);
  table.SetFiltered(false);
  table.First();
  // Deleting the first record (Beta) lowers the total to 2.
  table.Delete();  // a deleted row is no row
  EXPECT_EQ(grid.TotalRecordCount(), 2);
  struct TCase {
    int Shown, Total;
    const char* Count;
    const char* Empty;
  };
  // At a total of 1 the word is "row", and large numbers get comma separators. The empty text
  // tells a filter that hides everything ("No rows match the filters") from a table with no rows
  // ("No rows"), and is blank whenever a row is shown.
  for (const TCase& c : {TCase{3, 12, "3 of 12 rows", ""}, TCase{1, 1, "1 of 1 row", ""},
                         TCase{0, 12, "0 of 12 rows", "No rows match the filters"},
                         TCase{0, 0, "0 of 0 rows", "No rows"}, TCase{1258, 9442, "1,258 of 9,442 rows", ""}}) {
    EXPECT_EQ(GridCountText(c.Shown, c.Total), c.Count);
    EXPECT_EQ(GridEmptyText(c.Shown, c.Total), c.Empty);
  }
}

TEST_F(GridRowsTest, DetailPaneRowsShowBoxesAndRememberedRows) {
  TDBGridList grids;
  TDBGridListItem& classes = SetupProjectDataGrid(grids, GetProjectDataTab("Class"), Table("Class"), FFieldInfo);
  // The trait grid is held in a variable named methods.
  TDBGridListItem& methods = SetupProjectDataGrid(grids, GetProjectDataTab("Trait"), Table("Trait"), FFieldInfo);
  TDetailsPane pane;
  // Record 2 is Alpha, the second row appended, so the pane describes that row.
  Table("Class").SetRecNo(2);
  // SetDetails fills DataSetDetails with one row per grid column, copied from the grid's current
  // record.
  pane.SetDetails(&classes);
  TRecordTable& d = pane.DataSetDetails;
  ASSERT_EQ(d.RecordCount(), static_cast<int>(classes.Columns().size()));  // no csOff column in the class grid
  ASSERT_TRUE(d.Locate("field_name", {std::string("is_readonly")}));
  // Each detail row holds the catalogue label, the raw stored value and the catalogue description
  // of its field.
  EXPECT_EQ(d.FieldByName("name").AsString(), "Is readonly");
  EXPECT_EQ(d.FieldByName("value").AsString(), "True");
  EXPECT_EQ(d.FieldByName("info").AsString(), "Is Class readonly.");
  // Every row also holds the value as the grid shows it.
  for (d.First(); !d.Eof(); d.Next()) {
    const std::string field = d.FieldByName("field_name").AsString();
    for (std::size_t i = 0; i < classes.Columns().size(); ++i) {
      if (classes.Columns()[i].FieldName != field) continue;
      // For each detail row, the shown text must equal the text of the spans the grid renders for
      // that cell, and shown_italic follows whether the first span is italic.
      const TCellSpans shown = classes.CellSpans(Table("Class").CurrentRow(), static_cast<int>(i));
      EXPECT_EQ(d.FieldByName("shown").AsString(), SpansText(shown)) << field;
      EXPECT_EQ(d.FieldByName("shown_italic").AsBoolean(), !shown.empty() && shown.front().Italic) << field;
    }
  }
  ASSERT_TRUE(d.Locate("field_name", {std::string("is_readonly")}));
  EXPECT_EQ(d.FieldByName("shown").AsString(), "Yes");
  ASSERT_TRUE(d.Locate("field_name", {std::string("namespace")}));
  EXPECT_EQ(d.FieldByName("shown").AsString(), "global");
  // The renderer shows the global namespace in italic, and the pane copies that flag.
  EXPECT_TRUE(d.FieldByName("shown_italic").AsBoolean());
  ASSERT_TRUE(d.Locate("field_name", {std::string("is_readonly")}));
  EXPECT_TRUE(d.FieldByName("is_column_visible").AsBoolean());
  // A column marked csOn has no Show box, so ToggleShow on it changes nothing and returns false.
  EXPECT_FALSE(pane.HasShowBox(d.RecNo()));  // csOn: no box
  EXPECT_FALSE(pane.ToggleShow());
  ASSERT_TRUE(d.Locate("field_name", {std::string("name")}));
  EXPECT_EQ(d.FieldByName("value").AsString(), "Alpha");

  // Show a hidden column of the trait grid and hide a shown one.
  pane.SetDetails(&methods);
  // The trait table has no rows, so each value is blank while the column rows are still listed.
  EXPECT_EQ(d.FieldByName("value").AsString(), "");  // no records
  ASSERT_TRUE(d.Locate("field_name", {std::string("public_method_count")}));
  EXPECT_FALSE(d.FieldByName("is_column_visible").AsBoolean());
  // A hidden column gets a Show box; ToggleShow makes the grid column visible and leaves the pane
  // on the same row.
  EXPECT_TRUE(pane.HasShowBox(d.RecNo()));
  auto visible = [&](const std::string& field) {
    for (const TDBGridColumn& c : methods.Columns())
      if (c.FieldName == field) return c.Visible;
    return false;
  };
  EXPECT_FALSE(visible("public_method_count"));
  ASSERT_TRUE(pane.ToggleShow());
  EXPECT_TRUE(visible("public_method_count"));
  EXPECT_EQ(d.FieldByName("field_name").AsString(), "public_method_count");  // the pane keeps its row
  ASSERT_TRUE(d.Locate("field_name", {std::string("line_count")}));
  // Toggling a visible column with a box, line_count, hides it in the trait grid.
  ASSERT_TRUE(pane.ToggleShow());
  EXPECT_FALSE(visible("line_count"));
  const int methodRow = d.RecNo();

  // Back to classes: the row last selected there comes back; then traits again.
  pane.SetDetails(&classes);
  // The pane remembers the last detail row for each grid: classes comes back on "name", where the
  // earlier Locate left it, and later on record 5.
  EXPECT_EQ(d.FieldByName("field_name").AsString(), "name");
  d.SetRecNo(5);
  pane.SetDetails(&methods);
  EXPECT_EQ(d.RecNo(), methodRow);
  ASSERT_TRUE(d.Locate("field_name", {std::string("public_method_count")}));
  // The visibility changed through the pane stays on the grid after switching away and back.
  EXPECT_TRUE(d.FieldByName("is_column_visible").AsBoolean());
  pane.SetDetails(&classes);
  EXPECT_EQ(d.RecNo(), 5);
  // Fields with an entry but no column are noted.
  EXPECT_NE(std::find(pane.MissingFields().begin(), pane.MissingFields().end(), "id"), pane.MissingFields().end());
  // Passing nullptr empties the detail data set.
  pane.SetDetails(nullptr);
  EXPECT_TRUE(d.IsEmpty());
}

}  // namespace
}  // namespace vintrel
