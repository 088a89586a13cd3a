/*
 * Tests for TTavikDataSetHelper's GetState and SetState on a five-row TRecordTable. GetState saves
 * the filter text, the filtered flag, the index field names or index name and the current row as a
 * bookmark, and turns display updates off. SetState puts all of these back, releases the bookmark,
 * and turns updates on again only if its own GetState turned them off. The fixture's OnDataChange
 * handler records the table's Tag at each notification, so tests can check that one notification
 * goes out with Tag -1. States must be restored last-in-first-out, as the nested test shows.
 */
#include "util/TavikDataSetHelper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vintrel;

namespace {

class TavikDataSetHelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FTable.FieldDefs().Add("id", ftInteger);
    FTable.FieldDefs().Add("name", ftString, 20);
    FTable.FieldDefs().Add("group_name", ftString, 20);
    FTable.CreateDataSet();
    // Name order differs from id order: ids 1 to 5 hold e, b, d, a, c. Odd i gives group "odd", so
    // ids 2 and 4 are the odd rows and ids 1, 3 and 5 the even ones.
    const char* const names[] = {"e", "b", "d", "a", "c"};
    for (int i = 0; i < 5; ++i) {
      FTable.Append();
      FTable.FieldByName("id").SetAsInteger(i + 1);
      FTable.FieldByName("name").SetAsString(names[i]);
      FTable.FieldByName("group_name").SetAsString(i % 2 ? "odd" : "even");
      FTable.Post();
    }
    // Under this index the rows run c, d, e (even), then a, b (odd), so RecNo 4 on it is "a",
    // which is id 4.
    FTable.AddIndex("group_name__name", "group_name;name");
    // Records Tag at each change notification, so tests see both how many notifications came and
    // what Tag held while they went out.
    FTable.OnDataChange = [this](TRecordTable& t, TDataChangeKind) { FTags.push_back(t.Tag()); };
  }

  // Work a caller does between GetState and SetState: other filter, order and row.
  void Disturb() {
    // Leaves the table in id order on the odd rows 2 and 4, with the cursor on id 4, so each
    // restored property differs from what a case set.
    FTable.SetIndexFieldNames("id");
    TTavikDataSetHelper::FilterByFieldValues(FTable, {"group_name"}, {"odd"});
    FTable.Last();
  }

  TRecordTable FTable{"DataSetHelper"};
  std::vector<int> FTags;  // tag seen by each change notification
};

struct TStateCase {
  const char* Name;
  const char* Filter;
  bool Filtered;
  const char* IndexFieldNames;
  const char* IndexName;
  int RecNo;
  bool ControlsOff;  // display updates already off before GetState
};

TEST_F(TavikDataSetHelperTest, SetStateRestoresWhatGetStateTook) {
  // In "field-names order, filter on" the visible rows in name order are c, d, e, so RecNo 2 is id
  // 3. In "filter text kept while off" the text is set but inactive, so all five rows stay
  // visible.
  const TStateCase cases[] = {
      {"field-names order, filter on", "group_name = 'even'", true, "name", "", 2, false},
      {"named index, no filter", "", false, "", "group_name__name", 4, false},
      {"filter text kept while off", "id > 2", false, "", "", 3, false},
      {"natural order", "", false, "", "", 5, false},
      {"controls already off", "id >= 2", true, "name", "", 1, true},
  };
  for (const TStateCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FTable.SetFiltered(false);
    FTable.SetFilter(c.Filter);
    FTable.SetFiltered(c.Filtered);
    FTable.SetIndexFieldNames(c.IndexFieldNames);
    FTable.SetIndexName(c.IndexName);
    FTable.SetRecNo(c.RecNo);
    // Read before GetState so the check after SetState compares against the row the case chose.
    const int id = FTable.FieldByName("id").AsInteger();
    if (c.ControlsOff) FTable.DisableControls();
    // Cleared after the setup calls so only notifications caused by GetState, Disturb and SetState
    // are counted.
    FTags.clear();

    TTavikDataSetState state = TTavikDataSetHelper::GetState(FTable);
    // GetState disables controls in every case, including when they were already off.
    EXPECT_TRUE(FTable.ControlsDisabled());
    Disturb();
    TTavikDataSetHelper::SetState(FTable, state);

    EXPECT_EQ(FTable.Filter(), c.Filter);
    EXPECT_EQ(FTable.Filtered(), c.Filtered);
    EXPECT_EQ(FTable.IndexFieldNames(), c.IndexFieldNames);
    EXPECT_EQ(FTable.IndexName(), c.IndexName);
    EXPECT_EQ(FTable.FieldByName("id").AsInteger(), id);
    EXPECT_EQ(FTable.RecNo(), c.RecNo);
    EXPECT_TRUE(state.Bookmark.IsEmpty());  // released
    EXPECT_EQ(FTable.Tag(), 0);
    if (c.ControlsOff) {
      // Updates stay off and nobody was told anything.
      EXPECT_EQ(FTable.DisableCount(), 1);
      EXPECT_TRUE(FTags.empty());
      // Balances the DisableControls call the case made before GetState.
      FTable.EnableControls();
    } else {
      // Updates come back on once, with the tag at -1 while views are told.
      EXPECT_FALSE(FTable.ControlsDisabled());
      EXPECT_EQ(FTags, std::vector<int>{-1});
    }
  }
}

TEST_F(TavikDataSetHelperTest, LostBookmarkKeepsCursorWhereItIs) {
  FTable.SetIndexFieldNames("name");
  FTable.SetRecNo(2);  // "b"
  TTavikDataSetState state = TTavikDataSetHelper::GetState(FTable);
  // Deletes "b" under the cursor, so the saved bookmark no longer names a row.
  FTable.Delete();     // the saved row is gone
  FTable.SetRecNo(3);  // "d" after the delete
  // SetState cannot reach the lost bookmark and leaves the cursor on "d", but still turns controls
  // back on.
  TTavikDataSetHelper::SetState(FTable, state);
  EXPECT_EQ(FTable.FieldByName("name").AsString(), "d");
  EXPECT_FALSE(FTable.ControlsDisabled());
}

TEST_F(TavikDataSetHelperTest, NestedStatesUnwindInOrder) {
  FTable.SetRecNo(4);
  FTags.clear();
  // Natural order, so the saved row is id 4.
  TTavikDataSetState outer = TTavikDataSetHelper::GetState(FTable);
  Disturb();
  // Controls are already off from the outer GetState, and the inner state records that.
  TTavikDataSetState inner = TTavikDataSetHelper::GetState(FTable);
  EXPECT_TRUE(inner.ControlsWereDisabled);
  FTable.SetFiltered(false);
  FTable.First();
  // Restores the odd filter, the id order and the row, but leaves controls off because the outer
  // state disabled them.
  TTavikDataSetHelper::SetState(FTable, inner);
  EXPECT_TRUE(FTable.ControlsDisabled());
  EXPECT_EQ(FTable.Filter(), "group_name = 'odd'");
  EXPECT_EQ(FTable.FieldByName("id").AsInteger(), 4);  // Last of the odd rows in id order
  TTavikDataSetHelper::SetState(FTable, outer);
  EXPECT_FALSE(FTable.ControlsDisabled());
  EXPECT_FALSE(FTable.Filtered());
  EXPECT_EQ(FTable.RecNo(), 4);
  // The inner SetState sent nothing, so only the outer one notified, and it did so once.
  EXPECT_EQ(FTags, std::vector<int>{-1});
}

}  // namespace
