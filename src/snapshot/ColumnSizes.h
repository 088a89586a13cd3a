#pragma once
// Deliberate cuts of texts to their columns. The session runs in strict mode, so a text longer
// than its column would fail its row; the record writers cut the texts that may be longer (code
// excerpts, default values, descriptions, names of code items) here, at a character boundary.
// Relative paths of files and directories are never cut: the import refuses an entry whose path
// does not fit ("Path longer than 255 characters") instead of storing another path.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vintrel {

/// Characters a varchar column of a snapshot table holds; 0 for a column without such a
/// limit (longtext, numbers) and for unknown tables or columns.
std::size_t ColumnTextSize(std::string_view table, std::string_view column);

/// `utf8` (valid UTF-8) cut to at most `chars` characters, never inside a character.
std::string CutToChars(std::string utf8, std::size_t chars);

/// A text of a record writer as it is stored in a column of `chars` characters (0: no limit):
/// made valid UTF-8 and cut at a character boundary.
std::string TextForSize(std::string_view bytes, std::size_t chars);
/// The same for `column` of `table`.
std::string TextForColumn(std::string_view table, std::string_view column, std::string_view bytes);

/// A number of a record writer brought into its column's range: `id` int(11) unsigned, every
/// other integer column int(11). Metrics of hostile files may exceed it; strict mode would
/// otherwise fail the row.
std::int64_t IntegerForColumn(std::string_view column, std::int64_t value);
/// The same for float(11,2) columns: at most 999999999.99 either way.
double FloatForColumn(double value);

}  // namespace vintrel
