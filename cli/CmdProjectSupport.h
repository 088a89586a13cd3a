#pragma once
// What the project commands (create, query) share: the directory argument and the shared
// application state with its configuration loaded.
#include <iosfwd>
#include <string>

namespace vintrel {
class TAppData;
struct TProjectOpResult;
}  // namespace vintrel

namespace vintrel::cli {

/// `dir` as an absolute path without "." / ".." parts and without a trailing "/" (a trailing
/// separator would give the project an empty name). Empty for an empty argument.
std::string ProjectDirArgument(const std::string& dir);

/// Loads the configuration of `appData` (which applies its connection settings). On a
/// configuration that exists but cannot be read, writes "<command>: <reason>" to `err` and
/// answers false.
bool LoadConfiguration(TAppData& appData, const std::string& command, std::ostream& err);

/// Writes a report to `fileName` (an `--output` argument): a regular file is replaced as a
/// whole (never left half written); a device or a pipe (`/dev/null`, `/dev/stdout`, a FIFO) is
/// written to as it is. Empty on success, else the reason.
std::string WriteOutputFile(const std::string& fileName, const std::string& text);

/// Writes the failure of a project operation: "<command>: <error>[: <info>]<suffix>" and a
/// line end.
void WriteProjectOpError(std::ostream& err, const std::string& command, const TProjectOpResult& result,
                         const std::string& suffix = {});

}  // namespace vintrel::cli
