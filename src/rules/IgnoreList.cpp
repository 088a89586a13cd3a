/*
 * Keeps the list of ignored results, one row per file, group and rule, writes it to ignore.xml in
 * a storage folder and reads it back, and marks matching rows of a result table. Add and Remove go
 * through Find, which clears any filter first so that a hidden row still counts as present.
 * LoadIgnore checks the file before XmlToIgnoreList fills the table. MarkIgnoredResults copies the
 * list into a set once and then flags every result row whose triple is in it.
 */
#include "rules/IgnoreList.h"

#include "util/XmlCheck.h"

#include <set>
#include <tuple>

#include <sys/stat.h>

#include "util/TavikFileHelper.h"
#include "util/TavikTagDocument.h"
#include "util/tavik_functions.h"
#include "util/tavik_xml_block.h"

namespace vintrel {

TDataSetIgnore::TDataSetIgnore() : TDataSetBase("DataSetIgnore") {
  // The remarks field is kept in the table but not written to or read from ignore.xml.
  static constexpr TFieldSpec kFields[] = {{"file_name", ftString, 255},
                                           {"group_name", ftString, 255},
                                           {"rule_name", ftString, 255},
                                           {"remarks", ftMemo, 0}};
  AddFieldSpecs(FieldDefs(), kFields);
  CreateDataSet();
}

bool TDataSetIgnore::Find(const std::string& fileName, const std::string& groupName, const std::string& ruleName) {
  // The filter is switched off and left off, so Locate searches every row.
  if (Filtered()) SetFiltered(false);
  return Locate("file_name;group_name;rule_name", {fileName, groupName, ruleName});
}

bool TDataSetIgnore::Add(const std::string& fileName, const std::string& groupName, const std::string& ruleName) {
  // A triple already present is not added twice and gives false.
  if (Find(fileName, groupName, ruleName)) return false;
  Append();
  FieldByName("file_name").SetAsString(fileName);
  FieldByName("group_name").SetAsString(groupName);
  FieldByName("rule_name").SetAsString(ruleName);
  Post();
  return true;
}

bool TDataSetIgnore::Remove(const std::string& fileName, const std::string& groupName, const std::string& ruleName) {
  if (!Find(fileName, groupName, ruleName)) return false;
  // Delete removes the row that Find left current.
  Delete();
  return true;
}

std::string IgnoreListToXml(TDataSetIgnore& ignore) {
  TTavikTagDocumentBuffer buffer;
  TTavikTagDocument doc(buffer);
  doc.OpenTag("list");
  // The filter is lifted so every row is written, then restored along with the position held
  // before.
  const bool filtered = ignore.Filtered();
  if (filtered) ignore.SetFiltered(false);
  const TBookmark mark = ignore.GetBookmark();
  for (ignore.First(); !ignore.Eof(); ignore.Next()) {
    // The item line is formatted here: the writer's attribute list splits values at "&" and "=".
    doc.OpenTagFormatted(
        "item", " file_name=\"" + xml_attribute_encode(ignore.FieldByName("file_name").AsString()) +
                    "\" group_name=\"" + xml_attribute_encode(ignore.FieldByName("group_name").AsString()) +
                    "\" rule_name=\"" + xml_attribute_encode(ignore.FieldByName("rule_name").AsString()) + "\"");
    doc.CloseTag("item");
  }
  if (filtered) ignore.SetFiltered(true);
  if (!mark.IsEmpty()) ignore.GotoBookmark(mark);
  doc.CloseTag("list");
  return buffer.ToString();
}

void XmlToIgnoreList(const std::string& xml, TDataSetIgnore& ignore) {
  // Loading replaces the table's contents rather than adding to them.
  ignore.EmptyDataSet();
  const std::string list = get_first_block_by_tagname(xml, "list");
  for (const std::string& item : get_blocks_by_tagname(list, "item")) {
    ignore.Append();
    // Each value is decoded to undo the attribute encoding done when writing.
    ignore.FieldByName("file_name").SetAsString(xml_attribute_decode(get_attribute_value(item, "file_name")));
    ignore.FieldByName("group_name").SetAsString(xml_attribute_decode(get_attribute_value(item, "group_name")));
    ignore.FieldByName("rule_name").SetAsString(xml_attribute_decode(get_attribute_value(item, "rule_name")));
    ignore.Post();
  }
}

std::string SaveIgnore(const std::string& storageDir, TDataSetIgnore& ignore) {
  return TTavikFileHelper::StrToFile(IgnoreListToXml(ignore), storageDir + "/ignore.xml");
}

std::string LoadIgnore(const std::string& storageDir, TDataSetIgnore& ignore) {
  ignore.EmptyDataSet();
  const std::string path = storageDir + "/ignore.xml";
  struct stat st {};
  // A missing file, or a path that is not a regular file, means an empty list and no error.
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  const std::string text = TTavikFileHelper::FileToStr(path);
  const std::string lower = tavik_lower(text);
  // A file holding only blanks is also an empty list, not damage.
  if (tavik_trim(text).empty()) return {};  // an empty list
  std::string damage = XmlWellFormedError(text);
  // Both the opening and the closing list tag must be present, so text cut before "</list>" is
  // reported even when it parses.
  if (damage.empty() && (lower.find("<list") == std::string::npos || lower.find("</list>") == std::string::npos))
    damage = "it is no <list> ... </list> element (cut short?)";
  if (!damage.empty()) return "The ignore list " + path + " can't be read: " + damage;
  XmlToIgnoreList(text, ignore);
  return {};
}

int MarkIgnoredResults(TRecordTable& results, TDataSetIgnore& ignore) {
  // The triples are gathered once so each result row costs one set lookup instead of a search of
  // the ignore table.
  std::set<std::tuple<std::string, std::string, std::string>> entries;
  {
    const bool filtered = ignore.Filtered();
    if (filtered) ignore.SetFiltered(false);
    for (ignore.First(); !ignore.Eof(); ignore.Next())
      entries.emplace(ignore.FieldByName("file_name").AsString(), ignore.FieldByName("group_name").AsString(),
                      ignore.FieldByName("rule_name").AsString());
    if (filtered) ignore.SetFiltered(true);
  }
  if (entries.empty()) return 0;
  int marked = 0;
  // The results' filter is cleared so hidden rows are checked and marked too.
  results.SetFiltered(false);
  results.DisableControls();
  for (results.First(); !results.Eof(); results.Next()) {
    const auto key =
        std::make_tuple(results.FieldByName("file_name").AsString(), results.FieldByName("group_name").AsString(),
                        results.FieldByName("rule_name").AsString());
    // A row is marked only when file, group and rule all match exactly.
    if (entries.count(key) == 0) continue;
    results.Edit();
    results.FieldByName("is_ignored").SetAsBoolean(true);
    results.Post();
    ++marked;
  }
  results.EnableControls();
  // The count includes rows that were already marked as ignored.
  return marked;
}

}  // namespace vintrel
