// libFuzzer differential target: the tokenizer's compact engine (Execute) against its reference
// passes over heap tokens (ExecuteReference). Any difference in the token list (index, kind,
// content, line, position), the cursor or the line count is a finding; so is a difference
// between the list without whitespace (ExecuteWithoutWhitespace) and the reference list's
// other tokens, or between the check worked out while tokenizing and the check of that list.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "analysis/PHPCodeTokenizer.h"
#include "analysis/PHPTokenListValidator.h"
#include "analysis/TokenList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static vintrel::TPHPCodeTokenizer tokenizer;
  std::string code(reinterpret_cast<const char*>(data), size);
  vintrel::TTokenList ref;
  vintrel::TTokenList fast;
  const int32_t refLines = tokenizer.ExecuteReference(code, ref);
  const int32_t fastLines = tokenizer.ExecuteCompact(code, fast);
  bool same = refLines == fastLines && ref.Count() == fast.Count() && ref.GetIndex() == fast.GetIndex();
  for (int32_t i = 0; same && i < ref.Count(); ++i) {
    const vintrel::TToken* a = ref.GetByIndex(i);
    const vintrel::TToken* b = fast.GetByIndex(i);
    same = a->Index == b->Index && a->Type == b->Type && a->Content == b->Content && a->LineNr == b->LineNr &&
           a->CharNr == b->CharNr;
    if (!same)
      std::fprintf(stderr, "token %d: [%s '%s' %d:%u] / [%s '%s' %d:%u]\n", i, a->Type.c_str(),
                   std::string(a->Content).c_str(), a->LineNr, a->CharNr, b->Type.c_str(),
                   std::string(b->Content).c_str(), b->LineNr, b->CharNr);
  }
  if (!same) __builtin_trap();

  vintrel::TTokenList bare;
  vintrel::TPHPTokenListValidator::TState check;
  same = tokenizer.ExecuteWithoutWhitespace(code, bare, &check) == refLines;
  int32_t k = 0;
  for (int32_t i = 0; same && i < ref.Count(); ++i) {
    const vintrel::TToken* a = ref.GetByIndex(i);
    if (a->IsWhitespace()) continue;
    const vintrel::TToken* b = bare.TokenAt(k++);
    same = b && a->Type == b->Type && a->Content == b->Content && a->LineNr == b->LineNr && a->CharNr == b->CharNr;
  }
  same = same && k == bare.Count();
  if (!same) std::fprintf(stderr, "list without whitespace differs at %d\n", k);
  if (same && vintrel::TPHPTokenListValidator::Result(check) != vintrel::TPHPTokenListValidator().Execute(bare)) {
    std::fprintf(stderr, "check while tokenizing differs\n");
    same = false;
  }
  if (!same) __builtin_trap();
  return 0;
}
