// The dependency graph of one type and its drawing. Dpc (dependency): a type that another
// type uses.
#include "browse/DpcGraph.h"

#include <graphviz/cgraph.h>
#include <graphviz/gvc.h>

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

#include "browse/ObjectTypeLookup.h"
#include "snapshot/CodeDbData.h"
#include "util/RecordTable.h"

namespace vintrel {

namespace {

// Joins kind, namespace and name with the ASCII unit separator; an empty kind gives the kind-free
// key used to look up declared types by namespace and name.
std::string NodeKey(std::string_view type, std::string_view nameSpace, std::string_view name) {
  std::string key(type);
  key += '\x1f';
  key += nameSpace;
  key += '\x1f';
  key += name;
  return key;
}

struct TDpcLink {
  std::string To;  // key of the other side
  std::string DpcType;
};

/// The dependency table as lists of links, both ways, read once over its stored rows (the
/// table's filter does not matter).
struct TDpcIndex {
  // Keys are NodeKey values; every key of Outgoing and every link's To also has an entry in Types,
  // which Execute relies on when it calls at.
  std::map<std::string, std::vector<TDpcLink>> Outgoing;
  std::map<std::string, std::vector<TDpcLink>> Incoming;
  // emplace keeps the node that was read first for a key.
  std::map<std::string, TDpcGraphNode> Types;  // the nodes as the keys name them
};

std::string CellText(const TRecordTable& table, std::uint32_t row, int field) {
  return std::string(table.CellOfRow(row, field).Text);
}

/// A type declared in the snapshot: its kind and whether it is vendor code.
struct TDeclaredType {
  std::string Code;
  bool IsVendor = false;
};

/// The class, enum, interface and trait tables (loaded when they are not) by namespace and name.
std::map<std::string, TDeclaredType> ReadDeclaredTypes(TCodeDbData& codeData) {
  const struct {
    const char* Code;
    const char* DataSetName;
  } tables[] = {{"C", "DataSetClass"}, {"E", "DataSetEnum"}, {"I", "DataSetInterface"}, {"T", "DataSetTrait"}};
  std::map<std::string, TDeclaredType> declared;
  // Tables are read in the order C, E, I, T, and emplace keeps the first entry, so a namespace and
  // name declared in two tables keep the earlier kind.
  for (const auto& t : tables) {
    TDataSetBase& table = codeData.GetDataSet(t.DataSetName, true);
    const int nameSpace = table.FieldByName("namespace").Index();
    const int name = table.FieldByName("name").Index();
    const int isVendor = table.FieldByName("is_vendor").Index();
    // Physical rows are walked and deleted ones skipped, so any filter on the table is ignored.
    for (std::uint32_t row = 0; row < table.PhysicalRowCount(); ++row) {
      if (table.RowDeleted(row)) continue;
      // The vendor flag counts as set when it is stored either as a true boolean or as a non-zero
      // integer.
      const TRecordTable::TCellValue vendor = table.CellOfRow(row, isVendor);
      declared.emplace(NodeKey("", table.CellOfRow(row, nameSpace).Text, table.CellOfRow(row, name).Text),
                       TDeclaredType{t.Code, vendor.Bool || vendor.Int != 0});
    }
  }
  return declared;
}

/// A type a dependency row depends on, with the kind it is declared as.
TDpcGraphNode DependedOnType(std::string objectType, const std::string& nameSpace, const std::string& name,
                             const std::map<std::string, TDeclaredType>& declared) {
  TDpcGraphNode node{std::move(objectType), nameSpace, name};
  // The row's own kind is kept only when the snapshot declares no type with that namespace and
  // name.
  if (const auto found = declared.find(NodeKey("", node.NameSpace, node.Name)); found != declared.end())
    node.ObjectType = found->second.Code;
  return node;
}

TDpcIndex ReadDpcIndex(TDataSetBase& dpc, const std::map<std::string, TDeclaredType>& declared) {
  TDpcIndex index;
  const int objectType = dpc.FieldByName("object_type").Index();
  const int objectNameSpace = dpc.FieldByName("object_namespace").Index();
  const int objectName = dpc.FieldByName("object_name").Index();
  const int dpcObjectType = dpc.FieldByName("dpc_object_type").Index();
  const int dpcObjectNameSpace = dpc.FieldByName("dpc_object_namespace").Index();
  const int dpcObjectName = dpc.FieldByName("dpc_object_name").Index();
  const int dpcType = dpc.FieldByName("dpc_type").Index();
  // Each row becomes one outgoing link from the user and one incoming link to the depended-on
  // type, both with the row's code; duplicate rows give duplicate links, which AddEdge later
  // merges.
  for (std::uint32_t row = 0; row < dpc.PhysicalRowCount(); ++row) {
    if (dpc.RowDeleted(row)) continue;
    TDpcGraphNode from{CellText(dpc, row, objectType), CellText(dpc, row, objectNameSpace),
                       CellText(dpc, row, objectName)};
    TDpcGraphNode to = DependedOnType(CellText(dpc, row, dpcObjectType), CellText(dpc, row, dpcObjectNameSpace),
                                      CellText(dpc, row, dpcObjectName), declared);
    const std::string fromKey = NodeKey(from.ObjectType, from.NameSpace, from.Name);
    const std::string toKey = NodeKey(to.ObjectType, to.NameSpace, to.Name);
    const std::string kind = CellText(dpc, row, dpcType);
    index.Outgoing[fromKey].push_back({toKey, kind});
    index.Incoming[toKey].push_back({fromKey, kind});
    index.Types.emplace(fromKey, std::move(from));
    index.Types.emplace(toKey, std::move(to));
  }
  return index;
}

/// Marks the nodes declared in the snapshot and those of them that are vendor code.
void MarkDeclared(const std::map<std::string, TDeclaredType>& declared, std::vector<TDpcGraphNode>& nodes) {
  for (TDpcGraphNode& node : nodes) {
    const auto found = declared.find(NodeKey("", node.NameSpace, node.Name));
    // A node counts as known only when the declared kind matches its own, so a name declared as a
    // class but drawn with another kind stays unknown.
    node.IsKnown = found != declared.end() && found->second.Code == node.ObjectType;
    node.IsVendor = node.IsKnown && found->second.IsVendor;
  }
}

/// Nodes and edges under construction, edges merged per pair of nodes.
class TGraphAssembly {
 public:
  // Answers the index of the node with that key, adding it with `level` only the first time; a
  // later call keeps the first level.
  std::size_t AddNode(const std::string& key, const TDpcGraphNode& node, int level) {
    const auto [it, added] = FNodeOf.emplace(key, FGraph.Nodes.size());
    if (added) {
      FGraph.Nodes.push_back(node);
      FGraph.Nodes.back().Level = level;
    }
    return it->second;
  }
  bool HasNode(const std::string& key) const { return FNodeOf.count(key) != 0; }
  // There is one edge per ordered pair of node indices; each further code is appended once, in the
  // order first seen.
  void AddEdge(std::size_t from, std::size_t to, const std::string& dpcType) {
    const auto [it, added] = FEdgeOf.emplace(std::make_pair(from, to), FGraph.Edges.size());
    if (added) FGraph.Edges.push_back({from, to, {}, false});
    std::vector<std::string>& kinds = FGraph.Edges[it->second].DpcTypes;
    if (std::find(kinds.begin(), kinds.end(), dpcType) == kinds.end()) kinds.push_back(dpcType);
  }
  // Moves the graph out; call it once, after all nodes and edges are added.
  TDpcGraph Take() { return std::move(FGraph); }

 private:
  TDpcGraph FGraph;
  std::map<std::string, std::size_t> FNodeOf;
  std::map<std::pair<std::size_t, std::size_t>, std::size_t> FEdgeOf;
};

/// Marks the edges whose ends lie in one strongly connected part of the graph (Tarjan).
void MarkCycles(TDpcGraph& graph) {
  const std::size_t count = graph.Nodes.size();
  std::vector<std::vector<std::size_t>> next(count);
  for (const TDpcGraphEdge& edge : graph.Edges) next[edge.From].push_back(edge.To);
  std::vector<int> order(count, -1), low(count, 0), part(count, -1);
  std::vector<bool> onStack(count, false);
  std::vector<std::size_t> stack;
  int counter = 0, parts = 0;
  std::function<void(std::size_t)> visit = [&](std::size_t v) {
    // order is the visit number, and low is the smallest visit number reachable through nodes
    // still on the stack.
    order[v] = low[v] = counter++;
    stack.push_back(v);
    onStack[v] = true;
    for (const std::size_t w : next[v]) {
      if (order[w] < 0) {
        visit(w);
        low[v] = std::min(low[v], low[w]);
      } else if (onStack[w]) {
        low[v] = std::min(low[v], order[w]);
      }
    }
    // A node whose low equals its own order is the root of a part: the stack down to it is popped
    // and given one part number.
    if (low[v] != order[v]) return;
    std::size_t w = 0;
    do {
      w = stack.back();
      stack.pop_back();
      onStack[w] = false;
      part[w] = parts;
    } while (w != v);
    ++parts;
  };
  // Every unvisited node starts a walk, so parts not reachable from node 0, such as users of the
  // chosen type, are numbered too.
  for (std::size_t v = 0; v < count; ++v)
    if (order[v] < 0) visit(v);
  // Both ends in the same part mark the edge; a self edge is always marked, and an edge between
  // two different parts never is.
  for (TDpcGraphEdge& edge : graph.Edges) edge.InCycle = part[edge.From] == part[edge.To];
}

bool IsGlobalNameSpace(const std::string& nameSpace) { return nameSpace.empty() || nameSpace == "-global-"; }

/// Collapses the namespaces with most nodes (never the chosen type) until the graph has at
/// most `nodeLimit` nodes or no namespace holds two nodes.
void CollapseNameSpaces(TDpcGraph& graph, std::size_t nodeLimit) {
  if (graph.Nodes.size() <= nodeLimit) return;
  std::map<std::string, std::size_t> countOf;
  // Starts at 1 so the chosen type never counts towards its namespace.
  for (std::size_t i = 1; i < graph.Nodes.size(); ++i) ++countOf[graph.Nodes[i].NameSpace];
  std::vector<std::pair<std::string, std::size_t>> byCount(countOf.begin(), countOf.end());
  // Largest namespaces first; stable_sort keeps equal counts in the map's name order.
  std::stable_sort(byCount.begin(), byCount.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  std::map<std::string, bool> collapsed;
  std::size_t nodes = graph.Nodes.size();
  for (const auto& [nameSpace, members] : byCount) {
    // Collapsing n members saves n - 1 nodes. Example: 70 nodes, limit 60, counts 8, 5, 3: the
    // first gives 63, the second 59, and the loop stops before the third.
    if (nodes <= nodeLimit || members < 2) break;
    collapsed[nameSpace] = true;
    nodes -= members - 1;
  }
  if (collapsed.empty()) return;

  TGraphAssembly assembly;
  std::vector<std::size_t> newIndex(graph.Nodes.size());
  for (std::size_t i = 0; i < graph.Nodes.size(); ++i) {
    const TDpcGraphNode& node = graph.Nodes[i];
    // The chosen type stays its own node even when its namespace is collapsed.
    if (i == 0 || collapsed.count(node.NameSpace) == 0) {
      newIndex[i] = assembly.AddNode(NodeKey(node.ObjectType, node.NameSpace, node.Name), node, node.Level);
      continue;
    }
    TDpcGraphNode group{"", node.NameSpace, "", node.Level, node.IsVendor, node.IsKnown, 0};
    // All members of a collapsed namespace share one key, so AddNode answers the same group index
    // for each and keeps the group built from the first member.
    newIndex[i] = assembly.AddNode(NodeKey("", node.NameSpace, ""), group, node.Level);
  }
  TDpcGraph result = assembly.Take();
  for (std::size_t i = 1; i < graph.Nodes.size(); ++i) {
    TDpcGraphNode& target = result.Nodes[newIndex[i]];
    // Nodes with an empty kind are treated as groups: they count members, stay vendor only when
    // every member is vendor, are known when any member is, and take the smallest non-negative
    // level.
    if (!target.ObjectType.empty()) continue;
    ++target.Members;
    target.IsVendor = target.IsVendor && graph.Nodes[i].IsVendor;
    target.IsKnown = target.IsKnown || graph.Nodes[i].IsKnown;
    if (graph.Nodes[i].Level >= 0 && (target.Level < 0 || graph.Nodes[i].Level < target.Level))
      target.Level = graph.Nodes[i].Level;
  }
  // A second assembly re-adds the nodes in the same order, so their indices equal those in
  // newIndex, and then rebuilds the edges on them.
  TGraphAssembly edges;
  for (const TDpcGraphNode& node : result.Nodes)
    edges.AddNode(NodeKey(node.ObjectType, node.NameSpace, node.Name), node, node.Level);
  for (const TDpcGraphEdge& edge : graph.Edges) {
    const std::size_t from = newIndex[edge.From], to = newIndex[edge.To];
    // Edges inside one group are dropped; edges from several members to one node merge into one
    // edge that carries all their codes.
    if (from == to) continue;
    for (const std::string& kind : edge.DpcTypes) edges.AddEdge(from, to, kind);
  }
  TDpcGraph merged = edges.Take();
  merged.Notice = std::to_string(collapsed.size()) + (collapsed.size() == 1 ? " namespace" : " namespaces") +
                  " collapsed into one node each (more than " + std::to_string(nodeLimit) + " types): ";
  bool first = true;
  // Namespaces are listed in the map's name order, with the global one shown as "(global)".
  for (const auto& [nameSpace, unused] : collapsed) {
    merged.Notice += (first ? "" : ", ") + (IsGlobalNameSpace(nameSpace) ? std::string("(global)") : nameSpace);
    first = false;
  }
  graph = std::move(merged);
}

// Escapes backslash and double quote for a DOT string and turns a newline into DOT's \n line
// break.
std::string DotQuoted(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '\\' || c == '"') quoted += '\\';
    if (c == '\n') {
      quoted += "\\n";
      continue;
    }
    quoted += c;
  }
  return quoted + "\"";
}

// A group shows its namespace and, on a second line, its member count; a type shows its name, with
// its namespace below unless that is global.
std::string NodeLabel(const TDpcGraphNode& node) {
  if (node.Members > 0)
    return (IsGlobalNameSpace(node.NameSpace) ? std::string("(global)") : node.NameSpace) + "\\*\n" +
           std::to_string(node.Members) + " types";
  std::string label = node.Name;
  if (!IsGlobalNameSpace(node.NameSpace)) label += "\n" + node.NameSpace;
  return label;
}

// These attributes add to the defaults that DpcGraphToDot sets: the chosen type's colours win over
// vendor grey, any unknown node is dashed, and kinds without a shape here, such as "C", keep the
// default box.
std::string NodeAttributes(const TDpcGraphNode& node) {
  std::string attributes = "label=" + DotQuoted(NodeLabel(node));
  if (node.Level == 0)
    attributes += ", fillcolor=\"#ffd966\", penwidth=2";
  else if (node.IsVendor)
    attributes += ", fillcolor=\"#e6e6e6\", fontcolor=\"#555555\", color=\"#888888\"";
  if (!node.IsKnown) attributes += ", style=\"rounded,dashed\"";
  if (node.Members > 0)
    attributes += ", shape=folder";
  else if (node.ObjectType == "I")
    attributes += ", shape=component";
  else if (node.ObjectType == "T")
    attributes += ", shape=note";
  else if (node.ObjectType == "E")
    attributes += ", shape=hexagon";
  return attributes;
}

}  // namespace

std::string DpcTypeWord(const std::string& dpcType) {
  static const std::map<std::string, std::string> words = {
      {"E", "extends"},    {"R", "returns"}, {"P", "property"}, {"A", "argument"},   {"U", "uses"},
      {"I", "implements"}, {"O", "creates"}, {"S", "static"},   {"N", "instanceof"}, {"K", "catches"}};
  const auto found = words.find(dpcType);
  // Unknown codes come back unchanged.
  return found == words.end() ? dpcType : found->second;
}

std::string DpcGraphNodeId(std::size_t index) { return index == 0 ? "type" : "n" + std::to_string(index); }

TDpcGraphBuilder::TDpcGraphBuilder(TCodeDbData& codeData) : FCodeData(codeData) {}

TDpcGraph TDpcGraphBuilder::Execute(const std::string& objectType, const std::string& objectNameSpace,
                                    const std::string& objectName, int depth, std::size_t nodeLimit) {
  const std::map<std::string, TDeclaredType> declared = ReadDeclaredTypes(FCodeData);
  const TDpcIndex index = ReadDpcIndex(FCodeData.GetDataSet("DataSetDpc", true), declared);
  TGraphAssembly assembly;
  const std::string rootKey = NodeKey(objectType, objectNameSpace, objectName);
  // The chosen type is added first so it gets index 0 and level 0, which CollapseNameSpaces and
  // DpcGraphToDot rely on.
  assembly.AddNode(rootKey, TDpcGraphNode{objectType, objectNameSpace, objectName}, 0);

  // Outward, one level at a time; links to nodes already drawn are drawn too (cycles).
  std::vector<std::pair<std::string, std::size_t>> level{{rootKey, 0}};
  // A depth of 0 or less draws no dependencies; the walk also stops early once a level finds no
  // new nodes.
  for (int step = 1; step <= depth && !level.empty(); ++step) {
    std::vector<std::pair<std::string, std::size_t>> nextLevel;
    for (const auto& [key, node] : level) {
      const auto links = index.Outgoing.find(key);
      if (links == index.Outgoing.end()) continue;
      for (const TDpcLink& link : links->second) {
        // Checked before AddNode, which would add the node; only new nodes are expanded at the
        // next step, so the links of each node are followed once.
        const bool isNew = !assembly.HasNode(link.To);
        const std::size_t to = assembly.AddNode(link.To, index.Types.at(link.To), step);
        if (isNew) nextLevel.emplace_back(link.To, to);
        assembly.AddEdge(node, to, link.DpcType);
      }
    }
    level = std::move(nextLevel);
  }
  // The types that use the chosen one.
  if (const auto users = index.Incoming.find(rootKey); users != index.Incoming.end())
    for (const TDpcLink& link : users->second)
      assembly.AddEdge(assembly.AddNode(link.To, index.Types.at(link.To), -1), 0, link.DpcType);

  TDpcGraph graph = assembly.Take();
  // MarkDeclared runs before collapsing so that groups can combine their members' flags, and
  // MarkCycles runs after it so that red edges match the drawn nodes.
  MarkDeclared(declared, graph.Nodes);
  CollapseNameSpaces(graph, nodeLimit);
  MarkCycles(graph);
  return graph;
}

std::string DpcGraphToDot(const TDpcGraph& graph) {
  std::string dot = "digraph dpc {\n";
  dot += "  graph [rankdir=LR, fontname=\"Helvetica\", fontsize=10";
  if (!graph.Notice.empty()) dot += ", labelloc=b, label=" + DotQuoted(graph.Notice);
  dot += "];\n";
  dot += "  node [shape=box, style=\"rounded,filled\", fillcolor=\"#ffffff\", fontname=\"Helvetica\", fontsize=10];\n";
  dot += "  edge [fontname=\"Helvetica\", fontsize=9];\n";
  // DOT node names are n<index>, matching the edges' From and To; the id attribute is what
  // DpcGraphNodeId gives.
  for (std::size_t i = 0; i < graph.Nodes.size(); ++i)
    dot += "  n" + std::to_string(i) + " [" + NodeAttributes(graph.Nodes[i]) + ", id=" + DotQuoted(DpcGraphNodeId(i)) +
           "];\n";
  for (const TDpcGraphEdge& edge : graph.Edges) {
    std::string label;
    for (const std::string& kind : edge.DpcTypes) label += (label.empty() ? "" : ", ") + DpcTypeWord(kind);
    dot += "  n" + std::to_string(edge.From) + " -> n" + std::to_string(edge.To) + " [label=" + DotQuoted(label);
    // The cycle colour wins over the blue used for edges into the chosen type.
    if (edge.InCycle)
      dot += ", color=\"#c00000\", fontcolor=\"#c00000\", penwidth=2";
    else if (edge.To == 0)
      dot += ", color=\"#1f5fbf\", fontcolor=\"#1f5fbf\"";
    dot += "];\n";
  }
  return dot + "}\n";
}

namespace {

// Points at the running call's local buffer only while RenderDpcGraph holds its mutex.
std::string* graphvizMessages = nullptr;  // where Graphviz's messages go during a call

int CollectGraphvizMessage(char* message) {
  if (graphvizMessages != nullptr && message != nullptr) *graphvizMessages += message;
  // Returns 0, and drops the message when no call is collecting messages.
  return 0;
}

/// Graphviz's messages of a call, without its "Error: " prefix and line breaks.
std::string GraphvizMessage(const std::string& messages) {
  std::string text = messages;
  // Each prefix is removed once, and only from the very start of the text.
  for (const std::string prefix : {"Error: ", "Warning: "})
    if (text.rfind(prefix, 0) == 0) text.erase(0, prefix.size());
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  for (char& c : text)
    if (c == '\n') c = ' ';
  return text;
}

}  // namespace

std::string RenderDpcGraph(const std::string& dotText, const std::string& format, std::string& error) {
  // One Graphviz context for the whole run, used one call at a time: its text layout plugin
  // keeps a pointer to the last font it measured, which a freed context would leave dangling.
  static std::mutex graphvizMutex;
  const std::lock_guard<std::mutex> lock(graphvizMutex);
  static GVC_t* const context = gvContext();
  error.clear();
  if (context == nullptr) {
    error = "Graphviz could not be started";
    return {};
  }
  // Graphviz's messages come back in the error text instead of going to stderr.
  std::string messages;
  graphvizMessages = &messages;
  agseterrf(CollectGraphvizMessage);
  // Clears error state left by earlier calls on the shared context before the text is read.
  agreseterrors();
  Agraph_t* graph = agmemread(dotText.c_str());
  if (graph == nullptr) {
    error = "The graph text could not be read";
    // Only a failed read adds Graphviz's collected messages to the error text.
    if (!messages.empty()) error += ": " + GraphvizMessage(messages);
    graphvizMessages = nullptr;
    return {};
  }
  std::string drawing;
  if (gvLayout(context, graph, "dot") != 0) {
    error = "The graph could not be laid out";
  } else {
    char* data = nullptr;
    unsigned int length = 0;
    // A non-zero return or a null buffer counts as failure; the buffer is freed whenever one was
    // handed back.
    if (gvRenderData(context, graph, format.c_str(), &data, &length) != 0 || data == nullptr)
      error = "The graph could not be drawn as " + format;
    else
      drawing.assign(data, length);
    if (data != nullptr) gvFreeRenderData(data);
    // The layout is freed only after a successful layout; the graph is closed on every path after
    // a successful read.
    gvFreeLayout(context, graph);
  }
  agclose(graph);
  // Cleared so that Graphviz messages outside this call are not written into the finished local
  // string.
  graphvizMessages = nullptr;
  return drawing;
}

}  // namespace vintrel
