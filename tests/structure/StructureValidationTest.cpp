// The node structure validation over a real snapshot: a small project with a node structure
// that it breaks in each way (no definition, wrong flags, a required node missing, a unit's
// inner file used from outside), and the findings, node marks and captured values it gives.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "snapshot/ProjectSnapshotFixture.h"
#include "rules/ValidationDataSets.h"
#include "validation/ValidationRun.h"
#include "snapshot/CodeDataLoader.h"
#include "snapshot/CodeDbData.h"
#include "db/DataBase.h"
#include "snapshot/SnapshotImport.h"
#include "structure/DataSetNodeDef.h"
#include "structure/FileStructureValidator.h"
#include "structure/StructureXml.h"

namespace vintrel {
namespace {

class StructureValidationTest : public test::TProjectSnapshotTest {
 protected:
  void Snapshot() {
    test::TProjectSnapshotTest::Snapshot();
    if (HasFatalFailure()) return;
    TCodeDataLoader(*FData).Execute({"DataSetNode", "DataSetFile", "DataSetDpc"});
  }
  /// Runs the validation with the structure of `xml`; the findings as "rule|msg|file|node" lines.
  std::vector<std::string> Validate(const std::string& xml) {
    EXPECT_EQ(StructureXmlToDataSet(xml, FDefs, FParams), "");
    TNodeStructureValidator validator(*FData, FResults, FData->DataSetDpc(), FValues, FParams, FDefs,
                                      FData->DataSetNode());
    int max = -1, last = -1;
    validator.FOnStartEvent = [&](int m) { max = m; };
    validator.FOnProgressEvent = [&](int p) { last = p; };
    validator.Execute();
    EXPECT_EQ(last, max) << "the progress ends at the maximum";
    std::vector<std::string> lines;
    FResults.SetIndexName("");  // the order of writing
    for (FResults.First(); !FResults.Eof(); FResults.Next()) {
      auto s = [&](const char* f) { return FResults.FieldByName(f).AsString(); };
      lines.push_back(s("group_name") + "/" + s("rule_name") + "|" + s("msg") + "|" + s("file_name") + "|" +
                      s("node_type") + " " + s("name"));
    }
    return lines;
  }
  /// is_validated, is_valid, a definition matched ("d"), accepted without one ("a") or none
  /// ("-"), and is_unit, of the node of that type and name.
  std::string NodeMarks(const std::string& type, const std::string& name) {
    TDataSetNode& nodes = FData->DataSetNode();
    nodes.SetFiltered(false);
    if (!nodes.Locate("node_type;name", {type, name})) return "missing";
    auto b = [&](const char* f) { return nodes.FieldByName(f).AsBoolean() ? "1" : "0"; };
    const std::int64_t def = nodes.FieldByName("file_def_id").AsInteger();
    return std::string(b("is_validated")) + b("is_valid") + (def > 0 ? "d" : def < 0 ? "a" : "-") + b("is_unit");
  }

  TDataSetNodeDef FDefs;
  TDataSetNodeParam FParams;
  TDataSetNodeValue FValues;
  TDataSetValidationResult FResults;
};

// The unit's template is anchored: a template is a pattern that matches anywhere in a name,
// and a bare "Billing" would take the directory BillingX as well.
const char* const kStructure =
    "  <structure>\r\n    <nodes>\r\n"
    "    <node id=\"1\" parent_id=\"0\" />\r\n"
    "    <node id=\"2\" parent_id=\"1\" node_type=\"dir\" name=\"src\" />\r\n"
    "    <node id=\"3\" parent_id=\"2\" node_type=\"dir\" name=\"^Billing$\" is_unit=\"1\" />\r\n"
    "    <node id=\"4\" parent_id=\"3\" node_type=\"dir\" name=\"Internal\" />\r\n"
    "    <node id=\"5\" parent_id=\"4\" node_type=\"file\" name=\"[*].php\" />\r\n"
    "    <node id=\"6\" parent_id=\"3\" node_type=\"file\" name=\"[*].php\" />\r\n"
    "    <node id=\"7\" parent_id=\"2\" node_type=\"dir\" name=\"[module]\" />\r\n"
    "    <node id=\"8\" parent_id=\"7\" node_type=\"file\" name=\"[name].php\" />\r\n"
    "    <node id=\"9\" parent_id=\"8\" node_type=\"class\" name=\"{name}\" is_abstract=\"0\" />\r\n"
    "    <node id=\"10\" parent_id=\"9\" node_type=\"method\" name=\"add\" access=\"public\" />\r\n"
    "    <node id=\"11\" parent_id=\"7\" node_type=\"file\" name=\"index.php\" is_required=\"1\" />\r\n"
    "    </nodes>\r\n    <params>\r\n"
    "      <param name=\"module\" description=\"\" min_char_count=\"1\" max_char_count=\"0\" use_values=\"True\">\r\n"
    "        <values>\r\n          Shop\r\nBillingX\r\n        </values>\r\n      </param>\r\n"
    "      <param name=\"name\" description=\"\" min_char_count=\"1\" max_char_count=\"0\" use_values=\"False\">\r\n"
    "        <values>\r\n          \r\n        </values>\r\n      </param>\r\n"
    "    </params>\r\n  </structure>\r\n";

TEST_F(StructureValidationTest, EachKindOfFindingOnAProjectThatBreaksItsStructure) {
  Write("README.md", "read me");
  Write("src/Billing/Api.php",
        "<?php\nnamespace Billing;\nuse Billing\\Internal\\Ledger;\nclass Api { public function pay(Ledger $l) {} }\n");
  Write("src/Billing/Internal/Ledger.php", "<?php\nnamespace Billing\\Internal;\nclass Ledger {}\n");
  Write("src/BillingX/index.php", "<?php\nfunction main() {}\n");
  Write("src/BillingX/Other.php",
        "<?php\nnamespace BillingX;\nuse Billing\\Internal\\Ledger;\nclass Other { public function add(Ledger $l) {} "
        "}\n");
  Write("src/Shop/Cart.php",
        "<?php\nnamespace Shop;\nuse Billing\\Internal\\Ledger;\nclass Cart {\n  public function add(Ledger $l) {}\n"
        "  private function remove() {}\n}\n");
  Write("src/Shop/Helper.php", "<?php\nnamespace Shop;\nabstract class Helper { protected function add() {} }\n");
  Snapshot();
  if (HasFatalFailure()) return;
  const std::vector<std::string> findings = Validate(kStructure);
  const std::vector<std::string> expected = {
      "structure/node_definition_not_found|Definition of doc 'README.md' not found|/README.md|doc README.md",
      "structure/node_definition_not_found|Definition of method 'remove' not "
      "found|/src/Shop/Cart.php/Cart/remove|method remove",
      "structure/node_is_wrong_type|class is is_abstract|/src/Shop/Helper.php|class Helper",
      "structure/node_is_wrong_type|method has protected access, defined is public|/src/Shop/Helper.php/Helper|method "
      "add",
      "structure/required_node_not_found|file 'index.php' not found|/root/src/Shop|file index.php",
      // "/src/BillingX" starts with "/src/Billing" but lies outside the unit.
      "structure/node_used_outside_unit|Unit error: Ledger used in Other|/src/BillingX/Other.php|file Ledger.php",
      "structure/node_used_outside_unit|Unit error: Ledger used in Cart|/src/Shop/Cart.php|file Ledger.php",
  };
  // (sorted: the files come in the order of the directory scan)
  std::vector<std::string> sortedFindings = findings, sortedExpected = expected;
  std::sort(sortedFindings.begin(), sortedFindings.end());
  std::sort(sortedExpected.begin(), sortedExpected.end());
  EXPECT_EQ(sortedFindings, sortedExpected);
  // Marks on the nodes: validated, valid, with a definition or accepted, unit.
  EXPECT_EQ(NodeMarks("dir", "Billing"), "11d1");
  EXPECT_EQ(NodeMarks("class", "Ledger"), "11a0") << "a class under a file definition without children is accepted";
  EXPECT_EQ(NodeMarks("doc", "README.md"), "10-0") << "no definition, and no unit flag taken from another";
  EXPECT_EQ(NodeMarks("method", "pay"), "00-0") << "below an accepted node nothing is examined";
  // Captured values: the module and name of each matched file.
  std::vector<std::string> values;
  for (FValues.First(); !FValues.Eof(); FValues.Next())
    values.push_back(FValues.FieldByName("param_name").AsString() + "=" + FValues.FieldByName("value").AsString());
  std::sort(values.begin(), values.end());
  EXPECT_EQ(values, (std::vector<std::string>{"*=Api", "*=Ledger", "module=BillingX", "module=Shop", "name=Cart",
                                              "name=Helper", "name=Other", "name=index"}));
}

// A use of a unit's type from outside counts however the code writes its name: fully
// qualified, through an aliased import, as a part of a union or nullable type, implemented.
// A name that only looks like it (the alias's original last word) names another type.
TEST_F(StructureValidationTest, UsesOfAUnitCountHoweverTheNameIsWritten) {
  Write("src/Billing/Internal/Ledger.php", "<?php\nnamespace Billing\\Internal;\nclass Ledger {}\n");
  Write("src/Billing/Internal/Booked.php", "<?php\nnamespace Billing\\Internal;\ninterface Booked {}\n");
  Write("src/Shop/index.php", "<?php\nfunction main() {}\n");
  Write("src/Shop/Cart.php",
        "<?php\nnamespace Shop;\nuse Billing\\Internal\\Ledger as Book;\nuse Billing\\Internal\\{Booked};\n"
        "class Cart implements Booked {\n"
        "  public function add(\\Billing\\Internal\\Ledger $l): ?Book { return null; }\n"
        "  public function take(Book|int $b, Ledger $notTheUnits) {}\n}\n");
  Snapshot();
  if (HasFatalFailure()) return;
  std::vector<std::string> findings;
  for (const std::string& finding : Validate(kStructure))
    if (finding.find("node_used_outside_unit") != std::string::npos) findings.push_back(finding);
  std::sort(findings.begin(), findings.end());
  const std::string place = "|/src/Shop/Cart.php|file ";
  EXPECT_EQ(findings, (std::vector<std::string>{
                          "structure/node_used_outside_unit|Unit error: Booked used in Cart" + place + "Booked.php",
                          "structure/node_used_outside_unit|Unit error: Ledger used in Cart" + place + "Ledger.php",
                          "structure/node_used_outside_unit|Unit error: Ledger used in Cart" + place + "Ledger.php",
                          "structure/node_used_outside_unit|Unit error: Ledger used in Cart" + place + "Ledger.php",
                      }));
}

TEST_F(StructureValidationTest, OnlyTheRootDefinitionAcceptsEverything) {
  Write("src/a.php", "<?php\nclass A {}\n");
  Snapshot();
  if (HasFatalFailure()) return;
  EXPECT_EQ(Validate("<structure><nodes><node id=\"1\" parent_id=\"0\" /></nodes></structure>"),
            std::vector<std::string>{});
  EXPECT_EQ(NodeMarks("dir", "src"), "11a0");
  EXPECT_EQ(NodeMarks("file", "a.php"), "00-0");
  // Without any definition even the root has none.
  EXPECT_EQ(Validate(""),
            (std::vector<std::string>{
                "structure/node_definition_not_found|Definition of dir 'root' not found|/root|dir root"}));
}

// A directory that matches none of its candidates takes no unit flag from the last one tried,
// so files below it are not guarded as a unit's.
TEST_F(StructureValidationTest, AnUnmatchedDirectoryIsNoUnit) {
  Write("src/Api/Client.php",
        "<?php\nnamespace Api;\nuse Other\\Sub\\Thing;\nclass Client { public function f(Thing $t) {} }\n");
  Write("src/Other/Sub/Thing.php", "<?php\nnamespace Other\\Sub;\nclass Thing {}\n");
  Snapshot();
  if (HasFatalFailure()) return;
  const std::vector<std::string> findings = Validate(
      "<structure><nodes><node id=\"1\" parent_id=\"0\" />"
      "<node id=\"2\" parent_id=\"1\" node_type=\"dir\" name=\"src\" />"
      "<node id=\"3\" parent_id=\"2\" node_type=\"dir\" name=\"Api\" />"
      "<node id=\"4\" parent_id=\"2\" node_type=\"dir\" name=\"Core\" is_unit=\"1\" /></nodes></structure>");
  EXPECT_EQ(findings,
            (std::vector<std::string>{
                "structure/node_definition_not_found|Definition of dir 'Other' not found|/src/Other|dir Other"}));
  EXPECT_EQ(NodeMarks("dir", "Other"), "10d0") << "the last definition tried is noted, its unit flag is not taken";
}

// The whole run with the structure part: a finding on a file that is not PHP keeps the status
// "ok" right after the snapshot (the snapshot holds no digest to compare with).
TEST_F(StructureValidationTest, RunWithTheStructurePartComparesOnlyWhatItCan) {
  Write("README.md", "read me");
  Write("src/a.php", "<?php\nclass A {}\n");
  Snapshot();
  if (HasFatalFailure()) return;
  ASSERT_EQ(
      StructureXmlToDataSet("<structure><nodes><node id=\"1\" parent_id=\"0\" />"
                            "<node id=\"2\" parent_id=\"1\" node_type=\"dir\" name=\"src\" /></nodes></structure>",
                            FDefs, FParams),
      "");
  TDataSetValidationRule rules;
  TValidationRun run(*FData, rules, FResults, FDir);
  run.ValidateCode = false;
  const TValidationRun::TStructureTables structure{FDefs, FParams, FValues};
  run.Structure = &structure;
  const TValidationRunResult outcome = run.Execute();
  EXPECT_EQ(outcome.ResultCount, 1);
  EXPECT_FALSE(outcome.IsSnapshotOutOfSync);
  FResults.First();
  EXPECT_EQ(FResults.FieldByName("file_name").AsString(), "/README.md");
  EXPECT_EQ(FResults.FieldByName("file_status").AsString(), "ok");
}

// {dir}, {file} and {type} stand for the names of the enclosing directory, file (without its
// extension) and type.
TEST_F(StructureValidationTest, EnclosingNamesInTemplates) {
  Write("src/User/UserController.php", "<?php\nclass UserController { public function UserControllerAction() {} }\n");
  Write("src/Shop/Cart.php", "<?php\nclass Cart {}\n");
  Snapshot();
  if (HasFatalFailure()) return;
  const std::vector<std::string> findings = Validate(
      "<structure><nodes><node id=\"1\" parent_id=\"0\" />"
      "<node id=\"2\" parent_id=\"1\" node_type=\"dir\" name=\"src\" />"
      "<node id=\"3\" parent_id=\"2\" node_type=\"dir\" name=\"[*]\" />"
      "<node id=\"4\" parent_id=\"3\" node_type=\"file\" name=\"{dir}Controller.php\" />"
      "<node id=\"5\" parent_id=\"4\" node_type=\"class\" name=\"{file}\" />"
      "<node id=\"6\" parent_id=\"5\" node_type=\"method\" name=\"{type}Action\" access=\"public\" />"
      "</nodes></structure>");
  EXPECT_EQ(findings, (std::vector<std::string>{"structure/node_definition_not_found|Definition of file 'Cart.php' not "
                                                "found|/src/Shop/Cart.php|file Cart.php"}));
  EXPECT_EQ(NodeMarks("method", "UserControllerAction"), "11d0");
}

// A template without placeholders is a pattern that matches anywhere in a name; the names put
// in for {dir}, {file} and {type} are literal text ("c++" is no pattern of its own).
TEST_F(StructureValidationTest, PlainTemplatesArePatternsAndEnclosingNamesAreLiteral) {
  Write("src/c++/c++.php", "<?php\nclass Plus {}\n");
  Write("src/c++/cc.php", "<?php\nclass Twice {}\n");
  Write("src/c++/OldLegacy.php", "<?php\nclass OldLegacy {}\n");
  Write("src/c++/Other.php", "<?php\nclass Other {}\n");
  Snapshot();
  if (HasFatalFailure()) return;
  std::vector<std::string> findings = Validate(
      "<structure><nodes><node id=\"1\" parent_id=\"0\" />"
      "<node id=\"2\" parent_id=\"1\" node_type=\"dir\" name=\"src\" />"
      "<node id=\"3\" parent_id=\"2\" node_type=\"dir\" name=\"[*]\" />"
      "<node id=\"4\" parent_id=\"3\" node_type=\"file\" name=\"{dir}.php\" />"
      "<node id=\"5\" parent_id=\"3\" node_type=\"file\" name=\"Legacy\" />"
      "</nodes></structure>");
  std::sort(findings.begin(), findings.end());
  EXPECT_EQ(findings, (std::vector<std::string>{
                          "structure/node_definition_not_found|Definition of file 'Other.php' not "
                          "found|/src/c++/Other.php|file Other.php",
                          "structure/node_definition_not_found|Definition of file 'cc.php' not "
                          "found|/src/c++/cc.php|file cc.php",
                      }));
  EXPECT_EQ(NodeMarks("file", "c++.php"), "11d0");
  EXPECT_EQ(NodeMarks("file", "OldLegacy.php"), "11d0");
}

}  // namespace
}  // namespace vintrel
