#pragma once
// Fixture of the rule-check tests: a small PHP project written to a temporary directory,
// snapshotted into a database of its own on the test server, then validated with chosen rule
// values. Findings come back as plain rows for tables of expected cases.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include <sys/stat.h>

#include "snapshot/ProjectSnapshotFixture.h"
#include "rules/CodeRuleStoreXML.h"
#include "rules/PHPCodeValidatorBase.h"
#include "rules/ValidationDataSets.h"
#include "validation/ValidationRun.h"
#include "snapshot/CodeDbData.h"
#include "db/DataBase.h"
#include "snapshot/SnapshotImport.h"

namespace vintrel::test {

/// One result row as the tests look at it.
struct TFinding {
  std::string Group, Rule, Msg, File;
  int Line = 0, Char = 0;
  std::string Status;
  bool operator==(const TFinding&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const TFinding& f) {
  return out << f.Group << "/" << f.Rule << " \"" << f.Msg << "\" " << f.File << ":" << f.Line << ":" << f.Char << " "
             << f.Status;
}

/// A rule value: group, rule, value.
struct TRuleValue {
  std::string Group, Rule;
  int Value;
};

/// A case of one rule: the rule values changed for it and every finding of the rule expected.
struct TRuleCase {
  const char* Group;
  const char* Rule;
  std::vector<TRuleValue> Values;
  std::vector<std::tuple<std::string, int, int>> Expected;  // message, line, column
};

class TRuleCheckTest : public TProjectSnapshotTest {
 protected:
  /// Snapshots the project, with "/vendor" as vendor directory, and loads the tables the
  /// checks read.
  void Snapshot() {
    TProjectSnapshotTest::Snapshot("/vendor");
    if (HasFatalFailure()) return;
    // As the validation of the program reads a snapshot: its tables as stored at the end of
    // the run (the import loaded some of them before the counts were written).
    FData->Clear();
    TValidationRun(*FData, FRules, FResults, FDir).LoadTables();
  }

  /// Runs the code checks with the default values changed by `values`.
  std::vector<TFinding> Validate(const std::vector<TRuleValue>& values = {}) {
    TCodeRuleStoreXML().LoadFromText(FRules, "", "defaults");
    FRules.SetIndexName("group_name__name");
    for (const TRuleValue& v : values) {
      EXPECT_TRUE(FRules.FindKey({v.Group, v.Rule})) << v.Group << "/" << v.Rule;
      FRules.Edit();
      FRules.FieldByName("value").SetAsInteger(v.Value);
      FRules.Post();
    }
    TValidationRun run(*FData, FRules, FResults, FDir);
    FLastRun = run.Execute();
    return Findings();
  }

  /// Sets `field` to `value` on every row of a loaded snapshot table that passes `filter`, for
  /// checks of fields the snapshot leaves empty in a fixture.
  void SetField(const std::string& dataSetName, const std::string& filter, const std::string& field,
                const std::string& value) {
    TDataSetBase& ds = FData->GetDataSet(dataSetName);
    FData->Filter(ds, filter);
    std::vector<TBookmark> rows;
    for (ds.First(); !ds.Eof(); ds.Next()) rows.push_back(ds.GetBookmark());
    FData->Filter(ds, "");
    for (const TBookmark& row : rows) {
      ASSERT_TRUE(ds.GotoBookmark(row));
      ds.Edit();
      ds.FieldByName(field).SetAsString(value);
      ds.Post();
    }
    ASSERT_FALSE(rows.empty()) << dataSetName << " " << filter;
  }

  /// The result rows in the order the run wrote them.
  std::vector<TFinding> Findings() {
    std::vector<TFinding> findings;
    NaturalOrder(FResults);
    for (FResults.First(); !FResults.Eof(); FResults.Next()) {
      auto s = [&](const char* f) { return FResults.FieldByName(f).AsString(); };
      auto i = [&](const char* f) { return static_cast<int>(FResults.FieldByName(f).AsInteger()); };
      findings.push_back(
          {s("group_name"), s("rule_name"), s("msg"), s("file_name"), i("line_nr"), i("char_nr"), s("file_status")});
    }
    FResults.SetIndexName("group_name__rule_name");
    return findings;
  }

  /// Validates with each case's rule values and compares all findings of the case's rule, in
  /// order, with the expected ones, all of them in `file`.
  void ExpectFindings(const std::string& file, const std::vector<TRuleCase>& cases) {
    for (const TRuleCase& c : cases) {
      const std::vector<TFinding> all = Validate(c.Values);
      std::vector<TFinding> expected;
      for (const auto& [msg, line, column] : c.Expected)
        expected.push_back({c.Group, c.Rule, msg, file, line, column, "ok"});
      EXPECT_EQ(Of(all, c.Group, c.Rule), expected) << c.Group << "/" << c.Rule;
    }
  }

  /// The findings of one rule.
  static std::vector<TFinding> Of(const std::vector<TFinding>& all, const std::string& group, const std::string& rule) {
    std::vector<TFinding> some;
    for (const TFinding& f : all)
      if (f.Group == group && f.Rule == rule) some.push_back(f);
    return some;
  }

  TDataSetValidationRule FRules;
  TDataSetValidationResult FResults;
  TValidationRunResult FLastRun;
};

}  // namespace vintrel::test
