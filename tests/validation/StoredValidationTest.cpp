// The results of a finished validation kept with the snapshot on a real server: stored by the
// run, left alone by a stopped run and by a store that fails half way, kept by an update (and
// then from before it, their changed and removed files told as such), gone with a new full
// snapshot, and read back with the project's ignore list as it is now.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "rules/IgnoreList.h"
#include "rules/ValidationDataSets.h"
#include "snapshot/ProjectSnapshotFixture.h"
#include "structure/DataSetNodeDef.h"
#include "util/OperationEvents.h"
#include "validation/StoredValidation.h"
#include "validation/ValidateProject.h"

namespace vintrel {
namespace {

/// Asks the run to stop at the first step of the code checks.
class TStopAtCodeChecks : public TOperationEvents {
 public:
  explicit TStopAtCodeChecks(TLongOperation*& run) : FRun(run) {}
  void OnPhase(int phase, const std::string&, int) override {
    if (phase == vpCodeChecks && FRun != nullptr) FRun->Stop();
  }

 private:
  TLongOperation*& FRun;
};

class StoredValidationTest : public test::TProjectSnapshotTest {
 protected:
  void SetUp() override {
    test::TProjectSnapshotTest::SetUp();
    if (HasFatalFailure()) return;
    // Under the default rules: a close tag and two static methods; three files without findings
    // keep an update of two files below the share that takes a full snapshot instead.
    Write("src/Tag.php", "<?php\nclass Tag {}\n?>\n");
    Write("src/Counter.php", "<?php\nclass Counter\n{\n    public static function make(): int { return 1; }\n}\n");
    Write("src/Gone.php", "<?php\nclass Gone\n{\n    public static function f(): int { return 1; }\n}\n");
    for (const char* name : {"Apple", "Berry", "Cherry"})
      Write(std::string("src/") + name + ".php", std::string("<?php\nclass ") + name + " {}\n");
    Write(".code/project.xml", "<project></project>");
    Snapshot();
  }

  /// Validates the project (both parts), the events told to `events`.
  TValidateProjectResult Validate(TOperationEvents* events = nullptr) {
    TValidateProject validation(*FData, FResults, &FValues, TValidateProjectSettings{FDir, true, true});
    FRunning = &validation;
    validation.SetEvents(events);
    TValidateProjectResult result = validation.Execute();
    FRunning = nullptr;
    return result;
  }
  /// Takes an update of the snapshot; it must succeed as an update.
  void Update() {
    TSnapshotImportSettings settings;
    settings.ProjectDir = FDir;
    settings.Update = true;
    const TSnapshotImportResult result = TSnapshotImport(*FData, settings).Execute();
    ASSERT_TRUE(result.Success) << result.Message;
    ASSERT_FALSE(result.FullSnapshot);
  }
  /// The stored results as a fresh program reads them (ignore list: none, or `ignore`).
  TStoredValidation Load(TDataSetIgnore* ignore = nullptr) {
    FData = std::make_unique<TCodeDbData>(TCodeDbContext{FDb, DatabaseName(), "0.1"});
    EXPECT_TRUE(FData->HasValidDatabase());
    return LoadValidationResults(*FData, FLoaded, FDir, ignore);
  }
  /// "file group rule line status ignored" of every row, in table order.
  static std::vector<std::string> Rows(TRecordTable& results, bool withStatus) {
    std::vector<std::string> rows;
    results.SetFiltered(false);
    for (results.First(); !results.Eof(); results.Next()) {
      std::string row = results.FieldByName("file_name").AsString() + " " +
                        results.FieldByName("group_name").AsString() + " " +
                        results.FieldByName("rule_name").AsString() + " " +
                        std::to_string(results.FieldByName("line_nr").AsInteger());
      if (withStatus)
        row += " " + results.FieldByName("file_status").AsString() +
               (results.FieldByName("is_ignored").AsBoolean() ? " ignored" : "");
      rows.push_back(row);
    }
    return rows;
  }
  std::string ValidationRecords() {
    return Scalar("SELECT COUNT(*) FROM `" + DatabaseName() + "`.project WHERE project_id = 'validation'");
  }
  std::string Scalar(const std::string& sql) {
    const auto rows = Query(sql);
    return rows.empty() || rows[0].empty() ? std::string("(none)") : rows[0][0];
  }

  TDataSetValidationResult FResults, FLoaded;
  TDataSetNodeValue FValues;
  TLongOperation* FRunning = nullptr;
};

// A finished run stores every result in its order; read back they are the run's rows, with the
// run's counts, belonging to the snapshot as it is.
TEST_F(StoredValidationTest, AFinishedRunStoresItsResults) {
  if (HasFatalFailure()) return;
  EXPECT_FALSE(Load().Found) << "nothing stored before a run";
  const TValidateProjectResult run = Validate();
  ASSERT_EQ(run.Status, TValidateProjectStatus::Done) << run.Error;
  EXPECT_EQ(run.StoreError, "");
  const std::vector<std::string> found = Rows(FResults, true);
  ASSERT_EQ(found.size(), 3u);

  const TStoredValidation stored = Load();
  ASSERT_TRUE(stored.Found);
  EXPECT_FALSE(stored.Stale());
  EXPECT_EQ(StaleResultsText(stored), "");
  EXPECT_EQ(stored.StartedAt.size(), 19u) << stored.StartedAt;
  EXPECT_LE(stored.StartedAt, stored.EndedAt);
  EXPECT_EQ(Rows(FLoaded, true), found);
  EXPECT_EQ(stored.Counts.ResultCount, run.Run.ResultCount);
  EXPECT_EQ(stored.Counts.FileCount, run.Run.FileCount);
  EXPECT_FALSE(stored.Counts.IsSnapshotOutOfSync);
  EXPECT_EQ(ValidationRecords(), "1");
  // The snapshot's own record is still the first: the snapshot stays valid.
  EXPECT_TRUE(FData->HasValidDatabase());
}

// A run that does not finish never replaces the stored results, nor does a store that fails
// after it has written part of them: the transaction leaves the results of the run before.
TEST_F(StoredValidationTest, AStoppedRunOrAFailedStoreKeepsTheResultsBefore) {
  if (HasFatalFailure()) return;
  ASSERT_EQ(Validate().Status, TValidateProjectStatus::Done);
  const std::vector<std::string> before = Rows(FResults, false);

  TStopAtCodeChecks stopper(FRunning);
  EXPECT_EQ(Validate(&stopper).Status, TValidateProjectStatus::Stopped);
  EXPECT_EQ(ValidationRecords(), "1");
  ASSERT_TRUE(Load().Found);
  EXPECT_EQ(Rows(FLoaded, false), before);

  // The run record comes last: a version longer than its column fails it after the rows.
  TDataSetValidationResult other;
  other.Append();
  other.FieldByName("file_name").SetAsString("/other.php");
  other.FieldByName("group_name").SetAsString("class");
  other.FieldByName("rule_name").SetAsString("max_line_count");
  other.Post();
  FDb.UseDatabase(DatabaseName());
  EXPECT_NE(StoreValidationResults(FDb, other, std::string(40, '9'), FDir, 0), "");
  EXPECT_EQ(ValidationRecords(), "1");
  ASSERT_TRUE(Load().Found);
  EXPECT_EQ(Rows(FLoaded, false), before);
}

// An update keeps the results and makes them from before it: the changed and the removed
// file's results stay, told as such; the others are as they were. A run after it is current.
TEST_F(StoredValidationTest, AnUpdateKeepsThemAsFromBeforeIt) {
  if (HasFatalFailure()) return;
  ASSERT_EQ(Validate().Status, TValidateProjectStatus::Done);
  Write("src/Counter.php", "<?php\nclass Counter\n{\n\n    public static function make(): int { return 2; }\n}\n");
  ASSERT_EQ(std::remove((FDir + "/src/Gone.php").c_str()), 0);
  Update();
  if (HasFatalFailure()) return;

  TStoredValidation stored = Load();
  ASSERT_TRUE(stored.Found);
  ASSERT_TRUE(stored.Stale());
  const std::string updatedAt =
      Scalar("SELECT end_date_time FROM `" + DatabaseName() + "`.project WHERE project_id = 'update'");
  EXPECT_EQ(stored.UpdatedAt, updatedAt);
  EXPECT_EQ(StaleResultsText(stored), "These results are from before the update of " + updatedAt + "; validate again");
  EXPECT_EQ(Rows(FLoaded, true), (std::vector<std::string>{
                                     "/src/Tag.php file block_close_tag 3 ok",
                                     "/src/Gone.php method block_static_methods 4 not found",
                                     "/src/Counter.php method block_static_methods 4 changed",
                                 }));
  EXPECT_TRUE(stored.Counts.IsSnapshotOutOfSync);
  EXPECT_EQ(stored.Counts.FileCount, 3);

  ASSERT_EQ(Validate().Status, TValidateProjectStatus::Done);
  stored = Load();
  EXPECT_FALSE(stored.Stale());
  EXPECT_EQ(Rows(FLoaded, true), (std::vector<std::string>{
                                     "/src/Tag.php file block_close_tag 3 ok",
                                     "/src/Counter.php method block_static_methods 5 ok",
                                 }));
}

// A new full snapshot holds no results: they belonged to a state that is gone.
TEST_F(StoredValidationTest, AFullSnapshotClearsThem) {
  if (HasFatalFailure()) return;
  ASSERT_EQ(Validate().Status, TValidateProjectStatus::Done);
  Snapshot();
  const TStoredValidation stored = Load();
  EXPECT_FALSE(stored.Found);
  EXPECT_EQ(FLoaded.RecordCount(), 0);
  EXPECT_EQ(stored.Counts.ResultCount, 0);
}

// Read back, the results are marked by the ignore list as it is now: an entry added since marks
// its results, one removed since no longer does.
TEST_F(StoredValidationTest, TheIgnoreListOfNowMarksTheResults) {
  if (HasFatalFailure()) return;
  TDataSetIgnore ignore;
  ignore.Add("/src/Tag.php", "file", "block_close_tag");
  ASSERT_EQ(SaveIgnore(FDir + "/.code", ignore), "");
  ASSERT_EQ(Validate().Status, TValidateProjectStatus::Done);

  TDataSetIgnore now;
  now.Add("/src/Counter.php", "method", "block_static_methods");
  const TStoredValidation stored = Load(&now);
  EXPECT_EQ(Rows(FLoaded, true), (std::vector<std::string>{
                                     "/src/Tag.php file block_close_tag 3 ok",
                                     "/src/Gone.php method block_static_methods 4 ok",
                                     "/src/Counter.php method block_static_methods 4 ok ignored",
                                 }));
  EXPECT_EQ(stored.Counts.IgnoredCount, 1);
  Load();
  EXPECT_EQ(Rows(FLoaded, true)[0], "/src/Tag.php file block_close_tag 3 ok ignored") << "as stored";
}

}  // namespace
}  // namespace vintrel
