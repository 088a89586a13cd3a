/*
 * Turns a filter text into a tree and tests table rows against it. TRecordFilterParser is a
 * recursive-descent parser that always holds one token of lookahead in FTok. Advance moves to the
 * next token, and the Parse methods consume tokens to build "or", "and" and leaf nodes, each leaf
 * checked against the field definitions. Every refusal throws ERecordFilterError with a 1-based
 * position; TryParse turns that error into a result, and Parse lets it propagate. Matching walks
 * the tree for one row, reading cells only at comparison leaves.
 */
#include "util/RecordFilter.h"
#include "util/tavik_functions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "util/RecordTable.h"

namespace vintrel {

namespace {

// These letter and digit tests are ASCII only, so any byte outside ASCII in a name stops the
// identifier.
bool IsIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One tkOperator kind covers "=", "<", ">", "<=", ">=" and "<>"; ParseCondition tells them apart
// by the token's Raw text.
enum TTokenKind { tkEnd, tkIdent, tkString, tkNumber, tkLParen, tkRParen, tkComma, tkOperator };

struct TToken {
  TTokenKind Kind = tkEnd;
  std::size_t Pos = 0;   // 0-based offset in the text
  std::string_view Raw;  // as written
  std::string Text;      // strings: the value; identifiers: as written
};

// Shows a piece of the text in a message: at most 20 characters, odd bytes as "?".
std::string Excerpt(std::string_view text, std::size_t pos) {
  // Each byte outside printable ASCII becomes its own "?", so a multi-byte character shows as
  // several.
  std::string out;
  for (std::size_t i = pos; i < text.size() && out.size() < 20; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    out += (c >= 32 && c < 127) ? static_cast<char>(c) : '?';
  }
  return out;
}

}  // namespace

class TRecordFilterParser {
 public:
  TRecordFilterParser(std::string_view text, const TFieldDefs& fields) : FText(text), FFields(fields) {}

  // The length check comes before any tokenizing. An empty or blank text yields tkEnd from the
  // first Advance, which leaves FRoot null, the empty filter. Anything left over after a complete
  // expression is refused.
  std::unique_ptr<TRecordFilter> Run() {
    if (FText.size() > TRecordFilter::kMaxTextLength)
      throw ERecordFilterError("Filter text is too long (" + std::to_string(FText.size()) + " characters, at most " +
                                   std::to_string(TRecordFilter::kMaxTextLength) + ")",
                               0);
    auto filter = std::unique_ptr<TRecordFilter>(new TRecordFilter());
    Advance();
    if (FTok.Kind != tkEnd) {
      filter->FRoot = ParseOr(0);
      if (FTok.Kind != tkEnd) Fail("Unexpected text", FTok.Pos);
    }
    filter->FFieldNos = FFieldNos;
    return filter;
  }

 private:
  // Positions are kept 0-based and shown 1-based: an error at offset 4 reads "at position 5". The
  // excerpt is left out when the position is at the end of the text.
  [[noreturn]] void Fail(const std::string& what, std::size_t pos) {
    std::string msg = what + " at position " + std::to_string(pos + 1);
    if (pos < FText.size()) msg += ": \"" + Excerpt(FText, pos) + "\"";
    throw ERecordFilterError(msg, static_cast<int>(pos + 1));
  }

  // At the end of the text there is nothing to quote, so the message says "end of text" instead of
  // showing an excerpt.
  [[noreturn]] void Expected(const std::string& what) {
    if (FTok.Kind == tkEnd)
      throw ERecordFilterError("Expected " + what + " at position " + std::to_string(FTok.Pos + 1) + " (end of text)",
                               static_cast<int>(FTok.Pos + 1));
    Fail("Expected " + what, FTok.Pos);
  }

  // --- tokens ---
  void Advance() {
    // Skips blanks, then reads one token starting at FPos. FTok.Pos keeps where the token starts
    // for error messages, and FPos moves past the token.
    std::size_t i = FPos;
    while (i < FText.size() && (FText[i] == ' ' || FText[i] == '\t' || FText[i] == '\r' || FText[i] == '\n')) ++i;
    FTok = TToken{};
    FTok.Pos = i;
    if (i >= FText.size()) {
      FTok.Kind = tkEnd;
      FPos = i;
      return;
    }
    const char c = FText[i];
    std::size_t j = i + 1;
    // Keywords are read as identifiers too; IsKeyword tells them apart afterwards.
    if (IsIdentStart(c)) {
      while (j < FText.size() && IsIdentChar(FText[j])) ++j;
      FTok.Kind = tkIdent;
      FTok.Text = std::string(FText.substr(i, j - i));
    } else if (c == '\'') {
      FTok.Kind = tkString;
      for (;;) {
        if (j >= FText.size()) Fail("Unterminated string starting", i);
        if (FText[j] == '\'') {
          if (j + 1 < FText.size() && FText[j + 1] == '\'') {
            FTok.Text += '\'';
            j += 2;
            continue;
          }
          ++j;
          break;
        }
        FTok.Text += FText[j++];
      }
    } else if (IsDigit(c) || (c == '-' && j < FText.size() && IsDigit(FText[j]))) {
      while (j < FText.size() && IsDigit(FText[j])) ++j;
      // A fraction is taken only when a digit follows the dot. In "5." the dot then reaches the
      // check below and is refused, as are "12abc" and "1.2.3". A "-" that is not followed by a
      // digit is an unexpected character.
      if (j + 1 < FText.size() && FText[j] == '.' && IsDigit(FText[j + 1])) {
        ++j;
        while (j < FText.size() && IsDigit(FText[j])) ++j;
      }
      if (j < FText.size() && (IsIdentChar(FText[j]) || FText[j] == '.')) Fail("Unexpected text", i);
      FTok.Kind = tkNumber;
    } else if (c == '(') {
      FTok.Kind = tkLParen;
    } else if (c == ')') {
      FTok.Kind = tkRParen;
    } else if (c == ',') {
      FTok.Kind = tkComma;
    } else if (c == '=') {
      FTok.Kind = tkOperator;
    } else if (c == '<' || c == '>') {
      FTok.Kind = tkOperator;
      // Combines "<=", ">=" and "<>"; in "><" the "<" starts the next token.
      if (j < FText.size() && (FText[j] == '=' || (c == '<' && FText[j] == '>'))) ++j;
    } else {
      Fail("Unexpected character", i);
    }
    FTok.Raw = FText.substr(i, j - i);
    FPos = j;
  }

  // Keywords are matched with the same name comparison that is used for field names.
  bool IsKeyword(const char* word) const { return FTok.Kind == tkIdent && SameFieldName(FTok.Text, word); }

  // --- grammar ---
  std::unique_ptr<TFilterNode> ParseOr(int depth) {
    auto first = ParseAnd(depth);
    if (!IsKeyword("or")) return first;
    auto node = std::make_unique<TFilterNode>();
    node->Kind = fnOr;
    node->Children.push_back(std::move(first));
    while (IsKeyword("or")) {
      Advance();
      node->Children.push_back(ParseAnd(depth));
    }
    return node;
  }

  std::unique_ptr<TFilterNode> ParseAnd(int depth) {
    auto first = ParsePrimary(depth);
    if (!IsKeyword("and")) return first;
    auto node = std::make_unique<TFilterNode>();
    node->Kind = fnAnd;
    node->Children.push_back(std::move(first));
    while (IsKeyword("and")) {
      Advance();
      node->Children.push_back(ParsePrimary(depth));
    }
    return node;
  }

  // Depth counts only parentheses and bounds the recursion: a 101st nested "(" is refused.
  std::unique_ptr<TFilterNode> ParsePrimary(int depth) {
    if (FTok.Kind == tkLParen) {
      if (depth + 1 > TRecordFilter::kMaxDepth) Fail("Parentheses nested too deeply", FTok.Pos);
      const std::size_t open = FTok.Pos;
      Advance();
      auto inner = ParseOr(depth + 1);
      if (FTok.Kind != tkRParen) {
        // When the text ends inside parentheses, the error points at the unclosed "(" and not at
        // the end.
        if (FTok.Kind == tkEnd)
          throw ERecordFilterError("Missing \")\" for \"(\" at position " + std::to_string(open + 1),
                                   static_cast<int>(open + 1));
        Expected("\")\"");
      }
      Advance();
      return inner;
    }
    return ParseCondition();
  }

  std::unique_ptr<TFilterNode> ParseCondition() {
    // Reserved words cannot start a condition, so a field whose name is one of them cannot be
    // filtered on.
    if (FTok.Kind != tkIdent || IsReserved()) Expected("a field name");
    auto node = std::make_unique<TFilterNode>();
    const int fieldNo = FFields.IndexOf(FTok.Text);
    if (fieldNo < 0) Fail("Unknown field \"" + FTok.Text + "\"", FTok.Pos);
    const TFieldDef& def = FFields[fieldNo];
    node->FieldNo = fieldNo;
    node->FieldName = def.Name;
    node->FieldType = def.DataType;
    // Field numbers are kept once each, in the order they first appear.
    if (std::find(FFieldNos.begin(), FFieldNos.end(), fieldNo) == FFieldNos.end()) FFieldNos.push_back(fieldNo);
    Advance();

    // The list needs at least one value: "in ()" fails in ParseValue with "Expected a value".
    if (IsKeyword("in")) {
      node->Kind = fnIn;
      Advance();
      if (FTok.Kind != tkLParen) Expected("\"(\" after \"in\"");
      Advance();
      for (;;) {
        node->Values.push_back(ParseValue(def));
        if (FTok.Kind == tkComma) {
          Advance();
          continue;
        }
        if (FTok.Kind != tkRParen) Expected("\",\" or \")\"");
        Advance();
        break;
      }
      return node;
    }
    if (IsKeyword("like")) {
      node->Kind = fnLike;
      // The type is checked before the pattern is read, so the error points at the "like" keyword.
      if (!IsTextFieldType(def.DataType))
        Fail("\"like\" needs a text field; \"" + def.Name + "\" is " + FieldTypeName(def.DataType), FTok.Pos);
      Advance();
      if (FTok.Kind != tkString) Expected("a quoted pattern after \"like\"");
      TFilterValue v;
      v.Text = FTok.Text;
      v.Lower = tavik_lower(v.Text);
      // Both splits are built now, so that matching chooses the case-sensitive or the lower-cased
      // parts without lowering the pattern again for every row.
      SplitPattern(v.Text, node->LikeParts);
      SplitPattern(v.Lower, node->LikeLowerParts);
      node->Values.push_back(std::move(v));
      Advance();
      return node;
    }
    if (FTok.Kind != tkOperator) Expected("an operator (=, <>, >=, <=, >, <, in, like)");
    node->Kind = fnCompare;
    const std::string_view op = FTok.Raw;
    // Only "<" is left when none of the other operators matches.
    node->Op = op == "="    ? opEqual
               : op == "<>" ? opNotEqual
               : op == ">=" ? opGreaterEqual
               : op == "<=" ? opLessEqual
               : op == ">"  ? opGreater
                            : opLess;
    Advance();
    node->Values.push_back(ParseValue(def));
    return node;
  }

  bool IsReserved() const {
    return IsKeyword("and") || IsKeyword("or") || IsKeyword("in") || IsKeyword("like") || IsKeyword("true") ||
           IsKeyword("false");
  }

  // Splits at every "%": "a%b%" gives ["a","b",""], "%" gives ["",""], and "abc" gives ["abc"].
  // There is always one more part than there are "%" signs.
  static void SplitPattern(const std::string& pattern, std::vector<std::string>& parts) {
    parts.clear();
    std::size_t start = 0;
    for (;;) {
      const std::size_t p = pattern.find('%', start);
      parts.push_back(pattern.substr(start, p == std::string::npos ? std::string::npos : p - start));
      if (p == std::string::npos) break;
      start = p + 1;
    }
  }

  // A literal, taken as the type of the field.
  TFilterValue ParseValue(const TFieldDef& def) {
    // The token is copied because IsKeyword reads FTok and because the Advance below replaces it.
    const TToken tok = FTok;
    TFilterValue v;
    bool isBool = false, boolValue = false, isNumber = false;
    std::string text;
    if (tok.Kind == tkString) {
      text = tok.Text;
    } else if (tok.Kind == tkNumber) {
      isNumber = true;
      text = std::string(tok.Raw);
    } else if (IsKeyword("true") || IsKeyword("false")) {
      isBool = true;
      boolValue = IsKeyword("true");
    } else {
      Expected("a value");
    }
    // Long literals are cut to 40 characters in messages.
    const std::string quoted = "value " + std::string(tok.Raw.substr(0, 40)) + (tok.Raw.size() > 40 ? "..." : "");

    // Text fields take the digits of a number as written ("007" stays "007"); only ftString and
    // ftMemo are text here, and every other type is parsed as a number.
    switch (def.DataType) {
      case ftString:
      case ftMemo:
        if (isBool) Fail("Field \"" + def.Name + "\" is text; compare it with a quoted value", tok.Pos);
        v.Text = text;
        v.Lower = tavik_lower(text);
        break;
      case ftBoolean:
        if (isBool) {
          v.Bool = boolValue;
        } else if (text == "1" || text == "0") {
          v.Bool = text == "1";
        } else if (SameFieldName(text, "true") || SameFieldName(text, "false")) {
          v.Bool = SameFieldName(text, "true");
        } else {
          Fail("The " + quoted + " is not a boolean for field \"" + def.Name + "\"", tok.Pos);
        }
        break;
      default:  // numeric fields
        // For a numeric field, true is taken as 1 and false as 0.
        if (isBool) {
          v.Integer = boolValue ? 1 : 0;
          v.Number = static_cast<double>(v.Integer);
          v.IsInteger = true;
        } else if (!ParseNumber(text, v)) {
          Fail("The " + quoted + " is not a number for field \"" + def.Name + "\"", tok.Pos);
        }
        break;
    }
    (void)isNumber;
    // The value's token is consumed only after it has been checked, so any error above points at
    // it.
    Advance();
    return v;
  }

  // Decimal number: optional "-", digits, optional "." and digits (blanks around allowed
  // inside quotes).
  static bool ParseNumber(std::string_view s, TFilterValue& v) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    // Only spaces are trimmed, so a tab inside quotes makes the value invalid. Example " -12.50 "
    // gives Number -12.5 with IsInteger false; "42" gives Integer 42 and also Number 42.0.
    std::size_t i = (!s.empty() && s.front() == '-') ? 1 : 0;
    const std::size_t digitsFrom = i;
    while (i < s.size() && IsDigit(s[i])) ++i;
    if (i == digitsFrom) return false;
    bool fraction = false;
    if (i < s.size() && s[i] == '.') {
      fraction = true;
      const std::size_t f = ++i;
      while (i < s.size() && IsDigit(s[i])) ++i;
      if (i == f) return false;
    }
    if (i != s.size()) return false;
    if (!fraction) {
      auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v.Integer);
      // Integers are read as 64-bit, so 9223372036854775808 is refused.
      if (ec != std::errc()) return false;  // out of range
      v.IsInteger = true;
      v.Number = static_cast<double>(v.Integer);
      return true;
    }
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v.Number, std::chars_format::fixed);
    return ec == std::errc() && std::isfinite(v.Number);
  }

  // FText and FFields are views and references, so the text and the definitions must outlive the
  // parser; Run copies the field list into the filter it returns.
  std::string_view FText;
  const TFieldDefs& FFields;
  std::size_t FPos = 0;
  TToken FTok;
  std::vector<int> FFieldNos;
};

TRecordFilter::~TRecordFilter() = default;

// Only ERecordFilterError is caught; any other exception still propagates. After a refusal, Filter
// stays null, so Ok() is false.
TFilterParseResult TRecordFilter::TryParse(std::string_view text, const TFieldDefs& fields) {
  TFilterParseResult result;
  try {
    result.Filter = TRecordFilterParser(text, fields).Run();
  } catch (const ERecordFilterError& e) {
    result.Message = e.what();
    result.Position = e.Position();
  }
  return result;
}

std::unique_ptr<TRecordFilter> TRecordFilter::Parse(std::string_view text, const TFieldDefs& fields) {
  return TRecordFilterParser(text, fields).Run();
}

// ---------------------------------------------------------------------------------------
// Evaluation

namespace {

// Returns -1, 0 or 1. In case-insensitive mode both sides are lowered one byte at a time, and a
// shorter prefix sorts first: "abc" against "ab" gives 1.
int CompareText(std::string_view a, std::string_view b, bool ci) {
  if (!ci) {
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = static_cast<unsigned char>(tavik_lower_char(a[i]));
    const unsigned char y = static_cast<unsigned char>(tavik_lower_char(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Callers ensure that at + part.size() fits in s. In case-insensitive mode only s is lowered,
// because the parts and values passed in are already lower-cased.
bool EqualAt(std::string_view s, std::size_t at, std::string_view part, bool ci) {
  if (!ci) return std::memcmp(s.data() + at, part.data(), part.size()) == 0;
  for (std::size_t i = 0; i < part.size(); ++i)
    if (tavik_lower_char(s[at + i]) != part[i]) return false;  // part is already lower-case
  return true;
}

// Returns the leftmost match that starts at or after from and ends by to; an empty part matches at
// from.
std::size_t FindPart(std::string_view s, std::size_t from, std::size_t to, std::string_view part, bool ci) {
  if (part.empty()) return from;
  for (std::size_t i = from; i + part.size() <= to; ++i)
    if (EqualAt(s, i, part, ci)) return i;
  return std::string_view::npos;
}

// With no "%" the whole text must equal the pattern. Otherwise the head must be a prefix, the tail
// a suffix, and the middle parts must appear in order between them, each taken at its leftmost
// place. Example "a%b%c" on "axbyc": the head and tail fit, and "b" is found at 2. "a%a" on "a"
// fails the length check, so the head and tail never overlap.
bool LikeMatch(std::string_view s, const std::vector<std::string>& parts, bool ci) {
  if (parts.size() == 1) return s.size() == parts[0].size() && EqualAt(s, 0, parts[0], ci);
  const std::string& head = parts.front();
  const std::string& tail = parts.back();
  if (s.size() < head.size() + tail.size()) return false;
  if (!EqualAt(s, 0, head, ci)) return false;
  if (!EqualAt(s, s.size() - tail.size(), tail, ci)) return false;
  std::size_t at = head.size();
  const std::size_t end = s.size() - tail.size();
  for (std::size_t i = 1; i + 1 < parts.size(); ++i) {
    const std::size_t p = FindPart(s, at, end, parts[i], ci);
    if (p == std::string_view::npos) return false;
    at = p + parts[i].size();
  }
  return true;
}

// c is the sign from CompareWithValue; only opLess remains for the default.
bool ApplyOperator(TFilterOperator op, int c) {
  switch (op) {
    case opEqual:
      return c == 0;
    case opNotEqual:
      return c != 0;
    case opGreaterEqual:
      return c >= 0;
    case opLessEqual:
      return c <= 0;
    case opGreater:
      return c > 0;
    default:
      return c < 0;
  }
}

// An integer literal compares exactly against an integer cell, and a decimal one as a double: a
// cell 3 against 2.5 gives 1. A float cell always uses Number, which is set for integer literals
// as well. Booleans give the difference -1, 0 or 1.
int CompareWithValue(const TRecordTable::TCellValue& cell, TFieldType type, const TFilterValue& v, bool ci) {
  switch (type) {
    case ftInteger:
    case ftAutoInc:
      if (v.IsInteger) return cell.Int < v.Integer ? -1 : (cell.Int > v.Integer ? 1 : 0);
      return static_cast<double>(cell.Int) < v.Number ? -1 : (static_cast<double>(cell.Int) > v.Number ? 1 : 0);
    case ftFloat:
      return cell.Float < v.Number ? -1 : (cell.Float > v.Number ? 1 : 0);
    case ftBoolean:
      return static_cast<int>(cell.Bool) - static_cast<int>(v.Bool);
    default:
      return CompareText(cell.Text, ci ? std::string_view(v.Lower) : std::string_view(v.Text), ci);
  }
}

// "and" and "or" stop at the first deciding child. Leaves read their cell, and a null cell fails
// every leaf, so "x <> 1" and "not in"-style checks also exclude nulls.
bool Evaluate(const TFilterNode& n, const TRecordTable& table, std::uint32_t row, bool ci) {
  switch (n.Kind) {
    case fnAnd:
      for (const auto& c : n.Children)
        if (!Evaluate(*c, table, row, ci)) return false;
      return true;
    case fnOr:
      for (const auto& c : n.Children)
        if (Evaluate(*c, table, row, ci)) return true;
      return false;
    default:
      break;
  }
  const TRecordTable::TCellValue cell = table.CellOfRow(row, n.FieldNo);
  if (cell.Null) return false;
  switch (n.Kind) {
    case fnCompare:
      return ApplyOperator(n.Op, CompareWithValue(cell, n.FieldType, n.Values[0], ci));
    case fnIn:
      for (const TFilterValue& v : n.Values)
        if (CompareWithValue(cell, n.FieldType, v, ci) == 0) return true;
      return false;
    default:
      // Only fnLike is left here, and the parser accepts it only on a text field.
      return LikeMatch(cell.Text, ci ? n.LikeLowerParts : n.LikeParts, ci);
  }
}

}  // namespace

// An empty filter passes every row.
bool TRecordFilter::Matches(const TRecordTable& table, std::uint32_t row, bool caseInsensitive) const {
  return !FRoot || Evaluate(*FRoot, table, row, caseInsensitive);
}

}  // namespace vintrel
