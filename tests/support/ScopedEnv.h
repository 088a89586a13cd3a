#pragma once
// Test helper: an environment variable set or unset for the life of an object.
#include <cstdlib>
#include <optional>
#include <string>

namespace vintrel::test {

/// Sets (or, with no value, unsets) an environment variable, and puts back the old value, or
/// its absence, when it ends.
class TScopedEnv {
 public:
  TScopedEnv(const char* name, const std::optional<std::string>& value) : FName(name) {
    if (const char* old = std::getenv(name)) FOld = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~TScopedEnv() {
    if (FOld)
      setenv(FName, FOld->c_str(), 1);
    else
      unsetenv(FName);
  }
  TScopedEnv(const TScopedEnv&) = delete;
  TScopedEnv& operator=(const TScopedEnv&) = delete;

 private:
  const char* FName;
  std::optional<std::string> FOld;
};

}  // namespace vintrel::test
