// Record writers: ids, states, statement text of a record, and rows written through the
// repository into a real database.
#include "db/ActiveRecord.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <functional>
#include <locale>

#include "ProjectSnapshotFixture.h"
#include "snapshot/ActiveRecordRepository.h"
#include "db/DataBase.h"
#include "util/TavikEncryption.h"
#include "util/Utf8.h"

namespace vintrel {
namespace {

using testing::HasSubstr;
using testing::Not;

// Posts through a handler that only keeps the statement the database would run.
struct TStatementCatcher {
  TDataBase DataBase;
  std::vector<TRecordStatement> Statements;
  // Replaces the record's post handler, so each Post adds one built statement to Statements
  // instead of writing to a database.
  void Attach(TActiveRecord& record) {
    record.SetPostHandler([this](TActiveRecord& r) { Statements.push_back(DataBase.BuildRecordStatement(r)); });
  }
};

TEST(ActiveRecordTest, IdsStatesAndFieldOrder) {
  TActiveRecord record("dir");
  TStatementCatcher catcher;
  catcher.Attach(record);
  // A fresh writer is in state none and already has `id` as field 0, before any other field is
  // asked for.
  EXPECT_EQ(record.State(), fsNone);
  EXPECT_EQ(record.Fields(0).FieldName(), "id");

  // Each Append and Post takes the next id from the writer's counter (1, 2, 3), and CurrId follows
  // it.
  for (int expected = 1; expected <= 3; ++expected) {
    record.Append();
    EXPECT_EQ(record.State(), fsAppend);
    record.FieldByName("name").SetAsString("d" + std::to_string(expected));
    record.Post();
    EXPECT_EQ(record.State(), fsNone);
    EXPECT_EQ(record.FieldByName("id").AsInteger(), expected);
    EXPECT_EQ(record.CurrId(), expected);
  }

  // An id given by the caller raises the counter to it; the next append continues from there.
  record.Append();
  record.FieldByName("id").SetAsInteger(10);
  record.Post();
  // Appended without an id after 10 was given, so the counter continues at 11.
  record.Append();
  record.Post();
  EXPECT_EQ(record.FieldByName("id").AsInteger(), 11);
  // A smaller id given by the caller leaves the counter alone.
  record.Append();
  record.FieldByName("id").SetAsInteger(2);
  record.Post();
  // The row itself gets id 2, but the counter stays at 11 because 2 is below it.
  EXPECT_EQ(record.CurrId(), 11);

  // Fields stay in the order they were first asked for, and a name is matched exactly.
  record.FieldByName("size");
  record.FieldByName("Name");
  // "Name" differs from "name" only in case, so it becomes a new field. That gives id, name, size
  // and Name.
  ASSERT_EQ(record.FieldCount(), 4);
  EXPECT_EQ(record.Fields(1).FieldName(), "name");
  EXPECT_EQ(record.Fields(2).FieldName(), "size");
  EXPECT_EQ(record.Fields(3).FieldName(), "Name");
}

TEST(ActiveRecordTest, EditWritesOnlyFieldsSetAfterwardsAndKeepsValuesReadable) {
  TActiveRecord record("file");
  TStatementCatcher catcher;
  catcher.Attach(record);
  record.Append();
  record.FieldByName("name").SetAsString("a.php");
  record.Post();
  // Edit clears the has-value flag of every field except id. The update then lists only id and the
  // fields set after Edit, while the old values can still be read.
  record.Edit();
  EXPECT_FALSE(record.FieldByName("name").HasValue());
  EXPECT_EQ(record.FieldByName("name").AsString(), "a.php");  // value readable after the flag
  EXPECT_TRUE(record.FieldByName("id").HasValue());
  record.FieldByName("size").SetAsInteger(42);
  record.Post();
  ASSERT_EQ(catcher.Statements.size(), 2U);
  // In the insert, id is written inline and the string goes through the named parameter :name. The
  // lines end with CRLF, and the statement ends with an empty line.
  EXPECT_EQ(catcher.Statements[0].Sql, "INSERT INTO file SET `id` = 1,\r\n`name` = :name\r\n\r\n");
  // The WHERE clause takes its id from the id field, and the integer 42 is written inline.
  EXPECT_EQ(catcher.Statements[1].Sql, "UPDATE file SET `id` = 1,\r\n`size` = 42\r\nWHERE id = 1\r\n\r\n");
}

// Sets the comma as decimal separator for C and C++ number formatting while it lives.
class TCommaLocale {
 public:
  // Saves both the C LC_NUMERIC setting and the C++ global locale. If none of the listed locale
  // names is installed, C formatting keeps its current setting, but the C++ global locale always
  // gets the comma.
  TCommaLocale() : FOldGlobal(std::locale()) {
    FOldC = std::setlocale(LC_NUMERIC, nullptr);
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "nl_NL.UTF-8", "fr_FR.UTF-8"})
      if (std::setlocale(LC_NUMERIC, name)) break;
    struct TComma : std::numpunct<char> {
      char do_decimal_point() const override { return ','; }
    };
    // The new locale takes ownership of the TComma facet, so no delete is needed.
    std::locale::global(std::locale(std::locale(), new TComma));
  }
  // Restores both settings saved in the constructor.
  ~TCommaLocale() {
    std::setlocale(LC_NUMERIC, FOldC.c_str());
    std::locale::global(FOldGlobal);
  }

 private:
  // Copied into a string because the pointer setlocale returns can be overwritten by later
  // setlocale calls.
  std::string FOldC;
  std::locale FOldGlobal;
};

TEST(ActiveRecordTest, RecordStatementText) {
  struct TCase {
    const char* Title;
    std::function<void(TActiveRecord&)> Fill;  // state and fields; the record is "file"
    std::string Sql;
    std::vector<std::string> Params;
  };
  const std::vector<TCase> cases = {
      {"edit with id 7 and name: three lines and two line breaks",
       [](TActiveRecord& r) {
         r.Edit();
         // The id is set after Edit, so it has a value and the UPDATE can build its WHERE clause
         // from it.
         r.FieldByName("id").SetAsInteger(7);
         r.FieldByName("name").SetAsString("x");
       },
       "UPDATE file SET `id` = 7,\r\n`name` = :name\r\nWHERE id = 7\r\n\r\n",
       {"x"}},
      {"every kind of value in field order",
       [](TActiveRecord& r) {
         r.Append();
         r.FieldByName("id").SetAsInteger(3);
         // Strings are sent as named parameters, so quotes and apostrophes are never escaped in
         // the SQL. Params follow the field order.
         r.FieldByName("name").SetAsString("it's \"q\"");
         // Booleans are written as quoted "1" and "0", while integers and floats are written
         // inline.
         r.FieldByName("is_vendor").SetAsBoolean(true);
         r.FieldByName("has_error").SetAsBoolean(false);
         r.FieldByName("line_count").SetAsInteger(-12);
         r.FieldByName("structure_logic_factor").SetAsFloat(0.5);
         // An empty string still counts as set and still becomes a parameter.
         r.FieldByName("md5").SetAsString("");
       },
       "INSERT INTO file SET `id` = 3,\r\n`name` = :name,\r\n`is_vendor` = \"1\",\r\n"
       "`has_error` = \"0\",\r\n`line_count` = -12,\r\n`structure_logic_factor` = 0.5,\r\n"
       "`md5` = :md5\r\n\r\n",
       {"it's \"q\"", ""}},
      {"the last setter decides the type",
       [](TActiveRecord& r) {
         r.Append();
         r.FieldByName("size").SetAsString("9");
         // The integer setter comes last, so 9 is written inline and no parameter is added. The
         // record was never posted, so id is still 0 and is still written.
         r.FieldByName("size").SetAsInteger(9);
       },
       "INSERT INTO file SET `id` = 0,\r\n`size` = 9\r\n\r\n",
       {}},
      {"large and tiny floats in plain decimal notation",
       [](TActiveRecord& r) {
         r.Append();
         // 1e20 must appear in full digits, not in exponent form.
         r.FieldByName("a").SetAsFloat(1e20);
         r.FieldByName("b").SetAsFloat(-0.0001);
       },
       "INSERT INTO file SET `id` = 0,\r\n`a` = 100000000000000000000,\r\n`b` = -0.0001\r\n\r\n",
       {}},
      {"a float that is no number is sent as NULL, never as text the server cannot read",
       [](TActiveRecord& r) {
         r.Append();
         r.FieldByName("f").SetAsFloat(std::nan(""));
       },
       "INSERT INTO file SET `id` = 0,\r\n`f` = NULL\r\n\r\n",
       {}},
      {"a field flagged without a value of a known type",
       [](TActiveRecord& r) {
         r.Append();
         // The flag is set without any typed value. The statement then carries the fallback text "
         // not found!" after the equals sign.
         r.FieldByName("odd").SetHasValue(true);
       },
       "INSERT INTO file SET `id` = 0,\r\n`odd` =  not found!\r\n\r\n",
       {}},
  };
  // The comma locale stays active for every case. The dots expected in 0.5 and -0.0001 show that
  // statement text does not follow the process locale.
  TCommaLocale comma;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    TActiveRecord record("file");
    c.Fill(record);
    TDataBase db;
    TRecordStatement st = db.BuildRecordStatement(record);
    EXPECT_EQ(st.Sql, c.Sql);
    EXPECT_EQ(st.Params, c.Params);
  }
}

TEST(ActiveRecordTest, RecordStatementErrors) {
  TDataBase db;
  TActiveRecord record("file");
  try {
    db.BuildRecordStatement(record);
    ADD_FAILURE() << "no error in state none";
  } catch (const EDataBaseError& e) {
    EXPECT_STREQ(e.what(), "ActiveRecord \"file\" in fsNone mode");
  }
  record.Edit();  // a fresh writer: `id` has no value
  try {
    db.BuildRecordStatement(record);
    ADD_FAILURE() << "no error in edit state without id";
  } catch (const EDataBaseError& e) {
    EXPECT_STREQ(e.what(), "ActiveRecord \"file\" in fsEdit mode has no ID value");
  }
  // Posting in state none reaches the handler, whose write fails; the state stays none.
  TActiveRecord other("dir");
  // Post in state none still calls the handler. Save throws, the exception passes out of Post, and
  // the state stays none.
  other.SetPostHandler([&db](TActiveRecord& r) { db.Save(r); });
  EXPECT_THROW(other.Post(), EDataBaseError);
  EXPECT_EQ(other.State(), fsNone);
}

// Content of file_content is enciphered and Base64 encoded, then written inline as a quoted
// literal, not as a parameter. The plain text never appears in the SQL.
TEST(ActiveRecordTest, FileContentIsEncipheredInTheStatement) {
  TDataBase db;
  TActiveRecord record("file_content");
  record.Append();
  record.FieldByName("file_id").SetAsInteger(1);
  record.FieldByName("content").SetAsString("<?php echo 'secret';\r\n");
  TRecordStatement st = db.BuildRecordStatement(record);
  // The expected text is built with the same key and settings, so the test relies on Encrypt
  // giving the same output for the same input.
  std::string stored = TDataBase::Base64Encode(TavikEncryption::Encrypt(
      "<?php echo 'secret';\r\n", db.EncryptionSettings().ContentKey, db.EncryptionSettings()));
  EXPECT_EQ(st.Sql,
            "INSERT INTO file_content SET `id` = 0,\r\n`file_id` = 1,\r\n`content` = \"" + stored + "\"\r\n\r\n");
  EXPECT_THAT(st.Sql, Not(HasSubstr("secret")));
  EXPECT_TRUE(st.Params.empty());
}

TEST(ActiveRecordTest, Base64RoundTrip) {
  // Lengths 0 to 3 cover every padding case, and the last value has a NUL and high bytes. Padding
  // always makes the encoded length a multiple of 4.
  for (std::string bytes :
       {std::string(), std::string("a"), std::string("ab"), std::string("abc"), std::string("\0\xff\x80 z", 5)}) {
    SCOPED_TRACE(bytes);
    std::string text = TDataBase::Base64Encode(bytes);
    EXPECT_EQ(text.size() % 4, 0U);
    EXPECT_EQ(TDataBase::Base64Decode(text), bytes);
  }
  EXPECT_EQ(TDataBase::Base64Encode("Man"), "TWFu");
  EXPECT_EQ(TDataBase::Base64Encode("Ma"), "TWE=");
  // CR and LF inside the encoded text are skipped when decoding.
  EXPECT_EQ(TDataBase::Base64Decode("TW\r\nFu"), "Man");
}

// --- through the repository into a database ---

using ActiveRecordDbTest = test::TConnectedDatabaseTest;

TEST_F(ActiveRecordDbTest, AppendPostEditPostUpdatesTheSameRowOnly) {
  ASSERT_TRUE(
      FDb.ExecSql("CREATE TABLE file (`id` int(11) unsigned NOT NULL auto_increment, "
                  "`name` varchar(255), `size` int(11), `md5` varchar(255), "
                  "PRIMARY KEY (`id`))"));
  TActiveRecordRepository repository(FDb);
  std::vector<std::pair<std::int64_t, TActiveRecordState>> heard;
  // The listener hears the id and the state of each post, in post order.
  repository.SetPostListener([&heard](const TActiveRecord& r, TActiveRecordState state) {
    heard.emplace_back(r.FindField("id")->AsInteger(), state);
  });
  TActiveRecord& file = repository.File();
  for (const char* name : {"/a.php", "/b.php", "/c.php"}) {
    file.Append();
    file.FieldByName("name").SetAsString(name);
    file.FieldByName("md5").SetAsString(std::string("m") + name);
    // The writer's counter gives ids 1, 2 and 3, matching the rows that auto_increment creates in
    // the empty table.
    file.Post();
  }
  // Back to the second row: only the size is written, name and md5 stay.
  file.Edit();
  file.FieldByName("id").SetAsInteger(2);
  file.FieldByName("size").SetAsInteger(99);
  file.Post();
  EXPECT_EQ(
      Query("SELECT id, name, size, md5 FROM file ORDER BY id"),
      (std::vector<std::vector<std::string>>{
          {"1", "/a.php", "NULL", "m/a.php"}, {"2", "/b.php", "99", "m/b.php"}, {"3", "/c.php", "NULL", "m/c.php"}}));
  EXPECT_EQ(heard, (std::vector<std::pair<std::int64_t, TActiveRecordState>>{
                       {1, fsAppend}, {2, fsAppend}, {3, fsAppend}, {2, fsEdit}}));
  // One prepared statement per distinct statement shape: the insert and the update.
  EXPECT_EQ(FDb.PreparedStatementCount(), 2U);
}

TEST_F(ActiveRecordDbTest, FailingWriteReachesTheCallerWithTheServersMessage) {
  TActiveRecordRepository repository(FDb);
  TActiveRecord& dir = repository.Dir();
  dir.Append();
  dir.FieldByName("name").SetAsString("/");
  try {
    // No dir table was created, so the server rejects the insert and its message reaches the
    // caller.
    dir.Post();
    ADD_FAILURE() << "a write into a missing table succeeded";
  } catch (const EDataBaseError& e) {
    EXPECT_THAT(e.what(), HasSubstr("dir"));
    EXPECT_THAT(e.what(), HasSubstr("doesn't exist"));
  }
  // The failed post leaves the writer in state none.
  EXPECT_EQ(dir.State(), fsNone);
  // Only table names the repository knows have writers. Any other name throws out_of_range.
  EXPECT_THROW(repository.Record("no_such_table"), std::out_of_range);
}

TEST(ActiveRecordRepositoryTest, OneWriterPerTableNamedAfterIt) {
  TDataBase db;
  TActiveRecordRepository repository(db);
  const auto& names = TActiveRecordRepository::TableNames();
  EXPECT_EQ(names.size(), 34U);
  // Each of the 34 names gets a writer bound to the table of the same name.
  for (const std::string& name : names) EXPECT_EQ(repository.Record(name).TableName(), name);
  EXPECT_EQ(repository.Class().TableName(), "class");
  EXPECT_EQ(repository.ValidationResult().TableName(), "validation_result");
  EXPECT_EQ(repository.Project().TableName(), "project");
}

}  // namespace
}  // namespace vintrel
