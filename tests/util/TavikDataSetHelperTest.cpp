#include "util/TavikDataSetHelper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vintrel;

namespace {

class TavikDataSetHelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    T.FieldDefs().Add("id", ftInteger);
    T.FieldDefs().Add("name", ftString, 20);
    T.FieldDefs().Add("group_name", ftString, 20);
    T.CreateDataSet();
    const char* const names[] = {"e", "b", "d", "a", "c"};
    for (int i = 0; i < 5; ++i) {
      T.Append();
      T.FieldByName("id").SetAsInteger(i + 1);
      T.FieldByName("name").SetAsString(names[i]);
      T.FieldByName("group_name").SetAsString(i % 2 ? "odd" : "even");
      T.Post();
    }
    T.AddIndex("group_name__name", "group_name;name");
    T.OnDataChange = [this](TRecordTable& t, TDataChangeKind) { Tags.push_back(t.Tag()); };
  }

  // Work a caller does between GetState and SetState: other filter, order and row.
  void Disturb() {
    T.SetIndexFieldNames("id");
    TTavikDataSetHelper::FilterByFieldValues(T, {"group_name"}, {"odd"});
    T.Last();
  }

  TRecordTable T{"DataSetHelper"};
  std::vector<int> Tags;  // tag seen by each change notification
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
  const TStateCase cases[] = {
      {"field-names order, filter on", "group_name = 'even'", true, "name", "", 2, false},
      {"named index, no filter", "", false, "", "group_name__name", 4, false},
      {"filter text kept while off", "id > 2", false, "", "", 3, false},
      {"natural order", "", false, "", "", 5, false},
      {"controls already off", "id >= 2", true, "name", "", 1, true},
  };
  for (const TStateCase& c : cases) {
    SCOPED_TRACE(c.Name);
    T.SetFiltered(false);
    T.SetFilter(c.Filter);
    T.SetFiltered(c.Filtered);
    T.SetIndexFieldNames(c.IndexFieldNames);
    T.SetIndexName(c.IndexName);
    T.SetRecNo(c.RecNo);
    const int id = T.FieldByName("id").AsInteger();
    if (c.ControlsOff) T.DisableControls();
    Tags.clear();

    TTavikDataSetState state = TTavikDataSetHelper::GetState(T);
    EXPECT_TRUE(T.ControlsDisabled());
    Disturb();
    TTavikDataSetHelper::SetState(T, state);

    EXPECT_EQ(T.Filter(), c.Filter);
    EXPECT_EQ(T.Filtered(), c.Filtered);
    EXPECT_EQ(T.IndexFieldNames(), c.IndexFieldNames);
    EXPECT_EQ(T.IndexName(), c.IndexName);
    EXPECT_EQ(T.FieldByName("id").AsInteger(), id);
    EXPECT_EQ(T.RecNo(), c.RecNo);
    EXPECT_TRUE(state.Bookmark.IsEmpty());  // released
    EXPECT_EQ(T.Tag(), 0);
    if (c.ControlsOff) {
      // Updates stay off and nobody was told anything.
      EXPECT_EQ(T.DisableCount(), 1);
      EXPECT_TRUE(Tags.empty());
      T.EnableControls();
    } else {
      // Updates come back on once, with the tag at -1 while views are told.
      EXPECT_FALSE(T.ControlsDisabled());
      EXPECT_EQ(Tags, std::vector<int>{-1});
    }
  }
}

TEST_F(TavikDataSetHelperTest, LostBookmarkKeepsCursorWhereItIs) {
  T.SetIndexFieldNames("name");
  T.SetRecNo(2);  // "b"
  TTavikDataSetState state = TTavikDataSetHelper::GetState(T);
  T.Delete();     // the saved row is gone
  T.SetRecNo(3);  // "d" after the delete
  TTavikDataSetHelper::SetState(T, state);
  EXPECT_EQ(T.FieldByName("name").AsString(), "d");
  EXPECT_FALSE(T.ControlsDisabled());
}

TEST_F(TavikDataSetHelperTest, NestedStatesUnwindInOrder) {
  T.SetRecNo(4);
  Tags.clear();
  TTavikDataSetState outer = TTavikDataSetHelper::GetState(T);
  Disturb();
  TTavikDataSetState inner = TTavikDataSetHelper::GetState(T);
  EXPECT_TRUE(inner.ControlsWereDisabled);
  T.SetFiltered(false);
  T.First();
  TTavikDataSetHelper::SetState(T, inner);
  EXPECT_TRUE(T.ControlsDisabled());
  EXPECT_EQ(T.Filter(), "group_name = 'odd'");
  EXPECT_EQ(T.FieldByName("id").AsInteger(), 4);  // Last of the odd rows in id order
  TTavikDataSetHelper::SetState(T, outer);
  EXPECT_FALSE(T.ControlsDisabled());
  EXPECT_FALSE(T.Filtered());
  EXPECT_EQ(T.RecNo(), 4);
  EXPECT_EQ(Tags, std::vector<int>{-1});
}

}  // namespace
