// `vintrel deps DIR TYPE [--depth N] [--format text|json|dot|svg]`: what a type of DIR's
// snapshot depends on. TYPE is "Namespace\Name" (a name without a namespace is in the global
// one); whether it is a class, enum, interface or trait is looked up in the snapshot.
//   text  one line per entry of the dependency list, in the viewer's order (by level, then as
//         found): level, dependency code, type code, qualified name, path and place, by tabs
//   json  the same rows as JSON Lines keyed by the list's field names, numbers as numbers
//   dot   the dependency graph as Graphviz DOT text (depth 2 unless --depth says otherwise)
//   svg   the graph laid out and drawn by Graphviz
// Without --depth the list is the whole walk. Exit 0 on success, 1 on a failure of the
// server or of Graphviz, 2 for bad usage, no snapshot or a type not found.
#include <ostream>

#include <nlohmann/json.hpp>

#include "CmdTypeSupport.h"
#include "Commands.h"
#include "browse/DpcFinder.h"
#include "browse/DpcGraph.h"
#include "browse/ObjectTypeLookup.h"
#include "snapshot/CodeDbData.h"
#include "util/RecordTable.h"
#include "util/TextEscape.h"
#include "util/Utf8.h"

namespace vintrel::cli {

namespace {

constexpr const char* kCommand = "vintrel deps";
constexpr const char* kUsage = "usage: vintrel deps DIR TYPE [--depth N] [--format text|json|dot|svg]";
constexpr int kGraphDepth = 2;

/// The dependency list as the viewer orders it.
void WriteDpcList(TCodeDbData& codeData, TRecordTable& list, const std::string& format, std::ostream& out) {
  codeData.SetIndex(list, {"dpc_level"});
  const TField& fileId = list.FieldByName("file_id");
  const TField& lineNr = list.FieldByName("line_nr");
  const TField& charNr = list.FieldByName("char_nr");
  for (list.First(); !list.Eof(); list.Next()) {
    if (format == "json") {
      out << RecordToJson(list).dump() << '\n';
      continue;
    }
    out << list.FieldByName("dpc_level").AsInteger() << '\t' << list.FieldByName("dpc_type").AsString() << '\t'
        << list.FieldByName("object_type").AsString() << '\t'
        << ToValidUtf8(QualifiedTypeName(list.FieldByName("object_namespace").AsString(),
                                         list.FieldByName("object_name").AsString()))
        << '\t' << ToValidUtf8(list.FieldByName("dpc_path").AsString()) << '\t'
        << PlaceText(codeData, fileId.AsInteger(), lineNr.AsInteger(), charNr.AsInteger()) << '\n';
  }
}

}  // namespace

int CmdDeps(const TGlobalOptions& options, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  TTypeCommandArgs parsed;
  if (!ParseTypeCommandArgs(args, kCommand, kUsage, {"text", "json", "dot", "svg"}, true, parsed, err)) return 2;
  return RunOnType(options, parsed, kCommand, err, [&](TCodeDbData& codeData, const TObjectTypeRef& type) {
    if (parsed.Format == "text" || parsed.Format == "json") {
      TRecordTable list;
      TDpcFinder(codeData, list).Execute(type.TypeCode, type.NameSpace, type.Name, parsed.Depth);
      WriteDpcList(codeData, list, parsed.Format, out);
      return 0;
    }
    const TDpcGraph graph = TDpcGraphBuilder(codeData).Execute(type.TypeCode, type.NameSpace, type.Name,
                                                               parsed.Depth > 0 ? parsed.Depth : kGraphDepth);
    const std::string dot = DpcGraphToDot(graph);
    if (parsed.Format == "dot") {
      out << dot;
      return 0;
    }
    std::string error;
    const std::string svg = RenderDpcGraph(dot, "svg", error);
    if (!error.empty()) {
      err << kCommand << ": " << error << '\n';
      return 1;
    }
    out << svg;
    return 0;
  });
}

}  // namespace vintrel::cli
