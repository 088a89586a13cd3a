#pragma once
// A name split into words, with the tests of the naming styles: used by the namespace name
// format check and the naming-convention test.
#include <string>
#include <string_view>
#include <vector>

namespace vintrel {

class TPHPTypeName {
 public:
  TPHPTypeName() = default;
  explicit TPHPTypeName(std::string_view value) { SetValue(value); }

  /// Sets the name and splits it: at every "_" when it has one (empty pieces dropped);
  /// otherwise the first letter starts a word and after it every capital A to Z ("XMLParser"
  /// gives X, M, L, Parser; "Utf8Reader" gives Utf8, Reader; "2fa" gives 2, fa).
  void SetValue(std::string_view value);
  const std::string& Value() const { return FValue; }
  int GetWordCount() const { return static_cast<int>(FWordList.size()); }
  const std::string& GetWord(int index) const { return FWordList[static_cast<std::size_t>(index)]; }
  const std::vector<std::string>& Words() const { return FWordList; }

  bool IsValidPascalCase() const;
  bool IsValidCamelCase() const;
  bool IsValidSnakeCase() const;
  bool IsValidAllCaps() const;

 private:
  /// Character classes of a format test, as sets of characters.
  bool Validate(std::string_view firstWordFirstLetter, std::string_view wordFirstLetter, std::string_view letter) const;

  std::string FValue;
  std::vector<std::string> FWordList;
};

}  // namespace vintrel
