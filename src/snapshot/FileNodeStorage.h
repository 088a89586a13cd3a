#pragma once
// Writes the `node` table while the import walks the project: the root, a node per directory
// and file, and below each PHP file its types, their methods and properties, and below the
// methods their arguments, argument types and result types. Node ids are handed out here:
// 1 for the root, then counting up in writing order. Every node is one INSERT through
// TDataBase::Save.
//
// Use: create it, AddRoot, then Attach it to the record writers of the file phase; every row
// appended through them that stands for a node adds it (RecordPosted). Files that are no PHP
// files have no `file` row: the importer adds their nodes with AddFile (path, 0).
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "db/ActiveRecord.h"
#include "snapshot/ColumnSizes.h"

namespace vintrel {

class TDataBase;
class TActiveRecordRepository;

class TFileNodeStorage {
 public:
  explicit TFileNodeStorage(TDataBase& dataBase);
  TFileNodeStorage(const TFileNodeStorage&) = delete;
  TFileNodeStorage& operator=(const TFileNodeStorage&) = delete;

  /// Node 1: parent 0, level 1, name "root", type "dir"; "/" maps to it.
  void AddRoot();
  /// Writes one node with the next id: `id`, `parent_id`, `file_id` (the current file node),
  /// `code_file_id`, `level`, `name`, `node_type`, `line_nr`, `char_nr`. Returns the id.
  std::int64_t AddNode(std::int64_t parentId, int level, std::int64_t codeFileId, int charNr, int lineNr,
                       std::string_view nodeType, std::string_view name);

  /// Goes on with a node tree already stored, instead of AddRoot: the next node gets
  /// `lastNodeId` + 1 and directories are placed under the stored nodes of `dirNodes`
  /// (directory path -> node id, "/" the root).
  void Resume(std::int64_t lastNodeId, std::map<std::string, std::int64_t, std::less<>> dirNodes);
  /// A directory ("/src/lib"; "\" counts as "/") under the node of its parent directory
  /// (0 when that is unknown); level = number of "/"-separated parts; name = the last part.
  void AddDir(std::string_view path);
  /// A file, placed like a directory; it becomes the current file (`codeFileId`: its `file`
  /// row, 0 for files that are no PHP files).
  void AddFile(std::string_view path, std::int64_t codeFileId);
  /// Types under the current file at file level + 1; each becomes the current type.
  void AddClass(std::string_view name, int lineNr, bool isReadonly, bool isFinal, bool isAbstract, int charNr);
  void AddEnum(std::string_view name, int lineNr, int charNr);
  void AddInterface(std::string_view name, int lineNr, int charNr);
  void AddTrait(std::string_view name, int lineNr, int charNr);
  /// Members under the current type at file level + 2; a method becomes the current method.
  void AddMethod(std::string_view name, int lineNr, bool isStatic, bool isMagic, bool isFinal, std::string_view access,
                 int charNr);
  void AddProperty(std::string_view name, int lineNr, bool isStatic, bool isReadonly, std::string_view access,
                   int charNr);
  /// Under the current method at file level + 3; an argument becomes the current argument.
  void AddMethodResult(std::string_view typeText, int lineNr, int charNr);
  void AddArgument(std::string_view name, int lineNr, int charNr);
  /// Under the current argument at file level + 4.
  void AddArgumentType(std::string_view typeText, int lineNr, int charNr);

  /// Adds the nodes of a row just written through the record writers, when it was appended:
  /// `dir`, `file`, `class`, `enum`, `interface`, `trait`, `property`, `method` (with its
  /// result type) and `argument` (with its type). Arguments of global functions (no
  /// `object_type`) get no node, as their functions get none. Other rows add nothing.
  void RecordPosted(const TActiveRecord& record, TActiveRecordState state);
  /// Makes RecordPosted the listener of the repository's writers. The storage must outlive
  /// the repository's use.
  void Attach(TActiveRecordRepository& repository);

  std::int64_t CurrNodeId() const { return FCurrNodeId; }
  std::int64_t CurrFileNodeId() const { return FCurrFileNodeId; }
  int CurrFileLevel() const { return FCurrFileLevel; }
  std::int64_t CurrCodeFileId() const { return FCurrCodeFileId; }
  std::int64_t CurrTypeNodeId() const { return FCurrTypeNodeId; }
  std::int64_t CurrMethodNodeId() const { return FCurrMethodNodeId; }
  std::int64_t CurrArgumentNodeId() const { return FCurrArgumentNodeId; }

 private:
  /// Appends the node row with the common fields set; the caller may set more, then posts.
  std::int64_t BeginNode(std::int64_t parentId, int level, std::int64_t codeFileId, int charNr, int lineNr,
                         std::string_view nodeType, std::string_view name);
  std::int64_t AddTypeNode(std::string_view nodeType, std::string_view name, int lineNr, int charNr);

  TDataBase& FDataBase;
  TActiveRecord FNode{"node", ColumnTextSizesOf("node")};
  std::map<std::string, std::int64_t, std::less<>> FDirNodes;  // directory path -> node id
  std::int64_t FCurrNodeId = 0;
  std::int64_t FCurrFileNodeId = 0;
  int FCurrFileLevel = 0;
  std::int64_t FCurrCodeFileId = 0;
  std::int64_t FCurrTypeNodeId = 0;
  /// The last function-level row written was a function's (whose arguments get no node).
  bool FInFunction = false;
  std::int64_t FCurrMethodNodeId = 0;
  std::int64_t FCurrArgumentNodeId = 0;
};

}  // namespace vintrel
