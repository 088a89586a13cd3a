#pragma once
// Turns the code-structure model of one analysed file (TCSFile) into snapshot rows with their
// naming and size metrics: the file and its text, namespaces, constants, enums, classes,
// interfaces, traits, properties, the links between types, comments, and for every function
// and method its arguments, doc-comment parameters, variables, strings, object creations,
// conditions, loops, calls, return statements and error handling.
//
// Every row is written at once through the record writers (append, set fields, post); the
// writers hand out the ids. Values taken from the project's files travel as bound parameters.
// A text longer than its column is cut to the column's size by the database session (it runs
// in a non-strict mode), so long names or comments never fail the import.
//
// The converter is created once per import: namespaces and variables are remembered over all
// files (one `name_space` row per namespace, one `var` row per variable name). An update derives
// the same rows from the stored ones (snapshot_rules::WriteNameSpaces, WriteVariables); a full run
// does not: read back after all files, a large project's variable usages cost more than writing
// the rows on the way (about 0.3 s of 7 s for 5,000 files, 135,000 usages).
// Abbreviations: CS = code structure, the model of an analysed PHP file.
#include <cstdint>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/DocCommentParser.h"
#include "analysis/PHPCodeStructure.h"
#include "snapshot/SnapshotRules.h"

namespace vintrel {

class TActiveRecord;
class TActiveRecordRepository;
class TPHPInternalFunctions;

/// Running totals of the methods of a type (and of a file's types).
struct TCodeTotals {
  std::int64_t FunctionCount = 0;
  std::int64_t MethodCount = 0;
  std::int64_t PublicMethodCount = 0;
  std::int64_t ProtectedMethodCount = 0;
  std::int64_t PrivateMethodCount = 0;
  std::int64_t StaticMethodCount = 0;
  std::int64_t LogicTokenCount = 0;
  std::int64_t TotalOpenBracketCount = 0;
  std::int64_t MaxNestingDepth = 0;
  std::int64_t IfCount = 0;
  std::int64_t ForeachCount = 0;
  std::int64_t WhileCount = 0;
  std::int64_t SwitchCount = 0;
  std::int64_t ForCount = 0;
  std::int64_t ArgumentCount = 0;
  std::int64_t VarCount = 0;
  std::int64_t ConstCount = 0;
  std::int64_t ControlFlowStatementConditionCount = 0;
  std::int64_t TokenSurface = 0;
  std::int64_t DependencyCount = 0;         ///< not used by the converter
  std::int64_t RelatedDependencyCount = 0;  ///< not used by the converter

  /// Sets every count to 0.
  void Clear() { *this = TCodeTotals(); }
  /// Adds every count of `other`; MaxNestingDepth becomes the larger of the two.
  void Add(const TCodeTotals& other);
};

/// A class that a function body names by a static member, `instanceof` or `catch`
/// (TCSClassReference), with the function's owner and place, for the dependency records.
struct TClassReferenceRecord {
  std::int64_t FileId = 0;
  std::string OwnerType;  ///< "C", "I", "E", "T", or empty in a global function
  std::string OwnerNameSpace;
  std::string OwnerName;
  std::string Kind;  ///< "S", "N" or "K"
  std::string NameSpace;
  std::string Name;
  std::int64_t LineNr = 0;
  std::int64_t CharNr = 0;
};

/// Whether a variable name is one of PHP's superglobals ("$GLOBALS", "$_SERVER", ...): such a
/// variable is global wherever it is used.
bool IsSuperGlobal(std::string_view name);

class TCSFileToDatasetConverter {
 public:
  /// `vendorSubDir`: the project's vendor directories, one per line (CR LF or LF); "\" is
  /// read as "/", a missing leading "/" is added and blank lines are ignored.
  /// `useVendorSubDir`: whether files below them are vendor code.
  TCSFileToDatasetConverter(TActiveRecordRepository& records, const std::string& vendorSubDir, bool useVendorSubDir);
  ~TCSFileToDatasetConverter();
  TCSFileToDatasetConverter(const TCSFileToDatasetConverter&) = delete;
  TCSFileToDatasetConverter& operator=(const TCSFileToDatasetConverter&) = delete;

  /// Writes the rows of one file. Errors of the database (EDataBaseError) propagate; after
  /// any other failure the rows of the file written so far stay (its file and type rows too).
  void Execute(const TCSFile& csFile);
  /// Writes the rows that all files together decide, after the last file: the `name_space`
  /// rows (vendor code while only vendor files declare the namespace) and the `var` rows (their
  /// usage counts and global marks over all files). Their ids were handed out in the order of
  /// first sight, as the rows that refer to them were written.
  void Finish();

  // --- naming and size metrics ---
  /// Naming style of a name (a leading "$" or "_" aside): "P" (PascalCase), "L" (lower case,
  /// one word), "S" (snake_case), "C" (camelCase), "A" (all capitals) or "U" (undetermined:
  /// mixed, no letter, or a "-" in the name).
  static std::string GetNameCase(std::string_view name);
  /// Words of a name by its style: "S"/"A" count the "_" separators (a leading "_" and runs
  /// count once), "P" the runs of capitals, "C" the small first word plus the runs of capitals
  /// (myVarName 3), "L" 1; "U" gives 0.
  static int GetNameWordCount(std::string_view name, std::string_view nameCase);
  /// Number of runs of consecutive capitals A to Z.
  static int GetUpperCaseWordCount(std::string_view name);
  /// LogicTokenCount / TokenCount to one decimal, the decimal rounded half to even from the
  /// exact fraction (7/20, held just below 0.35, gives 0.3). 0 when TokenCount is 0.
  static double GetStructureLogicFactor(std::int64_t tokenCount, std::int64_t logicTokenCount);
  /// The text before the last "\" (empty when there is none).
  static std::string GetNameSpace(std::string_view text);
  /// The text after the last "\" (the whole text when there is none).
  static std::string GetName(std::string_view text);
  /// A written type all of whose parts are scalar types, `null`, `false` or `true` (`int`,
  /// `?string`, `int|null`).
  static bool IsScalar(std::string_view text);
  /// A written type with "array", "object", "mixed" or "iterable" among its parts.
  static bool IsAnonymousType(std::string_view text);

  /// The namespace and name fields of a type reference: one class name resolved as PHP resolves
  /// it and split at its last "\" (`\Lib\Foo` gives "Lib" and "Foo", `Foo` in a file without
  /// namespace "-global-" and "Foo"); a type keyword or any other written type (`int`, `?Foo`,
  /// `A|B`, `Foo[]`) as written, with an empty namespace.
  struct TTypeColumns {
    std::string NameSpace;
    std::string Name;
  };
  /// `documented`: the type of a doc comment, whose keywords include the documentation-only
  /// forms (`scalar`, `resource`, `class-string`, ...).
  static TTypeColumns TypeColumns(const TCSSpace& space, const std::string& written, bool documented = false);

  /// When set, the namespace and class imports of every converted file by its `file` id, so
  /// that the dependency records can resolve the class names of written types that are more
  /// than one name (`?Foo`, `A|B`, `Foo[]`).
  std::map<std::int64_t, TCSNameContext>* NameContexts = nullptr;
  /// When set, receives the class references of every converted function body, in file order.
  std::vector<TClassReferenceRecord>* ClassReferences = nullptr;
  static bool IsDebugStatement(std::string_view text);
  /// The upper-cased name is one of PHP's magic constants (__LINE__, __FILE__ ...).
  static bool IsMagicConstant(std::string_view name);
  /// The lower-cased name is one of PHP's magic methods (__construct, __tostring ...).
  static bool IsMagicMethod(std::string_view name);
  /// A file name without its directory and its extension ("/src/user_list.php" gives
  /// "user_list").
  static std::string FileBaseName(std::string_view fileName);

  // --- function level ---
  /// The source text from (FirstLine, FirstChar) to (LastLine, LastChar), both 1-based and
  /// inclusive, the lines joined without line breaks. Positions outside the text are clipped;
  /// a range that ends before it starts gives an empty text.
  static std::string GetCode(std::string_view content, std::int64_t firstLine, std::int64_t firstChar,
                             std::int64_t lastLine, std::int64_t lastChar);
  /// The same with the text's line starts from GetLineStarts, so that many ranges of one
  /// text cost only their own length, and at most `maxLength` bytes of it.
  static std::string GetCode(std::string_view content, const std::vector<std::size_t>& lineStarts,
                             std::int64_t firstLine, std::int64_t firstChar, std::int64_t lastLine,
                             std::int64_t lastChar, std::size_t maxLength = std::string::npos);
  /// The most of a text excerpt that the conversion reads: more than any `code` or
  /// `line_content` column holds (255 characters).
  static constexpr std::size_t kMaxExcerptBytes = 1024;
  /// Offset of the first character of every line (CR LF, LF and CR end a line); a text
  /// always has a first line, a line break at the end starts an empty last one.
  static std::vector<std::size_t> GetLineStarts(std::string_view content);
  /// Sum of Count over the scope's if and loop conditions.
  static int GetControlFlowStatementConditionCount(const TCSScope& scope);
  /// Number of distinct variable names (exact comparison) of the scope.
  static int GetVarCount(const TCSScope& scope);

  /// One `comment` row per comment of the list (comments of files and types); the row's
  /// `function_name` is left empty whatever `functionName` says.
  void SaveCommentList(const TCSObjectList<TCSComment>& comments, std::int64_t fileId, const std::string& objectName,
                       const std::string& objectType, const std::string& functionName, int functionNr);
  /// Converts all methods of a type, numbering them on from `functionNr` and adding their
  /// figures to `totals`. `ownerWord` is "class", "enum", "trait" or "interface".
  void HandleFunctionList(std::int64_t fileId, TCodeTotals& totals, const TCSTypeObject& typeObject,
                          const TCSSpace& space, int& functionNr, const std::string& ownerWord);
  /// Converts one function: a `method` row with an owner word, else a `function` row, and
  /// the rows of its arguments and body.
  void AddFunction(const TCSSpace& space, const TCSFunction& function, const std::string& ownerWord, int functionNr,
                   const std::string& ownerName, std::int64_t fileId);

  /// True when the directory (a name relative to the root, starting with "/") lies in vendor
  /// code under the converter's settings.
  bool IsVendorDir(std::string_view dirName) const;

 private:
  /// A `var` row, written by Finish: its fields as of the first use of the name, its usage count
  /// and global mark as of all uses.
  struct TVarEntry {
    std::int64_t Id = 0;
    std::string NameCase;
    int WordCount = 0;
    bool IsVendor = false;
    std::int64_t ArrayDimensions = 0;
    std::int64_t UsageCount = 0;
    bool IsGlobal = false;
  };

  void ConvertFile(const TCSFile& csFile);
  /// The id of the namespace's row, handed out at its first declaration; a declaration by a
  /// project file makes it project code.
  std::int64_t NameSpaceId(const std::string& name);
  void WriteNameSpaces();
  void WriteVars();

  void ConvertEnum(const TCSSpace& space, const TCSEnum& csEnum, std::int64_t fileId, int& functionNr);
  void ConvertClass(const TCSSpace& space, const TCSClass& csClass, std::int64_t fileId, int& functionNr);
  void ConvertTrait(const TCSSpace& space, const TCSTrait& trait, std::int64_t fileId, int& functionNr);
  /// One `const` row per constant of a class ("C") or interface ("I").
  void AddTypeConstants(const TCSObjectList<TCSConst>& constants, const char* objectType, const std::string& objectName,
                        std::int64_t fileId);
  void ConvertInterface(const TCSSpace& space, const TCSInterface& interface, std::int64_t fileId, int& functionNr);
  void AddClassProperty(const TCSSpace& space, const TCSProperty& property, const std::string& className,
                        std::int64_t fileId);
  void AddTraitProperty(const TCSSpace& space, const TCSProperty& property, const std::string& traitName,
                        std::int64_t fileId);
  void AddTraitUses(const TCSTypeObject& typeObject, const TCSSpace& space, std::int64_t fileId, std::int64_t classId,
                    std::int64_t enumId, std::int64_t traitId);
  void AddImplements(const TCSTypeObject& typeObject, const TCSSpace& space, std::int64_t classId, std::int64_t enumId);
  /// Sets has_description and description from a doc comment (nothing when it is empty).
  void SetDescription(TActiveRecord& record, const std::string& docComment);
  void SetName(TActiveRecord& record, const std::string& name);

  void AddArguments(const TCSSpace& space, const TCSFunction& function, const TDocComment& doc,
                    TActiveRecord& functionRecord, bool isMethod, const std::string& objectType,
                    const std::string& objectName, int functionNr, std::int64_t fileId);
  void AddVars(const TCSScope& scope, int functionNr, std::int64_t fileId);
  /// The statement rows of a function's body; adds the complexities of its conditions to
  /// `complexity` and the return statements written to `returnStatements`.
  void AddStatements(const TCSSpace& space, const TCSFunction& function, const std::string& objectType,
                     const std::string& objectName, int functionNr, std::int64_t fileId, std::int64_t& complexity,
                     std::int64_t& returnStatements);
  void AddCalls(const TCSScope& scope, const std::string& objectType, const std::string& objectName, int functionNr,
                std::int64_t fileId);
  /// The ternary operators, strings and comments of a function's body.
  void AddBodyTexts(const TCSFunction& function, const std::string& objectType, const std::string& objectName,
                    int functionNr, std::int64_t fileId);
  /// The class references (for the dependency records) and object creations of a function's body.
  void AddCreations(const TCSSpace& space, const TCSFunction& function, const std::string& objectType,
                    const std::string& objectName, int functionNr, std::int64_t fileId);
  /// GetCode over the text of the file being converted (empty outside Execute), at most
  /// kMaxExcerptBytes of it.
  std::string FileCode(std::int64_t firstLine, std::int64_t firstChar, std::int64_t lastLine,
                       std::int64_t lastChar) const;

  TActiveRecordRepository& FRecords;
  const TCSFile* FCSFile = nullptr;
  std::vector<std::size_t> FLineStarts;  ///< of FCSFile->Content, built once per file
  snapshot_rules::TVendorRule FVendorRule;
  bool FIsVendor = false;
  TDocCommentParser FDocCommentParser;
  std::unique_ptr<TPHPInternalFunctions> FPHPIntFunctions;
  TCodeTotals FFileTotals;
  TCodeTotals FClassTotals;
  TCodeTotals FEnumTotals;
  TCodeTotals FTraitTotals;
  TCodeTotals FInterfaceTotals;
  std::map<std::string, std::int64_t> FNameSpaces;
  /// Ids of the namespace rows that only vendor code has declared so far: a file of the
  /// project that declares one of them makes it project code.
  std::set<std::int64_t> FVendorNameSpaces;
  std::map<std::string, TVarEntry> FVars;
};

}  // namespace vintrel
