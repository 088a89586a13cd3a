#pragma once
// Filter expressions of the record table. One parser turns a filter text into a tree whose
// fields are checked against a table's field definitions; the tree filters rows in memory
// and renders the same condition as MySQL text for tables that are read on request.
//
// Language (keywords in any letter case):
//   expr       := and-expr { "or" and-expr }
//   and-expr   := primary { "and" primary }
//   primary    := "(" expr ")" | field op value | field "in" "(" value { "," value } ")"
//               | field "like" 'pattern'
//   op         := "=" | "<>" | ">=" | "<=" | ">" | "<"
//   value      := 'text' (a quote inside written twice) | integer or decimal number,
//                 optionally negative | true | false
//   field      := letter or "_", then letters, digits and "_"; must be a field of the table
//                 (letter case ignored)
// In a like pattern "%" matches any run of characters; every other character, "_"
// included, matches itself (names are full of underscores).
// Values are taken as the field's type: a quoted number compares as a number with a
// numeric field, '1'/'0'/'true'/'false' as a boolean with a boolean field, and a number as
// its text with a text field; a value that does not fit the field is refused.
// A comparison with a null field value is false, whatever the operator (as in SQL).
// With the case-insensitive option, text comparisons and like ignore ASCII letter case.
// In MySQL the same conditions are rendered with LOWER() on both sides, which folds every
// letter of the column's character set, so letters outside ASCII may match there where they
// do not in memory; exact comparisons are rendered on the binary form (no trailing-space
// padding, byte order), like in memory.
// An empty or blank text is the empty filter: it passes every row and renders as "".
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "util/RecordTypes.h"

namespace vintrel {

class TRecordTable;

/// A filter text that is refused; Position is 1-based (0 when the whole text is at fault).
class ERecordFilterError : public ERecordTableError {
 public:
  ERecordFilterError(const std::string& message, int position) : ERecordTableError(message), FPosition(position) {}
  int Position() const { return FPosition; }

 private:
  int FPosition;
};

enum TFilterNodeKind { fnAnd, fnOr, fnCompare, fnIn, fnLike };
enum TFilterOperator { opEqual, opNotEqual, opGreaterEqual, opLessEqual, opGreater, opLess };

/// A literal taken as the type of the field it is compared with.
struct TFilterValue {
  std::string Text;   // text fields: the value; like: the pattern
  std::string Lower;  // Text with ASCII letters lower-cased
  double Number = 0;  // numeric fields
  std::int64_t Integer = 0;
  bool IsInteger = false;
  bool Bool = false;  // boolean fields
};

struct TFilterNode {
  TFilterNodeKind Kind = fnAnd;
  std::vector<std::unique_ptr<TFilterNode>> Children;  // fnAnd, fnOr
  int FieldNo = -1;                                    // comparisons: field position
  std::string FieldName;                               // as defined (not as written)
  TFieldType FieldType = ftUnknown;
  TFilterOperator Op = opEqual;
  std::vector<TFilterValue> Values;                    // one, or the list of "in"
  std::vector<std::string> LikeParts, LikeLowerParts;  // pattern split at "%"
};

class TRecordFilter;

struct TFilterParseResult {
  std::unique_ptr<TRecordFilter> Filter;  // set when the text was accepted
  std::string Message;                    // why it was refused
  int Position = 0;
  bool Ok() const { return Filter != nullptr; }
};

class TRecordFilter {
 public:
  /// Longest filter text accepted.
  static constexpr std::size_t kMaxTextLength = 1000000;
  /// Deepest nesting of parentheses accepted.
  static constexpr int kMaxDepth = 100;

  ~TRecordFilter();
  static TFilterParseResult TryParse(std::string_view text, const TFieldDefs& fields);
  /// Like TryParse; a refused text raises ERecordFilterError.
  static std::unique_ptr<TRecordFilter> Parse(std::string_view text, const TFieldDefs& fields);

  bool IsEmpty() const { return FRoot == nullptr; }
  const TFilterNode* Root() const { return FRoot.get(); }
  /// Field positions the filter reads, each once.
  const std::vector<int>& FieldNos() const { return FFieldNos; }

  /// True when the physical row of `table` passes. The table must have been created from
  /// the field definitions the filter was parsed with.
  bool Matches(const TRecordTable& table, std::uint32_t row, bool caseInsensitive) const;

  /// The condition as MySQL text, built from the tree: fields as backquoted identifiers,
  /// texts as escaped literals, numbers from their parsed values; booleans as '1' / '0'
  /// (how the snapshot stores them). Text comparisons are exact (binary) unless
  /// caseInsensitive, then both sides are lower-cased. Empty filter: "".
  std::string ToSql(bool caseInsensitive) const;

 private:
  TRecordFilter() = default;
  friend class TRecordFilterParser;
  std::unique_ptr<TFilterNode> FRoot;
  std::vector<int> FFieldNos;
};

/// MySQL string literal of `value`: in single quotes, a quote doubled, backslash, NUL,
/// line feed, carriage return and Ctrl-Z escaped with a backslash.
std::string SqlQuoteString(std::string_view value);

}  // namespace vintrel
