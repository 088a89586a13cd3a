// vintrel model FILE: analyses one PHP file and prints its code-structure model as JSON.
#include <ostream>

#include "Commands.h"
#include "analysis/CSFileJson.h"
#include "analysis/PHPCodeStructure.h"
#include "analysis/PHPCodeToCSFileConverter.h"

namespace vintrel::cli {

int CmdModel(const TGlobalOptions& /*options*/, const std::vector<std::string>& args, std::ostream& out,
             std::ostream& err) {
  if (args.size() != 1 || args[0].empty()) {
    err << "vintrel model: usage: vintrel model FILE\n";
    return 2;
  }
  const std::string& path = args[0];
  TCSFile file;
  TPHPCodeToCSFileConverter converter;
  std::string error = converter.ExecuteFile(file, path, path);
  if (!error.empty()) {
    err << "vintrel model: " << path << ": " << error << "\n";
    return 2;
  }
  // A file the analysis rejected or could not parse is a result too: its ErrorMsg says why.
  out << CSFileToJson(file).dump(2) << "\n";
  return 0;
}

}  // namespace vintrel::cli
