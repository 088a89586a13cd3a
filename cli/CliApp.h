#pragma once
// Entry point of the command-line program: parses the global options, dispatches to a command.
#include <iosfwd>
#include <string>
#include <vector>

namespace vintrel::cli {

/// Runs the `vintrel` command line with the given arguments (without the program name).
/// Output goes to `out`, messages to `err`. Returns the process exit code:
/// 0 success, 1 the operation failed, 2 bad usage or unreadable input.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

/// The help text printed by `vintrel help` and on bad usage.
std::string HelpText();

}  // namespace vintrel::cli
