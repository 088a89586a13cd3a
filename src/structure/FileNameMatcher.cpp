/*
 * Turns a name template into a PCRE2 pattern and matches names against it, returning the text each
 * parameter captured. BuildPattern replaces each `[param]` with a capture group, either `(\w+)` or
 * the alternation of the parameter's values. Execute builds that pattern and compiles it through a
 * per-matcher cache keyed by pattern text. It then matches under the limits set once in the
 * constructor's match context and pairs capture groups with the template's parameters in order.
 * PatternError only checks that a pattern compiles.
 */
#include "structure/FileNameMatcher.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "structure/FileNameParser.h"
#include "util/tavik_functions.h"

namespace vintrel {

namespace {

// Bounds for one match: a template that would take exponential time stops here.
constexpr uint32_t kMatchLimit = 1000000;
constexpr uint32_t kDepthLimit = 10000;

// Falls back to the bare code when PCRE2 has no text for it or the buffer is too small.
std::string ErrorText(int code) {
  PCRE2_UCHAR buffer[256];
  if (pcre2_get_error_message(code, buffer, sizeof buffer) < 0) return "error " + std::to_string(code);
  return reinterpret_cast<const char*>(buffer);
}

}  // namespace

// Owns one compiled pattern, or the compile error when compilation failed; failures are cached
// too, so a bad pattern is not recompiled on each call.
struct TFileNameMatcher::TCompiled {
  pcre2_code* Code = nullptr;
  std::string Error;
  ~TCompiled() {
    if (Code) pcre2_code_free(Code);
  }
};

TFileNameMatcher::TFileNameMatcher() {
  // When the context cannot be created FMatchContext stays null and matches run with PCRE2's
  // default limits.
  pcre2_match_context* context = pcre2_match_context_create(nullptr);
  if (context) {
    pcre2_set_match_limit(context, kMatchLimit);
    pcre2_set_depth_limit(context, kDepthLimit);
  }
  FMatchContext = context;
}

TFileNameMatcher::~TFileNameMatcher() {
  if (FMatchContext) pcre2_match_context_free(static_cast<pcre2_match_context*>(FMatchContext));
}

std::string TFileNameMatcher::BuildPattern(std::string_view nameTemplate, const TNodeParamList& params) {
  TFileNameParserResult parsed;
  TFileNameParser().Execute(nameTemplate, parsed);
  if (!parsed.ErrorMsg.empty()) return {};
  // Text outside the brackets is kept as it stands and so is read as pattern syntax; parameter
  // values are inserted unescaped too. Example: "[lang]_main" gives "(\w+)_main", or "(c|go)_main"
  // when `lang` uses values c and go.
  std::string pattern(nameTemplate);
  for (const std::string& p : parsed.Params) {
    // The wildcard needs no parameter entry.
    if (p == "*") {
      pattern = tavik_replace_all(pattern, "[*]", "(\\w+)");
      continue;
    }
    const TNodeParam* param = params.GetByName(p);
    // An undefined parameter yields an empty pattern, which callers treat as no pattern.
    if (!param) return {};
    std::string by = "(\\w+)";
    if (param->UseValues) {
      by = "(";
      for (std::size_t i = 0; i < param->Values.size(); ++i) by += (i ? "|" : "") + param->Values[i];
      by += ")";
    }
    pattern = tavik_replace_all(pattern, "[" + p + "]", by);
  }
  return pattern;
}

// Keeps ASCII letters, digits and `_`; every other byte becomes `\x` and two lowercase hex digits,
// so "a.b" becomes "a\x2eb".
std::string TFileNameMatcher::QuoteLiteral(std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  std::string quoted;
  quoted.reserve(text.size());
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_') {
      quoted += c;
    } else {
      quoted += "\\x";
      quoted += kHex[u >> 4];
      quoted += kHex[u & 15];
    }
  }
  return quoted;
}

std::string TFileNameMatcher::PatternError(const std::string& pattern) {
  int code = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* compiled =
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), 0, &code, &offset, nullptr);
  if (compiled) {
    // Compiled only to learn whether it compiles.
    pcre2_code_free(compiled);
    return {};
  }
  return ErrorText(code) + " at offset " + std::to_string(offset);
}

const TFileNameMatcher::TCompiled* TFileNameMatcher::Compile(const std::string& pattern) {
  auto found = FCache.find(pattern);
  if (found != FCache.end()) return found->second.get();
  auto compiled = std::make_unique<TCompiled>();
  int code = 0;
  PCRE2_SIZE offset = 0;
  compiled->Code =
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), 0, &code, &offset, nullptr);
  if (!compiled->Code) compiled->Error = ErrorText(code) + " at offset " + std::to_string(offset);
  // The unique_ptr keeps the TCompiled at a fixed address, so the returned pointer stays valid
  // while the cache holds it.
  return FCache.emplace(pattern, std::move(compiled)).first->second.get();
}

bool TFileNameMatcher::Execute(std::string_view name, std::string_view nameTemplate, TNodeValueList& values,
                               const TNodeParamList& params) {
  FLastError.clear();
  values.Clear();
  const std::string pattern = BuildPattern(nameTemplate, params);
  // A template that does not parse or names an unknown parameter is a non-match with no error
  // text.
  if (pattern.empty()) return false;
  TFileNameParserResult parsed;
  TFileNameParser().Execute(nameTemplate, parsed);
  const TCompiled* compiled = Compile(pattern);
  if (!compiled->Code) {
    FLastError = compiled->Error;
    return false;
  }
  pcre2_match_data* data = pcre2_match_data_create_from_pattern(compiled->Code, nullptr);
  if (!data) return false;
  // PCRE2_NOTEMPTY rejects an empty match. No anchoring is requested, so a pattern without its own
  // anchors may match part of the name.
  const int rc = pcre2_match(compiled->Code, reinterpret_cast<PCRE2_SPTR>(name.data()), name.size(), 0, PCRE2_NOTEMPTY,
                             data, static_cast<pcre2_match_context*>(FMatchContext));
  bool matched = rc >= 0;
  // Errors other than no-match, such as reaching the match or depth limit, are kept in FLastError,
  // and the result is false.
  if (rc < 0 && rc != PCRE2_ERROR_NOMATCH) FLastError = ErrorText(rc);
  if (matched) {
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
    // rc 0 means the match data had too few slots, so every slot it has is read.
    const int groups = rc == 0 ? static_cast<int>(pcre2_get_ovector_count(data)) : rc;
    for (std::size_t j = 0; j < parsed.Params.size(); ++j) {
      // The j-th parameter of the template is taken as capture group j + 1; groups that took no
      // part in the match are skipped.
      const int group = static_cast<int>(j) + 1;
      if (group >= groups) break;
      const PCRE2_SIZE from = ovector[2 * group];
      const PCRE2_SIZE to = ovector[2 * group + 1];
      if (from == PCRE2_UNSET) continue;
      values.Add(parsed.Params[j], std::string(name.substr(from, to - from)));
    }
  }
  pcre2_match_data_free(data);
  return matched;
}

}  // namespace vintrel
