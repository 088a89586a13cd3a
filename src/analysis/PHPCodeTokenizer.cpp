/*
 * Tokenizes PHP text into a TTokenList. Execute and ExecuteWithoutWhitespace hand the work to a
 * TPHPCompactTokenizer, which is created on first use and kept, and pass this object in so that
 * its keyword list and its progress events are used. ExecuteReference does the same job directly
 * on the list: it makes one "char" token per character, then runs five merge passes in order. In
 * each pass a rule changes only the token at the cursor and folds the tokens that follow into it.
 * Both paths share the progress bookkeeping, which is reset at the start of every run.
 */
#include "analysis/PHPCodeTokenizer.h"
#include "util/tavik_functions.h"

#include <cmath>

#include "analysis/PHPCompactTokenizer.h"

namespace vintrel {

namespace {

// The keyword table; the constructor builds both the ordered list and the look-up set from it.
// IsKeyWord lower-cases a word before the look-up, so `CLASS` and `Class` also match.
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

/// True when the lower-cased content is a non-empty contiguous part of `set`.
bool OccursIn(std::string_view content, std::string_view set) {
  // The content must appear as one contiguous piece of the set, after lower-casing. For example,
  // "A" and "abc" are found in kWordStart, but "ac" is not.
  return !content.empty() && set.find(tavik_lower(content)) != std::string_view::npos;
}

/// True when the line holds a character other than whitespace and control characters.
bool HasText(std::string_view line) {
  // Bytes up to 32 (spaces, tabs, control characters) count as blank.
  for (char c : line)
    if (static_cast<unsigned char>(c) > 32) return true;
  return false;
}

/// Content of the token at `pos` or an empty text when there is none.
std::string_view ContentAt(const TTokenList& list, int32_t pos) {
  // Out-of-range positions give an empty text, so comparisons such as == "<" simply fail at the
  // end of the list.
  const TToken* t = list.TokenAt(pos);
  return t ? t->Content.view() : std::string_view();
}

/// Keeps the list in batch mode for the length of one pass.
class TUpdateScope {
 public:
  // The destructor calls EndUpdate, so batch mode also ends when a pass throws.
  explicit TUpdateScope(TTokenList& list) : FList(list) { FList.BeginUpdate(); }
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

void TPHPCodeTokenizer::AddCharTokens(std::string_view code, TTokenList& tokenList, int32_t& lineCount) {
  // Every line break adds a line, even for a blank line, so line numbers keep matching the source.
  // Only lines that hold text get tokens, one per character, with a CharNr counted from 1.
  lineCount = 0;
  size_t start = 0;
  const size_t n = code.size();
  auto addLine = [&](size_t from, size_t to) {
    ++lineCount;
    std::string_view line = code.substr(from, to - from);
    if (!HasText(line)) return;
    for (size_t i = 0; i < line.size(); ++i)
      tokenList.Add(lineCount, std::string(1, line[i]), "char", static_cast<uint32_t>(i + 1));
  };
  size_t i = 0;
  while (i < n) {
    const char c = code[i];
    if (c == '\r' || c == '\n') {
      addLine(start, i);
      i += (c == '\r' && i + 1 < n && code[i + 1] == '\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < n) addLine(start, n);  // a break at the very end starts no further line
}

int32_t TPHPCodeTokenizer::Execute(std::string_view code, TTokenList& tokenList) {
  return ExecuteCompact(code, tokenList);
}

int32_t TPHPCodeTokenizer::ExecuteCompact(std::string_view code, TTokenList& tokenList) {
  // The engine is created lazily and kept, so its buffers serve later runs.
  if (!FEngine) FEngine = std::make_unique<TPHPCompactTokenizer>();
  return FEngine->Execute(code, tokenList, this);
}

int32_t TPHPCodeTokenizer::ExecuteWithoutWhitespace(std::string_view code, TTokenList& tokenList,
                                                    TPHPTokenListValidator::TState* check, TPHPCodeParserIndex* index) {
  if (!FEngine) FEngine = std::make_unique<TPHPCompactTokenizer>();
  // The check state and the index are lent to the engine for this one run only. Resetting them
  // afterwards keeps a later Execute from filling them.
  FEngine->TokenCheck = check;
  FEngine->FIndex = index;
  const int32_t lines = FEngine->Execute(code, tokenList, this, true);
  FEngine->TokenCheck = nullptr;
  FEngine->FIndex = nullptr;
  return lines;
}

int32_t TPHPCodeTokenizer::ExecuteReference(std::string_view code, TTokenList& tokenList) {
  tokenList.Clear();
  int32_t lineCount = 0;
  AddCharTokens(code, tokenList, lineCount);

  // The maximum of the progress range is 100, not the number of tokens.
  if (FOnStart) FOnStart(100);
  FPrevPct = 0;
  FPrevLoopNr = 0;

  using TPassFn = void (TPHPCodeTokenizer::*)(TToken*, TTokenList&);
  // The order matters. Pass 2 uses the "doc_start" marks of pass 1, pass 3 the words of pass 1 for
  // "$" and "<?php", pass 4 the "word" tokens, and pass 5 the "number" tokens of pass 3.
  const TPassFn passes[] = {
      &TPHPCodeTokenizer::Pass1Words,           &TPHPCodeTokenizer::Pass2CommentsAndStrings,
      &TPHPCodeTokenizer::Pass3Operators,       &TPHPCodeTokenizer::Pass4KeyWords,
      &TPHPCodeTokenizer::Pass5NegativeNumbers,
  };
  int32_t loopNr = 0;
  for (TPassFn pass : passes) {
    ++loopNr;
    // Each pass has its own batch scope, which is ended before the next pass starts.
    TUpdateScope scope(tokenList);
    for (TToken* t = tokenList.First(); t; t = tokenList.Next()) {
      (this->*pass)(t, tokenList);
      TriggerOnProgress(loopNr, tokenList);
    }
  }

  if (FOnProgress) FOnProgress(100);
  return lineCount;
}

void TPHPCodeTokenizer::MergeChars(TToken* token, TTokenList& tokenList, const std::string& typeName,
                                   std::string_view s1, std::string_view s2) {
  if (token && token->Content == s1 && tokenList.HasNext(s2)) {
    token->Type = typeName;
    tokenList.MergeWord(std::string(s1) + std::string(s2));
  }
}

void TPHPCodeTokenizer::MergeChars(TToken* token, TTokenList& tokenList, const std::string& typeName,
                                   std::string_view s1, std::string_view s2, std::string_view s3) {
  if (token && token->Content == s1 && tokenList.HasNext(s2)) {
    // The third token is taken by position, two places after the cursor.
    const TToken* third = tokenList.TokenAt(tokenList.GetIndex() + 2);
    if (third && third->Content == s3) {
      token->Type = typeName;
      tokenList.MergeWord(std::string(s1) + std::string(s2) + std::string(s3));
    }
  }
}

bool TPHPCodeTokenizer::IsKeyWord(const TTokenList& tokenList, const TToken* token) const {
  if (!token || FKeyWordSet.count(tavik_lower(token->Content)) == 0) return false;
  const TToken* prev = tokenList.GetPrev(token);
  // For example, in `$obj->class` the word "class" follows an "arrow", so it stays a "word".
  return !prev || (prev->Type != "arrow" && prev->Type != "q_arrow");
}

void TPHPCodeTokenizer::TriggerOnProgress(int32_t loopNr, TTokenList& tokenList) {
  if (!FOnProgress) return;
  // The handler may look at the list: give it renumbered tokens. This happens at most about a
  // hundred times per run, so it keeps the run linear.
  int32_t value = 0;
  // Compact runs only when a value is actually reported.
  if (!ProgressValue(loopNr, tokenList.GetIndex(), tokenList.Count(), value)) return;
  tokenList.Compact();
  FOnProgress(value);
}

void TPHPCodeTokenizer::ReportProgress(int32_t loopNr, int32_t index, int32_t count) {
  int32_t value = 0;
  if (FOnProgress && ProgressValue(loopNr, index, count, value)) FOnProgress(value);
}

bool TPHPCodeTokenizer::ProgressValue(int32_t loopNr, int32_t index, int32_t count, int32_t& value) {
  if (loopNr != FPrevLoopNr) {
    // When a pass starts, the value is the end of the previous pass: each pass covers 20 points,
    // so entering pass 3 reports 40.
    value = FPrevLoopNr * 20;
    FPrevLoopNr = loopNr;
    return true;
  }
  if (count <= 0) return false;
  // Within a pass, the position is scaled into that pass's 20 points. For example, pass 3 at index
  // 50 of 200 gives lround(40 + 0.25*20) = 45. A value is reported only when it is above the last
  // reported one.
  value = static_cast<int32_t>(std::lround((loopNr - 1) * 20.0 + static_cast<double>(index) / count * 20.0));
  if (value <= FPrevPct) return false;
  FPrevPct = value;
  return true;
}

// Pass 1: words and heredoc marks.
void TPHPCodeTokenizer::Pass1Words(TToken* token, TTokenList& tokenList) {
  const int32_t cursor = tokenList.GetIndex();
  // "<<<" is tested before words so that the heredoc mark is not taken as three separate "<"
  // characters.
  if (token->IsChar("<") && ContentAt(tokenList, cursor + 1) == "<" && ContentAt(tokenList, cursor + 2) == "<") {
    token->Type = "doc_start";
    tokenList.MergeWord("<<<");
  } else if (OccursIn(token->Content, kWordStart) ||
             (token->Content.size() == 1 && static_cast<unsigned char>(token->Content[0]) >= 0x80)) {
    // PHP takes the bytes 0x80 to 0xff for letters of names (`class Café`).
    token->Type = "word";
    // The second argument of MergeWord is true here, unlike the number merge of pass 3.
    tokenList.MergeWord(kWordChars, true);
  }
}

// Pass 2: comments, strings and heredocs; whichever construct starts first wins.
void TPHPCodeTokenizer::Pass2CommentsAndStrings(TToken* token, TTokenList& tokenList) {
  const int32_t cursor = tokenList.GetIndex();
  // The token's content is joined with the next token's content. For example, "/" followed by "/"
  // makes "//".
  const std::string pair = token->Content + ContentAt(tokenList, cursor + 1);
  if (token->Type == "doc_start") {
    token->Type = "heredoc";
    tokenList.MergeHereDoc();
  } else if (pair == "//" || token->Content == "#") {
    // An attribute `#[...]` is a comment up to its closing "]" (code may follow it on the
    // line); a "#" not directly followed by "[" comments out the rest of the line.
    token->Type = "cmt";
    const TToken* next = tokenList.TokenAt(cursor + 1);
    // It is an attribute only when "[" sits directly after "#" on the same line. If MergeAttribute
    // finds no closing "]", the "#" comments out the rest of the line instead.
    const bool attribute = token->Content == "#" && next && next->Content == "[" && next->LineNr == token->LineNr &&
                           next->CharNr == token->CharNr + 1;
    if (!attribute || !tokenList.MergeAttribute()) tokenList.MergeLine();
  } else if (pair == "/*") {
    const TToken* third = tokenList.TokenAt(cursor + 2);
    token->Type = (third && third->IsChar("*")) ? "doc" : "cmt";
    tokenList.MergeDoc();
  } else if (token->Content == "'") {
    token->Type = "sqstr";
    tokenList.MergeQuotedString(false);
  } else if (token->Content == "\"") {
    token->Type = "dqstr";
    tokenList.MergeQuotedString(true);
  }
}

// Pass 3: operators, tags, variables, numbers and runs of line comments.
void TPHPCodeTokenizer::Pass3Operators(TToken* token, TTokenList& tokenList) {
  struct TOperatorRule {
    const char* Kind;
    const char* s1;
    const char* s2;
    const char* s3;  // nullptr for two-character rules
  };
  // The rules are tried in table order on the token at the cursor. The three-character "?->" comes
  // before "->" and the other "?" rules.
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
    // Skips the rules whose first character does not fit before calling MergeChars.
    if (token->Content != r.s1) continue;  // cheap pre-check; MergeChars tests it again
    if (r.s3)
      MergeChars(token, tokenList, r.Kind, r.s1, r.s2, r.s3);
    else
      MergeChars(token, tokenList, r.Kind, r.s1, r.s2);
  }

  const int32_t cursor = tokenList.GetIndex();
  if (token->Content == "<") {
    if (ContentAt(tokenList, cursor + 1) == "?") {
      const TToken* word = tokenList.TokenAt(cursor + 2);
      // "<?" followed by the word "php" is a full open tag. Any other "<?" is a short open tag,
      // even when "<?=" follows.
      if (word && word->IsWord("php")) {
        token->Type = "open_tag";
        tokenList.MergeWord("<?php");
      } else {
        token->Type = "short_open_tag";
        tokenList.MergeWord("<?");
      }
    }
  } else if (token->Content == "?") {
    if (ContentAt(tokenList, cursor + 1) == ">") {
      token->Type = "close_tag";
      tokenList.MergeWord("?>");
    }
  } else if (token->IsChar("$")) {
    // A "$" always becomes "var". It takes in a following "word", for example "$a", but a "$" with
    // no word after it, as the first "$" of "$$a", stays the one-character variable "$".
    token->Type = "var";
    const TToken* name = tokenList.TokenAt(cursor + 1);
    if (name && name->Type == "word") {
      token->Content += name->Content;
      // Drops the name token that was just copied into the head.
      tokenList.PackItems(cursor + 2);
    }
  } else if (OccursIn(token->Content, kDigits)) {
    token->Type = "number";
    tokenList.MergeWord(kNumberChars);
  } else if (token->Type == "cmt" && !token->Content.empty()) {
    const char lead = token->Content[0];
    // Following "cmt" tokens with the same first character are appended with no separator. For
    // example, "//" comments on consecutive lines become one token when nothing but the line break
    // lies between them.
    int32_t p = cursor + 1;
    for (const TToken* t = tokenList.TokenAt(p); t && t->Type == "cmt" && !t->Content.empty() && t->Content[0] == lead;
         t = tokenList.TokenAt(++p)) {
      token->Content += t->Content;
    }
    // Removes the comment tokens that were taken in.
    tokenList.PackItems(p);
  }
}

// Pass 4: keywords.
void TPHPCodeTokenizer::Pass4KeyWords(TToken* token, TTokenList& tokenList) {
  if (token->Type == "word" && IsKeyWord(tokenList, token)) token->Type = "keyword";
}

// Pass 5: a "-" directly or after single spaces before a number becomes part of the number.
void TPHPCodeTokenizer::Pass5NegativeNumbers(TToken* token, TTokenList& tokenList) {
  // Only "-" tokens are considered. Passes 3 and 4 have already turned "--", "-=" and "->" into
  // other tokens, so those never reach this point.
  if (token->Content != "-") return;
  int32_t p = tokenList.GetIndex() + 1;
  const TToken* t = tokenList.TokenAt(p);
  while (t && t->Content == " ") t = tokenList.TokenAt(++p);
  // A "-" followed by plain spaces and then a number becomes one "number" token, for example "- 5"
  // becomes "-5" with the spaces dropped. A tab or any other token in between stops the merge.
  if (t && t->Type == "number") {
    token->Type = "number";
    token->Content = "-" + t->Content;
    tokenList.PackItems(p + 1);
  }
}

}  // namespace vintrel
