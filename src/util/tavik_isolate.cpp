#include "util/tavik_isolate.h"

namespace vintrel {

bool find_1x1_combination(std::string_view s, std::string_view start_str, std::string_view end_str, int& end_pos,
                          int& start_pos) {
  start_pos = 0;
  end_pos = 0;
  if (start_str.empty() || end_str.empty()) return false;
  const std::string ls = tavik_lower(s);
  const size_t start = ls.find(tavik_lower(start_str));
  if (start == std::string::npos) return false;
  start_pos = static_cast<int>(start) + 1;
  const size_t end = ls.find(tavik_lower(end_str), start + start_str.size());
  if (end == std::string::npos) return false;
  end_pos = static_cast<int>(end + end_str.size());
  return true;
}

std::string isolate_1x1_combination(std::string& s, std::string_view start_str, std::string_view end_str) {
  int end_pos = 0, start_pos = 0;
  if (!find_1x1_combination(s, start_str, end_str, end_pos, start_pos)) return {};
  std::string block = s.substr(static_cast<size_t>(start_pos - 1), static_cast<size_t>(end_pos - start_pos + 1));
  s.erase(0, static_cast<size_t>(end_pos));
  return block;
}

TStringArray isolate_1x1_combinations(std::string& s, std::string_view start_str, std::string_view end_str) {
  // Same result as repeating isolate_1x1_combination, but the text is lower-cased and cut once,
  // so that files with many blocks take linear time.
  TStringArray blocks;
  if (start_str.empty() || end_str.empty()) return blocks;
  const std::string ls = tavik_lower(s);
  const std::string lstart = tavik_lower(start_str);
  const std::string lend = tavik_lower(end_str);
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
  s.erase(0, cut);
  return blocks;
}

}  // namespace vintrel
