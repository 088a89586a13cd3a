// Naming and size metrics of the snapshot conversion: name styles and word counts, the
// structure-logic factor, splitting of type references, word lists and source excerpts.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

#include "snapshot/CSFileToSQLDatabase.h"

#include "analysis/PHPTypeReference.h"
#include "util/tavik_functions.h"

namespace vintrel {

namespace {

// Exact, case-sensitive comparison; callers that want a case-blind match convert the text to one
// case first, as IsDebugStatement and IsMagicConstant do.
bool InList(std::string_view text, std::initializer_list<std::string_view> list) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

// ASCII letters only: digits, other bytes and multibyte characters count as neither case and are
// ignored by the name checks.
bool IsUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLowerLetter(char c) { return c >= 'a' && c <= 'z'; }

}  // namespace

// Every counter is summed except MaxNestingDepth, which keeps the larger value because the depths
// of two parts do not add up.
void TCodeTotals::Add(const TCodeTotals& other) {
  FunctionCount += other.FunctionCount;
  MethodCount += other.MethodCount;
  PublicMethodCount += other.PublicMethodCount;
  ProtectedMethodCount += other.ProtectedMethodCount;
  PrivateMethodCount += other.PrivateMethodCount;
  StaticMethodCount += other.StaticMethodCount;
  LogicTokenCount += other.LogicTokenCount;
  TotalOpenBracketCount += other.TotalOpenBracketCount;
  MaxNestingDepth = std::max(MaxNestingDepth, other.MaxNestingDepth);
  IfCount += other.IfCount;
  ForeachCount += other.ForeachCount;
  WhileCount += other.WhileCount;
  SwitchCount += other.SwitchCount;
  ForCount += other.ForCount;
  ArgumentCount += other.ArgumentCount;
  VarCount += other.VarCount;
  ConstCount += other.ConstCount;
  ControlFlowStatementConditionCount += other.ControlFlowStatementConditionCount;
  TokenSurface += other.TokenSurface;
  DependencyCount += other.DependencyCount;
  RelatedDependencyCount += other.RelatedDependencyCount;
}

// Returns a one-letter code: "FooBar" gives P, "foo" L, "foo_bar" S, "fooBar" C, "FOO_BAR" A. A
// name with a hyphen or with no letter gives U, as do mixes such as "Foo_Bar" or "foo_Bar". Digits
// are ignored, so "x1" is L.
std::string TCSFileToDatasetConverter::GetNameCase(std::string_view name) {
  bool hasUpper = false, hasLower = false, hasUnderscore = false, firstUpper = false;
  bool hadLetter = false;
  for (char c : name) {
    if (IsUpperLetter(c)) {
      hasUpper = true;
      // Only the first letter decides firstUpper; leading underscores and digits are skipped, so
      // "_Foo" starts with a capital and "_foo" gives S.
      if (!hadLetter) firstUpper = true;
      hadLetter = true;
    } else if (IsLowerLetter(c)) {
      hasLower = true;
      hadLetter = true;
    } else if (c == '_') {
      hasUnderscore = true;
    } else if (c == '-') {
      return "U";
    }
  }
  if (!hadLetter) return "U";
  if (firstUpper && hasLower && !hasUnderscore) return "P";
  if (!firstUpper && !hasUpper && !hasUnderscore) return "L";
  if (!firstUpper && !hasUpper && hasUnderscore) return "S";
  if (!firstUpper && hasUpper && hasLower && !hasUnderscore) return "C";
  // Reached only when the first letter is a capital, since a lower first letter sets hasLower; so
  // A means capitals with any underscores or digits, such as "FOO" or "FOO_BAR".
  if (!hasLower) return "A";
  return "U";
}

// Counts runs of consecutive capitals, not capitals: "FooBar" gives 2 and "HTTPServer" gives 1,
// because HTTPS is one run. Any non-capital ends a run, so "A_B" gives 2.
int TCSFileToDatasetConverter::GetUpperCaseWordCount(std::string_view name) {
  int count = 0;
  bool inRun = false;
  for (char c : name) {
    bool upper = IsUpperLetter(c);
    if (upper && !inRun) ++count;
    inRun = upper;
  }
  return count;
}

// S and A names count one word plus each underscore that follows a non-underscore. "foo_bar" gives
// 2 and "FOO__BAR" gives 2. A trailing underscore adds one, so "foo_" gives 2. A leading one is
// never checked, so "_foo" gives 1.
int TCSFileToDatasetConverter::GetNameWordCount(std::string_view name, std::string_view nameCase) {
  if (nameCase == "S" || nameCase == "A") {
    int count = 1;
    for (std::size_t i = 1; i < name.size(); ++i)
      if (name[i] == '_' && name[i - 1] != '_') ++count;
    return count;
  }
  if (nameCase == "P") return GetUpperCaseWordCount(name);
  // camelCase: the small first word, then one per run of capitals.
  if (nameCase == "C") return 1 + GetUpperCaseWordCount(name);
  // A lower-case name has no separators, so it is one word; U names give 0.
  if (nameCase == "L") return 1;
  return 0;
}

// The share of logic tokens in all tokens, rounded to one decimal; no tokens gives 0. For 3 of 8
// tokens, the fraction 0.375 gives p = 3.75, which rounds to 4, so the result is 0.4. Only the
// fraction is scaled, so a large whole part loses no digits to the multiplication.
double TCSFileToDatasetConverter::GetStructureLogicFactor(std::int64_t tokenCount, std::int64_t logicTokenCount) {
  if (tokenCount == 0) return 0;
  double q = static_cast<double>(logicTokenCount) / static_cast<double>(tokenCount);
  double whole = std::trunc(q);
  double frac = q - whole;  // exact for a double
  // frac * 10 as an exact sum p + err (fma gives the rounding error of the product), so that
  // a fraction held just below x.5 is not rounded up by the multiplication.
  double p = frac * 10;
  double err = std::fma(frac, 10, -p);
  double floorP = std::floor(p);
  double r;
  // Exact ties go to the even digit: 1 of 4 gives p = 2.5 with err 0, so the result is 0.2. 3 of 4
  // gives p = 7.5 and rounds to 0.8.
  if (p - floorP != 0.5)
    r = std::round(p);
  else if (err != 0)
    r = err < 0 ? floorP : floorP + 1;
  else
    r = std::fmod(floorP, 2) == 0 ? floorP : floorP + 1;  // a true tie goes to the even digit
  // r can be 10, for example a fraction of 0.96, which carries into the whole part and gives whole
  // + 1.
  return whole + r / 10;
}

// Everything before the last backslash: "A\B\C" gives "A\B". Text without a backslash gives "",
// and "\Foo" also gives "".
std::string TCSFileToDatasetConverter::GetNameSpace(std::string_view text) {
  std::size_t pos = text.rfind('\\');
  return pos == std::string_view::npos ? std::string() : std::string(text.substr(0, pos));
}

std::string TCSFileToDatasetConverter::GetName(std::string_view text) {
  std::size_t pos = text.rfind('\\');
  return pos == std::string_view::npos ? std::string(text) : std::string(text.substr(pos + 1));
}

bool TCSFileToDatasetConverter::IsScalar(std::string_view text) { return IsScalarType(text); }

bool TCSFileToDatasetConverter::IsAnonymousType(std::string_view text) { return HasAnonymousTypePart(text); }

// Returns the namespace and name columns. Text that IsClassNameReference rejects keeps an empty
// namespace and its written form. Otherwise, the text the space returns for the name is split at
// its last backslash.
TCSFileToDatasetConverter::TTypeColumns TCSFileToDatasetConverter::TypeColumns(const TCSSpace& space,
                                                                               const std::string& written,
                                                                               bool documented) {
  if (!IsClassNameReference(written, documented)) return {"", written};
  const std::string resolved = space.GetSoucePathByName(written);
  return {GetNameSpace(resolved), GetName(resolved)};
}

bool TCSFileToDatasetConverter::IsDebugStatement(std::string_view text) {
  return InList(tavik_lower(text), {"var_dump", "print_r", "debug_zval_dump", "var_export"});
}

bool TCSFileToDatasetConverter::IsMagicConstant(std::string_view name) {
  return InList(tavik_upper(name), {"__LINE__", "__FILE__", "__DIR__", "__FUNCTION__", "__CLASS__", "__TRAIT__",
                                    "__METHOD__", "__NAMESPACE__"});
}

bool TCSFileToDatasetConverter::IsMagicMethod(std::string_view name) {
  return InList(tavik_lower(name), {"__construct", "__destruct", "__call", "__callstatic", "__get", "__set", "__isset",
                                    "__unset", "__sleep", "__wakeup", "__serialize", "__unserialize", "__tostring",
                                    "__invoke", "__set_state", "__clone", "__debuginfo"});
}

// Drops the directory (either slash) and only the last extension: "src/a.b.php" gives "a.b".
// ".htaccess" gives "", because its dot is the first character.
std::string TCSFileToDatasetConverter::FileBaseName(std::string_view fileName) {
  std::size_t slash = fileName.find_last_of("/\\");
  std::string_view base = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
  std::size_t dot = base.rfind('.');
  if (dot != std::string_view::npos) base = base.substr(0, dot);
  return std::string(base);
}

// Offsets of each line's first character. CR LF counts as one break, and a lone CR or LF as one
// each, so "a\r\nb" gives {0, 3}. Content that ends in a break gets a last entry equal to its
// size, an empty final line.
std::vector<std::size_t> TCSFileToDatasetConverter::GetLineStarts(std::string_view content) {
  std::vector<std::size_t> starts{0};
  for (std::size_t i = 0; i < content.size(); ++i) {
    if (content[i] == '\r') {
      if (i + 1 < content.size() && content[i + 1] == '\n') ++i;
      starts.push_back(i + 1);
    } else if (content[i] == '\n') {
      starts.push_back(i + 1);
    }
  }
  return starts;
}

// Builds the line table on every call; repeated excerpts of one content should use the overload
// that takes the table.
std::string TCSFileToDatasetConverter::GetCode(std::string_view content, std::int64_t firstLine, std::int64_t firstChar,
                                               std::int64_t lastLine, std::int64_t lastChar) {
  return GetCode(content, GetLineStarts(content), firstLine, firstChar, lastLine, lastChar);
}

// Lines and characters count from 1 and both ends are inclusive. Line breaks are not copied, so
// the lines of a range are joined directly: in "ab\ncd", (1,2) to (2,1) gives "bc".
std::string TCSFileToDatasetConverter::GetCode(std::string_view content, const std::vector<std::size_t>& lineStarts,
                                               std::int64_t firstLine, std::int64_t firstChar, std::int64_t lastLine,
                                               std::int64_t lastChar, std::size_t maxLength) {
  if (firstLine < 1) firstLine = 1;
  if (firstChar < 1) firstChar = 1;
  if (lastLine < firstLine) return {};
  if (lastLine == firstLine && lastChar < firstChar) return {};
  const auto lineCount = static_cast<std::int64_t>(lineStarts.size());
  std::string result;
  // Lines past the table end the loop, so a range beyond the content is cut short rather than
  // failing.
  for (std::int64_t lineNr = firstLine; lineNr <= lastLine && lineNr <= lineCount && result.size() < maxLength;
       ++lineNr) {
    // The line from the table of line starts, its line break aside: no search along a long line.
    std::size_t pos = std::min(lineStarts[static_cast<std::size_t>(lineNr - 1)], content.size());
    std::size_t end =
        lineNr < lineCount ? std::min(lineStarts[static_cast<std::size_t>(lineNr)], content.size()) : content.size();
    while (end > pos && (content[end - 1] == '\n' || content[end - 1] == '\r')) --end;
    std::string_view line = content.substr(pos, end - pos);
    // A start column past the end of its line, or a last column below 1, leaves from > to, and
    // that line adds nothing.
    std::int64_t from = lineNr == firstLine ? firstChar : 1;
    std::int64_t to =
        lineNr == lastLine ? std::min<std::int64_t>(lastChar, line.size()) : static_cast<std::int64_t>(line.size());
    if (from <= to)
      result.append(line.substr(static_cast<std::size_t>(from - 1),
                                std::min(static_cast<std::size_t>(to - from + 1), maxLength - result.size())));
  }
  return result;
}

std::string TCSFileToDatasetConverter::FileCode(std::int64_t firstLine, std::int64_t firstChar, std::int64_t lastLine,
                                                std::int64_t lastChar) const {
  // FLineStarts is the converter's stored table, reused here instead of being rebuilt for each
  // excerpt.
  if (FCSFile == nullptr) return {};
  // Every excerpt goes into a column of 255 characters: more of a long statement is never read.
  return GetCode(FCSFile->Content, FLineStarts, firstLine, firstChar, lastLine, lastChar, kMaxExcerptBytes);
}

// Sums the Count of every if condition and loop condition of the scope.
int TCSFileToDatasetConverter::GetControlFlowStatementConditionCount(const TCSScope& scope) {
  int count = 0;
  for (const TCSIfCondition& item : scope.IfConditionList) count += item.Count;
  for (const TCSLoopCondition& item : scope.LoopConditionList) count += item.Count;
  return count;
}

// Distinct names, so a variable listed twice counts once. The views point into the scope's own
// strings, which outlive this local set.
int TCSFileToDatasetConverter::GetVarCount(const TCSScope& scope) {
  std::set<std::string_view> names;
  for (const TCSVar& item : scope.VarList) names.insert(item.Name);
  return static_cast<int>(names.size());
}

}  // namespace vintrel
