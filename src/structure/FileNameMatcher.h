#pragma once
// Matches an actual name against a name template and captures the values of its name
// parameters. Every template is a regular expression (PCRE2), a plain name too: [*] and a
// wildcard parameter stand for a word, a parameter with listed values for one of them; the
// rest of the template is pattern text as written ("index.php" also matches "index_php" and
// "old_index.php"; "^index\.php$" only the name itself). The search is not anchored and an
// empty match does not count. Text put into a template for a value reference is made literal
// with QuoteLiteral first. Templates are the user's text: a pattern that does not compile, or
// whose matching runs into the match or depth limit, matches nothing and says why in
// LastError.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "structure/DataSetNodeDef.h"

namespace vintrel {

class TFileNameMatcher {
 public:
  TFileNameMatcher();
  ~TFileNameMatcher();
  TFileNameMatcher(const TFileNameMatcher&) = delete;
  TFileNameMatcher& operator=(const TFileNameMatcher&) = delete;

  /// True when `name` matches `nameTemplate`; `values` gets the captured pairs (cleared first).
  bool Execute(std::string_view name, std::string_view nameTemplate, TNodeValueList& values,
               const TNodeParamList& params);

  /// The pattern a template becomes; empty when the template does not parse or uses a
  /// parameter missing from `params` (it then never matches).
  static std::string BuildPattern(std::string_view nameTemplate, const TNodeParamList& params);

  /// `text` as pattern text that matches exactly that text: every character other than a
  /// letter, a digit and "_" as a "\xhh" escape (so the result holds no bracket or brace of
  /// a placeholder either).
  static std::string QuoteLiteral(std::string_view text);

  /// Why the last Execute matched nothing beyond a plain miss (a pattern that does not
  /// compile, a match that hit a limit); empty otherwise.
  const std::string& LastError() const { return FLastError; }

  /// The compile error of a pattern, empty when it compiles.
  static std::string PatternError(const std::string& pattern);

 private:
  struct TCompiled;
  const TCompiled* Compile(const std::string& pattern);
  std::unordered_map<std::string, std::unique_ptr<TCompiled>> FCache;
  std::string FLastError;
  void* FMatchContext = nullptr;
};

}  // namespace vintrel
