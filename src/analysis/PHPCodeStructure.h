#pragma once
// Code-structure model: the in-memory result of analysing one PHP file. A tree of plain
// objects rooted in a TCSFile, filled by the parser (TPHPCodeParser) and read by the snapshot
// conversion. Every object owns its lists and everything in them; freeing the TCSFile frees
// the whole tree. Fields are public and named as the rest of the program refers to them.
//
// Defaults: booleans false, numbers 0, strings empty, unless a field says otherwise.
// Positions (LineNr, CharNr) count from 1 and are those of a token; "Last" positions give the
// token where a construct ends.
// Abbreviations: CS = code structure, the model of an analysed PHP file.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vintrel {

class TToken;

/// Owning list of model objects in insertion order. Iterating yields the objects themselves
/// (T&), not the owning pointers.
template <class T>
class TCSObjectList {
 public:
  using TStore = std::vector<std::unique_ptr<T>>;

  template <class TBase>
  class TIterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = T*;
    using reference = T&;
    TIterator() = default;
    explicit TIterator(TBase it) : FIt(it) {}
    T& operator*() const { return **FIt; }
    T* operator->() const { return FIt->get(); }
    TIterator& operator++() {
      ++FIt;
      return *this;
    }
    TIterator operator++(int) {
      TIterator old = *this;
      ++FIt;
      return old;
    }
    bool operator==(const TIterator& other) const { return FIt == other.FIt; }
    bool operator!=(const TIterator& other) const { return FIt != other.FIt; }

   private:
    TBase FIt{};
  };
  using iterator = TIterator<typename TStore::iterator>;
  using const_iterator = TIterator<typename TStore::const_iterator>;

  TCSObjectList() = default;
  TCSObjectList(const TCSObjectList&) = delete;
  TCSObjectList& operator=(const TCSObjectList&) = delete;
  TCSObjectList(TCSObjectList&&) noexcept = default;
  TCSObjectList& operator=(TCSObjectList&&) noexcept = default;

  /// Takes ownership of `item`, appends it and returns it.
  T* Add(std::unique_ptr<T> item) {
    T* raw = item.get();
    // A list that gets an item mostly gets a few: room for 8 at once spares the first steps
    // of growing.
    if (FItems.capacity() == 0) FItems.reserve(8);
    FItems.push_back(std::move(item));
    return raw;
  }

  /// Room for `n` more items (a hint).
  void Reserve(std::size_t n) { FItems.reserve(FItems.size() + n); }

  int Count() const { return static_cast<int>(FItems.size()); }
  std::size_t size() const { return FItems.size(); }
  bool empty() const { return FItems.empty(); }
  T& operator[](std::size_t index) { return *FItems[index]; }
  const T& operator[](std::size_t index) const { return *FItems[index]; }
  T& Last() { return *FItems.back(); }
  const T& Last() const { return *FItems.back(); }

  iterator begin() { return iterator(FItems.begin()); }
  iterator end() { return iterator(FItems.end()); }
  const_iterator begin() const { return const_iterator(FItems.cbegin()); }
  const_iterator end() const { return const_iterator(FItems.cend()); }

 private:
  TStore FItems;
};

using TCSStringList = std::vector<std::string>;

/// Base of all named parts of the model.
class TCSObject {
 public:
  explicit TCSObject(std::string name = {}, std::uint32_t charNr = 0, std::uint32_t lineNr = 0)
      : Name(std::move(name)), LineNr(lineNr), CharNr(charNr) {}
  TCSObject(const TCSObject&) = delete;
  TCSObject& operator=(const TCSObject&) = delete;
  ~TCSObject() = default;

  // The parts of the model are many small objects made and freed file by file: they come from
  // free lists per size kept by each thread (the memory is kept for the next file). Objects
  // are always freed as their own type (the lists hold exact types), so the size passed to
  // delete is the size they were made with.
  static void* operator new(std::size_t size);
  static void operator delete(void* ptr, std::size_t size) noexcept;

  std::string Name;          ///< the construct's name as written
  std::uint32_t LineNr = 0;  ///< where the construct starts
  std::uint32_t CharNr = 0;
  std::string LineContent;       ///< reconstructed source line of a static call; empty otherwise
  std::uint32_t TokenCount = 0;  ///< logic tokens (neither "cmt" nor "doc") from start to closing token
  std::int32_t LineCount = 0;    ///< closing token's line - start token's line + 1
};

class TCSArgument : public TCSObject {
 public:
  using TCSObject::TCSObject;
  std::string VarType;      ///< type tokens before the variable, joined
  std::string Default;      ///< default value text
  std::string DefaultType;  ///< part of Default before its last "::", else empty
  bool IsPromotedProperty = false;
  bool IsReadOnlyProperty = false;
  std::string PropertyAccess;  ///< "public", "protected" or "private" as written
};

class TCSProperty : public TCSObject {
 public:
  using TCSObject::TCSObject;
  std::string Access = "public";
  bool HasAccessModifier = false;  ///< public, protected or private written (not `var`, not left out)
  std::string VarType;             ///< the single token before the variable when it is not a modifier
  std::string Default;             ///< tokens after "=" up to ";", each with GetContent, joined
  bool IsStatic = false;
  bool IsReadOnly = false;
  std::string DocComment;
  bool IsVar = false;  ///< declared with `var`
};

class TCSConst : public TCSObject {
 public:
  using TCSObject::TCSObject;
  std::string Value;   ///< content of the single value token after "="
  std::string Access;  ///< empty for interface and define constants
  bool HasAccessModifier = false;
};

class TCSEnumValue : public TCSObject {
 public:
  using TCSObject::TCSObject;
  std::string Value;
};

/// A top-level `use A\B\C as D;`.
class TCSUseSource : public TCSObject {
 public:
  using TCSObject::TCSObject;
  std::string Path;   ///< A\B\C
  std::string Alias;  ///< D, or empty
  /// "" for a class import, "function" or "const" for `use function` and `use const`.
  std::string Kind;
};

class TCSUseTrait : public TCSObject {
 public:
  using TCSObject::TCSObject;
};

class TCSComment : public TCSObject {
 public:
  using TCSObject::TCSObject;
  std::string Value;  ///< the whole comment text
};

class TCSString : public TCSObject {
 public:
  using TCSObject::TCSObject;
  std::string Type_;  ///< "sqstr", "dqstr", "heredoc" or "nowdoc"
  std::string Value;
};

class TCSVar : public TCSObject {
 public:
  using TCSObject::TCSObject;
  std::uint32_t LastLineNr = 0;
  std::uint32_t LastCharNr = 0;
  std::string Value;
  std::int32_t ArrayDimension = 0;
  bool IsArray = false;
  bool IsGlobal = false;
};

class TCSFunctionCall : public TCSObject {
 public:
  using TCSObject::TCSObject;
  bool IsStatic = false;
  bool IsMethod = false;
  bool IsChained = false;
  bool HasNullSaveOperator = false;
  bool HasAnonymousFunction = false;
  bool HasFunctionCall = false;
  bool IsInternCall = false;
  std::uint32_t LastLineNr = 0;
  std::uint32_t LastCharNr = 0;
};

/// A class named in a function body other than by `new`: `Name` is the resolved name, `Kind`
/// "S" for a static member (`Foo::bar()`, `Foo::BAR`, `Foo::$x`; not `Foo::class`, which is
/// only the name), "N" for `instanceof Foo`, "K" for `catch (Foo $e)`; the position is the name's.
class TCSClassReference : public TCSObject {
 public:
  using TCSObject::TCSObject;
  std::string Kind;
};

class TCSObjectCreate : public TCSObject {
 public:
  using TCSObject::TCSObject;
  std::uint32_t LastLineNr = 0;
  std::uint32_t LastCharNr = 0;
  std::string VarName;
  bool HasParentheses = false;
};

class TCSCondition : public TCSObject {
 public:
  using TCSObject::TCSObject;
  std::uint32_t LastLineNr = 0;
  std::uint32_t LastCharNr = 0;
  std::int32_t Count = 0;
  bool HasAssign = false;
  bool HasNumericalExpression = false;
  bool HasStringExpression = false;
  bool HasBrackets = false;
  std::int32_t Complexity = 0;
};

class TCSIfCondition : public TCSCondition {
 public:
  using TCSCondition::TCSCondition;
};

class TCSLoopCondition : public TCSCondition {
 public:
  using TCSCondition::TCSCondition;
};

class TCSReturnStatement : public TCSObject {
 public:
  using TCSObject::TCSObject;
  std::uint32_t LastLineNr = 0;
  std::uint32_t LastCharNr = 0;
  std::string ReturnType;  ///< "void", "value", "var", "property" or "expression"
  bool HasAssign = false;
  bool HasNumericalExpression = false;
  bool HasStringExpression = false;
  bool HasObjectCreate = false;
  bool HasAnonymousFunction = false;
  bool HasFunctionCall = false;
  bool HasMethodCall = false;
};

class TCSErrorHandling : public TCSObject {
 public:
  using TCSObject::TCSObject;
  std::uint32_t LastLineNr = 0;
  std::uint32_t LastCharNr = 0;
};

class TCSTernaryOperator : public TCSObject {
 public:
  using TCSObject::TCSObject;
  std::string Code_;  ///< reconstructed expression text
  /// The condition before the "?": 1 plus its logical operators, and what it holds.
  std::int32_t Count = 1;
  bool HasAssign = false;
  bool HasNumericalExpression = false;
  bool HasStringExpression = false;
};

/// What one function body contains.
class TCSScope {
 public:
  TCSScope() = default;
  TCSScope(const TCSScope&) = delete;
  TCSScope& operator=(const TCSScope&) = delete;

  std::int64_t TokenSurface =
      0;  ///< sum over the body's tokens of their brace depth (64 bits: a deeply nested large body passes 2^31)
  std::int32_t TokenCount = 0;    ///< tokens strictly inside the body braces, "cmt" excluded
  std::int32_t OpenBrackets = 0;  ///< number of "{" inside the body
  std::int32_t MaxOpenBrackets = 0;
  std::int32_t IfCount = 0;
  std::int32_t SwitchCount = 0;
  std::int32_t ForeachCount = 0;
  std::int32_t ForCount = 0;
  std::int32_t WhileCount = 0;
  std::int32_t BracketBlockCount = 0;
  std::int32_t MaxBlockBracketTokenCount = 0;

  TCSObjectList<TCSString> StringList;
  TCSObjectList<TCSVar> VarList;
  TCSObjectList<TCSFunctionCall> FunctionCallList;
  TCSObjectList<TCSObjectCreate> ObjectCreateList;
  TCSObjectList<TCSIfCondition> IfConditionList;
  TCSObjectList<TCSErrorHandling> ErrorHandlingList;
  TCSObjectList<TCSTernaryOperator> TernaryOperatorList;
  TCSObjectList<TCSLoopCondition> LoopConditionList;
  TCSObjectList<TCSComment> CommentList;
  /// Classes named by static members, `instanceof` and `catch` (self, static and parent left out).
  TCSObjectList<TCSClassReference> ClassReferenceList;
};

/// A function, method or closure.
class TCSFunction : public TCSObject {
 public:
  using TCSObject::TCSObject;
  std::string Access = "public";  ///< "public", "private" or "protected"
  bool HasAccessModifier = false;
  bool IsStatic = false;
  bool IsFinal = false;
  bool IsAbstract = false;
  std::string ResultType;
  std::string DocComment;
  bool IsAnonymous = false;
  /// For a function written inside a named class, interface, trait or enum without being one
  /// of its methods (a closure in a method, a method of an anonymous class): that type's letter
  /// ("C", "I", "T", "E") and name. Empty for methods and for functions outside any type.
  std::string OwnerType;
  std::string OwnerName;
  TCSScope Scope;
  TCSObjectList<TCSArgument> ArgumentList;
  TCSObjectList<TCSReturnStatement> ReturnStatementList;
};

/// Common part of classes, interfaces, traits and enums.
class TCSTypeObject : public TCSObject {
 public:
  using TCSObject::TCSObject;
  TCSObjectList<TCSFunction> FunctionList;  ///< the methods
  TCSObjectList<TCSUseTrait> UseTraitList;
  TCSStringList ImplementList;  ///< one entry per word after `implements`
  TCSObjectList<TCSComment> CommentList;
};

class TCSClass : public TCSTypeObject {
 public:
  using TCSTypeObject::TCSTypeObject;
  std::string Extends;  ///< resolved name of the single token after `extends`
  bool IsFinal = false;
  bool IsAbstract = false;
  bool IsReadOnly = false;
  std::string DocComment;
  TCSObjectList<TCSConst> ConstList;
  TCSObjectList<TCSProperty> PropertyList;
};

class TCSInterface : public TCSTypeObject {
 public:
  using TCSTypeObject::TCSTypeObject;
  TCSStringList Extends;  ///< each word after `extends` up to "{"
  std::string DocComment;
  TCSObjectList<TCSConst> ConstList;
};

class TCSTrait : public TCSTypeObject {
 public:
  using TCSTypeObject::TCSTypeObject;
  std::string DocComment;
  TCSObjectList<TCSProperty> PropertyList;
};

class TCSEnum : public TCSTypeObject {
 public:
  using TCSTypeObject::TCSTypeObject;
  std::string DocComment;
  bool IsBacked = false;
  std::string EnumType;
  TCSObjectList<TCSEnumValue> ValueList;
};

class TCSCloseTag {
 public:
  TCSCloseTag(std::uint32_t lineNr = 0, std::uint32_t charNr = 0) : LineNr(lineNr), CharNr(charNr) {}
  std::uint32_t LineNr = 0;
  std::uint32_t CharNr = 0;
};

/// The global namespace's name.
inline constexpr const char* CSGlobalNameSpace = "-global-";

/// What the class references of one file resolve against: its namespace and its class imports
/// (`use A\B\C;` imports `C`, `use A\B\C as D;` imports `D`, both standing for `A\B\C`).
/// Resolved names are qualified with the namespace in front ("A\B\C"); a class of the global
/// namespace is "-global-\" + its name, as declared types are stored.
class TCSNameContext {
 public:
  std::string NameSpace = CSGlobalNameSpace;
  /// Imported name (lower case: PHP compares class names without regard to letter case) and
  /// the qualified name it stands for (without a leading "\"), in the order of the imports.
  std::vector<std::pair<std::string, std::string>> Imports;

  void AddImport(const std::string& path, const std::string& alias);
  /// The qualified name a class reference stands for, as PHP resolves it: "" for "", a type
  /// keyword (`int`, `self`, `static`, `null`, ...) and any written type that is not one name
  /// (`?Foo`, `A|B`) unchanged; `\A\B` is `A\B`; `namespace\A` is A in the current namespace;
  /// an unqualified name is an import's, else the current namespace's; a qualified name whose
  /// first part is imported continues that import (`Stmt\Echo_` after `use Lib\Node\Stmt;`),
  /// else it is relative to the current namespace. Names starting with "-global-\" are
  /// returned unchanged.
  std::string Resolve(const std::string& name) const;
};

/// One PHP code block from its open tag (the position is the open tag's; Name stays empty).
/// TokenCount (inherited) is the number of tokens in the block, whitespace excluded.
class TCSSpace : public TCSObject {
 public:
  using TCSObject::TCSObject;

  bool HasDeclareStrictTypes = false;
  std::string NameSpace = CSGlobalNameSpace;  ///< e.g. App\Models, no leading backslash
  bool HasShortOpenTag = false;
  std::unique_ptr<TCSCloseTag> CloseTag;  ///< position of the closing "?>", or none
  TCSObjectList<TCSUseSource> UseSourceList;
  TCSObjectList<TCSConst> ConstList;        ///< constants made with define
  TCSObjectList<TCSFunction> FunctionList;  ///< top-level, nested and anonymous functions
  TCSObjectList<TCSClass> ClassList;
  TCSObjectList<TCSTrait> TraitList;
  TCSObjectList<TCSInterface> InterfaceList;
  TCSObjectList<TCSEnum> EnumList;
  TCSObjectList<TCSComment> CommentList;  ///< comments outside types and functions

  /// The qualified name a type reference stands for, resolved as TCSNameContext::Resolve does
  /// with this block's namespace and class imports.
  std::string GetSoucePathByName(const std::string& objectName) const;
  /// This block's namespace and class imports (function and constant imports left out).
  TCSNameContext NameContext() const;

 private:
  /// NameContext() as of the namespace and number of imports it was made for.
  mutable TCSNameContext FContext;
  mutable std::size_t FContextImports = static_cast<std::size_t>(-1);
};

/// One analysed file.
class TCSFile {
 public:
  TCSFile() = default;
  TCSFile(const TCSFile&) = delete;
  TCSFile& operator=(const TCSFile&) = delete;

  std::string Filename;  ///< relative to the project root, as the import gives it
  std::uint32_t LineCount = 0;
  std::string MD5;  ///< 32 lower-case hexadecimal digits
  TCSObjectList<TCSSpace> SpaceList;
  std::string ErrorMsg;
  std::uint32_t ErrorLineNr = 0;
  std::uint32_t ErrorCharNr = 0;
  std::string Content;
  std::uint32_t ElapsedMilliseconds = 0;
};

/// Parser scratch: the modifiers and doc comment found before a declaration, and StartToken,
/// the earliest token that belongs to it (not owned).
class TCSMetaData {
 public:
  std::string Access = "public";
  bool HasAccessModifier = false;
  bool IsStatic = false;
  bool IsFinal = false;
  bool IsAbstract = false;
  bool IsReadOnly = false;
  bool UseVarKeyword = false;
  std::string DocComment;
  std::string VarType;
  TToken* StartToken = nullptr;
};

}  // namespace vintrel
