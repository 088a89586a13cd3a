// TDataBase against a real MariaDB server: connecting, database and table lists, database
// creation with hostile names, statements, record writes with awkward texts, stored file
// texts and table loads.
#include "db/DataBase.h"
#include "util/tavik_functions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

#include "db/TestServer.h"
#include "db/ActiveRecord.h"
#include "util/RecordTable.h"
#include "util/Utf8.h"

namespace vintrel {
namespace {

using testing::Contains;
using testing::HasSubstr;
using testing::Not;
using Rows = std::vector<std::vector<std::string>>;

class DataBaseTest : public test::TConnectedDbTest {
 protected:
  void TearDown() override {
    for (const std::string& name : FDropLater) Exec("DROP DATABASE IF EXISTS " + TDataBase::QuoteIdentifier(name));
    test::TConnectedDbTest::TearDown();
  }

  // Writes one appended row of `table` with the fields set by `fill` (one writer per table,
  // cutting its texts to FTextSizes of the table).
  void Write(const std::string& table, const std::function<void(TActiveRecord&)>& fill) {
    std::unique_ptr<TActiveRecord>& record = FWriters[table];
    if (!record) {
      std::map<std::string, std::size_t, std::less<>> sizes = FTextSizes[table];
      record = std::make_unique<TActiveRecord>(table, [sizes](std::string_view column) {
        const auto size = sizes.find(column);
        return size == sizes.end() ? std::size_t{0} : size->second;
      });
      record->SetPostHandler([this](TActiveRecord& r) { FDb.Save(r); });
    }
    record->Append();
    fill(*record);
    record->Post();
  }

  std::vector<std::string> FDropLater;
  std::map<std::string, std::unique_ptr<TActiveRecord>> FWriters;
  std::map<std::string, std::map<std::string, std::size_t, std::less<>>> FTextSizes;
};

TEST(DataBaseConnectTest, FailureGivesFalseAndTheReason) {
  struct TCase {
    const char* Title;
    TDataBaseConfig Config;
    const char* Fragment;
  };
  TDataBaseConfig badSocket;
  badSocket.Socket = "/nonexistent-dir/mysqld.sock";
  badSocket.UserName = "nobody";
  TDataBaseConfig badPort;
  badPort.Host = "127.0.0.1";
  badPort.Port = 1;
  badPort.UserName = "nobody";
  TDataBaseConfig badUser = test::TTestServer::Instance().Config("");
  badUser.UserName = "no_such_user_x";
  ASSERT_EQ(test::TTestServer::Instance().EnsureRunning(), "");
  for (const TCase& c :
       {TCase{"wrong socket", badSocket, "/nonexistent-dir/mysqld.sock"},
        TCase{"nothing listens on the port", badPort, "127.0.0.1"}, TCase{"unknown user", badUser, "no_such_user_x"}}) {
    SCOPED_TRACE(c.Title);
    TDataBase db;
    db.SetConfig(c.Config);
    EXPECT_FALSE(db.Connect());
    EXPECT_FALSE(db.Connected());
    EXPECT_THAT(db.LastError(), HasSubstr(c.Fragment));
    // Every later operation fails quietly or with the same kind of message.
    EXPECT_TRUE(db.GetDatabaseNames().empty());
    EXPECT_FALSE(db.DatabaseExists("mysql"));
    EXPECT_FALSE(db.ExecSql("SELECT 1"));
    EXPECT_FALSE(db.CreateDatabase("x"));
    EXPECT_THROW(db.QueryRows("SELECT 1"), EDataBaseError);
  }
}

TEST_F(DataBaseTest, ConnectionSessionAndSettings) {
  EXPECT_TRUE(FDb.Connect());  // connected: true at once
  Rows session = {{"utf8mb4", "STRICT_ALL_TABLES,NO_ENGINE_SUBSTITUTION"}};
  std::vector<TQueryRow> rows = FDb.QueryRows("SELECT @@character_set_client, @@sql_mode");
  ASSERT_EQ(rows.size(), 1U);
  EXPECT_EQ(rows[0].Values, session[0]);
  // Same settings: the connection stays; other settings close it.
  FDb.SetConfig(test::TTestServer::Instance().Config(DatabaseName()));
  EXPECT_TRUE(FDb.Connected());
  TDataBaseConfig other = test::TTestServer::Instance().Config(DatabaseName());
  other.Password = "x";
  FDb.SetConfig(other);
  EXPECT_FALSE(FDb.Connected());
}

TEST_F(DataBaseTest, DatabaseListsAndSelection) {
  std::vector<std::string> names = FDb.GetDatabaseNames();
  EXPECT_THAT(names, Contains(DatabaseName()));
  EXPECT_TRUE(FDb.DatabaseExists(DatabaseName()));
  const std::string upper = tavik_upper(DatabaseName());
  EXPECT_TRUE(FDb.DatabaseExists(upper));
  EXPECT_FALSE(FDb.DatabaseExists(DatabaseName() + "_missing"));

  // An unknown database never becomes the settings' database.
  FDb.SetDatabaseName(DatabaseName() + "_missing");
  EXPECT_EQ(FDb.Config().DataBaseName, DatabaseName());

  ASSERT_EQ(Exec("CREATE TABLE t1 (id int)"), "");
  ASSERT_EQ(Exec("CREATE TABLE t2 (id int)"), "");
  std::vector<std::string> tables = FDb.GetTableNames();
  std::sort(tables.begin(), tables.end());
  EXPECT_EQ(tables, (std::vector<std::string>{"t1", "t2"}));

  // Switching to another existing database moves the following work there.
  std::string second = DatabaseName() + "_2";
  FDropLater.push_back(second);
  ASSERT_TRUE(FDb.CreateDatabase(second)) << FDb.LastError();
  FDb.SetDatabaseName(second);
  EXPECT_EQ(FDb.Config().DataBaseName, second);
  EXPECT_TRUE(FDb.GetTableNames().empty());
  EXPECT_TRUE(FDb.ExecSql("CREATE TABLE t3 (id int)"));
  EXPECT_EQ(FDb.GetTableNames(), std::vector<std::string>{"t3"});
  EXPECT_EQ(Query("SHOW TABLES").size(), 2U);  // the first database is unchanged
}

TEST_F(DataBaseTest, CreateDatabaseWithAnExistingNameRunsNothing) {
  // CREATE DATABASE on an existing name would fail; success means nothing was run.
  EXPECT_TRUE(FDb.CreateDatabase(DatabaseName())) << FDb.LastError();
  EXPECT_EQ(FDb.LastError(), "");
}

TEST_F(DataBaseTest, DatabaseNamesWithOddCharactersAreIdentifiers) {
  // A database that an injected statement would drop.
  std::string victim = "vnt_victim_" + DatabaseName().substr(DatabaseName().size() - 12);
  FDropLater.push_back(victim);
  ASSERT_TRUE(FDb.CreateDatabase(victim));
  const std::vector<std::string> odd = {
      DatabaseName() + "-dash",        DatabaseName() + "`tick",        DatabaseName() + "'quote\"dq",
      "v` ; DROP DATABASE `" + victim, "vnt-0123456789-My Project (1)",
  };
  for (const std::string& name : odd) {
    SCOPED_TRACE(name);
    FDropLater.push_back(name);
    ASSERT_TRUE(FDb.CreateDatabase(name)) << FDb.LastError();
    EXPECT_TRUE(FDb.DatabaseExists(name));
    EXPECT_TRUE(FDb.CreateDatabase(name));  // a second time: nothing happens
    FDb.SetDatabaseName(name);
    ASSERT_EQ(FDb.Config().DataBaseName, name);
    EXPECT_TRUE(FDb.ExecSql("CREATE TABLE summary (id int)")) << FDb.LastError();
    EXPECT_EQ(FDb.GetTableNames(), std::vector<std::string>{"summary"});
    EXPECT_EQ(Query("SELECT DEFAULT_CHARACTER_SET_NAME FROM information_schema.SCHEMATA "
                    "WHERE SCHEMA_NAME = '" +
                    [&] {
                      std::string s;
                      for (char c : name) s += c == '\'' ? std::string("''") : std::string(1, c);
                      return s;
                    }() +
                    "'"),
              Rows{{"utf8mb4"}});
  }
  EXPECT_TRUE(FDb.DatabaseExists(victim));
}

TEST_F(DataBaseTest, ExecSqlSwallowsErrorsAndKeepsTheMessage) {
  EXPECT_FALSE(FDb.ExecSql("DROP TABLE no_such_table"));
  EXPECT_THAT(FDb.LastError(), HasSubstr("no_such_table"));
  EXPECT_FALSE(FDb.ExecSql("THIS IS NOT SQL"));
  // The connection goes on working, also after a statement that returns rows.
  EXPECT_TRUE(FDb.ExecSql("SELECT 1, 2"));
  EXPECT_TRUE(FDb.ExecSql("CREATE TABLE t (id int)"));
  EXPECT_EQ(FDb.QueryRows("SELECT COUNT(*) FROM t")[0].Values[0], "0");
}

TEST_F(DataBaseTest, TextsTravelAsParametersAndComeBackAsValidUtf8) {
  ASSERT_TRUE(
      FDb.ExecSql("CREATE TABLE string (`id` int(11) unsigned NOT NULL auto_increment, "
                  "`name` varchar(255), `value` longtext, PRIMARY KEY (`id`))"));
  const std::vector<std::string> texts = {
      "plain",
      "it's a \"quote\" and a back\\slash\\",
      std::string("nul\0inside", 10),
      "Robert'); DROP TABLE string; --",
      ":name ? :value",
      "caf\xe9 \xff\xfe",  // bytes that are no UTF-8
      "stra\xc3\x9f"
      "e \xf0\x9f\x98\x80",  // UTF-8 with a 4-byte character
      "",
  };
  for (const std::string& text : texts)
    Write("string", [&](TActiveRecord& r) {
      r.FieldByName("name").SetAsString(text.substr(0, 50));
      r.FieldByName("value").SetAsString(text);
    });
  std::vector<TQueryRow> rows = FDb.QueryRows("SELECT name, value FROM string ORDER BY id");
  ASSERT_EQ(rows.size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].Values[1], ToValidUtf8(texts[i]));
    EXPECT_FALSE(rows[i].IsNull[1]);
    EXPECT_TRUE(IsValidUtf8(rows[i].Values[0]));
  }
  EXPECT_EQ(rows[5].Values[1], "caf\xc3\xa9 \xc3\xbf\xc3\xbe");
}

TEST_F(DataBaseTest, ValuesOfEveryTypeAndOverlongTextsCutToTheColumn) {
  // `name` holds 20 characters, and the writer knows it: it cuts longer texts itself (the
  // session is strict) at a character boundary.
  FTextSizes["summary"] = {{"name", 20}};
  ASSERT_TRUE(
      FDb.ExecSql("CREATE TABLE summary (`id` int(11) unsigned NOT NULL auto_increment, "
                  "`name` varchar(20), `flag` char(1), `n` int(11), `f` float(11,2), "
                  "PRIMARY KEY (`id`))"));
  Write("summary", [](TActiveRecord& r) {
    r.FieldByName("name").SetAsString("abcdefghijklmnopqrstuvwxyz");
    r.FieldByName("flag").SetAsBoolean(true);
    r.FieldByName("n").SetAsInteger(-5);
    r.FieldByName("f").SetAsFloat(0.5);
  });
  Write("summary", [](TActiveRecord& r) {
    r.FieldByName("name").SetAsString(std::string(25, '\xe9'));  // 25 characters
    r.FieldByName("flag").SetAsBoolean(false);
    r.FieldByName("f").SetAsFloat(2.345);
  });
  std::string eAcute20;
  for (int i = 0; i < 20; ++i) eAcute20 += "\xc3\xa9";
  EXPECT_EQ(Query("SELECT id, name, flag, n, f FROM summary ORDER BY id"),
            (Rows{{"1", "abcdefghijklmnopqrst", "1", "-5", "0.50"}, {"2", eAcute20, "0", "NULL", "2.35"}}));
  // Numbers beyond their columns (metrics of hostile files) are brought to the column's limit.
  Write("summary", [](TActiveRecord& r) {
    r.FieldByName("n").SetAsInteger(std::int64_t{1} << 40);
    r.FieldByName("f").SetAsFloat(-1e15);
  });
  EXPECT_EQ(Query("SELECT n, f < -999999000 FROM summary WHERE id = 3"), (Rows{{"2147483647", "1"}}));
  // Anything the writers do not cut fails its statement instead of being cut by the server.
  EXPECT_FALSE(FDb.ExecSqlWithValues("INSERT INTO summary SET name = ?", {TDataBase::TextParam(std::string(21, 'x'))}));
  EXPECT_THAT(FDb.LastError(), HasSubstr("Data too long"));
}

TEST_F(DataBaseTest, FileContentIsStoredEncipheredAndReadBack) {
  ASSERT_TRUE(
      FDb.ExecSql("CREATE TABLE file_content (`id` int(11) unsigned NOT NULL "
                  "auto_increment, `file_id` int(11), `content` longtext, "
                  "PRIMARY KEY (`id`))"));
  const std::string text = "<?php\r\n// secret \xe9 text\r\necho 'x';\r\n";
  std::string big(300000, 'a');
  for (std::size_t i = 0; i < big.size(); i += 7) big[i] = static_cast<char>(i % 256);
  Write("file_content", [&](TActiveRecord& r) {
    r.FieldByName("file_id").SetAsInteger(4);
    r.FieldByName("content").SetAsString(text);
  });
  Write("file_content", [&](TActiveRecord& r) {
    r.FieldByName("file_id").SetAsInteger(5);
    r.FieldByName("content").SetAsString(big);
  });
  Rows stored = Query("SELECT content FROM file_content WHERE file_id = 4");
  ASSERT_EQ(stored.size(), 1U);
  EXPECT_THAT(stored[0][0], Not(HasSubstr("secret")));
  EXPECT_THAT(stored[0][0], Not(HasSubstr("php")));
  EXPECT_EQ(FDb.GetFileContent(4), text);
  EXPECT_EQ(FDb.GetFileContent(5), big);
  EXPECT_EQ(FDb.GetFileContent(6), "");
  // Read under another key, the text is not the stored one.
  TTavikEncryptionSettings other;
  other.ContentKey = static_cast<uint16_t>(other.ContentKey + 1);
  FDb.SetEncryptionSettings(other);
  EXPECT_NE(FDb.GetFileContent(4), text);
}

TEST_F(DataBaseTest, LoadTableWithAndWithoutCondition) {
  ASSERT_TRUE(
      FDb.ExecSql("CREATE TABLE class (`id` int(11) unsigned NOT NULL auto_increment, "
                  "`name` varchar(255), `is_final` char(1), `line_count` int(11), "
                  "`structure_logic_factor` float(11,2), `extra` int(11), PRIMARY KEY (`id`))"));
  for (int i = 1; i <= 4; ++i)
    Write("class", [&](TActiveRecord& r) {
      r.FieldByName("name").SetAsString("C" + std::to_string(i) + "\xe9");
      r.FieldByName("is_final").SetAsBoolean(i % 2 == 0);
      if (i != 3) r.FieldByName("line_count").SetAsInteger(i * 10);
      r.FieldByName("structure_logic_factor").SetAsFloat(i / 4.0);
      r.FieldByName("extra").SetAsInteger(1);
    });
  TRecordTable table("DataSetClass");
  table.FieldDefs().Add("id", ftAutoInc);
  table.FieldDefs().Add("name", ftString, 255);
  table.FieldDefs().Add("is_final", ftBoolean);
  table.FieldDefs().Add("line_count", ftInteger);
  table.FieldDefs().Add("structure_logic_factor", ftFloat);
  int changes = 0;
  table.OnDataChange = [&changes](TRecordTable&, TDataChangeKind) { ++changes; };

  // Loaded twice: the second load replaces the rows of the first.
  for (int round = 0; round < 2; ++round) {
    EXPECT_TRUE(FDb.LoadTable(table, "class", "", "*"));
    ASSERT_EQ(table.RecordCount(), 4);
  }
  EXPECT_EQ(table.RecNo(), 1);
  EXPECT_EQ(table.FieldByName("name").AsString(), "C1\xc3\xa9");
  table.Last();
  EXPECT_TRUE(table.FieldByName("is_final").AsBoolean());
  EXPECT_EQ(table.FieldByName("line_count").AsInteger(), 40);
  EXPECT_DOUBLE_EQ(table.FieldByName("structure_logic_factor").AsFloat(), 1.0);
  table.SetRecNo(3);
  EXPECT_TRUE(table.FieldByName("line_count").IsNull());
  EXPECT_FALSE(table.FieldByName("is_final").AsBoolean());
  EXPECT_LE(changes, 4);  // display updates only at the end of each load, not per row

  // A condition gives only the matching rows and does not count as a full load.
  EXPECT_FALSE(FDb.LoadTable(table, "class", "is_final = '1' and line_count > 20", "id, name"));
  ASSERT_EQ(table.RecordCount(), 1);
  EXPECT_EQ(table.FieldByName("id").AsInteger(), 4);
  EXPECT_TRUE(table.FieldByName("line_count").IsNull());  // not in the field list

  // A failing load raises with the server's message.
  try {
    FDb.LoadTable(table, "no_such_table", "", "*");
    ADD_FAILURE() << "no error";
  } catch (const EDataBaseError& e) {
    EXPECT_THAT(e.what(), HasSubstr("no_such_table"));
  }
  EXPECT_THROW(FDb.LoadTable(table, "class", "no_such_column = 1", "*"), EDataBaseError);
  // An error that arrives while rows are already streaming in.
  EXPECT_THROW(FDb.LoadTable(table, "class", "(CASE WHEN id = 3 THEN (SELECT 1 UNION SELECT 2) ELSE 0 END) = 0", "*"),
               EDataBaseError);
  // The connection is still usable afterwards.
  EXPECT_TRUE(FDb.LoadTable(table, "class", "", "*"));
  EXPECT_EQ(table.RecordCount(), 4);
}

TEST_F(DataBaseTest, LostConnectionIsReportedAndTheNextCallConnectsAgain) {
  ASSERT_TRUE(
      FDb.ExecSql("CREATE TABLE dir (`id` int(11) unsigned NOT NULL auto_increment, "
                  "`name` varchar(255), PRIMARY KEY (`id`))"));
  Write("dir", [](TActiveRecord& r) { r.FieldByName("name").SetAsString("/"); });
  std::string connectionId = FDb.QueryRows("SELECT CONNECTION_ID()")[0].Values[0];
  ASSERT_EQ(Exec("KILL " + connectionId), "");
  EXPECT_THROW(Write("dir", [](TActiveRecord& r) { r.FieldByName("name").SetAsString("/a"); }), EDataBaseError);
  // The dead connection was dropped; the next write connects afresh, in the same database.
  Write("dir", [](TActiveRecord& r) { r.FieldByName("name").SetAsString("/b"); });
  EXPECT_EQ(Query("SELECT name FROM dir ORDER BY id"), (Rows{{"/"}, {"/b"}}));
}

// Single-row writes, with a commit per row (as the import writes) and inside one transaction:
// each row is one run of the one prepared insert, and the open transaction holds its rows back
// from other connections until the commit.
TEST_F(DataBaseTest, SingleRowWritesRunOneStatementPerRow) {
  ASSERT_TRUE(
      FDb.ExecSql("CREATE TABLE var (`id` int(11) unsigned NOT NULL auto_increment, "
                  "`name` varchar(255), `file_id` int(11), `line_nr` int(11), "
                  "`is_vendor` char(1), PRIMARY KEY (`id`))"));
  TActiveRecord record("var");
  record.SetPostHandler([this](TActiveRecord& r) { FDb.Save(r); });
  const int count = 300;
  for (bool oneTransaction : {false, true}) {
    SCOPED_TRACE(oneTransaction ? "one transaction" : "commit per row");
    if (oneTransaction) {
      ASSERT_TRUE(FDb.ExecSql("START TRANSACTION"));
    }
    FDb.ResetStats();
    for (int i = 0; i < count; ++i) {
      record.Append();
      record.FieldByName("name").SetAsString("$variable" + std::to_string(i));
      record.FieldByName("file_id").SetAsInteger(i / 100);
      record.FieldByName("line_nr").SetAsInteger(i % 1000);
      record.FieldByName("is_vendor").SetAsBoolean(false);
      record.Post();
    }
    EXPECT_EQ(FDb.Stats().RowsInserted, count);
    EXPECT_EQ(FDb.Stats().Statements, count);
    EXPECT_EQ(Query("SELECT COUNT(*) FROM var"), Rows{{std::to_string(count)}});
    if (oneTransaction) {
      ASSERT_TRUE(FDb.ExecSql("COMMIT"));
    }
  }
  EXPECT_EQ(FDb.PreparedStatementCount(), 1U);
  EXPECT_EQ(Query("SELECT COUNT(*) FROM var"), Rows{{std::to_string(2 * count)}});
  EXPECT_EQ(Query("SELECT name, file_id, line_nr FROM var WHERE id IN (1, 600) ORDER BY id"),
            (Rows{{"$variable0", "0", "0"}, {"$variable299", "2", "299"}}));
}

}  // namespace
}  // namespace vintrel
