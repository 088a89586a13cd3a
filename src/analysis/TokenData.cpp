/*
 * Keeps an in-memory record table of tokens. The constructor defines the five fields and creates
 * the table, Clear empties it, and Fill rebuilds every record from a cursor walk over a token list
 * while display updates are held off.
 */
#include "analysis/TokenData.h"

#include "analysis/TokenList.h"

namespace vintrel {

TTokenData::TTokenData() : FDataSetToken("DataSetToken") {
  TFieldDefs& defs = FDataSetToken.FieldDefs();
  defs.Add("index", ftInteger);
  defs.Add("type_", ftString, 20);
  defs.Add("content", ftString, 255);
  defs.Add("line_nr", ftInteger);
  defs.Add("char_nr", ftInteger);
  FDataSetToken.CreateDataSet();
}

void TTokenData::Clear() { FDataSetToken.EmptyDataSet(); }

void TTokenData::Fill(TTokenList& tokenList) {
  // Controls stay disabled until the fill ends, and the catch block enables them again before it
  // rethrows, so a failed fill does not leave the bound grid switched off.
  FDataSetToken.DisableControls();
  try {
    FDataSetToken.EmptyDataSet();
    TField& index = FDataSetToken.FieldByName("index");
    TField& type = FDataSetToken.FieldByName("type_");
    TField& content = FDataSetToken.FieldByName("content");
    TField& lineNr = FDataSetToken.FieldByName("line_nr");
    TField& charNr = FDataSetToken.FieldByName("char_nr");
    int32_t n = 0;
    for (const TToken* t = tokenList.First(); t; t = tokenList.Next()) {
      // Only a token that is exactly one space is left out; tabs and longer runs of spaces get a
      // record.
      if (t->Content == " ") continue;
      FDataSetToken.Append();
      // n counts only the appended records, so the indexes stay dense where spaces were left out.
      index.SetAsInteger(n++);
      type.SetAsString(t->Type.str());
      content.SetAsString(t->Content);
      lineNr.SetAsInteger(t->LineNr);
      charNr.SetAsInteger(t->CharNr);
      FDataSetToken.Post();
    }
    FDataSetToken.First();
  } catch (...) {
    FDataSetToken.EnableControls();
    throw;
  }
  FDataSetToken.EnableControls();
}

}  // namespace vintrel
