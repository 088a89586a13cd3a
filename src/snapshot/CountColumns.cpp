/*
 * Works out the count columns that span files, from the stored tables. Namespace counts come from
 * one UPDATE with a LEFT JOIN. Parent counts walk extends chains in memory, related dependency
 * counts come from the dpc rows, and directory counts roll each file up into its ancestor
 * directories. Each computed value is compared with the stored one, and only differing rows are
 * written, in batched CASE updates. Execute runs the steps in a fixed order and stops at the first
 * error, returning its text.
 */
#include "snapshot/CountColumns.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "db/DataBase.h"

namespace vintrel {

namespace {

/// The counts of every namespace: the files that declare it, their lines and what they declare.
constexpr const char* kNameSpaceCounts =
    "UPDATE name_space n LEFT JOIN (SELECT namespace, COUNT(*) AS files, SUM(line_count) AS line_sum, "
    "SUM(class_count) AS classes, SUM(enum_count) AS enums, SUM(interface_count) AS interfaces, "
    "SUM(trait_count) AS traits FROM file GROUP BY namespace) f ON f.namespace = n.name "
    "SET n.file_count = COALESCE(f.files, 0), n.line_count = COALESCE(f.line_sum, 0), "
    "n.class_count = COALESCE(f.classes, 0), n.enum_count = COALESCE(f.enums, 0), "
    "n.interface_count = COALESCE(f.interfaces, 0), n.trait_count = COALESCE(f.traits, 0)";

/// Sets `field` of `table` to the given value per id, every other row to 0. Only the rows whose
/// stored value differs are written (an update changes few), one statement per thousand rows.
std::string WriteByIds(TDataBase& db, const std::string& table, const std::string& field,
                       const std::map<std::int64_t, std::int64_t>& values) {
  // An id missing from values wants 0. With values {5:3} and stored rows 5=3, 6=2, 7=NULL, changed
  // becomes {6:0, 7:0}; NULL always counts as a change.
  std::map<std::int64_t, std::int64_t> changed;
  for (const TQueryRow& row : db.QueryRows("SELECT id, `" + field + "` FROM `" + table + "`")) {
    const std::int64_t id = std::stoll(row.Values[0]);
    const auto wanted = values.find(id);
    const std::int64_t value = wanted == values.end() ? 0 : wanted->second;
    if (row.IsNull[1] || std::stoll(row.Values[1]) != value) changed[id] = value;
  }
  auto it = changed.begin();
  while (it != changed.end()) {
    std::string cases, ids;
    // Writes at most 1000 ids per statement, in ascending id order because changed is a std::map:
    // 2500 changes give statements of 1000, 1000 and 500 ids.
    for (int n = 0; n < 1000 && it != changed.end(); ++n, ++it) {
      cases += " WHEN " + std::to_string(it->first) + " THEN " + std::to_string(it->second);
      ids += (ids.empty() ? "" : ",") + std::to_string(it->first);
    }
    // A failing batch returns at once; batches already executed are not undone here.
    if (!db.ExecSql("UPDATE `" + table + "` SET `" + field + "` = CASE id" + cases + " END WHERE id IN (" + ids + ")"))
      return db.LastError();
  }
  return {};
}

/// parent_count of every class: the classes of the snapshot met walking its `extends` chain
/// (a name declared twice is the first class of that name; a cycle ends the walk).
std::string WriteParentCounts(TDataBase& db) {
  struct TClass {
    std::string ExtendsNameSpace, ExtendsName;
  };
  std::vector<std::pair<std::int64_t, TClass>> classes;
  std::map<std::pair<std::string, std::string>, std::size_t> byName;
  for (const TQueryRow& row :
       db.QueryRows("SELECT id, namespace, name, extends_namespace, extends_class_name FROM class ORDER BY id")) {
    // emplace keeps the first index for a repeated namespace and name, and rows arrive by id, so
    // the lowest id stands for that name.
    byName.emplace(std::make_pair(row.Values[1], row.Values[2]), classes.size());
    classes.push_back({std::stoll(row.Values[0]), {row.Values[3], row.Values[4]}});
  }
  std::map<std::int64_t, std::int64_t> counts;
  for (const auto& [id, item] : classes) {
    std::int64_t count = 0;
    std::set<std::size_t> seen;
    const TClass* at = &item;
    // Stops at an empty extends name, at a parent outside the snapshot, or at a class already
    // visited. With A extends B, B extends C and C extends an external class, A gets 2, B gets 1
    // and C gets nothing, which WriteByIds writes as 0.
    for (;;) {
      const auto parent = byName.find({at->ExtendsNameSpace, at->ExtendsName});
      if (at->ExtendsName.empty() || parent == byName.end() || !seen.insert(parent->second).second) break;
      ++count;
      at = &classes[parent->second].second;
    }
    if (count > 0) counts[id] = count;
  }
  return WriteByIds(db, "class", "parent_count", counts);
}

/// related_dependency_count of every class, interface, enum and trait: the sum of the
/// dependency counts of the other types of the snapshot its dependency records name (each type
/// once, found by the letter the record gives it).
std::string WriteRelatedDependencyCounts(TDataBase& db) {
  using TKey = std::tuple<std::string, std::string, std::string>;  // letter, namespace, name
  const std::pair<const char*, const char*> tables[] = {
      {"class", "C"}, {"interface", "I"}, {"enum", "E"}, {"trait", "T"}};
  std::map<TKey, std::int64_t> countOf;
  std::map<TKey, std::vector<std::pair<const char*, std::int64_t>>> idsOf;
  for (const auto& [table, letter] : tables)
    for (const TQueryRow& row :
         db.QueryRows(std::string("SELECT id, namespace, name, dependency_count FROM `") + table + "` ORDER BY id")) {
      const TKey key{letter, row.Values[1], row.Values[2]};
      // For a repeated key the first dependency_count is kept, while idsOf collects every id, so
      // all duplicates receive the same sum.
      countOf.emplace(key, row.IsNull[3] ? 0 : std::stoll(row.Values[3]));
      idsOf[key].emplace_back(table, std::stoll(row.Values[0]));
    }
  std::map<TKey, std::int64_t> related;
  std::set<std::pair<TKey, TKey>> seen;  // each depended-on type once per owner
  for (const TQueryRow& row :
       db.QueryRows("SELECT object_type, object_namespace, object_name, dpc_object_type, dpc_object_namespace, "
                    "dpc_object_name FROM dpc WHERE object_type <> ''")) {
    const TKey owner{row.Values[0], row.Values[1], row.Values[2]};
    const TKey target{row.Values[3], row.Values[4], row.Values[5]};
    // Self-dependencies are skipped, and seen counts each owner and target pair once. An owner
    // that names B (count 4) twice and I (count 2) once gets 6.
    if (owner == target || !seen.emplace(owner, target).second) continue;
    const auto found = countOf.find(target);
    // A target that is not a class, interface, enum or trait of the snapshot adds nothing.
    if (found != countOf.end()) related[owner] += found->second;
  }
  std::map<std::string, std::map<std::int64_t, std::int64_t>> values;
  for (const auto& [owner, sum] : related) {
    const auto ids = idsOf.find(owner);
    // Owners with no row in the four tables, or with a zero sum, are left out; WriteByIds then
    // writes 0 for them.
    if (ids == idsOf.end() || sum == 0) continue;
    for (const auto& [table, id] : ids->second) values[table][id] = sum;
  }
  // values[table] creates an empty map for a table without sums, so stale counts in that table are
  // still reset to 0.
  for (const auto& [table, letter] : tables)
    if (std::string e = WriteByIds(db, table, "related_dependency_count", values[table]); !e.empty()) return e;
  return {};
}

/// The counts of every directory: the PHP files in it and below it, what they declare and their
/// namespaces.
std::string WriteDirCounts(TDataBase& db) {
  const char* const* kFields = TCountColumns::DirSumFields();
  constexpr std::size_t kSums = TCountColumns::kDirSums;
  struct TDir {
    std::int64_t Sums[kSums] = {};
    std::int64_t Count = 0;  // the stored namespace_count
  };
  std::map<std::string, std::int64_t> idOf;
  std::set<std::string> names;
  std::string stored = "SELECT id, name";
  for (std::size_t i = 0; i < kSums; ++i) stored += std::string(", ") + kFields[i];
  std::map<std::int64_t, TDir> now;
  for (const TQueryRow& row : db.QueryRows(stored + ", namespace_count FROM dir")) {
    const std::int64_t id = std::stoll(row.Values[0]);
    idOf.emplace(row.Values[1], id);
    names.insert(row.Values[1]);
    TDir& current = now[id];
    // A NULL stored value becomes -1, so it never equals a computed count and the row gets
    // written.
    for (std::size_t i = 0; i < kSums; ++i) current.Sums[i] = row.IsNull[i + 2] ? -1 : std::stoll(row.Values[i + 2]);
    current.Count = row.IsNull[kSums + 2] ? -1 : std::stoll(row.Values[kSums + 2]);
  }
  std::map<std::int64_t, TCountColumns::TDirCounts> dirs;
  // A directory name stored twice has its counts written only to the id first read for it.
  for (auto& [name, counts] : TCountColumns::CountDirs(db, names)) dirs[idOf.at(name)] = std::move(counts);
  // Only the directories whose counts differ from the stored ones are written.
  for (auto it = dirs.begin(); it != dirs.end();) {
    const TDir& current = now[it->first];
    const bool same = std::equal(std::begin(current.Sums), std::end(current.Sums), std::begin(it->second.Sums)) &&
                      current.Count == static_cast<std::int64_t>(it->second.NameSpaces.size());
    it = same ? dirs.erase(it) : std::next(it);
  }
  auto it = dirs.begin();
  while (it != dirs.end()) {
    std::string sets[kSums + 1], ids;
    // Up to 500 directories per statement. Each statement sets all eleven columns, with one CASE
    // per column over the same ids.
    for (int n = 0; n < 500 && it != dirs.end(); ++n, ++it) {
      const std::string when = " WHEN " + std::to_string(it->first) + " THEN ";
      for (std::size_t i = 0; i < kSums; ++i) sets[i] += when + std::to_string(it->second.Sums[i]);
      sets[kSums] += when + std::to_string(it->second.NameSpaces.size());
      ids += (ids.empty() ? "" : ",") + std::to_string(it->first);
    }
    std::string sql = "UPDATE dir SET ";
    for (std::size_t i = 0; i < kSums; ++i) sql += std::string(kFields[i]) + " = CASE id" + sets[i] + " END, ";
    sql += "namespace_count = CASE id" + sets[kSums] + " END WHERE id IN (" + ids + ")";
    if (!db.ExecSql(sql)) return db.LastError();
  }
  return {};
}

}  // namespace

// The order must match Sums and the query columns in CountDirs, where the literal 1 stands for
// file_count.
const char* const* TCountColumns::DirSumFields() {
  static const char* const kFields[kDirSums] = {
      "file_count",  "size",       "line_count",      "function_count", "method_count",
      "class_count", "enum_count", "interface_count", "trait_count",    "total_token_count"};
  return kFields;
}

std::map<std::string, TCountColumns::TDirCounts> TCountColumns::CountDirs(TDataBase& db,
                                                                          const std::set<std::string>& dirNames) {
  std::map<std::string, TDirCounts> dirs;
  // Inserts zeroed counts, so a directory without files is still written with 0s.
  for (const std::string& name : dirNames) dirs[name];  // every directory, counted from 0
  for (const TQueryRow& row : db.QueryRows(
           "SELECT dir_name, namespace, 1, size, line_count, function_count, method_count, class_count, enum_count, "
           "interface_count, trait_count, total_token_count FROM file")) {
    std::string dir = row.Values[0];
    // A file in "a/b/c" adds to "a/b/c", then "a/b", then "a". The walk stops when no slash is
    // left or the slash is the first character, and it skips directories not in dirNames but keeps
    // climbing.
    for (;;) {
      const auto found = dirs.find(dir);
      if (found != dirs.end()) {
        TDirCounts& into = found->second;
        for (std::size_t i = 0; i < kDirSums; ++i)
          if (!row.IsNull[i + 2]) into.Sums[i] += std::stoll(row.Values[i + 2]);
        // NULL or empty namespaces are not counted in namespace_count.
        if (!row.IsNull[1] && !row.Values[1].empty()) into.NameSpaces.insert(row.Values[1]);
      }
      const std::size_t slash = dir.rfind('/');
      if (slash == std::string::npos || slash == 0) break;
      dir.resize(slash);
    }
  }
  return dirs;
}

// The namespace UPDATE runs before parent and related dependency counts. With dirCounts false the
// directory rows keep their stored counts.
std::string TCountColumns::Execute(TDataBase& db, bool dirCounts) {
  if (dirCounts)
    if (std::string e = WriteDirCounts(db); !e.empty()) return e;
  if (!db.ExecSql(kNameSpaceCounts)) return db.LastError();
  if (std::string e = WriteParentCounts(db); !e.empty()) return e;
  return WriteRelatedDependencyCounts(db);
}

}  // namespace vintrel
