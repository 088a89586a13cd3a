// The store of the grids' column layouts: kept per project and grid across a new store over
// the same file, matched to the grid's columns by place and field, and a missing or broken
// file taken as an empty store.
#include "app/GridLayoutStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "AppTestDir.h"
#include "browse/DBGridList.h"
#include "support/ScopedEnv.h"
#include "util/RecordTable.h"

namespace vintrel {
namespace {

using test::TAppTestDir;

// Sets only the columns, leaving the other members, including the sort, at their defaults.
TGridLayout Layout(std::initializer_list<TGridColumnLayout> columns) {
  TGridLayout layout;
  layout.Columns = columns;
  return layout;
}

TEST(GridLayoutStore, KeptPerProjectAndGridAcrossStores) {
  TAppTestDir dir;
  // Save must create the missing state/vintrel directories on the way.
  const std::string file = dir / "state/vintrel/grid-layouts.json";
  const TGridLayout files = Layout({{"name", 420, true}, {"size", 60, false}});
  const TGridLayout classes = Layout({{"name", 150, true}});
  {
    TGridLayoutStore store(file);
    // A missing file is no error: Load returns true and the store starts empty.
    ASSERT_TRUE(store.Load());  // no file yet
    EXPECT_FALSE(store.Find("/p/shop", "DBGridFile"));
    store.Put("/p/shop", "DBGridFile", files);
    store.Put("/p/shop", "DBGridClass", classes);
    // Layouts are keyed by project path first, then by grid name; "/p/blog" has its own
    // "DBGridFile" entry.
    store.Put("/p/blog", "DBGridFile", Layout({{"name", 99, true}}));
    ASSERT_TRUE(store.Save());  // the directories are made
  }
  TGridLayoutStore again(file);
  ASSERT_TRUE(again.Load());
  EXPECT_EQ(again.Find("/p/shop", "DBGridFile"), files);
  EXPECT_EQ(again.Find("/p/shop", "DBGridClass"), classes);
  EXPECT_EQ(again.Find("/p/blog", "DBGridFile")->Columns.at(0).Width, 99);
  EXPECT_FALSE(again.Find("/p/shop", "DBGridMethod"));
  EXPECT_FALSE(again.Find("/p/other", "DBGridFile"));
  // A second Put replaces the grid's columns.
  again.Put("/p/shop", "DBGridFile", classes);
  EXPECT_EQ(again.Find("/p/shop", "DBGridFile"), classes);
}

TEST(GridLayoutStore, OtherKeysOfAGridSurviveAWrite) {
  TAppTestDir dir;
  const std::string file = dir / "grid-layouts.json";
  // A grid holds a key this program does not know ("note"), and the column has no "visible" key.
  // Put followed by Save must keep "note" in the file.
  test::WriteBytes(file, R"({"version":1,"projects":{"/p":{"grids":{"G":{"note":{"by":"a later program"},)"
                         R"("columns":[{"field":"name","width":80}]}}}}})");
  TGridLayoutStore store(file);
  ASSERT_TRUE(store.Load());
  EXPECT_EQ(store.Find("/p", "G"), Layout({{"name", 80, true}}));  // "visible" defaults to true
  store.Put("/p", "G", Layout({{"name", 90, false}}));
  ASSERT_TRUE(store.Save());
  const std::string text = test::ReadBytes(file);
  EXPECT_NE(text.find("\"note\""), std::string::npos) << text;
  TGridLayoutStore again(file);
  ASSERT_TRUE(again.Load());
  EXPECT_EQ(again.Find("/p", "G"), Layout({{"name", 90, false}}));
}

TEST(GridLayoutStore, BrokenFilesAreEmptyStores) {
  struct TCase {
    const char* Name;
    const char* Text;
    bool LoadOk;
  };
  // Load returns false only when the top level is unusable: the text does not parse, is not an
  // object, or its "projects" is not an object. A wrongly typed entry further down only drops that
  // entry, and Load still succeeds. In every case Find returns nothing for the grid.
  const TCase cases[] = {
      {"not json", "{\"version\":1, \"projects\": {", false},
      {"binary", "\x01\x02\xff", false},
      {"array", "[1,2]", false},
      {"projects not an object", R"({"projects":[]})", false},
      {"project not an object", R"({"projects":{"/p":7}})", true},
      {"columns not an array", R"({"projects":{"/p":{"grids":{"G":{"columns":{}}}}}})", true},
      {"width not a number", R"({"projects":{"/p":{"grids":{"G":{"columns":[{"field":"a","width":"9"}]}}}}})", true},
      {"column without field", R"({"projects":{"/p":{"grids":{"G":{"columns":[{"width":9}]}}}}})", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TAppTestDir dir;
    const std::string file = dir / "grid-layouts.json";
    test::WriteBytes(file, c.Text);
    TGridLayoutStore store(file);
    EXPECT_EQ(store.Load(), c.LoadOk);
    EXPECT_FALSE(store.Find("/p", "G"));
    // Still usable: a layout put now is written over the broken file.
    store.Put("/p", "G", Layout({{"a", 40, true}}));
    ASSERT_TRUE(store.Save());
    TGridLayoutStore again(file);
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.Find("/p", "G"), Layout({{"a", 40, true}}));
  }
}

TEST(GridLayoutStore, UnwritablePlaceIsRefusedWithoutLosingTheLayouts) {
  TAppTestDir dir;
  test::WriteBytes(dir / "file", "x");
  // A regular file sits where a directory is needed, so Save fails, but the layout stays in
  // memory.
  TGridLayoutStore store(dir / "file/sub/grid-layouts.json");  // a file where a directory must go
  store.Put("/p", "G", Layout({{"a", 40, true}}));
  EXPECT_FALSE(store.Save());
  EXPECT_EQ(store.Find("/p", "G"), Layout({{"a", 40, true}}));
}

TEST(GridLayoutStore, DefaultFileIsUnderTheStateDirectory) {
  // TScopedEnv sets XDG_STATE_HOME for this scope only; the default file goes under it in
  // vintrel/.
  test::TScopedEnv state("XDG_STATE_HOME", std::string("/x/state"));
  EXPECT_EQ(TGridLayoutStore::DefaultFileName(), "/x/state/vintrel/grid-layouts.json");
}

TEST(GridLayoutStore, LayoutsMatchColumnsByPlaceAndField) {
  TRecordTable table("DataSetT");
  table.FieldDefs().Add("name", ftString, 50);
  table.FieldDefs().Add("size", ftInteger);
  table.CreateDataSet();
  TDBGridListItem grid("DBGridT", table, "name", "name", true);
  grid.AddColumn("name", "Name", nullptr, 100);
  grid.AddColumn("size", "Size", nullptr, 50);
  grid.AddColumn("size", "Size again", nullptr, 50);
  // The grid's columns changed since: the third entry names another field and is skipped.
  const int applied = ApplyGridLayout(grid, Layout({{"name", 5, true}, {"size", 70, false}, {"name", 300, false}}));
  EXPECT_EQ(applied, 2);
  EXPECT_EQ(grid.Columns()[0].Width, 20);  // raised to the least width
  EXPECT_EQ(grid.Columns()[1].Width, 70);
  EXPECT_FALSE(grid.Columns()[1].Visible);
  EXPECT_EQ(grid.Columns()[2].Width, 50);
  EXPECT_TRUE(grid.Columns()[2].Visible);
  // GridLayoutOf reads every column back, including the one no entry touched.
  EXPECT_EQ(GridLayoutOf(grid), Layout({{"name", 20, true}, {"size", 70, false}, {"size", 50, true}}));
}

TEST(GridLayoutStore, SortOrderIsKeptAndAppliedAsTitleClicksWould) {
  // Each grid over a table of its own: a table keeps the order its last grid gave it.
  std::vector<std::unique_ptr<TRecordTable>> tables;
  // Each grid reads its own table; the vector keeps the tables alive for as long as the grids
  // refer to them. Rows are b/2, c/1, a/3.
  auto makeGrid = [&tables] {
    auto& table = *tables.emplace_back(std::make_unique<TRecordTable>("DataSetT"));
    table.FieldDefs().Add("name", ftString, 50);
    table.FieldDefs().Add("size", ftInteger);
    table.CreateDataSet();
    for (const auto& [name, size] : {std::pair{"b", 2}, {"c", 1}, {"a", 3}}) {
      table.Append();
      table.FieldByName("name").SetAsString(name);
      table.FieldByName("size").SetAsInteger(size);
      table.Post();
    }
    auto grid = std::make_unique<TDBGridListItem>("DBGridT", table, "name", "name", true);
    grid->AddColumn("name", "Name", nullptr, 100);
    grid->AddColumn("size", "Size", nullptr, 50);
    return grid;
  };
  // Walks the grid's rows through RecNoOfGridRow, so the names come out in the order the grid
  // shows them.
  auto shownNames = [](const TDBGridListItem& grid) {
    std::string names;
    for (int row = 0; row < grid.DataSet().RecordCount(); ++row) {
      grid.DataSet().SetRecNo(grid.RecNoOfGridRow(row));
      names += grid.DataSet().FieldByName("name").AsString();
    }
    return names;
  };
  struct TCase {
    const char* Name;
    int Clicks;  // on "size" before the layout is taken
    bool Descending;
    bool Applied;
    const char* Shown;
  };
  // The first title click on "size" sorts descending and a second click ascending. Descending
  // gives a3 b2 c1, shown as "abc"; ascending gives c1 b2 a3, shown as "cba". "Clicks" puts the
  // target grid in an order first: one click already matches a kept descending sort, so nothing is
  // applied.
  const TCase cases[] = {
      {"descending from the table's order", 0, true, true, "abc"},
      {"ascending from the table's order", 0, false, true, "cba"},
      {"already so", 1, true, false, "abc"},
      {"ascending from descending", 1, false, true, "cba"},
      {"descending from ascending", 2, true, true, "abc"},
  };
  TAppTestDir dir;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TGridLayoutStore store(dir / "layouts.json");
    auto sorted = makeGrid();
    ASSERT_TRUE(sorted->TitleClick(1));
    if (!c.Descending) {
      ASSERT_TRUE(sorted->TitleClick(1));
    }
    store.Put("/p", "DBGridT", GridLayoutOf(*sorted));
    ASSERT_TRUE(store.Save());
    TGridLayoutStore again(dir / "layouts.json");
    ASSERT_TRUE(again.Load());
    const std::optional<TGridLayout> kept = again.Find("/p", "DBGridT");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->SortField, "size");
    EXPECT_EQ(kept->SortDescending, c.Descending);

    auto grid = makeGrid();
    for (int i = 0; i < c.Clicks; ++i) ASSERT_TRUE(grid->TitleClick(1));
    // ApplyGridSort clicks the title as often as needed and returns whether it changed the order.
    EXPECT_EQ(ApplyGridSort(*grid, *kept), c.Applied);
    EXPECT_EQ(grid->SortColumn(), 1);
    EXPECT_EQ(grid->Descending(), c.Descending);
    EXPECT_EQ(shownNames(*grid), c.Shown);
  }
  // No sort kept, or one on a field the grid no longer has: the grid keeps its order.
  auto grid = makeGrid();
  EXPECT_FALSE(ApplyGridSort(*grid, Layout({{"name", 10, true}})));
  TGridLayout gone = Layout({{"name", 10, true}});
  gone.SortField = "gone";
  EXPECT_FALSE(ApplyGridSort(*grid, gone));
  // -1 as SortColumn means the grid is unsorted.
  EXPECT_EQ(grid->SortColumn(), -1);
}

TEST(GridLayoutStore, WorkspaceIsKeptPerProjectBesideTheGrids) {
  TAppTestDir dir;
  const std::string file = dir / "grid-layouts.json";
  TWorkspaceLayout shop{"AdnQywAD", "TabData", "Class", {{"CodeSource", "NoVendor"}, {"Class__name", "User"}}};
  {
    TGridLayoutStore store(file);
    EXPECT_FALSE(store.FindWorkspace("/p/shop"));
    store.Put("/p/shop", "DBGridFile", Layout({{"name", 80, true}}));
    store.PutWorkspace("/p/shop", shop);
    ASSERT_TRUE(store.Save());
  }
  TGridLayoutStore again(file);
  ASSERT_TRUE(again.Load());
  EXPECT_EQ(again.FindWorkspace("/p/shop"), shop);
  EXPECT_EQ(again.Find("/p/shop", "DBGridFile"), Layout({{"name", 80, true}}));
  EXPECT_FALSE(again.FindWorkspace("/p/blog"));

  // Entries of the wrong kind are left empty instead of failing the whole workspace.
  test::WriteBytes(file, R"({"version":1,"projects":{"/p":{"workspace":{"geometry":7,"tab":"TabSummary",)"
                         R"("filters":[["Class__name","A"],["odd"],[1,2],"x"]}}}})");
  ASSERT_TRUE(again.Load());
  const std::optional<TWorkspaceLayout> odd = again.FindWorkspace("/p");
  ASSERT_TRUE(odd);
  // The number given as "geometry" becomes "", and the absent third value reads as "". Of the
  // filters, only the entry that is a pair of strings survives; a one-element array, numbers and a
  // bare string are dropped.
  EXPECT_EQ(*odd, (TWorkspaceLayout{"", "TabSummary", "", {{"Class__name", "A"}}}));
}

}  // namespace
}  // namespace vintrel
