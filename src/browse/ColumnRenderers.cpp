/*
 * Turns stored cell values of a record table into styled runs of text for a grid. Free functions
 * read a cell as text or as a boolean according to the field's data type, and map codes and byte
 * counts to readable words. Each renderer's Execute reads its own cell, and sometimes other fields
 * of the same row looked up by name, then passes the text through one of those functions.
 * Renderers keep only what was given at construction (labels, a decimal separator, a field
 * catalogue reference), so Execute stays const. A lookup by name yields "" or false when the table
 * lacks that field.
 */
#include "browse/ColumnRenderers.h"

#include <charconv>

#include "browse/FieldInfo.h"
#include "structure/FileNameParser.h"
#include "util/RecordTable.h"
#include "util/tavik_functions.h"

namespace vintrel {

namespace {

// Only space, tab, CR and LF are stripped. The result is a view into the caller's buffer, so that
// string must outlive it.
std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Besides "true" as matched by tavik_same_text, the whole trimmed text must parse as a non-zero
// signed 64-bit integer: " 2 " is true; "0", "1.5", "yes" and "" are false.
bool TextAsBoolean(std::string_view text) {
  text = Trim(text);
  if (tavik_same_text(text, "true")) return true;
  std::int64_t number = 0;
  // std::from_chars accepts no leading '+', so "+1" fails here and counts as false.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  return ec == std::errc() && end == text.data() + text.size() && number != 0;
}

// A single run with no italics and the default colour.
TCellSpans Plain(std::string text) { return {TCellSpan{std::move(text)}}; }

/// The value of a named field of the row, as text; "" when the table has no such field.
std::string NamedText(const TRecordTable& table, std::uint32_t row, std::string_view name) {
  const TField* field = table.FindField(name);
  return field ? CellText(table, row, field->Index()) : std::string();
}

// A missing flag field reads as false, so renderers also work on tables without that field.
bool NamedBoolean(const TRecordTable& table, std::uint32_t row, std::string_view name) {
  const TField* field = table.FindField(name);
  return field != nullptr && CellBoolean(table, row, field->Index());
}

}  // namespace

std::string SpansText(const TCellSpans& spans) {
  std::string text;
  for (const TCellSpan& span : spans) text += span.Text;
  return text;
}

std::string CellText(const TRecordTable& table, std::uint32_t row, int field) {
  const TRecordTable::TCellValue cell = table.CellOfRow(row, field);
  // A null cell is "" whatever the field type.
  if (cell.Null) return {};
  switch (table.Fields(field).DataType()) {
    case ftInteger:
    case ftAutoInc:
      return std::to_string(cell.Int);
    case ftFloat: {
      char buffer[64];
      // With no format given, to_chars writes the shortest text that reads back as the same
      // double: 2.5 gives "2.5", 1e20 gives "1e+20".
      const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, cell.Float);
      return ec == std::errc() ? std::string(buffer, end) : std::string();
    }
    case ftBoolean:
      return cell.Bool ? "True" : "False";
    default:
      // Every other field type shows its stored text as it is.
      return std::string(cell.Text);
  }
}

bool CellBoolean(const TRecordTable& table, std::uint32_t row, int field) {
  const TRecordTable::TCellValue cell = table.CellOfRow(row, field);
  if (cell.Null) return false;
  switch (table.Fields(field).DataType()) {
    case ftInteger:
    case ftAutoInc:
      return cell.Int != 0;
    case ftFloat:
      return cell.Float != 0;
    case ftBoolean:
      return cell.Bool;
    default:
      // Text fields follow TextAsBoolean, so "1" and " 7 " are true and "yes" is false.
      return TextAsBoolean(cell.Text);
  }
}

TCellSpan RenderNameSpace(std::string_view value) {
  // The comparison is exact and case-sensitive.
  if (value == "-global-") return TCellSpan{"global", true};
  return TCellSpan{std::string(value)};
}

std::string RenderObjectType(std::string_view value) {
  if (value == "C") return "class";
  if (value == "I") return "interface";
  if (value == "T") return "trait";
  if (value == "E") return "enum";
  return "global";
}

std::string RenderFileSize(std::int64_t bytes, char decimalSeparator) {
  // One decimal, rounded half away from zero, in whole tenths to stay exact.
  const bool negative = bytes < 0;
  // Negating in unsigned arithmetic also covers the smallest int64 value without signed overflow.
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(bytes) : static_cast<std::uint64_t>(bytes);
  // Adding 512 before dividing by 1024 rounds to the nearest tenth: 1536 bytes gives
  // (15360+512)/1024 = 15, shown as "1.5 kB"; 51 bytes gives 0 and 52 gives 1.
  const std::uint64_t tenths = (magnitude * 10 + 512) / 1024;
  // The minus sign is written only when a non-zero value remains after rounding, so -10 bytes
  // shows "0.0 kB" and not "-0.0 kB".
  std::string text = negative && tenths != 0 ? "-" : "";
  text += std::to_string(tenths / 10);
  text += decimalSeparator;
  text += static_cast<char>('0' + tenths % 10);
  return text + " kB";
}

std::string RenderDpcType(std::string_view value) {
  if (value == "E") return "extend class";
  if (value == "I") return "implement interface";
  if (value == "U") return "use trait";
  if (value == "A") return "argument type";
  if (value == "O") return "object create";
  if (value == "R") return "result type";
  if (value == "P") return "property type";
  if (value == "S") return "static member";
  if (value == "N") return "instanceof";
  if (value == "K") return "catch";
  return "?";
}

TCellSpan RenderValue(std::string_view value) {
  if (value.empty()) return TCellSpan{"empty", true};
  return TCellSpan{std::string(value)};
}

// A part opens at each "{" or "[" and closes after each "}" or "]": "get{id}[x]y" gives "get",
// "{id}", "[x]" and "y", with the middle two in red.
TCellSpans RenderNodeNameParts(std::string_view name) {
  name = Trim(name);
  std::vector<std::string> parts;
  std::string current;
  for (char c : name) {
    if (c == '{' || c == '[') {
      // Starting a new part at an opening bracket stores the text before it, unless that text is
      // empty.
      if (!current.empty()) parts.push_back(std::move(current));
      current.clear();
      current += c;
    } else if (c == '}' || c == ']') {
      current += c;
      parts.push_back(std::move(current));
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) parts.push_back(std::move(current));
  TCellSpans spans;
  for (std::string& part : parts) {
    // Any part that contains an opening bracket counts as a parameter, so an unclosed trailing
    // "{abc" is red as well.
    const bool parameter = part.find_first_of("{[") != std::string::npos;
    spans.push_back(TCellSpan{std::move(part), false, parameter ? ccRed : ccDefault});
  }
  return spans;
}

TCellSpans TColumnRendererBoolean::Execute(const TRecordTable& table, std::uint32_t row, int field) const {
  return Plain(CellBoolean(table, row, field) ? FTrueLabel : FFalseLabel);
}

TCellSpans TColumnRendererNameSpace::Execute(const TRecordTable& table, std::uint32_t row, int field) const {
  return {RenderNameSpace(CellText(table, row, field))};
}

TCellSpans TColumnRendererFunctionName::Execute(const TRecordTable& table, std::uint32_t row, int field) const {
  // The row's is_anonymous field decides this, not the cell itself; without that field the cell
  // text is shown.
  if (NamedBoolean(table, row, "is_anonymous")) return {TCellSpan{"function ()", true}};
  return Plain(CellText(table, row, field));
}

TCellSpans TColumnRendererObjectType::Execute(const TRecordTable& table, std::uint32_t row, int field) const {
  return Plain(RenderObjectType(CellText(table, row, field)));
}

TCellSpans TColumnRendererFileSize::Execute(const TRecordTable& table, std::uint32_t row, int field) const {
  const std::string text = CellText(table, row, field);
  const std::string_view trimmed = Trim(text);
  std::int64_t bytes = 0;
  // An empty or blank cell, including a null one, is left as 0 bytes and shows "0.0 kB".
  if (!trimmed.empty()) {
    const auto [end, ec] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), bytes);
    // A value that is no whole number is shown as it is.
    if (ec != std::errc() || end != trimmed.data() + trimmed.size()) return Plain(text);
  }
  return Plain(RenderFileSize(bytes, FDecimalSeparator));
}

TCellSpans TColumnRendererDpcType::Execute(const TRecordTable& table, std::uint32_t row, int field) const {
  return Plain(RenderDpcType(CellText(table, row, field)));
}

TCellSpans TColumnRendererValue::Execute(const TRecordTable& table, std::uint32_t row, int field) const {
  return {RenderValue(CellText(table, row, field))};
}

// Words come in the order they are drawn. A type not listed here gets no words, only its name. A
// static private method gives "private" (-1), "static" (30) and "function" (45).
std::vector<TColumnRendererNodeName::TTypeWord> TColumnRendererNodeName::TypeWords(std::string_view nodeType,
                                                                                   bool isAbstract, bool isReadonly,
                                                                                   std::string_view access,
                                                                                   bool isStatic) {
  // The step after the access word of a method is the drawn width of "public" + 5; it is
  // left to the window (-1 here).
  std::vector<TTypeWord> words;
  // An empty access value is drawn as "public".
  const std::string accessWord = access.empty() ? "public" : std::string(access);
  if (nodeType == "class") {
    if (isAbstract) words.push_back({"abstract", 45});
    if (isReadonly) words.push_back({"readonly", 45});
    words.push_back({"class", 30});
  } else if (nodeType == "enum") {
    words.push_back({"enum", 30});
  } else if (nodeType == "interface") {
    words.push_back({"interface", 50});
  } else if (nodeType == "trait") {
    words.push_back({"trait", 30});
  } else if (nodeType == "method") {
    // Only a method's access word carries -1; for a property the same word has a fixed step of 30.
    words.push_back({accessWord, -1});
    if (isStatic) words.push_back({"static", 30});
    words.push_back({"function", 45});
  } else if (nodeType == "result_type") {
    words.push_back({"result", 35});
  } else if (nodeType == "argument") {
    words.push_back({"argument", 45});
  } else if (nodeType == "argument_type") {
    words.push_back({"type", 25});
  } else if (nodeType == "extends") {
    words.push_back({"extends", 45});
  } else if (nodeType == "property") {
    words.push_back({accessWord, 30});
    if (isStatic) words.push_back({"static", 30});
    words.push_back({"property", 50});
  }
  return words;
}

TCellSpans TColumnRendererNodeName::Execute(const TRecordTable& table, std::uint32_t row, int field) const {
  TCellSpans spans;
  // Type words and flags come from the row's named fields; the `field` position supplies only the
  // name.
  for (const TTypeWord& word : TypeWords(NamedText(table, row, "node_type"), NamedBoolean(table, row, "is_abstract"),
                                         NamedBoolean(table, row, "is_readonly"), NamedText(table, row, "access"),
                                         NamedBoolean(table, row, "is_static")))
    spans.push_back(TCellSpan{word.Word, true, ccGrey});
  for (TCellSpan& part : RenderNodeNameParts(CellText(table, row, field))) spans.push_back(std::move(part));
  return spans;
}

TCellSpans TColumnRendererNodeDescription::Execute(const TRecordTable& table, std::uint32_t row, int field) const {
  // The error flag is checked first, so a row with an error never shows its description. Neither
  // text comes from `field`.
  if (NamedBoolean(table, row, "__has_error"))
    return {TCellSpan{ExplainTemplateError(NamedText(table, row, "__error_msg")), true, ccRed}};
  return Plain(NamedText(table, row, "description"));
}

TCellSpans TColumnRendererDetailValue::Execute(const TRecordTable& table, std::uint32_t row, int field) const {
  const std::string fieldName = NamedText(table, row, "field_name");
  const std::string value = CellText(table, row, field);
  // Any field name containing "namespace" matches here, before the object type and the catalogue
  // are checked.
  if (fieldName.find("namespace") != std::string::npos) return {RenderNameSpace(value)};
  if (fieldName == "object_type") return Plain(RenderObjectType(value));
  const TFieldInfoItem* item = FFieldInfo.Get(fieldName);
  // Only catalogue entries typed fiBoolean become "Yes" / "No"; an unknown field name falls
  // through to the raw value.
  if (item != nullptr && item->DataType == fiBoolean) return Plain(TextAsBoolean(value) ? "Yes" : "No");
  return Plain(value);
}

TCellSpans TColumnRendererDetailShown::Execute(const TRecordTable& table, std::uint32_t row, int) const {
  // The field position is unused; text and italics both come from named fields of the row.
  return {TCellSpan{NamedText(table, row, "shown"), NamedBoolean(table, row, "shown_italic")}};
}

}  // namespace vintrel
