// Functions: header (modifiers, name, parameters, return type), the body walk with its
// metrics, and the routines that record calls, object creation, conditions, loops, returns,
// ternaries, error handling, strings and variables.
#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "analysis/PHPCodeParser.h"
#include "analysis/PHPTypeReference.h"
#include "analysis/PHPCodeParserIndex.h"

namespace vintrel {

namespace {

constexpr int32_t None = TPHPCodeParserIndex::None;

template <class T>
std::unique_ptr<T> MakeAt(const TToken* t, std::string name = {}) {
  return std::make_unique<T>(std::move(name), t->CharNr, static_cast<uint32_t>(t->LineNr));
}

template <class T>
void SetPosition(T& object, const TToken* t) {
  object.LineNr = static_cast<uint32_t>(t->LineNr);
  object.CharNr = t->CharNr;
}

template <class T>
void SetLastPosition(T& object, const TToken* t) {
  object.LastLineNr = static_cast<uint32_t>(t->LineNr);
  object.LastCharNr = t->CharNr;
}

std::string LowerCase(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

/// The words that start something in a function body.
enum EBodyWord : uint8_t {
  bwOther,
  bwNew,
  bwFunction,
  bwArrowFunction,
  bwErrorHandling,
  bwReturn,
  bwElse,
  bwElseIf,
  bwIf,
  bwForeach,
  bwWhile,
  bwFor,
  bwSwitch,
  bwPrintEcho
};

/// The body word of a text, compared without case; bwErrorHandling for try, catch, finally,
/// throw and trigger_error, bwPrintEcho for print and echo.
EBodyWord BodyWordOf(std::string_view w) {
  switch (w.size()) {
    case 2:
      return EqualsLower(w, "if") ? bwIf : EqualsLower(w, "fn") ? bwArrowFunction : bwOther;
    case 3:
      if (EqualsLower(w, "new")) return bwNew;
      if (EqualsLower(w, "try")) return bwErrorHandling;
      if (EqualsLower(w, "for")) return bwFor;
      return bwOther;
    case 4:
      return EqualsLower(w, "else") ? bwElse : EqualsLower(w, "echo") ? bwPrintEcho : bwOther;
    case 5:
      if (EqualsLower(w, "catch") || EqualsLower(w, "throw")) return bwErrorHandling;
      if (EqualsLower(w, "while")) return bwWhile;
      if (EqualsLower(w, "print")) return bwPrintEcho;
      return bwOther;
    case 6:
      if (EqualsLower(w, "return")) return bwReturn;
      if (EqualsLower(w, "switch")) return bwSwitch;
      if (EqualsLower(w, "elseif")) return bwElseIf;
      return bwOther;
    case 7:
      if (EqualsLower(w, "finally")) return bwErrorHandling;
      if (EqualsLower(w, "foreach")) return bwForeach;
      return bwOther;
    case 8:
      return EqualsLower(w, "function") ? bwFunction : bwOther;
    case 13:
      return EqualsLower(w, "trigger_error") ? bwErrorHandling : bwOther;
    default:
      return bwOther;
  }
}

bool IsArrow(const TToken* t) { return t && (t->IsType(tkArrow) || t->IsType(tkQArrow)); }

/// Restores the nesting counter when a function's parse ends, also by an exception.
class TDepthGuard {
 public:
  explicit TDepthGuard(int& depth) : FDepth(depth) { ++FDepth; }
  ~TDepthGuard() { --FDepth; }
  TDepthGuard(const TDepthGuard&) = delete;
  TDepthGuard& operator=(const TDepthGuard&) = delete;

 private:
  int& FDepth;
};

}  // namespace

const TToken* PrevSolid(const TTokenList& list, const TToken* t) {
  for (t = list.GetPrev(t); t && t->IsWhitespace(); t = list.GetPrev(t)) {
  }
  return t;
}

const TToken* NextSolid(const TTokenList& list, const TToken* t) {
  for (t = list.GetNext(t); t && t->IsWhitespace(); t = list.GetNext(t)) {
  }
  return t;
}

namespace {

/// `a` stands right before `b` on its line, with no space between (the parts of `Lib\Foo`).
bool Adjacent(const TToken* a, const TToken* b) {
  return a->LineNr == b->LineNr && a->CharNr + a->Content.size() == b->CharNr;
}

bool IsModifierWord(const TToken* t) {
  return t->IsWord({"public", "protected", "private", "readonly", "var", "static", "final", "abstract"});
}

/// A token that may continue a written type after ":" (a result type).
bool IsTypeToken(const TToken* t, int32_t depth) {
  return t->IsWord() || IsCharToken(t, '\\') || IsCharToken(t, '?') || IsCharToken(t, '|') || IsCharToken(t, '&') ||
         IsCharToken(t, '(') || (IsCharToken(t, ')') && depth > 0);
}

/// The tokens of a name written from `first` on (`Foo`, `\Lib\Foo`, `Lib\Foo`): its last
/// token, or none when `first` starts no name.
const TToken* NameEndAt(const TTokenList& list, const TToken* first) {
  if (!first || !(first->IsWord() || IsCharToken(first, '\\'))) return nullptr;
  const TToken* last = first;
  for (const TToken* n = NextSolid(list, last); n && Adjacent(last, n); n = NextSolid(list, last)) {
    const bool separator = IsCharToken(n, '\\');
    if (separator == IsCharToken(last, '\\') || !(separator || n->IsWord())) break;
    last = n;
  }
  return last;
}

/// The first token of the name that ends with `last` (walking back over adjacent "\" and words).
const TToken* NameStartAt(const TTokenList& list, const TToken* last) {
  const TToken* first = last;
  for (const TToken* p = PrevSolid(list, first); p && Adjacent(p, first); p = PrevSolid(list, first)) {
    const bool separator = IsCharToken(p, '\\');
    if (separator == IsCharToken(first, '\\') || !(separator || p->IsWord())) break;
    first = p;
  }
  return first;
}

/// The text of the name from `first` to `last`, its tokens joined.
std::string NameText(const TTokenList& list, const TToken* first, const TToken* last) {
  std::string text;
  for (const TToken* t = first; t; t = NextSolid(list, t)) {
    text += t->Content;
    if (t == last) break;
  }
  return text;
}

}  // namespace

const TToken* WrittenTypeBefore(const TTokenList& list, const TToken* var, std::string& type) {
  type.clear();
  const TToken* t = PrevSolid(list, var);
  while (t && (IsCharToken(t, '&') || IsCharToken(t, '.'))) t = PrevSolid(list, t);
  // Walking back: a name (or a parenthesised group) is complete where a "|", "&", "(" or "?"
  // may stand before it; the type is what was taken up to the last complete point.
  std::vector<const TToken*> parts;
  std::size_t complete = 0;
  const TToken* before = t;
  bool expectName = true;
  int32_t depth = 0;
  const TToken* cur = t;
  while (cur) {
    if (expectName) {
      if (IsCharToken(cur, ')')) {
        ++depth;
        parts.push_back(cur);
        cur = PrevSolid(list, cur);
        continue;
      }
      if (!cur->IsWord() || IsModifierWord(cur)) break;
      const TToken* start = NameStartAt(list, cur);
      for (const TToken* p = cur;; p = PrevSolid(list, p)) {
        parts.push_back(p);
        if (p == start) break;
      }
      cur = PrevSolid(list, start);
      expectName = false;
    } else if (IsCharToken(cur, '|') || IsCharToken(cur, '&')) {
      parts.push_back(cur);
      cur = PrevSolid(list, cur);
      expectName = true;
      continue;
    } else if (IsCharToken(cur, '(') && depth > 0) {
      --depth;
      parts.push_back(cur);
      cur = PrevSolid(list, cur);
    } else if (IsCharToken(cur, '?') && depth == 0) {
      parts.push_back(cur);
      cur = PrevSolid(list, cur);
      complete = parts.size();
      before = cur;
      break;
    } else {
      break;
    }
    if (!expectName && depth == 0) {
      complete = parts.size();
      before = cur;
    }
  }
  parts.resize(complete);
  for (auto part = parts.rbegin(); part != parts.rend(); ++part) type += (*part)->Content;
  return before;
}

void TPHPCodeParser::ParseFunction(TCSSpace& space, TCSFunction& csFunction, bool isMethod, bool isInterfaceMethod,
                                   TTokenList& list, bool isArrowFunction) {
  TToken* keyword = list.Current();
  TDepthGuard nesting(FFunctionDepth);
  if (FFunctionDepth > MaxFunctionNesting) RaiseError(MsgFunctionsNestedTooDeeply, keyword);

  // 1. Modifiers.
  const auto meta = ParseMetaData(list, keyword);
  csFunction.Access = meta->Access;
  csFunction.HasAccessModifier = meta->HasAccessModifier;
  csFunction.IsStatic = meta->IsStatic;
  csFunction.IsFinal = meta->IsFinal;
  csFunction.DocComment = std::move(meta->DocComment);
  csFunction.IsAbstract = meta->IsAbstract;
  TToken* start = meta->StartToken;

  // 2. Name.
  TToken* t = NeedNext(list);
  if (t->IsWord()) {
    csFunction.Name = t->Content;
  } else if (IsCharToken(t, '&')) {
    csFunction.Name = "&" + NeedNext(list)->Content;
  } else if (IsCharToken(t, '(')) {
    csFunction.IsAnonymous = true;
    if (isMethod) RaiseError("Method has no name", t);
  } else {
    RaiseError("Name or ( expected", t);
  }

  // 3. Parameters, up to the ")" that closes the list. Parentheses inside (a default such as
  // `new Foo()`) are counted, so that their ")" does not end the list early.
  bool listOpened = csFunction.IsAnonymous;
  int32_t depth = 0;
  for (t = NeedNext(list);; t = NeedNext(list)) {
    if (IsCharToken(t, '(')) {
      if (listOpened) ++depth;
      listOpened = true;
      continue;
    }
    if (IsCharToken(t, ')')) {
      if (depth == 0) break;
      --depth;
      continue;
    }
    listOpened = true;
    if (!t->IsType(tkVar)) continue;
    TCSArgument* argument = csFunction.ArgumentList.Add(MakeAt<TCSArgument>(t, t->Content));
    // The whole written type (`?Foo`, `\Lib\Foo`, `A|B`, `(A&B)|null`), then the promotion
    // modifiers before it (`private(set)` of an asymmetric visibility included). Two words in a
    // row that are no modifiers are no type.
    for (const TToken* b = WrittenTypeBefore(list, t, argument->VarType); b; b = PrevSolid(list, b)) {
      if (b->IsWord({"public", "protected", "private"})) {
        argument->IsPromotedProperty = true;
        argument->PropertyAccess = b->Content;
      } else if (b->IsWord("readonly")) {
        argument->IsPromotedProperty = true;
        argument->IsReadOnlyProperty = true;
      } else if (IsCharToken(b, ')')) {
        const TToken* set = PrevSolid(list, b);
        const TToken* open = set && set->IsWord("set") ? PrevSolid(list, set) : nullptr;
        if (!IsCharToken(open, '(')) break;
        b = open;
      } else if (b->IsWord() && !argument->VarType.empty()) {
        RaiseError("Wrong argument type", b);
      } else {
        break;
      }
    }
    if (IsCharToken(list.GetNext(t), '=')) ParseArgumentDefault(space, csFunction.Scope, *argument, list);
  }

  // 4. Return type, after a closure's `use (...)`: the whole written type; the cursor ends on
  // its last token.
  t = NeedNext(list);
  if (csFunction.IsAnonymous && t->IsWord("use") && IsCharToken(NextSolid(list, t), '(')) {
    for (int32_t uses = 0;;) {
      t = NeedNext(list);
      if (IsCharToken(t, '(')) ++uses;
      if (IsCharToken(t, ')') && --uses == 0) break;
    }
    t = NeedNext(list);
  }
  if (IsCharToken(t, ':')) {
    int32_t typeDepth = 0;
    for (const TToken* n = NextSolid(list, t); n && IsTypeToken(n, typeDepth); n = NextSolid(list, t)) {
      if (IsCharToken(n, '(')) ++typeDepth;
      if (IsCharToken(n, ')')) --typeDepth;
      t = NeedNext(list);
      csFunction.ResultType += t->Content;
    }
  }

  // 5. No body (an arrow function's expression belongs to the function around it).
  if (isInterfaceMethod || csFunction.IsAbstract || isArrowFunction) {
    csFunction.TokenCount = GetTokenCount(list, start, t);
    csFunction.LineCount = t->LineNr - start->LineNr + 1;
    return;
  }

  // 6. The body.
  while (!IsCharToken(t, '{')) t = NeedNext(list);
  ParseBody(space, csFunction, list, start);
}

// Default value of a parameter; the cursor is on its variable, "=" follows.
void TPHPCodeParser::ParseArgumentDefault(TCSSpace& space, TCSScope& scope, TCSArgument& argument, TTokenList& list) {
  NeedNext(list);  // "="
  TToken* value = NeedNext(list);
  // An object created in the default (`Foo $x = new Foo()`) is one of the function's.
  auto addCreations = [&](int32_t from, int32_t to) {
    for (int32_t i = from; i <= to; ++i) {
      TToken* t = list.TokenAt(i);
      if (t && t->IsKeyWord("new")) ParseObjectCreate(space, scope, t, list);
    }
  };
  // A comment before the value (`$x = /* none */ null`) is no part of it.
  while (value->IsType(tkCmt) || value->IsType(tkDoc)) value = NeedNext(list);
  // Appends up to the bracket that closes the default's first one (nested pairs included).
  auto appendUpTo = [&](char open, char close) {
    int32_t depth = 1;
    for (TToken* t = NeedNext(list);; t = NeedNext(list)) {
      if (IsCharToken(t, '{') || IsCharToken(t, '}') || IsCharToken(t, ';'))
        RaiseError("Unexpected token in function arguments: " + t->Content, t);
      argument.Default += t->GetContent();
      if (IsCharToken(t, open)) ++depth;
      if (IsCharToken(t, close) && --depth == 0) return;
    }
  };
  if (value->IsKeyWord("array")) {
    TToken* open = NeedNext(list);
    if (!IsCharToken(open, '(')) RaiseError("Unexpected token in function argument type: array", open);
    argument.Default = "array(";
    appendUpTo('(', ')');
    addCreations(value->Index, list.Current()->Index);
  } else if (IsCharToken(value, '[')) {
    argument.Default.clear();  // (not `= "["`: GCC 12 warns falsely on that assignment here)
    argument.Default.push_back('[');
    appendUpTo('[', ']');
    addCreations(value->Index, list.Current()->Index);
  } else {
    if (!(value->IsWord() || value->IsString() || value->IsNumber() || IsCharToken(value, '-') ||
          IsCharToken(value, '\\')))
      RaiseError("Unexpected token in function arguments", value);
    const TPHPCodeParserIndex& index = Index(list);
    int32_t stop = index.NextArgumentStop(value->Index + 1);
    // Parentheses inside the value (`new Logger()`, a constant expression) hold their own ")"
    // and ",": the value ends at the first one outside them.
    if (stop != None && index.PrevOpenParen(stop) > value->Index) {
      int32_t depth = 0;
      for (stop = value->Index + 1; stop < index.Count(); ++stop) {
        const TToken* v = index.At(stop);
        if (IsCharToken(v, '('))
          ++depth;
        else if (IsCharToken(v, ')') && depth-- == 0)
          break;
        else if (IsCharToken(v, ',') && depth == 0)
          break;
      }
      if (stop >= index.Count()) stop = None;
    }
    const int32_t last = stop == None ? index.Count() - 1 : stop - 1;
    argument.Default = value->GetContent() + index.Join(value->Index + 1, last, MaxJoinedTextLength);
    addCreations(value->Index, last);
    const std::size_t colons = argument.Default.rfind("::");
    if (colons != std::string::npos) argument.DefaultType = argument.Default.substr(0, colons);
  }
}

// The body from its "{" (the cursor) to the closing "}".
void TPHPCodeParser::ParseBody(TCSSpace& space, TCSFunction& csFunction, TTokenList& list, TToken* startToken) {
  TToken* open = list.Current();
  TCSScope& scope = csFunction.Scope;
  int32_t openBrackets = 1;
  int32_t blockBracketTokenCount = 0;
  TCSFunctionCall* shellCommand = nullptr;  // the `...` command open at the current token
  scope.TokenSurface = 0;
  TToken* close = nullptr;
  const TPHPCodeParserIndex& index = Index(list);
  for (TToken* t = GetNext(list); t; t = GetNext(list)) {
    const char c = index.CharAt(t->Index);  // the character of a one-character token, else 0
    scope.TokenSurface += openBrackets;
    if (c == '{') {
      scope.OpenBrackets += 1;
      openBrackets += 1;
      blockBracketTokenCount = 0;
    }
    if (openBrackets - 1 > scope.MaxOpenBrackets) scope.MaxOpenBrackets = openBrackets - 1;
    if (c == '}') {
      scope.TokenSurface -= 1;
      openBrackets -= 1;
      if (openBrackets + 1 == 2) {
        scope.MaxBlockBracketTokenCount = std::max(scope.MaxBlockBracketTokenCount, blockBracketTokenCount);
        scope.BracketBlockCount += 1;
      }
    }
    blockBracketTokenCount += 1;
    if (openBrackets == 0) {
      csFunction.TokenCount = GetTokenCount(list, startToken, t);
      csFunction.LineCount = t->LineNr - startToken->LineNr + 1;
      close = t;
      break;
    }

    // Only words, keywords, characters and comments start something here: a character only
    // the ternary "?", a comment itself, a word or keyword by its text.
    const ETokenKind kind = t->Type.Kind();
    if (kind == tkChar || kind == tkCop) {
      if (c == '?') ParseTernaryOperator(scope, list, t);
      if (c == '`') {
        // A shell command in backticks runs as shell_exec() does: a call of its own.
        if (!shellCommand) {
          shellCommand = scope.FunctionCallList.Add(MakeAt<TCSFunctionCall>(t, "`"));
          SetLastPosition(*shellCommand, t);
        } else {
          SetLastPosition(*shellCommand, t);
          shellCommand = nullptr;
        }
      }
      continue;
    }
    if (kind == tkCmt) {
      scope.CommentList.Add(MakeAt<TCSComment>(t))->Value = t->Content;
      continue;
    }
    if (kind != tkWord && kind != tkKeyword) continue;
    const TToken* prev = list.GetPrev(t);
    // A member name after "->", "?->" or "::" is a name whatever its word (`$expr->if`,
    // `Foo::new()`, `$x->list()`): a call when "(" follows, nothing else. The "::" must stand
    // right before the name: a string ':' followed by ":" (`case ':':`) is a "double" token too.
    if (prev && prev->LineNr == t->LineNr &&
        (IsArrow(prev) || (prev->IsType(tkDouble) && prev->CharNr + 2 == t->CharNr))) {
      if (IsCharToken(list.GetNext(t), '(')) ParseFunctionCall(scope, list, t);
      continue;
    }
    const bool keyword = kind == tkKeyword;
    // A class named by a static member (`Foo::bar()`, `\Lib\Foo::BAR`, `Foo::$x`) or after
    // `instanceof`. `Foo::class` is no use of the class: PHP turns it into the name without
    // loading the class.
    if (kind == tkWord) {
      const TToken* after = NextSolid(list, t);
      if (after && after->IsType(tkDouble) && Adjacent(t, after)) {
        const TToken* member = NextSolid(list, after);
        if (!(member && member->IsWord("class"))) AddClassReference(space, scope, NameStartAt(list, t), t, "S");
      }
    } else if (t->IsKeyWord("instanceof")) {
      const TToken* first = NextSolid(list, t);
      if (const TToken* last = NameEndAt(list, first)) AddClassReference(space, scope, first, last, "N");
    }
    switch (BodyWordOf(t->Content)) {
      case bwNew:
        if (!keyword) break;
        ParseObjectCreate(space, scope, t, list);
        continue;
      case bwFunction: {
        if (!keyword) break;
        TCSFunction* closure = space.FunctionList.Add(MakeAt<TCSFunction>(t));
        closure->OwnerType = FOwnerType;
        closure->OwnerName = FOwnerName;
        ParseFunction(space, *closure, false, false, list);
        continue;
      }
      case bwArrowFunction: {
        // An arrow function (`fn (Foo $x): Bar => ...`) is an anonymous function with its
        // parameters and result type; the expression after "=>" stays with this body.
        if (!keyword || !IsCharToken(NextSolid(list, t), '(')) break;
        TCSFunction* arrow = space.FunctionList.Add(MakeAt<TCSFunction>(t));
        arrow->OwnerType = FOwnerType;
        arrow->OwnerName = FOwnerName;
        ParseFunction(space, *arrow, false, false, list, true);
        continue;
      }
      case bwErrorHandling:
        ParseErrorHandling(space, scope, list);
        continue;
      case bwReturn:
        ParseReturnStatement(space, csFunction, list);
        continue;
      case bwElse: {
        scope.IfCount += 1;
        // An else branch of its own (not `else if`) is a row without a condition, so that its
        // brackets are checked as an if's are.
        const TToken* next = NextSolid(list, t);
        if (next && !next->IsKeyWord("if")) {
          TCSIfCondition* branch = scope.IfConditionList.Add(MakeAt<TCSIfCondition>(t));
          branch->Count = 0;
          branch->HasBrackets = IsCharToken(next, '{') || IsCharToken(next, ':');
          branch->LastLineNr = t->LineNr;
          branch->LastCharNr = t->CharNr + static_cast<uint32_t>(t->Content.size()) - 1;
        }
        continue;
      }
      case bwElseIf:
        if (!keyword) break;
        scope.IfCount += 1;
        ParseIfConditions(scope, list);
        continue;
      case bwIf:
        if (!(prev && prev->IsKeyWord("else"))) scope.IfCount += 1;
        ParseIfConditions(scope, list);
        continue;
      case bwForeach:
      case bwWhile:
      case bwFor: {
        if (!keyword) break;
        const EBodyWord word = BodyWordOf(t->Content);
        if (word == bwForeach) scope.ForeachCount += 1;
        if (word == bwWhile) scope.WhileCount += 1;
        if (word == bwFor) scope.ForCount += 1;
        ParseLoop(scope, list);
        continue;
      }
      case bwSwitch:
        if (!keyword) break;
        scope.SwitchCount += 1;
        continue;
      case bwPrintEcho:
        if (!keyword) break;
        scope.FunctionCallList.Add(MakeAt<TCSFunctionCall>(t, LowerCase(t->Content)));
        continue;
      case bwOther:
        break;
    }
    // `new Foo()` and `new \Lib\Foo()` create an object; they call no function.
    const TToken* beforeName = kind == tkWord ? PrevSolid(list, NameStartAt(list, t)) : nullptr;
    if (kind == tkWord && IsCharToken(list.GetNext(t), '(') && !(beforeName && beforeName->IsKeyWord("new"))) {
      ParseFunctionCall(scope, list, t);
    }
  }
  if (!close) RaiseError("Error parsing function " + csFunction.Name, open);
  CollectStringsAndVars(scope, list, open->Index, close->Index);
}

void TPHPCodeParser::CollectStringsAndVars(TCSScope& scope, TTokenList& list, int32_t first, int32_t last) {
  const TPHPCodeParserIndex& index = Index(list);
  scope.TokenCount = index.NonCommentTokens(first, last) - 2;
  // Only the string and variable tokens of the range matter: they are visited in their order
  // in the list (an error stops the walk with the earlier ones recorded).
  const std::span<const int32_t> strings = index.StringsIn(first, last);
  const std::span<const int32_t> vars = index.VarsIn(first, last);
  scope.StringList.Reserve(strings.size());
  scope.VarList.Reserve(vars.size());
  std::size_t nextString = 0;
  std::size_t nextVar = 0;
  int32_t lastGlobalVar = None;  // the last variable of a `global` statement met so far
  while (nextString < strings.size() || nextVar < vars.size()) {
    if (nextVar == vars.size() || (nextString < strings.size() && strings[nextString] < vars[nextVar])) {
      const TToken* t = index.At(strings[nextString++]);
      TCSString* s = scope.StringList.Add(MakeAt<TCSString>(t));
      s->Type_ = t->Type;
      s->Value = t->Content;
      continue;
    }
    const int32_t i = vars[nextVar++];
    const TToken* t = index.At(i);
    if (t->Content == "$this") continue;
    // `Foo::$bar` is a static property, the lone "$" of `$$a` or `${...}` no name of its own.
    if (t->Content == "$" || (i > 0 && index.At(i - 1)->IsType(tkDouble))) continue;
    TCSVar* var = scope.VarList.Add(MakeAt<TCSVar>(t, t->Content));
    var->Value = t->Content;
    const TToken* prev = index.At(i - 1);
    if (prev && prev->IsKeyWord("global")) {
      var->IsGlobal = true;
      SetPosition(*var, prev);
      lastGlobalVar = i;
    } else if (IsCharToken(prev, ',') && lastGlobalVar != None && lastGlobalVar == i - 2) {
      // `global $a, $b;`: every name of the list, each one after the one before it.
      var->IsGlobal = true;
      lastGlobalVar = i;
    }
    // Where the occurrence's statement ends: for an array after its last directly chained
    // "[...]" group, else at the first ";", "{" or "}".
    int32_t end = None;
    if (IsCharToken(index.At(i + 1), '[')) {
      var->IsArray = true;
      var->ArrayDimension = 1;
      int32_t group = i + 1;
      for (;;) {
        const int32_t match = index.MatchSquare(group);
        if (match == None) {
          end = index.NextStop(group + 1);
          break;
        }
        if (!IsCharToken(index.At(match + 1), '[')) {
          end = match;
          break;
        }
        var->ArrayDimension += 1;
        group = match + 1;
      }
    } else {
      end = index.NextStop(i + 1);
    }
    if (end == None) RaiseError("unexpected end", list.GetLast());
    SetLastPosition(*var, index.At(end));
  }
}

namespace {

/// The first token of the call whose name is at `name`: back over a qualified name and over
/// the chain of receivers before "->", "?->" or "::" (variables, names, calls, array accesses).
int32_t CallStart(const TPHPCodeParserIndex& index, int32_t name,
                  const std::unordered_map<int32_t, int32_t>& knownStarts) {
  int32_t start = name;
  for (;;) {
    const TToken* before = index.At(start - 1);
    if (!before) break;
    if (IsCharToken(before, '\\')) {  // `Lib\f()`, `\f()`
      start -= 1;
      if (index.At(start - 1) && index.At(start - 1)->IsWord()) start -= 1;
      continue;
    }
    if (!(before->IsType(tkArrow) || before->IsType(tkQArrow) || before->IsType(tkDouble))) break;
    int32_t receiver = start - 2;
    const TToken* r = index.At(receiver);
    if (!r) break;
    // A receiver ending in brackets: `a()->`, `$x[0]->`, `(new Foo)->`; the brackets belong to
    // what stands before them, if anything.
    while (r && (IsCharToken(r, ')') || IsCharToken(r, ']'))) {
      const int32_t open = index.MatchBack(receiver);
      if (open == None) return start;
      receiver = open;
      const TToken* lead = index.At(open - 1);
      // The receiver is a call met before: it starts where that call does.
      if (const auto known = knownStarts.find(open - 1); known != knownStarts.end()) return known->second;
      if (lead && (lead->IsWord() || lead->IsType(tkVar) || IsCharToken(lead, ')') || IsCharToken(lead, ']'))) {
        receiver = open - 1;
        r = lead;
        continue;
      }
      r = nullptr;
    }
    if (r && !(r->IsType(tkVar) || r->IsWord())) break;
    start = receiver;
  }
  return start;
}

}  // namespace

void TPHPCodeParser::ParseFunctionCall(TCSScope& scope, TTokenList& list, TToken* startToken) {
  const TPHPCodeParserIndex& index = Index(list);
  TCSFunctionCall* call = scope.FunctionCallList.Add(MakeAt<TCSFunctionCall>(startToken, startToken->Content));
  const TToken* prev = list.GetPrev(startToken);
  const TToken* beforePrev = prev ? list.GetPrev(prev) : nullptr;
  if (IsArrow(prev)) {
    call->IsMethod = true;
    call->IsChained = IsCharToken(beforePrev, ')');
    call->HasNullSaveOperator = prev->IsType(tkQArrow);
    call->IsInternCall = beforePrev && beforePrev->Content == "$this";
  } else if (prev && prev->IsType(tkDouble)) {
    call->IsMethod = true;
    call->IsStatic = true;
    call->IsInternCall = beforePrev && beforePrev->IsWord("parent");
    const int32_t lineStart = index.LineRunStart(startToken->Index);
    std::string line;
    for (int32_t i = lineStart;
         i < index.Count() && index.At(i)->LineNr == startToken->LineNr && line.size() < MaxJoinedTextLength; ++i)
      line += index.At(i)->Content;
    if (line.size() > MaxJoinedTextLength) line.resize(MaxJoinedTextLength);
    call->LineContent = line;
  }

  // The call starts at its receiver: `$this->a()->b()` at `$this`, `Foo::bar()` at `Foo`,
  // `\Lib\f()` at the backslash; what comes before it in the statement is not the call's.
  const int32_t start = CallStart(index, startToken->Index, FCallStarts);
  FCallStarts[startToken->Index] = start;
  SetPosition(*call, index.At(start));

  const int32_t open = startToken->Index + 1;
  const int32_t close = index.CallClose(open);
  if (close == None) RaiseError("unexpected end of function call 2", list.GetLast());
  call->HasFunctionCall = index.CallHasFunctionCall(open);
  call->HasAnonymousFunction = index.CallHasAnonymousFunction(open);
  SetLastPosition(*call, index.At(close));
}

namespace {

/// Adds the condition sums of the tokens from `first` to the closing ")" at `close`.
void ApplyConditionSums(const TPHPCodeParserIndex& index, int32_t first, int32_t close, TCSCondition& c) {
  const TPHPCodeParserIndex::TConditionSums sums = index.ConditionSums(first, close);
  c.Count += sums.Count;
  c.Complexity += sums.Complexity;
  c.HasAssign = c.HasAssign || sums.HasAssign;
  c.HasNumericalExpression = c.HasNumericalExpression || sums.HasNumericalExpression;
  c.HasStringExpression = c.HasStringExpression || sums.HasStringExpression;
  SetLastPosition(c, index.At(close));
  for (int32_t i = close + 1; i < index.Count(); ++i) {
    const TToken* t = index.At(i);
    if (t->IsType(tkCmt)) continue;
    c.HasBrackets = IsCharToken(t, '{');
    break;
  }
}

}  // namespace

void TPHPCodeParser::ParseIfConditions(TCSScope& scope, TTokenList& list) {
  const TPHPCodeParserIndex& index = Index(list);
  TToken* keyword = list.Current();
  TCSIfCondition* condition = scope.IfConditionList.Add(MakeAt<TCSIfCondition>(keyword));
  const TToken* open = list.GetNext(keyword);
  if (!open) RaiseError("unexpected end of loop", keyword);
  if (!IsCharToken(open, '(')) RaiseError("unexpected char in loop condition", open);
  condition->Count = 1;
  condition->Complexity = 0;
  const int32_t close = index.MatchParen(open->Index);
  if (close == None) RaiseEndOfFile(list);
  ApplyConditionSums(index, open->Index + 1, close, *condition);
}

void TPHPCodeParser::ParseLoop(TCSScope& scope, TTokenList& list) {
  const TPHPCodeParserIndex& index = Index(list);
  TToken* keyword = list.Current();
  TCSLoopCondition* loop = scope.LoopConditionList.Add(MakeAt<TCSLoopCondition>(keyword, LowerCase(keyword->Content)));
  const TToken* open = list.GetNext(keyword);
  if (!open) RaiseError("unexpected end of loop", keyword);
  if (!IsCharToken(open, '(')) RaiseError("unexpected char", open);
  loop->Count = 1;
  loop->Complexity = 0;
  const int32_t close = index.MatchParen(open->Index);
  if (close == None) RaiseEndOfFile(list);
  ApplyConditionSums(index, open->Index + 1, close, *loop);
  if (!loop->HasBrackets) {
    const int32_t before = index.PrevDoOrWhile(keyword->Index);
    if (before != None && index.At(before)->IsKeyWord("do")) loop->Name = "do_while";
  }
}

void TPHPCodeParser::SetCondition(TTokenList& list, TToken* token, TCSCondition& csCondition) {
  const TPHPCodeParserIndex& index = Index(list);
  const TPHPCodeParserIndex::TConditionSums sums = index.ConditionSums(token->Index, token->Index);
  csCondition.Count += sums.Count;
  csCondition.Complexity += sums.Complexity;
  csCondition.HasAssign = csCondition.HasAssign || sums.HasAssign;
  csCondition.HasNumericalExpression = csCondition.HasNumericalExpression || sums.HasNumericalExpression;
  csCondition.HasStringExpression = csCondition.HasStringExpression || sums.HasStringExpression;
}

void TPHPCodeParser::ParseReturnStatement(TCSSpace& space, TCSFunction& csFunction, TTokenList& list) {
  using I = TPHPCodeParserIndex;
  const I& index = Index(list);
  TToken* keyword = list.Current();
  auto statement = MakeAt<TCSReturnStatement>(keyword);
  const TToken* first = list.GetNext(keyword);
  if (!first || IsCharToken(first, ';') || IsCharToken(first, '}')) {
    statement->ReturnType = "void";
    csFunction.ReturnStatementList.Add(std::move(statement));
    return;
  }
  statement->ReturnType = "value";
  if (first->IsType(tkVar)) {
    statement->ReturnType = "var";
    statement->Name = first->Content;
    if (IsArrow(list.GetNext(first))) statement->ReturnType = "property";
  }
  const int32_t from = first->Index;  // `return new Foo`, `return function ...` start with what they hold
  const int32_t stop = index.ReturnStop(from);
  if (stop == None) RaiseError("Unexpected end of return statement", keyword);
  const uint16_t flags = index.ReturnFlags(from);
  statement->HasAssign = flags & I::rfAssign;
  statement->HasNumericalExpression = flags & I::rfNumerical;
  statement->HasStringExpression = flags & I::rfString;
  statement->HasObjectCreate = flags & I::rfObjectCreate;
  statement->HasAnonymousFunction = flags & I::rfAnonymousFunction;
  statement->HasFunctionCall = flags & I::rfFunctionCall;
  statement->HasMethodCall = flags & I::rfMethodCall;
  // A lone variable is a variable, `$x->name` a property; anything more computes: operators
  // (comparisons, logical, ternary, `??`, `instanceof` too), calls, closures. `return $this;`
  // names no result variable: a value.
  bool computes = (flags & I::rfExpression) != 0;
  const int32_t end = std::min(stop, index.Count());
  if (first->IsType(tkVar)) {
    // The tokens after the variable (and after `->name` of a property), comments aside.
    int32_t rest = from + 1;
    const auto skipComments = [&] {
      while (rest < end &&
             (index.At(rest)->IsWhitespace() || index.At(rest)->IsType(tkCmt) || index.At(rest)->IsType(tkDoc)))
        ++rest;
    };
    skipComments();
    if (statement->ReturnType == "property") {
      rest += 1;  // "->"
      skipComments();
      rest += 1;  // the name
      skipComments();
    }
    computes = computes || rest < end;
    if (!computes && first->Content == "$this" && statement->ReturnType == "var") statement->ReturnType = "value";
  } else {
    computes = computes || index.ComputingOperatorsIn(from, end) > 0;
  }
  if (computes) {
    statement->ReturnType = "expression";
    statement->Name.clear();
  }
  if (from < index.Count()) SetLastPosition(*statement, index.At(std::min(stop, index.Count() - 1)));
  csFunction.ReturnStatementList.Add(std::move(statement));
}

TCSObjectCreate* TPHPCodeParser::ParseObjectCreate(TCSSpace& space, TCSScope& scope, TToken* startToken,
                                                   TTokenList& list) {
  const TPHPCodeParserIndex& index = Index(list);
  TCSObjectCreate* create = scope.ObjectCreateList.Add(MakeAt<TCSObjectCreate>(startToken));
  create->HasParentheses = true;
  const TToken* prev = list.GetPrev(startToken);
  if (IsCharToken(prev, '=')) {
    const TToken* target = list.GetPrev(prev);
    if (target && target->IsType(tkVar)) {
      create->VarName = target->Content;
      SetPosition(*create, target);
    } else if (target && target->IsWord() && IsArrow(list.GetPrev(target))) {
      const TToken* object = list.GetPrev(list.GetPrev(target));
      if (object) SetPosition(*create, object);
    }
  } else if (prev && prev->IsKeyWord("return")) {
    SetPosition(*create, prev);
  }
  const int32_t stop = index.NextCreateStop(startToken->Index + 1);
  if (stop == None) RaiseError("unexpected end of create", list.GetLast());
  // A class name (`Foo`, `Lib\Foo`, `\Lib\Foo`, `class`, `static`) is the name alone, whatever
  // ends the expression (`new Foo;`, `[new Foo]`, `$a ? new Foo : null`); anything else
  // (`new $name`, `new (expr)`) is kept as written up to the stop.
  const TToken* first = NextSolid(list, startToken);
  const TToken* last = NameEndAt(list, first);
  const std::string name = last ? NameText(list, first, last) : std::string();
  create->Name =
      space.GetSoucePathByName(name.empty() ? index.Join(startToken->Index + 1, stop - 1, MaxJoinedTextLength) : name);
  const TToken* stopToken = index.At(stop);
  if (IsCharToken(stopToken, '(')) {
    const int32_t close = index.MatchParen(stop);
    if (close == None) RaiseError("unexpected end of create", list.GetLast());
    SetLastPosition(*create, index.At(close));
  } else {
    create->HasParentheses = false;
    SetLastPosition(*create, stopToken);
  }
  return create;
}

namespace {

/// The first token of the condition of the ternary whose "?" is at `at`: walking back over
/// bracketed parts, the condition ends (at its start) after an assignment, ",", ";", a brace,
/// an unmatched "(" or "[", another ternary's "?" or ":", "=>", and the words of lower
/// precedence (`and`, `or`, `xor`, `return`, `echo`, `print`, `yield`, `throw`, `case`).
int32_t TernaryConditionStart(const TPHPCodeParserIndex& index, int32_t at) {
  int32_t depth = 0;
  int32_t i = at - 1;
  for (; i >= 0; --i) {
    const TToken* t = index.At(i);
    if (t->IsWhitespace() || t->IsType(tkCmt) || t->IsType(tkDoc)) continue;
    if (IsCharToken(t, ')') || IsCharToken(t, ']')) {
      ++depth;
      continue;
    }
    if (IsCharToken(t, '(') || IsCharToken(t, '[')) {
      if (depth == 0) break;
      --depth;
      continue;
    }
    if (depth > 0) continue;
    if (IsCharToken(t, ';') || IsCharToken(t, ',') || IsCharToken(t, '{') || IsCharToken(t, '}') ||
        IsCharToken(t, '=') || IsCharToken(t, '?') || IsCharToken(t, ':') || t->IsType(tkAop) || t->IsType(tkTernary) ||
        t->IsOpenTag() || t->IsType(tkCloseTag))
      break;
    if (t->IsWord({"and", "or", "xor", "return", "echo", "print", "yield", "throw", "case"})) {
      const TToken* before = i > 0 ? index.At(i - 1) : nullptr;
      if (!before || !(before->IsType(tkArrow) || before->IsType(tkQArrow) || before->IsType(tkDouble))) break;
    }
  }
  return i + 1;
}

}  // namespace

void TPHPCodeParser::ParseTernaryOperator(TCSScope& scope, TTokenList& list, TToken* startToken) {
  const TPHPCodeParserIndex& index = Index(list);
  TCSTernaryOperator* ternary = scope.TernaryOperatorList.Add(MakeAt<TCSTernaryOperator>(startToken, "?"));
  const int32_t at = startToken->Index;
  // Backwards the text starts after the nearest "{" or ";", or at the nearest variable, or at
  // the "(" before the nearest ")", whichever comes first walking back.
  int32_t first = index.PrevBraceOrSemicolon(at - 1) + 1;  // None + 1 = 0
  first = std::max(first, index.PrevVar(at - 1));
  const int32_t closeParen = index.PrevCloseParen(at - 1);
  if (closeParen != None) first = std::max(first, index.PrevOpenParen(closeParen - 1));
  const int32_t semicolon = index.NextSemicolon(at + 1);
  const int32_t last = semicolon == None ? index.Count() - 1 : semicolon;
  ternary->Code_ = index.Join(first, last, MaxJoinedTextLength);
  const TPHPCodeParserIndex::TConditionSums sums = index.ConditionSums(TernaryConditionStart(index, at), at - 1);
  ternary->Count = 1 + sums.Count;
  ternary->HasAssign = sums.HasAssign;
  ternary->HasNumericalExpression = sums.HasNumericalExpression;
  ternary->HasStringExpression = sums.HasStringExpression;
}

void TPHPCodeParser::AddClassReference(TCSSpace& space, TCSScope& scope, const TToken* first, const TToken* last,
                                       const char* kind) {
  const std::string written = NameText(*FIndexedList, first, last);
  if (!IsClassNameReference(written)) return;
  TCSClassReference* reference =
      scope.ClassReferenceList.Add(MakeAt<TCSClassReference>(first, space.GetSoucePathByName(written)));
  reference->Kind = kind;
}

void TPHPCodeParser::ParseErrorHandling(TCSSpace& space, TCSScope& scope, TTokenList& list) {
  const TPHPCodeParserIndex& index = Index(list);
  TToken* keyword = list.Current();
  TCSErrorHandling* handling =
      scope.ErrorHandlingList.Add(MakeAt<TCSErrorHandling>(keyword, LowerCase(keyword->Content)));
  if (keyword->IsWord("catch")) {
    // `catch (A | \Lib\B $e)`: each class caught.
    const TToken* open = NextSolid(list, keyword);
    for (const TToken* t = IsCharToken(open, '(') ? NextSolid(list, open) : nullptr; t;) {
      const TToken* last = NameEndAt(list, t);
      if (!last) break;
      AddClassReference(space, scope, t, last, "K");
      const TToken* after = NextSolid(list, last);
      t = IsCharToken(after, '|') ? NextSolid(list, after) : nullptr;
    }
  }
  if (!keyword->IsWord({"throw", "trigger_error"})) return;
  const int32_t stop = index.NextStop(keyword->Index + 1);
  // Without a statement end the scan stops at the end of the list.
  SetLastPosition(*handling, stop == None ? list.GetLast() : index.At(stop));
}

TToken* TPHPCodeParser::FindClosingParenthesesToken(TTokenList& list, TToken* startToken) {
  if (!startToken) return nullptr;
  const TPHPCodeParserIndex& index = Index(list);
  return index.At(index.MatchParen(startToken->Index));
}

TToken* TPHPCodeParser::FindClosingBracketToken(TTokenList& list, TToken* startToken, int32_t startCount) {
  if (!startToken) return nullptr;
  const TPHPCodeParserIndex& index = Index(list);
  if (startCount == 0) {
    const int32_t open = index.NextBrace(startToken->Index + 1);
    return open == None ? nullptr : index.At(index.MatchBrace(open));
  }
  int32_t depth = startCount;
  for (int32_t i = startToken->Index + 1; i < index.Count(); ++i) {
    const TToken* t = index.At(i);
    if (IsCharToken(t, '{')) ++depth;
    if (IsCharToken(t, '}') && --depth == 0) return index.At(i);
  }
  return nullptr;
}

}  // namespace vintrel
