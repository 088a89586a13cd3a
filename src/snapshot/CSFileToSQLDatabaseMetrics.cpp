// Naming and size metrics of the snapshot conversion: name styles and word counts, the
// structure-logic factor, splitting of type references, word lists and source excerpts.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

#include "snapshot/CSFileToSQLDatabase.h"
#include "util/tavik_functions.h"

namespace vintrel {

namespace {

bool InList(std::string_view text, std::initializer_list<std::string_view> list) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

bool IsUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLowerLetter(char c) { return c >= 'a' && c <= 'z'; }

}  // namespace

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

std::string TCSFileToDatasetConverter::GetNameCase(std::string_view Name) {
  bool hasUpper = false, hasLower = false, hasUnderscore = false, firstUpper = false;
  bool hadLetter = false;
  for (char c : Name) {
    if (IsUpperLetter(c)) {
      hasUpper = true;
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
  if (!hasLower) return "A";
  return "U";
}

int TCSFileToDatasetConverter::GetUpperCaseWordCount(std::string_view Name) {
  int count = 0;
  bool inRun = false;
  for (char c : Name) {
    bool upper = IsUpperLetter(c);
    if (upper && !inRun) ++count;
    inRun = upper;
  }
  return count;
}

int TCSFileToDatasetConverter::GetNameWordCount(std::string_view Name, std::string_view NameCase) {
  if (NameCase == "S" || NameCase == "A") {
    int count = 1;
    for (std::size_t i = 1; i < Name.size(); ++i)
      if (Name[i] == '_' && Name[i - 1] != '_') ++count;
    return count;
  }
  if (NameCase == "C" || NameCase == "P") return GetUpperCaseWordCount(Name);
  return 0;
}

double TCSFileToDatasetConverter::GetStructureLogicFactor(std::int64_t TokenCount, std::int64_t LogicTokenCount) {
  if (TokenCount == 0) return 0;
  double q = static_cast<double>(LogicTokenCount) / static_cast<double>(TokenCount);
  double whole = std::trunc(q);
  double frac = q - whole;  // exact for a double
  // frac * 10 as an exact sum p + err (fma gives the rounding error of the product), so that
  // a fraction held just below x.5 is not rounded up by the multiplication.
  double p = frac * 10;
  double err = std::fma(frac, 10, -p);
  double floorP = std::floor(p);
  double r;
  if (p - floorP != 0.5)
    r = std::round(p);
  else if (err != 0)
    r = err < 0 ? floorP : floorP + 1;
  else
    r = std::fmod(floorP, 2) == 0 ? floorP : floorP + 1;  // a true tie goes to the even digit
  return whole + r / 10;
}

std::string TCSFileToDatasetConverter::GetNameSpace(std::string_view Text) {
  std::size_t pos = Text.rfind('\\');
  return pos == std::string_view::npos ? std::string() : std::string(Text.substr(0, pos));
}

std::string TCSFileToDatasetConverter::GetName(std::string_view Text) {
  std::size_t pos = Text.rfind('\\');
  return pos == std::string_view::npos ? std::string(Text) : std::string(Text.substr(pos + 1));
}

bool TCSFileToDatasetConverter::IsScalar(std::string_view Text) {
  return InList(tavik_lower(Text), {"string", "bool", "boolean", "int", "integer", "float", "array"});
}

bool TCSFileToDatasetConverter::IsAnonymousType(std::string_view Text) {
  return InList(tavik_lower(Text), {"array", "object", "mixed", "iterable"});
}

bool TCSFileToDatasetConverter::IsDebugStatement(std::string_view Text) {
  return InList(tavik_lower(Text), {"var_dump", "print_r", "debug_zval_dump", "var_export"});
}

bool TCSFileToDatasetConverter::IsMagicConstant(std::string_view Name) {
  return InList(tavik_upper(Name), {"__LINE__", "__FILE__", "__DIR__", "__FUNCTION__", "__CLASS__", "__TRAIT__",
                                    "__METHOD__", "__NAMESPACE__"});
}

bool TCSFileToDatasetConverter::IsMagicMethod(std::string_view Name) {
  return InList(tavik_lower(Name), {"__construct", "__destruct", "__call", "__callstatic", "__get", "__set", "__isset",
                                    "__unset", "__sleep", "__wakeup", "__serialize", "__unserialize", "__tostring",
                                    "__invoke", "__set_state", "__clone", "__debuginfo"});
}

std::string TCSFileToDatasetConverter::FileBaseName(std::string_view FileName) {
  std::size_t slash = FileName.find_last_of("/\\");
  std::string_view base = slash == std::string_view::npos ? FileName : FileName.substr(slash + 1);
  std::size_t dot = base.rfind('.');
  if (dot != std::string_view::npos) base = base.substr(0, dot);
  return std::string(base);
}

std::vector<std::size_t> TCSFileToDatasetConverter::GetLineStarts(std::string_view Content) {
  std::vector<std::size_t> starts{0};
  for (std::size_t i = 0; i < Content.size(); ++i) {
    if (Content[i] == '\r') {
      if (i + 1 < Content.size() && Content[i + 1] == '\n') ++i;
      starts.push_back(i + 1);
    } else if (Content[i] == '\n') {
      starts.push_back(i + 1);
    }
  }
  return starts;
}

std::string TCSFileToDatasetConverter::GetCode(std::string_view Content, std::int64_t FirstLine, std::int64_t FirstChar,
                                               std::int64_t LastLine, std::int64_t LastChar) {
  return GetCode(Content, GetLineStarts(Content), FirstLine, FirstChar, LastLine, LastChar);
}

std::string TCSFileToDatasetConverter::GetCode(std::string_view Content, const std::vector<std::size_t>& LineStarts,
                                               std::int64_t FirstLine, std::int64_t FirstChar, std::int64_t LastLine,
                                               std::int64_t LastChar) {
  if (FirstLine < 1) FirstLine = 1;
  if (FirstChar < 1) FirstChar = 1;
  if (LastLine < FirstLine) return {};
  if (LastLine == FirstLine && LastChar < FirstChar) return {};
  const auto lineCount = static_cast<std::int64_t>(LineStarts.size());
  std::string result;
  for (std::int64_t lineNr = FirstLine; lineNr <= LastLine && lineNr <= lineCount; ++lineNr) {
    std::size_t pos = std::min(LineStarts[static_cast<std::size_t>(lineNr - 1)], Content.size());
    std::size_t end = Content.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = Content.size();
    std::string_view line = Content.substr(pos, end - pos);
    std::int64_t from = lineNr == FirstLine ? FirstChar : 1;
    std::int64_t to =
        lineNr == LastLine ? std::min<std::int64_t>(LastChar, line.size()) : static_cast<std::int64_t>(line.size());
    if (from <= to)
      result.append(line.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from + 1)));
  }
  return result;
}

std::string TCSFileToDatasetConverter::FileCode(std::int64_t FirstLine, std::int64_t FirstChar, std::int64_t LastLine,
                                                std::int64_t LastChar) const {
  if (FCSFile == nullptr) return {};
  return GetCode(FCSFile->Content, FLineStarts, FirstLine, FirstChar, LastLine, LastChar);
}

int TCSFileToDatasetConverter::GetControlFlowStatementConditionCount(const TCSScope& Scope) {
  int count = 0;
  for (const TCSIfCondition& item : Scope.IfConditionList) count += item.Count;
  for (const TCSLoopCondition& item : Scope.LoopConditionList) count += item.Count;
  return count;
}

int TCSFileToDatasetConverter::GetVarCount(const TCSScope& Scope) {
  std::set<std::string_view> names;
  for (const TCSVar& item : Scope.VarList) names.insert(item.Name);
  return static_cast<int>(names.size());
}

}  // namespace vintrel
