/*
 * Holds the parsing and lookup that the type commands share. ParseTypeCommandArgs turns DIR, TYPE
 * and the --format and --depth options into a TTypeCommandArgs, or writes the usage text or the
 * reason to err. RunOnType opens the project's snapshot, resolves the typed name to an object type
 * and hands it to the command's body. A missing type becomes exit 2 with the closest names, and an
 * exception becomes exit 1. PlaceText formats a snapshot location for output.
 */
#include "CmdTypeSupport.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <ostream>

#include "CmdProjectOpen.h"
#include "CmdProjectSupport.h"
#include "app/AppData.h"
#include "app/AppProjects.h"
#include "browse/ObjectTypeLookup.h"
#include "snapshot/CodeDbData.h"
#include "util/Utf8.h"

namespace vintrel::cli {

namespace {

/// The value of an option given as "--name VALUE" or "--name=VALUE" at `i` (moved past it), or
/// false when `args[i]` is not that option or its value is missing.
bool OptionValue(const std::vector<std::string>& args, std::size_t& i, const std::string& name, std::string& value,
                 bool& malformed) {
  const std::string& arg = args[i];
  if (arg == name) {
    // A bare option given as the last argument sets malformed, so the caller refuses it instead of
    // taking the option name as a positional word.
    if (i + 1 >= args.size()) {
      malformed = true;
      return false;
    }
    // Advancing i here makes the caller's loop skip the value.
    value = args[++i];
    return true;
  }
  // An empty value is accepted here: "--format=" is then refused by the format check, and
  // "--depth=" by the depth check.
  if (arg.rfind(name + "=", 0) == 0) {
    value = arg.substr(name.size() + 1);
    return true;
  }
  return false;
}

}  // namespace

bool ParseTypeCommandArgs(const std::vector<std::string>& args, const std::string& command, const std::string& usage,
                          const std::vector<std::string>& formats, bool allowDepth, TTypeCommandArgs& parsed,
                          std::ostream& err) {
  std::vector<std::string> positional;
  std::string depthText;
  bool haveDepth = false;
  // Options may come anywhere among the words. Any other word starting with '-', including --depth
  // when allowDepth is false, gets the usage text.
  for (std::size_t i = 0; i < args.size(); ++i) {
    bool malformed = false;
    std::string value;
    if (OptionValue(args, i, "--format", value, malformed)) {
      if (std::find(formats.begin(), formats.end(), value) == formats.end()) {
        std::string list;
        for (const std::string& format : formats) list += (list.empty() ? "" : ", ") + format;
        err << command << ": unknown format \"" << value << "\"; the formats are: " << list << '\n';
        return false;
      }
      parsed.Format = value;
    } else if (allowDepth && OptionValue(args, i, "--depth", value, malformed)) {
      depthText = value;
      haveDepth = true;
    } else if (!malformed && !args[i].empty() && args[i][0] != '-') {
      positional.push_back(args[i]);
    } else {
      err << command << ": " << usage << '\n';
      return false;
    }
  }
  // Exactly DIR and TYPE are required; a repeated option just overwrites the earlier value.
  if (positional.size() != 2) {
    err << command << ": " << usage << '\n';
    return false;
  }
  if (haveDepth) {
    const char* end = depthText.data() + depthText.size();
    // from_chars must consume the whole text. "3x" stops at 'x', "-1" parses but is below 1, and
    // "+2" or a value past int's range sets an error, so all of them are refused.
    const auto [at, error] = std::from_chars(depthText.data(), end, parsed.Depth);
    if (depthText.empty() || error != std::errc() || at != end || parsed.Depth < 1) {
      err << command << ": --depth takes a whole number of 1 or more, not \"" << depthText << "\"\n";
      return false;
    }
  }
  parsed.Dir = ProjectDirArgument(positional[0]);
  parsed.TypeName = positional[1];
  return true;
}

int RunOnType(const TGlobalOptions& options, const TTypeCommandArgs& parsed, const std::string& command,
              std::ostream& err, const TTypeCommandBody& body) {
  // Held while the snapshot is read: no snapshot run swaps a new one in under it.
  TSnapshotForReading snapshot;
  // A non-zero code from Open is returned unchanged.
  if (const int exitCode = snapshot.Open(options, parsed.Dir, command, "query", err); exitCode != 0) return exitCode;
  TCodeDbData& codeData = snapshot.CodeData();
  // An exception from the lookup or from body ends as exit 1 with its message.
  try {
    std::string nameSpace, name;
    SplitQualifiedTypeName(parsed.TypeName, nameSpace, name);
    const std::optional<TObjectTypeRef> type = FindObjectType(codeData, nameSpace, name);
    if (!type) {
      // The message is written in pieces: the name, then either the closest names or a note that
      // none are similar, then the newline.
      err << command << ": Type not found: " << ToValidUtf8(parsed.TypeName);
      const std::vector<std::string> closest = ClosestTypeNames(codeData, parsed.TypeName);
      std::string list;
      for (const std::string& candidate : closest) list += (list.empty() ? "" : ", ") + ToValidUtf8(candidate);
      err << (list.empty() ? "; no type of the snapshot has a similar name" : "; the closest names are: " + list);
      err << '\n';
      return 2;
    }
    return body(codeData, *type);
  } catch (const std::exception& e) {
    err << command << ": " << e.what() << '\n';
    return 1;
  }
}

std::string PlaceText(TCodeDbData& codeData, std::int64_t fileId, int lineNr, int charNr) {
  return ToValidUtf8(codeData.GetFileName(fileId)) + ":" + std::to_string(lineNr) + ":" + std::to_string(charNr);
}

}  // namespace vintrel::cli
