// The code viewer's data over a real snapshot: the file and line of records of several tables,
// the lines at a chosen line, notices for files changed or removed after the snapshot, the
// findings of a result table on the file and their line marks, and tokens mapped to lines and
// back. Without a snapshot: the highlighting runs of PHP text and finding a text in the lines.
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
  // Reads the file and line from the table's current record, so the Locate above decides which
  // record is used.
  const TCodeFileSource method = CodeFileSourceOf(*FData, methods);
  EXPECT_EQ(method.FileName, "/src/Shop.php");
  EXPECT_EQ(method.LineNr, 5);
  EXPECT_EQ(method.Message, "");
  const TCodeFileView view = BuildCodeFileView(*FData, FDir, method);
  EXPECT_EQ(view.Path, FDir + "/src/Shop.php");
  EXPECT_EQ(view.State, cfsUnchanged);
  EXPECT_EQ(view.Notice, "");
  ASSERT_EQ(view.Lines.size(), 9U);
  // SelectedLine counts from 1, hence the - 1 to index Lines.
  EXPECT_EQ(view.Lines[view.SelectedLine - 1], "    public function open(): void");
  EXPECT_TRUE(view.CanCopyLine);
  EXPECT_TRUE(view.CanShowTokens);

  // The file table: a file with an error opens at its error line with the message.
  TDataSetBase& files = Table("DataSetFile");
  ASSERT_TRUE(files.Locate("name", {std::string("/src/Broken.php")}));
  const TCodeFileSource broken = CodeFileSourceOf(*FData, files);
  // A file record carries the line and message of its parse error, and such a file cannot show
  // tokens.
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
  // The result has no "msg", so the message is made from rule_name: "node_is_wrong_type" becomes
  // "Node is wrong type".
  const TCodeFileSource result = CodeFileSourceOf(*FData, results);
  EXPECT_EQ(result.FileName, "/src/Shop.php");
  EXPECT_EQ(result.LineNr, 2);
  EXPECT_EQ(result.Message, "Node is wrong type");
}

TEST_F(CodeFileViewTest, ChangedAndRemovedFiles) {
  TDataSetBase& methods = Table("DataSetMethod");
  ASSERT_TRUE(methods.Locate("name", {std::string("open")}));
  const TCodeFileSource source = CodeFileSourceOf(*FData, methods);
  // Changing the file on disk after the snapshot gives cfsChanged, and Code stays the snapshot's
  // text so that the records' lines still point at the right code.
  Write("src/Shop.php", std::string(kShop) + "// later\n");
  TCodeFileView changed = BuildCodeFileView(*FData, FDir, source);
  EXPECT_EQ(changed.State, cfsChanged);
  EXPECT_EQ(
      changed.Notice,
      "File \"" + FDir + "/src/Shop.php\" changed since the snapshot. The code below is the one of the snapshot.");
  EXPECT_EQ(changed.Code, kShop);  // the snapshot's text, which the records' lines fit
  std::filesystem::remove(FDir + "/src/Shop.php");
  // A removed file still shows the snapshot's nine lines; the notice only begins with "not found".
  TCodeFileView removed = BuildCodeFileView(*FData, FDir, source);
  EXPECT_EQ(removed.State, cfsMissing);
  EXPECT_EQ(removed.Notice.rfind("File \"" + FDir + "/src/Shop.php\" not found.", 0), 0U);
  EXPECT_EQ(removed.Lines.size(), 9U);
  // A name that is in no snapshot and not on disk: only the notice.
  TCodeFileSource unknown;
  unknown.FileName = "/src/Gone.php";
  // With no snapshot text and no file on disk, Lines stays empty and only the notice is set.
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
  // Only rows of the viewed file become findings, so the Broken.php row is dropped. Here they come
  // out by line, 2 before 7, although they were appended the other way. A "msg" wins over the
  // rule's text.
  const TCodeFileView view = BuildCodeFileView(*FData, FDir, source, &results);
  ASSERT_EQ(view.Findings.size(), 2U);
  EXPECT_EQ(view.Findings[0].LineNr, 2);
  EXPECT_EQ(view.Findings[0].Text, "own message");
  EXPECT_EQ(view.Findings[1].LineNr, 7);
  EXPECT_EQ(view.Findings[1].Text, "Node is wrong type");

  // A filter on the table (the result tab's choice) hides none of the file's findings; a
  // deleted record is gone.
  results.SetFilter("line_nr=1");
  results.SetFiltered(true);
  ASSERT_EQ(results.RecordCount(), 1);
  EXPECT_EQ(BuildCodeFileView(*FData, FDir, source, &results).Findings.size(), 2U);
  results.SetFiltered(false);
  ASSERT_TRUE(results.Locate("line_nr", {std::int64_t(7)}));
  results.Delete();
  const TCodeFileView afterDelete = BuildCodeFileView(*FData, FDir, source, &results);
  ASSERT_EQ(afterDelete.Findings.size(), 1U);
  EXPECT_EQ(afterDelete.Findings[0].LineNr, 2);
}

TEST(CodeFileViewMarks, OneMarkPerLineWithItsFindings) {
  const auto finding = [](int line, const char* text, bool ignored) {
    TCodeFinding f;
    f.LineNr = line;
    f.Text = text;
    f.IsIgnored = ignored;
    return f;
  };
  const std::vector<TCodeFinding> findings = {
      finding(3, "Too long", false), finding(3, "Unused", true),     finding(0, "No line", false),
      finding(9, "Old style", true), finding(12, "Bad name", false),
  };
  const std::vector<TCodeLineMark> expected = {
      {3, "Too long\nUnused (ignored)", false},
      {9, "Old style (ignored)", true},
      {12, "Bad name", false},
  };
  EXPECT_EQ(CodeLineMarks(findings), expected);
  EXPECT_TRUE(CodeLineMarks({}).empty());
}

/// The runs of each line as "<style letter>[text]" joined by blanks: K keyword, V variable,
/// S string, C comment, D doc comment, N number, T tag, H inline HTML.
std::vector<std::string> StyledLines(const std::string& code) {
  // One span list per line is expected, and each run must start at or after the end of the
  // previous one and lie inside its line.
  const std::vector<std::string> lines = SplitCodeLines(code);
  const std::vector<TCodeLineSpans> spans = HighlightCode(code);
  EXPECT_EQ(spans.size(), lines.size());
  std::vector<std::string> result;
  for (std::size_t i = 0; i < lines.size() && i < spans.size(); ++i) {
    std::string text;
    int end = 0;
    for (const TCodeSpan& span : spans[i]) {
      EXPECT_GE(span.Start, end) << "runs overlap or go back on line " << i + 1;
      EXPECT_GT(span.Length, 0);
      EXPECT_LE(span.Start + span.Length, static_cast<int>(lines[i].size()));
      end = span.Start + span.Length;
      if (!text.empty()) text += ' ';
      // Style values index this string, so its letters must keep the order of the style
      // enumerators, with position 0 unused.
      text += std::string(1, " KVSCDNTH"[span.Style]) + "[" + lines[i].substr(span.Start, span.Length) + "]";
    }
    result.push_back(text);
  }
  return result;
}

TEST(CodeFileViewHighlight, TokensGiveStyledRunsPerLine) {
  struct TCase {
    const char* Name;
    std::string Code;
    std::vector<std::string> Lines;
  };
  // A string, comment, heredoc or nowdoc spanning several lines is split into one run per line.
  // Outside PHP tags the text is a single H run, and CR, LF and CRLF all end a line.
  const TCase cases[] = {
      {"statement", "<?php $a = 'x' . \"y\";", {"T[<?php] V[$a] S['x'] S[\"y\"]"}},
      {"keywords and numbers",
       "<?php\nfunction f(): int { return 42 + 0x1F + 1.5; }",
       {"T[<?php]", "K[function] K[return] N[42] N[0x1F] N[1.5]"}},
      {"comments", "<?php\n$x = 1; // one\n# two\n", {"T[<?php]", "V[$x] N[1] C[// one]", "C[# two]"}},
      {"block comment over lines", "<?php /* a\n  b\n */ $v;", {"T[<?php] C[/* a]", "C[  b]", "C[ */] V[$v]"}},
      {"doc comment", "<?php\n/**\n * Doc\n */\nclass A {}", {"T[<?php]", "D[/**]", "D[ * Doc]", "D[ */]", "K[class]"}},
      {"heredoc over lines",
       "<?php\n$h = <<<EOT\nline $v\n  EOT;\necho 1;",
       {"T[<?php]", "V[$h] S[<<<EOT]", "S[line $v]", "S[  EOT]", "K[echo] N[1]"}},
      {"nowdoc", "<?php\n$n = <<<'N'\nraw\nN;\n", {"T[<?php]", "V[$n] S[<<<'N']", "S[raw]", "S[N]"}},
      {"string over lines", "<?php $s = \"a\nb\";", {"T[<?php] V[$s] S[\"a]", "S[b\"]"}},
      {"inline HTML around PHP",
       "<b>x</b>\n<?php echo $t; ?>\n<i>y</i>",
       {"H[<b>x</b>]", "T[<?php] K[echo] V[$t] T[?>]", "H[<i>y</i>]"}},
      {"short echo tag", "<p><?= $t ?></p>", {"H[<p>] T[<?=] V[$t] T[?>] H[</p>]"}},
      {"no PHP at all", "just text\n", {"H[just text]"}},
      {"CRLF and lone CR line ends", "<?php\r\n$a;\r$b; // c\r\n", {"T[<?php]", "V[$a]", "V[$b] C[// c]"}},
      // Bytes that are not UTF-8 count one each, also inside a string; tabs are one byte.
      {"bytes that are not UTF-8", "<?php\n\t$a = \"\xe9t\xe9\"; $b;", {"T[<?php]", "V[$a] S[\"\xe9t\xe9\"] V[$b]"}},
      {"names with bytes beyond ASCII",
       "<?php $caf\xc3\xa9 = 1; $x\xe9y;",
       {"T[<?php] V[$caf\xc3\xa9] N[1] V[$x\xe9y]"}},
      {"unterminated comment", "<?php $a; /* open\nstill", {"T[<?php] V[$a] C[/* open]", "C[still]"}},
      {"empty text", "", {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(StyledLines(c.Code), c.Lines);
  }
}

TEST(CodeFileViewHighlight, RunsOfALargeFileStayOnTheirLines) {
  std::string code = "<?php\n";
  for (int i = 0; i < 5000; ++i) code += "$v" + std::to_string(i) + " = 'text'; // note\n";
  // Checks that line counting stays aligned over 5001 lines: spans[1000] is the line of $v999.
  const std::vector<TCodeLineSpans> spans = HighlightCode(code);
  ASSERT_EQ(spans.size(), 5001U);
  // Worked: "$v999" is at 0 and is 5 long, "'text'" is at 8 and 6 long, and "// note" is at 16 and
  // 7 long.
  const TCodeLineSpans expected = {{0, 5, csVariable}, {8, 6, csString}, {16, 7, csComment}};
  EXPECT_EQ(spans[1000], expected);  // "$v999 = 'text'; // note"
}

TEST(CodeFileViewFind, NextPreviousWrapAndCase) {
  const std::vector<std::string> lines = {"$total = 0;", "foreach ($items as $item) {", "  $total += $item;", "}",
                                          "return $TOTAL;"};
  struct TCase {
    const char* Name;
    std::string Text;
    int Line, Char;
    bool Forward, MatchCase;
    TCodeMatch Expected;
  };
  const TCase cases[] = {
      {"from the start of a line", "total", 1, 0, true, false, {1, 1, 5, false}},
      {"after a match", "total", 1, 2, true, false, {3, 3, 5, false}},
      {"either case", "total", 3, 4, true, false, {5, 8, 5, false}},
      {"case matters", "total", 3, 4, true, true, {1, 1, 5, true}},
      {"forward wraps to the top", "foreach", 3, 0, true, false, {2, 0, 7, true}},
      {"later on the start line", "item", 2, 12, true, true, {2, 20, 4, false}},
      {"previous on the same line", "item", 2, 20, false, true, {2, 10, 4, false}},
      {"previous on an earlier line", "$total", 3, 2, false, true, {1, 0, 6, false}},
      {"previous wraps to the end", "$total", 1, 0, false, false, {5, 7, 6, true}},
      {"the only place, reached round the text", "return", 5, 1, true, false, {5, 0, 6, true}},
      {"not there", "while", 1, 0, true, false, {}},
      {"empty text", "", 1, 0, true, false, {}},
      {"a line out of range is the last", "}", 99, 0, true, false, {4, 0, 1, true}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(FindInCode(lines, c.Text, c.Line, c.Char, c.Forward, c.MatchCase), c.Expected);
  }
  // With no lines there is nothing to search, whatever the start.
  EXPECT_FALSE(FindInCode({}, "a", 1, 0, true, false).Found());
}

TEST(CodeFileViewText, LinesAndTokens) {
  struct TCase {
    const char* Text;
    std::vector<std::string> Lines;
  };
  // CRLF, CR and LF each end a line, and a final line end adds no empty line, so "\n\n" gives
  // exactly two empty lines.
  const TCase cases[] = {
      {"", {}}, {"a", {"a"}}, {"a\n", {"a"}}, {"a\r\nb\rc\n\nd", {"a", "b", "c", "", "d"}}, {"\n\n", {"", ""}},
  };
  for (const TCase& c : cases) EXPECT_EQ(SplitCodeLines(c.Text), c.Lines) << c.Text;

  TTokenData tokens;
  int lastPercent = -1;
  // Fills the token table and reports progress as a percentage through the callback.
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
  // Record numbers start at 1, so 0 means no token in both directions and for an empty table.
  EXPECT_EQ(TokenRecNoOfLine(tokens, 0), 0);
  EXPECT_EQ(LineOfTokenRecNo(tokens, 0), 0);
  TTokenData empty;
  EXPECT_EQ(TokenRecNoOfLine(empty, 3), 0);
}

}  // namespace
}  // namespace vintrel
