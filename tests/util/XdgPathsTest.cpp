/*
 * These tests check how the default config file name and the state directory are chosen, first
 * from the XDG variables, then from HOME, then from the password database. Each case sets the
 * variables through TScopedEnv objects that live for one loop iteration.
 */
#include "util/XdgPaths.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "support/ScopedEnv.h"

namespace {

using vintrel::test::TScopedEnv;

// This returns the effective user's home directory from the password database, or an empty string
// when there is no entry.
std::string PasswdHome() {
  const passwd* p = getpwuid(geteuid());
  return p != nullptr && p->pw_dir != nullptr ? p->pw_dir : "";
}

struct TXdgCase {
  const char* Name;
  std::optional<std::string> XdgConfigHome;
  std::optional<std::string> Home;
  std::string Expected;  ///< "<passwd>" stands for the password database's home directory
};

// An XDG path is used only when it is absolute, and its trailing slash is dropped. Otherwise the
// path is HOME plus /.config. A root home gives "/.config", not "//.config".
TEST(XdgPaths, DefaultConfigFileNameFollowsXdgThenHome) {
  const TXdgCase cases[] = {
      {"xdg absolute", "/x/conf", "/home/u", "/x/conf/vintrel/config.ini"},
      {"xdg trailing slash", "/x/conf/", "/home/u", "/x/conf/vintrel/config.ini"},
      {"xdg relative is ignored", "conf", "/home/u", "/home/u/.config/vintrel/config.ini"},
      {"xdg empty is ignored", "", "/home/u", "/home/u/.config/vintrel/config.ini"},
      {"xdg unset", std::nullopt, "/home/u/", "/home/u/.config/vintrel/config.ini"},
      {"home is root", std::nullopt, "/", "/.config/vintrel/config.ini"},
      {"home unset uses passwd", std::nullopt, std::nullopt, "<passwd>"},
      {"home empty uses passwd", std::nullopt, "", "<passwd>"},
  };
  for (const TXdgCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TScopedEnv xdg("XDG_CONFIG_HOME", c.XdgConfigHome);
    TScopedEnv home("HOME", c.Home);
    std::string expected = c.Expected;
    // The password-database case builds its expectation by the same rule. Trailing slashes are
    // stripped, and "/" becomes empty before the join, so "/home/u//" gives
    // "/home/u/.config/vintrel/config.ini".
    if (expected == "<passwd>") {
      std::string h = PasswdHome();
      // GTEST_SKIP ends the whole test here, including the remaining cases.
      if (h.empty()) GTEST_SKIP() << "no password database entry for this user";
      while (h.size() > 1 && h.back() == '/') h.pop_back();
      expected = (h == "/" ? "" : h) + "/.config/vintrel/config.ini";
    }
    EXPECT_EQ(vintrel::DefaultConfigFileName(), expected);
  }
}

// The state directory is returned as a bare path without a trailing slash, for example "/x/state/"
// gives "/x/state".
TEST(XdgPaths, StateHomeDirFollowsXdgThenHome) {
  struct TCase {
    const char* Name;
    std::optional<std::string> XdgStateHome;
    std::string Home;
    std::string Expected;
  };
  const TCase cases[] = {
      {"xdg absolute", "/x/state/", "/home/u", "/x/state"},
      {"xdg relative is ignored", "state", "/home/u", "/home/u/.local/state"},
      {"xdg unset", std::nullopt, "/home/u/", "/home/u/.local/state"},
      {"home is root", std::nullopt, "/", "/.local/state"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TScopedEnv xdg("XDG_STATE_HOME", c.XdgStateHome);
    TScopedEnv home("HOME", c.Home);
    EXPECT_EQ(vintrel::StateHomeDir(), c.Expected);
  }
}

}  // namespace
