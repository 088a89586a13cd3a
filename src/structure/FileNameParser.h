#pragma once
// Name templates of node definitions: the name parameters in square brackets ([module],
// [*]) and the value references in braces ({module}, {dir}, {file}, {type}). Brackets do not
// nest, and the two kinds are read independently of each other.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vintrel {

struct TParamParserResult {
  std::uint32_t ErrorCharNr = 0;  ///< 1-based position of the error, 0 when none
  std::string ErrorMsg;
  std::vector<std::string> Params;
};

class TParamParser {
 public:
  /// The texts between `open` and `close`, in order (duplicates and empty texts kept); an
  /// unclosed or unopened bracket is an error.
  void Execute(std::string_view text, char open, TParamParserResult& result, char close);
};

struct TFileNameParserResult {
  std::uint32_t ErrorCharNr = 0;
  std::string ErrorMsg;
  std::vector<std::string> Params;  ///< between "[" and "]"
  std::vector<std::string> Values;  ///< between "{" and "}"
};

class TFileNameParser {
 public:
  void Execute(std::string_view text, TFileNameParserResult& result);
};

/// A message of the parser with a short English explanation in brackets after it ("Vorige [ is
/// nog niet gesloten (the [ before is not closed yet)"); any other message as it is.
std::string ExplainTemplateError(const std::string& message);

}  // namespace vintrel
