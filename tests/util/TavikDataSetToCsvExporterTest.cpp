// The CSV exporter: title line, values as text joined by ";", CR LF between lines, the table's
// filter and position kept, and a configured field the table lacks.
#include <gtest/gtest.h>

#include "util/RecordTable.h"
#include "util/TavikDataSetToCsvExporter.h"

namespace vintrel {
namespace {

// Each test starts with an empty three-column table. FConfig names all three fields in column
// order, each with its title.
class CsvExporterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FTable.FieldDefs().Add("name", ftString, 20);
    FTable.FieldDefs().Add("count", ftInteger);
    FTable.FieldDefs().Add("flag", ftBoolean);
    FTable.CreateDataSet();
    FConfig.AddField("name", "Name");
    FConfig.AddField("count", "Count");
    FConfig.AddField("flag", "Flag");
  }
  void Add(const std::string& name, int count, bool flag) {
    FTable.Append();
    FTable.FieldByName("name").SetAsString(name);
    FTable.FieldByName("count").SetAsInteger(count);
    FTable.FieldByName("flag").SetAsBoolean(flag);
    FTable.Post();
  }
  TRecordTable FTable;
  TTavikDataSetExportConfig FConfig;
};

TEST_F(CsvExporterTest, Cases) {
  // With no rows only the title line is written, with no line break after it.
  EXPECT_EQ(TTavikDataSetToCsvExporter::Execute(FConfig, FTable), "Name;Count;Flag");
  Add("a;b", 1, true);
  Add("", 2, false);
  Add("c", 3, true);
  // Booleans become True or False, the empty name becomes an empty cell, and "a;b" is written as
  // is because quoting is off by default. No CR LF follows the last row.
  EXPECT_EQ(TTavikDataSetToCsvExporter::Execute(FConfig, FTable),
            "Name;Count;Flag\r\na;b;1;True\r\n;2;False\r\nc;3;True");
  // The visible rows only; the table stays on its row.
  FTable.SetFilter("count >= 2");
  FTable.SetFiltered(true);
  // Moves the cursor to "c" so the check below shows the export left it there.
  FTable.Last();
  EXPECT_EQ(TTavikDataSetToCsvExporter::Execute(FConfig, FTable), "Name;Count;Flag\r\n;2;False\r\nc;3;True");
  EXPECT_EQ(FTable.FieldByName("name").AsString(), "c");
  // A config naming a field the table lacks makes Execute throw ETavikCsvExportError.
  TTavikDataSetExportConfig bad;
  bad.AddField("missing", "M");
  try {
    TTavikDataSetToCsvExporter::Execute(bad, FTable);
    ADD_FAILURE() << "no error";
  } catch (const ETavikCsvExportError& e) {
    EXPECT_STREQ(e.what(), "Field missingnot found in dataset");
  }
}

TEST(CsvField, QuotedOnlyWhenNeeded) {
  const struct {
    const char* Value;
    const char* Field;
  } cases[] = {
      {"", ""},
      {"plain text", "plain text"},
      {"a,b", "a,b"},
      {"a;b", "\"a;b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\"", "\"\"\"\""},
      {"line\nbreak", "\"line\nbreak\""},
      {"cr\ronly", "\"cr\ronly\""},
      {"two\r\nlines;", "\"two\r\nlines;\""},
      {"'single'", "'single'"},
  };
  // A value is quoted only if it holds ';', a double quote, CR or LF, and each double quote inside
  // is doubled. Commas and single quotes pass unchanged.
  for (const auto& c : cases) EXPECT_EQ(CsvField(c.Value), c.Field) << c.Value;
}

TEST_F(CsvExporterTest, ValuesThatWouldBreakTheirRow) {
  TTavikDataSetExportConfig config;
  config.AddField("name", "Name; long");
  config.AddField("count", "Count");
  Add("x\"y", 1, true);
  Add("multi\nline", 2, true);
  Add("as is", 3, true);
  // While QuoteValues is off, the title with ';' and the values with a quote or a line break go
  // out raw.
  EXPECT_EQ(TTavikDataSetToCsvExporter::Execute(config, FTable),
            "Name; long;Count\r\nx\"y;1\r\nmulti\nline;2\r\nas is;3");
  config.QuoteValues = true;
  // With QuoteValues on, titles and values pass through CsvField, so "as is" and "Count" stay
  // bare.
  EXPECT_EQ(TTavikDataSetToCsvExporter::Execute(config, FTable),
            "\"Name; long\";Count\r\n\"x\"\"y\";1\r\n\"multi\nline\";2\r\nas is;3");
}

TEST_F(CsvExporterTest, LastRowFirstWritesTheVisibleRowsBackwards) {
  FConfig.LastRowFirst = true;
  EXPECT_EQ(TTavikDataSetToCsvExporter::Execute(FConfig, FTable), "Name;Count;Flag");
  Add("b", 2, true);
  EXPECT_EQ(TTavikDataSetToCsvExporter::Execute(FConfig, FTable), "Name;Count;Flag\r\nb;2;True");
  Add("c", 3, false);
  Add("a", 1, true);
  // Name order gives a, b, c. The filter drops "a", so the export writes c then b, and First
  // leaves the cursor on "b".
  FTable.SetIndexFieldNames("name");
  FTable.SetFilter("count >= 2");
  FTable.SetFiltered(true);
  FTable.First();
  // Index order reversed, the filtered row left out, the cursor back on its row.
  EXPECT_EQ(TTavikDataSetToCsvExporter::Execute(FConfig, FTable), "Name;Count;Flag\r\nc;3;False\r\nb;2;True");
  EXPECT_EQ(FTable.FieldByName("name").AsString(), "b");
}

}  // namespace
}  // namespace vintrel
