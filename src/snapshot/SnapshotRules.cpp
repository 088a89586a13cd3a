/*
 * Keeps the derived tables of a code database in step with its raw scan rows: a file scan order,
 * name spaces and variables rebuilt from per-file rows, summary counts and vendor marks.
 * ReadScanOrder turns the chain that LinkNodes writes into node.file_id into one position per
 * file. DeriveNameSpaces, DeriveVariables and DeclarationScanOrder use those positions so that
 * rows follow the order in which files were scanned. Vendor marks start at file and dir through
 * TVendorRule, and WriteVendorMarks then passes them on to per-file rows, name spaces and
 * variables, in that order because each step reads the marks the one before wrote. Bulk id updates
 * and deletes go through ForIds in chunks, and every failed statement throws EDataBaseError
 * through Check.
 */
#include "snapshot/SnapshotRules.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "db/ActiveRecord.h"
#include "snapshot/CodeDbData.h"
#include "db/DataBase.h"
#include "snapshot/VendorDirs.h"

namespace vintrel::snapshot_rules {

namespace {

// Reads a column as an integer. A missing column, NULL or empty text all give 0, while non-numeric
// text makes std::stoll throw.
std::int64_t IntegerOf(const TQueryRow& row, std::size_t column) {
  if (column >= row.Values.size() || row.IsNull[column] || row.Values[column].empty()) return 0;
  return std::stoll(row.Values[column]);
}

// A missing column and NULL both give the empty string, so callers cannot tell NULL apart from an
// empty value.
std::string TextOf(const TQueryRow& row, std::size_t column) {
  return column < row.Values.size() && !row.IsNull[column] ? row.Values[column] : std::string();
}

// Turns a failed statement into an EDataBaseError that carries the database's last error text.
void Check(TDataBase& db, bool ok) {
  if (!ok) throw EDataBaseError(db.LastError());
}

// Deletes in chunks through ForIds; an empty list runs no statement.
void DeleteIds(TDataBase& db, const std::string& table, const TIdList& ids) {
  ForIds(db, ids, "DELETE FROM " + TDataBase::QuoteIdentifier(table) + " WHERE id IN (", ")");
}

}  // namespace

// Walks the chain of file nodes, where each file node's file_id holds the file node before it (0
// for the first). For nodes 10 (file_id 0, code file 3) and 11 (file_id 10, code file 7), file 3
// gets 0 and file 7 gets 1. Files the chain never reaches follow in id order, so a file 5 then
// gets 2.
TScanOrder ReadScanOrder(TDataBase& db) {
  std::map<std::int64_t, std::int64_t> nextOf;  // file node -> the file node after it (0: the start)
  std::map<std::int64_t, std::int64_t> codeFileOf;
  for (const TQueryRow& row : db.QueryRows("SELECT id, file_id, code_file_id FROM node WHERE node_type = 'file'")) {
    // Keyed by predecessor: if two nodes name the same predecessor, the first row read wins and
    // the other drops off the chain.
    nextOf.emplace(IntegerOf(row, 1), IntegerOf(row, 0));
    codeFileOf[IntegerOf(row, 0)] = IntegerOf(row, 2);
  }
  TScanOrder order;
  std::size_t position = 0;
  // The bound on position stops the walk if the chain loops, since a proper chain has at most as
  // many steps as there are file nodes.
  for (auto at = nextOf.find(0); at != nextOf.end() && position <= codeFileOf.size(); at = nextOf.find(at->second)) {
    const std::int64_t fileId = codeFileOf[at->second];
    // A node without a code file still uses up a position, and a file reached twice keeps its
    // first position.
    if (fileId > 0) order.emplace(fileId, position);
    ++position;
  }
  for (const TQueryRow& row : db.QueryRows("SELECT id FROM file ORDER BY id"))
    if (order.emplace(IntegerOf(row, 0), position).second) ++position;
  return order;
}

// A file outside the order sorts after every placed one by taking order.size().
std::size_t PositionOf(const TScanOrder& order, std::int64_t fileId) {
  const auto at = order.find(fileId);
  return at == order.end() ? order.size() : at->second;
}

// Runs sqlBefore, then the comma-joined ids, then sqlAfter, once per 5000 ids. For example, 12000
// ids give three statements of 5000, 5000 and 2000 ids, and an empty list runs nothing.
void ForIds(TDataBase& db, const TIdList& ids, const std::string& sqlBefore, const std::string& sqlAfter) {
  constexpr std::size_t kChunk = 5000;
  for (std::size_t start = 0; start < ids.size(); start += kChunk) {
    std::string list;
    for (std::size_t i = start; i < std::min(ids.size(), start + kChunk); ++i)
      list += (i == start ? "" : ",") + std::to_string(ids[i]);
    Check(db, db.ExecSql(sqlBefore + list + sqlAfter));
  }
}

// value goes into the SQL as it stands, so callers pass a ready literal such as "1" in quotes.
void SetColumn(TDataBase& db, const std::string& table, const std::string& column, const std::string& value,
               const TIdList& ids) {
  ForIds(db, ids, "UPDATE `" + table + "` SET `" + column + "` = " + value + " WHERE id IN (", ")");
}

// Quoted literals joined by commas in the set's sorted order. An empty set gives an empty string,
// which is why callers return early before building IN (...).
std::string TextList(const std::set<std::string>& texts) {
  std::string list;
  for (const std::string& text : texts) list += (list.empty() ? "" : ",") + TDataBase::TextLiteral(text);
  return list;
}

// Groups the files that declare at least one name space (space_count > 0) by their namespace text.
// A name space is vendor only when every such file is vendor, and FirstPosition is the lowest scan
// position among those files; with an empty order every position is 0.
TNameSpaces DeriveNameSpaces(TDataBase& db, const TScanOrder& order) {
  TNameSpaces spaces;
  for (const TQueryRow& row : db.QueryRows("SELECT id, namespace, is_vendor, space_count FROM file")) {
    if (IntegerOf(row, 3) <= 0) continue;
    const std::size_t position = PositionOf(order, IntegerOf(row, 0));
    auto [at, added] = spaces.try_emplace(TextOf(row, 1), TNameSpace{true, position});
    if (TextOf(row, 2) != "1") at->second.IsVendor = false;
    at->second.FirstPosition = std::min(at->second.FirstPosition, position);
  }
  return spaces;
}

// Only the vendor flags are used here, so an empty scan order is passed. A stored name that no
// file declares counts as not vendor, and only rows whose flag differs are updated.
void MarkNameSpaces(TDataBase& db) {
  const TNameSpaces spaces = DeriveNameSpaces(db, {});
  TVendorFlips flips;
  for (const TQueryRow& row : db.QueryRows("SELECT id, name, is_vendor FROM name_space")) {
    const auto at = spaces.find(TextOf(row, 1));
    const bool flag = at != spaces.end() && at->second.IsVendor;
    if (flag != (TextOf(row, 2) == "1")) (flag ? flips.On : flips.Off).push_back(IntegerOf(row, 0));
  }
  ApplyVendorFlips(db, "name_space", flips);
}

// Brings name_space in line with the derived set. It deletes rows for names no file declares any
// more, and extra rows of the same name, then fixes vendor flags. It appends missing names in
// order of the first file that declares them, ties broken by name, and finally relinks usages by
// exact name.
void WriteNameSpaces(TDataBase& db, TActiveRecord& nameSpace, const TScanOrder& order) {
  const TNameSpaces derived = DeriveNameSpaces(db, order);
  std::map<std::string, bool> spaces;  // name -> vendor code only
  std::map<std::string, std::size_t> firstOrder;
  for (const auto& [name, space] : derived) {
    spaces[name] = space.IsVendor;
    firstOrder[name] = space.FirstPosition;
  }
  std::map<std::string, std::int64_t> idOf;
  TIdList gone, vendorOn, vendorOff;
  for (const TQueryRow& row : db.QueryRows("SELECT id, name, is_vendor FROM name_space ORDER BY id")) {
    const std::int64_t id = IntegerOf(row, 0);
    const std::string name = TextOf(row, 1);
    const auto wanted = spaces.find(name);
    // Names compare byte for byte here, so rows that differ only in letter case stay distinct. A
    // second row of the same name is deleted, because ORDER BY id lets the lower id claim the name
    // first.
    if (wanted == spaces.end() || !idOf.try_emplace(name, id).second) {
      gone.push_back(id);
      continue;
    }
    if ((TextOf(row, 2) == "1") != wanted->second) (wanted->second ? vendorOn : vendorOff).push_back(id);
  }
  DeleteIds(db, "name_space", gone);
  SetColumn(db, "name_space", "is_vendor", "\"1\"", vendorOn);
  SetColumn(db, "name_space", "is_vendor", "\"0\"", vendorOff);
  std::vector<std::pair<std::size_t, std::string>> missing;
  for (const auto& [name, vendorOnly] : spaces)
    if (idOf.count(name) == 0) missing.emplace_back(firstOrder[name], name);
  std::sort(missing.begin(), missing.end());
  for (const auto& [position, name] : missing) {
    nameSpace.Append();
    nameSpace.FieldByName("name").SetAsString(name);
    nameSpace.FieldByName("is_vendor").SetAsBoolean(spaces[name]);
    // Segments are separated by backslashes: A\B\C has two, so it gets 3.
    nameSpace.FieldByName("segment_count")
        .SetAsInteger(static_cast<std::int64_t>(std::count(name.begin(), name.end(), '\\')) + 1);
    for (const char* field : {"file_count", "class_count", "interface_count", "trait_count"})
      nameSpace.FieldByName(field).SetAsInteger(0);
    nameSpace.Post();
    idOf[name] = nameSpace.FieldByName("id").AsInteger();
  }
  // Runs before the usage update below, which reads name_space through SQL rather than through
  // nameSpace.
  db.Flush();
  // Every usage takes the id of the row of exactly its name (the rows' names are distinct now
  // that the duplicates went), 0 without one: in one statement, the name's index finding the
  // candidates and the binary comparison the one whose letter case matches.
  Check(db, db.ExecSql("UPDATE name_space_usage u LEFT JOIN name_space n ON n.name = u.name AND BINARY n.name = "
                       "BINARY u.name SET u.namespace_nr = COALESCE(n.id, 0) WHERE COALESCE(u.namespace_nr, 0) <> "
                       "COALESCE(n.id, 0)"));
}

// Builds one row per exact variable name from var_usage. Name case, word count, vendor flag and
// array dimensions come from the name's first usage in scan order, UsageCount counts every usage,
// and IsGlobal stays true only if every usage is global. Example: $x used in file B (position 0,
// id 9, not global) and in file A (position 1, id 5, global) takes its fields from id 9, counts 2
// and is not global.
std::vector<TVariableRow> DeriveVariables(TDataBase& db, const std::set<std::string>* names, const TScanOrder& order) {
  if (names != nullptr && names->empty()) return {};
  const std::string where = names == nullptr ? std::string() : " WHERE name IN (" + TextList(*names) + ")";
  const std::vector<TQueryRow> stored = db.QueryRows(
      "SELECT id, file_id, name, name_case, name_word_count, is_vendor, is_global, array_dimensions "
      "FROM var_usage" +
      where);
  // The usages in scan order: by their file's position, within one file in the order of the
  // writes (their ids). The rows stay where they are; only their places are sorted.
  struct TUsage {
    std::size_t Position = 0;
    std::int64_t Id = 0;
    const TQueryRow* Row = nullptr;
  };
  std::vector<TUsage> usages;
  usages.reserve(stored.size());
  std::int64_t lastFileId = -1;
  std::size_t lastPosition = 0;
  for (const TQueryRow& row : stored) {
    if (names != nullptr && names->count(TextOf(row, 2)) == 0) continue;  // another letter case
    const std::int64_t fileId = IntegerOf(row, 1);
    // lastFileId starts at -1 so that the first row always looks up its position.
    if (fileId != lastFileId) lastPosition = PositionOf(order, lastFileId = fileId);  // a file's usages come together
    usages.push_back({lastPosition, IntegerOf(row, 0), &row});
  }
  std::sort(usages.begin(), usages.end(), [](const TUsage& a, const TUsage& b) {
    return a.Position != b.Position ? a.Position < b.Position : a.Id < b.Id;
  });
  std::unordered_map<std::string_view, std::size_t> rowOf;  // views into `stored`
  std::vector<TVariableRow> rows;
  for (const TUsage& usage : usages) {
    const TQueryRow& row = *usage.Row;
    // A NULL name becomes an empty view, so it shares a row with an empty name.
    const std::string_view name = row.IsNull[2] ? std::string_view() : std::string_view(row.Values[2]);
    auto [at, added] = rowOf.try_emplace(name, rows.size());
    // A new entry starts with UsageCount 0 and IsGlobal true, and the lines below then count and
    // narrow them.
    if (added)
      rows.push_back(
          {std::string(name), TextOf(row, 3), IntegerOf(row, 4), TextOf(row, 5) == "1", 0, true, IntegerOf(row, 7)});
    TVariableRow& variable = rows[at->second];
    ++variable.UsageCount;
    variable.IsGlobal = variable.IsGlobal && TextOf(row, 6) == "1";
  }
  return rows;
}

// Replaces the var rows for the given names (every name when null) with freshly derived ones. Old
// rows are deleted rather than updated, so the new rows get new ids, and a name with no usages
// left ends up with no row.
void WriteVariables(TDataBase& db, TActiveRecord& var, const std::set<std::string>* names, const TScanOrder& order) {
  if (names != nullptr && names->empty()) return;
  const std::vector<TVariableRow> rows = DeriveVariables(db, names, order);
  TIdList stored;
  const std::string where = names == nullptr ? std::string() : " WHERE name IN (" + TextList(*names) + ")";
  for (const TQueryRow& row : db.QueryRows("SELECT id, name FROM var" + where))
    if (names == nullptr || names->count(TextOf(row, 1)) != 0) stored.push_back(IntegerOf(row, 0));
  DeleteIds(db, "var", stored);
  // Rows are appended in first-usage order, as DeriveVariables returns them.
  for (const TVariableRow& row : rows) {
    var.Append();
    var.FieldByName("name").SetAsString(row.Name);
    var.FieldByName("name_case").SetAsString(row.NameCase);
    var.FieldByName("name_word_count").SetAsInteger(row.WordCount);
    var.FieldByName("is_vendor").SetAsBoolean(row.IsVendor);
    var.FieldByName("usage_count").SetAsInteger(row.UsageCount);
    var.FieldByName("is_global").SetAsBoolean(row.IsGlobal);
    var.FieldByName("array_dimensions").SetAsInteger(row.ArrayDimensions);
    var.Post();
  }
  db.Flush();
}

// Each name takes its vendor flag from its first usage in scan order, and var rows whose name has
// no usage count as not vendor.
void MarkVariables(TDataBase& db, const TScanOrder& order) {
  std::map<std::string, bool> vendorOf;
  for (const TVariableRow& row : DeriveVariables(db, nullptr, order)) vendorOf[row.Name] = row.IsVendor;
  TVendorFlips flips;
  for (const TQueryRow& row : db.QueryRows("SELECT id, name, is_vendor FROM var")) {
    const auto at = vendorOf.find(TextOf(row, 1));
    const bool flag = at != vendorOf.end() && at->second;
    if (flag != (TextOf(row, 2) == "1")) (flag ? flips.On : flips.Off).push_back(IntegerOf(row, 0));
  }
  ApplyVendorFlips(db, "var", flips);
}

namespace {

/// The path of a node below its parent's path ("/" the root).
std::string ChildPath(const std::string& parentPath, const std::string& name) {
  // For example, the name src under "/" gives "/src", and the name lib under "/src" gives
  // "/src/lib".
  return parentPath == "/" ? "/" + name : parentPath + "/" + name;
}

}  // namespace

// Builds paths from rows of id, parent id, type and name plus two more ids. Only the first dir row
// without a parent becomes the root. Any other row is placed only when its parent dir is already
// known, so a child read before its parent is skipped, though its id still goes into AllIds. A
// later row with the same path replaces the earlier one in Dirs and Files.
void TNodePaths::Add(const std::vector<TQueryRow>& rows) {
  for (const TQueryRow& row : rows) {
    const std::int64_t id = IntegerOf(row, 0);
    const std::int64_t parentId = IntegerOf(row, 1);
    const std::string type = TextOf(row, 2);
    const std::string name = TextOf(row, 3);
    AllIds.insert(id);
    if (RootId == 0 && parentId == 0 && type == "dir") {
      RootId = id;
      DirPaths[id] = "/";
      Dirs["/"] = id;
      continue;
    }
    const auto parent = DirPaths.find(parentId);
    if (parent == DirPaths.end()) continue;  // outside the tree: not taken over
    const std::string path = ChildPath(parent->second, name);
    if (type == "dir") {
      DirPaths[id] = path;
      Dirs[path] = id;
      DirFileIds[path] = IntegerOf(row, 5);
    } else {
      Files[path] = {id, IntegerOf(row, 4), IntegerOf(row, 5)};
    }
  }
}

// Drops dirs and files by node id and removes the ids from AllIds; a dir's children stay unless
// their own ids are in the set.
void TNodePaths::Remove(const std::set<std::int64_t>& ids) {
  for (auto at = Dirs.begin(); at != Dirs.end();) {
    if (ids.count(at->second) == 0) {
      ++at;
      continue;
    }
    DirFileIds.erase(at->first);
    DirPaths.erase(at->second);
    at = Dirs.erase(at);
  }
  std::erase_if(Files, [&ids](const auto& file) { return ids.count(file.second.Id) != 0; });
  for (std::int64_t id : ids) AllIds.erase(id);
}

TNodePaths ReadNodePaths(TDataBase& db, const std::string& nodeTable) {
  TNodePaths result;
  // Add places a child only after its parent, so this id order decides which rows make it into the
  // tree.
  result.Add(db.QueryRows(kNodePathsSql + nodeTable + " WHERE node_type IN ('dir', 'file') ORDER BY id"));
  return result;
}

// Writes the chain that ReadScanOrder reads: each dir and file entry found in nodes gets as
// file_id the node id of the last file entry before it, or 0 before the first. Entries missing
// from nodes, and the root, are skipped and do not move the chain on. Example: dir /a, file /a/x,
// file /a/y give /a and x the value 0 and give y the id of x.
void LinkNodes(TDataBase& db, const TNodePaths& nodes, const std::vector<TScanEntry>& entries) {
  std::int64_t lastFileNode = 0;
  for (const TScanEntry& entry : entries) {
    std::int64_t id = 0;
    std::int64_t fileId = 0;
    if (entry.IsDir) {
      const auto at = nodes.Dirs.find(entry.Name);
      if (at == nodes.Dirs.end() || at->second == nodes.RootId) continue;
      id = at->second;
      // at throws if a dir path has no stored file id; Add fills Dirs and DirFileIds together.
      fileId = nodes.DirFileIds.at(entry.Name);
    } else {
      const auto at = nodes.Files.find(entry.Name);
      if (at == nodes.Files.end()) continue;
      id = at->second.Id;
      fileId = at->second.FileId;
    }
    if (fileId != lastFileNode)
      Check(db, db.ExecSqlWithValues("UPDATE node SET file_id = ? WHERE id = ?",
                                     {TDataBase::IntegerParam(lastFileNode), TDataBase::IntegerParam(id)}));
    if (!entry.IsDir) lastFileNode = id;
  }
}

// Returns an ORDER BY clause for reading a declaration table. When no (namespace, name) pair
// repeats, it is plain id order. Otherwise, rows from files holding repeated declarations follow
// in scan order; for example, files 7 (position 2) and 4 (position 0) give " ORDER BY
// FIELD(file_id,4,7), id".
std::string DeclarationScanOrder(TDataBase& db, const std::string& table, const TScanOrder& order) {
  const std::string quoted = TDataBase::QuoteIdentifier(table);
  std::set<std::int64_t> repeated;
  for (const TQueryRow& row : db.QueryRows(
           "SELECT c.file_id FROM " + quoted + " c JOIN (SELECT namespace, name FROM " + quoted +
           " GROUP BY namespace, name HAVING COUNT(*) > 1) d ON d.namespace = c.namespace AND d.name = c.name"))
    repeated.insert(IntegerOf(row, 0));
  if (repeated.empty()) return " ORDER BY id";
  std::vector<std::pair<std::size_t, std::int64_t>> inScanOrder;
  for (std::int64_t id : repeated) inScanOrder.emplace_back(PositionOf(order, id), id);
  std::sort(inScanOrder.begin(), inScanOrder.end());
  // The other classes come first (FIELD gives them 0); their order does not matter.
  std::string clause = " ORDER BY FIELD(file_id";
  for (const auto& [position, id] : inScanOrder) clause += "," + std::to_string(id);
  return clause + "), id";
}

namespace {

/// All rows, project rows and vendor rows of a table in one pass: the select list and the table
/// (a condition may follow).
std::string SummaryCounts(const std::string& table) {
  // is_vendor is compared as text, and COALESCE gives 0 instead of NULL when no row matches.
  return "COUNT(*), COALESCE(SUM(is_vendor=\"0\"), 0), COALESCE(SUM(is_vendor=\"1\"), 0) FROM " +
         TDataBase::QuoteIdentifier(table);
}

/// The summary row of a table whose counts changed since `old` (none when it has no row yet).
void WriteSummaryRow(TDataBase& db, const std::string& label, const TRowCounts& now, const TRowCounts* old) {
  // Inserts when no row existed; otherwise writes only when a count changed.
  if (old == nullptr)
    Check(db, db.ExecSqlWithValues("INSERT INTO summary (name, t_value, p_value, v_value) VALUES (?, ?, ?, ?)",
                                   {TDataBase::TextParam(label), TDataBase::IntegerParam(now.All),
                                    TDataBase::IntegerParam(now.Project), TDataBase::IntegerParam(now.Vendor)}));
  else if (old->All != now.All || old->Project != now.Project || old->Vendor != now.Vendor)
    Check(db, db.ExecSqlWithValues("UPDATE summary SET t_value = ?, p_value = ?, v_value = ? WHERE name = ?",
                                   {TDataBase::IntegerParam(now.All), TDataBase::IntegerParam(now.Project),
                                    TDataBase::IntegerParam(now.Vendor), TDataBase::TextParam(label)}));
}

// Tables that are not per file are recounted in full. Per-file tables need a stored row and become
// the stored counts minus the removed rows plus the rows with ids above the recorded last id. For
// example, 100 stored, 10 removed and 12 new give 102. For a table missing from LastIds, every row
// counts as new.
TRowCounts ChangedCounts(TDataBase& db, const std::string& table, bool byFile, const TSummaryChanges& changes,
                         const TRowCounts* old, const std::string& label) {
  if (!byFile) {
    const std::vector<TQueryRow> rows = db.QueryRows("SELECT " + SummaryCounts(table));
    return {IntegerOf(rows.at(0), 0), IntegerOf(rows.at(0), 1), IntegerOf(rows.at(0), 2)};
  }
  if (old == nullptr) throw EDataBaseError("The summary has no row for " + label);
  const auto last = changes.LastIds.find(table);
  const std::int64_t lastId = last == changes.LastIds.end() ? 0 : last->second;
  const std::vector<TQueryRow> rows =
      db.QueryRows("SELECT " + SummaryCounts(table) + " WHERE id > " + std::to_string(lastId));
  const auto removed = changes.Removed.find(table);
  const TRowCounts gone = removed == changes.Removed.end() ? TRowCounts{} : removed->second;
  return {old->All - gone.All + IntegerOf(rows.at(0), 0), old->Project - gone.Project + IntegerOf(rows.at(0), 1),
          old->Vendor - gone.Vendor + IntegerOf(rows.at(0), 2)};
}

}  // namespace

// With no changes, the summary is rebuilt from full counts using one INSERT ... SELECT per table.
// With changes, the stored rows are read once and adjusted table by table. Only tables in
// SummaryTableNames that have an is_vendor field get a row.
void WriteSummary(TDataBase& db, TCodeDbData& data, const TSummaryChanges* changes) {
  std::map<std::string, TRowCounts> stored;
  if (changes == nullptr)
    Check(db, db.ExecSql("DELETE FROM summary"));
  else
    for (const TQueryRow& row : db.QueryRows("SELECT name, t_value, p_value, v_value FROM summary"))
      stored[TextOf(row, 0)] = {IntegerOf(row, 1), IntegerOf(row, 2), IntegerOf(row, 3)};
  const std::vector<std::string>& counted = TCodeDbData::SummaryTableNames();
  for (const std::string& dataSetName : data.DataSetNames()) {
    const std::string table = data.GetTableName(dataSetName);
    const TDataSetBase& set = data.GetDataSet(dataSetName);
    // `node` is named among them but has no vendor mark: no row for it.
    if (std::find(counted.begin(), counted.end(), table) == counted.end() || set.FindField("is_vendor") == nullptr)
      continue;
    // The label is the data set name without its first seven characters; a name shorter than seven
    // characters makes substr throw.
    const std::string label = dataSetName.substr(7);
    if (changes == nullptr) {
      Check(db, db.ExecSql("INSERT INTO summary (name, t_value, p_value, v_value) SELECT " +
                           TDataBase::TextLiteral(label) + ", " + SummaryCounts(table)));
      continue;
    }
    // Tables of rows per file: the rows that came and went change the stored counts.
    const bool byFile = changes->Removed.count(table) != 0 || (set.FindField("file_id") != nullptr && table != "file");
    const auto old = stored.find(label);
    const TRowCounts* oldCounts = old == stored.end() ? nullptr : &old->second;
    WriteSummaryRow(db, label, ChangedCounts(db, table, byFile, *changes, oldCounts, label), oldCounts);
  }
}

// Copies file.is_vendor to every table except file that has both is_vendor and file_id. The
// null-safe <=> comparison also updates rows whose mark is NULL. interface_implement rows then
// take the mark of their class, else of their enum, else of their trait, and each later statement
// touches only rows the earlier ones left out.
void FollowFileVendorMarks(TDataBase& db, TCodeDbData& data) {
  for (const std::string& dataSetName : data.DataSetNames()) {
    const std::string table = data.GetTableName(dataSetName);
    const TDataSetBase& set = data.GetDataSet(dataSetName);
    if (table == "file" || set.FindField("is_vendor") == nullptr || set.FindField("file_id") == nullptr) continue;
    // A row whose file is not there counts as project code.
    Check(db, db.ExecSql("UPDATE `" + table + "` x LEFT JOIN file f ON f.id = x.file_id SET x.is_vendor = " +
                         "COALESCE(f.is_vendor, \"0\") WHERE NOT (x.is_vendor <=> COALESCE(f.is_vendor, \"0\"))"));
  }
  // Rows without a file take their owner's mark.
  Check(db, db.ExecSql("UPDATE interface_implement x JOIN class o ON o.id = x.class_id SET x.is_vendor = o.is_vendor "
                       "WHERE x.class_id > 0"));
  Check(db, db.ExecSql("UPDATE interface_implement x JOIN enum o ON o.id = x.enum_id SET x.is_vendor = o.is_vendor "
                       "WHERE COALESCE(x.class_id, 0) <= 0 AND x.enum_id > 0"));
  Check(db, db.ExecSql("UPDATE interface_implement x JOIN trait o ON o.id = x.trait_id SET x.is_vendor = o.is_vendor "
                       "WHERE COALESCE(x.class_id, 0) <= 0 AND COALESCE(x.enum_id, 0) <= 0"));
}

// Splits vendorDirs on CR or LF and trims each line of spaces and control characters, keeping each
// non-empty line in normalized form. A CRLF pair yields an empty line in between, which is
// skipped. When useVendorDirs is false no dir is kept, so IsVendor always returns false.
TVendorRule::TVendorRule(const std::string& vendorDirs, bool useVendorDirs) {
  if (!useVendorDirs) return;
  std::size_t pos = 0;
  // The <= lets the text after the last line break form a line; after that, pos is size + 1 and
  // the loop ends.
  while (pos <= vendorDirs.size()) {
    std::size_t end = vendorDirs.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = vendorDirs.size();
    std::string line = vendorDirs.substr(pos, end - pos);
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!line.empty() && blank(line.back())) line.pop_back();
    line.erase(line.begin(), std::find_if_not(line.begin(), line.end(), blank));
    if (!line.empty()) FDirs.push_back(NormalVendorDir(line));
    pos = end + 1;
  }
}

// "/a/b.php" gives "/a", while "/b.php" and a name without a slash both give "/".
std::string FileDirName(const std::string& fileName) {
  const std::size_t slash = fileName.rfind('/');
  return slash == std::string::npos || slash == 0 ? "/" : fileName.substr(0, slash);
}

// True when dirName lies in any configured vendor dir according to IsInVendorDir.
bool TVendorRule::IsVendor(const std::string& dirName) const {
  return std::any_of(FDirs.begin(), FDirs.end(), [&](const std::string& dir) { return IsInVendorDir(dirName, dir); });
}

// The flags are stored as the text "1" and "0".
void ApplyVendorFlips(TDataBase& db, const std::string& table, const TVendorFlips& flips) {
  SetColumn(db, table, "is_vendor", "\"1\"", flips.On);
  SetColumn(db, table, "is_vendor", "\"0\"", flips.Off);
}

// Marks files by the dir part of their name and dirs by their own name, then passes the marks on.
// The order matters: per-file rows and name spaces read the file marks. Variables read the
// var_usage marks, which FollowFileVendorMarks sets when var_usage is one of data's per-file
// tables.
void WriteVendorMarks(TDataBase& db, TCodeDbData& data, const TVendorRule& rule) {
  for (const std::string table : {"file", "dir"}) {
    TVendorFlips flips;
    for (const TQueryRow& row : db.QueryRows("SELECT id, name, is_vendor FROM " + table)) {
      const bool flag = rule.IsVendor(table == "file" ? FileDirName(TextOf(row, 1)) : TextOf(row, 1));
      if (flag != (TextOf(row, 2) == "1")) (flag ? flips.On : flips.Off).push_back(IntegerOf(row, 0));
    }
    ApplyVendorFlips(db, table, flips);
  }
  FollowFileVendorMarks(db, data);
  MarkNameSpaces(db);
  // Variables need the scan order because a name's vendor flag comes from its first usage.
  MarkVariables(db, ReadScanOrder(db));
}

}  // namespace vintrel::snapshot_rules
