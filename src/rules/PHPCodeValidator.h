#pragma once
// The code checks of a validation run, one step each, in the order `Execute` runs them.
#include <string>
#include <string_view>

#include "rules/PHPCodeValidatorBase.h"

namespace vintrel {

class TPHPCodeValidator : public TPHPCodeValidatorBase {
 public:
  using TPHPCodeValidatorBase::TPHPCodeValidatorBase;

  /// Number of steps a run makes.
  static constexpr int kStepCount = 114;

  /// Runs all steps; findings become rows of the result table.
  void Execute();

  // file
  void RequireDeclareStrictTypes();
  void RequireFileTypeCheck();
  void BlockShortOpenTag();
  void BlockPHPCloseTag();
  /// One finding per PHP file the analysis refused, with the reason.
  void ReportFilesNotAnalysed();
  void BlockFunctions();
  void BlockAnonymousFunctions();
  /// `integer`, `boolean`, `double` in written or documented types of arguments, properties
  /// and results.
  void RequireTypeKeywordsInShortForm();
  void RequireAbstractPrefix();
  void BlockAnonymousClass();
  /// Constants declared in classes.
  void BlockUseOfConstants();
  // calls
  void ValidateFunctionCall(const std::string& groupName, const std::string& ruleName, const std::string& filter,
                            const std::string& text, bool isMethodCall);
  // error handling, strings
  void BlockThrowException();
  void BlockExtendedExceptions();
  void BlockTryCatch();
  void BlockTriggerError();
  void BlockDoctypeString();
  void BlockMultiLineString();
  // conditions and loops
  void ValidateIfCondition(const std::string& ruleName, const std::string& filter);
  void BlockTernaryOperator();
  void MaxIfComplexityCount();
  void ValidateLoopCondition(const std::string& ruleName, const std::string& filter);
  void MaxLoopComplexityCount();
  // arguments and results
  void RequireFunctionArgumentNamingConvention();
  void RequireTypeDeclaration(const std::string& groupName);
  void BlockDocCommentDeclaration(const std::string& groupName);
  void BlockAnonymousArgumentTypesForPublicMethod();
  void CheckMaxArgumentCount();
  void RequireResultType();
  void BlockDocCommentResultTypeDeclaration();
  void RequireResultName();
  void BlockResultExpresion();
  void BlockAnonymousResultTypesForPublicMethod();
  // namespaces
  void BlockNameSpaces();
  void CheckNameSpaceNameFormat();
  void CheckMaxSegmentCount();
  // object creation and types
  void BlockStdClass();
  void BlockVarCreate();
  void RequireClassParentheses();
  void BlockInterfaces();
  void BlockTraits();
  void BlockUseOfInterfaces(const std::string& groupName);
  void BlockUseOfTraits(const std::string& groupName);
  void RequireParentClassIsAbstract();
  void CheckMaxMethods(const std::string& groupName, bool isPublic);
  void CheckMaxProperties(const std::string& groupName, bool isPublic);
  void CheckMaxDependencyCount(const std::string& groupName);
  // methods
  void BlockPropertyGetAndSetMethods();
  void BlockStaticMethods();
  void BlockMagicMethod(const std::string& groupName, const std::string& ruleName);
  void RequireVisibilityDeclaration(const std::string& groupName);
  void CheckMaxVarCount();
  void CheckMaxOpenBrackets();
  void CheckMaxTokenCount(const std::string& groupName);
  void CheckMaxLineCount(const std::string& groupName);
  // properties, variables, other
  void BlockAnonymousTypeForProperty();
  void BlockStaticProperties();
  void BlockVarPropertyDeclaration();
  void BlockPromotedProperty();
  void RequireVarNamingConvention();
  void BlockGlobals();
  void BlockMultiDimensionalArray();
  void BlockDebugStatements();
  void BlockPrintStatements();
  void BlockCommandExectueStatements();
  // naming
  void CheckNameFormat(const std::string& groupName);
  void RequireNameFormat(const std::string& groupName, const std::string& filter);
  void RequireTypePostFix(const std::string& groupName, const std::string& filter);
  void CheckNameWordCount(const std::string& groupName, const std::string& filter);
  void CheckRequireNamingConvention(const std::string& groupName, const std::string& nameFieldName,
                                    TDataSetBase& dataSet, const std::string& typeFieldName);

  /// True when the name (without its "$") is based on the type (see the naming-convention test).
  static bool IsNameBasedOnType(const std::string& name, const std::string& type);

 private:
  /// A boolean step over all matching rows with a message made from the current row.
  void BooleanStep(const std::string& groupName, const std::string& ruleName, const std::string& dataSetName,
                   const std::string& filter, const std::function<std::string(TDataSetBase&)>& message);
  /// A limit step: every row passing `filter` whose `field` is above the rule's value, with the
  /// message made from the current row and the limit (as text); with `zeroIsOff`, a value of 0
  /// reports nothing.
  void LimitStep(const std::string& groupName, const std::string& ruleName, TDataSetBase& dataSet,
                 std::string_view filter, const char* field, bool zeroIsOff,
                 const std::function<std::string(TDataSetBase&, const std::string&)>& message);
  /// The base filter of a group's naming steps.
  static std::string NameFilter(const std::string& groupName);
  /// Checks the types of one file for the file-type rule.
  void CheckTypesInFile(const std::string& typeName, int value, TDataSetBase& dataSet, const std::string& fileName,
                        std::int64_t fileId);
};

}  // namespace vintrel
