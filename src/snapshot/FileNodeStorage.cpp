/*
 * Builds the `node` tree of a snapshot from the rows the file phase posts: Attach makes every
 * appended row of the repository reach RecordPosted, which turns `dir`, `file`, type, `property`,
 * `method` and `argument` rows into node rows saved through the database. Ids are handed out one
 * after another from the last id, and directories are remembered by path so that later entries
 * find their parent. The current file, type, method and argument node ids are shared state, so a
 * file's row must come before its types, a type before its methods and properties, and a method
 * before its arguments. Resume or AddRoot sets the starting id and directory map before the first
 * row.
 */
#include "snapshot/FileNodeStorage.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "snapshot/ActiveRecordRepository.h"
#include "db/DataBase.h"
#include "util/TavikFileHelper.h"

namespace vintrel {

namespace {

// Levels count the root as 1: "/src" gives 2 and "/src/a.php" gives 3.
int PartCount(std::string_view path) { return static_cast<int>(std::count(path.begin(), path.end(), '/')) + 1; }

// "/src/a.php" gives "a.php"; a path without "/" is returned whole.
std::string_view LastPart(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Field values of a posted row; a field the row did not set reads as empty, 0 or false
// (a writer keeps the values of earlier rows in fields this row left alone).
const TActiveRecordField* SetField(const TActiveRecord& record, std::string_view name) {
  const TActiveRecordField* field = record.FindField(name);
  return field && field->HasValue() ? field : nullptr;
}

// Integer and boolean fields are turned into text ("1"/"0" for a boolean); any other type reads as
// empty.
std::string TextOf(const TActiveRecord& record, std::string_view name) {
  const TActiveRecordField* field = SetField(record, name);
  if (!field) return {};
  switch (field->DataType()) {
    case ftString:
      return field->AsString();
    case ftInteger:
      return std::to_string(field->AsInteger());
    case ftBoolean:
      return field->AsBoolean() ? "1" : "0";
    default:
      return {};
  }
}

// A string field is parsed from its start: "12abc" gives 12, and text without leading digits
// leaves 0; a float is cut towards zero.
std::int64_t IntegerOf(const TActiveRecord& record, std::string_view name) {
  const TActiveRecordField* field = SetField(record, name);
  if (!field) return 0;
  switch (field->DataType()) {
    case ftInteger:
      return field->AsInteger();
    case ftBoolean:
      return field->AsBoolean() ? 1 : 0;
    case ftFloat:
      return static_cast<std::int64_t>(field->AsFloat());
    case ftString: {
      std::int64_t value = 0;
      const std::string& text = field->AsString();
      std::from_chars(text.data(), text.data() + text.size(), value);
      return value;
    }
    default:
      return 0;
  }
}

// A value outside the 32-bit range becomes 0, not the nearest bound.
int SmallIntegerOf(const TActiveRecord& record, std::string_view name) {
  const std::int64_t value = IntegerOf(record, name);
  return value > INT32_MAX || value < INT32_MIN ? 0 : static_cast<int>(value);
}

// Only "1" and "true" count as true in a string field; "TRUE" or "yes" read as false.
bool BooleanOf(const TActiveRecord& record, std::string_view name) {
  const TActiveRecordField* field = SetField(record, name);
  if (!field) return false;
  switch (field->DataType()) {
    case ftBoolean:
      return field->AsBoolean();
    case ftInteger:
      return field->AsInteger() != 0;
    case ftString:
      return field->AsString() == "1" || field->AsString() == "true";
    default:
      return false;
  }
}

}  // namespace

// Every Post of the node writer saves its row at once, so a node exists in the database as soon as
// its Add method returns.
TFileNodeStorage::TFileNodeStorage(TDataBase& dataBase) : FDataBase(dataBase) {
  FNode.SetPostHandler([this](TActiveRecord& record) { FDataBase.Save(record); });
}

// Fills a new row without posting it, so callers can set more fields (flags, access) before the
// single Post; the file id comes from the last AddFile.
std::int64_t TFileNodeStorage::BeginNode(std::int64_t parentId, int level, std::int64_t codeFileId, int charNr,
                                         int lineNr, std::string_view nodeType, std::string_view name) {
  const std::int64_t id = FCurrNodeId + 1;
  FNode.Append();
  FNode.FieldByName("id").SetAsInteger(id);
  FNode.FieldByName("parent_id").SetAsInteger(parentId);
  FNode.FieldByName("file_id").SetAsInteger(FCurrFileNodeId);
  FNode.FieldByName("code_file_id").SetAsInteger(codeFileId);
  FNode.FieldByName("level").SetAsInteger(level);
  FNode.FieldByName("name").SetAsString(name);
  FNode.FieldByName("node_type").SetAsString(nodeType);
  FNode.FieldByName("line_nr").SetAsInteger(lineNr);
  FNode.FieldByName("char_nr").SetAsInteger(charNr);
  // The id counts as handed out even when the write fails: the next node never reuses it.
  FCurrNodeId = id;
  return id;
}

std::int64_t TFileNodeStorage::AddNode(std::int64_t parentId, int level, std::int64_t codeFileId, int charNr,
                                       int lineNr, std::string_view nodeType, std::string_view name) {
  const std::int64_t id = BeginNode(parentId, level, codeFileId, charNr, lineNr, nodeType, name);
  FNode.Post();
  return id;
}

// The root is the parent of the top-level directories, found under the path "/".
void TFileNodeStorage::AddRoot() {
  const std::int64_t id = AddNode(0, 1, 0, 0, 0, "dir", "root");
  FDirNodes["/"] = id;
}

// Continues numbering after `lastNodeId` and takes over the directory nodes already written, so
// new nodes neither reuse ids nor lose their parents.
void TFileNodeStorage::Resume(std::int64_t lastNodeId, std::map<std::string, std::int64_t, std::less<>> dirNodes) {
  FCurrNodeId = lastNodeId;
  FDirNodes = std::move(dirNodes);
}

// A directory whose parent was never added gets parent id 0; it is stored by its full path so its
// own entries can find it.
void TFileNodeStorage::AddDir(std::string_view path) {
  const std::string slashPath(path);
  auto parent = FDirNodes.find(TTavikFileHelper::GetParentDir(slashPath));
  const std::int64_t parentId = parent == FDirNodes.end() ? 0 : parent->second;
  const std::int64_t id = AddNode(parentId, PartCount(slashPath), 0, 0, 0, "dir", LastPart(slashPath));
  FDirNodes[slashPath] = id;
}

// Sets the file that later type, method and argument nodes belong to and hang under, until the
// next file.
void TFileNodeStorage::AddFile(std::string_view path, std::int64_t codeFileId) {
  const std::string slashPath(path);
  FCurrCodeFileId = codeFileId;
  auto parent = FDirNodes.find(TTavikFileHelper::GetParentDir(slashPath));
  const std::int64_t parentId = parent == FDirNodes.end() ? 0 : parent->second;
  FCurrFileLevel = PartCount(slashPath);
  FCurrFileNodeId = AddNode(parentId, FCurrFileLevel, codeFileId, 0, 0, "file", LastPart(slashPath));
}

// Type nodes sit one level below their file and under its node.
std::int64_t TFileNodeStorage::AddTypeNode(std::string_view nodeType, std::string_view name, int lineNr, int charNr) {
  return BeginNode(FCurrFileNodeId, FCurrFileLevel + 1, FCurrCodeFileId, charNr, lineNr, nodeType, name);
}

void TFileNodeStorage::AddClass(std::string_view name, int lineNr, bool isReadonly, bool isFinal, bool isAbstract,
                                int charNr) {
  const std::int64_t id = AddTypeNode("class", name, lineNr, charNr);
  // The flags go into the same row (one statement instead of an insert and an update).
  FNode.FieldByName("is_readonly").SetAsBoolean(isReadonly);
  FNode.FieldByName("is_final").SetAsBoolean(isFinal);
  FNode.FieldByName("is_abstract").SetAsBoolean(isAbstract);
  FNode.Post();
  // Methods and properties posted after this hang under this type until the next type node.
  FCurrTypeNodeId = id;
}

void TFileNodeStorage::AddEnum(std::string_view name, int lineNr, int charNr) {
  const std::int64_t id = AddTypeNode("enum", name, lineNr, charNr);
  FNode.Post();
  FCurrTypeNodeId = id;
}

void TFileNodeStorage::AddInterface(std::string_view name, int lineNr, int charNr) {
  const std::int64_t id = AddTypeNode("interface", name, lineNr, charNr);
  FNode.Post();
  FCurrTypeNodeId = id;
}

void TFileNodeStorage::AddTrait(std::string_view name, int lineNr, int charNr) {
  const std::int64_t id = AddTypeNode("trait", name, lineNr, charNr);
  FNode.Post();
  FCurrTypeNodeId = id;
}

// Methods sit two levels below the file; the flags and access go into the same row before its
// Post.
void TFileNodeStorage::AddMethod(std::string_view name, int lineNr, bool isStatic, bool isMagic, bool isFinal,
                                 std::string_view access, int charNr) {
  const std::int64_t id =
      BeginNode(FCurrTypeNodeId, FCurrFileLevel + 2, FCurrCodeFileId, charNr, lineNr, "method", name);
  FNode.FieldByName("access").SetAsString(access);
  FNode.FieldByName("is_final").SetAsBoolean(isFinal);
  FNode.FieldByName("is_magic").SetAsBoolean(isMagic);
  FNode.FieldByName("is_static").SetAsBoolean(isStatic);
  FNode.Post();
  // Arguments and the result type that follow are hung under this method.
  FCurrMethodNodeId = id;
}

void TFileNodeStorage::AddProperty(std::string_view name, int lineNr, bool isStatic, bool isReadonly,
                                   std::string_view access, int charNr) {
  // The property's id is not kept: nothing is hung below a property.
  BeginNode(FCurrTypeNodeId, FCurrFileLevel + 2, FCurrCodeFileId, charNr, lineNr, "property", name);
  FNode.FieldByName("access").SetAsString(access);
  FNode.FieldByName("is_readonly").SetAsBoolean(isReadonly);
  FNode.FieldByName("is_static").SetAsBoolean(isStatic);
  FNode.Post();
}

void TFileNodeStorage::AddMethodResult(std::string_view typeText, int lineNr, int charNr) {
  AddNode(FCurrMethodNodeId, FCurrFileLevel + 3, FCurrCodeFileId, charNr, lineNr, "result_type", typeText);
}

void TFileNodeStorage::AddArgument(std::string_view name, int lineNr, int charNr) {
  // Kept so that the argument's type node can hang under it.
  FCurrArgumentNodeId =
      AddNode(FCurrMethodNodeId, FCurrFileLevel + 3, FCurrCodeFileId, charNr, lineNr, "argument", name);
}

void TFileNodeStorage::AddArgumentType(std::string_view typeText, int lineNr, int charNr) {
  AddNode(FCurrArgumentNodeId, FCurrFileLevel + 4, FCurrCodeFileId, charNr, lineNr, "argument_type", typeText);
}

void TFileNodeStorage::RecordPosted(const TActiveRecord& record, TActiveRecordState state) {
  // Only newly appended rows make nodes; an update of an already posted row adds nothing.
  if (state != fsAppend) return;
  const std::string& table = record.TableName();
  // Name, line and character are read once for every table, though `function` rows and skipped
  // arguments do not use them.
  const std::string name = TextOf(record, "name");
  const int lineNr = SmallIntegerOf(record, "line_nr");
  const int charNr = SmallIntegerOf(record, "char_nr");
  if (table == "dir") {
    AddDir(name);
  } else if (table == "file") {
    AddFile(name, IntegerOf(record, "id"));
  } else if (table == "class") {
    AddClass(name, lineNr, BooleanOf(record, "is_readonly"), BooleanOf(record, "is_final"),
             BooleanOf(record, "is_abstract"), charNr);
  } else if (table == "enum") {
    AddEnum(name, lineNr, charNr);
  } else if (table == "interface") {
    AddInterface(name, lineNr, charNr);
  } else if (table == "trait") {
    AddTrait(name, lineNr, charNr);
  } else if (table == "property") {
    AddProperty(name, lineNr, BooleanOf(record, "is_static"), BooleanOf(record, "is_readonly"),
                TextOf(record, "access"), charNr);
  } else if (table == "function") {
    // A function writes no node; this flag keeps its following argument rows out of the tree until
    // the next method row.
    FInFunction = true;
  } else if (table == "method") {
    FInFunction = false;
    AddMethod(name, lineNr, BooleanOf(record, "is_static"), BooleanOf(record, "is_magic"),
              BooleanOf(record, "is_final"), TextOf(record, "access"), charNr);
    // The result type becomes a child node at the method's own line and character, only when the
    // row set one.
    const std::string resultType = TextOf(record, "result_type");
    if (!resultType.empty()) AddMethodResult(resultType, lineNr, charNr);
  } else if (table == "argument") {
    // A function (a global one, or a closure inside a type) has no node; hanging its
    // arguments under the last method written (perhaps of another file) would put them into a
    // foreign subtree.
    if (FInFunction || TextOf(record, "object_type").empty()) return;
    AddArgument(name, lineNr, charNr);
    // The argument's type is a child of the argument, added only when the row has a type text.
    const std::string type = TextOf(record, "type");
    if (!type.empty()) AddArgumentType(type, lineNr, charNr);
  }
}

void TFileNodeStorage::Attach(TActiveRecordRepository& repository) {
  // Replaces any earlier listener of the repository with this storage's RecordPosted.
  repository.SetPostListener(
      [this](const TActiveRecord& record, TActiveRecordState state) { RecordPosted(record, state); });
}

}  // namespace vintrel
