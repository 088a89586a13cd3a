#include "Commands.h"

namespace vintrel::cli {

// Each command lives in its own Cmd*.cpp file; add its declaration and one row here.
int CmdTokens(const TGlobalOptions&, const std::vector<std::string>&, std::ostream&, std::ostream&);
int CmdModel(const TGlobalOptions&, const std::vector<std::string>&, std::ostream&, std::ostream&);
int CmdServer(const TGlobalOptions&, const std::vector<std::string>&, std::ostream&, std::ostream&);

const std::vector<TCommand>& Commands() {
  static const std::vector<TCommand> table = {
      {"tokens", "FILE", "print the token list of a PHP file as JSON Lines", CmdTokens},
      {"model", "FILE", "analyse a PHP file and print its code-structure model as JSON", CmdModel},
      {"server", "start|status|stop", "start, show or stop the private MariaDB server", CmdServer},
  };
  return table;
}

}  // namespace vintrel::cli
