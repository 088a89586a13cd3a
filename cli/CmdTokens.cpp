// `vintrel tokens FILE`: tokenizes a PHP file and prints the token list (whitespace tokens
// included) as JSON Lines, one object per token in list order.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "Commands.h"
#include "analysis/PHPCodeTokenizer.h"
#include "analysis/TokenList.h"
#include "util/TavikFileHelper.h"
#include "util/Utf8.h"

namespace vintrel::cli {

namespace {

// nlohmann::json's dump throws on invalid UTF-8, so the bytes are made valid first; the result is
// a quoted, escaped JSON string.
std::string JsonText(const std::string& bytes) { return nlohmann::json(ToValidUtf8(bytes)).dump(); }

}  // namespace

int CmdTokens(const TGlobalOptions& /*options*/, const std::vector<std::string>& args, std::ostream& out,
              std::ostream& err) {
  if (args.size() != 1) {
    err << "vintrel tokens: expected exactly one argument: FILE\n";
    return 2;
  }
  const std::string& fileName = args[0];
  std::string code;
  // An empty return means success; otherwise it holds the reason, which is printed before the file
  // name.
  const std::string failure = TTavikFileHelper::ReadFileBytes(fileName, code);
  if (!failure.empty()) {
    err << "vintrel tokens: " << failure << ": " << fileName << "\n";
    return 2;
  }

  TTokenList list;
  TPHPCodeTokenizer tokenizer;
  tokenizer.Execute(code, list);

  std::string line;
  // Each object is built by hand so the keys keep the order index, type, content, line, char; only
  // the two string fields go through JSON escaping.
  for (int32_t i = 0; i < list.Count(); ++i) {
    const TToken* t = list.GetByIndex(i);
    line.clear();
    line += "{\"index\":" + std::to_string(t->Index);
    line += ",\"type\":" + JsonText(t->Type);
    line += ",\"content\":" + JsonText(t->Content);
    line += ",\"line\":" + std::to_string(t->LineNr);
    line += ",\"char\":" + std::to_string(t->CharNr);
    line += "}\n";
    out << line;
  }
  // A failed write to out, such as a closed pipe, turns the run into exit 1.
  return out.good() ? 0 : 1;
}

}  // namespace vintrel::cli
