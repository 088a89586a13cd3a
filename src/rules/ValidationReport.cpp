/*
 * Writes the result table of a validation run in four formats. The text, JSON Lines and SARIF
 * writers walk rows through ForEachResultInRunOrder, which drops the table's index and filter for
 * the walk and puts them back afterwards. The CSV writer instead installs its own "not ignored"
 * filter and restores the previous filter and index itself. The SARIF writer builds its rule list
 * as it goes, one descriptor the first time each group/rule pair appears, and maps structure
 * findings back to a project file through the file system.
 */
#include "rules/ValidationReport.h"

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <set>

#include "rules/PHPCodeRuleData.h"
#include "util/RecordTable.h"
#include "util/TavikDataSetToCsvExporter.h"
#include "util/TextEscape.h"
#include "util/Utf8.h"

namespace vintrel {

namespace {

// Each CR and LF becomes a space, so "a\r\nb" becomes "a  b" with two spaces and a finding stays
// on one output line.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return text;
}

/// A file name of the snapshot ("/src/a b.php") as a URI reference relative to the root.
std::string RelativeUri(const std::string& fileName) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string uri;
  // A single leading slash is dropped and letters, digits, "-._~" and "/" are kept; every other
  // byte, each byte of a multibyte character included, becomes %XX in upper-case hex, so "/src/a
  // b.php" gives "src/a%20b.php".
  for (std::size_t i = fileName.rfind('/', 0) == 0 ? 1 : 0; i < fileName.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(fileName[i]);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~' || c == '/') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri;
}

}  // namespace

void ForEachResultInRunOrder(TRecordTable& results, const std::function<void()>& onRow) {
  // The table's order and filter come back however the walk ends.
  struct TRestore {
    TRecordTable& Results;
    // Members initialize in declaration order from Results, so the current index name, index
    // fields and filter flag are captured when restore is built, before the walk changes them.
    std::string IndexName = Results.IndexName();
    std::string IndexFields = Results.IndexFieldNames();
    bool Filtered = Results.Filtered();
    ~TRestore() {
      // Only one order is put back: the index field names when there were any, otherwise the index
      // name.
      if (!IndexFields.empty())
        Results.SetIndexFieldNames(IndexFields);
      else if (!IndexName.empty())
        Results.SetIndexName(IndexName);
      Results.SetFiltered(Filtered);
      // Because this runs in the destructor, the cursor returns to the first row and controls are
      // re-enabled even when onRow throws.
      Results.First();
      Results.EnableControls();
    }
  } restore{results};
  results.DisableControls();
  results.SetFiltered(false);
  // With no filter and no index left, every row is visited in the table's unindexed order.
  if (!restore.IndexName.empty()) results.SetIndexName("");
  if (!restore.IndexFields.empty()) results.SetIndexFieldNames("");
  for (results.First(); !results.Eof(); results.Next()) onRow();
}

std::string ValidationResultsAsText(TRecordTable& results) {
  std::string text;
  int findings = 0, ignored = 0, notAnalysed = 0;
  std::set<std::string> files;
  TField& fileName = results.FieldByName("file_name");
  ForEachResultInRunOrder(results, [&] {
    // Ignored rows are only counted: they add no line and do not count toward the file total.
    if (results.FieldByName("is_ignored").AsBoolean()) {
      ++ignored;
      return;
    }
    ++findings;
    // A "not_analysed" result is still a finding whose file is counted; it is also tallied for the
    // extra clause of the summary.
    if (results.FieldByName("rule_name").AsString() == "not_analysed") ++notAnalysed;
    // The set counts each file name once, however many findings it has.
    files.insert(fileName.AsString());
    text += ToValidUtf8(fileName.AsString()) + ":" + results.FieldByName("line_nr").AsString() + ":" +
            results.FieldByName("char_nr").AsString() + ": " +
            ToValidUtf8(OneLine(results.FieldByName("msg").AsString())) + " [" +
            results.FieldByName("group_name").AsString() + "/" + results.FieldByName("rule_name").AsString() + "]\n";
  });
  // Example: three findings in two files plus one ignored row give "3 findings, 1 ignored, in 2
  // files"; one not_analysed result appends "; 1 file not analysed".
  text += std::to_string(findings) + (findings == 1 ? " finding, " : " findings, ") + std::to_string(ignored) +
          " ignored, in " + std::to_string(files.size()) + (files.size() == 1 ? " file" : " files");
  if (notAnalysed > 0)
    text += "; " + std::to_string(notAnalysed) + (notAnalysed == 1 ? " file" : " files") + " not analysed";
  text += "\n";
  return text;
}

std::string ValidationResultsAsJsonLines(TRecordTable& results) {
  std::string text;
  // Unlike the text and CSV writers, this one includes ignored rows; each row becomes one compact
  // JSON object on its own line.
  ForEachResultInRunOrder(results, [&] { text += RecordToJson(results).dump() + "\n"; });
  return text;
}

std::string ValidationResultsAsCsv(TRecordTable& results) {
  TTavikDataSetExportConfig config;
  config.AddField("group_name", "Group");
  config.AddField("rule_name", "Rule");
  config.AddField("msg", "Info");
  config.AddField("file_name", "Filename");
  config.AddField("file_status", "Status");
  config.AddField("line_nr", "Line");
  config.AddField("char_nr", "Char");
  // A message holding ";", a quote or a line break stays one field of its row.
  config.QuoteValues = true;
  // The result view shows the findings that are not ignored, in the order of the run.
  const std::string filter = results.Filter();
  const bool filtered = results.Filtered();
  const std::string indexName = results.IndexName();
  results.SetFiltered(false);
  results.SetFilter("is_ignored=false");
  results.SetFiltered(true);
  // Without the index, the exporter reads the filtered rows in unindexed order; the saved index is
  // set back below.
  if (!indexName.empty()) results.SetIndexName("");
  std::string text = TTavikDataSetToCsvExporter::Execute(config, results);
  results.SetFiltered(false);
  results.SetFilter(filter);
  results.SetFiltered(filtered);
  if (!indexName.empty()) results.SetIndexName(indexName);
  return text + "\r\n";
}

namespace {

/// The longest leading part of a node path ("/src/a.php/A/run") that names a regular file of
/// the project; empty when none does (a directory, a missing file).
std::string ContainingFile(const std::string& projectDir, const std::string& nodePath) {
  // Each "/" after the first character ends one candidate, shortest first, and the whole path is
  // tried last. A later regular file replaces an earlier one, so the longest wins. Example:
  // "/src/a.php/A/run" tries "/src", "/src/a.php", "/src/a.php/A" and the whole path, and returns
  // "/src/a.php" when only that one is a file.
  std::string best;
  for (std::size_t end = nodePath.find('/', 1);; end = nodePath.find('/', end + 1)) {
    const std::string prefix = nodePath.substr(0, end);
    struct stat st {};
    const std::string path = projectDir + FileNameBytes(prefix);
    if (!prefix.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) best = prefix;
    if (end == std::string::npos) break;
  }
  return best;
}

}  // namespace

std::string ValidationResultsAsSarif(TRecordTable& results, const TCodeRuleSpec& spec, const std::string& projectDir,
                                     const std::string& version) {
  using json = nlohmann::ordered_json;
  json rules = json::array();
  // Maps "group/rule" to its position in rules, so each descriptor is added once and every result
  // refers back to it by ruleIndex.
  std::map<std::string, int> ruleIndex;
  json sarifResults = json::array();
  ForEachResultInRunOrder(results, [&] {
    const std::string group = results.FieldByName("group_name").AsString();
    const std::string rule = results.FieldByName("rule_name").AsString();
    const std::string id = group + "/" + rule;
    auto known = ruleIndex.find(id);
    if (known == ruleIndex.end()) {
      const TCodeRule* catalogueRule = spec.GetRule(group, rule);
      const TCodeRuleSet* set = spec.GetRuleSet(group);
      json descriptor = {{"id", id}, {"name", rule}};
      // A rule absent from the catalogue falls back to its bare name as description, and a
      // category is added only when the group is a known set.
      descriptor["shortDescription"] = {{"text", catalogueRule ? catalogueRule->Text : rule}};
      if (set) descriptor["properties"] = {{"category", set->Text}};
      rules.push_back(descriptor);
      // The new descriptor's index is its position in rules: the first distinct rule gets 0, the
      // next 1.
      known = ruleIndex.emplace(id, static_cast<int>(rules.size()) - 1).first;
    }
    json result = {{"ruleId", id}, {"ruleIndex", known->second}, {"level", "warning"}};
    std::string msg = ToValidUtf8(results.FieldByName("msg").AsString());
    // An empty message is replaced by the rule id, so every result carries text.
    if (msg.empty()) msg = id;
    result["message"] = {{"text", msg}};
    const std::string fileName = results.FieldByName("file_name").AsString();
    const std::int64_t line = results.FieldByName("line_nr").AsInteger();
    const std::int64_t column = results.FieldByName("char_nr").AsInteger();
    json location = json::object();
    // A structure finding names a node path: a directory, a file, or a member below a file.
    // The physical location is the file that holds the node (when there is one, with the
    // node's line); the node path is its logical location.
    std::string physicalFile = fileName;
    const bool structure = group == "structure";
    // A structure finding's file name is a node path, so its physical file is the longest prefix
    // that is a regular file. When there is none, the result keeps only its logical location.
    if (structure) physicalFile = ContainingFile(projectDir, fileName);
    if (!physicalFile.empty()) {
      json physical = {
          {"artifactLocation", {{"uri", RelativeUri(FileNameBytes(physicalFile))}, {"uriBaseId", "SRCROOT"}}}};
      // Line and column are written only when positive, so a zero leaves out the region or just
      // the column.
      if (line >= 1) {
        json region = {{"startLine", line}};
        if (column >= 1) region["startColumn"] = column;
        physical["region"] = region;
      }
      location["physicalLocation"] = physical;
    }
    if (structure)
      location["logicalLocations"] = json::array({{{"fullyQualifiedName", ToValidUtf8(fileName)}, {"kind", "module"}}});
    result["locations"] = json::array({location});
    if (results.FieldByName("is_ignored").AsBoolean())
      result["suppressions"] =
          json::array({{{"kind", "external"}, {"justification", "ignored in the project's ignore list"}}});
    sarifResults.push_back(result);
  });
  json driver = {{"name", "vintrel"}, {"rules", rules}};
  if (!version.empty()) driver["version"] = version;
  std::string root = projectDir;
  if (root.empty() || root.back() != '/') root += '/';
  json sarif = {
      {"$schema", "https://json.schemastore.org/sarif-2.1.0.json"},
      {"version", "2.1.0"},
      {"runs",
       json::array({{{"tool", {{"driver", driver}}},
                     {"originalUriBaseIds", {{"SRCROOT", {{"uri", "file://" + RelativeUri(root).insert(0, "/")}}}}},
                     {"results", sarifResults}}})},
  };
  // The document is indented by two spaces and ends with a newline.
  return sarif.dump(2) + "\n";
}

}  // namespace vintrel
