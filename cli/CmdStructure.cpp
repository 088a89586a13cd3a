// `vintrel structure DIR [--example]`: the project's node definitions (.code/structure.xml) as
// an indented tree with their templates and flags, then the name parameters, then the errors
// of the definition check; with --example the expanded example tree instead (at most
// kMaxExampleRecords records; stderr says when it stops there). Exit 0, 1 when the definitions
// have errors, 2 for bad usage or a file that cannot be read.
#include <ostream>

#include "CmdProjectOpen.h"
#include "CmdProjectSupport.h"
#include "Commands.h"
#include "app/AppProjects.h"
#include "structure/FileDefStructureValidator.h"
#include "structure/ProjectStructureExample.h"

namespace vintrel::cli {

namespace {
constexpr const char* kCommand = "vintrel structure";
}  // namespace

int CmdStructure(const TGlobalOptions&, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const bool example = args.size() == 2 && args[1] == "--example";
  if (args.empty() || args[0].empty() || args[0][0] == '-' || !(args.size() == 1 || example)) {
    err << kCommand << ": usage: vintrel structure DIR [--example]\n";
    return 2;
  }
  const std::string dir = ProjectDirArgument(args[0]);
  if (!CheckProjectDir(dir, kCommand, err)) return 2;
  TAppProject project;
  project.FDir = dir;
  if (std::string error = project.LoadStructure(); !error.empty()) {
    err << kCommand << ": " << error << '\n';
    return 2;
  }
  TDataSetNodeDef& defs = *project.FDataSetNodeDef;
  TDataSetNodeParam& params = *project.FDataSetNodeParam;
  if (defs.RecordCount() == 0) {
    out << "No node definitions: every node is accepted.\n";
    return 0;
  }
  if (example) {
    std::vector<TExampleNode> nodes;
    std::string notice;
    if (std::string error = GenerateExample(defs, params, nodes, &notice); !error.empty()) {
      err << kCommand << ": " << error << '\n';
      return 1;
    }
    for (const TExampleNode& n : nodes)
      out << std::string(2 * (n.Level - 1), ' ') << n.NodeType << ' ' << n.Name << '\n';
    // An example cut at its limit is still an example: said on stderr, exit 0.
    if (!notice.empty()) err << kCommand << ": " << notice << '\n';
    return 0;
  }
  TNodeDefStructureValidator check(defs, params);
  const bool valid = check.Execute();
  for (defs.First(); !defs.Eof(); defs.Next()) {
    const std::string type = defs.FieldByName("node_type").AsString();
    out << std::string(2 * (defs.FieldByName("level").AsInteger() - 1), ' ') << type << ' '
        << defs.FieldByName("name").AsString();
    std::string flags;
    auto flag = [&](const char* field, const char* word) {
      if (defs.FieldByName(field).AsBoolean()) flags += std::string(flags.empty() ? "" : ", ") + word;
    };
    flag("is_required", "required");
    if (type == "dir") flag("is_unit", "unit");
    if (type == "class") {
      flag("is_abstract", "abstract");
      flag("is_final", "final");
      flag("is_readonly", "readonly");
    }
    if (type == "method" || type == "property") {
      flag("is_static", "static");
      flags += std::string(flags.empty() ? "" : ", ") + defs.FieldByName("access").AsString();
    }
    if (!flags.empty()) out << " (" << flags << ')';
    const std::string description = defs.FieldByName("description").AsString();
    if (!description.empty()) out << " - " << description;
    out << '\n';
  }
  if (params.RecordCount() > 0) {
    out << "Parameters:\n";
    for (params.First(); !params.Eof(); params.Next()) {
      out << "  [" << params.FieldByName("name").AsString() << "] ";
      if (params.FieldByName("use_values").AsBoolean()) {
        std::string values;
        std::string piece;
        for (char c : params.FieldByName("values").AsString() + "\n") {
          if (c == '\r' || c == '\n' || c == ',') {
            if (!piece.empty()) values += (values.empty() ? "" : ", ") + piece;
            piece.clear();
          } else if (c != ' ') {
            piece += c;
          }
        }
        out << "one of: " << values;
      } else {
        out << "any word";
      }
      out << '\n';
    }
  }
  if (!valid) {
    out << "Errors:\n";
    for (const std::string& line : check.ErrorLines()) out << "  " << line << '\n';
    return 1;
  }
  return 0;
}

}  // namespace vintrel::cli
