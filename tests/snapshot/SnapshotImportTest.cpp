// The snapshot import on a real database: a small project written to a temporary directory,
// its rows, errors, stops, lost connections, and batched writes against single-row writes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ProjectSnapshotFixture.h"
#include "db/TestServer.h"
#include "snapshot/CodeDbData.h"
#include "snapshot/DataBaseOwner.h"
#include "db/DataBase.h"
#include "snapshot/SnapshotImport.h"
#include "util/OperationEvents.h"

namespace vintrel {
namespace {

using TRows = std::vector<std::vector<std::string>>;
using testing::HasSubstr;

/// A directory of its own, removed afterwards.
class TTempDir {
 public:
  TTempDir() : FDir(test::MakeTempDir("vnt-imp-")) {}
  ~TTempDir() {
    if (!FDir.empty()) test::RemoveTree(FDir);
  }
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;
  const std::string& Path() const { return FDir; }

 private:
  std::string FDir;
};

/// Keeps the run's status texts and skipped files, and hands each progress of the file phase
/// to the test.
class TImportRecorder : public TOperationEvents {
 public:
  using TFileProgress = std::function<void(int index, int total, TSnapshotImport& import)>;

  TImportRecorder(TSnapshotImport& import, std::vector<std::string>& messages, std::vector<std::string>& skipped,
                  std::vector<int>& skippedLines, const TFileProgress& onFileProgress)
      : FImport(import),
        FMessages(messages),
        FSkipped(skipped),
        FSkippedLines(skippedLines),
        FOnFileProgress(onFileProgress) {}

  void OnPhase(int phase, const std::string&, int) override { FPhase = phase; }
  void OnProgress(const TOperationProgress& progress) override {
    if (FPhase == ipReadFiles && FOnFileProgress) FOnFileProgress(progress.Position, progress.Total, FImport);
  }
  void OnMessage(const TOperationMessage& message) override {
    if (message.Code == imStatus) FMessages.push_back(message.Text);
    if (message.Code != imSkipFile) return;
    FSkipped.push_back(message.Subject);
    FSkippedLines.push_back(message.LineNr);
  }

 private:
  TSnapshotImport& FImport;
  std::vector<std::string>& FMessages;
  std::vector<std::string>& FSkipped;
  std::vector<int>& FSkippedLines;
  const TFileProgress& FOnFileProgress;
  int FPhase = ipPrepare;
};

class SnapshotImportTest : public test::TProjectSnapshotTest {
 protected:
  /// Runs the import over `dir`, collecting its messages and error reports.
  TSnapshotImportResult Import(const std::string& dir, bool batch = true, const std::string& vendorDirs = "",
                               int analysisThreads = -1) {
    TSnapshotImportSettings settings;
    settings.AnalysisThreads = analysisThreads;
    settings.ProjectDir = dir;
    settings.VendorDirs = vendorDirs;
    settings.UseVendorSubdir = !vendorDirs.empty();
    settings.Batch = batch;
    settings.MaxFileChars = FMaxFileChars;
    TSnapshotImport import(*FData, settings);
    TImportRecorder recorder(import, FMessages, FSkipped, FSkippedLines, FOnFileProgress);
    import.SetEvents(&recorder);
    return import.Execute();
  }

  std::string One(const std::string& sql) {
    TRows rows = Query(sql);
    return rows.empty() || rows[0].empty() ? "<none>" : rows[0][0];
  }

  /// Every row of every snapshot table in id order, without the times measured by the run.
  std::map<std::string, TRows> Dump() {
    std::map<std::string, TRows> dump;
    for (const std::vector<std::string>& table : Query("SHOW TABLES")) {
      const std::string& name = table[0];
      const std::string columns =
          One("SELECT GROUP_CONCAT(CONCAT('`', column_name, '`') ORDER BY ordinal_position) FROM "
              "information_schema.columns WHERE table_schema = DATABASE() AND table_name = '" +
              name + "' AND column_name NOT IN ('elapsed_milliseconds', 'start_date_time', 'end_date_time')");
      dump[name] = Query("SELECT " + columns + " FROM `" + name + "` ORDER BY id");
    }
    return dump;
  }

  /// A copy of the example project in a directory of the test's own (the checkout's copy may
  /// be in use by another run, which holds its project lock).
  std::string CopyOfShop() {
    const std::string copy = FShop.Path() + "/shop";
    std::filesystem::copy(std::string(VINTREL_SOURCE_DIR) + "/examples/shop", copy,
                          std::filesystem::copy_options::recursive);
    return copy;
  }

  /// `is_vendor` of every row of every table that has it, in id order.
  std::map<std::string, TRows> VendorMarks() {
    std::map<std::string, TRows> marks;
    for (const std::vector<std::string>& table :
         Query("SELECT table_name FROM information_schema.columns WHERE table_schema = DATABASE() "
               "AND column_name = 'is_vendor'"))
      marks[table[0]] = Query("SELECT id, is_vendor FROM `" + table[0] + "` ORDER BY id");
    return marks;
  }

  TTempDir FShop;
  std::vector<std::string> FMessages;
  std::vector<std::string> FSkipped;
  std::vector<int> FSkippedLines;
  TImportRecorder::TFileProgress FOnFileProgress;
  std::size_t FMaxFileChars = 150000;
};

const char* const kClassA =
    "<?php\nnamespace App;\n\nclass A\n{\n    public function run(int $x): ?B\n    {\n        return new B();\n    "
    "}\n}\n";
const char* const kClassB =
    "<?php\nnamespace App;\n\nclass B extends A implements \\Countable\n{\n    public function count(): int\n    {\n   "
    "     return 0;\n    }\n}\n";

TEST_F(SnapshotImportTest, OneDirectoryAndTwoPhpFiles) {
  Write("src/a.php", kClassA);
  Write("src/b.php", kClassB);
  const TSnapshotImportResult result = Import(FDir);
  ASSERT_TRUE(result.Success) << result.Message;
  EXPECT_THAT(FMessages, testing::Contains(" File count: 2"));
  EXPECT_EQ(result.EntryCount, 3);
  EXPECT_EQ(result.ErrorFileCount, 0);
  EXPECT_EQ(Query("SELECT name, level, is_vendor FROM dir"), (TRows{{"/src", "1", "0"}}));
  EXPECT_EQ(Query("SELECT id, name, has_error FROM file ORDER BY name"),
            (TRows{{"1", "/src/a.php", "0"}, {"2", "/src/b.php", "0"}}))
      << "ids follow the order of writing";
  EXPECT_EQ(Query("SELECT dir, version, is_completed FROM project"), (TRows{{FDir, "0.1", "1"}}));
  EXPECT_EQ(One("SELECT COUNT(*) FROM project WHERE end_date_time IS NOT NULL"), "1");
  // B extends A: a dependency whose class lies in a.php; A's method returns B.
  EXPECT_EQ(Query("SELECT object_name, dpc_type, dpc_object_name, dpc_file_id FROM dpc "
                  "WHERE dpc_type = 'E'"),
            (TRows{{"B", "E", "A", "1"}}));
  EXPECT_EQ(One("SELECT dependency_count FROM class WHERE name = 'B'"), "1")
      << "extends A; PHP's own Countable is no dependency";
  EXPECT_EQ(One("SELECT t_value FROM summary WHERE name = 'Class'"), "2");
  EXPECT_EQ(Query("SELECT id, parent_id, level, node_type, name FROM node WHERE id <= 3 ORDER BY id"),
            (TRows{{"1", "0", "1", "dir", "root"}, {"2", "1", "2", "dir", "src"}, {"3", "2", "3", "file", "a.php"}}));
  // The lookup indexes are there.
  EXPECT_EQ(Query("SELECT table_name, GROUP_CONCAT(column_name ORDER BY seq_in_index) FROM "
                  "information_schema.statistics WHERE table_schema = DATABASE() AND index_name "
                  "LIKE 'idx_%' GROUP BY table_name ORDER BY table_name"),
            (TRows{{"class", "namespace,name"},
                   {"dpc", "object_type,object_namespace,object_name"},
                   {"enum", "namespace,name"},
                   {"interface", "namespace,name"},
                   {"node", "node_type"},
                   {"trait", "namespace,name"}}));
  EXPECT_TRUE(FData->FIsCompletedImport);
}

TEST_F(SnapshotImportTest, FailedAnalysisIsCountedAndOtherFilesGetOnlyNodes) {
  Write("broken.php", "<?php\nclass Broken {\n    public function f( {\n}\n");
  Write("readme.md", "# Readme\n");
  Write("notes.txt", "notes\n");
  Write("image.png", "PNG");
  const TSnapshotImportResult result = Import(FDir);
  ASSERT_TRUE(result.Success) << result.Message;
  EXPECT_EQ(result.ErrorFileCount, 1);
  EXPECT_EQ(FSkipped, std::vector<std::string>{"/broken.php"});
  EXPECT_EQ(Query("SELECT name, has_error, error_msg <> '' FROM file"), (TRows{{"/broken.php", "1", "1"}}));
  EXPECT_EQ(Query("SELECT name, node_type, code_file_id FROM node WHERE name IN ('readme.md', "
                  "'notes.txt', 'image.png') ORDER BY name"),
            (TRows{{"notes.txt", "file", "0"}, {"readme.md", "file", "0"}}));
  EXPECT_EQ(Query("SELECT name, node_type, code_file_id FROM node WHERE name = 'broken.php'"),
            (TRows{{"broken.php", "file", "1"}}));
}

TEST_F(SnapshotImportTest, TheMessageOfAFailedAnalysisTellsItsLine) {
  Write("src/a.php", kClassA);
  Write("src/odd.php", "<?php\n\nclass Odd\n{\n    public function ok() {}\n\n    public function 123() {}\n}\n");
  ASSERT_TRUE(Import(FDir).Success);
  EXPECT_EQ(FSkipped, std::vector<std::string>{"/src/odd.php"});
  // The line the file's row keeps: where the analysis failed.
  ASSERT_EQ(FSkippedLines.size(), 1u);
  EXPECT_GT(FSkippedLines[0], 1);
  EXPECT_EQ(One("SELECT error_line_nr FROM file WHERE has_error = '1'"), std::to_string(FSkippedLines[0]));
}

TEST_F(SnapshotImportTest, StopDuringTheFilePhaseKeepsThePreviousSnapshot) {
  Write("src/a.php", kClassA);
  ASSERT_TRUE(Import(FDir).Success);
  const std::map<std::string, TRows> previous = Dump();
  ASSERT_EQ(previous.at("project").size(), 1u);

  Write("src/b.php", kClassB);
  std::vector<int> seen;
  FOnFileProgress = [&](int index, int total, TSnapshotImport& import) {
    seen.push_back(index);
    EXPECT_EQ(total, 3);
    if (index == 2) import.Stop();
  };
  const TSnapshotImportResult result = Import(FDir);
  EXPECT_FALSE(result.Success);
  EXPECT_EQ(result.Message, "");
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
  EXPECT_FALSE(FData->FIsCompletedImport);
  // The project's database holds the previous snapshot as it was, complete.
  EXPECT_EQ(Dump(), previous);
  EXPECT_EQ(One("SELECT is_completed FROM project"), "1");
  EXPECT_EQ(One("SELECT COUNT(*) FROM summary WHERE name = 'File'"), "1");
  // What the stopped run built is gone once its claim on the project is released (the tables
  // go on a connection of their own, so that the stop need not wait for them).
  TProjectDataBaseClaim::WaitForRelease(DatabaseName());
  EXPECT_EQ(Query("SHOW DATABASES LIKE '" + DatabaseName() + "-%'"), TRows{});
}

TEST_F(SnapshotImportTest, RunsWithoutEntriesOrWithoutDirectory) {
  const TSnapshotImportResult empty = Import(FDir);
  EXPECT_TRUE(empty.Success);
  EXPECT_THAT(FMessages, testing::Contains(" No files found"));
  EXPECT_EQ(One("SELECT is_completed FROM project"), "0");

  const TSnapshotImportResult missing = Import(FDir + "/missing");
  EXPECT_FALSE(missing.Success);
  EXPECT_EQ(missing.Message, "Project directory not found");
  EXPECT_EQ(One("SELECT COUNT(*) FROM project"), "1") << "the stored snapshot is untouched";
}

TEST_F(SnapshotImportTest, OverlongAndInvalidUtf8ValuesAreStoredReadably) {
  const std::string longName = "L" + std::string(400, 'x');
  Write("caf\xE9.php", "<?php\n// caf\xE9\nclass " + longName + " {}\n");
  const TSnapshotImportResult result = Import(FDir);
  ASSERT_TRUE(result.Success) << result.Message;
  // The name keeps its byte, escaped: it finds the file again; the text is as the code page reads it.
  EXPECT_EQ(Query("SELECT name FROM file"), (TRows{{"/caf\\xE9.php"}}));
  const std::string size =
      One("SELECT character_maximum_length FROM information_schema.columns WHERE table_schema = "
          "DATABASE() AND table_name = 'class' AND column_name = 'name'");
  EXPECT_EQ(Query("SELECT name FROM class"), (TRows{{longName.substr(0, std::stoul(size))}}));
  EXPECT_EQ(Query("SELECT value FROM comment"), (TRows{{"// caf\xC3\xA9"}}));
}

TEST_F(SnapshotImportTest, BatchedWritesGiveTheRowsAndIdsOfSingleWrites) {
  // The example project: several files sharing variables (edits of rows written long
  // before), vendor code, a file that fails, documents. Single writes with every file analysed
  // in turn are the reference; batching and analysis threads change neither rows nor ids.
  const std::string shop = CopyOfShop();
  TSnapshotImportResult single = Import(shop, false, "/vendor", 0);
  ASSERT_TRUE(single.Success) << single.Message;
  const TDataBase::TStats singleStats = FDb.Stats();
  const std::map<std::string, TRows> expected = Dump();
  EXPECT_GT(expected.at("var").size(), 0u);
  EXPECT_GT(expected.at("node").size(), 0u);
  const struct {
    const char* Name;
    bool Batch;
    int Threads;
  } ways[] = {{"batched", true, 0}, {"batched, analysis threads", true, 2}, {"single, analysis threads", false, 3}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.Name);
    FDb.ResetStats();
    TSnapshotImportResult run = Import(shop, way.Batch, "/vendor", way.Threads);
    ASSERT_TRUE(run.Success) << run.Message;
    const std::map<std::string, TRows> actual = Dump();
    ASSERT_EQ(actual.size(), expected.size());
    for (const auto& [table, rows] : expected) {
      SCOPED_TRACE(table);
      EXPECT_EQ(actual.at(table), rows);
    }
    EXPECT_EQ(run.ErrorFileCount, single.ErrorFileCount);
    EXPECT_EQ(FDb.Stats().RowsInserted, singleStats.RowsInserted);
    EXPECT_EQ(FDb.Stats().RowsUpdated, singleStats.RowsUpdated);
    if (way.Batch) {
      EXPECT_LT(FDb.Stats().Statements * 5, singleStats.Statements);
    }
  }
}

TEST_F(SnapshotImportTest, EveryRowIsWrittenOnceWithItsFinalValues) {
  // Values that later rows or files decide: a namespace declared by vendor code and by the
  // project, a variable used in both files, the counts of the directories, a type's and a method's description and
  // counts that follow their members, an argument of an anonymous type.
  Write("lib/Helper.php",
        "<?php\nnamespace Shared;\n\n/**\n * Vendor helper\n */\nclass Helper\n{\n    /**\n     * Takes.\n"
        "     * @param array $list\n     */\n    public function take(array $list, $n)\n    {\n        $x = 1;\n"
        "        $x = $x + $n;\n        return $x;\n    }\n}\n");
  Write("src/Later.php", "<?php\nnamespace Shared;\n\nfunction later($a)\n{\n    $x = 2;\n    return $x;\n}\n");
  for (const bool batch : {true, false}) {
    SCOPED_TRACE(batch ? "batched" : "single writes");
    FDb.ResetStats();
    const TSnapshotImportResult result = Import(FDir, batch, "/lib");
    ASSERT_TRUE(result.Success) << result.Message;
    EXPECT_GT(FDb.Stats().RowsInserted, 0);
    EXPECT_EQ(FDb.Stats().RowsUpdated, 0) << "rows edited after they were written";
    EXPECT_EQ(Query("SELECT name, is_vendor FROM name_space"), (TRows{{"Shared", "0"}}));
    // Every usage of the variable in both files counts.
    EXPECT_EQ(One("SELECT COUNT(DISTINCT file_id) FROM var_usage WHERE name = '$x'"), "2");
    EXPECT_EQ(One("SELECT v.usage_count = (SELECT COUNT(*) FROM var_usage u WHERE u.name = v.name) "
                  "FROM var v WHERE v.name = '$x'"),
              "1");
    EXPECT_EQ(Query("SELECT has_description, description, method_count FROM class"),
              (TRows{{"1", "Vendor helper", "1"}}));
    EXPECT_EQ(Query("SELECT doc_comment_param_count, description, has_anonymous_type_argument FROM method"),
              (TRows{{"1", "Takes.", "1"}}));
    EXPECT_EQ(Query("SELECT name, class_count, function_count FROM file ORDER BY name"),
              (TRows{{"/lib/Helper.php", "1", "0"}, {"/src/Later.php", "0", "1"}}));
    EXPECT_EQ(Query("SELECT name, file_count, class_count, function_count, namespace_count, level FROM dir "
                    "WHERE name IN ('/lib', '/src') ORDER BY name"),
              (TRows{{"/lib", "1", "1", "0", "1", "1"}, {"/src", "1", "0", "1", "1", "1"}}));
    // The nodes of a row written after its members still stand above them.
    EXPECT_EQ(Query("SELECT c.node_type, c.name, p.name FROM node c JOIN node p ON p.id = c.parent_id "
                    "WHERE c.node_type IN ('class', 'method') ORDER BY c.id"),
              (TRows{{"class", "Helper", "Helper.php"}, {"method", "take", "Helper"}}));
  }
}

TEST_F(SnapshotImportTest, AnalysisThreadsGiveTheRowsAndIdsOfOneThread) {
  // A few hundred generated files, more than the analysis threads hold at once: classes that
  // extend and create each other across namespaces, shared variable names, vendor files,
  // broken files, documents and directories between them.
  for (int i = 0; i < 320; ++i) {
    const std::string n = std::to_string(i);
    const std::string dir = (i % 5 == 0 ? "vendor/lib" : "src/m") + std::to_string(i % 9);
    std::string text = "<?php\nnamespace App\\N" + std::to_string(i % 7) + ";\n\n";
    text += "/**\n * Class " + n + "\n * @param int $x\n */\n";
    text += "class C" + n +
            (i > 0 ? " extends \\App\\N" + std::to_string((i - 1) % 7) + "\\C" + std::to_string(i - 1) : "");
    text += " implements \\Countable\n{\n  private int $count = " + n + ";\n";
    text += "  public function count(): int { return $this->count; }\n";
    text += "  public function run(array $items, ?string $name = null): string\n  {\n";
    text += "    $total = 0;\n    foreach ($items as $item) {\n      if ($item > " + n + ") { $total += $item; }\n";
    text += "      else { $total -= strlen(\"x" + n + "\"); }\n    }\n";
    text += "    try { $other = new C" + std::to_string(i / 2) + "(); } catch (\\Exception $e) { return 'e'; }\n";
    text += "    return $name ?? sprintf('%d', $total);\n  }\n}\n";
    if (i % 37 == 5) text += "function broken( {\n";  // the analysis fails: stored with its error
    Write(dir + "/C" + n + ".php", text);
    if (i % 50 == 0) Write(dir + "/README" + n + ".md", "notes " + n + "\n");
  }
  TSnapshotImportResult sequential = Import(FDir, true, "/vendor", 0);
  ASSERT_TRUE(sequential.Success) << sequential.Message;
  const std::map<std::string, TRows> expected = Dump();
  EXPECT_EQ(expected.at("file").size(), 320u);
  EXPECT_EQ(sequential.ErrorFileCount, 9);
  EXPECT_GT(expected.at("dpc").size(), 300u);
  for (int threads : {1, 4}) {
    SCOPED_TRACE(std::to_string(threads) + " analysis threads");
    const TSnapshotImportResult parallel = Import(FDir, true, "/vendor", threads);
    ASSERT_TRUE(parallel.Success) << parallel.Message;
    EXPECT_EQ(parallel.ErrorFileCount, sequential.ErrorFileCount);
    const std::map<std::string, TRows> actual = Dump();
    ASSERT_EQ(actual.size(), expected.size());
    for (const auto& [table, rows] : expected) {
      SCOPED_TRACE(table);
      EXPECT_EQ(actual.at(table), rows);
    }
  }
}

TEST_F(SnapshotImportTest, LostServerEndsTheRunWithItsMessage) {
  Write("src/a.php", kClassA);
  Write("src/b.php", kClassB);
  for (bool batch : {false, true}) {
    SCOPED_TRACE(batch ? "batched" : "single writes");
    FOnFileProgress = [&](int index, int, TSnapshotImport&) {
      if (index != 2) return;
      const std::string id = FDb.QueryRows("SELECT CONNECTION_ID()")[0].Values[0];
      ASSERT_EQ(Exec("KILL " + id), "");
    };
    const TSnapshotImportResult result = Import(FDir, batch);
    EXPECT_FALSE(result.Success);
    EXPECT_THAT(result.Message, testing::AnyOf(HasSubstr("gone away"), HasSubstr("Lost connection")));
  }
}

TEST_F(SnapshotImportTest, VendorDirectoryMatchesItselfAndBelowAndTheSizeLimitIsASetting) {
  Write("vendor/lib/a.php", "<?php\nclass V {}\n");
  Write("vendorX/f.php", "<?php\nclass X {}\n");
  Write("src/long.php", "<?php\nclass L {}\n// " + std::string(100, 'x') + "\n");
  FMaxFileChars = 60;
  const TSnapshotImportResult result = Import(FDir, true, "/vendor/");
  ASSERT_TRUE(result.Success) << result.Message;
  EXPECT_EQ(Query("SELECT name, is_vendor FROM dir ORDER BY name"),
            (TRows{{"/src", "0"}, {"/vendor", "1"}, {"/vendor/lib", "1"}, {"/vendorX", "0"}}));
  EXPECT_EQ(Query("SELECT f.name, f.is_vendor, f.error_msg, LENGTH(c.content) > 0 FROM file f "
                  "JOIN file_content c ON c.file_id = f.id ORDER BY f.name"),
            (TRows{{"/src/long.php", "0", "File larger then 500kB", "0"},
                   {"/vendor/lib/a.php", "1", "", "1"},
                   {"/vendorX/f.php", "0", "", "1"}}));
  EXPECT_EQ(Query("SELECT name, is_vendor FROM class ORDER BY name"), (TRows{{"V", "1"}, {"X", "0"}}));
}

TEST_F(SnapshotImportTest, VendorRefreshGivesTheMarksAndFiguresOfANewSnapshot) {
  // The example project (vendor code, shared variables, interfaces) and a project of its own
  // whose vendor code declares namespaces, variables and implementations of its own.
  Write("src/App.php",
        "<?php\nnamespace App;\nclass Shop implements \\Lib\\Api { function f() { $a = 1; "
        "$shared = 2; } }\n");
  Write("vendor/lib/Api.php",
        "<?php\nnamespace Lib;\ninterface Api {}\nclass Impl implements Api { function g() "
        "{ $shared = 1; $only = 2; } }\nenum E: string implements Api { case A = 'a'; }\n");
  Write("vendorX/Other.php", "<?php\nnamespace Other;\nclass O { function h() { $o = 1; } }\n");
  std::vector<std::pair<std::string, std::string>> projects = {{CopyOfShop(), "/vendor"}, {FDir, "/vendor"}};
  // A corpus of real code when one is named, VINTREL_VENDOR_CORPUS=DIR: every other of its
  // top directories (in name order) is vendor code.
  if (const char* corpus = std::getenv("VINTREL_VENDOR_CORPUS"); corpus != nullptr && corpus[0] != '\0') {
    std::vector<std::string> tops;
    for (const auto& entry : std::filesystem::directory_iterator(corpus))
      if (entry.is_directory()) tops.push_back(entry.path().filename().string());
    std::sort(tops.begin(), tops.end());
    std::string vendorDirs;
    for (std::size_t i = 0; i < tops.size(); i += 2) vendorDirs += "/" + tops[i] + "\n";
    projects.emplace_back(corpus, vendorDirs);
  }
  for (const auto& [dir, vendorDirs] : projects) {
    SCOPED_TRACE(dir);
    // Each project of the list takes the test's database as its own (a database belongs to one
    // folder at a time).
    ASSERT_EQ(Exec("DROP TABLE IF EXISTS project_owner"), "");
    const TSnapshotImportResult imported = Import(dir, true, vendorDirs);
    ASSERT_TRUE(imported.Success) << imported.Message;
    const std::map<std::string, TRows> fresh = VendorMarks();
    const TRows freshSummary = Query("SELECT name, t_value, p_value, v_value FROM summary ORDER BY name");
    // The same snapshot taken without vendor directories, then refreshed.
    ASSERT_TRUE(Import(dir, true, "").Success);
    ASSERT_EQ(FData->UpdateFieldIsVendor(vendorDirs), "");
    ASSERT_EQ(FData->UpdateSummaryData(), "");
    EXPECT_EQ(Query("SELECT name, t_value, p_value, v_value FROM summary ORDER BY name"), freshSummary);
    const std::map<std::string, TRows> refreshed = VendorMarks();
    for (const auto& [table, marks] : fresh) {
      SCOPED_TRACE(table);
      EXPECT_EQ(refreshed.at(table), marks);
    }
  }
}

}  // namespace
}  // namespace vintrel
