#pragma once
// One record writer per snapshot table for one phase of a run; posted rows go straight into
// the database through TDataBase::Save, and a listener (the file node tree) hears of every
// posted row.
// Abbreviations: Dpc = dependency, a type that another type uses.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "db/ActiveRecord.h"

namespace vintrel {

class TDataBase;

class TActiveRecordRepository {
 public:
  /// Hears of every row after it was written: the writer (its fields hold the row, `id`
  /// included) and the state it was posted in (fsAppend or fsEdit).
  using TPostListener = std::function<void(const TActiveRecord&, TActiveRecordState)>;

  explicit TActiveRecordRepository(TDataBase& dataBase);
  TActiveRecordRepository(const TActiveRecordRepository&) = delete;
  TActiveRecordRepository& operator=(const TActiveRecordRepository&) = delete;

  /// The table names that have a writer, in a fixed order.
  static const std::vector<std::string>& TableNames();

  /// The writer of a table; raises std::out_of_range for a table without one.
  TActiveRecord& Record(std::string_view tableName);

  TActiveRecord& Dir() { return Record("dir"); }
  TActiveRecord& File() { return Record("file"); }
  TActiveRecord& FileContent() { return Record("file_content"); }
  TActiveRecord& NameSpace() { return Record("name_space"); }
  TActiveRecord& NameSpaceUsage() { return Record("name_space_usage"); }
  TActiveRecord& Property() { return Record("property"); }
  TActiveRecord& Comment() { return Record("comment"); }
  TActiveRecord& Method() { return Record("method"); }
  TActiveRecord& Function() { return Record("function"); }
  TActiveRecord& Class() { return Record("class"); }
  TActiveRecord& Const() { return Record("const"); }
  TActiveRecord& InterfaceImplement() { return Record("interface_implement"); }
  TActiveRecord& Trait() { return Record("trait"); }
  TActiveRecord& TraitUse() { return Record("trait_use"); }
  TActiveRecord& Argument() { return Record("argument"); }
  TActiveRecord& Interface() { return Record("interface"); }
  TActiveRecord& InterfaceExtend() { return Record("interface_extend"); }
  TActiveRecord& DocCommentParam() { return Record("doc_comment_param"); }
  TActiveRecord& Var() { return Record("var"); }
  TActiveRecord& VarUsage() { return Record("var_usage"); }
  TActiveRecord& TernaryOperator() { return Record("ternary_operator"); }
  TActiveRecord& String() { return Record("string"); }
  TActiveRecord& Enum() { return Record("enum"); }
  TActiveRecord& IfCondition() { return Record("if_condition"); }
  TActiveRecord& ObjectCreate() { return Record("object_create"); }
  TActiveRecord& ReturnStatement() { return Record("return_statement"); }
  TActiveRecord& MethodCall() { return Record("method_call"); }
  TActiveRecord& FunctionCall() { return Record("function_call"); }
  TActiveRecord& ErrorHandling() { return Record("error_handling"); }
  TActiveRecord& LoopCondition() { return Record("loop_condition"); }
  TActiveRecord& Dpc() { return Record("dpc"); }
  TActiveRecord& Summary() { return Record("summary"); }
  TActiveRecord& ValidationResult() { return Record("validation_result"); }
  TActiveRecord& Project() { return Record("project"); }

  TDataBase& DataBase() { return FDataBase; }

  /// Sets the listener that hears of every written row (the file node tree); empty: none.
  void SetPostListener(TPostListener listener) { FOnPosted = std::move(listener); }

  /// For a row being appended whose last fields are known only after the rows that refer to
  /// it: gives it its id (returned) and tells the listener of it now, with the fields set so
  /// far, as if it were posted here. The row is written, once and complete, by a later Post of
  /// the writer with `id` set to that id (the writer may write other rows meanwhile), which
  /// does not tell the listener again.
  std::int64_t Open(TActiveRecord& record);
  /// Posts the open row that `record` still holds, if it holds one (after a failure halfway
  /// through the rows that refer to it: it is written with the fields it has).
  void PostOpenRow(TActiveRecord& record);

 private:
  void RecordPosted(TActiveRecord& record);
  static std::int64_t IdOf(const TActiveRecord& record);

  TDataBase& FDataBase;
  std::map<std::string, std::unique_ptr<TActiveRecord>, std::less<>> FRecords;
  TPostListener FOnPosted;
  /// The open rows (Open): writer and id.
  std::set<std::pair<TActiveRecord*, std::int64_t>> FOpen;
};

}  // namespace vintrel
