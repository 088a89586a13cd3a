/*
 * Builds the example tree of a node structure from the two tables. It reads every definition and
 * parameter row with any filter lifted, and expands the definitions level by level under every
 * example record of their parent definition. It then fills in {dir}, {file} and {type}, and emits
 * the records in sorted pre-order. A definition gets records only if its parent definition was
 * handled before it: on a lower level, or earlier on the same level. Every error return clears
 * `example` first.
 */
#include "structure/ProjectStructureExample.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "structure/DataSetNodeDef.h"
#include "structure/FileNameParser.h"
#include "util/tavik_functions.h"

namespace vintrel {

namespace {

/// The values of a parameter row: split at CR, LF, space, ",", "|", ";" and ":", trimmed,
/// empty pieces dropped.
std::vector<std::string> SplitValues(const std::string& text) {
  // The "\n" appended to the text flushes the last piece, so "a, b;c" gives "a", "b" and "c".
  std::vector<std::string> values;
  std::string piece;
  for (char c : text + "\n") {
    if (c == '\r' || c == '\n' || c == ' ' || c == ',' || c == '|' || c == ';' || c == ':') {
      piece = tavik_trim(piece);
      if (!piece.empty()) values.push_back(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  return values;
}

// A name produced from a template, with the (parameter, value) pair set by the last parameter
// substituted into it.
struct TGenerated {
  std::string Name;
  std::vector<std::pair<std::string, std::string>> Values;
};

// The position of a node type in the sibling order. Any other type gives -1, which keeps the
// record and everything below it out of the output.
int ExampleTypeOrder(const std::string& type) {
  static const std::vector<std::string> kOrder = {"dir",       "file",     "function",      "class",
                                                  "interface", "enum",     "trait",         "method",
                                                  "property",  "argument", "argument_type", "result_type"};
  for (std::size_t i = 0; i < kOrder.size(); ++i)
    if (kOrder[i] == type) return static_cast<int>(i);
  return -1;
}

}  // namespace

std::string GenerateExample(TDataSetNodeDef& defs, TRecordTable& params, std::vector<TExampleNode>& example,
                            std::string* notice) {
  example.clear();
  if (notice) notice->clear();
  struct TDef {
    std::int64_t Id, Parent, Level;
    std::string Type, Name, Access;
    bool IsAbstract, IsReadOnly, IsStatic;
  };
  // The definitions of each level, in table order.
  std::map<std::int64_t, std::vector<TDef>> defsOfLevel;
  {
    // The filter is lifted so that every definition is read, and the bookmark then puts the caller
    // back on their current row.
    const bool filtered = defs.Filtered();
    if (filtered) defs.SetFiltered(false);
    const TBookmark mark = defs.GetBookmark();
    for (defs.First(); !defs.Eof(); defs.Next()) {
      TDef d{defs.FieldByName("id").AsInteger(),          defs.FieldByName("parent_id").AsInteger(),
             defs.FieldByName("level").AsInteger(),       defs.FieldByName("node_type").AsString(),
             defs.FieldByName("name").AsString(),         defs.FieldByName("access").AsString(),
             defs.FieldByName("is_abstract").AsBoolean(), defs.FieldByName("is_readonly").AsBoolean(),
             defs.FieldByName("is_static").AsBoolean()};
      defsOfLevel[d.Level].push_back(std::move(d));
    }
    if (filtered) defs.SetFiltered(true);
    if (!mark.IsEmpty()) defs.GotoBookmark(mark);
  }
  // A multimap keeps duplicate parameter names, so count() can tell a parameter defined twice from
  // one defined once.
  std::multimap<std::string, std::string> paramValues;  // name -> values text, one per row
  {
    const bool filtered = params.Filtered();
    if (filtered) params.SetFiltered(false);
    for (params.First(); !params.Eof(); params.Next())
      paramValues.emplace(params.FieldByName("name").AsString(), params.FieldByName("values").AsString());
    if (filtered) params.SetFiltered(true);
  }

  std::vector<TExampleNode> records;
  std::unordered_map<std::int64_t, std::size_t> recordById;
  std::unordered_map<std::int64_t, std::vector<std::size_t>> recordsOfDef;  // in table order
  auto addRecord = [&](TExampleNode n) {
    recordById[n.Id] = records.size();
    recordsOfDef[n.DefId].push_back(records.size());
    records.push_back(std::move(n));
  };
  bool full = false;
  std::int64_t counter = 1;
  TFileNameParser parser;
  // The loop ends at the first level number that has no definitions, so a gap in the levels ends
  // generation there.
  for (std::int64_t level = 1; level <= 1000 && !full; ++level) {
    auto ofLevel = defsOfLevel.find(level);
    if (ofLevel == defsOfLevel.end()) break;
    for (const TDef& d : ofLevel->second) {
      // The definition with id 1 is the root: one record named "root", with no parent and no
      // values.
      if (d.Id == 1) {
        TExampleNode root;
        root.Id = 1;
        root.DefId = 1;
        root.Level = d.Level;
        root.NodeType = d.Type;
        root.Name = "root";
        root.Access = d.Access;
        addRecord(std::move(root));
        continue;
      }
      TFileNameParserResult parsed;
      parser.Execute(d.Name, parsed);
      // A template that does not parse gives an empty example and an empty result, not an error
      // text.
      if (!parsed.ErrorMsg.empty()) {
        example.clear();
        return {};
      }
      // More names than records still fit are never used: the list stops one past that, so
      // that the loop below sees the example is full.
      const std::size_t namesWanted = kMaxExampleRecords - records.size() + 1;
      // Trace: "[a]_[b]" with a = x,y and b = 1,2 becomes "x_[b]", "y_[b]", then "x_1", "y_1",
      // "x_2", "y_2", since each value of a parameter repeats all names so far.
      std::vector<TGenerated> names = {{d.Name, {}}};
      for (const std::string& p : parsed.Params) {
        std::vector<std::string> values;
        if (p == "*") {
          values = {"any_a", "any_b"};
        } else {
          // A parameter with no row, or with two or more rows, stops the whole example with this
          // error.
          if (paramValues.count(p) != 1) {
            example.clear();
            return "Param count is not equal 1 for param " + p;
          }
          values = SplitValues(paramValues.find(p)->second);
          // A wildcard parameter without listed values stands for any word, as [*] does: the
          // example shows it the same way instead of leaving its subtree out.
          if (values.empty()) values = {"any_a", "any_b"};
        }
        std::vector<TGenerated> expanded;
        for (const std::string& v : values)
          for (const TGenerated& g : names) {
            // This break leaves only the inner loop, but every later value then breaks at once, so
            // `expanded` stays at namesWanted.
            if (expanded.size() == namesWanted) break;
            expanded.push_back({tavik_replace_all(g.Name, "[" + p + "]", v), {{p, v}}});
          }
        names = std::move(expanded);
      }
      // Every example record of the parent definition gets one record per generated name.
      const auto parentsFound = recordsOfDef.find(d.Parent);
      if (parentsFound == recordsOfDef.end()) continue;
      // Taken as a copy, because addRecord appends to recordsOfDef while this list is walked.
      const std::vector<std::size_t> parents = parentsFound->second;
      for (const TGenerated& g : names) {
        for (std::size_t pi : parents) {
          // The check comes before adding, so the example never exceeds kMaxExampleRecords.
          if (records.size() >= kMaxExampleRecords) {
            full = true;
            break;
          }
          // The ancestors of the new record, root first, ending with its parent.
          std::vector<std::int64_t> line = records[pi].ParentIds;
          line.push_back(records[pi].Id);
          std::string name = tavik_trim(g.Name);
          // Ancestors are applied root first, and a replaced reference is gone, so the value given
          // nearest the root wins for a parameter named twice.
          if (name.find('{') != std::string::npos)
            for (std::int64_t ancestor : line)
              for (const auto& [param, value] : records[recordById.at(ancestor)].Values)
                name = tavik_replace_all(name, "{" + param + "}", value);
          TExampleNode n;
          // Ids run from 2 upward in generation order; 1 stays the root's.
          n.Id = ++counter;
          n.ParentId = records[pi].Id;
          n.DefId = d.Id;
          n.Level = d.Level;
          n.NodeType = d.Type;
          n.Name = name;
          n.IsAbstract = d.IsAbstract;
          n.IsReadOnly = d.IsReadOnly;
          n.IsStatic = d.IsStatic;
          n.Access = d.Access;
          n.ParentIds = std::move(line);
          n.Values = g.Values;
          addRecord(std::move(n));
        }
        if (full) break;
      }
      if (full) break;
    }
  }
  if (full && notice)
    *notice = "The example stops at " + std::to_string(kMaxExampleRecords) +
              " records: the definitions describe more than that";

  // {dir}, {file}, {type}: the nearest enclosing names.
  for (TExampleNode& r : records) {
    if (r.Name.find('{') == std::string::npos) continue;
    std::string dir, file, type;
    bool haveDir = false, haveFile = false, haveType = false;
    // The walk goes from the nearest ancestor outward, so each of the three takes the closest
    // enclosing name of its kind.
    for (auto a = r.ParentIds.rbegin(); a != r.ParentIds.rend(); ++a) {
      const TExampleNode& p = records[recordById.at(*a)];
      if (!haveDir && p.NodeType == "dir")
        dir = p.Name, haveDir = true;
      else if (!haveFile && p.NodeType == "file") {
        const std::size_t dot = p.Name.rfind('.');
        // The file name loses its last extension: "main.cpp" gives "main".
        file = dot == std::string::npos ? p.Name : p.Name.substr(0, dot);
        haveFile = true;
      } else if (!haveType && (p.NodeType == "class" || p.NodeType == "interface" || p.NodeType == "trait" ||
                               p.NodeType == "enum")) {
        type = p.Name, haveType = true;
      }
    }
    r.Name =
        tavik_replace_all(tavik_replace_all(tavik_replace_all(r.Name, "{dir}", dir), "{file}", file), "{type}", type);
  }

  // Pre-order from the root; "doc" and "extends" records and their subtrees drop out.
  std::unordered_map<std::int64_t, std::vector<std::size_t>> children;
  // The root is never a child. Records whose type is outside the order get no parent entry, so the
  // walk below never reaches them or their subtrees.
  for (std::size_t i = 0; i < records.size(); ++i)
    if (records[i].Id != 1 && ExampleTypeOrder(records[i].NodeType) >= 0) children[records[i].ParentId].push_back(i);
  for (auto& [parent, list] : children)
    std::stable_sort(list.begin(), list.end(), [&](std::size_t a, std::size_t b) {
      const int ta = ExampleTypeOrder(records[a].NodeType), tb = ExampleTypeOrder(records[b].NodeType);
      // Siblings sort by type position first and then by name in byte order. The stable sort keeps
      // generation order for equal names.
      return ta != tb ? ta < tb : records[a].Name < records[b].Name;
    });
  auto root = recordById.find(1);
  // Without a root record the example stays empty and no error is returned.
  if (root == recordById.end()) return {};
  std::int64_t sequence = 0;
  std::vector<std::size_t> stack{root->second};
  while (!stack.empty()) {
    const std::size_t i = stack.back();
    stack.pop_back();
    TExampleNode n = records[i];
    n.Sequence = ++sequence;
    example.push_back(std::move(n));
    auto k = children.find(records[i].Id);
    if (k != children.end())
      for (auto c = k->second.rbegin(); c != k->second.rend(); ++c) stack.push_back(*c);
  }
  return {};
}

}  // namespace vintrel
