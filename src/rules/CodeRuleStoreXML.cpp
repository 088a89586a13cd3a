/*
 * Turns a rule table into coderules.xml text and reads such text back into the table. GetXml walks
 * the catalogue's sets and rules, finds each rule's row through the group_name__name index and
 * writes its value. LoadFromText empties the table, appends one row per catalogue rule with its
 * default, then overwrites that value from the file. LoadProjectFile checks an existing file for
 * well-formed XML and a <config> element before calling Load, and turns Load's conversion error
 * into a returned message. TTableGuard wraps both walks to keep the current row and suspend
 * control updates.
 */
#include "rules/CodeRuleStoreXML.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <sys/stat.h>

#include "util/RecordTable.h"
#include "util/TavikFileHelper.h"
#include "util/XmlCheck.h"
#include "util/tavik_functions.h"
#include "util/tavik_xml_block.h"

namespace vintrel {

namespace {

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

/// The text between the end of the start tag and the start of the end tag of an element block.
std::string ElementContent(const std::string& block) {
  // The first '>' ends the start tag and the last '<' starts the end tag: for `<rule
  // name="a">12</rule>` this gives "12"; a block lacking either, or with them out of order, gives
  // empty text.
  const std::size_t open = block.find('>');
  const std::size_t close = block.rfind('<');
  if (open == std::string::npos || close == std::string::npos || close <= open) return {};
  return block.substr(open + 1, close - open - 1);
}

/// A whole number as the platform's integer conversion takes it: surrounding blanks allowed,
/// an optional sign, decimal digits, within 32 bits.
bool ParseWholeNumber(const std::string& text, std::int32_t& value) {
  // Blanks at both ends are trimmed first, so " 12\r\n" is checked and converted as "12".
  std::size_t b = 0, e = text.size();
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (b < e && blank(text[b])) ++b;
  while (e > b && blank(text[e - 1])) --e;
  std::size_t i = b;
  // A bare sign or blank-only text leaves no digits and fails here.
  if (i < e && (text[i] == '-' || text[i] == '+')) ++i;
  if (i == e) return false;
  for (std::size_t k = i; k < e; ++k)
    if (text[k] < '0' || text[k] > '9') return false;
  // errno is cleared because strtoll sets it only on overflow; "2147483648" parses without ERANGE
  // but fails the INT32_MAX bound, while a 20-digit number fails through ERANGE.
  errno = 0;
  const long long parsed = std::strtoll(text.substr(b, e - b).c_str(), nullptr, 10);
  if (errno == ERANGE || parsed < INT32_MIN || parsed > INT32_MAX) return false;
  value = static_cast<std::int32_t>(parsed);
  return true;
}

/// Restores the table's current row and lets it update controls again.
class TTableGuard {
 public:
  // The bookmark is taken and controls are disabled at construction; the destructor cancels a row
  // still in Edit or Insert, returns to the bookmark when one was taken and re-enables controls.
  explicit TTableGuard(TRecordTable& table) : FTable(table), FBookmark(table.GetBookmark()) {
    FTable.DisableControls();
  }
  ~TTableGuard() {
    if (FTable.State() == dsEdit || FTable.State() == dsInsert) FTable.Cancel();
    if (!FBookmark.IsEmpty()) FTable.GotoBookmark(FBookmark);
    FTable.EnableControls();
  }

 private:
  TRecordTable& FTable;
  TBookmark FBookmark;
};

}  // namespace

std::string TCodeRuleStoreXML::GetXml(TRecordTable& dataSet) const {
  TTableGuard guard(dataSet);
  // The index is switched so FindKey can look up by (group, name); afterwards IndexFieldNames is
  // restored when it was set, otherwise IndexName.
  const std::string savedIndex = dataSet.IndexName();
  const std::string savedFields = dataSet.IndexFieldNames();
  dataSet.SetIndexName("group_name__name");
  std::string xml = "<config>\r\n";
  for (const auto& set : FCodeRuleSpec.FRuleSetList) {
    if (set->Name == kStructureRuleSetName) continue;
    xml += "  <group name=\"" + set->Name + "\">\r\n";
    for (const auto& rule : set->FRuleList) {
      // A rule with no row in the table is left out of the file rather than written with its
      // default.
      if (!dataSet.FindKey({set->Name, rule->Name})) continue;
      // Set and rule names and the value go into the text unescaped.
      xml += "    <rule name=\"" + rule->Name + "\">" + dataSet.FieldByName("value").AsString() + "</rule>\r\n";
    }
    xml += "  </group>\r\n";
  }
  xml += "</config>\r\n";
  if (!savedFields.empty())
    dataSet.SetIndexFieldNames(savedFields);
  else
    dataSet.SetIndexName(savedIndex);
  return xml;
}

void TCodeRuleStoreXML::Save(TRecordTable& dataSet, const std::string& fileName, std::string& errorMsg) const {
  errorMsg = TTavikFileHelper::StrToFile(GetXml(dataSet), fileName);
}

void TCodeRuleStoreXML::Load(TRecordTable& dataSet, const std::string& fileName, std::string& errorMsg) const {
  errorMsg.clear();
  std::string text;
  // A missing path or one that is not a regular file gives empty text, which finds no groups, so
  // every rule keeps its default.
  if (IsRegularFile(fileName)) text = TTavikFileHelper::FileToStr(fileName);
  LoadFromText(dataSet, text, fileName);
}

std::string TCodeRuleStoreXML::LoadProjectFile(TRecordTable& dataSet, const std::string& fileName) const {
  struct stat st {};
  if (stat(fileName.c_str(), &st) == 0) {
    // A damaged file is an error, never the defaults: only a missing file means defaults.
    const std::string text = TTavikFileHelper::FileToStr(fileName);
    std::string damage = XmlWellFormedError(text);
    // The lower-cased text is searched so that "<CONFIG" also counts as a config element.
    if (damage.empty() && tavik_lower(text).find("<config") == std::string::npos) damage = "no <config> element";
    if (!damage.empty()) return "The rule file " + fileName + " can't be read: " + damage;
  }
  // A conversion error from Load becomes the returned message; the table then holds the rows
  // appended before the faulty value.
  try {
    std::string ignored;
    Load(dataSet, fileName, ignored);
  } catch (const ECodeRuleStoreError& e) {
    return e.what();
  }
  return {};
}

void TCodeRuleStoreXML::LoadFromText(TRecordTable& dataSet, const std::string& text,
                                     const std::string& sourceName) const {
  // The table is emptied before the guard takes its bookmark.
  dataSet.EmptyDataSet();
  TTableGuard guard(dataSet);
  const std::string config = get_first_block_by_tagname(text, "config");
  const TStringArray groups = get_blocks_by_tagname(config, "group");
  // The rules of every group, read once: (group name, [(rule name, content)]).
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> fileGroups;
  // The file is parsed once into name/content pairs so that the catalogue walk below compares
  // strings instead of re-reading the XML for every rule.
  for (const std::string& group : groups) {
    auto& entry =
        fileGroups.emplace_back(get_attribute_value(group, "name"), std::vector<std::pair<std::string, std::string>>{});
    for (const std::string& rule : get_blocks_by_tagname(group, "rule"))
      entry.second.emplace_back(get_attribute_value(rule, "name"), ElementContent(rule));
  }
  for (const auto& set : FCodeRuleSpec.FRuleSetList) {
    if (set->Name == kStructureRuleSetName) continue;
    for (const auto& rule : set->FRuleList) {
      // The default row is posted first, so a rule the file does not mention keeps its Default.
      dataSet.Append();
      dataSet.FieldByName("group_name").SetAsString(set->Name);
      dataSet.FieldByName("name").SetAsString(rule->Name);
      dataSet.FieldByName("value").SetAsInteger(rule->Default);
      dataSet.Post();
      // Every file group with the set's name is visited, so with two groups "file" the later one's
      // value is posted last and wins; inside one group only the first rule with the name is used.
      for (const auto& [groupName, rules] : fileGroups) {
        if (groupName != set->Name) continue;
        for (const auto& [ruleName, content] : rules) {
          if (ruleName != rule->Name) continue;
          std::int32_t value = 0;
          // " 7 " gives 7, while "1.5", "abc" or empty content throw.
          if (!ParseWholeNumber(content, value))
            throw ECodeRuleStoreError(sourceName + ": '" + content + "' is not a valid integer value (rule " +
                                      set->Name + "/" + rule->Name + ")");
          // A limit is a count or a length: below 0 it means nothing.
          if (rule->IsInteger() && value < 0)
            throw ECodeRuleStoreError(sourceName + ": " + content + " is no limit: a limit is 0 or more (rule " +
                                      set->Name + "/" + rule->Name + ")");
          // The row just posted is still current, so Edit changes its value in place.
          dataSet.Edit();
          dataSet.FieldByName("value").SetAsInteger(value);
          dataSet.Post();
          break;
        }
      }
    }
  }
}

}  // namespace vintrel
