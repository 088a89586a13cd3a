#include "Commands.h"

namespace vintrel::cli {

// Each command lives in its own Cmd*.cpp file; add its declaration and one row here.

const std::vector<TCommand>& Commands() {
  static const std::vector<TCommand> table = {
  };
  return table;
}

}  // namespace vintrel::cli
