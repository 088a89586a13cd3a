// `vintrel ignore DIR FILE GROUP RULE`, `vintrel ignore DIR --remove FILE GROUP RULE` and
// `vintrel ignore DIR --list`: the project's ignore list (.code/ignore.xml), as the result
// view's "Ignore" and "Remove Ignore" keep it, so that a CI job can keep a baseline. An entry
// covers every finding of the rule in the file, at any line. FILE is the result's file name
// (relative to the project root, starting with "/"), as the results write it. Exit 0 on success, 1 when --remove finds
// no such entry, 2 for bad usage or a failure.
#include <ostream>

#include "CmdProjectOpen.h"
#include "CmdProjectSupport.h"
#include "Commands.h"
#include "app/AppProjects.h"
#include "util/Utf8.h"

namespace vintrel::cli {

namespace {
constexpr const char* kCommand = "vintrel ignore";
constexpr const char* kUsage =
    "usage: vintrel ignore DIR FILE GROUP RULE | vintrel ignore DIR --remove FILE GROUP RULE | vintrel ignore DIR "
    "--list";
}  // namespace

int CmdIgnore(const TGlobalOptions&, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const bool list = args.size() == 2 && args[1] == "--list";
  const bool remove = args.size() == 5 && args[1] == "--remove";
  const bool add = args.size() == 4 && !args[1].empty() && args[1][0] != '-';
  if (!(list || remove || add) || args[0].empty()) {
    err << kCommand << ": " << kUsage << '\n';
    return 2;
  }
  const std::string dir = ProjectDirArgument(args[0]);
  if (!CheckProjectDir(dir, kCommand, err)) return 2;
  TAppProject project;
  project.FDir = dir;
  std::string error;
  project.LoadIgnore(error);
  if (!error.empty()) {
    err << kCommand << ": " << error << '\n';
    return 2;
  }
  TDataSetIgnore& ignore = *project.FDataSetIgnore;
  if (list) {
    for (ignore.First(); !ignore.Eof(); ignore.Next())
      out << ignore.FieldByName("file_name").AsString() << '\t' << ignore.FieldByName("group_name").AsString() << '\t'
          << ignore.FieldByName("rule_name").AsString() << '\n';
    return 0;
  }
  const std::size_t first = remove ? 2 : 1;
  // The file as the results name it ("/src/caf\xE9.php"); a name given as its raw bytes (a
  // newline, a byte that is no UTF-8) is turned into that text, as the snapshot stores it.
  std::string file = FileNameTextOfInput(args[first]);
  if (file.empty() || file[0] != '/') file = "/" + file;
  const std::string group = FileNameTextOfInput(args[first + 1]);
  const std::string rule = FileNameTextOfInput(args[first + 2]);
  if (group.empty() || rule.empty()) {
    err << kCommand << ": " << kUsage << '\n';
    return 2;
  }
  bool changed = false;
  if (remove) {
    changed = ignore.Remove(file, group, rule);
    if (!changed) {
      err << kCommand << ": no entry for " << file << ' ' << group << '/' << rule << '\n';
      return 1;
    }
  } else {
    changed = ignore.Add(file, group, rule);
  }
  if (changed) {
    project.SaveIgnore(error);
    if (!error.empty()) {
      err << kCommand << ": " << error << '\n';
      return 2;
    }
  }
  out << (remove    ? "Removed "
          : changed ? "Ignored "
                    : "Already ignored ")
      << file << ' ' << group << '/' << rule << '\n';
  return 0;
}

}  // namespace vintrel::cli
