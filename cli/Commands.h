#pragma once
// The commands of `vintrel`, one function each. Each gets the arguments after the command name.
#include <iosfwd>
#include <string>
#include <vector>

namespace vintrel::cli {

/// Options that stand before the command name and apply to every command.
struct TGlobalOptions {
  std::string ConfigFile;  ///< --config FILE; empty = the default place
};

using TCommandFn = int (*)(const TGlobalOptions& options, const std::vector<std::string>& args, std::ostream& out,
                           std::ostream& err);

struct TCommand {
  const char* Name;
  const char* Usage;    ///< argument synopsis, e.g. "FILE"
  const char* Summary;  ///< one line for the help text
  TCommandFn Run;
};

/// The table of all commands, in the order the help text lists them.
const std::vector<TCommand>& Commands();

}  // namespace vintrel::cli
