// Batched record writes against single-row writes on a real database: the same statements of
// the record writers give the same rows, whichever way they travel.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "db/TestServer.h"
#include "db/ActiveRecord.h"
#include "db/DataBase.h"

namespace vintrel {
namespace {

using TRows = std::vector<std::vector<std::string>>;

class DataBaseBatchTest : public test::TConnectedDbTest {
 protected:
  void SetUp() override {
    test::TConnectedDbTest::SetUp();
    if (HasFatalFailure()) return;
    for (const char* table : {"single_rows", "batch_rows"})
      ASSERT_TRUE(FDb.ExecSql(std::string("CREATE TABLE ") + table +
                              " (`id` int(11) unsigned NOT NULL auto_increment, `name` varchar(5), "
                              "`size` int(11), `flag` char(1), `ratio` float(11,2), `note` longtext, "
                              "PRIMARY KEY (`id`))"))
          << FDb.LastError();
  }

  /// One writer's life: appends with differing fields, edits of held and written rows, an
  /// edit of a row that does not exist, a read in between, explicit ids, odd values.
  void WriteSequence(const std::string& table) {
    TActiveRecord r(table);
    r.SetPostHandler([this](TActiveRecord& posted) { FDb.Save(posted); });
    auto append = [&](const std::function<void()>& set) {
      r.Append();
      set();
      r.Post();
    };
    auto edit = [&](std::int64_t id, const std::function<void()>& set) {
      r.Edit();
      r.FieldByName("id").SetAsInteger(id);
      set();
      r.Post();
    };
    append([&] {
      r.FieldByName("name").SetAsString("a");
      r.FieldByName("size").SetAsInteger(1);
    });
    append([&] { r.FieldByName("name").SetAsString("b"); });
    edit(1, [&] { r.FieldByName("size").SetAsInteger(10); });
    if (FDb.Batching() && !FSmallBatches) {
      EXPECT_EQ(FDb.PendingCount(), 2u) << "the edit joined its held row";
    }
    // Whatever reads the table sees every row.
    EXPECT_EQ(FDb.QueryRows("SELECT COUNT(*) FROM " + table)[0].Values[0], "2");
    EXPECT_EQ(FDb.PendingCount(), 0u);
    edit(2, [&] { r.FieldByName("size").SetAsInteger(20); });
    edit(2, [&] { r.FieldByName("name").SetAsString("bb"); });
    edit(1, [&] { r.FieldByName("note").SetAsString("second\r\nline"); });
    edit(2, [&] { r.FieldByName("size").SetAsInteger(21); });
    append([&] {
      r.FieldByName("name").SetAsString("much");  // (cuts to a column: DataBaseTest)
      r.FieldByName("flag").SetAsBoolean(true);
      r.FieldByName("ratio").SetAsFloat(0.5);
      r.FieldByName("note").SetAsString("caf\xE9");
    });
    append([&] { r.FieldByName("ratio").SetAsFloat(std::nan("")); });
    edit(99, [&] { r.FieldByName("size").SetAsInteger(5); });  // no such row: changes nothing
    append([&] {
      r.FieldByName("id").SetAsInteger(10);
      r.FieldByName("name").SetAsString("ten");
    });
    append([&] { r.FieldByName("flag").SetAsBoolean(false); });  // id 11
    // Texts with what LOAD DATA's format uses as markup: separators, escapes, its NULL.
    append([&] {
      r.FieldByName("name").SetAsString("\\N");
      r.FieldByName("note").SetAsString(std::string("a\tb\\t\\\nc\r\0d\\", 12) + "\\N\t");
    });
    append([&] {
      r.FieldByName("name").SetAsString("");
      r.FieldByName("note").SetAsString("\t");
    });
    EXPECT_THROW(append([&] { r.FieldByName("id").SetAsInteger(3); }), EDataBaseError)
        << "an id given twice fails as a single write does";
    edit(11, [&] { r.FieldByName("name").SetAsString("last"); });
  }

  /// LOAD DATA statements the server has run on this connection.
  std::int64_t LoadStatements() {
    return std::stoll(FDb.QueryRows("SHOW SESSION STATUS LIKE 'Com_load'").at(0).Values.at(1));
  }

  bool FSmallBatches = false;  ///< batches of a few values, written in the background

  TRows Dump(const std::string& table) {
    return Query("SELECT id, name, size, flag, ratio, note FROM " + table + " ORDER BY id");
  }
};

TEST_F(DataBaseBatchTest, SameRowsAsSingleWrites) {
  WriteSequence("single_rows");
  const TDataBase::TStats single = FDb.Stats();
  const TRows rows = Dump("single_rows");
  // Multi-row statements, array binding, then appended rows loaded as data.
  const struct {
    const char* Name;
    bool Arrays, LocalInfile, Small;
  } ways[] = {{"multi-row statements", false, false, false},
              {"array binding", true, false, false},
              {"LOAD DATA", true, true, false},
              {"LOAD DATA, batches of three values written in the background", true, true, true}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.Name);
    ASSERT_TRUE(FDb.ExecSql("DELETE FROM batch_rows"));
    FDb.SetArrayBinding(way.Arrays);
    FDb.SetLocalInfile(way.LocalInfile);
    FSmallBatches = way.Small;
    FDb.SetBatchBounds(way.Small ? 3 : 300000, 16u << 20);
    const std::int64_t loadsBefore = LoadStatements();
    FDb.ResetStats();
    FDb.BeginBatch();
    WriteSequence("batch_rows");
    FDb.EndBatch();
    EXPECT_FALSE(FDb.Batching());
    EXPECT_EQ(Dump("batch_rows"), rows);
    EXPECT_EQ(FDb.Stats().RowsInserted, single.RowsInserted);
    EXPECT_EQ(FDb.Stats().RowsUpdated, single.RowsUpdated);
    EXPECT_EQ(LoadStatements() > loadsBefore, way.LocalInfile);
  }
  FDb.SetBatchBounds(300000, 16u << 20);
  EXPECT_EQ(rows.size(), 8u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"1", "a", "10", "NULL", "NULL", "second\r\nline"}));
  EXPECT_EQ(rows[1], (std::vector<std::string>{"2", "bb", "21", "NULL", "NULL", "NULL"}));
  EXPECT_EQ(rows[2], (std::vector<std::string>{"3", "much", "NULL", "1", "0.50", "caf\xC3\xA9"}));
  EXPECT_EQ(rows[6], (std::vector<std::string>{"12", "\\N", "NULL", "NULL", "NULL",
                                               std::string("a\tb\\t\\\nc\r\0d\\", 12) + "\\N\t"}));
  EXPECT_EQ(rows[7], (std::vector<std::string>{"13", "", "NULL", "NULL", "NULL", "\t"}));
}

// The connection's local-infile handler serves only the rows of the program's own LOAD DATA:
// a statement that asks for a file (or a server that asks for one) gets nothing.
TEST_F(DataBaseBatchTest, LocalInfileServesNoFile) {
  for (const std::string& name : {std::string("/etc/passwd"), std::string("vintrel-rows")}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(FDb.ExecSql("LOAD DATA LOCAL INFILE '" + name + "' INTO TABLE single_rows (note)"));
    EXPECT_NE(FDb.LastError().find("Refused"), std::string::npos) << FDb.LastError();
    EXPECT_EQ(Query("SELECT COUNT(*) FROM single_rows")[0][0], "0");
  }
  // The connection stays of use.
  EXPECT_TRUE(FDb.ExecSql("INSERT INTO single_rows (note) VALUES ('x')")) << FDb.LastError();
}

TEST_F(DataBaseBatchTest, ManyRowsTravelInFewStatementsAndALostServerIsReported) {
  FDb.BeginBatch();
  TActiveRecord r("batch_rows");
  r.SetPostHandler([this](TActiveRecord& posted) { FDb.Save(posted); });
  const int count = 50000;
  for (int i = 0; i < count; ++i) {
    r.Append();
    r.FieldByName("name").SetAsString(std::to_string(i % 1000));
    r.FieldByName("size").SetAsInteger(i);
    r.FieldByName("note").SetAsString(std::string(static_cast<std::size_t>(i % 300), 'n'));
    r.Post();
  }
  FDb.Flush();
  EXPECT_EQ(Query("SELECT COUNT(*), MIN(id), MAX(id), SUM(size) FROM batch_rows"),
            (TRows{{"50000", "1", "50000", std::to_string(std::int64_t{count} * (count - 1) / 2)}}));
  EXPECT_LT(FDb.Stats().Statements, 100);

  // Rows held when the server connection dies: the flush reports the server's message.
  r.Append();
  r.FieldByName("name").SetAsString("lost");
  r.Post();
  ASSERT_EQ(FDb.PendingCount(), 1u);
  // Asking for the connection id writes the held row first.
  const std::string id = FDb.QueryRows("SELECT CONNECTION_ID()")[0].Values[0];
  r.Append();
  r.FieldByName("name").SetAsString("gone");
  r.Post();
  ASSERT_EQ(Exec("KILL " + id), "");
  try {
    FDb.Flush();
    ADD_FAILURE() << "the flush should fail";
  } catch (const EDataBaseError& e) {
    EXPECT_FALSE(std::string(e.what()).empty());
  }
  EXPECT_EQ(FDb.PendingCount(), 0u);
  EXPECT_EQ(Query("SELECT COUNT(*) FROM batch_rows WHERE name IN ('lost', 'gone')"), (TRows{{"1"}}));
}

// Full batches written on the writer's thread while rows are still saved: edits of rows being
// written land on them, and a server lost during a background write is reported by a later
// call, which never hangs.
TEST_F(DataBaseBatchTest, BackgroundWritesKeepEditsAndReportALostServer) {
  FDb.SetBatchBounds(40, 1u << 20);
  FDb.BeginBatch();
  TActiveRecord r("batch_rows");
  r.SetPostHandler([this](TActiveRecord& posted) { FDb.Save(posted); });
  const int count = 2000;
  for (int i = 1; i <= count; ++i) {
    r.Append();
    r.FieldByName("name").SetAsString(std::to_string(i % 100));
    r.FieldByName("size").SetAsInteger(i);
    r.Post();
    if (i > 7) {  // a row saved a few rows back: held, being written or written
      r.Edit();
      r.FieldByName("id").SetAsInteger(i - 7);
      r.FieldByName("size").SetAsInteger(-(i - 7));
      r.Post();
    }
  }
  FDb.Flush();
  const std::int64_t edited = std::int64_t{count - 7} * (count - 6) / 2;
  const std::int64_t kept = std::int64_t{count} * (count + 1) / 2 - edited;
  EXPECT_EQ(Query("SELECT COUNT(*), MIN(id), MAX(id), SUM(size) FROM batch_rows"),
            (TRows{{std::to_string(count), "1", std::to_string(count), std::to_string(kept - edited)}}));

  const std::string id = FDb.QueryRows("SELECT CONNECTION_ID()")[0].Values[0];
  ASSERT_EQ(Exec("KILL " + id), "");
  bool reported = false;
  try {
    for (int i = 0; i < 200; ++i) {
      r.Append();
      r.FieldByName("name").SetAsString("gone");
      r.Post();
    }
    FDb.Flush();
  } catch (const EDataBaseError& e) {
    reported = true;
    EXPECT_FALSE(std::string(e.what()).empty());
  }
  EXPECT_TRUE(reported) << "a write to a lost server fails";
  FDb.Disconnect();
  FDb.SetBatchBounds(300000, 16u << 20);
}

// The tables of a batch are shared between the connection and a second one, which write at the
// same time: rows and edits of both tables land as single writes would leave them, and a row
// that the second connection's table refuses is reported by a later call.
TEST_F(DataBaseBatchTest, TwoConnectionsShareTheTablesOfABatch) {
  ASSERT_TRUE(
      FDb.ExecSql("CREATE TABLE tiny_rows (`id` int(11) unsigned NOT NULL auto_increment, "
                  "`name` varchar(2), `size` int(11), PRIMARY KEY (`id`))"))
      << FDb.LastError();
  FDb.SetBatchBounds(60, 1u << 20);
  FDb.BeginBatch();
  TActiveRecord big("batch_rows");
  TActiveRecord tiny("tiny_rows");
  for (TActiveRecord* r : {&big, &tiny}) r->SetPostHandler([this](TActiveRecord& posted) { FDb.Save(posted); });
  auto append = [](TActiveRecord& r, const std::string& name, int size) {
    r.Append();
    r.FieldByName("name").SetAsString(name);
    r.FieldByName("size").SetAsInteger(size);
    r.Post();
  };
  auto negate = [](TActiveRecord& r, int id) {
    r.Edit();
    r.FieldByName("id").SetAsInteger(id);
    r.FieldByName("size").SetAsInteger(-id);
    r.Post();
  };
  const int count = 1200;  // rows of batch_rows; every third one adds a row of tiny_rows
  for (int i = 1; i <= count; ++i) {
    append(big, "b", i);
    if (i > 5) negate(big, i - 5);
    if (i % 3 == 0) {
      append(tiny, "t", i / 3);
      if (i / 3 > 4) negate(tiny, i / 3 - 4);
    }
  }
  FDb.Flush();
  auto sums = [](int rows, int edited) {
    const std::int64_t all = std::int64_t{rows} * (rows + 1) / 2;
    const std::int64_t negated = std::int64_t{edited} * (edited + 1) / 2;
    return std::to_string(all - 2 * negated);
  };
  EXPECT_EQ(Query("SELECT COUNT(*), MAX(id), SUM(size) FROM batch_rows"),
            (TRows{{std::to_string(count), std::to_string(count), sums(count, count - 5)}}));
  EXPECT_EQ(Query("SELECT COUNT(*), MAX(id), SUM(size) FROM tiny_rows"),
            (TRows{{std::to_string(count / 3), std::to_string(count / 3), sums(count / 3, count / 3 - 4)}}));

  bool reported = false;
  try {
    for (int i = 0; i < 300; ++i) {
      append(big, "b", 0);
      if (i % 3 == 0) append(tiny, "too long for the column", 0);
    }
    FDb.Flush();
  } catch (const EDataBaseError& e) {
    reported = true;
    EXPECT_FALSE(std::string(e.what()).empty());
  }
  EXPECT_TRUE(reported) << "a row the server refused fails the batch";
  FDb.Disconnect();
  FDb.SetBatchBounds(300000, 16u << 20);
}

// Statements that do not depend on each other run on both connections while batching; a
// failing one is reported, and the others still take effect.
TEST_F(DataBaseBatchTest, SharedStatementsRunAndReportAFailure) {
  for (const bool batching : {false, true}) {
    SCOPED_TRACE(batching ? "batching" : "not batching");
    if (batching) FDb.BeginBatch();
    const std::string suffix = batching ? "_b" : "_s";
    EXPECT_TRUE(FDb.ExecSqlShared({"CREATE TABLE one" + suffix + " (id int)", "CREATE TABLE two" + suffix + " (id int)",
                                   "CREATE TABLE three" + suffix + " (id int)"}))
        << FDb.LastError();
    EXPECT_EQ(Query("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = DATABASE() AND "
                    "table_name IN ('one" +
                    suffix + "', 'two" + suffix + "', 'three" + suffix + "')"),
              (TRows{{"3"}}));
    EXPECT_FALSE(
        FDb.ExecSqlShared({"CREATE TABLE four" + suffix + " (id int)", "CREATE TABLE one" + suffix + " (id int)",
                           "CREATE TABLE five" + suffix + " (id int)"}));
    EXPECT_NE(FDb.LastError().find("one" + suffix), std::string::npos) << FDb.LastError();
    EXPECT_EQ(Query("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = DATABASE() AND "
                    "table_name IN ('four" +
                    suffix + "', 'five" + suffix + "')"),
              (TRows{{"2"}}));
    if (batching) FDb.EndBatch();
  }
}

// A transaction spans batched writes (in the background too) and statements: other
// connections see nothing of it before the commit, a rollback leaves no row behind (none went
// through the batch's second connection, which would have committed on its own), and a
// connection lost inside it never reconnects to run the rest outside it.
TEST_F(DataBaseBatchTest, TransactionHoldsBatchedWritesUntilItsCommit) {
  FDb.SetBatchBounds(40, 1u << 20);
  FDb.BeginBatch();
  TActiveRecord batchRows("batch_rows");
  TActiveRecord singleRows("single_rows");
  for (TActiveRecord* r : {&batchRows, &singleRows})
    r->SetPostHandler([this](TActiveRecord& posted) { FDb.Save(posted); });
  auto writeRows = [&] {
    for (int i = 1; i <= 400; ++i)
      for (TActiveRecord* r : {&batchRows, &singleRows}) {
        r->Append();
        r->FieldByName("size").SetAsInteger(i);
        r->Post();
      }
    ASSERT_TRUE(FDb.ExecSql("DELETE FROM single_rows WHERE size <= 100")) << FDb.LastError();
    FDb.Flush();
    // Seen inside the transaction, not outside it.
    EXPECT_EQ(FDb.QueryRows("SELECT COUNT(*) FROM single_rows")[0].Values[0], "300");
    EXPECT_EQ(Query("SELECT (SELECT COUNT(*) FROM batch_rows) + (SELECT COUNT(*) FROM single_rows)"), (TRows{{"0"}}));
  };

  FDb.BeginTransaction();
  writeRows();
  for (int i = 0; i < 30; ++i) {  // rows still held at the rollback are dropped
    batchRows.Append();
    batchRows.Post();
  }
  FDb.Rollback();
  EXPECT_FALSE(FDb.InTransaction());
  FDb.Flush();
  EXPECT_EQ(Query("SELECT (SELECT COUNT(*) FROM batch_rows) + (SELECT COUNT(*) FROM single_rows)"), (TRows{{"0"}}));

  FDb.BeginTransaction();
  writeRows();
  FDb.Commit();
  EXPECT_EQ(Query("SELECT (SELECT COUNT(*) FROM batch_rows), (SELECT COUNT(*) FROM single_rows)"),
            (TRows{{"400", "300"}}));

  // The connection dies inside a transaction: its work is gone and nothing runs until the
  // rollback, after which the connection is made anew.
  FDb.BeginTransaction();
  ASSERT_TRUE(FDb.ExecSql("DELETE FROM batch_rows"));
  const std::string id = FDb.QueryRows("SELECT CONNECTION_ID()")[0].Values[0];
  ASSERT_EQ(Exec("KILL " + id), "");
  EXPECT_FALSE(FDb.ExecSql("DELETE FROM single_rows"));
  EXPECT_FALSE(FDb.ExecSql("DELETE FROM single_rows"));
  EXPECT_EQ(FDb.LastError(), "The connection to the server was lost inside a transaction");
  EXPECT_THROW(FDb.Commit(), EDataBaseError);
  FDb.Rollback();
  EXPECT_EQ(Query("SELECT (SELECT COUNT(*) FROM batch_rows), (SELECT COUNT(*) FROM single_rows)"),
            (TRows{{"400", "300"}}));
  EXPECT_TRUE(FDb.ExecSql("DELETE FROM single_rows WHERE size = 101")) << FDb.LastError();
  EXPECT_EQ(Query("SELECT COUNT(*) FROM single_rows"), (TRows{{"299"}}));
  FDb.EndBatch();
  FDb.SetBatchBounds(300000, 16u << 20);
}

// A discarded batch writes none of its held rows, whether or not a background write of earlier
// rows is on its way (those land whole); afterwards every save is written at once.
TEST_F(DataBaseBatchTest, DiscardedBatchWritesNoHeldRow) {
  for (const bool background : {false, true}) {
    SCOPED_TRACE(background ? "with background writes" : "all rows held");
    ASSERT_TRUE(FDb.ExecSql("DELETE FROM batch_rows")) << FDb.LastError();
    FDb.SetBatchBounds(background ? 40 : 300000, 16u << 20);
    FDb.BeginBatch();
    TActiveRecord r("batch_rows");
    r.SetPostHandler([this](TActiveRecord& posted) { FDb.Save(posted); });
    // Past 500 rows, up to a row that stays held.
    int saved = 0;
    while (saved < 500 || FDb.PendingCount() == 0) {
      r.Append();
      r.FieldByName("size").SetAsInteger(++saved);
      r.Post();
    }
    const std::size_t held = FDb.PendingCount();
    EXPECT_GT(held, 0u);
    FDb.DiscardBatch();
    EXPECT_FALSE(FDb.Batching());
    EXPECT_EQ(FDb.PendingCount(), 0u);
    const std::int64_t written = std::stoll(FDb.QueryRows("SELECT COUNT(*) FROM batch_rows")[0].Values[0]);
    EXPECT_EQ(written, saved - static_cast<std::int64_t>(held)) << "the rows written before the discard, no others";
    r.Append();
    r.FieldByName("size").SetAsInteger(-1);
    r.Post();
    EXPECT_EQ(FDb.QueryRows("SELECT COUNT(*) FROM batch_rows WHERE size = -1")[0].Values[0], "1");
  }
  FDb.SetBatchBounds(300000, 16u << 20);
}

}  // namespace
}  // namespace vintrel
