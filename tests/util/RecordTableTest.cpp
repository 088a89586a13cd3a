/*
 * Exercises TRecordTable, an in-memory dataset of typed fields. Covered are value conversion and
 * nulls, field lookup that ignores case, auto-increment, and the browse, edit and insert states
 * with what each allows. Navigation is checked with Bof, Eof and RecNo over the filtered and
 * indexed view, along with key lookup by GotoKey, FindKey and Locate, bookmarks, nested
 * DisableControls, emptying and reopening, CopyRecord, and the text store under heavy rewriting.
 * Separate suites compare index order with a plain comparison, try a bookmark across two tables,
 * and store texts of boundary sizes.
 */
#include "util/RecordTable.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace vintrel;

namespace {

// id autoinc, name string(10), count integer, flag boolean, ratio float, note memo
class RecordTableTest : public ::testing::Test {
 protected:
  // Fields get indexes 0 to 5 in this order, which the Index and IndexOf checks rely on: count is
  // 2 and ratio is 4.
  void SetUp() override {
    FTable.FieldDefs().Add("id", ftAutoInc);
    FTable.FieldDefs().Add("name", ftString, 10);
    FTable.FieldDefs().Add("count", ftInteger);
    FTable.FieldDefs().Add("flag", ftBoolean);
    FTable.FieldDefs().Add("ratio", ftFloat);
    FTable.FieldDefs().Add("note", ftMemo);
    FTable.CreateDataSet();
  }

  // Leaves ratio and note null.
  void Add(const std::string& name, int count, bool flag = false) {
    FTable.Append();
    FTable.FieldByName("name").SetAsString(name);
    FTable.FieldByName("count").SetAsInteger(count);
    FTable.FieldByName("flag").SetAsBoolean(flag);
    FTable.Post();
  }

  // Names of the visible rows from the first on; leaves the cursor at the end.
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (FTable.First(); !FTable.Eof(); FTable.Next()) out.push_back(FTable.FieldByName("name").AsString());
    return out;
  }

  std::string Current() { return FTable.FieldByName("name").AsString(); }

  TRecordTable FTable{"DataSetTest"};
};

using TNames = std::vector<std::string>;

// AsString nullptr means the write raises, except for the memo case, which is picked out by its
// name.
struct TValueCase {
  const char* Name;
  const char* Field;
  std::function<void(TField&)> Set;
  const char* AsString;  // nullptr: the write raises
  bool IsNull;
};

// The cases show the conversion rules. Strings are cut to the field size of 10, integers must fit
// 32 bits, and floats round to the nearest integer (2.6 gives 3). Empty text makes an integer
// null. Booleans read back as "True" and "False". A comma decimal is refused.
TEST_F(RecordTableTest, FieldValuesConvertByType) {
  const TValueCase cases[] = {
      {"text cut to the field size", "name", [](TField& f) { f.SetAsString("abcdefghijklmno"); }, "abcdefghij", false},
      {"text of exact size kept", "name", [](TField& f) { f.SetAsString("abcdefghij"); }, "abcdefghij", false},
      {"memo is unbounded", "note", [](TField& f) { f.SetAsString(std::string(300, 'm')); }, nullptr, false},
      {"integer from text", "count", [](TField& f) { f.SetAsString("-42"); }, "-42", false},
      {"integer from bad text", "count", [](TField& f) { f.SetAsString("4x"); }, nullptr, false},
      {"integer out of 32 bits", "count", [](TField& f) { f.SetAsInteger(1LL << 40); }, nullptr, false},
      {"integer from float rounds", "count", [](TField& f) { f.SetAsFloat(2.6); }, "3", false},
      {"empty text makes integer null", "count", [](TField& f) { f.SetAsString(""); }, "", true},
      {"boolean from 1", "flag", [](TField& f) { f.SetAsString("1"); }, "True", false},
      {"boolean from 0", "flag", [](TField& f) { f.SetAsString("0"); }, "False", false},
      {"boolean from FALSE", "flag", [](TField& f) { f.SetAsString("FALSE"); }, "False", false},
      {"boolean from bad text", "flag", [](TField& f) { f.SetAsString("maybe"); }, nullptr, false},
      {"float keeps a point", "ratio", [](TField& f) { f.SetAsFloat(0.5); }, "0.5", false},
      {"float from text", "ratio", [](TField& f) { f.SetAsString("1.25"); }, "1.25", false},
      {"float from comma text", "ratio", [](TField& f) { f.SetAsString("1,25"); }, nullptr, false},
      {"text from integer", "name", [](TField& f) { f.SetAsInteger(7); }, "7", false},
      {"text from boolean", "name", [](TField& f) { f.SetAsBoolean(true); }, "True", false},
      {"variant null clears", "count",
       [](TField& f) {
         f.SetAsInteger(5);
         f.SetAsVariant(std::monostate{});
       },
       "", true},
  };
  for (const TValueCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FTable.Append();
    TField& f = FTable.FieldByName(c.Field);
    // The memo case stores 300 bytes without raising; its check is on the size because the
    // expected text is not in the table.
    const bool memo = std::string(c.Name) == "memo is unbounded";
    if (c.AsString == nullptr && !memo) {
      EXPECT_THROW(c.Set(f), ERecordTableError);
      // Cancel drops the appended row, so each case starts on a fresh one.
      FTable.Cancel();
      continue;
    }
    c.Set(f);
    FTable.Post();
    // The field is looked up again after Post, and the read comes from the stored row.
    TField& g = FTable.FieldByName(c.Field);
    if (memo) {
      EXPECT_EQ(g.AsString().size(), 300u);
    } else {
      EXPECT_EQ(g.AsString(), c.AsString);
    }
    EXPECT_EQ(g.IsNull(), c.IsNull);
  }
}

// A row posted with no values reads as empty text, 0, false and an empty variant, and IsNull
// reports true.
TEST_F(RecordTableTest, NullFieldsReadAsEmptyValues) {
  FTable.Append();
  FTable.Post();
  EXPECT_TRUE(FTable.FieldByName("name").IsNull());
  EXPECT_EQ(FTable.FieldByName("name").AsString(), "");
  EXPECT_EQ(FTable.FieldByName("count").AsInteger(), 0);
  EXPECT_FALSE(FTable.FieldByName("flag").AsBoolean());
  EXPECT_TRUE(std::holds_alternative<std::monostate>(FTable.FieldByName("ratio").AsVariant()));
}

TEST_F(RecordTableTest, TextFieldReadsAsNumberOnlyWhenItIsOne) {
  FTable.Append();
  FTable.FieldByName("name").SetAsString("12");
  FTable.Post();
  // The text "12" reads as the integer 12; "x12" is refused rather than read as 0.
  EXPECT_EQ(FTable.FieldByName("name").AsInteger(), 12);
  FTable.Edit();
  FTable.FieldByName("name").SetAsString("x12");
  FTable.Post();
  EXPECT_THROW(FTable.FieldByName("name").AsInteger(), ERecordTableError);
}

TEST_F(RecordTableTest, FieldByNameIgnoresCaseAndNamesMissingField) {
  EXPECT_EQ(&FTable.FieldByName("NAME"), &FTable.FieldByName("name"));
  EXPECT_EQ(FTable.FieldByName("Count").Index(), 2);
  EXPECT_EQ(FTable.FieldDefs().IndexOf("RATIO"), 4);
  EXPECT_EQ(FTable.FieldDefs().IndexOf("nope"), -1);
  EXPECT_EQ(FTable.FindField("nope"), nullptr);
  try {
    FTable.FieldByName("nope");
    FAIL() << "no error";
  } catch (const ERecordTableError& e) {
    // The message names the missing field exactly.
    EXPECT_STREQ(e.what(), "Field 'nope' not found");
  }
  // A new field whose name differs only in letter case counts as a duplicate.
  EXPECT_THROW(FTable.FieldDefs().Add("Name", ftString, 5), ERecordTableError);
}

TEST_F(RecordTableTest, AutoIncNumbersRowsAndFollowsExplicitValues) {
  Add("a", 1);
  Add("b", 2);
  FTable.Append();
  FTable.FieldByName("id").SetAsInteger(10);
  FTable.Post();
  Add("c", 3);
  FTable.First();
  std::vector<int> ids;
  for (; !FTable.Eof(); FTable.Next()) ids.push_back(FTable.FieldByName("id").AsInteger());
  // After the explicit 10, the next generated id is 11.
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 10, 11}));
}

TEST_F(RecordTableTest, WritesNeedEditOrInsertState) {
  Add("a", 1);
  EXPECT_THROW(FTable.FieldByName("name").SetAsString("b"), ERecordTableError);
  TRecordTable closed("DataSetClosed");
  closed.FieldDefs().Add("x", ftInteger);
  // Without CreateDataSet the table is not open, so Append raises.
  EXPECT_THROW(closed.Append(), ERecordTableError);
}

TEST_F(RecordTableTest, AppendInsertEditCancelDelete) {
  Add("a", 1);
  Add("c", 3);
  // Insert goes before the current row.
  FTable.Insert();
  FTable.FieldByName("name").SetAsString("b");
  FTable.Post();
  EXPECT_EQ(Current(), "b");
  EXPECT_EQ(FTable.RecNo(), 2);
  EXPECT_EQ(Names(), (TNames{"a", "b", "c"}));

  // Cancel of an edit keeps the stored values; cancel of an append adds nothing.
  FTable.First();
  FTable.Edit();
  FTable.FieldByName("name").SetAsString("zzz");
  EXPECT_EQ(Current(), "zzz");  // the edit buffer shows while editing
  FTable.Cancel();
  EXPECT_EQ(Current(), "a");
  FTable.Append();
  FTable.FieldByName("name").SetAsString("x");
  FTable.Cancel();
  // The cancelled append left no row behind.
  EXPECT_EQ(FTable.RecordCount(), 3);

  // Moving while editing posts the change.
  FTable.First();
  FTable.Edit();
  FTable.FieldByName("count").SetAsInteger(100);
  // Next posts the pending edit before moving.
  FTable.Next();
  FTable.First();
  EXPECT_EQ(FTable.FieldByName("count").AsInteger(), 100);

  // Deleting the middle row moves to the following row; deleting the last one to the new last.
  FTable.SetRecNo(2);
  FTable.Delete();
  EXPECT_EQ(Current(), "c");
  EXPECT_FALSE(FTable.Eof());
  FTable.Delete();
  EXPECT_EQ(Current(), "a");
  EXPECT_TRUE(FTable.Eof());
  FTable.Delete();
  EXPECT_EQ(FTable.RecordCount(), 0);
  EXPECT_TRUE(FTable.Eof() && FTable.Bof());
  EXPECT_THROW(FTable.Delete(), ERecordTableError);
  EXPECT_THROW(FTable.Edit(), ERecordTableError);
}

TEST_F(RecordTableTest, NavigationFlagsAndRecNo) {
  // On an empty table First sets both flags and RecNo is 0.
  FTable.First();
  EXPECT_TRUE(FTable.Eof());
  EXPECT_TRUE(FTable.Bof());
  EXPECT_EQ(FTable.RecNo(), 0);
  Add("a", 1);
  Add("b", 2);
  Add("c", 3);
  FTable.First();
  EXPECT_TRUE(FTable.Bof());
  EXPECT_FALSE(FTable.Eof());
  // Prior at the first row stays there and keeps Bof.
  FTable.Prior();
  EXPECT_TRUE(FTable.Bof());
  EXPECT_EQ(Current(), "a");
  FTable.Last();
  EXPECT_TRUE(FTable.Eof());
  EXPECT_EQ(FTable.RecNo(), 3);
  // Next at the last row stays on it; the following Prior clears Eof.
  FTable.Next();
  EXPECT_EQ(Current(), "c");
  FTable.Prior();
  EXPECT_EQ(Current(), "b");
  EXPECT_FALSE(FTable.Eof());
  FTable.SetRecNo(1);
  EXPECT_EQ(Current(), "a");
  FTable.SetRecNo(9);  // outside: ignored
  EXPECT_EQ(Current(), "a");
}

TEST_F(RecordTableTest, NavigationFollowsFilterAndIndex) {
  Add("d", 4, true);
  Add("b", 2, false);
  Add("e", 5, true);
  Add("a", 1, true);
  Add("c", 3, false);
  // The index is set before the filter; RecNo then counts within the sorted, filtered view, so
  // position 2 is "d".
  FTable.SetIndexFieldNames("name");
  EXPECT_EQ(Names(), (TNames{"a", "b", "c", "d", "e"}));
  FTable.SetFilter("flag = true");
  FTable.SetFiltered(true);
  EXPECT_EQ(FTable.RecordCount(), 3);
  EXPECT_EQ(Names(), (TNames{"a", "d", "e"}));
  FTable.SetRecNo(2);
  EXPECT_EQ(Current(), "d");
}

TEST_F(RecordTableTest, UnknownIndexFieldIsRefusedAndOrderKept) {
  Add("b", 2);
  Add("a", 1);
  FTable.SetIndexFieldNames("name");
  // A refused index leaves the name index and its order in place.
  EXPECT_THROW(FTable.SetIndexFieldNames("nope"), ERecordTableError);
  EXPECT_EQ(FTable.IndexFieldNames(), "name");
  EXPECT_EQ(Names(), (TNames{"a", "b"}));
  // SetIndexName with an unknown name raises.
  EXPECT_THROW(FTable.SetIndexName("missing"), ERecordTableError);
}

TEST_F(RecordTableTest, EditKeepsViewInOrderAndFilter) {
  for (const char* n : {"a", "b", "c", "d"}) Add(n, 1, true);
  FTable.SetIndexFieldNames("name");
  FTable.SetFilter("flag = true");
  FTable.SetFiltered(true);
  // Changing the key field moves the row to its new place and the cursor with it.
  FTable.First();
  FTable.Edit();
  FTable.FieldByName("name").SetAsString("e");
  FTable.Post();
  EXPECT_EQ(Current(), "e");
  EXPECT_EQ(FTable.RecNo(), 4);
  EXPECT_EQ(Names(), (TNames{"b", "c", "d", "e"}));
  // A row edited out of the filter leaves the view; the cursor takes the following row.
  FTable.SetRecNo(2);
  FTable.Edit();
  FTable.FieldByName("flag").SetAsBoolean(false);
  FTable.Post();
  EXPECT_EQ(FTable.RecordCount(), 3);
  EXPECT_EQ(Current(), "d");
  FTable.SetFiltered(false);
  // Turning the filter off shows c again.
  EXPECT_EQ(Names(), (TNames{"b", "c", "d", "e"}));
}

TEST_F(RecordTableTest, AppendedRowHiddenByFilterKeepsCursor) {
  Add("a", 1, true);
  Add("b", 2, true);
  FTable.SetFilter("flag = true");
  FTable.SetFiltered(true);
  FTable.First();
  // The hidden row leaves the cursor on "a". The shown row becomes current at position 3, after a
  // and b.
  Add("hidden", 3, false);
  EXPECT_EQ(Current(), "a");
  EXPECT_EQ(FTable.RecordCount(), 2);
  Add("shown", 4, true);
  EXPECT_EQ(Current(), "shown");
  EXPECT_EQ(FTable.RecNo(), 3);
}

TEST_F(RecordTableTest, GotoKeyExactMatchOrCursorStays) {
  Add("beta", 2);
  Add("alpha", 1);
  Add("gamma", 3);
  Add("alpha", 9);
  FTable.AddIndex("name__count", "name;count");
  // Index names are matched ignoring case.
  ASSERT_NE(FTable.FindIndex("NAME__COUNT"), nullptr);
  EXPECT_EQ(FTable.FindIndex("other"), nullptr);
  FTable.SetIndexName("name__count");
  // Choosing a named index clears IndexFieldNames.
  EXPECT_EQ(FTable.IndexFieldNames(), "");

  struct TKeyCase {
    const char* Name;
    const char* KeyName;
    const char* KeyCount;  // assigned as text to the integer field
    bool Found;
    int Count;  // count of the row the cursor is on afterwards
  };
  // GotoKey needs an exact match on every index field, and letter case counts. A miss leaves the
  // cursor on the previous case's row, so the count stays 1 after the first found case and 3 after
  // "gamma". A count left empty does not match beta's 2.
  const TKeyCase cases[] = {
      {"both fields match", "alpha", "9", true, 9},          {"other row with same name", "alpha", "1", true, 1},
      {"name is only a prefix", "alph", "1", false, 1},      {"count misses", "gamma", "4", false, 1},
      {"letter case counts", "Gamma", "3", false, 1},        {"last row", "gamma", "3", true, 3},
      {"count field left empty", "beta", nullptr, false, 3},
  };
  for (const TKeyCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // SetKey puts the table in key state, where field writes set the search values instead of the
    // row.
    FTable.SetKey();
    FTable.FieldByName("name").SetAsString(c.KeyName);
    if (c.KeyCount) FTable.FieldByName("count").SetAsString(c.KeyCount);
    EXPECT_EQ(FTable.GotoKey(), c.Found);
    // GotoKey returns the table to browse state whether or not it finds a row.
    EXPECT_EQ(FTable.State(), dsBrowse);
    EXPECT_EQ(FTable.FieldByName("count").AsInteger(), c.Count);
  }
  // FindKey takes the values in index field order.
  EXPECT_TRUE(FTable.FindKey({std::string("beta"), std::int64_t{2}}));
  EXPECT_EQ(Current(), "beta");

  FTable.SetIndexName("");
  FTable.SetKey();
  FTable.FieldByName("name").SetAsString("beta");
  // With no index selected, GotoKey raises.
  EXPECT_THROW(FTable.GotoKey(), ERecordTableError);
}

TEST_F(RecordTableTest, GotoKeyOnlyFindsVisibleRows) {
  Add("a", 1, true);
  Add("b", 2, false);
  FTable.SetIndexFieldNames("count");
  FTable.SetFilter("flag = true");
  FTable.SetFiltered(true);
  // Row "b" holds count 2 but is hidden by the filter, so FindKey misses it.
  EXPECT_FALSE(FTable.FindKey({std::int64_t{2}}));
  EXPECT_TRUE(FTable.FindKey({std::int64_t{1}}));
}

TEST_F(RecordTableTest, LocatePartialKeyCountsLetterCase) {
  Add("UserData", 1);
  Add("userList", 2);
  Add("UserList", 3);
  struct TLocateCase {
    const char* Name;
    const char* Fields;
    std::vector<TFieldValue> Values;
    TLocateOptions Options;
    bool Found;
    int Count;
  };
  // Rows are UserData (1), userList (2) and UserList (3). A partial key matches a prefix, and the
  // first match in view order wins: "User" finds row 1 and "user" finds row 2. Case-insensitive
  // "USERLIST" finds userList first. Misses and unconvertible values return false and leave the
  // cursor on row 2.
  const TLocateCase cases[] = {
      {"exact", "name", {std::string("UserList")}, 0, true, 3},
      {"prefix without partial", "name", {std::string("User")}, 0, false, 3},
      {"prefix with partial", "name", {std::string("User")}, loPartialKey, true, 1},
      {"partial with lower case", "name", {std::string("user")}, loPartialKey, true, 2},
      {"partial and second field", "name;count", {std::string("User"), std::int64_t{3}}, loPartialKey, true, 3},
      {"case-insensitive", "NAME", {std::string("USERLIST")}, loCaseInsensitive, true, 2},
      {"no match leaves cursor", "name", {std::string("Other")}, loPartialKey, false, 2},
      {"value not convertible", "count", {std::string("x")}, 0, false, 2},
  };
  for (const TLocateCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(FTable.Locate(c.Fields, c.Values, c.Options), c.Found);
    EXPECT_EQ(FTable.FieldByName("count").AsInteger(), c.Count);
  }
}

TEST_F(RecordTableTest, BookmarksSurviveChangesOfOtherRows) {
  for (const char* n : {"a", "b", "c", "d"}) Add(n, 1);
  FTable.SetRecNo(3);
  // The mark is on row "c".
  TBookmark mark = FTable.GetBookmark();
  // Delete another row, insert before, append after, and change the order.
  FTable.First();
  FTable.Delete();
  FTable.Insert();
  FTable.FieldByName("name").SetAsString("new");
  FTable.Post();
  Add("z", 0);
  // Under count;name, "new" has a null count and sorts first.
  FTable.SetIndexFieldNames("count;name");
  FTable.First();
  ASSERT_TRUE(FTable.GotoBookmark(mark));
  EXPECT_EQ(Current(), "c");
  // The bookmarked row itself deleted: going there fails and the cursor stays.
  FTable.Delete();
  FTable.First();
  // The bookmarked row was deleted, so the bookmark is no longer valid.
  EXPECT_FALSE(FTable.BookmarkValid(mark));
  EXPECT_FALSE(FTable.GotoBookmark(mark));
  EXPECT_EQ(Current(), "new");  // a null count sorts first
  // A row hidden by the filter cannot be gone to either.
  FTable.Locate("name", {std::string("d")});
  TBookmark d = FTable.GetBookmark();
  FTable.SetFilter("name <> 'd'");
  FTable.SetFiltered(true);
  // A bookmark of a row hidden by the filter fails until the filter is off.
  EXPECT_FALSE(FTable.GotoBookmark(d));
  FTable.SetFiltered(false);
  EXPECT_TRUE(FTable.GotoBookmark(d));
  // Emptying the table ends every bookmark.
  FTable.EmptyDataSet();
  Add("d", 1);
  // The new "d" is a different row; the old bookmark does not reach it.
  EXPECT_FALSE(FTable.GotoBookmark(d));
  FTable.FreeBookmark(d);
  // FreeBookmark leaves the bookmark empty.
  EXPECT_TRUE(d.IsEmpty());
}

TEST_F(RecordTableTest, DisableControlsNestsAndFiresOnceWhenBackOn) {
  int changes = 0;
  FTable.OnDataChange = [&](TRecordTable&, TDataChangeKind) { ++changes; };
  FTable.DisableControls();
  FTable.DisableControls();
  // Each DisableControls adds one to the count.
  EXPECT_EQ(FTable.DisableCount(), 2);
  Add("a", 1);
  Add("b", 2);
  FTable.First();
  // No change event fires while controls are disabled, whatever the edits and moves.
  EXPECT_EQ(changes, 0);
  FTable.EnableControls();
  EXPECT_TRUE(FTable.ControlsDisabled());
  EXPECT_EQ(changes, 0);
  FTable.EnableControls();
  EXPECT_FALSE(FTable.ControlsDisabled());
  // Only the outermost EnableControls fires, and it fires exactly once.
  EXPECT_EQ(changes, 1);
  FTable.EnableControls();  // unbalanced: ignored
  // The count does not go below 0.
  EXPECT_EQ(FTable.DisableCount(), 0);
  FTable.Next();
  FTable.Prior();
  EXPECT_GT(changes, 1);
}

TEST_F(RecordTableTest, EmptyDataSetKeepsSchemaOrderAndFilter) {
  Add("b", 2, true);
  Add("a", 1, true);
  Add("x", 0, false);
  FTable.SetIndexFieldNames("name");
  FTable.SetFilter("flag = true");
  FTable.SetFiltered(true);
  // EmptyDataSet removes the rows but keeps the fields, the index and the filter. That is why "y"
  // stays hidden and "c" comes before "d".
  FTable.EmptyDataSet();
  EXPECT_EQ(FTable.RecordCount(), 0);
  EXPECT_EQ(FTable.FieldCount(), 6);
  Add("y", 0, false);
  Add("d", 4, true);
  Add("c", 3, true);
  EXPECT_EQ(Names(), (TNames{"c", "d"}));
  FTable.Close();
  // Close makes the table inactive, and its row count reads 0.
  EXPECT_FALSE(FTable.Active());
  EXPECT_EQ(FTable.RecordCount(), 0);
  FTable.Open();
  // Open after Close gives an empty table with the same fields.
  EXPECT_EQ(FTable.RecordCount(), 0);
  EXPECT_EQ(FTable.FieldCount(), 6);
}

TEST_F(RecordTableTest, CopyRecordCopiesByFieldName) {
  TRecordTable src("DataSetSource");
  src.FieldDefs().Add("NOTE", ftString, 50);
  src.FieldDefs().Add("flag", ftString, 1);  // "1" text into a boolean field
  src.FieldDefs().Add("other", ftInteger);
  src.FieldDefs().Add("count", ftInteger);
  src.CreateDataSet();
  src.Append();
  src.FieldByName("NOTE").SetAsString("memo text");
  src.FieldByName("flag").SetAsString("1");
  src.FieldByName("other").SetAsInteger(5);
  src.Post();  // count stays null
  FTable.Append();
  FTable.FieldByName("name").SetAsString("kept");
  FTable.FieldByName("count").SetAsInteger(9);
  // CopyRecord matches fields by name ignoring case, so NOTE fills note, and it converts the text
  // "1" into a boolean. It skips source fields the target lacks and leaves target fields the
  // source lacks untouched. A null source value overwrites, so count goes from 9 to null.
  FTable.CopyRecord(src);
  FTable.Post();
  EXPECT_EQ(FTable.FieldByName("note").AsString(), "memo text");
  EXPECT_TRUE(FTable.FieldByName("flag").AsBoolean());
  EXPECT_EQ(FTable.FieldByName("name").AsString(), "kept");
  EXPECT_TRUE(FTable.FieldByName("count").IsNull());        // null copied over
  // After Post the table is in browse state, where CopyRecord is refused.
  EXPECT_THROW(FTable.CopyRecord(src), ERecordTableError);  // not editing
}

TEST_F(RecordTableTest, ReplacedTextsAreCompactedWithoutLoss) {
  const int rows = 200;
  for (int i = 0; i < rows; ++i) Add("r", i);
  // Rewrite a long memo many times: the replaced texts pile up and get compacted.
  const int rounds = 150;  // about 30 MiB of replaced texts
  for (int round = 0; round < rounds; ++round) {
    for (FTable.First(); !FTable.Eof(); FTable.Next()) {
      FTable.Edit();
      const int count = FTable.FieldByName("count").AsInteger();
      FTable.FieldByName("note").SetAsString(std::to_string(round) + ":" + std::to_string(count) +
                                             std::string(1000, static_cast<char>('a' + round % 26)));
      FTable.Post();
    }
  }
  int checked = 0;
  for (FTable.First(); !FTable.Eof(); FTable.Next()) {
    const std::string note = FTable.FieldByName("note").AsString();
    // Each row must hold the text of the last round, 149, with its own count.
    const std::string head = std::to_string(rounds - 1) + ":" + std::to_string(FTable.FieldByName("count").AsInteger());
    ASSERT_EQ(note.substr(0, head.size()), head);
    ASSERT_EQ(note.size(), head.size() + 1000);
    ASSERT_EQ(note.back(), static_cast<char>('a' + (rounds - 1) % 26));
    ++checked;
  }
  EXPECT_EQ(checked, rows);
  // The 12 MiB limit is below the total rewritten, so replaced texts must be reclaimed.
  EXPECT_LT(FTable.MemoryBytes(), 12u << 20);  // not all the rounds of replaced texts
}

}  // namespace

namespace {

// Index order equals plain byte order of texts (shared long prefixes, prefixes of each
// other, odd bytes), numeric order of floats and integers, nulls first; ties by row.
TEST(RecordTableOrder, IndexOrderMatchesPlainComparison) {
  TRecordTable t("DataSetOrder");
  t.FieldDefs().Add("nr", ftInteger);
  t.FieldDefs().Add("text", ftString, 100);
  t.FieldDefs().Add("value", ftFloat);
  t.FieldDefs().Add("count", ftInteger);
  t.CreateDataSet();
  struct TRow {
    int Nr;
    bool TextNull;
    std::string Text;
    bool ValueNull;
    double Value;
    int Count;
  };
  std::vector<TRow> rows;
  // The stem is cut at 0, 1, 8, 15, 16, 17 and 22 characters and given seven tails, over three
  // rounds: 147 rows.
  const std::string stem = "AbstractRepositoryBase";  // longer than the sort key
  const std::string tails[] = {"", "x", "X", "\xE9", std::string("\0", 1), "Factory", "Factorz"};
  int nr = 0;
  for (int round = 0; round < 3; ++round) {
    for (std::size_t cut : {0u, 1u, 8u, 15u, 16u, 17u, 22u}) {
      for (const std::string& tail : tails) {
        TRow r;
        // nr is already past Nr in the checks below, so rows with Nr 10, 21, and so on have null
        // text, and rows with Nr 6, 13, and so on have a null value.
        r.Nr = nr++;
        r.TextNull = (nr % 11) == 0;
        r.Text = r.TextNull ? "" : stem.substr(0, cut) + tail;
        r.ValueNull = (nr % 7) == 0;
        // Values run from -4.5 to 4.5 in halves.
        r.Value = ((nr * 37) % 19 - 9) * 0.5;  // negatives, zero, positives
        // Counts run from -2 to 2 and are never null.
        r.Count = (nr * 13) % 5 - 2;
        rows.push_back(r);
      }
    }
  }
  for (const TRow& r : rows) {
    t.Append();
    t.FieldByName("nr").SetAsInteger(r.Nr);
    if (!r.TextNull) t.FieldByName("text").SetAsString(r.Text);
    if (!r.ValueNull) t.FieldByName("value").SetAsFloat(r.Value);
    t.FieldByName("count").SetAsInteger(r.Count);
    t.Post();
  }
  // A null sorts before any text, even the empty one. std::string compare orders chars as
  // unsigned, so "\xE9" sorts after ASCII and NUL before it.
  auto cmpText = [](const TRow& a, const TRow& b) {
    if (a.TextNull != b.TextNull) return a.TextNull ? -1 : 1;
    const int c = a.Text.compare(b.Text);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  };
  auto cmpValue = [](const TRow& a, const TRow& b) {
    if (a.ValueNull || b.ValueNull) return a.ValueNull == b.ValueNull ? 0 : (a.ValueNull ? -1 : 1);
    return a.Value < b.Value ? -1 : (a.Value > b.Value ? 1 : 0);
  };
  auto cmpCount = [](const TRow& a, const TRow& b) { return a.Count < b.Count ? -1 : (a.Count > b.Count ? 1 : 0); };
  struct TOrderCase {
    const char* Fields;
    std::function<int(const TRow&, const TRow&)> Compare;
  };
  const TOrderCase cases[] = {
      {"text", cmpText},
      {"text;count",
       [&](const TRow& a, const TRow& b) {
         const int c = cmpText(a, b);
         return c ? c : cmpCount(a, b);
       }},
      {"value;text",
       [&](const TRow& a, const TRow& b) {
         const int c = cmpValue(a, b);
         return c ? c : cmpText(a, b);
       }},
      {"count;value",
       [&](const TRow& a, const TRow& b) {
         const int c = cmpCount(a, b);
         return c ? c : cmpValue(a, b);
       }},
  };
  for (const TOrderCase& c : cases) {
    SCOPED_TRACE(c.Fields);
    std::vector<TRow> expect = rows;
    // stable_sort keeps append order among ties, the row order that the table is expected to use.
    std::stable_sort(expect.begin(), expect.end(), [&](const TRow& a, const TRow& b) { return c.Compare(a, b) < 0; });
    t.SetIndexFieldNames(c.Fields);
    std::vector<int> got, want;
    for (t.First(); !t.Eof(); t.Next()) got.push_back(t.FieldByName("nr").AsInteger());
    for (const TRow& r : expect) want.push_back(r.Nr);
    EXPECT_EQ(got, want);
  }
}

}  // namespace

namespace {

TEST(RecordTableBookmarks, BookmarkOfAnotherTableNeverFits) {
  TRecordTable a("DataSetA"), b("DataSetB");
  for (TRecordTable* t : {&a, &b}) {
    t->FieldDefs().Add("nr", ftInteger);
    t->CreateDataSet();
    for (int i = 0; i < 3; ++i) {
      t->Append();
      t->FieldByName("nr").SetAsInteger(i);
      t->Post();
    }
  }
  a.SetRecNo(2);
  b.SetRecNo(3);
  // Table b also has a row 2, yet a bookmark taken from table a does not move b.
  EXPECT_FALSE(b.GotoBookmark(a.GetBookmark()));
  EXPECT_EQ(b.RecNo(), 3);
  EXPECT_TRUE(a.GotoBookmark(a.GetBookmark()));
}

}  // namespace

namespace {

// Text sizes around the storage limits: kept in the cell (up to 7 bytes), length prefix of
// one to three bytes, shared and own chunks of the text store; NUL and high bytes inside.
TEST(RecordTableTexts, TextsOfEverySizeKeepTheirBytes) {
  TRecordTable t("DataSetTexts");
  t.FieldDefs().Add("nr", ftInteger);
  t.FieldDefs().Add("content", ftMemo);
  t.CreateDataSet();
  // Sizes sit on either side of the storage limits named above, up to 3 MiB.
  const std::size_t sizes[] = {0, 1, 7, 8, 127, 128, 16383, 16384, 262140, 262141, 262144, 3u << 20};
  auto text = [](std::size_t size, int salt) {
    std::string s(size, '\0');
    // Bytes cycle through all 256 values. A negative salt wraps as size_t, which leaves the result
    // modulo 256 unchanged.
    for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + static_cast<std::size_t>(salt)) % 256);
    return s;
  };
  const int n = static_cast<int>(std::size(sizes));
  for (int i = 0; i < n; ++i) {
    t.Append();
    t.FieldByName("nr").SetAsInteger(i);
    t.FieldByName("content").SetAsString(text(sizes[i], i));
    t.Post();
  }
  // Give every row the size of another one, then read all back.
  for (t.First(); !t.Eof(); t.Next()) {
    const int i = t.FieldByName("nr").AsInteger();
    SCOPED_TRACE("size " + std::to_string(sizes[i]));
    ASSERT_EQ(t.FieldByName("content").AsString(), text(sizes[i], i));
    t.Edit();
    // Row i takes the size of row n-1-i, so each row moves from one storage form to another.
    t.FieldByName("content").SetAsString(text(sizes[n - 1 - i], -i));
    t.Post();
  }
  for (t.First(); !t.Eof(); t.Next()) {
    const int i = t.FieldByName("nr").AsInteger();
    SCOPED_TRACE("size " + std::to_string(sizes[n - 1 - i]));
    EXPECT_EQ(t.FieldByName("content").AsStringView(), text(sizes[n - 1 - i], -i));
    // An empty memo text stays non-null, unlike empty text written to an integer field.
    EXPECT_FALSE(t.FieldByName("content").IsNull());
  }
}

}  // namespace
