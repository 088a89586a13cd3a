// `vintrel query DIR SQL`: opens the project DIR as the window does (which stores it as the
// last opened project) and runs SQL in the project's database, creating that database when it
// does not exist yet. Rows are printed as JSON Lines, one object per row keyed by column name
// in column order, every value a string (made valid UTF-8) or null. A statement without a
// result set prints nothing. The SQL is the user's own, for the user's own database: it is
// sent as it is.
#include <cctype>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "CmdProjectOpen.h"
#include "CmdProjectSupport.h"
#include "Commands.h"
#include "app/AppData.h"
#include "app/AppProjectOps.h"
#include "app/AppProjects.h"
#include "db/DataBase.h"
#include "db/DataBaseQuery.h"
#include "util/Utf8.h"

namespace vintrel::cli {

namespace {

constexpr const char* kCommand = "vintrel query";

}  // namespace

int CmdQuery(const TGlobalOptions& options, const std::vector<std::string>& args, std::ostream& out,
             std::ostream& err) {
  if (args.size() != 2 || args[0].empty()) {
    err << kCommand << ": usage: vintrel query DIR SQL\n";
    return 2;
  }
  const std::string dir = ProjectDirArgument(args[0]);
  if (!TAppProject::IsProjectDir(dir)) {
    err << kCommand << ": " << dir
        << " is not a project root (it has no .code directory); make it one with: vintrel create " << dir << '\n';
    return 2;
  }
  // LOAD DATA LOCAL reads a file of this machine on the server's request: never from here.
  {
    std::string words;
    for (const char c : args[1]) {
      const bool blank = static_cast<unsigned char>(c) <= ' ';
      if (blank && (words.empty() || words.back() == ' ')) continue;
      words += blank ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (words.find("load data local") != std::string::npos || words.find("load xml local") != std::string::npos) {
      err << kCommand << ": LOAD DATA LOCAL and LOAD XML LOCAL are refused: they read files of this machine\n";
      return 2;
    }
  }
  TAppData appData(options.ConfigFile);
  if (const int exitCode = OpenProjectDataBase(appData, dir, kCommand, err); exitCode != 0) return exitCode;

  // Column names are made valid UTF-8 once, with the first row.
  std::vector<std::string> keys;
  auto printRow = [&](const std::vector<std::string>& columns, const TQueryRow& row) {
    if (keys.empty())
      for (const std::string& column : columns) keys.push_back(ToValidUtf8(column));
    // Column order is kept; of two columns with the same name the later value stands.
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    for (size_t i = 0; i < keys.size(); ++i)
      line[keys[i]] =
          row.IsNull[i] ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(ToValidUtf8(row.Values[i]));
    out << line.dump() << '\n';
  };
  try {
    QueryWithColumns(appData.FDataBase->Config(), args[1], printRow);
  } catch (const EDataBaseError& e) {
    err << kCommand << ": " << e.what() << '\n';
    return 1;
  }
  return 0;
}

}  // namespace vintrel::cli
