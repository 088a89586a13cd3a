#include "analysis/PHPCodeTokenizer.h"
#include "util/tavik_functions.h"

#include <cmath>

#include "analysis/PHPCompactTokenizer.h"

namespace vintrel {

namespace {

const char* const kKeyWords[] = {
    "__halt_compiler",
    "abstract",
    "and",
    "array",
    "as",
    "break",
    "callable",
    "case",
    "catch",
    "class",
    "clone",
    "const",
    "continue",
    "declare",
    "default",
    "define",
    "die",
    "do",
    "echo",
    "else",
    "elseif",
    "empty",
    "enddeclare",
    "endfor",
    "endforeach",
    "endif",
    "endswitch",
    "endwhile",
    "enum",
    "eval",
    "exit",
    "extends",
    "final",
    "finally",
    "fn",
    "for",
    "foreach",
    "function",
    "global",
    "goto",
    "if",
    "implements",
    "include",
    "include_once",
    "instanceof",
    "insteadof",
    "interface",
    "isset",
    "list",
    "match",
    "namespace",
    "new",
    "or",
    "print",
    "private",
    "protected",
    "public",
    "readonly",
    "require",
    "require_once",
    "return",
    "static",
    "switch",
    "throw",
    "trait",
    "try",
    "unset",
    "use",
    "var",
    "while",
    "xor",
    "yield",
};

// Character sets of the merge rules, as the tokenizer has always used them.
constexpr std::string_view kWordStart = "abcdefghijklmnopqrstuvwxyz_";
constexpr std::string_view kWordChars = "abcdefghijklmnopqrtsuvwxyz_0123456789";
constexpr std::string_view kDigits = "0123456789";
constexpr std::string_view kNumberChars = "0123456789.";

/// True when the lower-cased content is a non-empty contiguous part of `Set`.
bool OccursIn(std::string_view Content, std::string_view Set) {
  return !Content.empty() && Set.find(tavik_lower(Content)) != std::string_view::npos;
}

/// True when the line holds a character other than whitespace and control characters.
bool HasText(std::string_view Line) {
  for (char c : Line)
    if (static_cast<unsigned char>(c) > 32) return true;
  return false;
}

/// Content of the token at `Pos` or an empty text when there is none.
std::string_view ContentAt(const TTokenList& List, int32_t Pos) {
  const TToken* t = List._GetToken(Pos);
  return t ? t->Content.view() : std::string_view();
}

/// Keeps the list in batch mode for the length of one pass.
class TUpdateScope {
 public:
  explicit TUpdateScope(TTokenList& List) : FList(List) { FList.BeginUpdate(); }
  ~TUpdateScope() { FList.EndUpdate(); }
  TUpdateScope(const TUpdateScope&) = delete;
  TUpdateScope& operator=(const TUpdateScope&) = delete;

 private:
  TTokenList& FList;
};

}  // namespace

TPHPCodeTokenizer::~TPHPCodeTokenizer() = default;

TPHPCodeTokenizer::TPHPCodeTokenizer() {
  for (const char* k : kKeyWords) {
    FKeyWordList.emplace_back(k);
    FKeyWordSet.emplace(k);
  }
}

void TPHPCodeTokenizer::AddCharTokens(std::string_view Code, TTokenList& TokenList, int32_t& LineCount) {
  LineCount = 0;
  size_t start = 0;
  const size_t n = Code.size();
  auto addLine = [&](size_t from, size_t to) {
    ++LineCount;
    std::string_view line = Code.substr(from, to - from);
    if (!HasText(line)) return;
    for (size_t i = 0; i < line.size(); ++i)
      TokenList.Add(LineCount, std::string(1, line[i]), "char", static_cast<uint32_t>(i + 1));
  };
  size_t i = 0;
  while (i < n) {
    const char c = Code[i];
    if (c == '\r' || c == '\n') {
      addLine(start, i);
      i += (c == '\r' && i + 1 < n && Code[i + 1] == '\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < n) addLine(start, n);  // a break at the very end starts no further line
}

int32_t TPHPCodeTokenizer::Execute(std::string_view Code, TTokenList& TokenList) {
  return ExecuteCompact(Code, TokenList);
}

int32_t TPHPCodeTokenizer::ExecuteCompact(std::string_view Code, TTokenList& TokenList) {
  if (!FEngine) FEngine = std::make_unique<TPHPCompactTokenizer>();
  return FEngine->Execute(Code, TokenList, this);
}

int32_t TPHPCodeTokenizer::ExecuteWithoutWhitespace(std::string_view Code, TTokenList& TokenList,
                                                    TPHPTokenListValidator::TState* Check, TPHPCodeParserIndex* Index) {
  if (!FEngine) FEngine = std::make_unique<TPHPCompactTokenizer>();
  FEngine->TokenCheck = Check;
  FEngine->FIndex = Index;
  const int32_t lines = FEngine->Execute(Code, TokenList, this, true);
  FEngine->TokenCheck = nullptr;
  FEngine->FIndex = nullptr;
  return lines;
}

int32_t TPHPCodeTokenizer::ExecuteReference(std::string_view Code, TTokenList& TokenList) {
  TokenList.Clear();
  int32_t lineCount = 0;
  AddCharTokens(Code, TokenList, lineCount);

  if (FOnStart) FOnStart(100);
  FPrevPct = 0;
  FPrevLoopNr = 0;

  using TPassFn = void (TPHPCodeTokenizer::*)(TToken*, TTokenList&);
  const TPassFn passes[] = {
      &TPHPCodeTokenizer::Pass1Words,           &TPHPCodeTokenizer::Pass2CommentsAndStrings,
      &TPHPCodeTokenizer::Pass3Operators,       &TPHPCodeTokenizer::Pass4KeyWords,
      &TPHPCodeTokenizer::Pass5NegativeNumbers,
  };
  int32_t loopNr = 0;
  for (TPassFn pass : passes) {
    ++loopNr;
    TUpdateScope scope(TokenList);
    for (TToken* t = TokenList.First(); t; t = TokenList.Next()) {
      (this->*pass)(t, TokenList);
      TriggerOnProgress(loopNr, TokenList);
    }
  }

  if (FOnProgress) FOnProgress(100);
  return lineCount;
}

void TPHPCodeTokenizer::MergeChars(TToken* Token, TTokenList& TokenList, const std::string& TypeName,
                                   std::string_view s1, std::string_view s2) {
  if (Token && Token->Content == s1 && TokenList.HasNext(s2)) {
    Token->Type = TypeName;
    TokenList.MergeWord(std::string(s1) + std::string(s2));
  }
}

void TPHPCodeTokenizer::MergeChars(TToken* Token, TTokenList& TokenList, const std::string& TypeName,
                                   std::string_view s1, std::string_view s2, std::string_view s3) {
  if (Token && Token->Content == s1 && TokenList.HasNext(s2)) {
    const TToken* third = TokenList._GetToken(TokenList.GetIndex() + 2);
    if (third && third->Content == s3) {
      Token->Type = TypeName;
      TokenList.MergeWord(std::string(s1) + std::string(s2) + std::string(s3));
    }
  }
}

bool TPHPCodeTokenizer::IsKeyWord(const TTokenList& TokenList, const TToken* Token) const {
  if (!Token || FKeyWordSet.count(tavik_lower(Token->Content)) == 0) return false;
  const TToken* prev = TokenList.GetPrev(Token);
  return !prev || (prev->Type != "arrow" && prev->Type != "q_arrow");
}

void TPHPCodeTokenizer::TriggerOnProgress(int32_t LoopNr, TTokenList& TokenList) {
  if (!FOnProgress) return;
  // The handler may look at the list: give it renumbered tokens. This happens at most about a
  // hundred times per run, so it keeps the run linear.
  int32_t value = 0;
  if (!ProgressValue(LoopNr, TokenList.GetIndex(), TokenList.Count(), value)) return;
  TokenList.Compact();
  FOnProgress(value);
}

void TPHPCodeTokenizer::ReportProgress(int32_t LoopNr, int32_t Index, int32_t Count) {
  int32_t value = 0;
  if (FOnProgress && ProgressValue(LoopNr, Index, Count, value)) FOnProgress(value);
}

bool TPHPCodeTokenizer::ProgressValue(int32_t LoopNr, int32_t Index, int32_t Count, int32_t& Value) {
  if (LoopNr != FPrevLoopNr) {
    Value = FPrevLoopNr * 20;
    FPrevLoopNr = LoopNr;
    return true;
  }
  if (Count <= 0) return false;
  Value = static_cast<int32_t>(std::lround((LoopNr - 1) * 20.0 + static_cast<double>(Index) / Count * 20.0));
  if (Value <= FPrevPct) return false;
  FPrevPct = Value;
  return true;
}

// Pass 1: words and heredoc marks.
void TPHPCodeTokenizer::Pass1Words(TToken* Token, TTokenList& TokenList) {
  const int32_t cursor = TokenList.GetIndex();
  if (Token->IsChar("<") && ContentAt(TokenList, cursor + 1) == "<" && ContentAt(TokenList, cursor + 2) == "<") {
    Token->Type = "doc_start";
    TokenList.MergeWord("<<<");
  } else if (OccursIn(Token->Content, kWordStart)) {
    Token->Type = "word";
    TokenList.MergeWord(kWordChars);
  }
}

// Pass 2: comments, strings and heredocs; whichever construct starts first wins.
void TPHPCodeTokenizer::Pass2CommentsAndStrings(TToken* Token, TTokenList& TokenList) {
  const int32_t cursor = TokenList.GetIndex();
  const std::string pair = Token->Content + ContentAt(TokenList, cursor + 1);
  if (Token->Type == "doc_start") {
    Token->Type = "heredoc";
    TokenList.MergeHereDoc();
  } else if (pair == "//" || Token->Content == "#") {
    // An attribute `#[...]` is a comment up to its closing "]" (code may follow it on the
    // line); a "#" not directly followed by "[" comments out the rest of the line.
    Token->Type = "cmt";
    const TToken* next = TokenList._GetToken(cursor + 1);
    const bool attribute = Token->Content == "#" && next && next->Content == "[" && next->LineNr == Token->LineNr &&
                           next->CharNr == Token->CharNr + 1;
    if (!attribute || !TokenList.MergeAttribute()) TokenList.MergeLine();
  } else if (pair == "/*") {
    const TToken* third = TokenList._GetToken(cursor + 2);
    Token->Type = (third && third->IsChar("*")) ? "doc" : "cmt";
    TokenList.MergeDoc();
  } else if (Token->Content == "'") {
    Token->Type = "sqstr";
    TokenList.MergeQuotedString(false);
  } else if (Token->Content == "\"") {
    Token->Type = "dqstr";
    TokenList.MergeQuotedString(true);
  }
}

// Pass 3: operators, tags, variables, numbers and runs of line comments.
void TPHPCodeTokenizer::Pass3Operators(TToken* Token, TTokenList& TokenList) {
  struct TOperatorRule {
    const char* Kind;
    const char* s1;
    const char* s2;
    const char* s3;  // nullptr for two-character rules
  };
  static const TOperatorRule kRules[] = {
      {"lop", "&", "&", nullptr}, {"lop", "|", "|", nullptr},     {"cop", "=", "=", nullptr},
      {"cop", "!", "=", nullptr}, {"cop", ">", "=", nullptr},     {"cop", "<", "=", nullptr},
      {"cop", "<", ">", nullptr}, {"aop", "+", "=", nullptr},     {"aop", "-", "=", nullptr},
      {"aop", "*", "=", nullptr}, {"aop", "/", "=", nullptr},     {"aop", "%", "=", nullptr},
      {"aop", ".", "=", nullptr}, {"inc", "+", "+", nullptr},     {"dec", "-", "-", nullptr},
      {"exp", "*", "*", nullptr}, {"ternary", "?", ":", nullptr}, {"operator", "?", "?", nullptr},
      {"q_arrow", "?", "-", ">"}, {"arrow", "-", ">", nullptr},   {"double", ":", ":", nullptr},
  };
  for (const TOperatorRule& r : kRules) {
    if (Token->Content != r.s1) continue;  // cheap pre-check; MergeChars tests it again
    if (r.s3)
      MergeChars(Token, TokenList, r.Kind, r.s1, r.s2, r.s3);
    else
      MergeChars(Token, TokenList, r.Kind, r.s1, r.s2);
  }

  const int32_t cursor = TokenList.GetIndex();
  if (Token->Content == "<") {
    if (ContentAt(TokenList, cursor + 1) == "?") {
      const TToken* word = TokenList._GetToken(cursor + 2);
      if (word && word->IsWord("php")) {
        Token->Type = "open_tag";
        TokenList.MergeWord("<?php");
      } else {
        Token->Type = "short_open_tag";
        TokenList.MergeWord("<?");
      }
    }
  } else if (Token->Content == "?") {
    if (ContentAt(TokenList, cursor + 1) == ">") {
      Token->Type = "close_tag";
      TokenList.MergeWord("?>");
    }
  } else if (Token->IsChar("$")) {
    Token->Type = "var";
    const TToken* name = TokenList._GetToken(cursor + 1);
    if (name && name->Type == "word") {
      Token->Content += name->Content;
      TokenList.PackItems(cursor + 2);
    }
  } else if (OccursIn(Token->Content, kDigits)) {
    Token->Type = "number";
    TokenList.MergeWord(kNumberChars);
  } else if (Token->Type == "cmt" && !Token->Content.empty()) {
    const char lead = Token->Content[0];
    int32_t p = cursor + 1;
    for (const TToken* t = TokenList._GetToken(p);
         t && t->Type == "cmt" && !t->Content.empty() && t->Content[0] == lead; t = TokenList._GetToken(++p)) {
      Token->Content += t->Content;
    }
    TokenList.PackItems(p);
  }
}

// Pass 4: keywords.
void TPHPCodeTokenizer::Pass4KeyWords(TToken* Token, TTokenList& TokenList) {
  if (Token->Type == "word" && IsKeyWord(TokenList, Token)) Token->Type = "keyword";
}

// Pass 5: a "-" directly or after single spaces before a number becomes part of the number.
void TPHPCodeTokenizer::Pass5NegativeNumbers(TToken* Token, TTokenList& TokenList) {
  if (Token->Content != "-") return;
  int32_t p = TokenList.GetIndex() + 1;
  const TToken* t = TokenList._GetToken(p);
  while (t && t->Content == " ") t = TokenList._GetToken(++p);
  if (t && t->Type == "number") {
    Token->Type = "number";
    Token->Content = "-" + t->Content;
    TokenList.PackItems(p + 1);
  }
}

}  // namespace vintrel
