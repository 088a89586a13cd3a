#pragma once
// Counts the dependency records of every type: `dependency_count` of `class`, `enum`,
// `interface` and `trait` becomes the number of `dpc` rows in which the type is the depending
// side. Runs as four UPDATE statements over the stored snapshot, after the dependency records
// were written. A failing statement ends the calculation with the server's message.
// Abbreviations: Dpc = dependency, a type that another type uses.
#include <functional>
#include <set>
#include <string>

namespace vintrel {

class TCodeDbData;

class TDpcCountCalculator {
 public:
  /// Raised once with 4, the number of steps.
  std::function<void(int max)> OnStart;
  /// Raised after each step with 1, 2, 3, 4; setting `stop` ends the calculation, leaving
  /// the types not yet counted as they were (0 after an import).
  std::function<void(int index, bool& stop)> OnProgress;

  /// Clears the stop flag and runs the four counts in the database of the registry: of every
  /// type, or, with `names`, of the types of those names only (a snapshot update counts the
  /// types whose records came or went; with no name nothing is counted). Returns the server's
  /// message of a statement that failed (the later ones are not run), else empty.
  std::string Execute(TCodeDbData& codeDbData, const std::set<std::string>* names = nullptr);

  /// The statement that counts the types of one table ("class", "enum", "interface",
  /// "trait"); the type letter is the word's first letter in upper case.
  static std::string GetSQL(const std::string& itemName);

  bool Stopped() const { return FStop; }

 private:
  bool FStop = false;
};

}  // namespace vintrel
