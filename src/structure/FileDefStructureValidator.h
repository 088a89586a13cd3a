#pragma once
// Checks of the node definitions themselves, without a snapshot: every template parses, is a
// valid pattern, uses only defined parameters, takes its value references from parameters of
// its ancestors and repeats none of theirs; unit directories are not nested. Faulty
// definitions get `__has_error` and `__error_msg`.
#include <cstdint>
#include <string>
#include <vector>

namespace vintrel {

class TDataSetNodeDef;
class TRecordTable;

class TNodeDefStructureValidator {
 public:
  TNodeDefStructureValidator(TDataSetNodeDef& defs, TRecordTable& params) : FDefs(defs), FParams(params) {}
  /// True when no definition has an error afterwards. The tables' views are kept.
  bool Execute();
  void CheckUnit();

  /// The definitions with an error, as "node path: message" lines, in table order.
  std::vector<std::string> ErrorLines();

 private:
  TDataSetNodeDef& FDefs;
  TRecordTable& FParams;
  std::int64_t FMaxNodeLevel = 1;
};

}  // namespace vintrel
