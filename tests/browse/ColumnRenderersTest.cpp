// What the column renderers show: the plain texts for values, and the renderers read through a
// record table (booleans, namespaces, anonymous functions, sizes, node names, detail values).
#include <gtest/gtest.h>

#include <optional>

#include "browse/ColumnRenderers.h"
#include "browse/FieldInfo.h"
#include "util/RecordTable.h"

namespace vintrel {
namespace {

TEST(ColumnRenderers, ValueTexts) {
  // One case lists a raw value and what each of the four renderers should make of it; a TCellSpan
  // written as {"text", true} is italic, and {"text"} is plain.
  struct TCase {
    const char* Value;
    const char* ObjectType;
    const char* DpcType;
    TCellSpan NameSpace;
    TCellSpan Value2;
  };
  // Only the upper-case letters C, I, T and E name an object type, so "c" and every other value
  // fall back to "global". A dependency code the renderer does not know, including C, T and G,
  // becomes "?". The empty value renders as an italic "empty", and "-global-" becomes an italic
  // "global" only as a namespace. With a leading space, " -global-" is not matched and passes
  // through unchanged.
  const TCase cases[] = {
      {"C", "class", "?", {"C"}, {"C"}},
      {"I", "interface", "implement interface", {"I"}, {"I"}},
      {"T", "trait", "?", {"T"}, {"T"}},
      {"E", "enum", "extend class", {"E"}, {"E"}},
      {"G", "global", "?", {"G"}, {"G"}},
      {"U", "global", "use trait", {"U"}, {"U"}},
      {"A", "global", "argument type", {"A"}, {"A"}},
      {"O", "global", "object create", {"O"}, {"O"}},
      {"R", "global", "result type", {"R"}, {"R"}},
      {"P", "global", "property type", {"P"}, {"P"}},
      {"S", "global", "static member", {"S"}, {"S"}},
      {"N", "global", "instanceof", {"N"}, {"N"}},
      {"K", "global", "catch", {"K"}, {"K"}},
      {"c", "global", "?", {"c"}, {"c"}},
      {"", "global", "?", {""}, {"empty", true}},
      {"-global-", "global", "?", {"global", true}, {"-global-"}},
      {"App\\Http", "global", "?", {"App\\Http"}, {"App\\Http"}},
      {" -global-", "global", "?", {" -global-"}, {" -global-"}},
  };
  for (const TCase& c : cases) {
    // All cases run inside one test, so the trace names the failing value in the message.
    SCOPED_TRACE(c.Value);
    EXPECT_EQ(RenderObjectType(c.Value), c.ObjectType);
    EXPECT_EQ(RenderDpcType(c.Value), c.DpcType);
    EXPECT_EQ(RenderNameSpace(c.Value), c.NameSpace);
    EXPECT_EQ(RenderValue(c.Value), c.Value2);
  }
}

TEST(ColumnRenderers, FileSizes) {
  struct TCase {
    std::int64_t Bytes;
    char Separator;
    const char* Text;
  };
  // Sizes are bytes divided by 1024 with one decimal, rounded: 51 / 1024 = 0.0498 gives "0.0",
  // while 52 / 1024 = 0.0508 gives "0.1". There is no switch to a larger unit, so 10485760 shows
  // as "10240.0 kB". The separator argument replaces the decimal point, and a negative count keeps
  // its sign.
  const TCase cases[] = {
      {2048, '.', "2.0 kB"},         {2048, ',', "2,0 kB"},   {0, '.', "0.0 kB"},    {1, '.', "0.0 kB"},
      {51, '.', "0.0 kB"},           {52, '.', "0.1 kB"},     {1536, '.', "1.5 kB"}, {1023, '.', "1.0 kB"},
      {10485760, '.', "10240.0 kB"}, {-2048, '.', "-2.0 kB"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Bytes);
    EXPECT_EQ(RenderFileSize(c.Bytes, c.Separator), c.Text);
  }
}

TEST(ColumnRenderers, NodeNameParts) {
  using S = TCellSpans;
  struct TCase {
    const char* Name;
    S Parts;
  };
  // Brace and bracket groups become red spans and the text between them stays plain. Surrounding
  // spaces are dropped, so "  {dir} " yields one span. A closing brace with no opener stays in the
  // plain text but still ends the part, so "x}y" splits into "x}" and "y". An unclosed "{open" is
  // red to the end, and an empty name yields no spans.
  const TCase cases[] = {
      {"User{name}Controller", {{"User"}, {"{name}", false, ccRed}, {"Controller"}}},
      {"  {dir} ", {{"{dir}", false, ccRed}}},
      {"a[b]c{d}", {{"a"}, {"[b]", false, ccRed}, {"c"}, {"{d}", false, ccRed}}},
      {"plain", {{"plain"}}},
      {"", {}},
      {"x}y", {{"x}"}, {"y"}}},
      {"{open", {{"{open", false, ccRed}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(RenderNodeNameParts(c.Name), c.Parts);
  }
}

TEST(ColumnRenderers, NodeTypeWords) {
  using W = std::vector<std::string>;
  struct TCase {
    const char* Type;
    bool Abstract, Readonly;
    const char* Access;
    bool Static;
    W Words;
  };
  // Modifier words come before the kind word. An empty access on a static method is shown as
  // "public". Argument and result types shorten to "type" and "result", and a directory gets no
  // words at all.
  const TCase cases[] = {
      {"class", true, true, "", false, {"abstract", "readonly", "class"}},
      {"class", false, false, "", false, {"class"}},
      {"method", false, false, "", true, {"public", "static", "function"}},
      {"method", false, false, "private", false, {"private", "function"}},
      {"property", false, false, "protected", true, {"protected", "static", "property"}},
      {"argument_type", false, false, "", false, {"type"}},
      {"result_type", false, false, "", false, {"result"}},
      {"dir", false, false, "", false, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Type);
    // Only the Word of each returned item is compared, so other attributes of the items do not
    // affect this test.
    W words;
    for (const auto& w : TColumnRendererNodeName::TypeWords(c.Type, c.Abstract, c.Readonly, c.Access, c.Static))
      words.push_back(w.Word);
    EXPECT_EQ(words, c.Words);
  }
}

// The column numbers passed to Execute follow the order of the field definitions: 0 name, 1
// is_anonymous, 2 size, 3 flag_text.
class RendererTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FTable.FieldDefs().Add("name", ftString, 50);
    FTable.FieldDefs().Add("is_anonymous", ftBoolean);
    FTable.FieldDefs().Add("size", ftInteger);
    FTable.FieldDefs().Add("flag_text", ftString, 10);
    FTable.CreateDataSet();
  }
  // Each call appends and posts one row and returns its row number. An empty optional leaves size
  // unset, which the cell tests below read back.
  std::uint32_t Add(const char* name, bool anonymous, std::optional<int> size, const char* flag) {
    FTable.Append();
    FTable.FieldByName("name").SetAsString(name);
    FTable.FieldByName("is_anonymous").SetAsBoolean(anonymous);
    if (size) FTable.FieldByName("size").SetAsInteger(*size);
    FTable.FieldByName("flag_text").SetAsString(flag);
    FTable.Post();
    return FTable.CurrentRow();
  }
  // Flattens the spans into one string and wraps italic spans in <i> tags, so one comparison
  // checks both the text and the italics.
  static std::string Text(const TCellSpans& spans) {
    std::string text;
    for (const TCellSpan& s : spans) text += s.Italic ? "<i>" + s.Text + "</i>" : s.Text;
    return text;
  }
  TRecordTable FTable;
};

TEST_F(RendererTableTest, CellsThroughRenderers) {
  const std::uint32_t named = Add("handle", false, 2048, "1");
  const std::uint32_t anonymous = Add("{closure}", true, std::nullopt, "0");
  const std::uint32_t yesText = Add("-global-", false, 0, "true");
  TColumnRendererFunctionName functionName;
  TColumnRendererBoolean boolean("Yes", "No");
  TColumnRendererFileSize fileSize;
  TColumnRendererNameSpace nameSpace;
  EXPECT_EQ(Text(functionName.Execute(FTable, named, 0)), "handle");
  // For a row with is_anonymous set, the stored "{closure}" is replaced by an italic "function
  // ()".
  EXPECT_EQ(Text(functionName.Execute(FTable, anonymous, 0)), "<i>function ()</i>");
  EXPECT_EQ(Text(boolean.Execute(FTable, named, 1)), "No");
  EXPECT_EQ(Text(boolean.Execute(FTable, anonymous, 1)), "Yes");
  // Booleans stored as text ("1", "true") read as booleans too.
  EXPECT_EQ(Text(boolean.Execute(FTable, named, 3)), "Yes");
  EXPECT_EQ(Text(boolean.Execute(FTable, anonymous, 3)), "No");
  EXPECT_EQ(Text(boolean.Execute(FTable, yesText, 3)), "Yes");
  EXPECT_EQ(Text(fileSize.Execute(FTable, named, 2)), "2.0 kB");
  // The unset size of the anonymous row renders as zero bytes.
  EXPECT_EQ(Text(fileSize.Execute(FTable, anonymous, 2)), "0.0 kB");
  EXPECT_EQ(Text(nameSpace.Execute(FTable, yesText, 0)), "<i>global</i>");
  // CellText gives the raw text instead: an empty string for the unset integer and "False" for a
  // false boolean.
  EXPECT_EQ(CellText(FTable, anonymous, 2), "");
  EXPECT_EQ(CellText(FTable, named, 1), "False");
  // A table without is_anonymous shows the name as it is.
  TRecordTable other;
  other.FieldDefs().Add("name", ftString, 10);
  other.CreateDataSet();
  other.Append();
  other.FieldByName("name").SetAsString("f");
  other.Post();
  EXPECT_EQ(Text(functionName.Execute(other, other.CurrentRow(), 0)), "f");
}

TEST(ColumnRenderers, DetailValues) {
  TFieldInfo info;
  TRecordTable details;
  details.FieldDefs().Add("field_name", ftString, 255);
  details.FieldDefs().Add("value", ftString, 255);
  details.CreateDataSet();
  // The renderer chooses how to show the value from the row's field_name; column 1 is the value
  // column.
  TColumnRendererDetailValue renderer(info);
  struct TCase {
    const char* Field;
    const char* Value;
    TCellSpan Shown;
  };
  // Namespace fields map "-global-" as the namespace renderer does. object_type reads the letter
  // codes, and an empty one shows "global". Boolean fields become Yes or No, and an empty
  // has_error counts as No. A field the renderer does not know shows its value unchanged.
  const TCase cases[] = {
      {"namespace", "-global-", {"global", true}},
      {"extends_namespace", "App", {"App"}},
      {"object_type", "I", {"interface"}},
      {"object_type", "", {"global"}},
      {"is_vendor", "True", {"Yes"}},
      {"is_vendor", "False", {"No"}},
      {"has_error", "", {"No"}},
      {"line_count", "12", {"12"}},
      {"unknown_field", "True", {"True"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Field) + "=" + c.Value);
    // Rows pile up across the cases, so each case renders the row it has just posted, found
    // through CurrentRow.
    details.Append();
    details.FieldByName("field_name").SetAsString(c.Field);
    details.FieldByName("value").SetAsString(c.Value);
    details.Post();
    EXPECT_EQ(renderer.Execute(details, details.CurrentRow(), 1), TCellSpans{c.Shown});
  }
}

}  // namespace
}  // namespace vintrel
