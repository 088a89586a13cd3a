#pragma once
// The example of a node structure: the definitions expanded into the project tree they
// describe, every name parameter replaced by each of its listed values ([*], and a parameter
// without listed values, by "any_a" and "any_b"), value references by the values their ancestors were given, {dir},
// {file} and {type} by the enclosing names. The structure editor shows it; the command line prints it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vintrel {

class TDataSetNodeDef;
class TRecordTable;

/// One record of the example tree.
struct TExampleNode {
  std::int64_t Id = 0;
  std::int64_t ParentId = 0;
  std::int64_t DefId = 0;  ///< the definition it was generated from
  std::int64_t Level = 0;
  std::int64_t Sequence = 0;
  std::string NodeType;
  std::string Name;
  bool IsAbstract = false, IsReadOnly = false, IsStatic = false;
  std::string Access;
  std::vector<std::int64_t> ParentIds;  ///< its ancestors, root first
  /// The values its own name was given: (parameter, value).
  std::vector<std::pair<std::string, std::string>> Values;
};

/// Expands the definitions; the records come in pre-order from the root, siblings by type
/// ("dir", "file", "function", "class", "interface", "enum", "trait", "method", "property",
/// "argument", "argument_type", "result_type") and name; "doc" and "extends" records and
/// what lies below them are left out. A template that does not parse gives an empty example;
/// a parameter without exactly one row gives the error "Param count is not equal 1 for param "
/// + its name. Returns the error, empty on success.
///
/// Each parameter value repeats everything below it, so the example grows fast: it stops at
/// kMaxExampleRecords records (the levels from the top are complete, the last one taken in
/// part), and `notice` then says so (empty otherwise).
std::string GenerateExample(TDataSetNodeDef& defs, TRecordTable& params, std::vector<TExampleNode>& example,
                            std::string* notice = nullptr);

/// The most records an example has.
constexpr std::size_t kMaxExampleRecords = 10000;

}  // namespace vintrel
