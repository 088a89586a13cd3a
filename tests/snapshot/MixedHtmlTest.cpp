// A project option asks for PHP mixed with HTML to be analysed: the full snapshot analyses such
// files, and an update analyses again those the last snapshot refused for their HTML.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProjectSnapshotFixture.h"
#include "snapshot/SnapshotImport.h"

namespace vintrel {
namespace {

using TRows = std::vector<std::vector<std::string>>;

class MixedHtmlTest : public test::TProjectSnapshotTest {
 protected:
  void Run(bool mixedHtml, bool update) {
    TSnapshotImportSettings settings;
    settings.ProjectDir = FDir;
    settings.AnalyseMixedHtml = mixedHtml;
    settings.Update = update;
    settings.FullSnapshotShare = 0;  // the update stays an update, however few files
    TSnapshotImport import(*FData, settings);
    const TSnapshotImportResult result = import.Execute();
    ASSERT_TRUE(result.Success) << result.Message;
  }
};

TEST_F(MixedHtmlTest, TemplatesAreAnalysedWhenTheProjectAsks) {
  Write("src/view.php",
        "<?php\nclass View\n{\n    public function title(): string\n    {\n        return 'x';\n    }\n}\n"
        "?>\n<h1><?= (new View())->title() ?></h1>\n");
  Write("src/Plain.php", "<?php\nclass Plain\n{\n}\n");
  Run(false, false);
  EXPECT_EQ(Query("SELECT name, error_msg FROM file ORDER BY name"),
            (TRows{{"/src/Plain.php", ""}, {"/src/view.php", "close tag found before end of file"}}));
  EXPECT_EQ(Query("SELECT name FROM class ORDER BY name"), (TRows{{"Plain"}}));

  // The option switched on: the update takes the refused template again, the other file stays.
  Run(true, true);
  EXPECT_EQ(Query("SELECT name, error_msg FROM file ORDER BY name"),
            (TRows{{"/src/Plain.php", ""}, {"/src/view.php", ""}}));
  EXPECT_EQ(Query("SELECT name, line_nr FROM class ORDER BY name"), (TRows{{"Plain", "2"}, {"View", "2"}}));
  const std::vector<std::vector<std::string>> viewId = Query("SELECT id FROM file WHERE name = '/src/view.php'");
  ASSERT_EQ(viewId.size(), 1U);
  EXPECT_NE(FData->GetFileContent(std::stoll(viewId[0][0])).find("<h1>"), std::string::npos)
      << "the stored text is the file's own";

  // A full snapshot with the option gives the same rows.
  Run(true, false);
  EXPECT_EQ(Query("SELECT name, line_nr FROM class ORDER BY name"), (TRows{{"Plain", "2"}, {"View", "2"}}));
}

}  // namespace
}  // namespace vintrel
