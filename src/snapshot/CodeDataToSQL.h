#pragma once
// Creates the snapshot tables on the server from the registry's field definitions.
#include <functional>
#include <map>
#include <string>

namespace vintrel {

class TDataBase;
class TCodeDbData;

class TCodeDataToSQL {
 public:
  explicit TCodeDataToSQL(TDataBase& dataBase) : FDataBase(dataBase) {}

  /// For every registered table: "DROP TABLE IF EXISTS `t`", then its CREATE TABLE statement.
  /// Returns the server's message of the first statement that failed (the rest are not run),
  /// empty on success.
  /// With `deferNameIndexes` the tables are made without their index on `name`, for a bulk
  /// load that adds it afterwards (AddNameIndexes), which builds it once from sorted keys
  /// instead of keeping it up to date row by row.
  std::string Execute(const TCodeDbData& codeDbData, bool deferNameIndexes = false);
  /// Adds the index on `name` to every table that has such a field and was made without it;
  /// the tables then are as Execute without deferring makes them. `moreIndexes` adds further
  /// index clauses ("ADD INDEX ...") per table name in the same statement, so the server reads
  /// the table once for all of them. Returns the server's message of the first statement that
  /// failed, empty on success. With `stop`, no statement starts once it is asked for.
  std::string AddNameIndexes(const TCodeDbData& codeDbData, const std::map<std::string, std::string>& moreIndexes = {},
                             const std::function<bool()>& stop = {});

  /// The CREATE TABLE statement of a registered data set, lines joined by "\r\n": an unsigned
  /// auto-increment `id` primary key, one column per field definition except "id" (string
  /// varchar(size), memo longtext, boolean char(1), float float(11,2), integer int(11)) and an
  /// index on `name` when there is such a field. Unknown data-set names raise
  /// ECodeDbDataError.
  static std::string GetSQL(const std::string& dataSetName, const TCodeDbData& codeDbData);

 private:
  static bool HasNameField(const std::string& dataSetName, const TCodeDbData& codeDbData);
  static std::string CreateStatement(const std::string& dataSetName, const TCodeDbData& codeDbData, bool withNameIndex);

  TDataBase& FDataBase;
};

}  // namespace vintrel
