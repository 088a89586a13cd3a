#include "analysis/PHPCodeParserIndex.h"

namespace vintrel {

namespace {

bool IsCharOrCop(const TToken* t) { return t->IsType("char") || t->IsType("cop"); }

bool IsOneOf(const TToken* t, std::initializer_list<std::string_view> contents) {
  if (!IsCharOrCop(t)) return false;
  for (std::string_view c : contents)
    if (t->Content == c) return true;
  return false;
}

/// Per-token contributions of the condition rules.
struct TConditionStep {
  int32_t Count = 0;
  int32_t Complexity = 0;
  bool Assign = false;
  bool Numerical = false;
  bool String = false;
};

TConditionStep ConditionStep(const TToken* prev, const TToken* t) {
  TConditionStep s;
  if (IsCharToken(t, '(') && prev && prev->IsType("word")) {
    s.Complexity += 1;
  } else if (t->IsLogicalOperator()) {
    s.Count += 1;
  } else if (IsCharToken(t, '=')) {
    s.Complexity += 1;
    s.Assign = true;
  } else if (IsOneOf(t, {"==", "!=", "===", "!==", "<", "<=", ">", ">=", "!"}) || t->IsType("inc") ||
             t->IsType("dec")) {
    s.Complexity += 1;
  }
  if (IsOneOf(t, {"/", "/=", "+", "+=", "-", "-=", "*", "*="})) {
    s.Complexity += 1;
    s.Numerical = true;
  }
  if (IsOneOf(t, {".", ".="})) {
    s.Complexity += 1;
    s.String = true;
  }
  return s;
}

/// Rough kind of a token, worked out once per token so that the table builders compare
/// single characters and small numbers instead of strings.
enum TKind : uint8_t { kOther, kCharOrCop, kWord, kKeyword, kVar, kCmt, kDoc, kArrow, kOpenTag, kLop, kIncDec };

TKind KindOf(const TToken* t) {
  if (t->IsType("char") || t->IsType("cop")) return kCharOrCop;
  if (t->IsType("word")) return kWord;
  if (t->IsType("keyword")) return kKeyword;
  if (t->IsType("var")) return kVar;
  if (t->IsType("cmt")) return kCmt;
  if (t->IsType("doc")) return kDoc;
  if (t->IsType("arrow") || t->IsType("q_arrow")) return kArrow;
  if (t->IsType("open_tag") || t->IsType("short_open_tag")) return kOpenTag;
  if (t->IsType("lop")) return kLop;
  if (t->IsType("inc") || t->IsType("dec")) return kIncDec;
  return kOther;
}

/// True when a "char" or "cop" token starting with `first` can matter to the condition rules
/// or the single-token rule of return statements.
bool IsOperatorStart(char first) {
  switch (first) {
    case '(': case '=': case '!': case '<': case '>': case '/': case '+': case '-': case '*': case '.':
      return true;
    default:
      return false;
  }
}

}  // namespace

bool IsCharToken(const TToken* Token, char c) {
  return Token && Token->Content.size() == 1 && Token->Content[0] == c && IsCharOrCop(Token);
}

uint16_t ReturnRule4Flags(const TToken* t) {
  using I = TPHPCodeParserIndex;
  if (t->IsWord("new")) return I::rfObjectCreate;
  if (t->IsKeyWord("function")) return I::rfAnonymousFunction | I::rfExpression;
  if (IsCharToken(t, '=')) return I::rfAssign | I::rfExpression;
  if (IsOneOf(t, {"/", "/=", "+", "+=", "-", "-=", "*", "*="})) return I::rfNumerical | I::rfExpression;
  if (IsOneOf(t, {".", ".="})) return I::rfString | I::rfExpression;
  return 0;
}

bool TPHPCodeParserIndex::IsBuiltFor(const TTokenList& list) const {
  if (FList != &list || list.Count() != Count()) return false;
  if (Count() == 0) return true;
  return list._GetToken(0) == FFirstToken && list._GetToken(Count() - 1) == FLastToken;
}

void TPHPCodeParserIndex::Build(TTokenList& list) {
  const int32_t n = list.Count();
  FList = &list;
  FTokens.assign(n, nullptr);
  for (int32_t i = 0; i < n; ++i) FTokens[i] = list._GetToken(i);
  FFirstToken = n > 0 ? FTokens[0] : nullptr;
  FLastToken = n > 0 ? FTokens[n - 1] : nullptr;

  FLogicPrefix.assign(n + 1, 0);
  FNonCommentPrefix.assign(n + 1, 0);
  FMatchParen.assign(n, None);
  FMatchBrace.assign(n, None);
  FMatchSquare.assign(n, None);
  FPrevStatementStop.assign(n, None);
  FPrevDoOrWhile.assign(n, None);
  FPrevBraceOrSemicolon.assign(n, None);
  FPrevVar.assign(n, None);
  FPrevCloseParen.assign(n, None);
  FPrevOpenParen.assign(n, None);
  FLineRunStart.assign(n, 0);
  for (auto* v : {&FCondCount, &FCondComplexity, &FCondAssign, &FCondNumerical, &FCondString})
    v->assign(n + 1, 0);
  for (auto& v : FRule4Prefix) v.assign(n + 1, 0);

  FChar.assign(n, 0);
  FFunctionKeyword.assign(n, 0);
  std::vector<int32_t> parens, braces, squares;
  for (int32_t i = 0; i < n; ++i) {
    const TToken* t = FTokens[i];
    const TToken* prev = i > 0 ? FTokens[i - 1] : nullptr;
    const TKind kind = KindOf(t);
    const char ch = (kind == kCharOrCop && t->Content.size() == 1) ? t->Content[0] : 0;
    FChar[i] = ch;
    FFunctionKeyword[i] = kind == kKeyword && t->IsKeyWord("function");
    FLogicPrefix[i + 1] = FLogicPrefix[i] + ((kind == kCmt || kind == kDoc) ? 0 : 1);
    FNonCommentPrefix[i + 1] = FNonCommentPrefix[i] + (kind == kCmt ? 0 : 1);

    const bool lBrace = ch == '{', rBrace = ch == '}', semicolon = ch == ';';
    if (ch == '(') {
      parens.push_back(i);
    } else if (ch == ')') {
      if (!parens.empty()) {
        FMatchParen[parens.back()] = i;
        parens.pop_back();
      }
    } else if (lBrace) {
      braces.push_back(i);
    } else if (rBrace) {
      if (!braces.empty()) {
        FMatchBrace[braces.back()] = i;
        braces.pop_back();
      }
    }
    if (lBrace || rBrace || semicolon) {
      squares.clear();
    } else if (ch == '[') {
      squares.push_back(i);
    } else if (ch == ']' && !squares.empty()) {
      FMatchSquare[squares.back()] = i;
      squares.pop_back();
    }

    auto carry = [&](std::vector<int32_t>& table, bool here) {
      table[i] = here ? i : (i > 0 ? table[i - 1] : None);
    };
    carry(FPrevStatementStop, lBrace || rBrace || semicolon || kind == kOpenTag);
    carry(FPrevDoOrWhile, kind == kKeyword && (t->IsKeyWord("do") || t->IsKeyWord("while")));
    carry(FPrevBraceOrSemicolon, lBrace || semicolon);
    carry(FPrevVar, kind == kVar);
    carry(FPrevCloseParen, ch == ')');
    carry(FPrevOpenParen, ch == '(');
    FLineRunStart[i] = (prev && prev->LineNr == t->LineNr) ? FLineRunStart[i - 1] : i;

    const bool operatorLike = kind == kCharOrCop && !t->Content.empty() && IsOperatorStart(t->Content[0]);
    TConditionStep step;
    if (operatorLike || kind == kLop || kind == kKeyword || kind == kIncDec) step = ConditionStep(prev, t);
    FCondCount[i + 1] = FCondCount[i] + step.Count;
    FCondComplexity[i + 1] = FCondComplexity[i] + step.Complexity;
    FCondAssign[i + 1] = FCondAssign[i] + (step.Assign ? 1 : 0);
    FCondNumerical[i + 1] = FCondNumerical[i] + (step.Numerical ? 1 : 0);
    FCondString[i + 1] = FCondString[i] + (step.String ? 1 : 0);

    const uint16_t r4 = (operatorLike || kind == kWord || kind == kKeyword) ? ReturnRule4Flags(t) : 0;
    for (int bit = 0; bit < 8; ++bit)
      FRule4Prefix[bit][i + 1] = FRule4Prefix[bit][i] + ((r4 >> bit) & 1);
  }

  auto fillNext = [&](std::vector<int32_t>& table, auto here) {
    table.assign(n, None);
    int32_t next = None;
    for (int32_t i = n - 1; i >= 0; --i) {
      if (here(FChar[i])) next = i;
      table[i] = next;
    }
  };
  fillNext(FNextBrace, [](char c) { return c == '{'; });
  fillNext(FNextStop, [](char c) { return c == ';' || c == '{' || c == '}'; });
  fillNext(FNextSemicolon, [](char c) { return c == ';'; });
  fillNext(FNextCreateStop, [](char c) { return c == '(' || c == ')' || c == ';' || c == ','; });
  fillNext(FNextArgumentStop, [](char c) { return c == ')' || c == ','; });

  BuildCallScans();
  BuildReturnWalks();
}

// The argument scan of a call, from its "(" with a parenthesis counter: a keyword `function`
// jumps to the closure's closing "}", every inner "(" directly after a "word" token marks a
// call among the arguments, the ")" that brings the counter back to 0 ends it. Computed for
// every "(" from the back, so an inner "(" reuses its own result and the total work is linear.
void TPHPCodeParserIndex::BuildCallScans() {
  const int32_t n = Count();
  FCallClose.assign(n, None);
  FCallFlags.assign(n, 0);
  for (int32_t i = n - 1; i >= 0; --i) {
    if (FChar[i] != '(') continue;
    uint8_t flags = 0;
    int32_t close = None;
    int32_t j = i + 1;
    while (j < n) {
      if (FFunctionKeyword[j]) {
        flags |= 2;
        const int32_t open = NextBrace(j + 1);
        const int32_t end = open == None ? None : FMatchBrace[open];
        if (end == None) break;
        j = end + 1;
      } else if (FChar[j] == '(') {
        if (FTokens[j - 1]->IsType("word")) flags |= 1;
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

uint16_t TPHPCodeParserIndex::Rule4Range(int32_t First, int32_t Last) const {
  uint16_t flags = 0;
  if (First > Last) return 0;
  for (int bit = 0; bit < 8; ++bit)
    if (FRule4Prefix[bit][Last + 1] - FRule4Prefix[bit][First] > 0) flags |= (1u << bit);
  return flags;
}

// The walk of a return statement from token p up to ";" or "}": a keyword `function` jumps to
// the closure's "}", a "(" directly after a word or keyword jumps to its ")" (both applying the
// single-token rule to everything in between), any other token gets the single-token rule.
// Every flag only ever gets set, so the walk from p is the walk's step at p joined with the walk
// from where that step lands; computed from the back.
void TPHPCodeParserIndex::BuildReturnWalks() {
  const int32_t n = Count();
  FReturnStop.assign(n, None);
  FReturnFlags.assign(n, 0);
  for (int32_t p = n - 1; p >= 0; --p) {
    if (FChar[p] == ';' || FChar[p] == '}') {
      FReturnStop[p] = p;
      continue;
    }
    uint16_t flags = 0;
    int32_t resume = None;
    if (FFunctionKeyword[p]) {
      const int32_t open = NextBrace(p + 1);
      const int32_t end = open == None ? None : FMatchBrace[open];
      if (end != None) {
        flags = rfExpression | rfAnonymousFunction | Rule4Range(p + 1, end - 1);
        resume = end + 1;
      }
    } else if (FChar[p] == '(' && p > 0 && FTokens[p - 1]->IsWord()) {
      const int32_t end = FMatchParen[p];
      if (end != None) {
        const bool method = p > 1 && (FTokens[p - 2]->IsType("arrow") || FTokens[p - 2]->IsType("q_arrow"));
        flags = rfExpression | (method ? rfMethodCall : rfFunctionCall) | Rule4Range(p + 1, end - 1);
        resume = end + 1;
      }
    } else {
      flags = Rule4Range(p, p);
      resume = p + 1;
    }
    if (resume == None) {
      FReturnStop[p] = None;  // a jump found no closing token
      continue;
    }
    FReturnStop[p] = ReturnStop(resume);
    FReturnFlags[p] = flags | ReturnFlags(resume);
  }
}

int32_t TPHPCodeParserIndex::LogicTokens(int32_t First, int32_t Last) const {
  if (First < 0 || Last >= Count() || Last < First) return 0;
  return FLogicPrefix[Last + 1] - FLogicPrefix[First];
}

int32_t TPHPCodeParserIndex::NonCommentTokens(int32_t First, int32_t Last) const {
  if (First < 0 || Last >= Count() || Last < First) return 0;
  return FNonCommentPrefix[Last + 1] - FNonCommentPrefix[First];
}

TPHPCodeParserIndex::TConditionSums TPHPCodeParserIndex::ConditionSums(int32_t First, int32_t Last) const {
  TConditionSums s;
  if (First < 0 || Last >= Count() || Last < First) return s;
  s.Count = FCondCount[Last + 1] - FCondCount[First];
  s.Complexity = FCondComplexity[Last + 1] - FCondComplexity[First];
  s.HasAssign = FCondAssign[Last + 1] - FCondAssign[First] > 0;
  s.HasNumericalExpression = FCondNumerical[Last + 1] - FCondNumerical[First] > 0;
  s.HasStringExpression = FCondString[Last + 1] - FCondString[First] > 0;
  return s;
}

std::string TPHPCodeParserIndex::Join(int32_t First, int32_t Last, std::size_t MaxLength) const {
  std::string text;
  if (First < 0) First = 0;
  for (int32_t i = First; i <= Last && i < Count() && text.size() < MaxLength; ++i)
    text += FTokens[i]->Content;
  if (text.size() > MaxLength) text.resize(MaxLength);
  return text;
}

}  // namespace vintrel
