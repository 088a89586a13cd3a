// The store of the grids' column layouts: kept per project and grid across a new store over
// the same file, matched to the grid's columns by place and field, and a missing or broken
// file taken as an empty store.
#include "app/GridLayoutStore.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "AppTestDir.h"
#include "browse/DBGridList.h"
#include "support/ScopedEnv.h"
#include "util/RecordTable.h"

namespace vintrel {
namespace {

using test::TAppTestDir;

TGridLayout Layout(std::initializer_list<TGridColumnLayout> columns) { return TGridLayout{columns}; }

TEST(GridLayoutStore, KeptPerProjectAndGridAcrossStores) {
  TAppTestDir dir;
  const std::string file = dir / "state/vintrel/grid-layouts.json";
  const TGridLayout files = Layout({{"name", 420, true}, {"size", 60, false}});
  const TGridLayout classes = Layout({{"name", 150, true}});
  {
    TGridLayoutStore store(file);
    ASSERT_TRUE(store.Load());  // no file yet
    EXPECT_FALSE(store.Find("/p/shop", "DBGridFile"));
    store.Put("/p/shop", "DBGridFile", files);
    store.Put("/p/shop", "DBGridClass", classes);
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
  test::WriteBytes(file, R"({"version":1,"projects":{"/p":{"grids":{"G":{"sort":{"field":"name"},)"
                         R"("columns":[{"field":"name","width":80}]}}}}})");
  TGridLayoutStore store(file);
  ASSERT_TRUE(store.Load());
  EXPECT_EQ(store.Find("/p", "G"), Layout({{"name", 80, true}}));  // "visible" defaults to true
  store.Put("/p", "G", Layout({{"name", 90, false}}));
  ASSERT_TRUE(store.Save());
  const std::string text = test::ReadBytes(file);
  EXPECT_NE(text.find("\"sort\""), std::string::npos) << text;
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
  TGridLayoutStore store(dir / "file/sub/grid-layouts.json");  // a file where a directory must go
  store.Put("/p", "G", Layout({{"a", 40, true}}));
  EXPECT_FALSE(store.Save());
  EXPECT_EQ(store.Find("/p", "G"), Layout({{"a", 40, true}}));
}

TEST(GridLayoutStore, DefaultFileIsUnderTheStateDirectory) {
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
  EXPECT_EQ(GridLayoutOf(grid), Layout({{"name", 20, true}, {"size", 70, false}, {"size", 50, true}}));
}

}  // namespace
}  // namespace vintrel
