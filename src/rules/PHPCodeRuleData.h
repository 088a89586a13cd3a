#pragma once
// The rule catalogue: the fixed list of every code rule the program knows, grouped into rule
// sets. It holds no user data; the project's chosen values live in the rule table
// (ValidationDataSets.h) and in coderules.xml (CodeRuleStoreXML.h). A rule is named by the
// pair (set name, rule name): rule names repeat across sets.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vintrel {

/// The kind of value a rule takes.
enum TCodeRuleValueType {
  CTBoolean = 0,     ///< 1 = rule on, 0 = rule off
  CTIntRange = 1,    ///< a limit (a maximum count or length)
  CTOptionList = 2,  ///< the value of one entry of the rule's option list
};

class TCodeRule {
 public:
  TCodeRule(std::string name, std::string text, TCodeRuleValueType valueType)
      : Name(std::move(name)), Text(std::move(text)), ValueType(valueType) {}

  std::string Name;
  std::string Text;
  TCodeRuleValueType ValueType;
  std::int32_t Default = 0;
  /// Options of an option-list rule, in order: (value as decimal text, label).
  std::vector<std::pair<std::string, std::string>> FValueList;

  /// Appends an option; an empty text makes the label equal to the value.
  void Add(const std::string& value, const std::string& text);
  /// The label of the option with this value text; nullptr when there is none.
  const std::string* GetOptionText(std::string_view value) const;
  bool IsInteger() const { return ValueType == CTIntRange; }
};

/// Ordered list of rules that owns them, with a name index (exact, case-sensitive).
class TCodeRuleList {
 public:
  TCodeRule& AddRule(const std::string& name, const std::string& text, TCodeRuleValueType valueType);
  const TCodeRule* GetRuleByName(std::string_view name) const;
  int Count() const { return static_cast<int>(FItems.size()); }
  const TCodeRule& operator[](int i) const { return *FItems[static_cast<std::size_t>(i)]; }
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

 private:
  std::vector<std::unique_ptr<TCodeRule>> FItems;
  std::map<std::string, std::size_t, std::less<>> FIndex;
};

class TCodeRuleSet {
 public:
  TCodeRuleSet(std::string name, std::string text) : Name(std::move(name)), Text(std::move(text)) {}
  std::string Name;  ///< the group name
  std::string Text;  ///< the label
  TCodeRuleList FRuleList;

  TCodeRule& AddRule(const std::string& name, const std::string& text, std::int32_t defaultValue,
                     TCodeRuleValueType valueType);
};

class TCodeRuleSetList {
 public:
  /// Appends a set; an empty text makes the label the name with its first character upper-cased.
  TCodeRuleSet& AddSet(const std::string& name, const std::string& text = {});
  int Count() const { return static_cast<int>(FItems.size()); }
  const TCodeRuleSet& operator[](int i) const { return *FItems[static_cast<std::size_t>(i)]; }
  /// The number of rules over all sets.
  int GetRuleCount() const;
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

 private:
  std::vector<std::unique_ptr<TCodeRuleSet>> FItems;
};

/// The whole catalogue, built by the constructor; it never changes afterwards.
class TCodeRuleSpec {
 public:
  TCodeRuleSpec();
  TCodeRuleSetList FRuleSetList;

  /// The set of that name, or nullptr (exact, case-sensitive).
  const TCodeRuleSet* GetRuleSet(std::string_view groupName) const;
  /// The rule of that set, or nullptr when the set or the rule is unknown.
  const TCodeRule* GetRule(std::string_view groupName, std::string_view ruleName) const;

  /// Appends the naming rules to a set: the option list `require_name_format` with the given
  /// default and, when `useMaxWordCount`, the limit `max_name_word_count` (default 10).
  static void AddRequireNameFormat(TCodeRuleSet& codeRuleSet, std::int32_t codeFormattingTypeDefault,
                                   bool useMaxWordCount);

 private:
  /// The sets in catalogue order: structure, file, namespace and the declarations (constant to
  /// trait); then the members, calls and statements (method to other).
  void AddDeclarationSets();
  void AddMemberAndStatementSets();
};

/// The set that holds the results of the node structure validation; the rule table,
/// coderules.xml and the editor leave it out.
inline constexpr const char* kStructureRuleSetName = "structure";

}  // namespace vintrel
