#pragma once
// The checks of a name template before the structure editor stores it on the current
// definition: characters, brackets, defined parameters and value references, wildcards, and
// no sibling of the same name.
#include <string>
#include <vector>

namespace vintrel {

class TDataSetNodeDef;
class TRecordTable;

struct TNodeNameValidatorResult {
  bool Succces = false;
  std::string Msg;
};

class TNodeNameValidator {
 public:
  TNodeNameValidator(TDataSetNodeDef& defs, TRecordTable& params) : FDefs(defs), FParams(params) {}
  /// Checks `name` for the current definition of the definition table.
  void Execute(const std::string& name, bool isRequired, TNodeNameValidatorResult& result);
  /// The names of all parameter rows, in table order.
  std::vector<std::string> GetParamNames();

 private:
  TDataSetNodeDef& FDefs;
  TRecordTable& FParams;
};

}  // namespace vintrel
