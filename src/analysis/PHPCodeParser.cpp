// File level and declarations: the walk over a code block, namespaces, imports, define
// constants, classes, interfaces, traits, enums, properties and the modifier scans.
// Function headers and bodies are in PHPCodeParserBody.cpp.
#include "analysis/PHPCodeParser.h"

#include "analysis/PHPCodeParserIndex.h"
#include "util/tavik_functions.h"

namespace vintrel {

EPHPCodeParserError::EPHPCodeParserError(const std::string& msg, const TToken* token)
    : std::runtime_error(msg),
      FToken(token),
      HasToken(token != nullptr),
      LineNr(token ? token->LineNr : 0),
      CharNr(token ? token->CharNr : 0) {}

TPHPCodeParser::TPHPCodeParser() : FIndex(std::make_unique<TPHPCodeParserIndex>()) {}

TPHPCodeParser::~TPHPCodeParser() = default;

void TPHPCodeParser::RaiseError(const std::string& msg, const TToken* token) { throw EPHPCodeParserError(msg, token); }

void TPHPCodeParser::RaiseEndOfFile(TTokenList& list) { RaiseError(MsgUnexpectedEndOfFile, list.GetLast()); }

const TPHPCodeParserIndex& TPHPCodeParser::IndexSlow(TTokenList& list) {
  if (!FIndex->IsBuiltFor(list)) FIndex->Build(list);
  return *FIndex;
}

std::uint64_t TPHPCodeParser::IndexSteps() const { return FIndex->Steps(); }

TPHPCodeParserIndex& TPHPCodeParser::IndexToFill() {
  FIndexFilled = true;
  return *FIndex;
}

TToken* TPHPCodeParser::NeedNext(TTokenList& list) {
  TToken* t = GetNext(list);
  if (!t) RaiseEndOfFile(list);
  return t;
}

namespace {

template <class T>
std::unique_ptr<T> MakeAt(const TToken* t, std::string name = {}) {
  return std::make_unique<T>(std::move(name), t->CharNr, static_cast<uint32_t>(t->LineNr));
}

void AddComment(TCSObjectList<TCSComment>& list, const TToken* t) {
  list.Add(MakeAt<TCSComment>(t))->Value = t->Content;
}

/// Sets TokenCount and LineCount of a declaration that runs from `start` to `end`.
void SetExtent(TCSObject& object, uint32_t tokenCount, const TToken* start, const TToken* end) {
  object.TokenCount = tokenCount;
  object.LineCount = end->LineNr - start->LineNr + 1;
}

}  // namespace

namespace {

/// A type name as written from `first` on: a word or "\" followed by the "\" and words that
/// continue it (`\Lib\Base`, `Lib\Base`, `Base`). `last` is its last token.
std::string QualifiedNameAt(TTokenList& list, TToken* first, TToken*& last) {
  std::string name = first->Content;
  last = first;
  for (TToken* n = list.GetNext(last); n; n = list.GetNext(last)) {
    const bool separator = IsCharToken(n, '\\');
    if (separator == IsCharToken(last, '\\') || !(separator || n->IsWord())) break;
    name += n->Content;
    last = n;
  }
  return name;
}

/// The names of a type list (after `implements` or an interface's `extends`) up to "{": each
/// name whole, with its namespace parts (`\Lib\I, J` gives `\Lib\I` and `J`). The cursor ends
/// on the "{".
template <class TNext, class TAdd>
void ParseTypeNameList(TTokenList& list, TNext next, TAdd add) {
  for (TToken* t = next(); !IsCharToken(t, '{'); t = next()) {
    if (!(t->IsWord() || IsCharToken(t, '\\'))) continue;
    TToken* last = t;
    add(QualifiedNameAt(list, t, last));
    while (list.Current() != last) next();
  }
}

/// The traits of a `use` in a type body (the cursor on `use`): each name whole and as written
/// (`use A, Lib\\B { A::x insteadof B; }` gives `A` and `Lib\\B`), added with its first token.
/// The cursor ends on the ";", or on the "}" that closes the adaptation block.
template <class TNext, class TAdd>
void ParseTraitUse(TTokenList& list, TNext next, TAdd add) {
  for (TToken* t = next(); t; t = next()) {
    if (IsCharToken(t, ';')) return;
    if (IsCharToken(t, '{')) {
      for (int32_t depth = 1; depth > 0;) {
        t = next();
        if (!t) return;
        if (IsCharToken(t, '{')) ++depth;
        if (IsCharToken(t, '}')) --depth;
      }
      return;
    }
    if (!(t->IsWord() || IsCharToken(t, '\\'))) continue;
    TToken* last = t;
    add(t, QualifiedNameAt(list, t, last));
    while (list.Current() != last) next();
  }
}

/// The keyword `enum` starts a declaration only as `enum Name {`, `enum Name: type` or
/// `enum Name implements`; elsewhere it is a name (a class `Enum`, `Enum::from()`).
bool IsEnumDeclaration(TTokenList& list, const TToken* keyword) {
  const TToken* name = list.GetNext(keyword);
  if (!name || !name->IsType(tkWord)) return false;
  const TToken* after = list.GetNext(name);
  return after && (IsCharToken(after, '{') || IsCharToken(after, ':') || after->IsWord("implements"));
}

}  // namespace

/// Names the type being parsed as the owner of the closures inside it, and puts the outer
/// owner back when it ends (also by an exception). An anonymous class keeps the outer owner.
class TOwnerScope {
 public:
  TOwnerScope(TPHPCodeParser& parser, const char* letter, const std::string& name)
      : FParser(parser), FType(parser.FOwnerType), FName(parser.FOwnerName) {
    if (name.empty()) return;
    parser.FOwnerType = letter;
    parser.FOwnerName = name;
  }
  ~TOwnerScope() {
    FParser.FOwnerType = std::move(FType);
    FParser.FOwnerName = std::move(FName);
  }
  TOwnerScope(const TOwnerScope&) = delete;
  TOwnerScope& operator=(const TOwnerScope&) = delete;

 private:
  TPHPCodeParser& FParser;
  std::string FType;
  std::string FName;
};

void TPHPCodeParser::Execute(TTokenList& list, TCSSpace& space) {
  if (FOnStart) FOnStart(list.Count());
  FFunctionDepth = 0;
  FCallStarts.clear();
  FOwnerType.clear();
  FOwnerName.clear();
  if (!(FIndexFilled && FIndex->IsBuiltFor(list))) FIndex->Build(list);
  FIndexFilled = false;
  // Only while this list is parsed (also when the parse ends by an error).
  struct TPlainScope {
    TPHPCodeParser& Parser;
    ~TPlainScope() {
      Parser.FPlainList = false;
      Parser.FIndexedList = nullptr;
    }
  } plainScope{*this};
  FPlainList = !FIndex->HasWhitespace();
  FIndexedList = &list;
  TToken* token = list.First();
  space.TokenCount = static_cast<uint32_t>(list.Count());
  while (token) {
    if (token->IsType(tkCmt)) {
      AddComment(space.CommentList, token);
    } else if (token->IsType(tkShortOpenTag)) {
      space.HasShortOpenTag = true;
    } else if (token->IsType(tkCloseTag)) {
      space.CloseTag = std::make_unique<TCSCloseTag>(static_cast<uint32_t>(token->LineNr), token->CharNr);
    } else if (token->IsKeyWord("declare")) {
      token = GetNext(list);
      if (!token) return;
      if (IsCharToken(token, '(')) {
        token = GetNext(list);
        if (!token) return;
        if (token->IsWord("strict_types")) space.HasDeclareStrictTypes = true;
      }
    }

    // `namespace A\B;` or `namespace A\B {` names the namespace; a braced block of the global
    // namespace (`namespace {`) and a name relative to the current one (`namespace\f()`) do not.
    if (token->IsKeyWord("namespace")) {
      const TToken* next = NextSolid(list, token);
      if (next && next->IsWord()) {
        token = GetNext(list);
        if (!token) return;
        space.NameSpace = token->Content;
        for (token = GetNext(list); token && (IsCharToken(token, '\\') || token->IsWord()); token = GetNext(list))
          space.NameSpace += token->Content;
        if (!token) return;
      }
    }

    if (token->IsKeyWord("use")) {
      // `use A\\B, C as D;`, `use A\\{B, C as D};`, `use function f;`, `use const X;`: one
      // entry per imported name, placed at its first token. The cursor ends on the ";".
      token = NeedNext(list);
      std::string kind;
      if (token->IsWord({"function", "const"})) {
        kind = tavik_lower(token->Content);
        token = NeedNext(list);
      }
      std::string prefix;
      bool inGroup = false;
      for (;;) {
        std::string itemKind = kind;
        if (inGroup && token->IsWord({"function", "const"})) {
          itemKind = tavik_lower(token->Content);
          token = NeedNext(list);
        }
        TToken* first = token;
        std::string path;
        std::string name;
        while ((IsCharToken(token, '\\') || token->IsWord()) && !token->IsWord("as")) {
          path += token->Content;
          if (token->IsWord()) name = token->Content;
          token = NeedNext(list);
        }
        if (!inGroup && IsCharToken(token, '{')) {
          prefix = path;
          inGroup = true;
          token = NeedNext(list);
          continue;
        }
        std::string alias;
        if (token->IsWord("as")) {
          token = NeedNext(list);
          if (token->IsWord()) {
            alias = token->Content;
            token = NeedNext(list);
          }
        }
        if (!path.empty()) {
          TCSUseSource* use = space.UseSourceList.Add(MakeAt<TCSUseSource>(first, name));
          use->Path = prefix + path;
          use->Alias = alias;
          use->Kind = itemKind;
        }
        if (IsCharToken(token, ',')) {
          token = NeedNext(list);
          continue;
        }
        if (inGroup && IsCharToken(token, '}')) token = NeedNext(list);
        break;
      }
    }

    if (token->IsWord("const") && !IsCharToken(PrevSolid(list, token), '(')) {
      const TToken* before = PrevSolid(list, token);
      if (!(before && (before->IsWord("use") || before->IsType(tkDouble) || before->IsType(tkArrow))))
        ParseConstList(space.ConstList, list);
      token = list.Current();
      if (!token) break;
    }

    if (token->IsKeyWord("define")) {
      const TToken* name = nullptr;
      int strings = 0;
      for (token = NeedNext(list); !IsCharToken(token, ';'); token = NeedNext(list)) {
        if (!token->IsString()) continue;
        ++strings;
        if (strings == 1) {
          name = token;
        } else if (strings == 2) {
          TCSConst* c = space.ConstList.Add(MakeAt<TCSConst>(token, name->Content));
          c->Value = token->Content;
        }
      }
    }

    if (token->IsKeyWord("function")) {
      TCSFunction* f = space.FunctionList.Add(MakeAt<TCSFunction>(token));
      ParseFunction(space, *f, false, false, list);
    }

    const TToken* prev = list.GetPrev(token);
    if (token->IsKeyWord("class") && !(prev && prev->IsType(tkDouble))) {
      ParseClass(space, *space.ClassList.Add(MakeAt<TCSClass>(token)), list);
    }
    if (token->IsKeyWord("interface")) {
      ParseInterface(space, *space.InterfaceList.Add(MakeAt<TCSInterface>(token)), list);
    }
    if (token->IsKeyWord("trait")) {
      ParseTrait(space, *space.TraitList.Add(MakeAt<TCSTrait>(token)), list);
    }
    if (token->IsKeyWord("enum") && IsEnumDeclaration(list, token)) {
      ParseEnum(space, *space.EnumList.Add(MakeAt<TCSEnum>(token)), list);
    }

    token = GetNext(list);
  }
}

namespace {

/// An attribute `#[...]`, which the tokenizer keeps as one comment token.
bool IsAttribute(const TToken* t) { return t->IsType(tkCmt) && std::string_view(t->Content).substr(0, 2) == "#["; }

}  // namespace

std::unique_ptr<TCSMetaData> TPHPCodeParser::ParseMetaData(TTokenList& list, TToken* token) {
  auto meta = std::make_unique<TCSMetaData>();
  meta->StartToken = token;
  for (TToken* t = list.GetPrev(token); t; t = list.GetPrev(t)) {
    if (t->IsWord({"public", "private", "protected"})) {
      meta->Access = t->Content;
      meta->HasAccessModifier = true;
    } else if (t->IsWord("static")) {
      meta->IsStatic = true;
    } else if (t->IsWord("final")) {
      meta->IsFinal = true;
    } else if (t->IsWord("abstract")) {
      meta->IsAbstract = true;
    } else if (t->IsWord("readonly")) {
      meta->IsReadOnly = true;  // `readonly class`
    } else if (t->IsType(tkDoc)) {
      if (meta->DocComment.empty()) meta->DocComment = t->Content;
    } else if (IsAttribute(t)) {
      continue;  // `#[...]` between the doc comment and the declaration
    } else {
      break;
    }
    meta->StartToken = t;
  }
  return meta;
}

std::unique_ptr<TCSMetaData> TPHPCodeParser::ParsePropertyMetaData(TTokenList& list, TToken* token) {
  auto meta = std::make_unique<TCSMetaData>();
  meta->StartToken = token;
  const TToken* typeStart = WrittenTypeBefore(list, token, meta->VarType);
  if (!meta->VarType.empty()) meta->StartToken = list.GetNext(typeStart) ? list.GetNext(typeStart) : token;
  for (TToken* t = typeStart ? list.TokenAt(typeStart->Index) : nullptr; t; t = list.GetPrev(t)) {
    if (t->IsWhitespace()) continue;
    if (t->IsWord("var")) {
      meta->UseVarKeyword = true;
      meta->Access = "public";
    } else if (t->IsWord({"public", "private", "protected"})) {
      meta->Access = t->Content;
      meta->HasAccessModifier = true;
    } else if (t->IsWord("static")) {
      meta->IsStatic = true;
    } else if (t->IsWord("readonly")) {
      meta->IsReadOnly = true;
    } else if (t->IsWord("final")) {
      meta->IsFinal = true;
    } else if (t->IsType(tkDoc)) {
      meta->DocComment = t->Content;
    } else if (IsAttribute(t)) {
      continue;  // `#[...]` between the doc comment and the property
    } else if (IsCharToken(t, ')') && IsCharToken(list.GetPrev(list.GetPrev(t)), '(') &&
               list.GetPrev(t)->IsWord("set")) {
      // `private(set)` of an asymmetric visibility: the walk goes on to its keyword.
      t = list.GetPrev(list.GetPrev(t));
      continue;
    } else {
      break;
    }
    meta->StartToken = t;
  }
  return meta;
}

uint32_t TPHPCodeParser::GetTokenCount(TTokenList& list, const TToken* startToken, const TToken* endToken) {
  if (!startToken || !endToken) return 0;
  return static_cast<uint32_t>(Index(list).LogicTokens(startToken->Index, endToken->Index));
}

void TPHPCodeParser::ParseClass(TCSSpace& space, TCSClass& csClass, TTokenList& list) {
  const auto meta = ParseMetaData(list, list.Current());
  csClass.IsFinal = meta->IsFinal;
  csClass.IsReadOnly = meta->IsReadOnly;
  csClass.DocComment = std::move(meta->DocComment);
  csClass.IsAbstract = meta->IsAbstract;
  const TToken* start = meta->StartToken;

  // An anonymous class (`new class(...) extends B {`) has no name: its header starts right
  // after the keyword. Taking the next token as the name would make "{" or "(" the name and
  // let the header run on into the following declarations.
  const TToken* before = list.GetPrev(list.Current());
  const bool anonymous = before && before->IsKeyWord("new");
  TToken* t = NeedNext(list);
  if (!anonymous) {
    csClass.Name = t->Content;
    t = NeedNext(list);
  }
  const TOwnerScope owner(*this, "C", csClass.Name);
  for (; !IsCharToken(t, '{'); t = NeedNext(list)) {
    if (t->IsWord("extends")) {
      // The whole name, also when it is qualified (`extends \Lib\Base`).
      TToken* first = NeedNext(list);
      TToken* last = first;
      csClass.Extends = space.GetSoucePathByName(QualifiedNameAt(list, first, last));
      while (list.Current() != last) NeedNext(list);
    } else if (t->IsWord("implements")) {
      ParseTypeNameList(
          list, [&] { return NeedNext(list); },
          [&](std::string name) { csClass.ImplementList.push_back(std::move(name)); });
      break;
    }
  }

  int32_t depth = 1;
  for (t = GetNext(list); t; t = GetNext(list)) {
    if (IsCharToken(t, '{')) ++depth;
    if (IsCharToken(t, '}')) --depth;
    if (depth == 0) {
      SetExtent(csClass, GetTokenCount(list, start, t), start, t);
      return;
    }
    if (t->IsWord("const")) {
      const TToken* beforeConst = list.GetPrev(t);
      for (TCSConst* c : ParseConstList(csClass.ConstList, list)) {
        c->Access = "public";
        for (const char* access : {"private", "protected", "public"}) {
          if (beforeConst && beforeConst->IsWord(access)) {
            c->Access = access;  // lower case whatever the source wrote
            c->HasAccessModifier = true;
          }
        }
      }
      t = list.Current();
      if (!t) return;
    } else if (t->IsWord("use")) {
      ParseTraitUse(
          list, [&] { return GetNext(list); },
          [&](const TToken* first, std::string name) {
            csClass.UseTraitList.Add(MakeAt<TCSUseTrait>(first, std::move(name)));
          });
    } else if (t->IsType(tkCmt)) {
      AddComment(csClass.CommentList, t);
    } else if (t->IsWord("function")) {
      ParseFunction(space, *csClass.FunctionList.Add(MakeAt<TCSFunction>(t)), true, false, list);
    } else if (t->IsType(tkVar)) {
      const TCSProperty* previous = csClass.PropertyList.empty() ? nullptr : &csClass.PropertyList.Last();
      TCSProperty* p = csClass.PropertyList.Add(MakeAt<TCSProperty>(t, t->Content));
      ParseProperty(*p, list, previous);
    }
  }
}

void TPHPCodeParser::ParseInterface(TCSSpace& space, TCSInterface& csInterface, TTokenList& list) {
  const auto meta = ParseMetaData(list, list.Current());
  csInterface.DocComment = std::move(meta->DocComment);
  const TToken* start = meta->StartToken;

  csInterface.Name = NeedNext(list)->Content;
  const TOwnerScope owner(*this, "I", csInterface.Name);
  for (TToken* t = NeedNext(list); !IsCharToken(t, '{'); t = NeedNext(list)) {
    if (t->IsWord("extends")) {
      ParseTypeNameList(
          list, [&] { return NeedNext(list); },
          [&](std::string name) { csInterface.Extends.push_back(std::move(name)); });
      break;
    }
  }

  int32_t depth = 1;
  for (TToken* t = GetNext(list); t; t = GetNext(list)) {
    if (IsCharToken(t, '{')) ++depth;
    if (IsCharToken(t, '}')) --depth;
    if (depth == 0) {
      SetExtent(csInterface, GetTokenCount(list, start, t), start, t);
      return;
    }
    if (t->IsWord("const")) {
      // Interface constants are public, whether or not it is written.
      const TToken* beforeConst = list.GetPrev(t);
      for (TCSConst* c : ParseConstList(csInterface.ConstList, list)) {
        c->Access = "public";
        c->HasAccessModifier = beforeConst && beforeConst->IsWord("public");
      }
      t = list.Current();
      if (!t) return;
    }
    if (t->IsType(tkCmt)) {
      AddComment(csInterface.CommentList, t);
    } else if (t->IsWord("function")) {
      ParseFunction(space, *csInterface.FunctionList.Add(MakeAt<TCSFunction>(t)), true, true, list);
    }
  }
}

void TPHPCodeParser::ParseTrait(TCSSpace& space, TCSTrait& csTrait, TTokenList& list) {
  const auto meta = ParseMetaData(list, list.Current());
  csTrait.DocComment = std::move(meta->DocComment);
  const TToken* start = meta->StartToken;

  csTrait.Name = NeedNext(list)->Content;
  const TOwnerScope owner(*this, "T", csTrait.Name);
  for (TToken* t = NeedNext(list); !IsCharToken(t, '{'); t = NeedNext(list)) {
  }

  int32_t depth = 1;
  for (TToken* t = GetNext(list); t; t = GetNext(list)) {
    if (IsCharToken(t, '{')) ++depth;
    if (IsCharToken(t, '}')) --depth;
    if (depth == 0) {
      SetExtent(csTrait, GetTokenCount(list, start, t), start, t);
      return;
    }
    if (t->IsWord("use")) {
      ParseTraitUse(
          list, [&] { return GetNext(list); },
          [&](const TToken* first, std::string name) {
            csTrait.UseTraitList.Add(MakeAt<TCSUseTrait>(first, std::move(name)));
          });
      continue;
    } else if (t->IsType(tkVar)) {
      const TCSProperty* previous = csTrait.PropertyList.empty() ? nullptr : &csTrait.PropertyList.Last();
      ParseProperty(*csTrait.PropertyList.Add(MakeAt<TCSProperty>(t, t->Content)), list, previous);
    } else if (t->IsType(tkCmt)) {
      AddComment(csTrait.CommentList, t);
    }
    if (t->IsWord("function")) {
      ParseFunction(space, *csTrait.FunctionList.Add(MakeAt<TCSFunction>(t)), true, false, list);
    }
  }
}

void TPHPCodeParser::ParseEnum(TCSSpace& space, TCSEnum& csEnum, TTokenList& list) {
  const auto meta = ParseMetaData(list, list.Current());
  csEnum.DocComment = std::move(meta->DocComment);
  const TToken* start = meta->StartToken;

  csEnum.Name = NeedNext(list)->Content;
  const TOwnerScope owner(*this, "E", csEnum.Name);
  TToken* t = NeedNext(list);
  if (IsCharToken(t, ':')) {
    csEnum.EnumType = NeedNext(list)->Content;
    csEnum.IsBacked = true;
    t = NeedNext(list);
  }
  for (; !IsCharToken(t, '{'); t = NeedNext(list)) {
    if (t->IsWord("implements")) {
      ParseTypeNameList(
          list, [&] { return NeedNext(list); },
          [&](std::string name) { csEnum.ImplementList.push_back(std::move(name)); });
      break;
    }
  }

  // The brace counter looks at the token each step starts with; tokens a step consumes on
  // its own (a case's name and value, a method) do not count.
  int32_t depth = 1;
  for (t = GetNext(list); t; t = GetNext(list)) {
    if (t->IsWord("use")) {
      ParseTraitUse(
          list, [&] { return GetNext(list); },
          [&](const TToken* first, std::string name) {
            csEnum.UseTraitList.Add(MakeAt<TCSUseTrait>(first, std::move(name)));
          });
    } else if (t->IsKeyWord("case")) {
      TCSEnumValue* value = csEnum.ValueList.Add(MakeAt<TCSEnumValue>(t));
      TToken* name = GetNext(list);
      if (!name) return;
      value->Name = name->Content;
      TToken* after = GetNext(list);
      if (!after) return;
      if (IsCharToken(after, '=')) {
        TToken* v = GetNext(list);
        if (!v) return;
        value->Value = v->Content;
      } else if (!IsCharToken(after, ';')) {
        RaiseError("Unexpected end of enum case statement.", after);
      }
    } else if (t->IsType(tkCmt)) {
      AddComment(csEnum.CommentList, t);
    } else if (t->IsWord("function")) {
      ParseFunction(space, *csEnum.FunctionList.Add(MakeAt<TCSFunction>(t)), true, false, list);
    }
    if (IsCharToken(t, '{')) ++depth;
    if (IsCharToken(t, '}')) --depth;
    if (depth == 0) {
      SetExtent(csEnum, GetTokenCount(list, start, t), start, t);
      return;
    }
  }
}

std::vector<TCSConst*> TPHPCodeParser::ParseConstList(TCSObjectList<TCSConst>& constList, TTokenList& list) {
  std::vector<TCSConst*> added;
  const TToken* name = nullptr;
  TCSConst* current = nullptr;
  std::vector<const TToken*> value;
  auto finish = [&] {
    if (current && !value.empty()) {
      if (value.size() == 1) {
        current->Value = value[0]->Content;
      } else {
        for (const TToken* v : value) current->Value += v->GetContent();
      }
    }
    current = nullptr;
    value.clear();
  };
  int32_t depth = 0;
  for (TToken* t = GetNext(list); t; t = GetNext(list)) {
    if (depth == 0 && (IsCharToken(t, ';') || IsCharToken(t, '}'))) break;
    if (depth == 0 && IsCharToken(t, ',')) {
      finish();
      name = nullptr;
      continue;
    }
    if (IsCharToken(t, '(') || IsCharToken(t, '[')) ++depth;
    if ((IsCharToken(t, ')') || IsCharToken(t, ']')) && depth > 0) --depth;
    if (current) {
      value.push_back(t);
    } else if (depth == 0 && IsCharToken(t, '=') && name) {
      TToken* first = GetNext(list);
      if (!first) break;
      current = constList.Add(MakeAt<TCSConst>(first, name->Content));
      added.push_back(current);
      if (IsCharToken(first, ';') || IsCharToken(first, ',')) {
        current = nullptr;
        if (IsCharToken(first, ';')) break;
        name = nullptr;
        continue;
      }
      if (IsCharToken(first, '(') || IsCharToken(first, '[')) ++depth;
      value.push_back(first);
    } else if (t->IsWord()) {
      name = t;  // the last word before "=" is the name, any before it the type
    }
  }
  finish();
  return added;
}

void TPHPCodeParser::ParseProperty(TCSProperty& csProperty, TTokenList& list, const TCSProperty* previous) {
  TToken* var = list.Current();
  if (previous && IsCharToken(PrevSolid(list, var), ',')) {
    // The next property of one declaration (`public Foo $a, $b;`) shares its modifiers and type.
    csProperty.Access = previous->Access;
    csProperty.HasAccessModifier = previous->HasAccessModifier;
    csProperty.IsStatic = previous->IsStatic;
    csProperty.IsReadOnly = previous->IsReadOnly;
    csProperty.VarType = previous->VarType;
    csProperty.IsVar = previous->IsVar;
  } else {
    const auto meta = ParsePropertyMetaData(list, var);
    csProperty.DocComment = std::move(meta->DocComment);
    csProperty.Access = meta->Access;
    csProperty.HasAccessModifier = meta->HasAccessModifier;
    csProperty.IsStatic = meta->IsStatic;
    csProperty.IsReadOnly = meta->IsReadOnly;
    csProperty.VarType = meta->VarType;
    csProperty.IsVar = meta->UseVarKeyword;
  }
  TToken* t = var;
  if (IsCharToken(list.GetNext(var), '=')) {
    GetNext(list);  // "="
    // The default runs to ";", or to the "{" of the property's hooks.
    for (t = GetNext(list); t && !IsCharToken(t, ';') && !IsCharToken(t, '{'); t = GetNext(list))
      csProperty.Default += t->GetContent();
  } else if (IsCharToken(list.GetNext(var), '{')) {
    t = GetNext(list);
  }
  // Property hooks (`{ get => ...; set { ... } }`) belong to the property: their code is passed
  // over up to the matching "}", so that its variables are not taken for properties.
  if (t && IsCharToken(t, '{')) {
    int32_t depth = 1;
    for (t = GetNext(list); t; t = GetNext(list)) {
      if (IsCharToken(t, '{')) ++depth;
      if (IsCharToken(t, '}') && --depth == 0) break;
    }
  }
}

}  // namespace vintrel
