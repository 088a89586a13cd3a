// structure.xml: the exact text written for a small structure, the round trip of every stored
// field (descriptions with "&", "=", quotes and angle brackets included), the rules of reading
// (root, booleans, use_values), and files that are not what the program writes.
#include <gtest/gtest.h>

#include <string>

#include "structure/DataSetNodeDef.h"
#include "structure/StructureXml.h"

namespace vintrel {
namespace {

// Appends one parameter row with min_char_count fixed at 2 and max_char_count at 0. values is a
// single string with one line per value, the same way the written file shows it between the values
// tags.
void AddParam(TDataSetNodeParam& params, const std::string& name, const std::string& description, bool useValues,
              const std::string& values) {
  params.Append();
  params.FieldByName("name").SetAsString(name);
  params.FieldByName("description").SetAsString(description);
  params.FieldByName("min_char_count").SetAsInteger(2);
  params.FieldByName("max_char_count").SetAsInteger(0);
  params.FieldByName("use_values").SetAsBoolean(useValues);
  params.FieldByName("values").SetAsString(values);
  params.Post();
}

// The fixture's ids follow the order of adding: root 1, src 2, file 3, class 4, method 5 and
// property 6, plus the one parameter module.
class StructureXmlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDefaultStructure(FDefs, FParams);
    // src becomes a unit with code rules 2, so its attributes differ from the root's defaults in
    // the written text.
    const std::int64_t src = FDefs.AddNodeDef("dir", 1, "src");
    ASSERT_TRUE(FDefs.GotoRecordById(src));
    FDefs.Edit();
    FDefs.FieldByName("is_unit").SetAsBoolean(true);
    // The description holds characters that must be escaped inside an XML attribute. The writer
    // turns them into &amp;, &quot;, &lt; and &gt;, and reading turns them back.
    FDefs.FieldByName("description").SetAsString("a & b = \"c\" <d>");
    FDefs.FieldByName("code_rules_id").SetAsInteger(2);
    FDefs.Post();
    const std::int64_t file = FDefs.AddNodeDef("file", src, "[module].php");
    const std::int64_t cls = FDefs.AddNodeDef("class", file, "{module}");
    ASSERT_TRUE(FDefs.GotoRecordById(cls));
    FDefs.Edit();
    // is_required is written for every node type, while is_abstract is written only for the class.
    FDefs.FieldByName("is_abstract").SetAsBoolean(true);
    FDefs.FieldByName("is_required").SetAsBoolean(true);
    FDefs.Post();
    const std::int64_t method = FDefs.AddNodeDef("method", cls, "run");
    ASSERT_TRUE(FDefs.GotoRecordById(method));
    FDefs.Edit();
    FDefs.FieldByName("is_static").SetAsBoolean(true);
    // The property is never edited, so it is written with access public.
    FDefs.FieldByName("access").SetAsString("protected");
    FDefs.Post();
    FDefs.AddNodeDef("property", cls, "items");
    AddParam(FParams, "module", "Modules", true, "shop\r\nadmin");
  }
  TDataSetNodeDef FDefs;
  TDataSetNodeParam FParams;
};

TEST_F(StructureXmlTest, WritesTheLayoutLineByLine) {
  // Each node writes the common attributes first, then those of its type: is_unit for dirs;
  // file_type for files; is_abstract, is_final and is_readonly for classes; is_final, is_static
  // and access for methods; is_readonly, is_static and access for properties. Booleans are written
  // 1 or 0, use_values True, every line ends in CR LF, and a code_rules_id that was never set is
  // -1.
  EXPECT_EQ(DataSetToXml(FDefs, FParams),
            "  <structure>\r\n"
            "    <nodes>\r\n"
            "    <node id=\"1\" parent_id=\"0\" node_type=\"dir\" name=\"root\" description=\"\" is_required=\"1\" "
            "code_rules_id=\"1\" is_unit=\"0\" />\r\n"
            "    <node id=\"2\" parent_id=\"1\" node_type=\"dir\" name=\"src\" description=\"a &amp; b = &quot;c&quot; "
            "&lt;d&gt;\" is_required=\"0\" code_rules_id=\"2\" is_unit=\"1\" />\r\n"
            "    <node id=\"3\" parent_id=\"2\" node_type=\"file\" name=\"[module].php\" description=\"\" "
            "is_required=\"0\" code_rules_id=\"-1\" file_type=\"\" />\r\n"
            "    <node id=\"4\" parent_id=\"3\" node_type=\"class\" name=\"{module}\" description=\"\" "
            "is_required=\"1\" code_rules_id=\"-1\" is_abstract=\"1\" is_final=\"0\" is_readonly=\"0\" />\r\n"
            "    <node id=\"5\" parent_id=\"4\" node_type=\"method\" name=\"run\" description=\"\" "
            "is_required=\"0\" code_rules_id=\"-1\" is_final=\"0\" is_static=\"1\" access=\"protected\" />\r\n"
            "    <node id=\"6\" parent_id=\"4\" node_type=\"property\" name=\"items\" description=\"\" "
            "is_required=\"0\" code_rules_id=\"-1\" is_readonly=\"0\" is_static=\"0\" access=\"public\" />\r\n"
            "    </nodes>\r\n"
            "    <params>\r\n"
            "      <param name=\"module\" description=\"Modules\" min_char_count=\"2\" max_char_count=\"0\" "
            "use_values=\"True\">\r\n"
            "        <values>\r\n"
            "          shop\r\nadmin\r\n"
            "        </values>\r\n"
            "      </param>\r\n"
            "    </params>\r\n"
            "  </structure>\r\n");
}

TEST_F(StructureXmlTest, RoundTripKeepsEveryStoredField) {
  const std::string text = DataSetToXml(FDefs, FParams);
  TDataSetNodeDef defs;
  TDataSetNodeParam params;
  // Reading returns an empty string on success and the error text otherwise.
  ASSERT_EQ(StructureXmlToDataSet(text, defs, params), "");
  // Writing what was read gives the same text, so no stored field is lost or changed.
  EXPECT_EQ(DataSetToXml(defs, params), text);
  ASSERT_TRUE(defs.GotoRecordById(2));
  EXPECT_EQ(defs.FieldByName("description").AsString(), "a & b = \"c\" <d>");
  // level and __accept_all are not in the file; reading derives them. Here that gives level 2 for
  // a child of the root, and no accept-all for src, which has children.
  EXPECT_EQ(defs.FieldByName("level").AsInteger(), 2);
  EXPECT_FALSE(defs.FieldByName("__accept_all").AsBoolean());
}

TEST(StructureXmlRead, RootBooleansAndParameters) {
  const std::string text =
      "<structure><nodes>\r\n"
      "<node id=\"1\" parent_id=\"7\" node_type=\"file\" name=\"x\" description=\"d\" is_required=\"0\" />\r\n"
      "<node id=\"2\" parent_id=\"1\" node_type=\"dir\" name=\"src\" is_unit=\"TRUE\" code_rules_id=\"0\" />\r\n"
      "<node id=\"3\" parent_id=\"1\" node_type=\"gadget\" name=\"odd\" />\r\n"
      "<node id=\"4\" parent_id=\"3\" node_type=\"dir\" name=\"under_odd\" />\r\n"
      "</nodes><params>\r\n"
      "<param name=\"kind\" description=\"\" min_char_count=\"1\" max_char_count=\"5\" use_values=\"true\">"
      "<values> a,b </values></param>\r\n"
      "</params></structure>\r\n";
  TDataSetNodeDef defs;
  TDataSetNodeParam params;
  ASSERT_EQ(StructureXmlToDataSet(text, defs, params), "");
  // The root is the root whatever the file says; an unknown type drops with its subtree, and
  // its parent no longer counts it as a child.
  ASSERT_EQ(defs.RecordCount(), 2);
  ASSERT_TRUE(defs.GotoRecordById(1));
  // The file gives node 1 the type file, the name x, the parent 7 and is_required 0, and reading
  // replaces all four.
  EXPECT_EQ(defs.FieldByName("name").AsString(), "root");
  EXPECT_EQ(defs.FieldByName("node_type").AsString(), "dir");
  EXPECT_EQ(defs.FieldByName("parent_id").AsInteger(), 0);
  EXPECT_TRUE(defs.FieldByName("is_required").AsBoolean());
  EXPECT_FALSE(defs.FieldByName("__accept_all").AsBoolean());
  ASSERT_TRUE(defs.GotoRecordById(2));
  // This boolean is written TRUE in capitals and still reads true, unlike use_values below.
  EXPECT_TRUE(defs.FieldByName("is_unit").AsBoolean());
  // A code_rules_id of 0 reads as -1, the value written for nodes without their own rules.
  EXPECT_EQ(defs.FieldByName("code_rules_id").AsInteger(), -1);
  // src has no children in the file, so it accepts everything.
  EXPECT_TRUE(defs.FieldByName("__accept_all").AsBoolean());
  // use_values reads true only as written "True".
  ASSERT_EQ(params.RecordCount(), 1);
  params.First();
  EXPECT_FALSE(params.FieldByName("use_values").AsBoolean());
  // The values text loses its surrounding spaces.
  EXPECT_EQ(params.FieldByName("values").AsString(), "a,b");
}

TEST(StructureXmlRead, FilesThatAreNotWhatTheProgramWrites) {
  struct TCase {
    const char* Text;
    const char* Error;
  } cases[] = {
      {"  <structure>\r\n    <nodes>\r\n    <node id=\"1\" parent_id=\"0\" />\r\n",
       "the file ends before </structure>"},
      {"just text", "no <structure> element"},
      {"<structure><node id=\"x\" parent_id=\"0\" /></structure>", "node 1 has no whole-number id (\"x\")"},
      {"<structure><node id=\"1\" parent_id=\"0\" /><node id=\"1\" parent_id=\"1\" /></structure>",
       "the node id 1 is used twice"},
      {"<structure><node id=\"1\" parent_id=\"0\" /><node id=\"2\" parent_id=\"9\" node_type=\"dir\" /></structure>",
       "node 2 names the parent 9, which is not in the file"},
      {"<structure><node id=\"5\" parent_id=\"0\" /><node id=\"6\" parent_id=\"5\" node_type=\"dir\" /></structure>",
       "the first node is the root, whose id is 1, not 5"},
  };
  // Each broken file returns its error text and leaves the node table empty, so nothing read
  // before the fault is kept. The node elements are read even without a nodes element around them,
  // since the errors concern their ids and parents.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    TDataSetNodeDef defs;
    TDataSetNodeParam params;
    EXPECT_EQ(StructureXmlToDataSet(c.Text, defs, params), c.Error);
    EXPECT_EQ(defs.RecordCount(), 0);
  }
  TDataSetNodeDef defs;
  TDataSetNodeParam params;
  // An empty text reads without error, unlike "just text", which has no structure element.
  EXPECT_EQ(StructureXmlToDataSet("", defs, params), "") << "an empty file is an empty structure";
}

}  // namespace
}  // namespace vintrel
