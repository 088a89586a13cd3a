#pragma once
// The node structure validation: the snapshot's node tree (directories, files, types, members)
// walked level by level against the project's node definitions. Each node looks for a
// definition under the one its parent matched whose template matches its name; the run records
// the matched definition and the captured values on the nodes, and four kinds of findings in the
// validation result table: nodes without a definition, flags that differ from the definition,
// required nodes that are missing, and uses of a unit's inner files from outside the unit.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vintrel {

class TCodeDbData;
class TDataSetNode;
class TDataSetNodeDef;
class TRecordTable;

using TNodeStructureValidatorStartEvent = std::function<void(int max)>;
using TNodeStructureValidatorProgressEvent = std::function<void(int position)>;

/// Raised for tables that contradict each other (a node whose parent's definition is gone).
class ENodeStructureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TNodeStructureValidator {
 public:
  TNodeStructureValidator(TCodeDbData& codeData, TRecordTable& results, TRecordTable& dpc, TRecordTable& values,
                          TRecordTable& params, TDataSetNodeDef& defs, TDataSetNode& nodes);
  ~TNodeStructureValidator();

  TNodeStructureValidatorStartEvent FOnStartEvent;
  TNodeStructureValidatorProgressEvent FOnProgressEvent;

  /// Empties the result and value tables and runs the three passes.
  void Execute();

  /// Templates whose matching stopped at a limit or whose pattern does not compile, as
  /// "template: reason" lines (each once).
  const std::vector<std::string>& TemplateErrors() const { return FTemplateErrors; }

 private:
  struct TImpl;
  TImpl* FImpl;
  std::vector<std::string> FTemplateErrors;
};

}  // namespace vintrel
