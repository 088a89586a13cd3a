#pragma once
// The dependency graph of one type: the type in the middle, the types it depends on up to a
// depth, the types that use it, edges labelled with the kinds of dependency, vendor types and
// types the snapshot does not hold marked, edges on cycles marked; as DOT text, and laid out
// and drawn by Graphviz as SVG or PNG. Dpc (dependency): a type that another type uses.
#include <cstddef>
#include <string>
#include <vector>

namespace vintrel {

class TCodeDbData;

/// One node: a type, or a namespace collapsed into one node (`Members` > 0).
struct TDpcGraphNode {
  std::string ObjectType;  ///< type code "C", "E", "I", "T" (empty for a collapsed namespace)
  std::string NameSpace;
  std::string Name;
  int Level = 0;          ///< 0 the chosen type, n steps of dependency away, -1 a user of it
  bool IsVendor = false;  ///< declared in a vendor directory
  bool IsKnown = true;    ///< declared in the snapshot
  int Members = 0;        ///< types a collapsed namespace stands for
};

struct TDpcGraphEdge {
  std::size_t From = 0;
  std::size_t To = 0;
  std::vector<std::string> DpcTypes;  ///< dependency codes, in the order first seen
  bool InCycle = false;               ///< both ends lie on one cycle of the graph
};

struct TDpcGraph {
  std::vector<TDpcGraphNode> Nodes;  ///< Nodes[0] is the chosen type
  std::vector<TDpcGraphEdge> Edges;
  std::string Notice;  ///< says which namespaces were collapsed, empty otherwise
};

/// Builds the graph of a type from the snapshot's dependency table and its class, enum,
/// interface and trait tables (loaded when they are not), each type with the kind it is
/// declared as.
class TDpcGraphBuilder {
 public:
  explicit TDpcGraphBuilder(TCodeDbData& codeData);

  /// `depth`: steps of dependency followed outward (1: direct dependencies only). The types
  /// that use the chosen type directly are always drawn. Beyond `nodeLimit` nodes, the
  /// namespaces with most types are collapsed into one node each until the graph fits or
  /// nothing is left to collapse.
  TDpcGraph Execute(const std::string& objectType, const std::string& objectNameSpace, const std::string& objectName,
                    int depth = 2, std::size_t nodeLimit = 60);

 private:
  TCodeDbData& FCodeData;
};

/// Words for a dependency code: "E" "extends", "R" "returns", "P" "property", "A" "argument",
/// "U" "uses", "I" "implements", "O" "creates"; other codes as they are.
std::string DpcTypeWord(const std::string& dpcType);

/// The id of node `index` in the drawing: "type" for the chosen type, "n<index>" for the others.
std::string DpcGraphNodeId(std::size_t index);

/// The graph as Graphviz DOT text (left to right; the chosen type bold and yellow, vendor
/// types grey, types outside the snapshot dashed, users' edges blue, edges on a cycle red),
/// each node with its id (DpcGraphNodeId), which the SVG drawing keeps.
std::string DpcGraphToDot(const TDpcGraph& graph);

/// Lays out DOT text with Graphviz's "dot" and draws it in `format` ("svg" or "png"). Answers
/// the drawing, or an empty text with `error` set. Safe to call from any thread (calls are
/// taken one at a time).
std::string RenderDpcGraph(const std::string& dotText, const std::string& format, std::string& error);

}  // namespace vintrel
