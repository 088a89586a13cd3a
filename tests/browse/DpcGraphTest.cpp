// The dependency graph of a type: how far it reaches, users, cycles, vendor and unknown
// types, namespaces collapsed beyond the node limit, its DOT text and Graphviz's drawings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browse/DpcGraph.h"
#include "snapshot/CodeDbData.h"
#include "db/DataBase.h"
#include "util/RecordTable.h"

namespace vintrel {
namespace {

class DpcGraphTest : public ::testing::Test {
 protected:
  // All five type and dependency data sets are marked loaded, so the builder reads only the rows
  // that Link and Declare add.
  DpcGraphTest() : FCodeData(TCodeDbContext{FDataBase, "unused", "1.0"}) {
    for (const char* name : {"DataSetDpc", "DataSetClass", "DataSetEnum", "DataSetInterface", "DataSetTrait"})
      FCodeData.GetDataSet(name).FIsLoaded = true;  // filled here, never read from a server
  }

  /// `from` depends on `to` with `dpcType`; both are classes "Ns\\Name".
  void Link(const std::string& from, const std::string& dpcType, const std::string& to,
            const std::string& toType = "C") {
    // The depending side is always written as a class; only the depended-on type can vary.
    TDataSetBase& dpc = FCodeData.DataSetDpc();
    dpc.Append();
    // Splits at the last backslash: "App\\Http\\A" gives namespace "App\\Http" and name "A".
    const auto split = [](const std::string& name) {
      const std::size_t slash = name.rfind('\\');
      return std::make_pair(name.substr(0, slash), name.substr(slash + 1));
    };
    dpc.FieldByName("object_type").SetAsString("C");
    dpc.FieldByName("object_namespace").SetAsString(split(from).first);
    dpc.FieldByName("object_name").SetAsString(split(from).second);
    dpc.FieldByName("dpc_object_type").SetAsString(toType);
    dpc.FieldByName("dpc_object_namespace").SetAsString(split(to).first);
    dpc.FieldByName("dpc_object_name").SetAsString(split(to).second);
    dpc.FieldByName("dpc_type").SetAsString(dpcType);
    dpc.Post();
  }
  // A type with a row here is a declared one; Named in the DOT test has no row and is drawn dashed
  // as a note.
  void Declare(const std::string& nameSpace, const std::string& name, bool isVendor,
               const char* dataSetName = "DataSetClass") {
    TDataSetBase& classes = FCodeData.GetDataSet(dataSetName);
    classes.Append();
    classes.FieldByName("namespace").SetAsString(nameSpace);
    classes.FieldByName("name").SetAsString(name);
    classes.FieldByName("is_vendor").SetAsBoolean(isVendor);
    classes.Post();
  }
  // A collapsed node, one with Members above zero, is shown as "Ns\\*count".
  static std::vector<std::string> NodeNames(const TDpcGraph& graph) {
    std::vector<std::string> names;
    for (const TDpcGraphNode& node : graph.Nodes)
      names.push_back(node.Members > 0 ? node.NameSpace + "\\*" + std::to_string(node.Members) : node.Name);
    return names;
  }

  TDataBase FDataBase;  // never connected
  TCodeDbData FCodeData;
};

// Depth bounds only the outward walk. The user U depends on A and is added at any depth, last, at
// level -1. Because the graph is a chain, there is one edge fewer than there are nodes.
TEST_F(DpcGraphTest, DepthBoundsTheWalkOutwardButUsersAreAlwaysDrawn) {
  Link("App\\A", "E", "App\\B");
  Link("App\\B", "P", "App\\C");
  Link("App\\C", "R", "App\\D");
  Link("App\\U", "O", "App\\A");
  const struct {
    int Depth;
    std::vector<std::string> Names;
  } cases[] = {
      {0, {"A", "U"}},
      {1, {"A", "B", "U"}},
      {2, {"A", "B", "C", "U"}},
      {5, {"A", "B", "C", "D", "U"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Depth);
    const TDpcGraph graph = TDpcGraphBuilder(FCodeData).Execute("C", "App", "A", c.Depth);
    EXPECT_EQ(NodeNames(graph), c.Names);
    EXPECT_EQ(graph.Edges.size(), c.Names.size() - 1);
    EXPECT_EQ(graph.Nodes.back().Level, -1);
  }
}

// The root node is n0, yellow, with id "type". Vendor Base is grey, and the undeclared Named is a
// dashed note. The two codes from A to Base share one edge labelled "extends, argument". The edges
// of the cycle are red and thicker, and the user's edge is blue.
TEST_F(DpcGraphTest, DotTextMarksRootVendorUnknownUsersAndCycles) {
  Declare("App", "A", false);
  Declare("App", "User", false);
  Declare("Lib", "Base", true);
  Link("App\\A", "E", "Lib\\Base");
  Link("App\\A", "A", "Lib\\Base");  // a second kind on the same edge
  Link("Lib\\Base", "A", "App\\A");  // back: a cycle
  Link("App\\A", "U", "App\\Named", "T");
  Link("App\\User", "O", "App\\A");
  const TDpcGraph graph = TDpcGraphBuilder(FCodeData).Execute("C", "App", "A");
  EXPECT_EQ(DpcGraphToDot(graph),
            "digraph dpc {\n"
            "  graph [rankdir=LR, fontname=\"Helvetica\", fontsize=10];\n"
            "  node [shape=box, style=\"rounded,filled\", fillcolor=\"#ffffff\", fontname=\"Helvetica\", "
            "fontsize=10];\n"
            "  edge [fontname=\"Helvetica\", fontsize=9];\n"
            "  n0 [label=\"A\\nApp\", fillcolor=\"#ffd966\", penwidth=2, id=\"type\"];\n"
            "  n1 [label=\"Base\\nLib\", fillcolor=\"#e6e6e6\", fontcolor=\"#555555\", color=\"#888888\", "
            "id=\"n1\"];\n"
            "  n2 [label=\"Named\\nApp\", style=\"rounded,dashed\", shape=note, id=\"n2\"];\n"
            "  n3 [label=\"User\\nApp\", id=\"n3\"];\n"
            "  n0 -> n1 [label=\"extends, argument\", color=\"#c00000\", fontcolor=\"#c00000\", penwidth=2];\n"
            "  n0 -> n2 [label=\"uses\"];\n"
            "  n1 -> n0 [label=\"argument\", color=\"#c00000\", fontcolor=\"#c00000\", penwidth=2];\n"
            "  n3 -> n0 [label=\"creates\", color=\"#1f5fbf\", fontcolor=\"#1f5fbf\"];\n"
            "}\n");
}

TEST_F(DpcGraphTest, NamesWithBackslashesAndQuotesStayLiteralInDot) {
  // Tests a name with a backslash and a quote; both must stay literal in the DOT text and in the
  // drawing.
  Link("App\\Http\\A", "E", "App\\Node\\B\"q");
  const std::string dot = DpcGraphToDot(TDpcGraphBuilder(FCodeData).Execute("C", "App\\Http", "A"));
  // "\N" would be Graphviz's node-name escape: the backslash is doubled.
  EXPECT_NE(dot.find("label=\"B\\\"q\\nApp\\\\Node\""), std::string::npos) << dot;
  std::string error;
  // RenderDpcGraph returns the drawing in the given format and leaves the error empty on success.
  const std::string svg = RenderDpcGraph(dot, "svg", error);
  EXPECT_EQ(error, "");
  EXPECT_NE(svg.find("App\\Node"), std::string::npos);
}

TEST_F(DpcGraphTest, KindsOfOneDependedOnTypeShareItsNodeAndEdge) {
  Declare("App", "Kind", false, "DataSetEnum");
  Declare("App", "B", false);
  Link("App\\A", "R", "App\\Kind", "E");
  Link("App\\A", "A", "App\\Kind", "E");
  Link("App\\A", "P", "App\\B");
  Link("App\\A", "O", "App\\B");
  const TDpcGraph graph = TDpcGraphBuilder(FCodeData).Execute("C", "App", "A");
  // Nodes come in the order they are first met, and the enum Kind keeps the type E that its row
  // names.
  ASSERT_EQ(NodeNames(graph), (std::vector<std::string>{"A", "Kind", "B"}));
  EXPECT_EQ(graph.Nodes[1].ObjectType, "E");
  EXPECT_TRUE(graph.Nodes[1].IsKnown);
  EXPECT_EQ(graph.Nodes[2].NameSpace, "App");
  EXPECT_TRUE(graph.Nodes[2].IsKnown);
  ASSERT_EQ(graph.Edges.size(), 2U);
  // The codes on a shared edge keep the order of their rows.
  EXPECT_EQ(graph.Edges[0].DpcTypes, (std::vector<std::string>{"R", "A"}));
  EXPECT_EQ(graph.Edges[1].DpcTypes, (std::vector<std::string>{"P", "O"}));
}

TEST_F(DpcGraphTest, LargeGraphsCollapseTheBiggestNamespacesAndSaySo) {
  // C0 to C4 in Lib\X and D0, D1 in Lib\Y make eight nodes together with A.
  for (int i = 0; i < 5; ++i) Link("App\\A", "A", "Lib\\X\\C" + std::to_string(i));
  Link("App\\A", "A", "Lib\\Y\\D0");
  Link("App\\A", "A", "Lib\\Y\\D1");
  Link("Lib\\Y\\D0", "E", "Lib\\X\\C0");
  Link("Lib\\X\\C1", "O", "Lib\\X\\C2");  // inside the collapsed namespace: no edge left
  const struct {
    std::size_t Limit;
    std::vector<std::string> Names;
    std::string Notice;
  } cases[] = {
      {8, {"A", "C0", "C1", "C2", "C3", "C4", "D0", "D1"}, ""},
      {7, {"A", "Lib\\X\\*5", "D0", "D1"}, "1 namespace collapsed into one node each (more than 7 types): Lib\\X"},
      {3,
       {"A", "Lib\\X\\*5", "Lib\\Y\\*2"},
       "2 namespaces collapsed into one node each (more than 3 types): Lib\\X, Lib\\Y"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Limit);
    // Depth 2 with a node limit: 8 keeps all eight nodes. At 7, the largest namespace, Lib\X with
    // 5 types, collapses into one node. At 3, the four nodes still left exceed the limit, so Lib\Y
    // collapses as well.
    const TDpcGraph graph = TDpcGraphBuilder(FCodeData).Execute("C", "App", "A", 2, c.Limit);
    EXPECT_EQ(NodeNames(graph), c.Names);
    EXPECT_EQ(graph.Notice, c.Notice);
    // Edges between members of one collapsed namespace are dropped and leave no self-edge.
    for (const TDpcGraphEdge& edge : graph.Edges) EXPECT_NE(edge.From, edge.To);
  }
  const TDpcGraph collapsed = TDpcGraphBuilder(FCodeData).Execute("C", "App", "A", 2, 7);
  // The five edges from A into Lib\X merge into one, and D0 E> C0 becomes D0 -> X.
  ASSERT_EQ(collapsed.Edges.size(), 4U);  // A->X, A->D0, A->D1, D0->X
  EXPECT_NE(DpcGraphToDot(collapsed).find("label=\"Lib\\\\X\\\\*\\n5 types\", style=\"rounded,dashed\", shape=folder"),
            std::string::npos);
}

TEST_F(DpcGraphTest, GraphvizDrawsSvgAndPngAndRefusesBrokenText) {
  Link("App\\A", "E", "App\\B");
  const std::string dot = DpcGraphToDot(TDpcGraphBuilder(FCodeData).Execute("C", "App", "A"));
  std::string error;
  const std::string svg = RenderDpcGraph(dot, "svg", error);
  EXPECT_EQ(error, "");
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find(">extends</text>"), std::string::npos);
  // The nodes keep their ids in the drawing: a click on a node finds its type by them.
  EXPECT_EQ(DpcGraphNodeId(0), "type");
  EXPECT_EQ(DpcGraphNodeId(1), "n1");
  EXPECT_NE(svg.find("<g id=\"type\" class=\"node\">"), std::string::npos) << svg;
  EXPECT_NE(svg.find("<g id=\"n1\" class=\"node\">"), std::string::npos) << svg;
  const std::string png = RenderDpcGraph(dot, "png", error);
  EXPECT_EQ(error, "");
  // The output starts with the PNG file signature.
  EXPECT_EQ(png.substr(0, 4), "\x89PNG");
  // Unreadable DOT text yields an empty result and a message that names the line Graphviz stopped
  // at.
  EXPECT_EQ(RenderDpcGraph("digraph { a -> ", "svg", error), "");
  EXPECT_EQ(error, "The graph text could not be read: syntax error in line 2");
}

}  // namespace
}  // namespace vintrel
