/*
 * Builds the parser tests' pipeline: tokenize PHP text, keep the first code block, parse it into a
 * fresh TCSSpace and turn the model into comparable text. MakeBlockList feeds ParsePhp, which
 * turns parser exceptions into fields of the result. The Dump functions walk the model tree,
 * space, types, functions and scopes, and write lines through TLine. TLine collects one line and
 * writes it when it is destroyed, leaving out empty strings, false flags and zero numbers.
 * ExpectModels joins parsing and dumping to compare each case with its expected text.
 */
#include "ParserTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

#include "analysis/PHPCodeParser.h"
#include "analysis/PHPCodeTokenizer.h"

namespace vintrel::test {

// Fills `block` with clones of the tokens, because `all` is destroyed when this function returns.
void MakeBlockList(const std::string& code, TTokenList& block) {
  TTokenList all;
  TPHPCodeTokenizer tokenizer;
  tokenizer.Execute(code, all);
  TToken* t = all.First();
  while (t && !t->IsOpenTag()) t = all.Next();
  for (; t; t = all.Next()) {
    if (t->IsWhitespace()) continue;
    block.Add(t->GetClone());
    // The close tag is added before the loop breaks, so it ends the block. Code after the first
    // `?>` never reaches the parser.
    if (t->Type == "close_tag") break;
  }
}

TParseResult ParsePhp(const std::string& code) {
  TParseResult r;
  // The space is created before parsing, so a failed parse still returns a space object, which
  // ExpectModels dereferences.
  r.Space = std::make_unique<TCSSpace>();
  TTokenList block;
  MakeBlockList(code, block);
  TPHPCodeParser parser;
  // Only EPHPCodeParserError is caught; any other exception reaches the test itself.
  try {
    parser.Execute(block, *r.Space);
  } catch (const EPHPCodeParserError& e) {
    r.Failed = true;
    r.Error = e.what();
    r.ErrorLineNr = e.LineNr;
    r.ErrorCharNr = e.CharNr;
  }
  return r;
}

namespace {

/// One output line: a kind, then words and key=value pairs for the fields that are set.
class TLine {
 public:
  // Each indent level is two spaces, and the kind is the first word of the line.
  TLine(std::ostringstream& out, int indent, const std::string& kind) : FOut(out) {
    FText = std::string(indent * 2, ' ') + kind;
  }
  // The line is written only here. A temporary TLine chain writes at the end of its statement. A
  // named TLine, as in DumpSpace, writes when its block ends, which lets a loop add pairs first.
  ~TLine() { FOut << FText << "\n"; }
  TLine& Word(const std::string& w) {
    if (!w.empty()) FText += " " + w;
    return *this;
  }
  TLine& Str(const char* key, const std::string& v) {
    if (!v.empty()) FText += std::string(" ") + key + "=" + v;
    return *this;
  }
  TLine& Flag(const char* key, bool v) {
    if (v) FText += std::string(" ") + key;
    return *this;
  }
  TLine& Int(const char* key, long long v) {
    // Zero is left out like an unset value. For example, Int("dim", 0) adds nothing and Int("dim",
    // 2) adds " dim=2".
    if (v != 0) FText += std::string(" ") + key + "=" + std::to_string(v);
    return *this;
  }
  TLine& At(uint32_t line, uint32_t ch) {
    // Unlike Last, this always writes, even for position 0:0.
    FText += " @" + std::to_string(line) + ":" + std::to_string(ch);
    return *this;
  }
  TLine& Last(uint32_t line, uint32_t ch) {
    // A last position of 0:0 counts as unset. Last(3, 5) adds " last@3:5".
    if (line || ch) FText += " last@" + std::to_string(line) + ":" + std::to_string(ch);
    return *this;
  }
  TLine& Pos(const TCSObject& o) { return At(o.LineNr, o.CharNr); }
  TLine& Extent(const TCSObject& o) { return Int("tokens", o.TokenCount).Int("lines", o.LineCount); }

 private:
  std::ostringstream& FOut;
  std::string FText;
};

// Declared ahead because DumpTypeCommon, defined first, prints the functions of types.
void DumpFunctionTo(std::ostringstream& out, int indent, const TCSFunction& f);

void DumpComments(std::ostringstream& out, int indent, const TCSObjectList<TCSComment>& list) {
  for (const TCSComment& c : list) TLine(out, indent, "comment").Word(c.Value).Pos(c);
}

void DumpConsts(std::ostringstream& out, int indent, const TCSObjectList<TCSConst>& list) {
  for (const TCSConst& c : list)
    TLine(out, indent, "const")
        .Word(c.Name)
        .Str("value", c.Value)
        .Str("access", c.Access)
        .Flag("hasaccess", c.HasAccessModifier)
        .Pos(c);
}

void DumpProperties(std::ostringstream& out, int indent, const TCSObjectList<TCSProperty>& list) {
  for (const TCSProperty& p : list)
    TLine(out, indent, "property")
        .Word(p.Name)
        .Pos(p)
        .Str("access", p.Access)
        .Str("type", p.VarType)
        .Str("default", p.Default)
        .Flag("static", p.IsStatic)
        .Flag("readonly", p.IsReadOnly)
        .Flag("var", p.IsVar)
        .Str("doc", p.DocComment);
}

// Shared by classes, interfaces, traits and enums. It prints in a fixed order: used traits,
// implemented names, comments, then functions with their bodies.
void DumpTypeCommon(std::ostringstream& out, int indent, const TCSTypeObject& t) {
  for (const TCSUseTrait& u : t.UseTraitList) TLine(out, indent, "usetrait").Word(u.Name).Pos(u);
  for (const std::string& i : t.ImplementList) TLine(out, indent, "implements").Word(i);
  DumpComments(out, indent, t.CommentList);
  for (const TCSFunction& f : t.FunctionList) DumpFunctionTo(out, indent, f);
}

void DumpScopeTo(std::ostringstream& out, int indent, const TCSScope& s) {
  // The counters line comes first, then each list in a fixed order. Expected texts depend on this
  // order.
  TLine(out, indent, "scope")
      .Int("surface", s.TokenSurface)
      .Int("tokens", s.TokenCount)
      .Int("open", s.OpenBrackets)
      .Int("maxopen", s.MaxOpenBrackets)
      .Int("if", s.IfCount)
      .Int("switch", s.SwitchCount)
      .Int("foreach", s.ForeachCount)
      .Int("for", s.ForCount)
      .Int("while", s.WhileCount)
      .Int("blocks", s.BracketBlockCount)
      .Int("maxblock", s.MaxBlockBracketTokenCount);
  for (const TCSString& x : s.StringList) TLine(out, indent, "string").Word(x.Type_).Word(x.Value).Pos(x);
  for (const TCSVar& x : s.VarList)
    TLine(out, indent, "var")
        .Word(x.Name)
        .Pos(x)
        .Last(x.LastLineNr, x.LastCharNr)
        .Flag("array", x.IsArray)
        .Int("dim", x.ArrayDimension)
        .Flag("global", x.IsGlobal);
  for (const TCSFunctionCall& x : s.FunctionCallList)
    TLine(out, indent, "call")
        .Word(x.Name)
        .Pos(x)
        .Last(x.LastLineNr, x.LastCharNr)
        .Flag("method", x.IsMethod)
        .Flag("static", x.IsStatic)
        .Flag("chained", x.IsChained)
        .Flag("nullsafe", x.HasNullSaveOperator)
        .Flag("anon", x.HasAnonymousFunction)
        .Flag("fcall", x.HasFunctionCall)
        .Flag("intern", x.IsInternCall)
        .Str("line", x.LineContent);
  for (const TCSObjectCreate& x : s.ObjectCreateList)
    TLine(out, indent, "new")
        .Word(x.Name)
        .Pos(x)
        .Last(x.LastLineNr, x.LastCharNr)
        .Str("var", x.VarName)
        .Flag("noparens", !x.HasParentheses);
  // If and loop conditions are printed with one layout. Both are passed to it as a TCSCondition.
  auto condition = [&](const char* kind, const TCSCondition& c) {
    TLine(out, indent, kind)
        .Word(c.Name)
        .Pos(c)
        .Last(c.LastLineNr, c.LastCharNr)
        .Int("count", c.Count)
        .Int("complexity", c.Complexity)
        .Flag("assign", c.HasAssign)
        .Flag("num", c.HasNumericalExpression)
        .Flag("str", c.HasStringExpression)
        .Flag("brackets", c.HasBrackets);
  };
  // All if conditions are printed before all loop conditions, whatever their order in the source.
  for (const TCSIfCondition& c : s.IfConditionList) condition("if", c);
  for (const TCSLoopCondition& c : s.LoopConditionList) condition("loop", c);
  for (const TCSErrorHandling& x : s.ErrorHandlingList)
    TLine(out, indent, "error").Word(x.Name).Pos(x).Last(x.LastLineNr, x.LastCharNr);
  for (const TCSTernaryOperator& x : s.TernaryOperatorList)
    TLine(out, indent, "ternary")
        .Word(x.Code_)
        .Pos(x)
        .Int("count", x.Count)
        .Flag("assign", x.HasAssign)
        .Flag("num", x.HasNumericalExpression)
        .Flag("str", x.HasStringExpression);
  DumpComments(out, indent, s.CommentList);
}

void DumpFunctionTo(std::ostringstream& out, int indent, const TCSFunction& f) {
  // An access of "public" is printed as nothing. An explicitly written `public` still shows
  // through the `hasaccess` flag.
  TLine(out, indent, "function")
      .Word(f.Name)
      .Pos(f)
      .Extent(f)
      .Str("access", f.Access == "public" ? "" : f.Access)
      .Flag("hasaccess", f.HasAccessModifier)
      .Flag("static", f.IsStatic)
      .Flag("final", f.IsFinal)
      .Flag("abstract", f.IsAbstract)
      .Flag("anon", f.IsAnonymous)
      .Str("result", f.ResultType)
      .Str("doc", f.DocComment);
  // Arguments and returns go one level deeper than the function line. The function's scope is
  // printed at that same deeper level.
  for (const TCSArgument& a : f.ArgumentList)
    TLine(out, indent + 1, "arg")
        .Word(a.Name)
        .Pos(a)
        .Str("type", a.VarType)
        .Str("default", a.Default)
        .Str("defaulttype", a.DefaultType)
        .Flag("promoted", a.IsPromotedProperty)
        .Flag("readonly", a.IsReadOnlyProperty)
        .Str("paccess", a.PropertyAccess);
  for (const TCSReturnStatement& r : f.ReturnStatementList)
    TLine(out, indent + 1, "return")
        .Word(r.ReturnType)
        .Str("name", r.Name)
        .Pos(r)
        .Last(r.LastLineNr, r.LastCharNr)
        .Flag("assign", r.HasAssign)
        .Flag("num", r.HasNumericalExpression)
        .Flag("str", r.HasStringExpression)
        .Flag("new", r.HasObjectCreate)
        .Flag("anon", r.HasAnonymousFunction)
        .Flag("fcall", r.HasFunctionCall)
        .Flag("mcall", r.HasMethodCall);
  DumpScopeTo(out, indent + 1, f.Scope);
}

}  // namespace

std::string DumpScope(const TCSScope& scope) {
  std::ostringstream out;
  DumpScopeTo(out, 0, scope);
  return out.str();
}

std::string DumpFunction(const TCSFunction& function) {
  std::ostringstream out;
  DumpFunctionTo(out, 0, function);
  return out.str();
}

std::string DumpSpace(const TCSSpace& s) {
  std::ostringstream out;
  {
    TLine l(out, 0, "space");
    // The namespace name "-global-" is printed as no `ns` pair.
    l.Str("ns", s.NameSpace == "-global-" ? "" : s.NameSpace)
        .Flag("strict", s.HasDeclareStrictTypes)
        .Flag("shorttag", s.HasShortOpenTag);
    // The close tag's position is added only when the space holds one.
    if (s.CloseTag) l.Word("close@" + std::to_string(s.CloseTag->LineNr) + ":" + std::to_string(s.CloseTag->CharNr));
  }
  for (const TCSUseSource& u : s.UseSourceList)
    TLine(out, 1, "use").Word(u.Path).Str("name", u.Name).Str("alias", u.Alias).Pos(u);
  DumpConsts(out, 1, s.ConstList);
  DumpComments(out, 1, s.CommentList);
  for (const TCSFunction& f : s.FunctionList) DumpFunctionTo(out, 1, f);
  // Each class line sits at level 1 and its members at level 2.
  for (const TCSClass& c : s.ClassList) {
    TLine(out, 1, "class")
        .Word(c.Name)
        .Pos(c)
        .Extent(c)
        .Str("extends", c.Extends)
        .Flag("final", c.IsFinal)
        .Flag("abstract", c.IsAbstract)
        .Flag("readonly", c.IsReadOnly)
        .Str("doc", c.DocComment);
    DumpConsts(out, 2, c.ConstList);
    DumpProperties(out, 2, c.PropertyList);
    DumpTypeCommon(out, 2, c);
  }
  // Interface lines are named TLines, so that one `extends=` pair per parent can be added in the
  // loop before the line is written.
  for (const TCSInterface& i : s.InterfaceList) {
    TLine l(out, 1, "interface");
    l.Word(i.Name).Pos(i).Extent(i).Str("doc", i.DocComment);
    for (const std::string& e : i.Extends) l.Str("extends", e);
  }
  // The members of the interfaces are printed in a second pass. They follow all interface lines,
  // not each interface's own line.
  for (const TCSInterface& i : s.InterfaceList) {
    DumpConsts(out, 2, i.ConstList);
    DumpTypeCommon(out, 2, i);
  }
  for (const TCSTrait& t : s.TraitList) {
    TLine(out, 1, "trait").Word(t.Name).Pos(t).Extent(t).Str("doc", t.DocComment);
    DumpProperties(out, 2, t.PropertyList);
    DumpTypeCommon(out, 2, t);
  }
  for (const TCSEnum& e : s.EnumList) {
    TLine(out, 1, "enum")
        .Word(e.Name)
        .Pos(e)
        .Extent(e)
        .Flag("backed", e.IsBacked)
        .Str("type", e.EnumType)
        .Str("doc", e.DocComment);
    // Enum cases print their value only when one was written.
    for (const TCSEnumValue& v : e.ValueList) TLine(out, 2, "case").Word(v.Name).Str("value", v.Value).Pos(v);
    DumpTypeCommon(out, 2, e);
  }
  return out.str();
}

void ExpectModels(std::span<const TModelCase> cases) {
  for (const TModelCase& c : cases) {
    SCOPED_TRACE(c.Label);
    const TParseResult r = ParsePhp(c.Code);
    EXPECT_FALSE(r.Failed) << r.Error;
    // The dump is compared even after a parse error, so a failed case reports both the error and
    // the difference.
    EXPECT_EQ(DumpSpace(*r.Space), c.Expected);
  }
}

}  // namespace vintrel::test
