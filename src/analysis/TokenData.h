#pragma once
// TTokenData: the token table shown beside a code file (one record per token that is not
// whitespace). The grid of the code viewer is bound to `FDataSetToken` by the GUI layer.
#include "util/RecordTable.h"

namespace vintrel {

class TTokenList;

class TTokenData {
 public:
  /// Creates and opens the table with the fields "index", "type_" (20), "content" (255),
  /// "line_nr" and "char_nr".
  TTokenData();
  TTokenData(const TTokenData&) = delete;
  TTokenData& operator=(const TTokenData&) = delete;

  /// Empties the table.
  void Clear();
  /// Refills the table from a tokenized list: walks the list from First with Next, leaves out
  /// tokens whose content is a single space and appends one record per other token, "index"
  /// counting the appended records from 0. Display updates are off during the fill; the cursor
  /// ends on the first record. Contents longer than 255 characters are cut.
  void Fill(TTokenList& tokenList);

  TRecordTable FDataSetToken;
};

}  // namespace vintrel
