/*
 * Checks how TTokenData::Fill copies a tokenizer's token list into its record table FDataSetToken.
 * Each record holds index, type, content and position. Records formats every record as one string
 * by walking the table's cursor. The first test checks which whitespace is left out. The second
 * checks that a refill replaces the records, that long content is cut and that Clear keeps the
 * table active.
 */
#include "analysis/TokenData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/PHPCodeTokenizer.h"
#include "analysis/TokenList.h"

using vintrel::TPHPCodeTokenizer;
using vintrel::TRecordTable;
using vintrel::TTokenData;
using vintrel::TTokenList;

namespace {

/// "index type_ content line_nr:char_nr" of every record, in table order.
std::vector<std::string> Records(TRecordTable& t) {
  std::vector<std::string> r;
  // Walks from First until Eof and reads each field by name. This moves the table's cursor.
  for (t.First(); !t.Eof(); t.Next()) {
    r.push_back(t.FieldByName("index").AsString() + " " + t.FieldByName("type_").AsString() + " " +
                t.FieldByName("content").AsString() + " " + t.FieldByName("line_nr").AsString() + ":" +
                t.FieldByName("char_nr").AsString());
  }
  return r;
}

TEST(TTokenData, FillLeavesOutWhitespace) {
  struct TCase {
    const char* Name;
    const char* Code;
    std::vector<std::string> Records;
  };
  const TCase cases[] = {
      {"spaces between tokens",
       "<?php $a = 'x';",
       {"0 open_tag <?php 1:1", "1 var $a 1:7", "2 char = 1:10", "3 sqstr x 1:12", "4 char ; 1:15"}},
      {"leading space is left out", " $a", {"0 var $a 1:2"}},
      // The walk starts at the first token whatever it is; only a single space is left out.
      {"leading tab is kept", "\t$a", {"0 char \t 1:1", "1 var $a 1:2"}},
      {"no tokens", "\n\n", {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTokenList list;
    TPHPCodeTokenizer().Execute(c.Code, list);
    TTokenData data;
    data.Fill(list);
    EXPECT_EQ(Records(data.FDataSetToken), c.Records);
    // Fill must not leave the table's controls disabled.
    EXPECT_FALSE(data.FDataSetToken.ControlsDisabled());
  }
}

TEST(TTokenData, RefillClearAndLongContent) {
  TTokenData data;
  TRecordTable& t = data.FDataSetToken;
  EXPECT_TRUE(t.Active());
  EXPECT_EQ(t.RecordCount(), 0);

  TTokenList list;
  TPHPCodeTokenizer tokenizer;
  // The comment token holds 300 characters, more than the content field keeps. The check below
  // expects 255.
  tokenizer.Execute("<?php // " + std::string(300, 'x'), list);
  data.Fill(list);
  data.Fill(list);  // a refill replaces the records
  ASSERT_EQ(t.RecordCount(), 2);
  EXPECT_EQ(t.RecNo(), 1);  // on the first record after the fill
  t.Last();
  EXPECT_EQ(t.FieldByName("type_").AsString(), "cmt");
  EXPECT_EQ(t.FieldByName("content").AsString().size(), 255u);

  // Clear removes the records but leaves the table active, so it can be filled again.
  data.Clear();
  EXPECT_EQ(t.RecordCount(), 0);
  EXPECT_TRUE(t.Active());
}

}  // namespace
