#pragma once
// Shared types of the record table and its filter: field types, field definitions, values.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vintrel {

/// Field types of a record table. ftString has a maximum length (the definition's size);
/// ftMemo is unbounded text; ftAutoInc is a 32-bit integer numbered by the table when a new
/// row is posted without a value.
enum TFieldType { ftUnknown, ftString, ftInteger, ftBoolean, ftFloat, ftAutoInc, ftMemo };

/// True for ftString and ftMemo.
inline bool IsTextFieldType(TFieldType t) { return t == ftString || t == ftMemo; }
/// True for ftInteger, ftAutoInc and ftFloat.
inline bool IsNumericFieldType(TFieldType t) { return t == ftInteger || t == ftAutoInc || t == ftFloat; }
/// "String", "Integer", ... for messages.
const char* FieldTypeName(TFieldType t);

/// Errors of the record table (unknown field, wrong state, bad conversion, ...).
class ERecordTableError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A value read from or written to a field: null, integer, float, boolean or text.
using TFieldValue = std::variant<std::monostate, std::int64_t, double, bool, std::string>;

struct TFieldDef {
  std::string Name;
  TFieldType DataType = ftUnknown;
  int Size = 0;  // maximum characters of an ftString field (0: no limit); unused otherwise
};

/// The field-definition list a table is created from.
class TFieldDefs {
 public:
  /// Adds a definition. An empty name or a name that is already defined (letter case
  /// ignored) raises ERecordTableError.
  const TFieldDef& Add(std::string_view name, TFieldType type, int size = 0);
  /// Position of the definition named `name` (letter case ignored), -1 when there is none.
  int IndexOf(std::string_view name) const;
  const TFieldDef* Find(std::string_view name) const;
  int Count() const { return static_cast<int>(FItems.size()); }
  const TFieldDef& operator[](int i) const { return FItems.at(static_cast<std::size_t>(i)); }
  void Clear() { FItems.clear(); }
  std::vector<TFieldDef>::const_iterator begin() const { return FItems.begin(); }
  std::vector<TFieldDef>::const_iterator end() const { return FItems.end(); }

 private:
  std::vector<TFieldDef> FItems;
};

/// ASCII case-insensitive equality of two names.
bool SameFieldName(std::string_view a, std::string_view b);

}  // namespace vintrel
