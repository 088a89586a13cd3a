// The events of the long operations (snapshot import, table load, validation run) on a real
// snapshot: the order start, phases, progress, completion, and a stop asked from inside a
// progress event or from another thread, which ends the operation with a failed completion.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "rules/CodeRuleStoreXML.h"
#include "rules/ValidationDataSets.h"
#include "validation/ValidationRun.h"
#include "snapshot/CodeDataLoader.h"
#include "snapshot/CodeDbData.h"
#include "snapshot/ProjectSnapshotFixture.h"
#include "snapshot/SnapshotImport.h"
#include "util/OperationEvents.h"

namespace vintrel {
namespace {

enum TOperationKind { okImport, okLoad, okValidation };
/// How the test asks for the stop, at the first progress event of a phase.
enum TStopWay { swNone, swInEvent, swOtherThread };

struct TEventCase {
  const char* Name;
  TOperationKind Operation;
  TStopWay Way;
  int StopPhase;            ///< the phase whose first progress event asks for the stop
  std::vector<int> Phases;  ///< the phases raised, in order
  bool Success;
  const char* Message = "";  ///< of the completion
  bool MissingDir = false;   ///< the import runs over a directory that is not there
};

void PrintTo(const TEventCase& eventCase, std::ostream* out) { *out << eventCase.Name; }

/// Checks the order of the events and asks for the stop where the case says.
class TEventLog : public TOperationEvents {
 public:
  TEventLog(const TEventCase& eventCase, TLongOperation& operation) : FCase(eventCase), FOperation(operation) {}

  void OnStart(const std::string& operation, int) override {
    EXPECT_EQ(FStarts, 0) << "started twice";
    EXPECT_FALSE(operation.empty());
    ++FStarts;
  }
  void OnPhase(int phase, const std::string& name, int) override {
    ExpectRunning("phase");
    EXPECT_FALSE(name.empty()) << phase;
    Phases.push_back(phase);
    FProgressInPhase = 0;
  }
  void OnProgress(const TOperationProgress& progress) override {
    ExpectRunning("progress");
    EXPECT_FALSE(Phases.empty()) << "progress before the first phase";
    if (progress.Total > 0) {
      EXPECT_LE(progress.Position, progress.Total);
    }
    ++FProgressInPhase;
    if (FCase.Way != swNone && !Phases.empty() && Phases.back() == FCase.StopPhase && FProgressInPhase == 1) {
      ProgressAtStop = true;
      if (FCase.Way == swInEvent)
        FOperation.Stop();
      else
        std::thread([this] { FOperation.Stop(); }).join();
    }
  }
  void OnComplete(const TOperationOutcome& outcome) override {
    ExpectRunning("completion");
    ++Completions;
    Outcome = outcome;
  }

  std::vector<int> Phases;
  bool ProgressAtStop = false;
  int Completions = 0;
  TOperationOutcome Outcome;

 private:
  void ExpectRunning(const char* event) const {
    EXPECT_EQ(FStarts, 1) << event << " outside a run";
    EXPECT_EQ(Completions, 0) << event << " after the completion";
  }

  const TEventCase& FCase;
  TLongOperation& FOperation;
  int FStarts = 0;
  int FProgressInPhase = 0;
};

class OperationEventsTest : public test::TProjectSnapshotTest, public testing::WithParamInterface<TEventCase> {
 protected:
  void SetUp() override {
    test::TProjectSnapshotTest::SetUp();
    if (HasFatalFailure()) return;
    Write("src/a.php", "<?php\nnamespace App;\nclass a extends B { function F() { $x = new B(); } }\n");
    Write("src/b.php", "<?php\nnamespace App;\nclass B {}\n");
    Write("readme.md", "read me\n");
    // The previous snapshot, which a stopped import leaves as it was.
    Snapshot();
  }

  /// Runs the case's operation with `log` built on it; answers the operation's own success.
  bool Run(const TEventCase& eventCase, std::unique_ptr<TEventLog>& log) {
    switch (eventCase.Operation) {
      case okImport: {
        TSnapshotImportSettings settings;
        settings.ProjectDir = eventCase.MissingDir ? FDir + "/missing" : FDir;
        TSnapshotImport import(*FData, settings);
        log = std::make_unique<TEventLog>(eventCase, import);
        import.SetEvents(log.get());
        return import.Execute().Success;
      }
      case okLoad: {
        FData->Clear();
        TCodeDataLoader loader(*FData);
        log = std::make_unique<TEventLog>(eventCase, loader);
        loader.SetEvents(log.get());
        return loader.Execute({"DataSetNode", "DataSetFile", "DataSetSummary"});
      }
      case okValidation: {
        FData->Clear();
        TDataSetValidationRule rules;
        TDataSetValidationResult results;
        TCodeRuleStoreXML().LoadFromText(rules, "", "defaults");
        TValidationRun run(*FData, rules, results, FDir);
        log = std::make_unique<TEventLog>(eventCase, run);
        run.SetEvents(log.get());
        if (!run.LoadTables()) return false;
        const TValidationRunResult outcome = run.Execute();
        if (eventCase.Success) {
          EXPECT_GT(outcome.ResultCount, 0) << "the comparison has results to compare";
        }
        return outcome.Success;
      }
    }
    return false;
  }
};

const std::vector<int> kImportPhases = {ipPrepare, ipFindFiles, ipReadFiles, ipDependencies, ipCounts, ipSummary};

const TEventCase kCases[] = {
    {"ImportComplete", okImport, swNone, -1, kImportPhases, true},
    {"ImportStopInFindFiles", okImport, swOtherThread, ipFindFiles, {ipPrepare, ipFindFiles}, false},
    {"ImportStopInReadFiles", okImport, swInEvent, ipReadFiles, {ipPrepare, ipFindFiles, ipReadFiles}, false},
    {"ImportStopInDependencies",
     okImport,
     swOtherThread,
     ipDependencies,
     {ipPrepare, ipFindFiles, ipReadFiles, ipDependencies},
     false},
    {"ImportStopInCounts",
     okImport,
     swInEvent,
     ipCounts,
     {ipPrepare, ipFindFiles, ipReadFiles, ipDependencies, ipCounts},
     false},
    {"ImportMissingDirectory", okImport, swNone, -1, {ipPrepare}, false, "Project directory not found", true},
    {"LoadComplete", okLoad, swNone, -1, {lpLoadTables}, true},
    {"LoadStopInEvent", okLoad, swInEvent, lpLoadTables, {lpLoadTables}, false},
    {"LoadStopFromOtherThread", okLoad, swOtherThread, lpLoadTables, {lpLoadTables}, false},
    {"ValidationComplete", okValidation, swNone, -1, {vpLoadTables, vpCodeChecks, vpCompare}, true},
    {"ValidationStopInLoad", okValidation, swOtherThread, vpLoadTables, {vpLoadTables}, false},
    {"ValidationStopInCodeChecks", okValidation, swInEvent, vpCodeChecks, {vpLoadTables, vpCodeChecks}, false},
    {"ValidationStopInCompare", okValidation, swOtherThread, vpCompare, {vpLoadTables, vpCodeChecks, vpCompare}, false},
};

TEST_P(OperationEventsTest, PhasesInOrderThenOneCompletion) {
  const TEventCase& eventCase = GetParam();
  std::unique_ptr<TEventLog> log;
  const bool success = Run(eventCase, log);
  ASSERT_NE(log, nullptr);
  EXPECT_EQ(success, eventCase.Success);
  EXPECT_EQ(log->Phases, eventCase.Phases);
  EXPECT_EQ(log->Completions, 1);
  EXPECT_EQ(log->Outcome.Success, eventCase.Success);
  EXPECT_EQ(log->Outcome.Message, eventCase.Message);
  if (eventCase.Way != swNone) {
    EXPECT_TRUE(log->ProgressAtStop) << "the stop phase reported no progress";
  }
  if (eventCase.Operation == okImport) {
    // A stopped or failed run leaves the previous snapshot; a complete one replaces it.
    EXPECT_EQ(Query("SELECT COUNT(*), MIN(is_completed) FROM project"),
              (std::vector<std::vector<std::string>>{{"1", "1"}}));
  }
}

INSTANTIATE_TEST_SUITE_P(Operations, OperationEventsTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TEventCase>& param) { return std::string(param.param.Name); });

}  // namespace
}  // namespace vintrel
