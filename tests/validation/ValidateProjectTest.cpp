// The validation of a project over a real snapshot: what stops it before the checks (a project
// file that can't be read, definitions with errors, a project another run holds, no complete
// snapshot), each with its reason and without touching the results of the run before; a project
// without node definitions validated against the root alone; a stop asked for before the run.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "rules/ValidationDataSets.h"
#include "snapshot/ProjectLock.h"
#include "snapshot/ProjectSnapshotFixture.h"
#include "structure/DataSetNodeDef.h"
#include "util/OperationEvents.h"
#include "validation/ValidateProject.h"

namespace vintrel {
namespace {

/// The start and end events of a run.
class TEndEvents : public TOperationEvents {
 public:
  void OnStart(const std::string&, int) override { ++Starts; }
  void OnComplete(const TOperationOutcome& outcome) override {
    ++Completes;
    Last = outcome;
  }
  int Starts = 0, Completes = 0;
  TOperationOutcome Last;
};

class ValidateProjectTest : public test::TProjectSnapshotTest {
 protected:
  void SetUp() override {
    test::TProjectSnapshotTest::SetUp();
    if (HasFatalFailure()) return;
    Write("src/a.php", "<?php\nclass A {}\n");
    Write("README.md", "read me");
    Write(".code/project.xml", "<project></project>");
  }
  /// Runs the validation of the project with both parts.
  TValidateProjectResult Validate(TEndEvents* events = nullptr, bool stopFirst = false) {
    TValidateProject validation(*FData, FResults, &FValues, TValidateProjectSettings{FDir, true, true});
    validation.SetEvents(events);
    if (stopFirst) validation.Stop();
    return validation.Execute();
  }
  /// Adds a row the run before left, to see whether a run touched the results.
  void LeaveAResult() {
    FResults.Append();
    FResults.FieldByName("file_name").SetAsString("/before.php");
    FResults.Post();
  }

  TDataSetValidationResult FResults;
  TDataSetNodeValue FValues;
};

// Every refusal comes before the checks: the reason (naming the file), the run's start and end
// told once, and the results of the run before left as they were.
TEST_F(ValidateProjectTest, RefusalsTellTheirReasonAndKeepTheResults) {
  struct TCase {
    const char* Name;
    const char* File;  // below .code
    const char* Text;
    bool HoldProject;
    TValidateProjectStatus Status;
    const char* Error;
  };
  const char* const root = "<structure><nodes><node id=\"1\" parent_id=\"0\" /></nodes></structure>";
  // The first case runs before the snapshot is taken, the others after it.
  const std::vector<TCase> cases = {
      {"no snapshot", "structure.xml", root, false, TValidateProjectStatus::NoSnapshot, "No complete snapshot"},
      {"structure.xml cut short", "structure.xml", "<structure><nodes>", false,
       TValidateProjectStatus::ProjectFileError, "structure.xml can't be read"},
      {"ignore.xml cut short", "ignore.xml", "<list><item file_name=\"/a\"", false,
       TValidateProjectStatus::ProjectFileError, "ignore.xml can't be read"},
      {"a rule value no number", "coderules.xml",
       "<config><group name=\"class\"><rule name=\"max_method_count\">many</rule></group></config>", false,
       TValidateProjectStatus::ProjectFileError, "coderules.xml: 'many' is not a valid integer value"},
      {"a template that does not parse", "structure.xml",
       "<structure><nodes><node id=\"1\" parent_id=\"0\" />"
       "<node id=\"2\" parent_id=\"1\" node_type=\"file\" name=\"[nope].php\" /></nodes></structure>",
       false, TValidateProjectStatus::DefinitionErrors, kDefinitionErrorsMessage},
      {"another run holds the project", "structure.xml", root, true, TValidateProjectStatus::Refused,
       "Another snapshot of this project is running"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (&c == &cases[1]) {
      Snapshot();
      if (HasFatalFailure()) return;
    }
    for (const char* file : {"structure.xml", "ignore.xml", "coderules.xml"})
      std::remove((FDir + "/.code/" + file).c_str());
    Write(std::string(".code/") + c.File, c.Text);
    FResults.EmptyDataSet();
    LeaveAResult();
    std::unique_ptr<TProjectLock> other;
    if (c.HoldProject) other = std::make_unique<TProjectLock>(FDir, "snapshot");
    TEndEvents events;
    const TValidateProjectResult result = Validate(&events);
    EXPECT_EQ(result.Status, c.Status);
    EXPECT_NE(result.Error.find(c.Error), std::string::npos) << result.Error;
    EXPECT_EQ(result.DefinitionErrors.empty(), c.Status != TValidateProjectStatus::DefinitionErrors);
    EXPECT_EQ(events.Starts, 1);
    EXPECT_EQ(events.Completes, 1);
    EXPECT_FALSE(events.Last.Success);
    EXPECT_EQ(events.Last.Message, result.Error);
    ASSERT_EQ(FResults.RecordCount(), 1);
    FResults.First();
    EXPECT_EQ(FResults.FieldByName("file_name").AsString(), "/before.php");
  }
}

// Without structure.xml the project is validated against the root alone, which accepts every
// node: no structure finding; with definitions the run reads them from the file.
TEST_F(ValidateProjectTest, WithoutStructureXmlTheRootAloneAcceptsEveryNode) {
  Snapshot();
  if (HasFatalFailure()) return;
  TValidateProjectResult result = Validate();
  ASSERT_EQ(result.Status, TValidateProjectStatus::Done) << result.Error;
  EXPECT_TRUE(result.DefaultStructure);
  FResults.SetFiltered(false);
  EXPECT_FALSE(FResults.Locate("group_name", {TFieldValue(std::string("structure"))}));
  EXPECT_GT(FResults.RecordCount(), 0) << "the code checks ran";

  Write(".code/structure.xml",
        "<structure><nodes><node id=\"1\" parent_id=\"0\" />"
        "<node id=\"2\" parent_id=\"1\" node_type=\"dir\" name=\"src\" /></nodes></structure>");
  result = Validate();
  ASSERT_EQ(result.Status, TValidateProjectStatus::Done) << result.Error;
  EXPECT_FALSE(result.DefaultStructure);
  FResults.SetFiltered(false);
  ASSERT_TRUE(FResults.Locate("rule_name", {TFieldValue(std::string("node_definition_not_found"))}));
  EXPECT_EQ(FResults.FieldByName("file_name").AsString(), "/README.md");
}

// A stop asked for before the run ends it before the checks, and the project is free again.
TEST_F(ValidateProjectTest, AStopBeforeTheRunEndsItAndFreesTheProject) {
  Snapshot();
  if (HasFatalFailure()) return;
  TEndEvents events;
  const TValidateProjectResult result = Validate(&events, true);
  EXPECT_EQ(result.Status, TValidateProjectStatus::Stopped);
  EXPECT_EQ(events.Completes, 1);
  EXPECT_FALSE(events.Last.Success);
  EXPECT_TRUE(TProjectLock(FDir, "snapshot").Held());
}

}  // namespace
}  // namespace vintrel
