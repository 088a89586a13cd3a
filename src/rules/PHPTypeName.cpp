/*
 * Splits a name into words, either at underscores or at capitals, and tests those words against
 * four naming styles. Each style test calls Validate with three character sets: one for the first
 * character of the first word, one for the first character of each later word, and one for every
 * other character.
 */
#include "rules/PHPTypeName.h"

namespace vintrel {

namespace {
constexpr std::string_view kUpper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view kLower = "abcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kLowerDigits = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::string_view kUpperDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::string_view kLowerUnderscore = "abcdefghijklmnopqrstuvwxyz_";
}  // namespace

void TPHPTypeName::SetValue(std::string_view value) {
  FValue = std::string(value);
  FWordList.clear();
  if (value.find('_') != std::string_view::npos) {
    std::size_t start = 0;
    // The test uses <= so that the piece after the last underscore is still taken. Empty pieces
    // from leading, doubled or trailing underscores are dropped, so "__a__b" gives a and b.
    while (start <= value.size()) {
      std::size_t end = value.find('_', start);
      if (end == std::string_view::npos) end = value.size();
      if (end > start) FWordList.emplace_back(value.substr(start, end - start));
      start = end + 1;
    }
    return;
  }
  // The first letter (capital or not) starts a word, and after it every capital; what stands
  // before the first letter is a word of its own ("2fa" gives 2, fa).
  std::string word;
  bool seenLetter = false;
  for (const char c : value) {
    const bool upper = c >= 'A' && c <= 'Z';
    const bool letter = upper || (c >= 'a' && c <= 'z');
    if ((letter && !seenLetter) || (seenLetter && upper)) {
      if (!word.empty()) FWordList.push_back(word);
      word.clear();
    }
    if (letter) seenLetter = true;
    word += c;
  }
  if (!word.empty()) FWordList.push_back(word);
}

bool TPHPTypeName::Validate(std::string_view firstWordFirstLetter, std::string_view wordFirstLetter,
                            std::string_view letter) const {
  // An empty name, or one made only of underscores, has no words and fails every style.
  if (FWordList.empty()) return false;
  for (std::size_t w = 0; w < FWordList.size(); ++w) {
    const std::string& word = FWordList[w];
    if (word.empty()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
      std::string_view allowed = i > 0 ? letter : (w == 0 ? firstWordFirstLetter : wordFirstLetter);
      if (allowed.find(word[i]) == std::string_view::npos) return false;
    }
  }
  return true;
}

// "XMLParser" passes, because its one-letter words X, M and L each begin with a capital.
bool TPHPTypeName::IsValidPascalCase() const { return Validate(kUpper, kUpper, kLowerDigits); }
bool TPHPTypeName::IsValidCamelCase() const { return Validate(kLower, kUpper, kLowerDigits); }
// "order_2nd" passes, because a later word may begin with a digit.
bool TPHPTypeName::IsValidSnakeCase() const { return Validate(kLowerUnderscore, kLowerDigits, kLowerDigits); }
bool TPHPTypeName::IsValidAllCaps() const { return Validate(kUpper, kUpper, kUpperDigits); }

}  // namespace vintrel
