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
  void SetUp() override {
    T.FieldDefs().Add("id", ftAutoInc);
    T.FieldDefs().Add("name", ftString, 10);
    T.FieldDefs().Add("count", ftInteger);
    T.FieldDefs().Add("flag", ftBoolean);
    T.FieldDefs().Add("ratio", ftFloat);
    T.FieldDefs().Add("note", ftMemo);
    T.CreateDataSet();
  }

  void Add(const std::string& name, int count, bool flag = false) {
    T.Append();
    T.FieldByName("name").SetAsString(name);
    T.FieldByName("count").SetAsInteger(count);
    T.FieldByName("flag").SetAsBoolean(flag);
    T.Post();
  }

  // Names of the visible rows from the first on; leaves the cursor at the end.
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (T.First(); !T.Eof(); T.Next()) out.push_back(T.FieldByName("name").AsString());
    return out;
  }

  std::string Current() { return T.FieldByName("name").AsString(); }

  TRecordTable T{"DataSetTest"};
};

using TNames = std::vector<std::string>;

struct TValueCase {
  const char* Name;
  const char* Field;
  std::function<void(TField&)> Set;
  const char* AsString;  // nullptr: the write raises
  bool IsNull;
};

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
    T.Append();
    TField& f = T.FieldByName(c.Field);
    const bool memo = std::string(c.Name) == "memo is unbounded";
    if (c.AsString == nullptr && !memo) {
      EXPECT_THROW(c.Set(f), ERecordTableError);
      T.Cancel();
      continue;
    }
    c.Set(f);
    T.Post();
    TField& g = T.FieldByName(c.Field);
    if (memo) {
      EXPECT_EQ(g.AsString().size(), 300u);
    } else {
      EXPECT_EQ(g.AsString(), c.AsString);
    }
    EXPECT_EQ(g.IsNull(), c.IsNull);
  }
}

TEST_F(RecordTableTest, NullFieldsReadAsEmptyValues) {
  T.Append();
  T.Post();
  EXPECT_TRUE(T.FieldByName("name").IsNull());
  EXPECT_EQ(T.FieldByName("name").AsString(), "");
  EXPECT_EQ(T.FieldByName("count").AsInteger(), 0);
  EXPECT_FALSE(T.FieldByName("flag").AsBoolean());
  EXPECT_TRUE(std::holds_alternative<std::monostate>(T.FieldByName("ratio").AsVariant()));
}

TEST_F(RecordTableTest, TextFieldReadsAsNumberOnlyWhenItIsOne) {
  T.Append();
  T.FieldByName("name").SetAsString("12");
  T.Post();
  EXPECT_EQ(T.FieldByName("name").AsInteger(), 12);
  T.Edit();
  T.FieldByName("name").SetAsString("x12");
  T.Post();
  EXPECT_THROW(T.FieldByName("name").AsInteger(), ERecordTableError);
}

TEST_F(RecordTableTest, FieldByNameIgnoresCaseAndNamesMissingField) {
  EXPECT_EQ(&T.FieldByName("NAME"), &T.FieldByName("name"));
  EXPECT_EQ(T.FieldByName("Count").Index(), 2);
  EXPECT_EQ(T.FieldDefs().IndexOf("RATIO"), 4);
  EXPECT_EQ(T.FieldDefs().IndexOf("nope"), -1);
  EXPECT_EQ(T.FindField("nope"), nullptr);
  try {
    T.FieldByName("nope");
    FAIL() << "no error";
  } catch (const ERecordTableError& e) {
    EXPECT_STREQ(e.what(), "Field 'nope' not found");
  }
  EXPECT_THROW(T.FieldDefs().Add("Name", ftString, 5), ERecordTableError);
}

TEST_F(RecordTableTest, AutoIncNumbersRowsAndFollowsExplicitValues) {
  Add("a", 1);
  Add("b", 2);
  T.Append();
  T.FieldByName("id").SetAsInteger(10);
  T.Post();
  Add("c", 3);
  T.First();
  std::vector<int> ids;
  for (; !T.Eof(); T.Next()) ids.push_back(T.FieldByName("id").AsInteger());
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 10, 11}));
}

TEST_F(RecordTableTest, WritesNeedEditOrInsertState) {
  Add("a", 1);
  EXPECT_THROW(T.FieldByName("name").SetAsString("b"), ERecordTableError);
  TRecordTable closed("DataSetClosed");
  closed.FieldDefs().Add("x", ftInteger);
  EXPECT_THROW(closed.Append(), ERecordTableError);
}

TEST_F(RecordTableTest, AppendInsertEditCancelDelete) {
  Add("a", 1);
  Add("c", 3);
  // Insert goes before the current row.
  T.Insert();
  T.FieldByName("name").SetAsString("b");
  T.Post();
  EXPECT_EQ(Current(), "b");
  EXPECT_EQ(T.RecNo(), 2);
  EXPECT_EQ(Names(), (TNames{"a", "b", "c"}));

  // Cancel of an edit keeps the stored values; cancel of an append adds nothing.
  T.First();
  T.Edit();
  T.FieldByName("name").SetAsString("zzz");
  EXPECT_EQ(Current(), "zzz");  // the edit buffer shows while editing
  T.Cancel();
  EXPECT_EQ(Current(), "a");
  T.Append();
  T.FieldByName("name").SetAsString("x");
  T.Cancel();
  EXPECT_EQ(T.RecordCount(), 3);

  // Moving while editing posts the change.
  T.First();
  T.Edit();
  T.FieldByName("count").SetAsInteger(100);
  T.Next();
  T.First();
  EXPECT_EQ(T.FieldByName("count").AsInteger(), 100);

  // Deleting the middle row moves to the following row; deleting the last one to the new last.
  T.SetRecNo(2);
  T.Delete();
  EXPECT_EQ(Current(), "c");
  EXPECT_FALSE(T.Eof());
  T.Delete();
  EXPECT_EQ(Current(), "a");
  EXPECT_TRUE(T.Eof());
  T.Delete();
  EXPECT_EQ(T.RecordCount(), 0);
  EXPECT_TRUE(T.Eof() && T.Bof());
  EXPECT_THROW(T.Delete(), ERecordTableError);
  EXPECT_THROW(T.Edit(), ERecordTableError);
}

TEST_F(RecordTableTest, NavigationFlagsAndRecNo) {
  T.First();
  EXPECT_TRUE(T.Eof());
  EXPECT_TRUE(T.Bof());
  EXPECT_EQ(T.RecNo(), 0);
  Add("a", 1);
  Add("b", 2);
  Add("c", 3);
  T.First();
  EXPECT_TRUE(T.Bof());
  EXPECT_FALSE(T.Eof());
  T.Prior();
  EXPECT_TRUE(T.Bof());
  EXPECT_EQ(Current(), "a");
  T.Last();
  EXPECT_TRUE(T.Eof());
  EXPECT_EQ(T.RecNo(), 3);
  T.Next();
  EXPECT_EQ(Current(), "c");
  T.Prior();
  EXPECT_EQ(Current(), "b");
  EXPECT_FALSE(T.Eof());
  T.SetRecNo(1);
  EXPECT_EQ(Current(), "a");
  T.SetRecNo(9);  // outside: ignored
  EXPECT_EQ(Current(), "a");
}

TEST_F(RecordTableTest, NavigationFollowsFilterAndIndex) {
  Add("d", 4, true);
  Add("b", 2, false);
  Add("e", 5, true);
  Add("a", 1, true);
  Add("c", 3, false);
  T.SetIndexFieldNames("name");
  EXPECT_EQ(Names(), (TNames{"a", "b", "c", "d", "e"}));
  T.SetFilter("flag = true");
  T.SetFiltered(true);
  EXPECT_EQ(T.RecordCount(), 3);
  EXPECT_EQ(Names(), (TNames{"a", "d", "e"}));
  T.SetRecNo(2);
  EXPECT_EQ(Current(), "d");
}

TEST_F(RecordTableTest, UnknownIndexFieldIsRefusedAndOrderKept) {
  Add("b", 2);
  Add("a", 1);
  T.SetIndexFieldNames("name");
  EXPECT_THROW(T.SetIndexFieldNames("nope"), ERecordTableError);
  EXPECT_EQ(T.IndexFieldNames(), "name");
  EXPECT_EQ(Names(), (TNames{"a", "b"}));
  EXPECT_THROW(T.SetIndexName("missing"), ERecordTableError);
}

TEST_F(RecordTableTest, EditKeepsViewInOrderAndFilter) {
  for (const char* n : {"a", "b", "c", "d"}) Add(n, 1, true);
  T.SetIndexFieldNames("name");
  T.SetFilter("flag = true");
  T.SetFiltered(true);
  // Changing the key field moves the row to its new place and the cursor with it.
  T.First();
  T.Edit();
  T.FieldByName("name").SetAsString("e");
  T.Post();
  EXPECT_EQ(Current(), "e");
  EXPECT_EQ(T.RecNo(), 4);
  EXPECT_EQ(Names(), (TNames{"b", "c", "d", "e"}));
  // A row edited out of the filter leaves the view; the cursor takes the following row.
  T.SetRecNo(2);
  T.Edit();
  T.FieldByName("flag").SetAsBoolean(false);
  T.Post();
  EXPECT_EQ(T.RecordCount(), 3);
  EXPECT_EQ(Current(), "d");
  T.SetFiltered(false);
  EXPECT_EQ(Names(), (TNames{"b", "c", "d", "e"}));
}

TEST_F(RecordTableTest, AppendedRowHiddenByFilterKeepsCursor) {
  Add("a", 1, true);
  Add("b", 2, true);
  T.SetFilter("flag = true");
  T.SetFiltered(true);
  T.First();
  Add("hidden", 3, false);
  EXPECT_EQ(Current(), "a");
  EXPECT_EQ(T.RecordCount(), 2);
  Add("shown", 4, true);
  EXPECT_EQ(Current(), "shown");
  EXPECT_EQ(T.RecNo(), 3);
}

TEST_F(RecordTableTest, GotoKeyExactMatchOrCursorStays) {
  Add("beta", 2);
  Add("alpha", 1);
  Add("gamma", 3);
  Add("alpha", 9);
  T.AddIndex("name__count", "name;count");
  ASSERT_NE(T.FindIndex("NAME__COUNT"), nullptr);
  EXPECT_EQ(T.FindIndex("other"), nullptr);
  T.SetIndexName("name__count");
  EXPECT_EQ(T.IndexFieldNames(), "");

  struct TKeyCase {
    const char* Name;
    const char* KeyName;
    const char* KeyCount;  // assigned as text to the integer field
    bool Found;
    int Count;  // count of the row the cursor is on afterwards
  };
  const TKeyCase cases[] = {
      {"both fields match", "alpha", "9", true, 9},          {"other row with same name", "alpha", "1", true, 1},
      {"name is only a prefix", "alph", "1", false, 1},      {"count misses", "gamma", "4", false, 1},
      {"letter case counts", "Gamma", "3", false, 1},        {"last row", "gamma", "3", true, 3},
      {"count field left empty", "beta", nullptr, false, 3},
  };
  for (const TKeyCase& c : cases) {
    SCOPED_TRACE(c.Name);
    T.SetKey();
    T.FieldByName("name").SetAsString(c.KeyName);
    if (c.KeyCount) T.FieldByName("count").SetAsString(c.KeyCount);
    EXPECT_EQ(T.GotoKey(), c.Found);
    EXPECT_EQ(T.State(), dsBrowse);
    EXPECT_EQ(T.FieldByName("count").AsInteger(), c.Count);
  }
  EXPECT_TRUE(T.FindKey({std::string("beta"), std::int64_t{2}}));
  EXPECT_EQ(Current(), "beta");

  T.SetIndexName("");
  T.SetKey();
  T.FieldByName("name").SetAsString("beta");
  EXPECT_THROW(T.GotoKey(), ERecordTableError);
}

TEST_F(RecordTableTest, GotoKeyOnlyFindsVisibleRows) {
  Add("a", 1, true);
  Add("b", 2, false);
  T.SetIndexFieldNames("count");
  T.SetFilter("flag = true");
  T.SetFiltered(true);
  EXPECT_FALSE(T.FindKey({std::int64_t{2}}));
  EXPECT_TRUE(T.FindKey({std::int64_t{1}}));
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
    EXPECT_EQ(T.Locate(c.Fields, c.Values, c.Options), c.Found);
    EXPECT_EQ(T.FieldByName("count").AsInteger(), c.Count);
  }
}

TEST_F(RecordTableTest, BookmarksSurviveChangesOfOtherRows) {
  for (const char* n : {"a", "b", "c", "d"}) Add(n, 1);
  T.SetRecNo(3);
  TBookmark mark = T.GetBookmark();
  // Delete another row, insert before, append after, and change the order.
  T.First();
  T.Delete();
  T.Insert();
  T.FieldByName("name").SetAsString("new");
  T.Post();
  Add("z", 0);
  T.SetIndexFieldNames("count;name");
  T.First();
  ASSERT_TRUE(T.GotoBookmark(mark));
  EXPECT_EQ(Current(), "c");
  // The bookmarked row itself deleted: going there fails and the cursor stays.
  T.Delete();
  T.First();
  EXPECT_FALSE(T.BookmarkValid(mark));
  EXPECT_FALSE(T.GotoBookmark(mark));
  EXPECT_EQ(Current(), "new");  // a null count sorts first
  // A row hidden by the filter cannot be gone to either.
  T.Locate("name", {std::string("d")});
  TBookmark d = T.GetBookmark();
  T.SetFilter("name <> 'd'");
  T.SetFiltered(true);
  EXPECT_FALSE(T.GotoBookmark(d));
  T.SetFiltered(false);
  EXPECT_TRUE(T.GotoBookmark(d));
  // Emptying the table ends every bookmark.
  T.EmptyDataSet();
  Add("d", 1);
  EXPECT_FALSE(T.GotoBookmark(d));
  T.FreeBookmark(d);
  EXPECT_TRUE(d.IsEmpty());
}

TEST_F(RecordTableTest, DisableControlsNestsAndFiresOnceWhenBackOn) {
  int changes = 0;
  T.OnDataChange = [&](TRecordTable&, TDataChangeKind) { ++changes; };
  T.DisableControls();
  T.DisableControls();
  EXPECT_EQ(T.DisableCount(), 2);
  Add("a", 1);
  Add("b", 2);
  T.First();
  EXPECT_EQ(changes, 0);
  T.EnableControls();
  EXPECT_TRUE(T.ControlsDisabled());
  EXPECT_EQ(changes, 0);
  T.EnableControls();
  EXPECT_FALSE(T.ControlsDisabled());
  EXPECT_EQ(changes, 1);
  T.EnableControls();  // unbalanced: ignored
  EXPECT_EQ(T.DisableCount(), 0);
  T.Next();
  T.Prior();
  EXPECT_GT(changes, 1);
}

TEST_F(RecordTableTest, EmptyDataSetKeepsSchemaOrderAndFilter) {
  Add("b", 2, true);
  Add("a", 1, true);
  Add("x", 0, false);
  T.SetIndexFieldNames("name");
  T.SetFilter("flag = true");
  T.SetFiltered(true);
  T.EmptyDataSet();
  EXPECT_EQ(T.RecordCount(), 0);
  EXPECT_EQ(T.FieldCount(), 6);
  Add("y", 0, false);
  Add("d", 4, true);
  Add("c", 3, true);
  EXPECT_EQ(Names(), (TNames{"c", "d"}));
  T.Close();
  EXPECT_FALSE(T.Active());
  EXPECT_EQ(T.RecordCount(), 0);
  T.Open();
  EXPECT_EQ(T.RecordCount(), 0);
  EXPECT_EQ(T.FieldCount(), 6);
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
  T.Append();
  T.FieldByName("name").SetAsString("kept");
  T.FieldByName("count").SetAsInteger(9);
  T.CopyRecord(src);
  T.Post();
  EXPECT_EQ(T.FieldByName("note").AsString(), "memo text");
  EXPECT_TRUE(T.FieldByName("flag").AsBoolean());
  EXPECT_EQ(T.FieldByName("name").AsString(), "kept");
  EXPECT_TRUE(T.FieldByName("count").IsNull());        // null copied over
  EXPECT_THROW(T.CopyRecord(src), ERecordTableError);  // not editing
}

TEST_F(RecordTableTest, ReplacedTextsAreCompactedWithoutLoss) {
  const int rows = 200;
  for (int i = 0; i < rows; ++i) Add("r", i);
  // Rewrite a long memo many times: the replaced texts pile up and get compacted.
  const int rounds = 150;  // about 30 MiB of replaced texts
  for (int round = 0; round < rounds; ++round) {
    for (T.First(); !T.Eof(); T.Next()) {
      T.Edit();
      const int count = T.FieldByName("count").AsInteger();
      T.FieldByName("note").SetAsString(std::to_string(round) + ":" + std::to_string(count) +
                                        std::string(1000, static_cast<char>('a' + round % 26)));
      T.Post();
    }
  }
  int checked = 0;
  for (T.First(); !T.Eof(); T.Next()) {
    const std::string note = T.FieldByName("note").AsString();
    const std::string head = std::to_string(rounds - 1) + ":" + std::to_string(T.FieldByName("count").AsInteger());
    ASSERT_EQ(note.substr(0, head.size()), head);
    ASSERT_EQ(note.size(), head.size() + 1000);
    ASSERT_EQ(note.back(), static_cast<char>('a' + (rounds - 1) % 26));
    ++checked;
  }
  EXPECT_EQ(checked, rows);
  EXPECT_LT(T.MemoryBytes(), 12u << 20);  // not all the rounds of replaced texts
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
  const std::string stem = "AbstractRepositoryBase";  // longer than the sort key
  const std::string tails[] = {"", "x", "X", "\xE9", std::string("\0", 1), "Factory", "Factorz"};
  int nr = 0;
  for (int round = 0; round < 3; ++round) {
    for (std::size_t cut : {0u, 1u, 8u, 15u, 16u, 17u, 22u}) {
      for (const std::string& tail : tails) {
        TRow r;
        r.Nr = nr++;
        r.TextNull = (nr % 11) == 0;
        r.Text = r.TextNull ? "" : stem.substr(0, cut) + tail;
        r.ValueNull = (nr % 7) == 0;
        r.Value = ((nr * 37) % 19 - 9) * 0.5;  // negatives, zero, positives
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
  const std::size_t sizes[] = {0, 1, 7, 8, 127, 128, 16383, 16384, 262140, 262141, 262144, 3u << 20};
  auto text = [](std::size_t size, int salt) {
    std::string s(size, '\0');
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
    t.FieldByName("content").SetAsString(text(sizes[n - 1 - i], -i));
    t.Post();
  }
  for (t.First(); !t.Eof(); t.Next()) {
    const int i = t.FieldByName("nr").AsInteger();
    SCOPED_TRACE("size " + std::to_string(sizes[n - 1 - i]));
    EXPECT_EQ(t.FieldByName("content").AsStringView(), text(sizes[n - 1 - i], -i));
    EXPECT_FALSE(t.FieldByName("content").IsNull());
  }
}

}  // namespace
