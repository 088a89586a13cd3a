#include "CliApp.h"

#include <gtest/gtest.h>

#include <sstream>

using vintrel::cli::RunCli;

namespace {

struct TCliCase {
  const char* Name;
  std::vector<std::string> Args;
  int ExitCode;
  const char* OutContains;
  const char* ErrContains;
};

TEST(CliApp, DispatchAndUsage) {
  const TCliCase cases[] = {
      {"no args prints help", {}, 0, "Usage: vintrel", ""},
      {"help command", {"help"}, 0, "Commands:", ""},
      {"--help", {"--help"}, 0, "Usage: vintrel", ""},
      {"unknown command", {"frobnicate"}, 2, "", "unknown command 'frobnicate'"},
      {"unknown option", {"--bogus"}, 2, "", "unknown option '--bogus'"},
      {"--config without value", {"--config"}, 2, "", "--config needs a file name"},
  };
  for (const TCliCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::ostringstream out, err;
    EXPECT_EQ(RunCli(c.Args, out, err), c.ExitCode);
    EXPECT_NE(out.str().find(c.OutContains), std::string::npos) << out.str();
    EXPECT_NE(err.str().find(c.ErrContains), std::string::npos) << err.str();
  }
}

}  // namespace
