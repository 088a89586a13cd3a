/*
 * Builds the built-in function table once, in the constructor: each entry of the included name
 * list becomes an AddFunction call, then preg_match is flagged and a separate list of
 * regular-expression names is filled. Lookups go through a map with a transparent hash, so a
 * string_view can be searched without first building a std::string; IsRegExpFunction scans the
 * separate list instead.
 */
#include "analysis/PHPInternalFunctions.h"

#include <algorithm>

namespace vintrel {

TPHPInternalFunctions::TPHPInternalFunctions() {
  FFunctions.reserve(2048);
#define VINTREL_PHP_FUNCTION_GROUP(group)
// Each function entry of the included list expands to an AddFunction call, and each group marker
// expands to nothing.
#define VINTREL_PHP_FUNCTION(name) AddFunction(name);
#include "analysis/PHPInternalFunctionNames.inc"
#undef VINTREL_PHP_FUNCTION
#undef VINTREL_PHP_FUNCTION_GROUP
  // Only preg_match carries the flag in the table; the regular-expression answer comes from
  // FRegExpFunctions below.
  AddFunction("preg_match")->SetIsRegExp(true);

  FRegExpFunctions = {
      "preg_grep",  "preg_last_error_msg",         "preg_last_error",       "preg_match_all", "preg_match",
      "preg_quote", "preg_replace_callback_array", "preg_replace_callback", "preg_replace",   "preg_split"};
}

TPHPFunction* TPHPInternalFunctions::AddFunction(const std::string& functionName) {
  auto it = FFunctions.find(functionName);
  // A duplicate name keeps its first entry, so the later preg_match call gets the existing object
  // and sets the flag on it.
  if (it != FFunctions.end()) return it->second.get();
  auto function = std::make_unique<TPHPFunction>(functionName);
  TPHPFunction* result = function.get();
  FFunctions.emplace(functionName, std::move(function));
  return result;
}

bool TPHPInternalFunctions::IsFunction(std::string_view functionName) const {
  return FFunctions.find(functionName) != FFunctions.end();
}

bool TPHPInternalFunctions::IsRegExpFunction(std::string_view functionName) const {
  // A linear search over the ten names, each compared to the view by exact equality.
  return std::find(FRegExpFunctions.begin(), FRegExpFunctions.end(), functionName) != FRegExpFunctions.end();
}

const TPHPFunction* TPHPInternalFunctions::GetFunction(std::string_view functionName) const {
  auto it = FFunctions.find(functionName);
  return it == FFunctions.end() ? nullptr : it->second.get();
}

}  // namespace vintrel
