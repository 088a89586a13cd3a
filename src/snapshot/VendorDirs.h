#pragma once
// Vendor code: a name relative to the project root ("/vendor/lib/a.php") lies in a vendor
// directory when it is the directory itself or below it. "/vendor" takes "/vendor" and
// "/vendor/x.php", never "/vendorX/f.php"; the directory "/" takes everything.
#include <string>
#include <string_view>

namespace vintrel {

/// A vendor directory line as the project gives it, in the form names are compared with:
/// "\" as "/", a leading "/", no trailing "/" (except for the root "/" itself).
inline std::string NormalVendorDir(std::string_view line) {
  std::string dir(line);
  for (char& c : dir)
    if (c == '\\') c = '/';
  if (dir.empty() || dir.front() != '/') dir.insert(dir.begin(), '/');
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

/// True when `name` is the directory `dir` (in NormalVendorDir form) or lies below it.
inline bool IsInVendorDir(std::string_view name, std::string_view dir) {
  if (dir == "/") return !name.empty() && name.front() == '/';
  if (name.size() < dir.size() || name.compare(0, dir.size(), dir) != 0) return false;
  return name.size() == dir.size() || name[dir.size()] == '/';
}

}  // namespace vintrel
