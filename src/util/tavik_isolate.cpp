/*
 * Cuts delimited blocks out of a text, finding the markers in lower-cased copies. ASCII folding
 * keeps lengths, so indices found in a copy cut the original text, which keeps its letter case.
 * The single-block function removes everything up to its block, while the many-block function
 * collects all blocks in one pass and cuts the text only once at the end.
 */
#include "util/tavik_isolate.h"

namespace vintrel {

bool find_1x1_combination(std::string_view s, std::string_view startStr, std::string_view endStr, int& endPos,
                          int& startPos) {
  startPos = 0;
  endPos = 0;
  if (startStr.empty() || endStr.empty()) return false;
  const std::string ls = tavik_lower(s);
  const size_t start = ls.find(tavik_lower(startStr));
  if (start == std::string::npos) return false;
  startPos = static_cast<int>(start) + 1;
  // The end marker is searched only after the whole start marker, so the two never overlap.
  const size_t end = ls.find(tavik_lower(endStr), start + startStr.size());
  if (end == std::string::npos) return false;
  endPos = static_cast<int>(end + endStr.size());
  return true;
}

std::string isolate_1x1_combination(std::string& s, std::string_view startStr, std::string_view endStr) {
  int endPos = 0, startPos = 0;
  if (!find_1x1_combination(s, startStr, endStr, endPos, startPos)) return {};
  // Example: "ab<p>x</p>c" with "<p>" and "</p>" gives startPos 3 and endPos 10, the block
  // "<p>x</p>", and `s` left as "c".
  std::string block = s.substr(static_cast<size_t>(startPos - 1), static_cast<size_t>(endPos - startPos + 1));
  s.erase(0, static_cast<size_t>(endPos));
  return block;
}

TStringArray isolate_1x1_combinations(std::string& s, std::string_view startStr, std::string_view endStr) {
  // Same result as repeating isolate_1x1_combination, but the text is lower-cased and cut once,
  // so that files with many blocks take linear time.
  TStringArray blocks;
  if (startStr.empty() || endStr.empty()) return blocks;
  const std::string ls = tavik_lower(s);
  const std::string lstart = tavik_lower(startStr);
  const std::string lend = tavik_lower(endStr);
  // `cut` moves past each block, so blocks never overlap and each next start is searched after the
  // previous end.
  size_t cut = 0;  // everything before this has been taken
  for (;;) {
    const size_t start = ls.find(lstart, cut);
    if (start == std::string::npos) break;
    const size_t end = ls.find(lend, start + lstart.size());
    if (end == std::string::npos) break;
    const size_t after = end + lend.size();
    blocks.push_back(s.substr(start, after - start));
    cut = after;
  }
  // With no block found, `cut` stays 0 and `s` is unchanged. A start marker that has no end marker
  // after it is left in `s`.
  s.erase(0, cut);
  return blocks;
}

}  // namespace vintrel
