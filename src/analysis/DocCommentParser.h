#pragma once
// Splits the text of a doc comment ("/** ... */") into its description and its tags
// (`@param int $x The value`).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vintrel {

class TDocCommentTag {
 public:
  std::string Name;                 ///< tag name without "@", as written
  std::vector<std::string> Values;  ///< first word, second word, rest joined by single spaces
};

class TDocComment {
 public:
  /// Splits `value` at spaces (empty pieces dropped) into at most three values and appends a
  /// tag.
  void AddTag(const std::string& name, std::string_view value);

  /// All tags whose name equals `name` exactly, in the order of the comment.
  std::vector<const TDocCommentTag*> GetTagsByName(std::string_view name) const;
  /// The first tag named `name`, or nullptr.
  const TDocCommentTag* GetFirstTagByName(std::string_view name) const;

  const std::vector<std::unique_ptr<TDocCommentTag>>& Tags() const { return FTags; }

  std::string Description;  ///< description lines joined with CR LF

 private:
  std::vector<std::unique_ptr<TDocCommentTag>> FTags;
};

class TDocCommentParser {
 public:
  /// Fills `docComment` (passed empty) from the comment text. Returns false when a line inside
  /// the comment does not start with "*" (what was found up to there stays), else true.
  bool Execute(std::string_view str, TDocComment& docComment) const;
};

}  // namespace vintrel
