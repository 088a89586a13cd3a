#pragma once
// Values of the record writers as their columns take them. The session runs in strict mode, so
// a text longer than its column or a number beyond its range would fail its row; the writers
// cut the texts that may be longer (code excerpts, default values, descriptions, names of code
// items) to the characters their column holds (TActiveRecord::TextSize), at a character
// boundary, and bring numbers into their column's range.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vintrel {

/// `utf8` (valid UTF-8) cut to at most `chars` characters, never inside a character.
std::string CutToChars(std::string utf8, std::size_t chars);

/// A text of a record writer as it is stored in a column of `chars` characters (0: no limit):
/// made valid UTF-8 and cut at a character boundary.
std::string TextForSize(std::string_view bytes, std::size_t chars);

/// A number of a record writer brought into its column's range: `id` int(11) unsigned, every
/// other integer column int(11). Metrics of hostile files may exceed it; strict mode would
/// otherwise fail the row.
std::int64_t IntegerForColumn(std::string_view column, std::int64_t value);
/// The same for float(11,2) columns: at most 999999999.99 either way.
double FloatForColumn(double value);

}  // namespace vintrel
