#pragma once
// What the commands that work on an existing project share: the check that the directory is
// one, and (query, summary, export) the project opened on its database, or the reason why not.
#include <iosfwd>
#include <string>

namespace vintrel {
class TAppData;
}

namespace vintrel::cli {

/// Whether `dir` is a project root; when not, writes "<command>: <dir> is no project (it has no
/// .code directory)" to `err`.
bool CheckProjectDir(const std::string& dir, const std::string& command, std::ostream& err);

/// Loads the configuration of `appData`, opens the project in `dir` and makes its database the
/// current one, writing a failure as "<command>: <reason>" to `err`. Returns 0 when the
/// project's database is ready, else the command's exit code: 2 when the configuration cannot be
/// read, 1 when the project or its database cannot be opened.
int OpenProjectDataBase(TAppData& appData, const std::string& dir, const std::string& command, std::ostream& err);

}  // namespace vintrel::cli
