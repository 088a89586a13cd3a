#pragma once
// What the command-line suites share: running `vintrel` in-process with its output captured,
// and a fixture with a configuration of its own (and so a private server of its own) for the
// whole suite.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../app/AppTestServer.h"
#include "CliApp.h"

namespace vintrel::test {

/// Exit code and the two output streams of one run.
struct TRun {
  int ExitCode = -1;
  std::string Out;
  std::string Err;
};

inline TRun RunVintrel(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  TRun run;
  run.ExitCode = cli::RunCli(args, out, err);
  run.Out = out.str();
  run.Err = err.str();
  return run;
}

/// The run was refused: exit code 2, nothing on the output, `message` among the errors.
inline void ExpectRefused(const TRun& run, const std::string& message) {
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_THAT(run.Err, ::testing::HasSubstr(message));
  EXPECT_EQ(run.Out, "");
}

/// The lines of a text, without their line breaks.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

/// A suite whose runs share one configuration (and private server) of their own.
class TCliSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { FConfigDir = std::make_unique<TTestConfigDir>(); }
  static void TearDownTestSuite() { FConfigDir.reset(); }
  void SetUp() override { ASSERT_TRUE(FConfigDir->Valid()); }

  /// `vintrel --config <the suite's config> ARGS`.
  static TRun Vintrel(std::vector<std::string> args) {
    args.insert(args.begin(), {"--config", FConfigDir->ConfigFile()});
    return RunVintrel(args);
  }

  static inline std::unique_ptr<TTestConfigDir> FConfigDir;
};

}  // namespace vintrel::test
