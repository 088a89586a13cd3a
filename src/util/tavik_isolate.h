#pragma once
// Cutting delimited blocks ("<p>" ... "</p>") out of a text, ignoring case. The basis of the
// XML block reader.
#include <string>
#include <string_view>

#include "util/tavik_functions.h"

namespace vintrel {

/// Finds the first `start_str` in `s` and the first `end_str` directly after it, ignoring case.
/// `start_pos` is the 1-based position of that `start_str` (0 when absent); on success
/// `end_pos` is the 1-based position of the last character of the `end_str`. Empty search
/// texts are never found.
bool find_1x1_combination(std::string_view s, std::string_view start_str, std::string_view end_str, int& end_pos,
                          int& start_pos);

/// On success returns `s` from `start_pos` to `end_pos` (as written) and removes everything up to
/// `end_pos` from `s`; otherwise returns empty text and leaves `s` unchanged.
std::string isolate_1x1_combination(std::string& s, std::string_view start_str, std::string_view end_str);

/// Repeats `isolate_1x1_combination` while it finds a block; returns the blocks in order and
/// leaves `s` with what follows the last block. Blocks do not nest.
TStringArray isolate_1x1_combinations(std::string& s, std::string_view start_str, std::string_view end_str);

}  // namespace vintrel
