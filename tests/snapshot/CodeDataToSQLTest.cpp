// CREATE TABLE statements of the snapshot tables.
#include <gtest/gtest.h>

#include <string>

#include "snapshot/CodeDataToSQL.h"
#include "snapshot/CodeDbData.h"
#include "db/DataBase.h"

namespace vintrel {
namespace {

// Needs no server: GetSQL builds the statement from the registered field definitions alone, so an
// unconfigured TDataBase is enough.
class CodeDataToSQLTest : public ::testing::Test {
 protected:
  TDataBase FDb;
  TCodeDbData FData{TCodeDbContext{FDb, "vnt-0123456789-test", "0.1"}};
};

TEST_F(CodeDataToSQLTest, WholeStatements) {
  struct TCase {
    const char* DataSet;
    const char* Sql;
  };
  // Every line ends in CRLF, a blank line precedes the closing parenthesis, and two CRLFs follow
  // it, so the comparisons are byte for byte.
  const TCase cases[] = {
      // A `name` field gives an index on it.
      {"DataSetSummary",
       "CREATE TABLE `summary` (\r\n"
       "`id` int(11) unsigned NOT NULL auto_increment,\r\n"
       "`name` varchar(20),\r\n"
       "`t_value` int(11),\r\n"
       "`p_value` int(11),\r\n"
       "`v_value` int(11),\r\n"
       "`s_value` varchar(255),\r\n"
       "PRIMARY KEY (`id`)\r\n"
       ", KEY `name` (`name`)\r\n"
       "\r\n"
       ")\r\n\r\n"},
      // No `name`: no index; a memo is longtext.
      {"DataSetFileContent",
       "CREATE TABLE `file_content` (\r\n"
       "`id` int(11) unsigned NOT NULL auto_increment,\r\n"
       "`file_id` int(11),\r\n"
       "`content` longtext,\r\n"
       "PRIMARY KEY (`id`)\r\n"
       "\r\n"
       ")\r\n\r\n"},
      // Booleans are char(1); the table name is quoted like every identifier.
      {"DataSetInterfaceImplement",
       "CREATE TABLE `interface_implement` (\r\n"
       "`id` int(11) unsigned NOT NULL auto_increment,\r\n"
       "`interface_name` varchar(255),\r\n"
       "`class_id` int(11),\r\n"
       "`enum_id` int(11),\r\n"
       "`trait_id` int(11),\r\n"
       "`interface_namespace` varchar(255),\r\n"
       "`is_vendor` char(1),\r\n"
       "PRIMARY KEY (`id`)\r\n"
       "\r\n"
       ")\r\n\r\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.DataSet);
    EXPECT_EQ(TCodeDataToSQL::GetSQL(c.DataSet, FData), c.Sql);
  }
}

// The node table: its own integer `id` gives way to the table's key; "__" fields are
// columns like any other.
TEST_F(CodeDataToSQLTest, NodeTable) {
  // The node definitions contain their own integer `id`; the statement must still have exactly one
  // id column, the auto-increment key.
  const std::string sql = TCodeDataToSQL::GetSQL("DataSetNode", FData);
  const std::string head =
      "CREATE TABLE `node` (\r\n"
      "`id` int(11) unsigned NOT NULL auto_increment,\r\n"
      "`parent_id` int(11),\r\n"
      "`__parent_ids` varchar(255),\r\n"
      "`__rulename` varchar(25),\r\n"
      "`sequence` int(11),\r\n";
  // Only the start is compared whole; the long middle of the node table is checked through a few
  // fragments below.
  EXPECT_EQ(sql.substr(0, head.size()), head);
  EXPECT_NE(sql.find("\r\n`__accept_all` char(1),\r\n"), std::string::npos);
  EXPECT_NE(sql.find("\r\n`is_unit` char(1),\r\nPRIMARY KEY (`id`)\r\n, KEY `name` (`name`)\r\n\r\n)\r\n\r\n"),
            std::string::npos);
  // "PRIMARY KEY (" is 13 characters long, so the first `id` after `parent_id` sits exactly inside
  // the key clause; any second `id` column would be found earlier.
  EXPECT_EQ(sql.find("`id`", head.find("`parent_id`")), sql.find("PRIMARY KEY (`id`)") + 13);
}

TEST_F(CodeDataToSQLTest, ColumnTypes) {
  const std::string file = TCodeDataToSQL::GetSQL("DataSetFile", FData);
  EXPECT_NE(file.find("\r\n`structure_logic_factor` float(11,2),\r\n"), std::string::npos);
  EXPECT_NE(file.find("\r\n`has_error` char(1),\r\n"), std::string::npos);
  EXPECT_NE(file.find("\r\n`md5` varchar(255),\r\n"), std::string::npos);
  // The file table's `id` is only emitted as the unsigned auto-increment key, never as a plain int
  // column.
  EXPECT_EQ(file.find("`id` int(11),"), std::string::npos);  // the autoinc id is the key

  // AddDataSet returns empty definitions to fill. The table name drops "DataSet" and turns
  // "OddTypes" into "odd_types"; ftFloat becomes float(11,2), and string size 7 becomes
  // varchar(7).
  TFieldDefs& defs = FData.AddDataSet("DataSetOddTypes", dltOnRequest);
  defs.Add("id", ftAutoInc);
  defs.Add("ratio", ftFloat);
  defs.Add("name", ftString, 7);
  EXPECT_EQ(TCodeDataToSQL::GetSQL("DataSetOddTypes", FData),
            "CREATE TABLE `odd_types` (\r\n"
            "`id` int(11) unsigned NOT NULL auto_increment,\r\n"
            "`ratio` float(11,2),\r\n"
            "`name` varchar(7),\r\n"
            "PRIMARY KEY (`id`)\r\n"
            ", KEY `name` (`name`)\r\n"
            "\r\n"
            ")\r\n\r\n");
  // An unregistered name raises instead of producing an empty statement.
  EXPECT_THROW(TCodeDataToSQL::GetSQL("DataSetFoo", FData), ECodeDbDataError);
}

}  // namespace
}  // namespace vintrel
