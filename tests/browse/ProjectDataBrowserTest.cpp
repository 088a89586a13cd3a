// The data browser's steps over tables in memory: a tab change asks for a load once, a filter
// entered before the load is applied after it, the namespace double click, the reset and the
// CSV of the active tab.
#include <gtest/gtest.h>

#include "browse/ProjectDataBrowser.h"
#include "snapshot/CodeDbData.h"
#include "db/DataBase.h"

namespace vintrel {
namespace {

class ProjectDataBrowserTest : public ::testing::Test {
 protected:
  ProjectDataBrowserTest() : FCodeData(TCodeDbContext{FDataBase, "unused", "1.0"}), FBrowser(FCodeData) {}
  /// What the table loader would do: rows in, marked loaded.
  void LoadFiles() {
    TDataSetBase& files = FCodeData.GetDataSet("DataSetFile");
    const struct {
      const char* Name;
      const char* NameSpace;
      bool Vendor;
    } rows[] = {{"/src/A.php", "App\\Http", false}, {"/src/B.php", "App", false}, {"/vendor/C.php", "Lib;x", true}};
    for (const auto& r : rows) {
      files.Append();
      files.FieldByName("name").SetAsString(r.Name);
      files.FieldByName("namespace").SetAsString(r.NameSpace);
      files.FieldByName("is_vendor").SetAsBoolean(r.Vendor);
      files.Post();
    }
    files.First();
    files.FIsLoaded = true;
  }
  std::vector<std::string> FileNames() {
    std::vector<std::string> names;
    TDataSetBase& files = FCodeData.GetDataSet("DataSetFile");
    for (files.First(); !files.Eof(); files.Next()) names.push_back(files.FieldByName("name").AsString());
    return names;
  }
  TDataBase FDataBase;  // never connected
  TCodeDbData FCodeData;
  TProjectDataBrowser FBrowser;
};

TEST_F(ProjectDataBrowserTest, TabChangesLoadOnceAndApplyPendingFilters) {
  EXPECT_EQ(FBrowser.Grids().Items().size(), 24U);
  TBrowseStep step = FBrowser.ResetControls();
  EXPECT_EQ(FBrowser.ActiveItem(), "File");
  EXPECT_EQ(step.LoadDataSet, "DataSetFile");
  EXPECT_EQ(FBrowser.Filters().ActiveItem(), "File");
  // "Source" set before the table is loaded: applied once it is.
  ASSERT_TRUE(FBrowser.Filters().SetSource("NoVendor"));
  LoadFiles();
  step = FBrowser.TabLoaded();
  EXPECT_EQ(step.Error, "");
  EXPECT_EQ(FileNames(), (std::vector<std::string>{"/src/A.php", "/src/B.php"}));
  // The detail pane shows the current file.
  TRecordTable& details = FBrowser.Details().DataSetDetails;
  ASSERT_TRUE(details.Locate("field_name", {std::string("name")}));
  EXPECT_EQ(details.FieldByName("value").AsString(), "/src/A.php");
  // Loaded now: no second load.
  EXPECT_EQ(FBrowser.ActivateTab("Method").LoadDataSet, "DataSetMethod");
  EXPECT_EQ(FBrowser.ActivateTab("File").LoadDataSet, "");
  EXPECT_THROW(FBrowser.ActivateTab("Node"), std::runtime_error);
}

TEST_F(ProjectDataBrowserTest, NameSpaceDoubleClickAndExport) {
  LoadFiles();
  FBrowser.ActivateTab("NameSpace");
  TBrowseStep step = FBrowser.FilterFilesOnNameSpace("http");
  EXPECT_EQ(step.LoadDataSet, "");
  EXPECT_EQ(step.Error, "");
  EXPECT_EQ(FBrowser.ActiveItem(), "File");
  EXPECT_EQ(FBrowser.Filters().GetValue("File__namespace"), "http");
  EXPECT_EQ(FileNames(), (std::vector<std::string>{"/src/A.php"}));

  FBrowser.Filters().Reset();
  FBrowser.Filters().HandleFilter("File");
  const std::string csv = FBrowser.ExportCsv();
  const std::string titles = csv.substr(0, csv.find("\r\n"));
  EXPECT_EQ(titles.rfind("Name;Is vendor;Has error;Error message;Namespace;Has declare strict types;Size;Lines;", 0),
            0U);
  EXPECT_NE(csv.find("\r\n/vendor/C.php;True;;;\"Lib;x\";"), std::string::npos) << csv;
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 3);
  EXPECT_EQ(TProjectDataBrowser::ExportFileName("/tmp", "shop", "File"), "/tmp/shop_File.csv");
  EXPECT_EQ(TProjectDataBrowser::ExportBaseName("shop", "Method"), "shop_Method.csv");
}

TEST_F(ProjectDataBrowserTest, ExportFollowsTheGridsSortDirection) {
  LoadFiles();
  FBrowser.ActivateTab("File");
  TDBGridListItem& grid = *FBrowser.GridOf("File");
  auto names = [this] {
    std::vector<std::string> lines;
    std::string csv = FBrowser.ExportCsv();
    for (std::size_t start = csv.find("\r\n"); start != std::string::npos;) {
      const std::size_t end = csv.find("\r\n", start + 2);
      const std::string line = csv.substr(start + 2, end == std::string::npos ? end : end - start - 2);
      lines.push_back(line.substr(0, line.find(';')));
      start = end;
    }
    return lines;
  };
  // The first click on a title sorts descending, the second ascending.
  int nameColumn = 0;
  while (grid.Columns()[static_cast<std::size_t>(nameColumn)].FieldName != "name") ++nameColumn;
  ASSERT_TRUE(grid.TitleClick(nameColumn));
  ASSERT_TRUE(grid.Descending());
  EXPECT_EQ(names(), (std::vector<std::string>{"/vendor/C.php", "/src/B.php", "/src/A.php"}));
  ASSERT_TRUE(grid.TitleClick(nameColumn));
  EXPECT_EQ(names(), (std::vector<std::string>{"/src/A.php", "/src/B.php", "/vendor/C.php"}));
}

}  // namespace
}  // namespace vintrel
