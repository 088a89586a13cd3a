// The field catalogue: labels by rule and by exception, help texts with "@type", widths, types,
// show groups, value lists and the look-up of fields without an entry.
#include <gtest/gtest.h>

#include <map>

#include "browse/FieldInfo.h"

namespace vintrel {
namespace {

// Each row lists what the catalogue must hold for one field. The scoped trace names the field when
// a check fails.
TEST(FieldInfo, EntriesAsListed) {
  struct TCase {
    const char* Field;
    const char* Label;
    const char* Info;  // with "@type" filled in by "Class"
    int Width;
    TFieldInfoColumnShow Show;
    int DataType;
  };
  // The rows fall into three groups. In the first, the label comes from the field name, with
  // underscores as spaces and the first letter in capitals, and the help text is the label plus a
  // full stop. In the other two, the label or the help text is given as it stands.
  const TCase cases[] = {
      // label from the field name, help text from the label
      {"is_vendor", "Is vendor", "Is Class from vendor code?", 50, csTrue, fiBoolean},
      {"extends_class_name", "Extends class name", "Extends class name.", 50, csTrue, fiText},
      {"has_declare_strict_types", "Has declare strict types", "Has declare strict types.", 50, csFalse, fiBoolean},
      // labels given, misspellings kept
      {"id", "ID", "ID.", 50, csOff, fiText},
      {"md5", "md5", "md5.", 50, csOff, fiText},
      {"error_line_nr", "error_line_nr", "error_line_nr.", 50, csOff, fiText},
      {"if_count", "If condtions", "If condition count in Class.", 50, csFalse, fiInteger},
      {"is_valid", "Is Valid", "Is Valid.", 50, csTrue, fiBoolean},
      {"file_id", "File nr", "File nr.", 50, csOff, fiText},
      {"max_open_brackets", "Max nesting depth",
       "Deepest nesting of \"{\" blocks inside the body of Class: 0 for a body without blocks, 1 for an if or loop "
       "block, 2 for a block inside that one.",
       50, csTrue, fiInteger},
      {"related_dependency_count", "Related dependency count",
       "The sum of the dependency counts of the other types of the snapshot that Class depends on, each type counted "
       "once.",
       50, csFalse, fiInteger},
      {"object_type", "Owner type", "Owner type.", 70, csTrue, fiText},
      // help texts given, some without a full stop
      {"name", "Name", "Name of Class", 250, csOn, fiText},
      {"switch_count", "Switch count", "Switch count in Class", 50, csFalse, fiInteger},
      {"trait_name", "Trait", "Trait name", 50, csOn, fiText},
      {"error_msg", "Error message", "Import error message.", 50, csOn, fiText},
      {"is_readonly", "Is readonly", "Is Class readonly.", 50, csOn, fiBoolean},
      // widths other than 50; counts kept as text where the catalogue says so
      {"value", "Value", "Value.", 200, csOn, fiText},
      {"namespace", "Namespace", "Namespace.", 150, csTrue, fiText},
      {"error_handling_type", "Error handling keyword",
       "Error handling keyword: try, catch, finally, throw, trigger_error", 120, csTrue, fiText},
      {"complexity", "Complexity",
       "For a condition: its calls, assignments, comparisons, negations, increments, decrements and arithmetic and "
       "string operators. For a function or method: the sum of that over its if and loop conditions. Not the "
       "cyclomatic complexity: branches without such operators add nothing, a long condition adds much.",
       65, csTrue, fiText},
      {"line_count", "Lines", "Lines.", 50, csTrue, fiText},
      {"size", "Size", "Size of Class", 50, csTrue, fiText},
      {"interface_count", "Interfaces", "Interface count in Class.", 55, csTrue, fiInteger},
      {"control_flow_statement_condition_count", "Conditions",
       "Sum over the if and loop conditions (if, else if, for, foreach, while, do while) of Class of 1 plus the "
       "logical operators in each (&&, ||, and, or); switch and match are not counted.",
       55, csTrue, fiText},
      {"enum_type", "Enum type", "Enum type defines the scalar type of the constant values", 60, csTrue, fiText},
      {"close_tag_char_nr", "Close tag char nr", "Close tag char nr.", 65, csFalse, fiText},
      {"level", "Level", "Level.", 50, csOn, fiInteger},
      // two separate entries for the two spellings
      {"has_access_modyfier", "Has access modyfier", "Has access modyfier.", 50, csTrue, fiBoolean},
      {"has_access_modifier", "Has access modifier", "Has access modifier.", 50, csTrue, fiBoolean},
  };
  // A catalogue built with no arguments already holds every entry, so Get works without any setup.
  TFieldInfo info;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Field);
    // Get returns null for a name without an entry. ASSERT ends the whole test there, before item
    // is dereferenced.
    const TFieldInfoItem* item = info.Get(c.Field);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->FieldName, c.Field);
    EXPECT_EQ(item->DetailLabel, c.Label);
    // Column title and detail label must be the same text, and GetLabel returns that text too.
    EXPECT_EQ(item->ColumnTitle, c.Label);
    EXPECT_EQ(info.GetLabel(c.Field), c.Label);
    // InfoFor puts its argument in place of each "@type" of the help text, so the expected texts
    // already read "Class" there.
    EXPECT_EQ(item->InfoFor("Class"), c.Info);
    EXPECT_EQ(item->ColumnWidth, c.Width);
    EXPECT_EQ(item->ColumnShow, c.Show);
    EXPECT_EQ(item->DataType, c.DataType);
  }
}

TEST(FieldInfo, CatalogueAsAWhole) {
  TFieldInfo info;
  // The four show groups counted below add up to this total: 20 + 15 + 104 + 27 = 166.
  EXPECT_EQ(info.Count(), 166);
  std::map<TFieldInfoColumnShow, int> shows;
  int booleans = 0, integers = 0;
  // Items() walks the entries in catalogue order. Each entry must be the one Get returns for its
  // own name, which fails if two entries share a name.
  for (const TFieldInfoItem* item : info.Items()) {
    ++shows[item->ColumnShow];
    // The comparison adds 1 for a match and 0 otherwise.
    booleans += item->DataType == fiBoolean;
    integers += item->DataType == fiInteger;
    EXPECT_EQ(item->ColumnTitle, item->DetailLabel) << item->FieldName;
    // Every entry carries a help text, whether given or derived from the label.
    EXPECT_FALSE(item->Info.empty()) << item->FieldName;
    EXPECT_EQ(info.Get(item->FieldName), item);
  }
  EXPECT_EQ(shows[csOn], 20);
  EXPECT_EQ(shows[csOff], 15);
  EXPECT_EQ(shows[csTrue], 104);
  EXPECT_EQ(shows[csFalse], 27);
  EXPECT_EQ(booleans, 42);
  EXPECT_EQ(integers, 42);
  // The groups keep their order: csOn first, starting with name.
  EXPECT_EQ(info.Items().front()->FieldName, "name");
  // The order of Items() is fixed at both ends, so an entry added to a group shifts these checks.
  EXPECT_EQ(info.Items().back()->FieldName, "is_debug_statement");
}

TEST(FieldInfo, MissingEntriesAndExactNames) {
  TFieldInfo info;
  // Names are matched exactly. A different case, a trailing space or the empty string finds no
  // entry, and GetLabel then returns an empty label.
  for (const char* field : {"no_such_field", "Name", "NAME", "", "is_vendor "}) {
    SCOPED_TRACE(field);
    EXPECT_EQ(info.Get(field), nullptr);
    EXPECT_EQ(info.GetLabel(field), "");
  }
}

TEST(FieldInfo, ValueLists) {
  using TValues = std::vector<std::pair<std::string, std::string>>;
  // Pairs of stored value and shown text, in the order the list must keep.
  const std::map<std::string, TValues> lists = {
      {"access", {{"private", "Private"}, {"protected", "Protected"}, {"public", "Public"}}},
      {"object_type", {{"C", "Class"}, {"G", "Global"}, {"E", "Enum"}, {"I", "Interface"}, {"T", "Trait"}}},
      {"loop_type", {{"for", "for"}, {"foreach", "foreach"}, {"while", "while"}, {"do_while", "do while"}}},
      {"error_handling_type",
       {{"try", "try"}, {"catch", "catch"}, {"throw", "throw"}, {"trigger_error", "trigger_error"}}},
  };
  TFieldInfo info;
  int listCount = 0;
  for (const TFieldInfoItem* item : info.Items()) {
    // A field that is not a list must carry no values at all.
    if (!item->IsList) {
      EXPECT_TRUE(item->FValueList.empty()) << item->FieldName;
      continue;
    }
    ++listCount;
    SCOPED_TRACE(item->FieldName);
    // Each list field must be one of the four above. The count check keeps at() below from
    // throwing.
    ASSERT_EQ(lists.count(item->FieldName), 1U);
    EXPECT_EQ(item->FValueList, lists.at(item->FieldName));
    // Every list field holds text, whatever its values look like.
    EXPECT_EQ(item->DataType, fiText);
  }
  EXPECT_EQ(listCount, 4);
  const TFieldInfoItem& loop = *info.Get("loop_type");
  // ValueText shows the text for a stored value. A value outside the list comes back unchanged, as
  // "until" does.
  EXPECT_EQ(loop.ValueText("do_while"), "do while");
  EXPECT_EQ(loop.ValueText("until"), "until");
}

TEST(FieldInfo, InfoPlaceholder) {
  TFieldInfo info;
  // Add returns a reference to the entry it stored, so the entry can be checked straight away.
  TFieldInfoItem& item = info.Add("x_field", "X", "@type and @type, @typeo @typ", 50, csTrue);
  // Only the exact "@type" is replaced, also where letters follow it: "@typeo" becomes "Enumo".
  // "@typ" stays as it is.
  EXPECT_EQ(item.InfoFor("Enum"), "Enum and Enum, Enumo @typ");
  // An empty help text is derived from the label plus a full stop: "Why" gives "Why.".
  EXPECT_EQ(info.Add("y_field", "Why", "", 50, csTrue).Info, "Why.");
  // A field added again replaces its entry.
  info.AddInteger("x_field", "X2", "", 60, csFalse);
  EXPECT_EQ(info.Get("x_field")->DetailLabel, "X2");
  // 166 entries at construction, plus y_field, plus x_field once, make 168. The second x_field
  // adds nothing.
  EXPECT_EQ(info.Count(), 168);
}

}  // namespace
}  // namespace vintrel
