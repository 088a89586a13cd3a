// From PHP text to dependency records: the analysis and the row converter write a small project
// through record writers that feed the node tree; the loaded tables give the dependency records,
// their counts and the summary.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ProjectSnapshotFixture.h"
#include "analysis/PHPCodeStructure.h"
#include "analysis/PHPCodeToCSFileConverter.h"
#include "snapshot/ActiveRecordRepository.h"
#include "snapshot/CSFileToSQLDatabase.h"
#include "snapshot/CodeDataLoader.h"
#include "snapshot/CodeDataToSQL.h"
#include "snapshot/CodeDbData.h"
#include "db/DataBase.h"
#include "snapshot/DpcCountCalculator.h"
#include "snapshot/DpcDataSetBuilder.h"
#include "snapshot/FileNodeStorage.h"

namespace vintrel {
namespace {

using TRows = std::vector<std::vector<std::string>>;

// SetUp creates every table of the in-memory data in the database before any record is written.
class DpcPipelineTest : public test::TConnectedDatabaseTest {
 protected:
  void SetUp() override {
    test::TConnectedDatabaseTest::SetUp();
    if (HasFatalFailure()) return;
    TCodeDataToSQL(FDb).Execute(*FData);
  }
};

// Four PHP files are analysed and written, then the dependency records, the dependency counts and
// the summary are checked against that same database.
TEST_F(DpcPipelineTest, SmallProjectEndToEnd) {
  struct TSource {
    const char* Name;
    const char* Code;
  };
  const TSource sources[] = {
      {"/src/Base.php",
       "<?php\nnamespace App;\n\nabstract class Base implements Sized, Named\n{\n"
       "    public function size(): int { return 0; }\n}\n"},
      {"/src/Child.php",
       "<?php\nnamespace App;\n\nfinal class Child extends Base\n{\n    use Helper;\n"
       "    private ?Color $color = null;\n"
       "    public function make(Color $c, int $n): ?Base { return new Base(); }\n}\n"},
      {"/src/Color.php", "<?php\nnamespace App;\n\nenum Color\n{\n    case Red;\n}\n"},
      {"/vendor/lib/Helper.php",
       "<?php\nnamespace App;\n\ntrait Helper\n{\n    public function help(): static { return $this; }\n}\n"},
  };
  {
    // The writers live only inside this block, so they are destroyed before anything is read back.
    TActiveRecordRepository records(FDb);
    TFileNodeStorage nodes(FDb);
    nodes.AddRoot();
    // Attaching the node storage to the record writers makes every posted row add its node to the
    // tree.
    nodes.Attach(records);
    TCSFileToDatasetConverter converter(records, "/vendor\r\n", true);
    TPHPCodeToCSFileConverter analysis;
    // The directory rows are posted before the files, which gives the dir nodes 2 to 4 ahead of
    // the first file node 5.
    for (const char* dir : {"/src", "/vendor", "/vendor/lib"}) {
      records.Dir().Append();
      records.Dir().FieldByName("name").SetAsString(dir);
      records.Dir().Post();
    }
    for (const TSource& source : sources) {
      TCSFile file;
      analysis.ExecuteText(file, source.Name, source.Code);
      converter.Execute(file);
    }
    converter.Finish();
    // A non-PHP file gets a node only and no file row.
    nodes.AddFile("/README.md", 0);
  }

  // The node tree of the first file: file, class, method, result type.
  EXPECT_EQ(Query("SELECT id, parent_id, level, node_type, name, code_file_id FROM node WHERE id <= 8 ORDER BY id"),
            (TRows{{"1", "0", "1", "dir", "root", "0"},
                   {"2", "1", "2", "dir", "src", "0"},
                   {"3", "1", "2", "dir", "vendor", "0"},
                   {"4", "3", "3", "dir", "lib", "0"},
                   {"5", "2", "3", "file", "Base.php", "1"},
                   {"6", "5", "4", "class", "Base", "1"},
                   {"7", "6", "5", "method", "size", "1"},
                   {"8", "7", "6", "result_type", "int", "1"}}));

  TCodeDataLoader loader(*FData);
  // Only the tables the builder reads are loaded before it runs.
  loader.Execute(TDpcDataSetBuilder::SourceDataSetNames());
  TDpcDataSetBuilder builder(*FData);
  builder.Execute();
  // The static result in Helper and the int types give no records, and the undeclared interfaces
  // Sized and Named have declaring file 0.
  EXPECT_EQ(Query("SELECT object_type, object_name, dpc_type, dpc_object_type, dpc_object_name, "
                  "dpc_file_id FROM dpc ORDER BY id"),
            (TRows{{"C", "Child", "E", "C", "Base", "1"},
                   {"C", "Child", "R", "C", "Base", "1"},
                   {"C", "Child", "P", "E", "Color", "3"},
                   {"C", "Child", "A", "E", "Color", "3"},
                   {"C", "Child", "U", "T", "Helper", "4"},
                   {"C", "Base", "I", "I", "Sized", "0"},
                   {"C", "Base", "I", "I", "Named", "0"},
                   {"C", "Child", "O", "C", "Base", "1"}}));

  TDpcCountCalculator calculator;
  calculator.Execute(*FData);
  // Child: Base, Color and Helper, each once.
  EXPECT_EQ(Query("SELECT name, dependency_count FROM class ORDER BY id"), (TRows{{"Base", "2"}, {"Child", "3"}}));

  // A project row is inserted so that the summary has a project to report on.
  ASSERT_EQ(Exec("INSERT INTO project (version, is_completed) VALUES ('0.1', '1')"), "");
  FData->UpdateSummaryData();
  // The File summary counts 4 PHP files, 3 of them outside /vendor and 1 inside; the README is not
  // counted. Helper, the only trait, lives under /vendor, so the Trait summary has 0 under the
  // middle column and 1 under the last.
  EXPECT_EQ(Query("SELECT t_value, p_value, v_value FROM summary WHERE name = 'File'"), (TRows{{"4", "3", "1"}}));
  EXPECT_EQ(Query("SELECT t_value, p_value, v_value FROM summary WHERE name = 'Trait'"), (TRows{{"1", "0", "1"}}));
}

}  // namespace
}  // namespace vintrel
