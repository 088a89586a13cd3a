/*
 * Converts the definition and parameter tables to and from structure.xml. Writing walks each table
 * with its filter lifted, writing one node line per definition (rows the tree left out included)
 * and one param element per parameter, then restores the filter and the current row. Reading
 * checks the outer shape first, then appends one definition per node block, stopping at the first
 * unusable id or parent_id. Parents are checked once all nodes are read, and only then are the
 * params read; any failure empties both tables. LoadStructure puts the file-existence and
 * well-formedness checks in front of the reading.
 */
#include "structure/StructureXml.h"

#include "util/XmlCheck.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <functional>
#include <set>

#include <sys/stat.h>

#include "structure/DataSetNodeDef.h"
#include "util/TavikFileHelper.h"
#include "util/TavikTagDocument.h"
#include "util/tavik_functions.h"
#include "util/tavik_xml_block.h"

namespace vintrel {

namespace {

// A definition's field values, whether the table's current row or a left-out row.
std::string ValueText(const TFieldValue& v) {
  // A string is returned as is and an integer in decimal; any other held type gives "".
  if (const auto* t = std::get_if<std::string>(&v)) return *t;
  if (const auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
  return {};
}
std::int64_t ValueInt(const TFieldValue& v) {
  // A boolean counts as 1 or 0; any other non-integer gives 0.
  if (const auto* i = std::get_if<std::int64_t>(&v)) return *i;
  if (const auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
  return 0;
}
bool ValueFlag(const TFieldValue& v) {
  if (const auto* b = std::get_if<bool>(&v)) return *b;
  return ValueInt(v) != 0;
}

// The integer field of the current row, as decimal text.
std::string Num(const TRecordTable& t, const char* field) { return std::to_string(t.FieldByName(field).AsInteger()); }

/// A boolean attribute: "1" or any letter case of "true".
bool ReadFlag(const std::string& text) { return text == "1" || tavik_lower(text) == "true"; }

/// A whole number, blanks around allowed; false for anything else.
bool ReadWholeNumber(const std::string& raw, std::int64_t& value) {
  const std::string text = tavik_trim(raw);
  if (text.empty()) return false;
  std::size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
  if (i == text.size()) return false;
  // Every character must be a digit, because strtoll skips leading blanks and stops at the first
  // non-digit, which would read "12a" as 12.
  for (std::size_t k = i; k < text.size(); ++k)
    if (text[k] < '0' || text[k] > '9') return false;
  errno = 0;
  const long long parsed = std::strtoll(text.c_str(), nullptr, 10);
  // Only the 32-bit range is accepted, so "3000000000" is rejected even though it fits in the
  // result.
  if (errno == ERANGE || parsed < INT32_MIN || parsed > INT32_MAX) return false;
  value = parsed;
  return true;
}

std::string Attr(const std::string& name, const std::string& value) {
  // The leading space lets attributes be joined directly after the tag name.
  return " " + name + "=\"" + EncodeAttributeValue(value) + "\"";
}

bool FileExists(const std::string& path) {
  struct stat st {};
  // Only a regular file counts, so a directory of that name is treated as no file.
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

/// The `node` line of a definition (without indentation), its fields read through `value`.
std::string NodeLine(const std::function<TFieldValue(const char*)>& value) {
  auto text = [&](const char* field) { return ValueText(value(field)); };
  // Flags are written as "1" or "0", which ReadFlag reads back.
  auto flag = [&](const char* field) { return std::string(ValueFlag(value(field)) ? "1" : "0"); };
  auto num = [&](const char* field) { return std::to_string(ValueInt(value(field))); };
  const std::string type = text("node_type");
  std::string line = "<node" + Attr("id", num("id")) + Attr("parent_id", num("parent_id")) + Attr("node_type", type) +
                     Attr("name", text("name")) + Attr("description", text("description")) +
                     Attr("is_required", flag("is_required")) + Attr("code_rules_id", num("code_rules_id"));
  // Beyond the common attributes, each type writes only its own fields. The reader reads back the
  // same set per type.
  if (type == "dir") line += Attr("is_unit", flag("is_unit"));
  if (type == "file") line += Attr("file_type", text("file_type"));
  if (type == "class")
    line += Attr("is_abstract", flag("is_abstract")) + Attr("is_final", flag("is_final")) +
            Attr("is_readonly", flag("is_readonly"));
  if (type == "method")
    line += Attr("is_final", flag("is_final")) + Attr("is_static", flag("is_static")) + Attr("access", text("access"));
  if (type == "property")
    line += Attr("is_readonly", flag("is_readonly")) + Attr("is_static", flag("is_static")) +
            Attr("access", text("access"));
  return line + " />";
}

}  // namespace

std::string EncodeAttributeValue(const std::string& value) { return xml_attribute_encode(value); }
std::string DecodeAttributeValue(const std::string& value) { return xml_attribute_decode(value); }

std::string DataSetToXml(TDataSetNodeDef& defs, TRecordTable& params) {
  TTavikTagDocumentBuffer buffer;
  TTavikTagDocument doc(buffer);
  doc.OpenTag("structure");
  doc.OpenTag("nodes");
  {
    // The filter is lifted so that hidden definitions are written too, and the bookmark restores
    // the current row afterwards.
    const bool filtered = defs.Filtered();
    if (filtered) defs.SetFiltered(false);
    const TBookmark mark = defs.GetBookmark();
    for (defs.First(); !defs.Eof(); defs.Next())
      doc.Line(NodeLine([&](const char* field) { return defs.FieldByName(field).AsVariant(); }));
    // The definitions the tree leaves out are written back as they were read.
    for (const std::vector<TFieldValue>& row : defs.LeftOutRows())
      doc.Line(
          NodeLine([&](const char* field) { return row[static_cast<std::size_t>(defs.FieldByName(field).Index())]; }));
    if (filtered) defs.SetFiltered(true);
    if (!mark.IsEmpty()) defs.GotoBookmark(mark);
  }
  doc.CloseTag("nodes");
  doc.OpenTag("params");
  {
    const bool filtered = params.Filtered();
    if (filtered) params.SetFiltered(false);
    const TBookmark mark = params.GetBookmark();
    for (params.First(); !params.Eof(); params.Next()) {
      // Written whole: the writer's attribute list would split values at "&" and "=".
      doc.OpenTagFormatted("param",
                           Attr("name", params.FieldByName("name").AsString()) +
                               Attr("description", params.FieldByName("description").AsString()) +
                               Attr("min_char_count", Num(params, "min_char_count")) +
                               Attr("max_char_count", Num(params, "max_char_count")) +
                               Attr("use_values", params.FieldByName("use_values").AsBoolean() ? "True" : "False"));
      doc.OpenTag("values");
      // The values text goes out as element content rather than as an attribute.
      doc.Text(params.FieldByName("values").AsString());
      doc.CloseTag("values");
      doc.CloseTag("param");
    }
    if (filtered) params.SetFiltered(true);
    if (!mark.IsEmpty()) params.GotoBookmark(mark);
  }
  doc.CloseTag("params");
  doc.CloseTag("structure");
  return buffer.ToString();
}

std::string StructureXmlToDataSet(const std::string& xml, TDataSetNodeDef& defs, TRecordTable& params) {
  // EnableControls at the end is reached on error paths too, because `fail` records the message
  // without returning.
  defs.DisableControls();
  defs.EmptyDataSet();
  defs.ClearLeftOut();
  params.EmptyDataSet();
  std::string error;
  auto fail = [&](std::string message) {
    defs.EmptyDataSet();
    defs.ClearLeftOut();
    params.EmptyDataSet();
    error = std::move(message);
  };
  // Tags are searched in a lower-case copy, so "<Structure" counts.
  const std::string lower = tavik_lower(xml);
  if (lower.find("<structure") != std::string::npos && lower.find("</structure>") == std::string::npos) {
    fail("the file ends before </structure>");
  } else if (!tavik_trim(xml).empty() && lower.find("<structure") == std::string::npos) {
    fail("no <structure> element");
  }
  TIdToParentIdList parents;
  std::vector<std::int64_t> order;
  if (error.empty()) {
    const TStringArray nodes = get_blocks_by_tagname(xml, "node");
    for (std::size_t i = 0; i < nodes.size() && error.empty(); ++i) {
      const std::string& block = nodes[i];
      std::int64_t id = 0;
      std::int64_t parentId = 0;
      // An id must be a whole number above 0; the message quotes the raw attribute.
      if (!ReadWholeNumber(get_attribute_value(block, "id"), id) || id <= 0) {
        fail("node " + std::to_string(i + 1) + " has no whole-number id (\"" + get_attribute_value(block, "id") +
             "\")");
        break;
      }
      // The root must come first. Its parent is stored as 0 and its parent_id attribute is never
      // read.
      if (i == 0 && id != 1) {
        fail("the first node is the root, whose id is 1, not " + std::to_string(id));
        break;
      }
      if (i > 0 && !ReadWholeNumber(get_attribute_value(block, "parent_id"), parentId)) {
        fail("node " + std::to_string(id) + " has no whole-number parent_id (\"" +
             get_attribute_value(block, "parent_id") + "\")");
        break;
      }
      // A false result from Add is reported as a reused id.
      if (!parents.Add(id, i == 0 ? 0 : parentId)) {
        fail("the node id " + std::to_string(id) + " is used twice");
        break;
      }
      order.push_back(id);
      defs.Append();
      defs.FieldByName("id").SetAsInteger(id);
      defs.FieldByName("parent_id").SetAsInteger(i == 0 ? 0 : parentId);
      // All flags start false, so the flags a type does not write still get a defined value.
      for (const char* flag : {"is_unit", "is_abstract", "is_final", "is_readonly", "is_static", "is_magic"})
        defs.FieldByName(flag).SetAsBoolean(false);
      defs.FieldByName("access").SetAsString("");
      // Apart from its id, the root's attributes are ignored and fixed values are stored, the same
      // as SetDefaultStructure uses.
      if (i == 0) {
        defs.FieldByName("name").SetAsString("root");
        defs.FieldByName("description").SetAsString("");
        defs.FieldByName("node_type").SetAsString("dir");
        defs.FieldByName("is_required").SetAsBoolean(true);
        defs.FieldByName("code_rules_id").SetAsInteger(1);
      } else {
        const std::string type = get_attribute_value(block, "node_type");
        defs.FieldByName("name").SetAsString(DecodeAttributeValue(get_attribute_value(block, "name")));
        defs.FieldByName("description").SetAsString(DecodeAttributeValue(get_attribute_value(block, "description")));
        defs.FieldByName("node_type").SetAsString(type);
        std::int64_t codeRules = -1;
        const std::string codeRulesText = get_attribute_value(block, "code_rules_id");
        // A missing, unreadable or zero code_rules_id is stored as -1.
        if (!ReadWholeNumber(codeRulesText, codeRules) || codeRules == 0) codeRules = -1;
        defs.FieldByName("code_rules_id").SetAsInteger(codeRules);
        if (type == "dir") defs.FieldByName("is_unit").SetAsBoolean(ReadFlag(get_attribute_value(block, "is_unit")));
        if (type == "class")
          for (const char* flag : {"is_abstract", "is_final", "is_readonly"})
            defs.FieldByName(flag).SetAsBoolean(ReadFlag(get_attribute_value(block, flag)));
        if (type == "method" || type == "property") {
          // A method reads is_final and a property reads is_readonly, and both read is_static and
          // access, mirroring NodeLine.
          for (const char* flag : {type == "method" ? "is_final" : "is_readonly", "is_static"})
            defs.FieldByName(flag).SetAsBoolean(ReadFlag(get_attribute_value(block, flag)));
          defs.FieldByName("access").SetAsString(DecodeAttributeValue(get_attribute_value(block, "access")));
        }
        defs.FieldByName("is_required").SetAsBoolean(ReadFlag(get_attribute_value(block, "is_required")));
      }
      defs.Post();
    }
    // Every parent must be in the file (the root's is 0).
    for (std::size_t i = 1; i < order.size() && error.empty(); ++i) {
      const std::int64_t parent = parents.GetParentId(order[i]);
      if (!parents.HasId(parent))
        fail("node " + std::to_string(order[i]) + " names the parent " + std::to_string(parent) +
             ", which is not in the file");
    }
  }
  if (error.empty()) {
    for (const std::string& block : get_blocks_by_tagname(xml, "param")) {
      params.Append();
      params.FieldByName("name").SetAsString(DecodeAttributeValue(get_attribute_value(block, "name")));
      params.FieldByName("description").SetAsString(DecodeAttributeValue(get_attribute_value(block, "description")));
      std::int64_t count = 0;
      params.FieldByName("min_char_count")
          .SetAsInteger(ReadWholeNumber(get_attribute_value(block, "min_char_count"), count) ? count : 0);
      count = 0;
      params.FieldByName("max_char_count")
          .SetAsInteger(ReadWholeNumber(get_attribute_value(block, "max_char_count"), count) ? count : 0);
      // Only the exact text "True", as DataSetToXml writes it, reads as set; "true" reads as not
      // set.
      params.FieldByName("use_values").SetAsBoolean(get_attribute_value(block, "use_values") == "True");
      params.FieldByName("values").SetAsString(get_content(block, "values", true));
      params.Post();
    }
  }
  // The tree is rebuilt only after a successful read that produced definitions.
  if (error.empty() && defs.RecordCount() > 0) defs.RefreshTree();
  defs.EnableControls();
  defs.First();
  // Parameters end up ordered by name, whatever their order in the file.
  params.SetIndexFieldNames("name");
  params.First();
  return error;
}

void SetDefaultStructure(TDataSetNodeDef& defs, TRecordTable& params) {
  defs.EmptyDataSet();
  defs.ClearLeftOut();
  params.EmptyDataSet();
  defs.Append();
  defs.FieldByName("id").SetAsInteger(1);
  defs.FieldByName("parent_id").SetAsInteger(0);
  defs.FieldByName("node_type").SetAsString("dir");
  defs.FieldByName("name").SetAsString("root");
  defs.FieldByName("description").SetAsString("");
  defs.FieldByName("is_required").SetAsBoolean(true);
  defs.FieldByName("code_rules_id").SetAsInteger(1);
  for (const char* flag : {"is_unit", "is_abstract", "is_final", "is_readonly", "is_static", "is_magic"})
    defs.FieldByName(flag).SetAsBoolean(false);
  defs.FieldByName("access").SetAsString("");
  defs.Post();
  defs.RefreshTree();
}

std::string SaveStructure(const std::string& storageDir, TDataSetNodeDef& defs, TRecordTable& params) {
  return TTavikFileHelper::StrToFile(DataSetToXml(defs, params), storageDir + "/structure.xml");
}

std::string LoadStructure(const std::string& storageDir, TDataSetNodeDef& defs, TRecordTable& params) {
  defs.EmptyDataSet();
  defs.ClearLeftOut();
  params.EmptyDataSet();
  const std::string path = storageDir + "/structure.xml";
  // A missing file leaves both tables empty and returns no error, which is how a project without a
  // saved structure loads.
  if (!FileExists(path)) return {};
  const std::string text = TTavikFileHelper::FileToStr(path);
  // Well-formedness is checked before any parsing, so damaged text never reaches the tables and
  // the message names the file.
  if (const std::string damage = XmlWellFormedError(text); !damage.empty())
    return "The structure file " + path + " can't be read: " + damage;
  const std::string error = StructureXmlToDataSet(text, defs, params);
  if (!error.empty()) return "The structure file " + path + " can't be read: " + error;
  return {};
}

}  // namespace vintrel
