#pragma once
// Table of PHP's built-in classes: tells the snapshot whether a type name belongs to PHP
// itself. Names are compared case-insensitively.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vintrel {

class TPHPInternalClasses {
 public:
  /// Fills the class table.
  TPHPInternalClasses();

  /// Adds a class under its lower-cased name.
  void AddClass(const std::string& className);
  /// False for an empty name, else true when the lower-cased name is in the table.
  bool IsInternalClass(std::string_view className) const;

  std::size_t Count() const { return FClasses.size(); }

  /// The one table of the program, created on first use and kept until the program ends.
  static const TPHPInternalClasses& Instance();

 private:
  std::unordered_map<std::string, std::string> FClasses;  ///< lower-cased name -> name as written
};

}  // namespace vintrel
