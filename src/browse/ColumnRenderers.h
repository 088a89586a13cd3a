#pragma once
// Column renderers: what a grid cell shows for a stored value. A renderer answers, for one
// cell of a record table (physical row and field), the runs of text to draw with their style;
// the window only paints them. The plain text functions below are what the renderers apply
// to a value.
// Abbreviations: Dpc = dependency, a type that another type uses.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vintrel {

class TRecordTable;
class TFieldInfo;

enum TCellColor { ccDefault, ccRed, ccGrey };

/// One run of text of a cell.
struct TCellSpan {
  std::string Text;
  bool Italic = false;
  TCellColor Color = ccDefault;
  bool operator==(const TCellSpan&) const = default;
};
using TCellSpans = std::vector<TCellSpan>;

// --- the texts ---
/// The normal text of a cell: integers in decimal, booleans "True" / "False", null "".
std::string CellText(const TRecordTable& table, std::uint32_t row, int field);
/// The cell's value taken as a boolean: "1", "true" (any case) and non-zero numbers are true.
bool CellBoolean(const TRecordTable& table, std::uint32_t row, int field);
/// "global" in italics for "-global-", the value as stored otherwise.
TCellSpan RenderNameSpace(std::string_view value);
/// "class", "interface", "trait", "enum" for C, I, T, E; "global" for anything else.
std::string RenderObjectType(std::string_view value);
/// The size divided by 1024 with one decimal and " kB": 2048 gives "2.0 kB".
std::string RenderFileSize(std::int64_t bytes, char decimalSeparator = '.');
/// "extend class", "implement interface", "use trait", "argument type", "object create", "result
/// type", "property type", "static member", "instanceof", "catch" for the dependency codes E, I,
/// U, A, O, R, P, S, N, K; "?" for anything else.
std::string RenderDpcType(std::string_view value);
/// The value, or "empty" in italics for an empty value.
TCellSpan RenderValue(std::string_view value);
/// A node name cut at each "{" or "[" and after each "}" or "]"; the name parameters (parts
/// with "{" or "[") in red. The name is trimmed first.
TCellSpans RenderNodeNameParts(std::string_view name);

/// What a renderer answers for one cell.
class TColumnRenderer {
 public:
  virtual ~TColumnRenderer() = default;
  /// The runs of the cell of physical row `row` and field position `field`.
  virtual TCellSpans Execute(const TRecordTable& table, std::uint32_t row, int field) const = 0;
  /// Whether the cells read as numbers (and are set flush right).
  virtual bool AlignsRight() const { return false; }
};

/// The runs' texts one after the other.
std::string SpansText(const TCellSpans& spans);

class TColumnRendererBoolean : public TColumnRenderer {
 public:
  TColumnRendererBoolean(std::string trueLabel, std::string falseLabel)
      : FTrueLabel(std::move(trueLabel)), FFalseLabel(std::move(falseLabel)) {}
  TCellSpans Execute(const TRecordTable& table, std::uint32_t row, int field) const override;

 private:
  std::string FTrueLabel, FFalseLabel;
};

class TColumnRendererNameSpace : public TColumnRenderer {
 public:
  TCellSpans Execute(const TRecordTable& table, std::uint32_t row, int field) const override;
};

/// "function ()" in italics when the record's `is_anonymous` is true.
class TColumnRendererFunctionName : public TColumnRenderer {
 public:
  TCellSpans Execute(const TRecordTable& table, std::uint32_t row, int field) const override;
};

class TColumnRendererObjectType : public TColumnRenderer {
 public:
  TCellSpans Execute(const TRecordTable& table, std::uint32_t row, int field) const override;
};

class TColumnRendererFileSize : public TColumnRenderer {
 public:
  explicit TColumnRendererFileSize(char decimalSeparator = '.') : FDecimalSeparator(decimalSeparator) {}
  TCellSpans Execute(const TRecordTable& table, std::uint32_t row, int field) const override;
  bool AlignsRight() const override { return true; }

 private:
  char FDecimalSeparator;
};

class TColumnRendererDpcType : public TColumnRenderer {
 public:
  TCellSpans Execute(const TRecordTable& table, std::uint32_t row, int field) const override;
};

class TColumnRendererValue : public TColumnRenderer {
 public:
  TCellSpans Execute(const TRecordTable& table, std::uint32_t row, int field) const override;
};

/// The type words of a node in grey italics (with the indent step after each, in pixels),
/// then the name parts. The indent of the row is `level` x 20 + 2, then the image.
class TColumnRendererNodeName : public TColumnRenderer {
 public:
  struct TTypeWord {
    std::string Word;
    /// The indent step after the word in pixels; -1 after a method's access word, where the
    /// step is the drawn width of "public" + 5, which only the window can measure.
    int Step;
  };
  /// The type words of a node of `nodeType` with its flags.
  static std::vector<TTypeWord> TypeWords(std::string_view nodeType, bool isAbstract, bool isReadonly,
                                          std::string_view access, bool isStatic);
  /// Type words (grey italics) followed by the name parts.
  TCellSpans Execute(const TRecordTable& table, std::uint32_t row, int field) const override;
};

/// The record's `description`, or its `__error_msg` in red italics when `__has_error`.
class TColumnRendererNodeDescription : public TColumnRenderer {
 public:
  TCellSpans Execute(const TRecordTable& table, std::uint32_t row, int field) const override;
};

/// The value column of the detail pane: by the row's "field_name", namespaces and owner types
/// as their renderers show them, catalogue booleans as "Yes" / "No".
class TColumnRendererDetailValue : public TColumnRenderer {
 public:
  explicit TColumnRendererDetailValue(const TFieldInfo& fieldInfo) : FFieldInfo(fieldInfo) {}
  TCellSpans Execute(const TRecordTable& table, std::uint32_t row, int field) const override;

 private:
  const TFieldInfo& FFieldInfo;
};

/// The value column of the detail pane as the grid shows the value: the row's "shown" text, in
/// italics when its "shown_italic" is true.
class TColumnRendererDetailShown : public TColumnRenderer {
 public:
  TCellSpans Execute(const TRecordTable& table, std::uint32_t row, int field) const override;
};

}  // namespace vintrel
