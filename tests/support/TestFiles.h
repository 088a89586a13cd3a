#pragma once
// Test helpers: a whole file's bytes read or written in one call.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace vintrel::test {

/// The whole file's bytes; empty when it cannot be read.
inline std::string ReadBytes(const std::filesystem::path& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

/// Writes `bytes` as the whole file, created or replaced, with its missing directories.
inline void WriteBytes(const std::filesystem::path& fileName, const std::string& bytes) {
  std::error_code ignored;
  if (fileName.has_parent_path()) std::filesystem::create_directories(fileName.parent_path(), ignored);
  std::ofstream(fileName, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace vintrel::test
