#pragma once
// Helpers of the parser tests: parse PHP text the way the file analysis driver does (tokenize,
// copy the first code block without whitespace tokens, parse it) and print the model compactly,
// one line per object with only the fields that differ from their defaults.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "analysis/PHPCodeStructure.h"
#include "analysis/TokenList.h"

namespace vintrel::test {

struct TParseResult {
  std::unique_ptr<TCSSpace> Space;
  bool Failed = false;
  std::string Error;
  int32_t ErrorLineNr = 0;
  uint32_t ErrorCharNr = 0;
};

/// Fills `block` with clones of the non-whitespace tokens of `code`'s first PHP block.
void MakeBlockList(const std::string& code, TTokenList& block);
/// Tokenizes and parses `code`; parse errors end up in the result.
TParseResult ParsePhp(const std::string& code);

std::string DumpSpace(const TCSSpace& space);

/// A small file and the dump of its model.
struct TModelCase {
  const char* Label;
  const char* Code;
  const char* Expected;
};
/// Parses each case's file, which must parse without error, and compares the dump of its model.
void ExpectModels(std::span<const TModelCase> cases);
std::string DumpFunction(const TCSFunction& function);
std::string DumpScope(const TCSScope& scope);

}  // namespace vintrel::test
