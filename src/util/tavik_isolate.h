#pragma once
// Cutting delimited blocks ("<p>" ... "</p>") out of a text, ignoring case. The basis of the
// XML block reader.
#include <string>
#include <string_view>

#include "util/tavik_functions.h"

namespace vintrel {

/// Finds the first `startStr` in `s` and the first `endStr` directly after it, ignoring case.
/// `startPos` is the 1-based position of that `startStr` (0 when absent); on success
/// `endPos` is the 1-based position of the last character of the `endStr`. Empty search
/// texts are never found.
bool find_1x1_combination(std::string_view s, std::string_view startStr, std::string_view endStr, int& endPos,
                          int& startPos);

/// On success returns `s` from `start_pos` to `end_pos` (as written) and removes everything up to
/// `end_pos` from `s`; otherwise returns empty text and leaves `s` unchanged.
std::string isolate_1x1_combination(std::string& s, std::string_view startStr, std::string_view endStr);

/// Repeats `isolate_1x1_combination` while it finds a block; returns the blocks in order and
/// leaves `s` with what follows the last block. Blocks do not nest.
TStringArray isolate_1x1_combinations(std::string& s, std::string_view startStr, std::string_view endStr);

}  // namespace vintrel
