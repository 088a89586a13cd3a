#pragma once
// structure.xml: the node definitions and name parameters of a project, written in the
// program's own tag layout and read back with the block reader. Attribute values that hold
// "&", a double quote, "<" or ">" are written as entities and decoded when read, so any
// description survives; templates and parameter names never hold them.
#include <string>

namespace vintrel {

class TDataSetNodeDef;
class TRecordTable;

/// The text of structure.xml for the two tables (definitions in table order).
std::string DataSetToXml(TDataSetNodeDef& defs, TRecordTable& params);

/// Fills both tables from the text. Returns an error text for a file that is not one the
/// program wrote (not closed, a node without a whole-number id, an id twice, a parent that is
/// not in the file, a first node, the root, whose id is not 1); the tables are then left empty.
/// Definitions the tree cannot hold are left out of the table and kept aside (see
/// TDataSetNodeDef::LeftOut()); DataSetToXml writes them back.
std::string StructureXmlToDataSet(const std::string& xml, TDataSetNodeDef& defs, TRecordTable& params);

/// The definitions a new project starts with: the root alone.
void SetDefaultStructure(TDataSetNodeDef& defs, TRecordTable& params);

/// Writes DataSetToXml to `storageDir` + "/structure.xml"; the file helper's error text.
std::string SaveStructure(const std::string& storageDir, TDataSetNodeDef& defs, TRecordTable& params);
/// Empties both tables and reads `storageDir` + "/structure.xml" when it exists. A file that
/// cannot be read or does not parse gives a message naming the file (the tables stay empty
/// and the file is left as it is).
std::string LoadStructure(const std::string& storageDir, TDataSetNodeDef& defs, TRecordTable& params);

/// Attribute text with "&", double quote, "<" and ">" as entities, and back.
std::string EncodeAttributeValue(const std::string& value);
std::string DecodeAttributeValue(const std::string& value);

}  // namespace vintrel
