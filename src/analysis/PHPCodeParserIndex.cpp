#include "analysis/PHPCodeParserIndex.h"

#include <algorithm>

namespace vintrel {

namespace {

/// True when every character of the text has a code <= 32 (a whitespace token's content).
bool IsWhitespaceText(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) > 32) return false;
  return true;
}

/// Operator groups of the condition and return rules.
enum EOperator : uint8_t { opNone, opAssign, opCompare, opNumerical, opString };

/// The group of a "char" or "cop" token: "=" assigns; "==", "!=", "===", "!==", "<", "<=",
/// ">", ">=", "!" compare; "/", "/=", "+", "+=", "-", "-=", "*", "*=" are numerical; ".", ".="
/// join strings.
EOperator OperatorOf(ETokenKind kind, std::string_view c) {
  if (kind != tkChar && kind != tkCop) return opNone;
  switch (c.size()) {
    case 1:
      switch (c[0]) {
        case '=':
          return opAssign;
        case '<':
        case '>':
        case '!':
          return opCompare;
        case '/':
        case '+':
        case '-':
        case '*':
          return opNumerical;
        case '.':
          return opString;
        default:
          return opNone;
      }
    case 2:
      if (c[1] != '=') return opNone;
      switch (c[0]) {
        case '=':
        case '!':
        case '<':
        case '>':
          return opCompare;
        case '/':
        case '+':
        case '-':
        case '*':
          return opNumerical;
        case '.':
          return opString;
        default:
          return opNone;
      }
    case 3:
      return (c == "===" || c == "!==") ? opCompare : opNone;
    default:
      return opNone;
  }
}

/// Per-token contributions of the condition rules.
struct TConditionStep {
  int32_t Count = 0;
  int32_t Complexity = 0;
  bool Assign = false;
  bool Numerical = false;
  bool String = false;
};

/// The share of a token of kind `kind` and content `c`; `prevIsWord`: the token before it is
/// a "word".
TConditionStep ConditionStep(bool prevIsWord, ETokenKind kind, std::string_view c) {
  TConditionStep s;
  const EOperator op = OperatorOf(kind, c);
  const bool charOrCop = kind == tkChar || kind == tkCop;
  if (charOrCop && c.size() == 1 && c[0] == '(' && prevIsWord) {
    s.Complexity += 1;
  } else if (kind == tkLop || (kind == tkKeyword && (EqualsLower(c, "and") || EqualsLower(c, "or")))) {
    s.Count += 1;
  } else if (op == opAssign) {
    s.Complexity += 1;
    s.Assign = true;
  } else if (op == opCompare || kind == tkInc || kind == tkDec) {
    s.Complexity += 1;
  }
  if (op == opNumerical) {
    s.Complexity += 1;
    s.Numerical = true;
  }
  if (op == opString) {
    s.Complexity += 1;
    s.String = true;
  }
  return s;
}

/// True when a "char" or "cop" token starting with `first` can matter to the condition rules
/// or the single-token rule of return statements.
bool IsOperatorStart(char first) {
  switch (first) {
    case '(':
    case '=':
    case '!':
    case '<':
    case '>':
    case '/':
    case '+':
    case '-':
    case '*':
    case '.':
      return true;
    default:
      return false;
  }
}

}  // namespace

namespace {

uint16_t ReturnTokenFlagsOf(ETokenKind kind, std::string_view c) {
  using I = TPHPCodeParserIndex;
  if ((kind == tkWord || kind == tkKeyword) && EqualsLower(c, "new")) return I::rfObjectCreate;
  if (kind == tkKeyword && EqualsLower(c, "function")) return I::rfAnonymousFunction | I::rfExpression;
  switch (OperatorOf(kind, c)) {
    case opAssign:
      return I::rfAssign | I::rfExpression;
    case opNumerical:
      return I::rfNumerical | I::rfExpression;
    case opString:
      return I::rfString | I::rfExpression;
    default:
      return 0;
  }
}

}  // namespace

uint16_t ReturnTokenFlags(const TToken* t) { return ReturnTokenFlagsOf(t->Type.Kind(), t->Content); }

namespace {

/// The condition step and return flags of each one-character "char" or "cop" token, worked
/// out once by the general rules (ConditionStep and ReturnTokenFlags); the "(" after a word
/// is left to the caller.
struct TCharRule {
  TConditionStep Step;
  uint16_t Return = 0;
};
struct TCharRules {
  TCharRule Of[256];
  TCharRules() {
    for (int c = 1; c < 256; ++c) {
      const char text[1] = {static_cast<char>(c)};
      if (!IsOperatorStart(text[0])) continue;
      Of[c].Step = ConditionStep(false, tkChar, std::string_view(text, 1));
      Of[c].Return = ReturnTokenFlagsOf(tkChar, std::string_view(text, 1));
    }
  }
};
const TCharRules kCharRules;

}  // namespace

bool TPHPCodeParserIndex::IsBuiltFor(const TTokenList& list) const {
  if (FList != &list || list.Count() != Count()) return false;
  // Tables that use the list's own array need that array still in place.
  if (FTokens != FTokenCopy.data() && list.ItemsWithoutGap() != FTokens) return false;
  if (Count() == 0) return true;
  return list.TokenAt(0) == FFirstToken && list.TokenAt(Count() - 1) == FLastToken;
}

void TPHPCodeParserIndex::Build(TTokenList& list) {
  Begin();
  const int32_t n = list.Count();
  TToken* const* items = list.ItemsWithoutGap();
  for (int32_t i = 0; i < n; ++i) Add(items ? *items[i] : *list.GetByIndexUnchecked(i));
  Finish(list);
}

void TPHPCodeParserIndex::Begin() {
  FList = nullptr;
  FTokens = nullptr;
  FCount = 0;
  FFirstToken = FLastToken = nullptr;
  FPrevKind = tkNone;
  FCloseBraceCount = 0;
  FFirstCloseTag = None;
  FHasWhitespace = false;
  FLastStatementStop = None;
  for (auto* v :
       {&FOpenBraces, &FSemicolons, &FCreateStops, &FArgumentStops, &FDoOrWhile, &FBraceOrSemicolon, &FVars, &FStrings,
        &FCloseParens, &FOpenParens, &FComments, &FCommentsAndDocs, &FCondPos, &FReturnTokenPos, &FFunctionWords})
    v->clear();
  FLineStarts.clear();
  FCondPrefix.assign(1, TCondSums{});
  FReturnTokenPrefix.assign(1, TReturnTokenCounts{});
  if (FComputingPrefix.empty()) FComputingPrefix.resize(1);
  FComputingPrefix[0] = 0;
  FReturnStop.clear();
  FReturnFlags.clear();
  // The dense tables keep their size: Add writes every entry it gets to.
  for (auto& stack : FOpenStack) stack.clear();  // kept between files: no growing again
}

void TPHPCodeParserIndex::Finish(TTokenList& list) {
  const int32_t n = list.Count();
  if (n != FCount) {  // not filled along with this list: build anew
    Build(list);
    return;
  }
  FList = &list;
  // The dense tables Add fills keep their size (at least n): they are only read below Count(),
  // and the next list reuses them without writing them afresh.
  FTokens = list.ItemsWithoutGap();
  if (!FTokens) {
    FTokenCopy.resize(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) FTokenCopy[i] = list.GetByIndexUnchecked(i);
    FTokens = FTokenCopy.data();
  }
  FFirstToken = n > 0 ? FTokens[0] : nullptr;
  FLastToken = n > 0 ? FTokens[n - 1] : nullptr;
  // Tables written only where they are valid, or written whole below: they only grow.
  auto room = [n](auto& v) {
    if (v.size() < static_cast<size_t>(n)) v.resize(static_cast<size_t>(n));
  };
  room(FCallClose);
  room(FCallFlags);
  room(FNextStop);
  // The next ";", "{" or "}" at or after each position (one pass without branches).
  int32_t next = None;
  for (int32_t i = n - 1; i >= 0; --i) {
    next = IsStopChar(FChar[static_cast<size_t>(i)]) ? i : next;
    FNextStop[static_cast<size_t>(i)] = next;
  }
  BuildCallScans();
}

void TPHPCodeParserIndex::Add(ETokenKind kind, std::string_view content, int32_t lineNr) {
  const int32_t i = FCount++;
  if (i == 0 || lineNr != FPrevLine) FLineStarts.push_back(i);  // a run of tokens of one line starts
  FPrevLine = lineNr;
  const bool prevIsWord = FPrevKind == tkWord;
  FPrevKind = kind;
  std::vector<int32_t>& parens = FOpenStack[0];
  std::vector<int32_t>& braces = FOpenStack[1];
  std::vector<int32_t>& squares = FOpenStack[2];
  const bool charOrCop = kind == tkChar || kind == tkCop;
  const char ch = (charOrCop && content.size() == 1) ? content[0] : 0;
  // The dense tables have room ahead (one test for all of them).
  if (static_cast<size_t>(i) >= FChar.size()) {
    const size_t room = std::max<size_t>(256, FChar.size() * 2);
    FChar.resize(room);
    FMark.resize(room);
    FPrevStatementStop.resize(room);
    FMatch.resize(room);
    FReturnTokenFlags.resize(room);
    FComputingPrefix.resize(room + 1);
  }
  FChar[i] = ch;
  if (kind == tkChar && (ch ? static_cast<unsigned char>(ch) <= 32 : IsWhitespaceText(content))) FHasWhitespace = true;
  FMark[i] = 0;
  FMatch[i] = None;

  // A closing bracket pairs with the innermost open one of its kind, if any.
  auto closeBracket = [this, i](std::vector<int32_t>& open) {
    if (open.empty()) return;
    FMatch[static_cast<size_t>(open.back())] = i;
    FMatch[static_cast<size_t>(i)] = open.back();  // the closing bracket knows its opening one
    open.pop_back();
  };
  switch (ch) {
    case 0:
      break;
    case '(':
      parens.push_back(i);
      FOpenParens.push_back(i);
      FCreateStops.push_back(i);
      break;
    case ')':
      closeBracket(parens);
      FCloseParens.push_back(i);
      FCreateStops.push_back(i);
      FArgumentStops.push_back(i);
      break;
    case '{':
      braces.push_back(i);
      squares.clear();
      FOpenBraces.push_back(i);
      FBraceOrSemicolon.push_back(i);
      break;
    case '}':
      closeBracket(braces);
      squares.clear();
      ++FCloseBraceCount;
      break;
    case ';':
      squares.clear();
      FSemicolons.push_back(i);
      FCreateStops.push_back(i);
      FBraceOrSemicolon.push_back(i);
      break;
    case ',':
      FCreateStops.push_back(i);
      FArgumentStops.push_back(i);
      break;
    case '[':
      squares.push_back(i);
      break;
    case ']':
      closeBracket(squares);
      break;
    default:
      break;
  }

  // The token's share in the condition sums and its own return flags. A one-character token
  // takes them from a table (the "(" also looks at the token before it); a word or keyword is
  // told by its length first.
  TConditionStep step;
  uint16_t r4 = 0;
  if (ch != 0) {
    const TCharRule& rule = kCharRules.Of[static_cast<unsigned char>(ch)];
    step = rule.Step;
    r4 = rule.Return;
    if (ch == '(' && prevIsWord) step.Complexity = 1;
    if (ch == '>' && i > 0 && FChar[i - 1] == '=') {
      // "=>" of an array or a match arm: neither an assignment nor a comparison. The "=" before
      // was counted as an assignment; that share is taken back.
      if (!FCondPos.empty() && FCondPos.back() == i - 1) {
        FCondPos.pop_back();
        FCondPrefix.pop_back();
      }
      if (!FReturnTokenPos.empty() && FReturnTokenPos.back() == i - 1) {
        FReturnTokenPos.pop_back();
        FReturnTokenPrefix.pop_back();
      }
      FReturnTokenFlags[i - 1] = 0;
      step = {};
      r4 = 0;
    }
  } else {
    const std::string_view c = content;
    switch (kind) {
      case tkWord:
        if (c.size() == 3 && EqualsLower(c, "new"))
          r4 = rfObjectCreate;
        else if (c.size() == 8 && EqualsLower(c, "function"))
          FFunctionWords.push_back(i);
        break;
      case tkKeyword:
        switch (c.size()) {
          case 2:
            if (EqualsLower(c, "do"))
              FDoOrWhile.push_back(i);
            else if (EqualsLower(c, "or"))
              step.Count = 1;
            break;
          case 3:
            if (EqualsLower(c, "new"))
              r4 = rfObjectCreate;
            else if (EqualsLower(c, "and"))
              step.Count = 1;
            break;
          case 5:
            if (EqualsLower(c, "while")) FDoOrWhile.push_back(i);
            break;
          case 8:
            if (EqualsLower(c, "function")) {
              FFunctionWords.push_back(i);
              FMark[i] = kMarkFunction;
              r4 = rfAnonymousFunction | rfExpression;
            }
            break;
          default:
            break;
        }
        break;
      case tkLop:
        step.Count = 1;
        break;
      case tkInc:
      case tkDec:
        step.Complexity = 1;
        break;
      case tkVar:
        FVars.push_back(i);
        break;
      case tkSqstr:
      case tkDqstr:
      case tkHeredoc:
      case tkNowdoc:
        FStrings.push_back(i);
        break;
      case tkCmt:
        FComments.push_back(i);
        FCommentsAndDocs.push_back(i);
        break;
      case tkDoc:
        FCommentsAndDocs.push_back(i);
        break;
      case tkOpenTag:
      case tkShortOpenTag:
        FMark[i] = kMarkOpenTag;
        break;
      case tkCloseTag:
        if (FFirstCloseTag == None) FFirstCloseTag = i;
        break;
      case tkChar:
      case tkCop:
        // An operator of more than one character ("==", "!==", "<=" ...).
        if (!c.empty() && IsOperatorStart(c[0])) {
          step = ConditionStep(prevIsWord, kind, c);
          r4 = ReturnTokenFlagsOf(kind, c);
        }
        break;
      default:
        break;
    }
  }
  if (step.Count || step.Complexity || step.Assign || step.Numerical || step.String) {
    TCondSums sums = FCondPrefix.back();
    sums.Count += step.Count;
    sums.Complexity += step.Complexity;
    sums.Assign += step.Assign ? 1 : 0;
    sums.Numerical += step.Numerical ? 1 : 0;
    sums.String += step.String ? 1 : 0;
    FCondPos.push_back(i);
    FCondPrefix.push_back(sums);
  }
  bool computing = kind == tkLop || kind == tkTernary || kind == tkOperator || (kind == tkCop && ch == 0) ||
                   ch == '<' || ch == '>' || ch == '!' || ch == '?';
  if (!computing && kind == tkKeyword && content.size() <= 10) {
    computing = EqualsLower(content, "and") || EqualsLower(content, "or") || EqualsLower(content, "xor") ||
                EqualsLower(content, "instanceof");
  }
  if (ch == '>' && i > 0 && FChar[i - 1] == '=') computing = false;  // "=>"
  FComputingPrefix[static_cast<size_t>(i) + 1] = FComputingPrefix[static_cast<size_t>(i)] + (computing ? 1 : 0);
  // The last ";", "{", "}" or open tag at or before this token.
  FLastStatementStop = (IsStopChar(ch) || (FMark[i] & kMarkOpenTag)) ? i : FLastStatementStop;
  FPrevStatementStop[i] = FLastStatementStop;
  FReturnTokenFlags[i] = static_cast<uint8_t>(r4);
  if (r4 != 0) {
    TReturnTokenCounts counts = FReturnTokenPrefix.back();
    for (int bit = 0; bit < 8; ++bit) counts.Bit[bit] += (r4 >> bit) & 1;
    FReturnTokenPos.push_back(i);
    FReturnTokenPrefix.push_back(counts);
  }
}

void TPHPCodeParserIndex::FillCheck(TPHPTokenListValidator::TState& state) const {
  TPHPTokenListValidator::TState s;
  s.OpenBrackets = static_cast<long>(FOpenBraces.size());
  s.CloseBrackets = FCloseBraceCount;
  s.Parentheses = static_cast<long>(FOpenParens.size()) - static_cast<long>(FCloseParens.size());
  s.AfterCloseTag = FFirstCloseTag != None;
  s.TokenAfterCloseTag = FFirstCloseTag != None && FFirstCloseTag < Count() - 1;
  // The header check: from a word `function` (one met inside a header is passed over) to the
  // "{" that follows the header's parentheses; each token is looked at by one header at most.
  int32_t from = 0;  // the first token that may start a header
  for (const int32_t f : FFunctionWords) {
    if (f < from) continue;
    s.InHeader = true;
    s.Depth = 0;
    s.ParenthesisSeen = false;
    int32_t j = f + 1;
    for (; j < Count() && s.InHeader; ++j) {
      switch (FChar[static_cast<size_t>(j)]) {
        case '(':
          ++s.Depth;
          s.ParenthesisSeen = true;
          break;
        case ')':
          --s.Depth;
          break;
        case '{':
        case '}':
          if (s.Depth > 0)
            s.BracketInHeader = true;
          else if (s.ParenthesisSeen && FChar[static_cast<size_t>(j)] == '{')
            s.InHeader = false;
          break;
        default:
          break;
      }
    }
    from = j;
  }
  state = s;
}

int32_t TPHPCodeParserIndex::LineRunStart(int32_t i) const {
  if (!InList(i)) return None;
  return PrevIn(FLineStarts, i);
}

int32_t TPHPCodeParserIndex::NextIn(const std::vector<int32_t>& list, int32_t i) const {
  if (!InList(i)) return None;
  const std::size_t at = BoundAt<false>(list, 0, i);
  return at == list.size() ? None : list[at];
}

int32_t TPHPCodeParserIndex::PrevIn(const std::vector<int32_t>& list, int32_t i) const {
  if (!InList(i)) return None;
  const std::size_t at = BoundAt<true>(list, 0, i);
  return at == 0 ? None : list[at - 1];
}

int32_t TPHPCodeParserIndex::CountIn(const std::vector<int32_t>& list, int32_t first, int32_t last) {
  const std::size_t from = BoundAt<false>(list, 0, first);
  const std::size_t to = BoundAt<true>(list, from, last);
  return static_cast<int32_t>(to - from);
}

// The argument scan of a call, from its "(" with a parenthesis counter: a keyword `function`
// jumps to the closure's closing "}", every inner "(" directly after a "word" token marks a
// call among the arguments, the ")" that brings the counter back to 0 ends it. Computed for
// every "(" from the back, so an inner "(" reuses its own result and the total work is linear.
bool TPHPCodeParserIndex::IsArrowFunctionAt(int32_t i) const {
  if (i < 0 || i >= Count() || !FTokens[i]->IsWord("fn")) return false;
  if (i + 1 >= Count() || FChar[i + 1] != '(') return false;
  const TToken* before = i > 0 ? FTokens[i - 1] : nullptr;
  return !(before && (before->IsType(tkArrow) || before->IsType(tkQArrow) || before->IsType(tkDouble) ||
                      before->IsWord("function")));
}

void TPHPCodeParserIndex::BuildCallScans() {
  const int32_t n = Count();
  for (auto it = FOpenParens.rbegin(); it != FOpenParens.rend(); ++it) {
    const int32_t i = *it;
    uint8_t flags = 0;
    int32_t close = None;
    int32_t j = i + 1;
    while (j < n) {
      if (FMark[j] & kMarkFunction) {
        flags |= 2;
        const int32_t open = NextBrace(j + 1);
        const int32_t end = open == None ? None : FMatch[open];
        if (end == None) break;
        j = end + 1;
      } else if (FChar[j] == '(') {
        if (IsArrowFunctionAt(j - 1))
          flags |= 2;  // `fn (...) =>`: an arrow function, not a call
        else if (FTokens[j - 1]->IsType(tkWord))
          flags |= 1;
        if (FCallClose[j] == None) break;
        flags |= FCallFlags[j];
        j = FCallClose[j] + 1;
      } else if (FChar[j] == ')') {
        close = j;
        break;
      } else {
        ++j;
      }
    }
    FCallClose[i] = close;
    FCallFlags[i] = flags;
  }
}

uint16_t TPHPCodeParserIndex::ReturnTokenRange(int32_t first, int32_t last) const {
  if (first > last) return 0;
  const std::size_t from = BoundAt<false>(FReturnTokenPos, 0, first);
  const std::size_t to = BoundAt<true>(FReturnTokenPos, from, last);
  const TReturnTokenCounts& a = FReturnTokenPrefix[from];
  const TReturnTokenCounts& b = FReturnTokenPrefix[to];
  uint16_t flags = 0;
  for (int bit = 0; bit < 8; ++bit)
    if (b.Bit[bit] - a.Bit[bit] > 0) flags |= static_cast<uint16_t>(1u << bit);
  return flags;
}

// The walk of a return statement from token p up to ";" or "}": a keyword `function` jumps to
// the closure's "}", a "(" directly after a word or keyword jumps to its ")" (both applying the
// single-token rule to everything in between), any other token gets the single-token rule.
// Every flag only ever gets set, so the walk from p is the walk's step at p joined with the walk
// from where that step lands. Results are kept per position, so walks that meet share the rest.
void TPHPCodeParserIndex::WalkReturn(int32_t p) const {
  const int32_t n = Count();
  if (FReturnStop.empty() && n > 0) {
    FReturnStop.assign(static_cast<size_t>(n), kUnknown);
    FReturnFlags.assign(static_cast<size_t>(n), 0);
  }
  std::vector<TReturnStep>& chain = FReturnChain;
  chain.clear();
  int32_t stop = None;
  uint16_t tailFlags = 0;
  for (int32_t q = p;;) {
    Step();
    if (q >= n) {
      stop = n;
      break;
    }
    if (FReturnStop[q] != kUnknown) {
      stop = FReturnStop[q];
      tailFlags = FReturnFlags[q];
      break;
    }
    if (FChar[q] == ';' || FChar[q] == '}') {
      FReturnStop[q] = q;
      FReturnFlags[q] = 0;
      stop = q;
      break;
    }
    uint16_t flags = 0;
    int32_t resume = None;
    if (FMark[q] & kMarkFunction) {
      const int32_t open = NextBrace(q + 1);
      const int32_t end = open == None ? None : FMatch[open];
      if (end != None) {
        flags = rfExpression | rfAnonymousFunction | ReturnTokenRange(q + 1, end - 1);
        resume = end + 1;
      }
    } else if (FChar[q] == '(' && q > 0 && FTokens[q - 1]->IsWord()) {
      const int32_t end = FMatch[q];
      if (end != None) {
        const bool method = q > 1 && (FTokens[q - 2]->IsType(tkArrow) || FTokens[q - 2]->IsType(tkQArrow));
        // `fn (...)` opens an arrow function, not a call.
        const uint16_t kind = IsArrowFunctionAt(q - 1) ? rfAnonymousFunction : method ? rfMethodCall : rfFunctionCall;
        flags = rfExpression | kind | ReturnTokenRange(q + 1, end - 1);
        resume = end + 1;
      }
    } else {
      flags = FReturnTokenFlags[static_cast<size_t>(q)];
      resume = q + 1;
    }
    if (resume == None) {  // a jump found no closing token
      FReturnStop[q] = None;
      FReturnFlags[q] = 0;
      stop = None;
      tailFlags = 0;
      break;
    }
    chain.push_back({q, flags});
    q = resume;
  }
  // None from a failed jump passes back unchanged, as do the flags gathered so far.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    tailFlags = static_cast<uint16_t>(tailFlags | it->Flags);
    FReturnStop[it->Pos] = stop;
    FReturnFlags[it->Pos] = tailFlags;
  }
}

int32_t TPHPCodeParserIndex::ReturnStop(int32_t p) const {
  Step();
  if (p >= Count()) return Count();
  if (p < 0) return None;
  if (FReturnStop.empty() || FReturnStop[p] == kUnknown) WalkReturn(p);
  return FReturnStop[p];
}

uint16_t TPHPCodeParserIndex::ReturnFlags(int32_t p) const {
  if (!InList(p)) return 0;
  if (FReturnStop.empty() || FReturnStop[p] == kUnknown) WalkReturn(p);
  return FReturnFlags[p];
}

int32_t TPHPCodeParserIndex::LogicTokens(int32_t first, int32_t last) const {
  if (first < 0 || last >= Count() || last < first) return 0;
  return (last - first + 1) - CountIn(FCommentsAndDocs, first, last);
}

int32_t TPHPCodeParserIndex::NonCommentTokens(int32_t first, int32_t last) const {
  if (first < 0 || last >= Count() || last < first) return 0;
  return (last - first + 1) - CountIn(FComments, first, last);
}

TPHPCodeParserIndex::TConditionSums TPHPCodeParserIndex::ConditionSums(int32_t first, int32_t last) const {
  Step();
  TConditionSums s;
  if (first < 0 || last >= Count() || last < first) return s;
  const std::size_t from = BoundAt<false>(FCondPos, 0, first);
  const std::size_t to = BoundAt<true>(FCondPos, from, last);
  const TCondSums& a = FCondPrefix[from];
  const TCondSums& b = FCondPrefix[to];
  s.Count = b.Count - a.Count;
  s.Complexity = b.Complexity - a.Complexity;
  s.HasAssign = b.Assign - a.Assign > 0;
  s.HasNumericalExpression = b.Numerical - a.Numerical > 0;
  s.HasStringExpression = b.String - a.String > 0;
  return s;
}

std::string TPHPCodeParserIndex::Join(int32_t first, int32_t last, std::size_t maxLength) const {
  std::string text;
  if (first < 0) first = 0;
  for (int32_t i = first; i <= last && i < Count() && text.size() < maxLength; ++i) {
    Step();
    text += FTokens[i]->Content;
  }
  if (text.size() > maxLength) text.resize(maxLength);
  return text;
}

}  // namespace vintrel
