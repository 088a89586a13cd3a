// Random changes to a record table checked step by step against a plain model of rows,
// natural order, filter, index order and cursor.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "util/RecordTable.h"

using namespace vintrel;

namespace {

// Id equals the row's index in Rows. A deleted row stays there with Alive false, so ids are never
// reused.
struct TModelRow {
  int Id;
  int K;
  std::string S;
  bool B;
  bool Alive = true;
};

class TModel {
 public:
  std::vector<TModelRow> Rows;  // by physical row (= Id)
  std::vector<int> Natural;     // ids in natural order
  int Filter = 0;               // 0 none, 1 "b = true", 2 "k >= 50"
  int Order = 0;                // 0 natural, 1 "k", 2 "s;k"
  int Cursor = -1;              // id or -1

  bool Passes(const TModelRow& r) const {
    if (!r.Alive) return false;
    if (Filter == 1) return r.B;
    if (Filter == 2) return r.K >= 50;
    return true;
  }

  // Applies the filter in natural order, then sorts by the index fields. Ties fall back to the id,
  // the physical row number, not the natural position.
  std::vector<int> Visible() const {
    std::vector<int> v;
    for (int id : Natural)
      if (Passes(Rows[id])) v.push_back(id);
    if (Order == 1)
      std::sort(v.begin(), v.end(), [&](int a, int b) { return std::tie(Rows[a].K, a) < std::tie(Rows[b].K, b); });
    if (Order == 2)
      std::sort(v.begin(), v.end(),
                [&](int a, int b) { return std::tie(Rows[a].S, Rows[a].K, a) < std::tie(Rows[b].S, Rows[b].K, b); });
    return v;
  }

  // Returns the 0-based position in the visible order, or -1 when the row is not visible.
  int PosOf(int id) const {
    const auto v = Visible();
    auto it = std::find(v.begin(), v.end(), id);
    return it == v.end() ? -1 : static_cast<int>(it - v.begin());
  }

  // Stay on the cursor row when visible, else the first row.
  void Resync() {
    // Copies the cursor row when it is still visible; otherwise it takes the first visible row, or
    // -1 when nothing is visible.
    const auto v = Visible();
    if (v.empty())
      Cursor = -1;
    else if (PosOf(Cursor) < 0)
      Cursor = v[0];
  }
};

const char* const kFilters[] = {"", "b = true", "k >= 50"};
const char* const kOrders[] = {"", "k", "s;k"};

// The parameter is the random seed, so each seed runs its own sequence of changes.
class RecordTableModelTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(RecordTableModelTest, RandomChangesMatchTheModel) {
  std::mt19937 rnd(GetParam());
  TRecordTable t("DataSetModel");
  t.FieldDefs().Add("id", ftInteger);
  t.FieldDefs().Add("k", ftInteger);
  t.FieldDefs().Add("s", ftString, 8);
  t.FieldDefs().Add("b", ftBoolean);
  t.CreateDataSet();
  TModel m;

  auto randomRow = [&](TModelRow& r) {
    r.K = static_cast<int>(rnd() % 100);
    r.S = std::string(1, static_cast<char>('a' + rnd() % 5)) + std::to_string(rnd() % 3);
    r.B = rnd() % 2 == 0;
  };
  auto write = [&](const TModelRow& r) {
    t.FieldByName("k").SetAsInteger(r.K);
    t.FieldByName("s").SetAsString(r.S);
    t.FieldByName("b").SetAsBoolean(r.B);
  };

  // After every step, the row count, the current row's id and RecNo are checked against the model.
  for (int step = 0; step < 1500; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    const unsigned op = rnd() % 100;
    // With no current row this branch always runs, because edits, deletes and moves need one.
    if (op < 30 || m.Cursor < 0) {  // append or insert; now and then many rows at once
      // Only single-row appends or inserts are possible when op % 4 == 0; for op 1, 11 and 21 the
      // step appends 17 to 40 rows.
      const bool insert = op % 4 == 0 && m.Cursor >= 0;
      const int count = !insert && op % 10 == 1 ? 17 + static_cast<int>(rnd() % 24) : 1;
      for (int n = 0; n < count; ++n) {
        TModelRow r;
        r.Id = static_cast<int>(m.Rows.size());
        randomRow(r);
        if (insert)
          t.Insert();
        else
          t.Append();
        t.FieldByName("id").SetAsInteger(r.Id);
        write(r);
        t.Post();
        m.Rows.push_back(r);
        if (insert) {
          // The model puts an inserted row before the cursor row in natural order.
          m.Natural.insert(std::find(m.Natural.begin(), m.Natural.end(), m.Cursor), r.Id);
        } else {
          m.Natural.push_back(r.Id);
        }
        // A posted row that passes the filter becomes current; a hidden one leaves the cursor as
        // Resync decides.
        if (m.Passes(r))
          m.Cursor = r.Id;
        else
          m.Resync();
      }
    } else if (op < 45) {  // edit the current row
      // The position is taken before the edit, because the edit can move the row in the index
      // order or drop it from the view.
      const int pos = m.PosOf(m.Cursor);
      TModelRow& r = m.Rows[m.Cursor];
      randomRow(r);
      t.Edit();
      write(r);
      t.Post();
      if (!m.Passes(r)) {
        // Left the view: the row at the same position becomes current.
        const auto v = m.Visible();
        m.Cursor = v.empty() ? -1 : v[std::min<std::size_t>(pos, v.size() - 1)];
      }
    } else if (op < 55) {  // delete the current row
      const int pos = m.PosOf(m.Cursor);
      t.Delete();
      m.Rows[m.Cursor].Alive = false;
      const auto v = m.Visible();
      // After a delete, the row at the same position becomes current, or the new last row when the
      // deleted one was last.
      m.Cursor = v.empty() ? -1 : v[std::min<std::size_t>(pos, v.size() - 1)];
    } else if (op < 62) {
      m.Filter = static_cast<int>(rnd() % 3);
      t.SetFilter(kFilters[m.Filter]);
      t.SetFiltered(m.Filter != 0);
      m.Resync();
    } else if (op < 69) {
      m.Order = static_cast<int>(rnd() % 3);
      t.SetIndexFieldNames(kOrders[m.Order]);
      m.Resync();
    } else if (op < 80) {
      // At the last row Next stays put, so the model moves only when a following row exists.
      t.Next();
      const auto v = m.Visible();
      const int pos = m.PosOf(m.Cursor);
      if (pos + 1 < static_cast<int>(v.size())) m.Cursor = v[pos + 1];
    } else if (op < 88) {
      t.Prior();
      const int pos = m.PosOf(m.Cursor);
      if (pos > 0) m.Cursor = m.Visible()[pos - 1];
    } else if (op < 92) {
      const int n = static_cast<int>(rnd() % 20) + 1;
      // n can exceed the visible count; the table then ignores the call, and so does the model.
      t.SetRecNo(n);
      const auto v = m.Visible();
      if (n <= static_cast<int>(v.size())) m.Cursor = v[n - 1];
    } else if (op < 97 && m.Order == 1) {  // key lookup
      const int key = static_cast<int>(rnd() % 100);
      // A miss leaves the cursor where it was.
      const bool found = t.FindKey({std::int64_t{key}});
      int expect = -1;
      for (int id : m.Visible())
        if (m.Rows[id].K == key) {
          expect = id;
          break;
        }
      ASSERT_EQ(found, expect >= 0);
      if (found) m.Cursor = expect;
    } else {
      t.First();
      const auto v = m.Visible();
      m.Cursor = v.empty() ? -1 : v[0];
    }

    const auto v = m.Visible();
    ASSERT_EQ(t.RecordCount(), static_cast<int>(v.size()));
    if (m.Cursor < 0) {
      // RecNo is 0 when there is no current row, and 1-based otherwise.
      ASSERT_EQ(t.RecNo(), 0);
    } else {
      ASSERT_EQ(t.FieldByName("id").AsInteger(), m.Cursor);
      ASSERT_EQ(t.RecNo(), m.PosOf(m.Cursor) + 1);
    }
    // Every 97th step walks the whole view in order, then restores the cursor by RecNo.
    if (step % 97 == 0) {  // full walk, then back to where we were
      const int recNo = t.RecNo();
      std::vector<int> seen;
      for (t.First(); !t.Eof(); t.Next()) seen.push_back(t.FieldByName("id").AsInteger());
      ASSERT_EQ(seen, v);
      if (recNo > 0) t.SetRecNo(recNo);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RecordTableModelTest, ::testing::Values(1u, 2u, 3u, 42u));

}  // namespace
