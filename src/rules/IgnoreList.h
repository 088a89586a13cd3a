#pragma once
// The ignore list: findings the user has set aside, one entry per file, rule set and rule (an
// entry covers every line). Kept in ignore.xml in the storage directory; a validation run marks
// the matching results as ignored.
#include <string>

#include "snapshot/DataSets.h"

namespace vintrel {

/// "DataSetIgnore": `file_name`, `group_name`, `rule_name`, `remarks`.
class TDataSetIgnore : public TDataSetBase {
 public:
  TDataSetIgnore();
  /// True when an entry with these three values exists (the cursor is then on it).
  bool Find(const std::string& fileName, const std::string& groupName, const std::string& ruleName);
  /// Adds the entry unless it exists; true when it was added.
  bool Add(const std::string& fileName, const std::string& groupName, const std::string& ruleName);
  /// Deletes the entry; true when it existed.
  bool Remove(const std::string& fileName, const std::string& groupName, const std::string& ruleName);
};

/// The text of ignore.xml. Values are written as entities where they hold "&", a double quote,
/// "<" or ">", so a file name with "&" or "=" survives the round trip.
std::string IgnoreListToXml(TDataSetIgnore& ignore);
/// Fills the table from the text of ignore.xml (the first `list` element's `item` elements).
void XmlToIgnoreList(const std::string& xml, TDataSetIgnore& ignore);

/// Writes storage dir + "/ignore.xml"; the file writer's error text.
std::string SaveIgnore(const std::string& storageDir, TDataSetIgnore& ignore);
/// Empties the table and reads storage dir + "/ignore.xml" when it exists. A file that is cut
/// short gives a message naming it (the table stays empty, the file as it is).
std::string LoadIgnore(const std::string& storageDir, TDataSetIgnore& ignore);

/// Sets `is_ignored` on every result whose file, rule set and rule have an entry; returns the
/// number of results marked.
int MarkIgnoredResults(TRecordTable& results, TDataSetIgnore& ignore);

}  // namespace vintrel
