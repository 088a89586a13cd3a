#pragma once
// What `vintrel deps` and `vintrel used` share: their options, and the project's snapshot
// opened, held against a new snapshot run and searched for the type the user named.
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "Commands.h"

namespace vintrel {
class TCodeDbData;
struct TObjectTypeRef;
}  // namespace vintrel

namespace vintrel::cli {

/// The arguments of a type command: DIR TYPE [--depth N] [--format F].
struct TTypeCommandArgs {
  std::string Dir;       ///< as ProjectDirArgument gives it
  std::string TypeName;  ///< "Namespace\Name" as typed
  int Depth = 0;         ///< 0: not given
  std::string Format = "text";
};

/// Reads the arguments; `formats` are the values --format takes, `allowDepth` whether
/// --depth is one. On a refusal writes "<command>: <reason or usage>" to `err` and answers false.
bool ParseTypeCommandArgs(const std::vector<std::string>& args, const std::string& command, const std::string& usage,
                          const std::vector<std::string>& formats, bool allowDepth, TTypeCommandArgs& parsed,
                          std::ostream& err);

/// What a type command does with the snapshot and the type found; answers the exit code.
using TTypeCommandBody = std::function<int(TCodeDbData& codeData, const TObjectTypeRef& type)>;

/// Opens the snapshot of the project in `parsed.Dir` (TSnapshotForReading, with its refusals),
/// looks the type up and runs `body` on it. A type the snapshot does not hold gives "<command>:
/// Type not found: <name>" with the closest names (exit 2); a failure of the server exit 1.
int RunOnType(const TGlobalOptions& options, const TTypeCommandArgs& parsed, const std::string& command,
              std::ostream& err, const TTypeCommandBody& body);

/// "file name:line:char" of a place in the snapshot.
std::string PlaceText(TCodeDbData& codeData, std::int64_t fileId, int lineNr, int charNr);

}  // namespace vintrel::cli
