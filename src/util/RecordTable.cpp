/*
 * Implements the field-definition list and a field's typed reads and writes against its table. A
 * read goes through ReadFieldCell. That takes the value from the edit buffer while editing or
 * inserting, from the key buffer after SetKey, and otherwise from the column storage of the
 * current row, then converts the cell to the requested type. A write goes through WriteBuffer into
 * one of those two buffers, which raises in any other state. Each setter converts to the field's
 * own type, often by passing on to SetAsInteger or SetAsString. Text parsing trims spaces and
 * tabs, takes a leading '+', and needs the whole text to be a number.
 */
#include "util/RecordTable.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "util/RecordFilter.h"

namespace vintrel {

// ---------------------------------------------------------------------------------------
// Field types and definitions

const char* FieldTypeName(TFieldType t) {
  switch (t) {
    case ftString:
      return "String";
    case ftInteger:
      return "Integer";
    case ftBoolean:
      return "Boolean";
    case ftFloat:
      return "Float";
    case ftAutoInc:
      return "AutoInc";
    case ftMemo:
      return "Memo";
    default:
      return "Unknown";
  }
}

// Letter case is ignored for ASCII letters only; any other byte must match exactly. Lengths are
// compared first, so "Name" and "nAME" match but "Name" and "Names" do not.
bool SameFieldName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// Raises ERecordTableError for an empty name, a name already present in any letter case, or
// ftUnknown, before anything is stored. Size is kept only for ftString, with a negative size
// becoming 0, which SetAsString treats as no length limit; every other type gets 0.
const TFieldDef& TFieldDefs::Add(std::string_view name, TFieldType type, int size) {
  if (name.empty()) throw ERecordTableError("Field name missing");
  if (IndexOf(name) >= 0) throw ERecordTableError("Duplicate field name '" + std::string(name) + "'");
  if (type == ftUnknown) throw ERecordTableError("Field '" + std::string(name) + "' has no type");
  TFieldDef def;
  def.Name = std::string(name);
  def.DataType = type;
  def.Size = type == ftString ? (size > 0 ? size : 0) : 0;
  FItems.push_back(std::move(def));
  return FItems.back();
}

// Linear search returning the first SameFieldName match, or -1; the duplicate check in Add keeps
// matches unique.
int TFieldDefs::IndexOf(std::string_view name) const {
  for (std::size_t i = 0; i < FItems.size(); ++i)
    if (SameFieldName(FItems[i].Name, name)) return static_cast<int>(i);
  return -1;
}

const TFieldDef* TFieldDefs::Find(std::string_view name) const {
  const int i = IndexOf(name);
  return i < 0 ? nullptr : &FItems[static_cast<std::size_t>(i)];
}

// ---------------------------------------------------------------------------------------
// Value conversions

namespace {

// Strips only spaces and tabs; a newline or other whitespace stays and makes number parsing fail.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool ParseInt64(std::string_view s, std::int64_t& out) {
  s = TrimBlanks(s);
  // std::from_chars does not take a leading '+', so it is dropped here; a lone "+" becomes empty
  // and fails.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // The whole text must be consumed: " 12 " gives 12, "12x" fails, and a value beyond the int64
  // range fails through the out-of-range error code.
  return ec == std::errc() && p == s.data() + s.size();
}

bool ParseDouble(std::string_view s, double& out) {
  s = TrimBlanks(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::general);
  // isfinite turns the "inf" and "nan" that std::from_chars accepts into a failure.
  return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

bool LowerStartsWith(std::string_view full, std::string_view prefix) {
  // An empty prefix never matches, so blank text is neither true nor false.
  if (prefix.empty() || prefix.size() > full.size()) return false;
  return SameFieldName(full.substr(0, prefix.size()), prefix);
}

// Text to boolean: "1"/"0" and other numbers, any prefix of "true"/"false" in any case.
bool ParseBoolean(std::string_view s, bool& out) {
  s = TrimBlanks(s);
  double d;
  // Numbers are tried first: "2" gives true, "0.0" gives false.
  if (ParseDouble(s, d)) {
    out = d != 0;
    return true;
  }
  // The text is the prefix here: "t", "TR" and "True" give true, while "truex" fails because it is
  // longer than "true".
  if (LowerStartsWith("true", s)) {
    out = true;
    return true;
  }
  if (LowerStartsWith("false", s)) {
    out = false;
    return true;
  }
  return false;
}

std::string FloatToText(double v) {
  char buf[64];
  // With no format or precision, std::to_chars writes the shortest text that reads back to the
  // same double, so 0.1 gives "0.1".
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, p) : std::string();
}

std::int32_t CheckedInt32(std::int64_t v, TFieldType type) {
  // The type is used only in the message. Values are held as int64 but must fit 32 bits.
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
    throw ERecordTableError(std::to_string(v) + " is out of range for an " + FieldTypeName(type) + " field");
  return static_cast<std::int32_t>(v);
}

std::int64_t RoundToInt64(double v) {
  // The ±9.2e18 bound keeps llround inside int64, whose limit is about 9.22e18. llround rounds
  // halves away from zero: 2.5 gives 3, -2.5 gives -3.
  if (!std::isfinite(v) || v < -9.2e18 || v > 9.2e18)
    throw ERecordTableError(FloatToText(v) + " is not a valid integer value");
  return std::llround(v);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// TField

using TCell = TRecordTable::TCellValue;

const TRecordTable::TBufferValue* TRecordTable::ReadBuffer() const {
  // Editing and inserting read the edit buffer, and set-key state reads the key buffer. nullptr
  // tells the caller to read the stored row instead.
  if (FState == dsEdit || FState == dsInsert) return FBuffer.data();
  if (FState == dsSetKey) return FKeyBuffer.data();
  return nullptr;
}

TRecordTable::TBufferValue& TRecordTable::WriteBuffer(int field) {
  if (FState == dsEdit || FState == dsInsert) {
    // Only edit and insert mark the table modified; writes into the key buffer do not.
    FModified = true;
    return FBuffer[static_cast<std::size_t>(field)];
  }
  if (FState == dsSetKey) return FKeyBuffer[static_cast<std::size_t>(field)];
  throw ERecordTableError("Dataset not in edit or insert mode");
}

// Text is a view into the buffer's string, valid only while that buffer value is unchanged. Every
// type other than the numeric and boolean ones takes the text, ftString and ftMemo among them.
TRecordTable::TCellValue TRecordTable::CellOfBuffer(const TBufferValue& b, TFieldType type) {
  TCellValue c;
  c.Null = b.Null;
  if (c.Null) return c;
  switch (type) {
    case ftInteger:
    case ftAutoInc:
      c.Int = b.Int;
      break;
    case ftFloat:
      c.Float = b.Float;
      break;
    case ftBoolean:
      c.Bool = b.Bool;
      break;
    default:
      c.Text = b.Text;
      break;
  }
  return c;
}

TRecordTable::TCellValue TRecordTable::CellOfRow(std::uint32_t row, int field) const {
  const TRecordColumn& col = FColumns[static_cast<std::size_t>(field)];
  TCellValue c;
  c.Null = col.IsNull(row);
  if (c.Null) return c;
  switch (col.DataType()) {
    case ftInteger:
    case ftAutoInc:
      c.Int = col.GetInteger(row);
      break;
    case ftFloat:
      c.Float = col.GetFloat(row);
      break;
    case ftBoolean:
      c.Bool = col.GetBoolean(row);
      break;
    default:
      c.Text = col.GetString(row);
      break;
  }
  return c;
}

TRecordTable::TCellValue TRecordTable::ReadFieldCell(int field) const {
  // The buffer is checked before the inactive test, so in edit, insert or set-key state a read
  // never reaches the stored row.
  if (const TBufferValue* buf = ReadBuffer())
    return CellOfBuffer(buf[field], FFields[static_cast<std::size_t>(field)]->DataType());
  if (FState == dsInactive) throw ERecordTableError("Cannot perform this operation on a closed dataset");
  // No current row, as in an empty view, gives a default cell with Null set, so the getters return
  // their null results instead of raising.
  if (FCurRow == kNoRow) return {};
  return CellOfRow(FCurRow, field);
}

bool TField::IsNull() const { return FTable->ReadFieldCell(FIndex).Null; }

std::string_view TField::AsStringView() const {
  const TCell c = FTable->ReadFieldCell(FIndex);
  // Non-text types give an empty view, not converted text; AsString converts them.
  if (c.Null || !IsTextFieldType(FType)) return {};
  return c.Text;
}

std::string TField::AsString() const {
  const TCell c = FTable->ReadFieldCell(FIndex);
  if (c.Null) return {};
  switch (FType) {
    case ftInteger:
    case ftAutoInc:
      return std::to_string(c.Int);
    case ftFloat:
      return FloatToText(c.Float);
    case ftBoolean:
      return c.Bool ? "True" : "False";
    default:
      return std::string(c.Text);
  }
}

std::int32_t TField::AsInteger() const {
  const TCell c = FTable->ReadFieldCell(FIndex);
  if (c.Null) return 0;
  switch (FType) {
    case ftInteger:
    case ftAutoInc:
      return static_cast<std::int32_t>(c.Int);
    case ftFloat:
      // Floats are rounded and then range-checked: 2.5 gives 3, while 3e9 raises as out of range.
      return CheckedInt32(RoundToInt64(c.Float), ftInteger);
    case ftBoolean:
      return c.Bool ? 1 : 0;
    default: {
      // Blank text reads as 0 instead of raising, and " 42 " gives 42.
      if (TrimBlanks(c.Text).empty()) return 0;
      std::int64_t v;
      if (!ParseInt64(c.Text, v)) throw ERecordTableError("'" + std::string(c.Text) + "' is not a valid integer value");
      return CheckedInt32(v, ftInteger);
    }
  }
}

double TField::AsFloat() const {
  const TCell c = FTable->ReadFieldCell(FIndex);
  if (c.Null) return 0;
  switch (FType) {
    case ftInteger:
    case ftAutoInc:
      return static_cast<double>(c.Int);
    case ftFloat:
      return c.Float;
    case ftBoolean:
      return c.Bool ? 1 : 0;
    default: {
      if (TrimBlanks(c.Text).empty()) return 0;
      double v;
      if (!ParseDouble(c.Text, v))
        throw ERecordTableError("'" + std::string(c.Text) + "' is not a valid floating point value");
      return v;
    }
  }
}

bool TField::AsBoolean() const {
  const TCell c = FTable->ReadFieldCell(FIndex);
  if (c.Null) return false;
  switch (FType) {
    case ftInteger:
    case ftAutoInc:
      return c.Int != 0;
    case ftFloat:
      return c.Float != 0;
    case ftBoolean:
      return c.Bool;
    default: {
      bool b = false;
      // Text that does not parse gives false rather than raising, unlike AsInteger and AsFloat.
      return ParseBoolean(c.Text, b) && b;
    }
  }
}

TFieldValue TField::AsVariant() const {
  const TCell c = FTable->ReadFieldCell(FIndex);
  // The alternatives, in the order empty, int64, double, bool, string, match the indexes
  // SetAsVariant switches on.
  if (c.Null) return std::monostate{};
  switch (FType) {
    case ftInteger:
    case ftAutoInc:
      return c.Int;
    case ftFloat:
      return c.Float;
    case ftBoolean:
      return c.Bool;
    default:
      return std::string(c.Text);
  }
}

void TField::SetAsString(std::string_view value) {
  auto& b = FTable->WriteBuffer(FIndex);
  switch (FType) {
    case ftInteger:
    case ftAutoInc: {
      // Blank text stores null for numeric and boolean fields. The old numeric member stays in the
      // buffer but is ignored while Null is set.
      if (TrimBlanks(value).empty()) {
        b.Null = true;
        return;
      }
      std::int64_t v;
      if (!ParseInt64(value, v)) throw ERecordTableError("'" + std::string(value) + "' is not a valid integer value");
      b.Int = CheckedInt32(v, FType);
      b.Null = false;
      return;
    }
    case ftFloat: {
      if (TrimBlanks(value).empty()) {
        b.Null = true;
        return;
      }
      double v;
      if (!ParseDouble(value, v))
        throw ERecordTableError("'" + std::string(value) + "' is not a valid floating point value");
      b.Float = v;
      b.Null = false;
      return;
    }
    case ftBoolean: {
      if (TrimBlanks(value).empty()) {
        b.Null = true;
        return;
      }
      bool v;
      if (!ParseBoolean(value, v)) throw ERecordTableError("'" + std::string(value) + "' is not a valid boolean value");
      b.Bool = v;
      b.Null = false;
      return;
    }
    default:
      // Only an ftString with a size is cut: with size 5, "abcdefg" stores "abcde". ftMemo keeps
      // all of it, and empty text stores an empty non-null value.
      if (FType == ftString && FSize > 0 && value.size() > static_cast<std::size_t>(FSize))
        value = value.substr(0, static_cast<std::size_t>(FSize));
      b.Text.assign(value.data(), value.size());
      b.Null = false;
      return;
  }
}

void TField::SetAsInteger(std::int64_t value) {
  switch (FType) {
    case ftInteger:
    case ftAutoInc: {
      // The range check runs before WriteBuffer, so an out-of-range value raises without touching
      // the buffer or the modified flag.
      const std::int32_t v = CheckedInt32(value, FType);
      auto& b = FTable->WriteBuffer(FIndex);
      b.Int = v;
      b.Null = false;
      return;
    }
    case ftFloat: {
      auto& b = FTable->WriteBuffer(FIndex);
      b.Float = static_cast<double>(value);
      b.Null = false;
      return;
    }
    case ftBoolean: {
      auto& b = FTable->WriteBuffer(FIndex);
      b.Bool = value != 0;
      b.Null = false;
      return;
    }
    default:
      // Text fields go through SetAsString, so the ftString size cut applies to the digits too.
      SetAsString(std::to_string(value));
      return;
  }
}

void TField::SetAsFloat(double value) {
  switch (FType) {
    case ftInteger:
    case ftAutoInc:
      // Integer fields take the rounded value and then SetAsInteger's int32 check, so 2.5 stores
      // 3.
      SetAsInteger(RoundToInt64(value));
      return;
    case ftFloat: {
      if (!std::isfinite(value)) throw ERecordTableError("Float value is not finite");
      auto& b = FTable->WriteBuffer(FIndex);
      b.Float = value;
      b.Null = false;
      return;
    }
    case ftBoolean:
      SetAsBoolean(value != 0);
      return;
    default:
      SetAsString(FloatToText(value));
      return;
  }
}

void TField::SetAsBoolean(bool value) {
  switch (FType) {
    case ftBoolean: {
      auto& b = FTable->WriteBuffer(FIndex);
      b.Bool = value;
      b.Null = false;
      return;
    }
    case ftInteger:
    case ftAutoInc:
    case ftFloat:
      // Numeric fields store 1 or 0; a float field gets 1.0 or 0.0.
      SetAsInteger(value ? 1 : 0);
      return;
    default:
      // Stores the same words AsString gives, which ParseBoolean reads back by prefix.
      SetAsString(value ? "True" : "False");
      return;
  }
}

void TField::SetAsVariant(const TFieldValue& value) {
  switch (value.index()) {
    case 0:
      Clear();
      return;
    case 1:
      SetAsInteger(std::get<std::int64_t>(value));
      return;
    case 2:
      SetAsFloat(std::get<double>(value));
      return;
    case 3:
      SetAsBoolean(std::get<bool>(value));
      return;
    default:
      SetAsString(std::get<std::string>(value));
      return;
  }
}

void TField::Clear() {
  auto& b = FTable->WriteBuffer(FIndex);
  b.Null = true;
  // Text is emptied too. The numeric members stay, but CellOfBuffer stops at Null before reading
  // them.
  b.Text.clear();
}

}  // namespace vintrel
