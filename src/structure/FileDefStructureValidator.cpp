/*
 * Validates the node-definition table against the parameter table and marks each faulty row with
 * `__has_error` and `__error_msg`. Execute first clears old marks. It then checks each template
 * alone: it must parse, name only defined parameters and values, and compile as a pattern. Next it
 * checks value references and repeated parameters against the parameters that ancestor templates
 * introduce, runs CheckUnit, and hangs the reports of left-out definitions on their anchors.
 * Ancestry comes from the `parent_id` links gathered in the first scan, not from `__parent_ids`.
 * ErrorLines turns the marks into path-prefixed lines, so it reads what Execute left behind.
 */
#include "structure/FileDefStructureValidator.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include "structure/DataSetNodeDef.h"
#include "structure/FileNameMatcher.h"
#include "util/TavikDataSetHelper.h"
#include "structure/FileNameParser.h"

namespace vintrel {

namespace {

bool Contains(const std::vector<std::string>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

/// Ancestor ids of each definition from the parent links (nearest first, without 0). The
/// table's tree is at most kMaxNodeDefLevel deep, so each walk is bounded; `__parent_ids` is
/// not used, as it is cut at its field size.
class TAncestry {
 public:
  // emplace keeps the first parent seen for an id, so a duplicate id does not replace it.
  void Add(std::int64_t id, std::int64_t parent) { FParent.emplace(id, parent); }
  // Walks the parent links from `id` and stops at a parent of 0 or less, at an id not in the map,
  // or after kMaxNodeDefLevel entries, so a loop in the links still ends. Example: 7→4, 4→1, 1→0
  // gives {4, 1}.
  std::vector<std::int64_t> Of(std::int64_t id) const {
    std::vector<std::int64_t> list;
    for (auto it = FParent.find(id);
         it != FParent.end() && it->second > 0 && static_cast<std::int64_t>(list.size()) < kMaxNodeDefLevel;
         it = FParent.find(it->second))
      list.push_back(it->second);
    return list;
  }

 private:
  std::unordered_map<std::int64_t, std::int64_t> FParent;
};

// Sets the error flag and message on the current row. With `keepEarlier` an existing message is
// kept and the new one is appended after "; ", otherwise the new message replaces whatever the row
// had.
void MarkError(TRecordTable& defs, const std::string& message, bool keepEarlier = false) {
  std::string text = message;
  if (keepEarlier && defs.FieldByName("__has_error").AsBoolean())
    text = defs.FieldByName("__error_msg").AsString() + "; " + message;
  defs.Edit();
  defs.FieldByName("__has_error").SetAsBoolean(true);
  defs.FieldByName("__error_msg").SetAsString(text);
  defs.Post();
}

}  // namespace

bool TNodeDefStructureValidator::Execute() {
  // The guards restore both tables' cursors and views when Execute returns, since every loop below
  // moves them.
  TTavikDataSetGuard keepParams(FParams);
  TTavikDataSetGuard keepDefs(FDefs);
  std::vector<std::string> paramNames;
  // Plain names serve the membership checks below; the list form is what BuildPattern needs.
  for (FParams.First(); !FParams.Eof(); FParams.Next()) paramNames.push_back(FParams.FieldByName("name").AsString());
  const TNodeParamList paramList = MakeNodeParamList(FParams);

  FMaxNodeLevel = 1;
  TAncestry ancestry;
  // Clears the marks of an earlier run and collects the parent links in one scan, before any check
  // reads `__has_error`.
  for (FDefs.First(); !FDefs.Eof(); FDefs.Next()) {
    FMaxNodeLevel = std::max<std::int64_t>(FMaxNodeLevel, FDefs.FieldByName("level").AsInteger());
    ancestry.Add(FDefs.FieldByName("id").AsInteger(), FDefs.FieldByName("parent_id").AsInteger());
    FDefs.Edit();
    FDefs.FieldByName("__has_error").SetAsBoolean(false);
    FDefs.FieldByName("__error_msg").SetAsString("");
    FDefs.Post();
  }

  TFileNameParser parser;
  std::map<std::int64_t, std::vector<std::string>> namesOf;
  // First pass: each template on its own.
  for (FDefs.First(); !FDefs.Eof(); FDefs.Next()) {
    const std::string name = FDefs.FieldByName("name").AsString();
    TFileNameParserResult parsed;
    parser.Execute(name, parsed);
    std::string error;
    // A template that does not parse gets only the parser's message and records no parameters in
    // `namesOf`, so descendants cannot draw values from it.
    if (!parsed.ErrorMsg.empty()) {
      error = parsed.ErrorMsg;
    } else {
      // `[*]` is a wildcard and `{dir}`, `{file}`, `{type}` are built-in values, so none needs a
      // parameter; each failing check assigns `error`, so the last problem found is the one kept.
      for (const std::string& p : parsed.Params)
        if (p != "*" && !Contains(paramNames, p)) error = "Param [" + p + "] is not defined";
      for (const std::string& v : parsed.Values)
        if (v != "dir" && v != "file" && v != "type" && !Contains(paramNames, v))
          error = "Value {" + v + "} is not defined";
      // Recorded even when a later check fails, so the second pass still sees the parameters this
      // definition introduces.
      namesOf[FDefs.FieldByName("id").AsInteger()] = parsed.Params;
      if (error.empty()) {
        // The template is a pattern as the matcher builds it, a plain name too: it must compile.
        const std::string pattern = TFileNameMatcher::BuildPattern(name, paramList);
        // An empty pattern, which BuildPattern returns for a template it cannot expand, skips the
        // compile check.
        const std::string patternError = pattern.empty() ? std::string() : TFileNameMatcher::PatternError(pattern);
        if (!patternError.empty()) error = "Name template is no valid pattern: " + patternError;
      }
    }
    if (!error.empty()) MarkError(FDefs, error);
  }
  // Second pass: value references and parameters against the ancestors.
  for (FDefs.First(); !FDefs.Eof(); FDefs.Next()) {
    // Rows already marked keep their first-pass message.
    if (FDefs.FieldByName("__has_error").AsBoolean()) continue;
    TFileNameParserResult parsed;
    parser.Execute(FDefs.FieldByName("name").AsString(), parsed);
    const std::vector<std::int64_t> ancestors = ancestry.Of(FDefs.FieldByName("id").AsInteger());
    // True when any ancestor's template introduces `p` as a parameter; ancestors whose template
    // failed to parse count as introducing nothing.
    auto ancestorUses = [&](const std::string& p) {
      for (std::int64_t a : ancestors) {
        auto found = namesOf.find(a);
        if (found != namesOf.end() && Contains(found->second, p)) return true;
      }
      return false;
    };
    std::string error;
    // Example: "{lang}_x" under an ancestor "[lang]" passes, while without such an ancestor it is
    // marked.
    for (const std::string& v : parsed.Values)
      if (v != "dir" && v != "file" && v != "type" && !ancestorUses(v))
        error = "Value {" + v + "} not set in a parent node as [" + v + "]";
    // Runs after the value check, so a repeated parameter replaces a value error on the same row.
    for (const std::string& p : parsed.Params)
      if (ancestorUses(p)) error = "Param [" + p + "] is already defined in a parent node";
    if (!error.empty()) MarkError(FDefs, error);
  }
  // Runs on the marks of both passes and replaces the message of a nested unit.
  CheckUnit();
  // Definitions the tree leaves out: told on the definition they hang from.
  FUnanchored.clear();
  // Locate moves the cursor onto the anchor, which MarkError then edits, appending so the anchor's
  // own error stays visible. Reports whose anchor is not in the table are kept for ErrorLines.
  for (const TNodeDefLeftOut& report : FDefs.LeftOut()) {
    if (FDefs.Locate("id", {report.AnchorId}))
      MarkError(FDefs, report.Message, true);
    else
      FUnanchored.push_back(report.Message);
  }
  // The result counts unanchored reports as well as marked rows.
  bool ok = FUnanchored.empty();
  for (FDefs.First(); !FDefs.Eof(); FDefs.Next())
    if (FDefs.FieldByName("__has_error").AsBoolean()) ok = false;
  return ok;
}

void TNodeDefStructureValidator::CheckUnit() {
  // A unit inside other units is told the name of the nearest one around it; one walk up per
  // unit, so many units cost no more than the tree's depth each.
  std::unordered_map<std::int64_t, std::int64_t> parentOf;
  std::unordered_map<std::int64_t, std::string> unitName;
  std::vector<std::int64_t> units;
  // Collects parent links, plus the ids and names of "dir" definitions with `is_unit`; with at
  // most one unit nothing can nest.
  for (FDefs.First(); !FDefs.Eof(); FDefs.Next()) {
    const std::int64_t id = FDefs.FieldByName("id").AsInteger();
    parentOf.emplace(id, FDefs.FieldByName("parent_id").AsInteger());
    if (FDefs.FieldByName("node_type").AsString() == "dir" && FDefs.FieldByName("is_unit").AsBoolean()) {
      unitName.emplace(id, FDefs.FieldByName("name").AsString());
      units.push_back(id);
    }
  }
  if (units.size() <= 1) return;
  for (std::int64_t inner : units) {
    std::int64_t steps = 0;
    // Walks up from the unit's parent to the first unit above it, whose name goes in the message.
    // The walk stops at the top, at an unknown id or after kMaxNodeDefLevel steps. Example: unit 8
    // under 5 under unit 3 "core" gives unit 8 "Unit can't be defined in a unit (core)".
    for (auto it = parentOf.find(inner); it != parentOf.end() && it->second > 0 && steps < kMaxNodeDefLevel;
         it = parentOf.find(it->second), ++steps) {
      auto outer = unitName.find(it->second);
      if (outer == unitName.end()) continue;
      // The message replaces any earlier one on the inner unit.
      if (FDefs.Locate("id", {inner})) MarkError(FDefs, "Unit can't be defined in a unit (" + outer->second + ")");
      break;
    }
  }
}

// Collects id → (parent, name) first, so each path is built from the map without moving the cursor
// again.
std::vector<std::string> TNodeDefStructureValidator::ErrorLines() {
  TTavikDataSetGuard keep(FDefs);
  std::map<std::int64_t, std::pair<std::int64_t, std::string>> byId;  // id -> parent, name
  for (FDefs.First(); !FDefs.Eof(); FDefs.Next())
    byId[FDefs.FieldByName("id").AsInteger()] = {FDefs.FieldByName("parent_id").AsInteger(),
                                                 FDefs.FieldByName("name").AsString()};
  std::vector<std::string> lines;
  for (FDefs.First(); !FDefs.Eof(); FDefs.Next()) {
    if (!FDefs.FieldByName("__has_error").AsBoolean()) continue;
    std::string path;
    std::set<std::int64_t> seen;
    // Prepends names while walking up; `seen` stops a loop and an unknown id ends the path.
    // Example: 5 "src" → 3 "app" → 1 "root" gives "/root/app/src".
    for (std::int64_t id = FDefs.FieldByName("id").AsInteger(); id > 0 && seen.insert(id).second;) {
      auto it = byId.find(id);
      if (it == byId.end()) break;
      path = "/" + it->second.second + path;
      id = it->second.first;
    }
    lines.push_back(path + ": " + ExplainTemplateError(FDefs.FieldByName("__error_msg").AsString()));
  }
  // Reports without an anchor are listed under "/" after the row lines.
  for (const std::string& message : FUnanchored) lines.push_back("/: " + message);
  return lines;
}

}  // namespace vintrel
