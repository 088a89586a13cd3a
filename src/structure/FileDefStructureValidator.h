#pragma once
// Checks of the node definitions themselves, without a snapshot: every template parses, is a
// valid pattern, uses only defined parameters, takes its value references from parameters of
// its ancestors and repeats none of theirs; unit directories are not nested; no definition is
// left out of the tree (a parent chain that never reaches the root, an unknown type, nesting
// deeper than kMaxNodeDefLevel). Faulty definitions get `__has_error` and `__error_msg`; a
// definition that others are left out below is marked with what was left out and why.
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

  /// The definitions with an error, as "node path: message" lines, in table order. A message
  /// of the template parser gets a short English explanation in brackets.
  std::vector<std::string> ErrorLines();

 private:
  TDataSetNodeDef& FDefs;
  TRecordTable& FParams;
  std::int64_t FMaxNodeLevel = 1;
  /// Reports of left-out definitions without a definition in the table to tell them on.
  std::vector<std::string> FUnanchored;
};

}  // namespace vintrel
