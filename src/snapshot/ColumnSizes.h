#pragma once
// The characters each varchar column of the snapshot tables holds, from the field lists of the
// schema: the record writers of the snapshot cut their texts to them (db/ColumnValues.h).
// Relative paths of files and directories are never cut: the import refuses an entry whose path
// does not fit ("Path longer than 255 characters") instead of storing another path.
#include <cstddef>
#include <string>
#include <string_view>

#include "db/ActiveRecord.h"

namespace vintrel {

/// Characters a varchar column of a snapshot table holds; 0 for a column without such a
/// limit (longtext, numbers) and for unknown tables or columns.
std::size_t ColumnTextSize(std::string_view table, std::string_view column);

/// A text as it is stored in `column` of `table` (TextForSize with the column's size).
std::string TextForColumn(std::string_view table, std::string_view column, std::string_view bytes);

/// The column sizes of a snapshot table, for its record writer.
TActiveRecord::TColumnTextSizes ColumnTextSizesOf(std::string_view table);

}  // namespace vintrel
