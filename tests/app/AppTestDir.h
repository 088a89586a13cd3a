#pragma once
// A fresh temporary directory for one test, removed with everything in it afterwards; and the
// whole-file reads and writes of the tests.
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "support/TestFiles.h"

namespace vintrel::test {

class TAppTestDir {
 public:
  TAppTestDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vintrel-app-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) FPath = pattern;
  }
  ~TAppTestDir() {
    std::error_code ignored;
    if (!FPath.empty()) std::filesystem::remove_all(FPath, ignored);
  }
  TAppTestDir(const TAppTestDir&) = delete;
  TAppTestDir& operator=(const TAppTestDir&) = delete;

  const std::string& Path() const { return FPath; }
  std::string operator/(const std::string& name) const { return FPath + "/" + name; }

 private:
  std::string FPath;
};

}  // namespace vintrel::test
