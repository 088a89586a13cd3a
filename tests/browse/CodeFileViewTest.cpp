// The code viewer's data over a real snapshot: the file and line of records of several tables,
// the lines at a chosen line, notices for files changed or removed after the snapshot, the
// findings of a result table on the file, and tokens mapped to lines and back.
#include <gtest/gtest.h>

#include <filesystem>

#include "../snapshot/ProjectSnapshotFixture.h"
#include "browse/CodeFileView.h"
#include "rules/ValidationDataSets.h"
#include "snapshot/CodeDataLoader.h"
#include "snapshot/CodeDbData.h"
#include "db/DataBase.h"
#include "snapshot/SnapshotImport.h"

namespace vintrel {
namespace {

class CodeFileViewTest : public test::TProjectSnapshotTest {
 protected:
  void SetUp() override {
    test::TProjectSnapshotTest::SetUp();
    if (HasFatalFailure()) return;
    Write("src/Shop.php", kShop);
    Write("src/Broken.php",
          "<?php\nnamespace Acme\\Bad;\n// top\nfunction h()\n{\n    $w = 1;\n}\n"
          "class K\n{\n    function {\n    }\n}\n");
    Snapshot();
    if (HasFatalFailure()) return;
    TCodeDataLoader(*FData).Execute({"DataSetFile", "DataSetMethod", "DataSetClass"});
  }
  TDataSetBase& Table(const char* name) { return FData->GetDataSet(name); }

  static constexpr const char* kShop =
      "<?php\r\nclass Shop\r\n{\r\n\r\n    public function open(): void\r\n    {\r\n        $x = 1;\r\n    }\r\n}\r\n";
};

TEST_F(CodeFileViewTest, RecordsPointAtFileAndLine) {
  TDataSetBase& methods = Table("DataSetMethod");
  ASSERT_TRUE(methods.Locate("name", {std::string("open")}));
  const TCodeFileSource method = CodeFileSourceOf(*FData, methods);
  EXPECT_EQ(method.FileName, "/src/Shop.php");
  EXPECT_EQ(method.LineNr, 5);
  EXPECT_EQ(method.Message, "");
  const TCodeFileView view = BuildCodeFileView(*FData, FDir, method);
  EXPECT_EQ(view.Path, FDir + "/src/Shop.php");
  EXPECT_EQ(view.State, cfsUnchanged);
  EXPECT_EQ(view.Notice, "");
  ASSERT_EQ(view.Lines.size(), 9U);
  EXPECT_EQ(view.Lines[view.SelectedLine - 1], "    public function open(): void");
  EXPECT_TRUE(view.CanCopyLine);
  EXPECT_TRUE(view.CanShowTokens);

  // The file table: a file with an error opens at its error line with the message.
  TDataSetBase& files = Table("DataSetFile");
  ASSERT_TRUE(files.Locate("name", {std::string("/src/Broken.php")}));
  const TCodeFileSource broken = CodeFileSourceOf(*FData, files);
  EXPECT_EQ(broken.LineNr, 10);
  EXPECT_EQ(broken.Message, "Name or ( expected");
  EXPECT_FALSE(BuildCodeFileView(*FData, FDir, broken).CanShowTokens);
  // A file without an error: line 0, nothing to copy.
  ASSERT_TRUE(files.Locate("name", {std::string("/src/Shop.php")}));
  const TCodeFileSource shop = CodeFileSourceOf(*FData, files);
  EXPECT_EQ(shop.LineNr, 0);
  EXPECT_FALSE(BuildCodeFileView(*FData, FDir, shop).CanCopyLine);

  // A validation result: its file name and line, the rule's text as message.
  TDataSetValidationResult results;
  results.Append();
  results.FieldByName("file_id").SetAsInteger(method.FileId);
  results.FieldByName("file_name").SetAsString("/src/Shop.php");
  results.FieldByName("line_nr").SetAsInteger(2);
  results.FieldByName("group_name").SetAsString("structure");
  results.FieldByName("rule_name").SetAsString("node_is_wrong_type");
  results.Post();
  const TCodeFileSource result = CodeFileSourceOf(*FData, results);
  EXPECT_EQ(result.FileName, "/src/Shop.php");
  EXPECT_EQ(result.LineNr, 2);
  EXPECT_EQ(result.Message, "Node is wrong type");
}

TEST_F(CodeFileViewTest, ChangedAndRemovedFiles) {
  TDataSetBase& methods = Table("DataSetMethod");
  ASSERT_TRUE(methods.Locate("name", {std::string("open")}));
  const TCodeFileSource source = CodeFileSourceOf(*FData, methods);
  Write("src/Shop.php", std::string(kShop) + "// later\n");
  TCodeFileView changed = BuildCodeFileView(*FData, FDir, source);
  EXPECT_EQ(changed.State, cfsChanged);
  EXPECT_EQ(
      changed.Notice,
      "File \"" + FDir + "/src/Shop.php\" changed since the snapshot. The code below is the one of the snapshot.");
  EXPECT_EQ(changed.Code, kShop);  // the snapshot's text, which the records' lines fit
  std::filesystem::remove(FDir + "/src/Shop.php");
  TCodeFileView removed = BuildCodeFileView(*FData, FDir, source);
  EXPECT_EQ(removed.State, cfsMissing);
  EXPECT_EQ(removed.Notice.rfind("File \"" + FDir + "/src/Shop.php\" not found.", 0), 0U);
  EXPECT_EQ(removed.Lines.size(), 9U);
  // A name that is in no snapshot and not on disk: only the notice.
  TCodeFileSource unknown;
  unknown.FileName = "/src/Gone.php";
  TCodeFileView gone = BuildCodeFileView(*FData, FDir, unknown);
  EXPECT_EQ(gone.State, cfsMissing);
  EXPECT_EQ(gone.Notice, "File \"" + FDir + "/src/Gone.php\" not found.");
  EXPECT_TRUE(gone.Lines.empty());
}

TEST_F(CodeFileViewTest, FindingsOfTheFile) {
  TDataSetBase& methods = Table("DataSetMethod");
  ASSERT_TRUE(methods.Locate("name", {std::string("open")}));
  const TCodeFileSource source = CodeFileSourceOf(*FData, methods);
  TDataSetValidationResult results;
  const struct {
    const char* File;
    int Line;
    const char* Group;
    const char* Rule;
    const char* Msg;
  } rows[] = {
      {"/src/Shop.php", 7, "structure", "node_is_wrong_type", ""},
      {"/src/Broken.php", 1, "structure", "node_is_wrong_type", ""},
      {"/src/Shop.php", 2, "nosuchgroup", "nosuchrule", "own message"},
  };
  for (const auto& r : rows) {
    results.Append();
    results.FieldByName("file_name").SetAsString(r.File);
    results.FieldByName("line_nr").SetAsInteger(r.Line);
    results.FieldByName("group_name").SetAsString(r.Group);
    results.FieldByName("rule_name").SetAsString(r.Rule);
    results.FieldByName("msg").SetAsString(r.Msg);
    results.Post();
  }
  const TCodeFileView view = BuildCodeFileView(*FData, FDir, source, &results);
  ASSERT_EQ(view.Findings.size(), 2U);
  EXPECT_EQ(view.Findings[0].LineNr, 2);
  EXPECT_EQ(view.Findings[0].Text, "own message");
  EXPECT_EQ(view.Findings[1].LineNr, 7);
  EXPECT_EQ(view.Findings[1].Text, "Node is wrong type");
}

TEST(CodeFileViewText, LinesAndTokens) {
  struct TCase {
    const char* Text;
    std::vector<std::string> Lines;
  };
  const TCase cases[] = {
      {"", {}}, {"a", {"a"}}, {"a\n", {"a"}}, {"a\r\nb\rc\n\nd", {"a", "b", "c", "", "d"}}, {"\n\n", {"", ""}},
  };
  for (const TCase& c : cases) EXPECT_EQ(SplitCodeLines(c.Text), c.Lines) << c.Text;

  TTokenData tokens;
  int lastPercent = -1;
  TokenizeCode("<?php\n\n$a = 1;\n\n\nfunction f() {}\n", tokens, [&](int p) { lastPercent = p; });
  ASSERT_GT(tokens.FDataSetToken.RecordCount(), 5);
  struct TLineCase {
    int Line;
    int TokenLine;  // line of the token chosen for it
  };
  const TLineCase lineCases[] = {{1, 1}, {2, 1}, {3, 3}, {4, 3}, {5, 3}, {6, 6}, {99, 6}};
  for (const TLineCase& c : lineCases) {
    SCOPED_TRACE(c.Line);
    const int recNo = TokenRecNoOfLine(tokens, c.Line);
    ASSERT_GT(recNo, 0);
    EXPECT_EQ(LineOfTokenRecNo(tokens, recNo), c.TokenLine);
    // The first token of its line.
    if (recNo > 1 && c.Line == c.TokenLine) {
      EXPECT_LT(LineOfTokenRecNo(tokens, recNo - 1), c.Line);
    }
  }
  EXPECT_EQ(TokenRecNoOfLine(tokens, 0), 0);
  EXPECT_EQ(LineOfTokenRecNo(tokens, 0), 0);
  TTokenData empty;
  EXPECT_EQ(TokenRecNoOfLine(empty, 3), 0);
}

}  // namespace
}  // namespace vintrel
