#pragma once
// The PHP parser: reads the token list of one PHP code block and fills a TCSSpace of the
// code-structure model. It is not grammar driven: it walks the tokens once, reacts to keywords
// and runs a dedicated routine per declaration (namespace, use, define, class, interface,
// trait, enum, function). Function bodies are walked token by token; recording routines for
// calls, object creation, conditions, loops, returns, ternaries and error handling only look
// around the token the walk stands on and never move the cursor.
//
// Input
// -----
// The list must hold no whitespace tokens (the file analysis driver copies only the others), so
// index-based neighbours are the neighbouring meaningful tokens. The input is untrusted: no
// token list makes the parser read past its end, recurse without bound or take more than
// roughly linear time. The look-around scans use tables built once per list
// (TPHPCodeParserIndex; the analysis driver has the tokenizer fill them while it makes the
// list, see IndexToFill), so a long statement with many calls or variables costs no rescans.
//
// Errors
// ------
// Every failure is an EPHPCodeParserError carrying the message and the token where it was found;
// the first error ends the parse of the block (the space keeps what was filled before). Besides
// the fixed messages of the parse routines the parser raises in its own words:
//   - MsgUnexpectedEndOfFile ("Unexpected end of file"), at the last token, when the list ends
//     where a declaration header or a statement still needs a token (a file ending in `class`,
//     `use Foo`, a function header without "{", a condition without its ")");
//   - MsgFunctionsNestedTooDeeply ("Functions nested too deeply"), at the `function` keyword,
//     when closures are nested more than MaxFunctionNesting deep.
// A type body whose closing "}" is missing simply runs to the end of the list (counts stay 0).
//
// Details
// -------
// Texts joined from a run of tokens that the parser only looks at (a static call's
// LineContent, a ternary's Code_, a created class name before it is resolved, the looked-at
// part of an argument default) are cut after MaxJoinedTextLength characters; the snapshot keeps
// at most 254 of them. Loops, echo/print calls and error-handling items are named after their
// keyword in lower case. A `throw` or `trigger_error` statement without end stops at the last
// token. An anonymous class (`new class`) is recorded without a name, and brackets nested in a
// parameter's default value do not end the parameter list. The modifiers of a property or a
// promoted parameter are found also before a nullable, qualified or union type, whose recorded
// type stays the word that was found first walking back from the variable.
// Abbreviations: CS = code structure, the model of an analysed PHP file.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "analysis/PHPCodeStructure.h"
#include "analysis/TokenList.h"

namespace vintrel {

class TPHPCodeParserIndex;

/// The exception class of the analysis: a message and the token where it was found (or none).
class EPHPCodeParserError : public std::runtime_error {
 public:
  EPHPCodeParserError(const std::string& msg, const TToken* token);

  /// The token, owned by the parsed list: valid only while that list lives. Use LineNr/CharNr
  /// after the list is gone.
  const TToken* FToken = nullptr;
  bool HasToken = false;
  int32_t LineNr = 0;   ///< the token's line, 0 without token
  uint32_t CharNr = 0;  ///< the token's character, 0 without token
};

using TPHPCodeParserStartEvent = std::function<void(int32_t tokenCount)>;
using TPHPCodeParserProgressEvent = std::function<void(int32_t tokenNumber)>;

/// The type written before a parameter's or property's variable `var`, in source order: words
/// joined by "\" (`\Lib\Foo`), a leading "?", "|" and "&" between parts and balanced
/// parentheses (`(A&B)|null`). A by-reference "&" and a variadic "..." right before the variable
/// are no part of it. Returns the token before the type (before the variable when there is no
/// type), or none at the start of the list.
const TToken* WrittenTypeBefore(const TTokenList& list, const TToken* var, std::string& type);
/// The token before / after `t` with whitespace passed over; none at the end of the list.
const TToken* PrevSolid(const TTokenList& list, const TToken* t);
const TToken* NextSolid(const TTokenList& list, const TToken* t);

class TPHPCodeParser {
 public:
  static constexpr const char* MsgUnexpectedEndOfFile = "Unexpected end of file";
  static constexpr const char* MsgFunctionsNestedTooDeeply = "Functions nested too deeply";
  /// Deepest allowed nesting of functions (closures in closures): a body's strings and
  /// variables are recorded again for every function around it, so the limit also bounds the
  /// size of the model.
  static constexpr int MaxFunctionNesting = 16;
  static constexpr std::size_t MaxJoinedTextLength = 256;

  TPHPCodeParser();
  ~TPHPCodeParser();
  TPHPCodeParser(const TPHPCodeParser&) = delete;
  TPHPCodeParser& operator=(const TPHPCodeParser&) = delete;

  /// Parses the whole block `list` into `space`. Raises EPHPCodeParserError.
  void Execute(TTokenList& list, TCSSpace& space);

  [[noreturn]] static void RaiseError(const std::string& msg, const TToken* token);

  // The routines below are the steps of Execute. They may be called on their own for the list
  // last given to Execute (or any whitespace-free list: its look-up tables are built on demand).

  /// Modifiers and doc comment before a function or type keyword at `token`.
  std::unique_ptr<TCSMetaData> ParseMetaData(TTokenList& list, TToken* token);
  /// Modifiers, type and doc comment before a property's variable at `token`. The type is the
  /// whole written type before the variable (`?Foo`, `\Lib\Foo`, `int|string`, `(A&B)|null`).
  std::unique_ptr<TCSMetaData> ParsePropertyMetaData(TTokenList& list, TToken* token);
  // Called with the cursor on the type keyword; return with it on the closing "}" (or at the
  // end of the list). A class keyword directly after `new` is an anonymous class: it gets no
  // name and its header (arguments, extends, implements) starts right after the keyword.
  void ParseClass(TCSSpace& space, TCSClass& csClass, TTokenList& list);
  void ParseInterface(TCSSpace& space, TCSInterface& csInterface, TTokenList& list);
  void ParseTrait(TCSSpace& space, TCSTrait& csTrait, TTokenList& list);
  void ParseEnum(TCSSpace& space, TCSEnum& csEnum, TTokenList& list);
  /// Called with the cursor on `const`: every constant of the declaration (`const A = 1, B = 2;`,
  /// typed `const int A = 1;`) is added to `constList`, named by the word before its "=", at
  /// its value's first token, with the value as written (a single token as its content, a longer
  /// value its tokens joined). Returns the constants added; the cursor ends on the ";".
  std::vector<TCSConst*> ParseConstList(TCSObjectList<TCSConst>& constList, TTokenList& list);
  /// Called with the cursor on the property's variable. `previous` is the type's property
  /// before it, whose modifiers and type a property after "," shares.
  void ParseProperty(TCSProperty& csProperty, TTokenList& list, const TCSProperty* previous = nullptr);
  /// Tokens from StartToken to EndToken (both included) that are neither "cmt" nor "doc"; 0
  /// when the end lies before the start.
  uint32_t GetTokenCount(TTokenList& list, const TToken* startToken, const TToken* endToken);

  /// One function, method or closure; the cursor is on `function` (on `fn` for an arrow
  /// function). Returns with the cursor on the body's closing "}" (or, without a body, and
  /// always for an arrow function, on the last header token).
  void ParseFunction(TCSSpace& space, TCSFunction& csFunction, bool isMethod, bool isInterfaceMethod, TTokenList& list,
                     bool isArrowFunction = false);
  /// StartToken is the called name.
  void ParseFunctionCall(TCSScope& scope, TTokenList& list, TToken* startToken);
  /// The cursor is on `if`.
  void ParseIfConditions(TCSScope& scope, TTokenList& list);
  /// The cursor is on `foreach`, `while` or `for`.
  void ParseLoop(TCSScope& scope, TTokenList& list);
  void SetCondition(TTokenList& list, TToken* token, TCSCondition& csCondition);
  /// The cursor is on `return`.
  void ParseReturnStatement(TCSSpace& space, TCSFunction& csFunction, TTokenList& list);
  /// StartToken is `new`.
  TCSObjectCreate* ParseObjectCreate(TCSSpace& space, TCSScope& scope, TToken* startToken, TTokenList& list);
  /// StartToken is the "?".
  void ParseTernaryOperator(TCSScope& scope, TTokenList& list, TToken* startToken);
  /// The cursor is on try, catch, finally, throw or trigger_error; the classes a catch names
  /// become class references of the scope.
  void ParseErrorHandling(TCSSpace& space, TCSScope& scope, TTokenList& list);
  /// A class reference of kind `kind` ("S", "N", "K") for the name whose tokens run from
  /// `first` to `last`, unless it names no class (self, static, parent, a variable).
  void AddClassReference(TCSSpace& space, TCSScope& scope, const TToken* first, const TToken* last, const char* kind);
  /// From the "(" at StartToken: the ")" where the parenthesis depth returns to 0, or none.
  TToken* FindClosingParenthesesToken(TTokenList& list, TToken* startToken);
  /// With StartCount 0: from the next "{" after StartToken, the "}" where the brace depth
  /// returns to 0; otherwise counting from StartCount at the token after StartToken. None when
  /// the list ends first.
  TToken* FindClosingBracketToken(TTokenList& list, TToken* startToken, int32_t startCount);

  /// The look-up tables, to be filled while the list for the next Execute is made (see
  /// TPHPCodeParserIndex::Begin). Execute then takes them as they are when they were finished
  /// for its list, and builds them anew otherwise.
  TPHPCodeParserIndex& IndexToFill();
  /// Look-ups in the tables so far (TPHPCodeParserIndex::Steps; counted when kCountTokenSteps).
  std::uint64_t IndexSteps() const;

  TPHPCodeParserStartEvent FOnStart;        ///< optional; fired by Execute with the token count
  TPHPCodeParserProgressEvent FOnProgress;  ///< optional; never fired

 private:
  /// Where the calls met so far start, by the index of their name: a chain of calls walks back
  /// over each link once.
  std::unordered_map<int32_t, int32_t> FCallStarts;
  std::unique_ptr<TPHPCodeParserIndex> FIndex;
  bool FIndexFilled = false;  ///< IndexToFill was called since the last Execute
  /// During Execute: the list holds no whitespace tokens, so stepping on needs no test.
  bool FPlainList = false;
  /// During Execute: the list being parsed, whose tables are known to be built (the list does
  /// not change while it is parsed).
  const TTokenList* FIndexedList = nullptr;
  int FFunctionDepth = 0;
  /// The named class, interface, trait or enum being parsed: its letter and name, given to
  /// the closures and anonymous classes' methods found inside it (TCSFunction::OwnerType).
  std::string FOwnerType;
  std::string FOwnerName;
  friend class TOwnerScope;

  /// The look-up tables of `list`, built when they are missing or belong to another list.
  const TPHPCodeParserIndex& Index(TTokenList& list) {
    if (&list != FIndexedList) return IndexSlow(list);
    return *FIndex;
  }
  const TPHPCodeParserIndex& IndexSlow(TTokenList& list);
  /// Consumes: the list's Next (none at the end).
  TToken* GetNext(TTokenList& list) { return FPlainList ? list.NextRaw() : list.Next(); }
  /// Consumes the next token; raises MsgUnexpectedEndOfFile when there is none.
  TToken* NeedNext(TTokenList& list);
  [[noreturn]] void RaiseEndOfFile(TTokenList& list);
  void ParseBody(TCSSpace& space, TCSFunction& csFunction, TTokenList& list, TToken* startToken);
  void CollectStringsAndVars(TCSScope& scope, TTokenList& list, int32_t first, int32_t last);
  void ParseArgumentDefault(TCSSpace& space, TCSScope& scope, TCSArgument& argument, TTokenList& list);
};

}  // namespace vintrel
