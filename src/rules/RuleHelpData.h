#pragma once
// The built-in help pages of the rule configuration editor: one page per rule name (a page
// serves a rule name in every set that has it) and two pages of their own, "help_start" (how to
// use the editor) and "manual". A page is the body of an HTML document, which TRuleHelp
// completes.
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vintrel {

/// The pages as (key, body) in the order they were written; 96 entries. Built on first use and
/// never changed afterwards, so safe to read from any thread.
const std::vector<std::pair<std::string, std::string>>& RuleHelpEntries();

/// The pages by key.
const std::map<std::string, std::string>& DictionaryRuleHelpData();

}  // namespace vintrel
