#pragma once
// Table of PHP's built-in functions: tells the snapshot whether a called function belongs to
// PHP itself and whether it is one of the regular-expression functions.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vintrel {

class TPHPFunction {
 public:
  explicit TPHPFunction(std::string name) : Name(std::move(name)) {}

  /// Sets the flag and returns the same object, so it can follow AddFunction directly.
  TPHPFunction* SetIsRegExp(bool value) {
    IsRegExp = value;
    return this;
  }

  std::string Name;
  bool IsRegExp = false;
};

class TPHPInternalFunctions {
 public:
  /// Fills the function table (extension by extension) and the regular-expression list.
  TPHPInternalFunctions();

  /// Creates a function entry under its exact name and returns it (an existing entry is kept
  /// and returned).
  TPHPFunction* AddFunction(const std::string& functionName);

  /// True when the name is in the table; the comparison is exact and case-sensitive.
  bool IsFunction(std::string_view functionName) const;
  /// True when the name is one of the regular-expression functions (exact comparison).
  bool IsRegExpFunction(std::string_view functionName) const;

  /// The entry of a function, or nullptr.
  const TPHPFunction* GetFunction(std::string_view functionName) const;
  std::size_t Count() const { return FFunctions.size(); }
  const std::vector<std::string>& RegExpFunctions() const { return FRegExpFunctions; }

 private:
  struct THash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, std::unique_ptr<TPHPFunction>, THash, std::equal_to<>> FFunctions;
  std::vector<std::string> FRegExpFunctions;
};

}  // namespace vintrel
