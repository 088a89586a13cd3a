#include "structure/ProjectStructureExample.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "structure/DataSetNodeDef.h"
#include "structure/FileNameParser.h"
#include "util/tavik_functions.h"

namespace vintrel {

namespace {

/// The values of a parameter row: split at CR, LF, space, ",", "|", ";" and ":", trimmed,
/// empty pieces dropped.
std::vector<std::string> SplitValues(const std::string& text) {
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

struct TGenerated {
  std::string Name;
  std::vector<std::pair<std::string, std::string>> Values;
};

int ExampleTypeOrder(const std::string& type) {
  static const std::vector<std::string> kOrder = {"dir",       "file",     "function",      "class",
                                                  "interface", "enum",     "trait",         "method",
                                                  "property",  "argument", "argument_type", "result_type"};
  for (std::size_t i = 0; i < kOrder.size(); ++i)
    if (kOrder[i] == type) return static_cast<int>(i);
  return -1;
}

}  // namespace

std::string GenerateExample(TDataSetNodeDef& defs, TRecordTable& params, std::vector<TExampleNode>& example) {
  example.clear();
  struct TDef {
    std::int64_t Id, Parent, Level;
    std::string Type, Name, Access;
    bool IsAbstract, IsReadOnly, IsStatic;
  };
  std::vector<TDef> defList;
  {
    const bool filtered = defs.Filtered();
    if (filtered) defs.SetFiltered(false);
    const TBookmark mark = defs.GetBookmark();
    for (defs.First(); !defs.Eof(); defs.Next())
      defList.push_back({defs.FieldByName("id").AsInteger(), defs.FieldByName("parent_id").AsInteger(),
                         defs.FieldByName("level").AsInteger(), defs.FieldByName("node_type").AsString(),
                         defs.FieldByName("name").AsString(), defs.FieldByName("access").AsString(),
                         defs.FieldByName("is_abstract").AsBoolean(), defs.FieldByName("is_readonly").AsBoolean(),
                         defs.FieldByName("is_static").AsBoolean()});
    if (filtered) defs.SetFiltered(true);
    if (!mark.IsEmpty()) defs.GotoBookmark(mark);
  }
  std::multimap<std::string, std::string> paramValues;  // name -> values text, one per row
  {
    const bool filtered = params.Filtered();
    if (filtered) params.SetFiltered(false);
    for (params.First(); !params.Eof(); params.Next())
      paramValues.emplace(params.FieldByName("name").AsString(), params.FieldByName("values").AsString());
    if (filtered) params.SetFiltered(true);
  }

  std::vector<TExampleNode> records;
  std::int64_t counter = 1;
  TFileNameParser parser;
  for (std::int64_t level = 1; level <= 1000; ++level) {
    bool any = false;
    for (const TDef& d : defList) {
      if (d.Level != level) continue;
      any = true;
      if (d.Id == 1) {
        TExampleNode root;
        root.Id = 1;
        root.DefId = 1;
        root.Level = d.Level;
        root.NodeType = d.Type;
        root.Name = "root";
        root.Access = d.Access;
        records.push_back(root);
        continue;
      }
      TFileNameParserResult parsed;
      parser.Execute(d.Name, parsed);
      if (!parsed.ErrorMsg.empty()) {
        example.clear();
        return {};
      }
      std::vector<TGenerated> names = {{d.Name, {}}};
      for (const std::string& p : parsed.Params) {
        std::vector<std::string> values;
        if (p == "*") {
          values = {"any_a", "any_b"};
        } else {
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
          for (const TGenerated& g : names) expanded.push_back({tavik_replace_all(g.Name, "[" + p + "]", v), {{p, v}}});
        names = std::move(expanded);
      }
      // Every example record of the parent definition gets one record per generated name.
      std::vector<std::size_t> parents;
      for (std::size_t i = 0; i < records.size(); ++i)
        if (records[i].DefId == d.Parent) parents.push_back(i);
      for (const TGenerated& g : names) {
        for (std::size_t pi : parents) {
          const TExampleNode parent = records[pi];
          std::vector<std::int64_t> line = parent.ParentIds;
          line.push_back(parent.Id);
          std::string name = tavik_trim(g.Name);
          for (std::int64_t ancestor : line)
            for (const TExampleNode& r : records)
              if (r.Id == ancestor)
                for (const auto& [param, value] : r.Values) name = tavik_replace_all(name, "{" + param + "}", value);
          TExampleNode n;
          n.Id = ++counter;
          n.ParentId = parent.Id;
          n.DefId = d.Id;
          n.Level = d.Level;
          n.NodeType = d.Type;
          n.Name = name;
          n.IsAbstract = d.IsAbstract;
          n.IsReadOnly = d.IsReadOnly;
          n.IsStatic = d.IsStatic;
          n.Access = d.Access;
          n.ParentIds = line;
          n.Values = g.Values;
          records.push_back(std::move(n));
        }
      }
    }
    if (!any) break;
  }

  // {dir}, {file}, {type}: the nearest enclosing names.
  std::map<std::int64_t, std::size_t> byId;
  for (std::size_t i = 0; i < records.size(); ++i) byId[records[i].Id] = i;
  for (TExampleNode& r : records) {
    if (r.Name.find('{') == std::string::npos) continue;
    std::string dir, file, type;
    bool haveDir = false, haveFile = false, haveType = false;
    for (auto a = r.ParentIds.rbegin(); a != r.ParentIds.rend(); ++a) {
      const TExampleNode& p = records[byId[*a]];
      if (!haveDir && p.NodeType == "dir")
        dir = p.Name, haveDir = true;
      else if (!haveFile && p.NodeType == "file") {
        const std::size_t dot = p.Name.rfind('.');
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
  std::map<std::int64_t, std::vector<std::size_t>> children;
  for (std::size_t i = 0; i < records.size(); ++i)
    if (records[i].Id != 1 && ExampleTypeOrder(records[i].NodeType) >= 0) children[records[i].ParentId].push_back(i);
  for (auto& [parent, list] : children)
    std::stable_sort(list.begin(), list.end(), [&](std::size_t a, std::size_t b) {
      const int ta = ExampleTypeOrder(records[a].NodeType), tb = ExampleTypeOrder(records[b].NodeType);
      return ta != tb ? ta < tb : records[a].Name < records[b].Name;
    });
  auto root = byId.find(1);
  if (root == byId.end()) return {};
  std::int64_t sequence = 0;
  std::function<void(std::size_t)> visit = [&](std::size_t i) {
    TExampleNode n = records[i];
    n.Sequence = ++sequence;
    example.push_back(std::move(n));
    auto k = children.find(records[i].Id);
    if (k != children.end())
      for (std::size_t c : k->second) visit(c);
  };
  visit(root->second);
  return {};
}

}  // namespace vintrel
