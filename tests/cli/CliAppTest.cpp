/*
 * Checks in-process how RunCli dispatches its arguments, prints help and version text, and refuses
 * bad input, with both output streams captured in string streams; a second test checks that the
 * help text names each listed option.
 */
#include "CliApp.h"

#include <gtest/gtest.h>

#include <sstream>

using vintrel::cli::RunCli;

namespace {

// One table row: the arguments, the expected exit code, and a text that each output stream must
// contain.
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
      {"-h", {"-h"}, 0, "Usage: vintrel", ""},
      {"-h after a command", {"snapshot", "-h"}, 0, "Usage: vintrel", ""},
      {"--version", {"--version"}, 0, "vintrel 0.1.0\n", ""},
      {"unknown command", {"frobnicate"}, 2, "", "unknown command 'frobnicate'"},
      {"unknown option", {"--bogus"}, 2, "", "unknown option '--bogus'"},
      {"--config without value", {"--config"}, 2, "", "--config needs a file name"},
  };
  for (const TCliCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::ostringstream out, err;
    EXPECT_EQ(RunCli(c.Args, out, err), c.ExitCode);
    // An empty expected text is found at position 0 of any string, so an empty entry accepts
    // whatever that stream holds.
    EXPECT_NE(out.str().find(c.OutContains), std::string::npos) << out.str();
    EXPECT_NE(err.str().find(c.ErrContains), std::string::npos) << err.str();
  }
}

TEST(CliApp, HelpNamesEveryOptionOfEveryCommand) {
  const std::string help = vintrel::cli::HelpText();
  for (const char* option : {"--config FILE", "-h, --help", "--version", "--stats", "--no-batch", "--force",
                             "start|status|stop", "query DIR SQL"})
    EXPECT_NE(help.find(option), std::string::npos) << option << " missing in:\n" << help;
}

}  // namespace
