#include "structure/FileDefStructureValidator.h"

#include <algorithm>
#include <map>
#include <set>

#include "structure/DataSetNodeDef.h"
#include "structure/FileNameMatcher.h"
#include "util/TavikDataSetHelper.h"
#include "structure/FileNameParser.h"

namespace vintrel {

namespace {

bool Contains(const std::vector<std::string>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

std::vector<std::int64_t> Ids(const std::string& parentIds) {
  std::vector<std::int64_t> ids;
  std::string piece;
  for (char c : parentIds + ",") {
    if (c == ',') {
      if (!piece.empty()) ids.push_back(std::atoll(piece.c_str()));
      piece.clear();
    } else {
      piece += c;
    }
  }
  return ids;
}

void MarkError(TRecordTable& defs, const std::string& message) {
  defs.Edit();
  defs.FieldByName("__has_error").SetAsBoolean(true);
  defs.FieldByName("__error_msg").SetAsString(message);
  defs.Post();
}

}  // namespace

bool TNodeDefStructureValidator::Execute() {
  TTavikDataSetGuard keepParams(FParams);
  TTavikDataSetGuard keepDefs(FDefs);
  std::vector<std::string> paramNames;
  for (FParams.First(); !FParams.Eof(); FParams.Next()) paramNames.push_back(FParams.FieldByName("name").AsString());
  const TNodeParamList paramList = MakeNodeParamList(FParams);

  FMaxNodeLevel = 1;
  for (FDefs.First(); !FDefs.Eof(); FDefs.Next()) {
    FMaxNodeLevel = std::max<std::int64_t>(FMaxNodeLevel, FDefs.FieldByName("level").AsInteger());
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
    if (!parsed.ErrorMsg.empty()) {
      error = parsed.ErrorMsg;
    } else {
      for (const std::string& p : parsed.Params)
        if (p != "*" && !Contains(paramNames, p)) error = "Param [" + p + "] is not defined";
      for (const std::string& v : parsed.Values)
        if (v != "dir" && v != "file" && v != "type" && !Contains(paramNames, v))
          error = "Value {" + v + "} is not defined";
      namesOf[FDefs.FieldByName("id").AsInteger()] = parsed.Params;
      if (error.empty()) {
        // The template is a pattern as the matcher builds it: it must compile.
        bool plain = false;
        const std::string pattern = TFileNameMatcher::BuildPattern(name, paramList, plain);
        const std::string patternError =
            plain || pattern.empty() ? std::string() : TFileNameMatcher::PatternError(pattern);
        if (!patternError.empty()) error = "Name template is no valid pattern: " + patternError;
      }
    }
    if (!error.empty()) MarkError(FDefs, error);
  }
  // Second pass: value references and parameters against the ancestors.
  for (FDefs.First(); !FDefs.Eof(); FDefs.Next()) {
    if (FDefs.FieldByName("__has_error").AsBoolean()) continue;
    TFileNameParserResult parsed;
    parser.Execute(FDefs.FieldByName("name").AsString(), parsed);
    const std::vector<std::int64_t> ancestors = Ids(FDefs.FieldByName("__parent_ids").AsString());
    auto ancestorUses = [&](const std::string& p) {
      for (std::int64_t a : ancestors) {
        auto found = namesOf.find(a);
        if (found != namesOf.end() && Contains(found->second, p)) return true;
      }
      return false;
    };
    std::string error;
    for (const std::string& v : parsed.Values)
      if (v != "dir" && v != "file" && v != "type" && !ancestorUses(v))
        error = "Value {" + v + "} not set in a parent node as [" + v + "]";
    for (const std::string& p : parsed.Params)
      if (ancestorUses(p)) error = "Param [" + p + "] is already defined in a parent node";
    if (!error.empty()) MarkError(FDefs, error);
  }
  CheckUnit();
  bool ok = true;
  for (FDefs.First(); !FDefs.Eof(); FDefs.Next())
    if (FDefs.FieldByName("__has_error").AsBoolean()) ok = false;
  return ok;
}

void TNodeDefStructureValidator::CheckUnit() {
  struct TUnit {
    std::int64_t Id;
    std::int64_t Level;
    std::string Name;
    std::vector<std::int64_t> Ancestors;
  };
  std::vector<TUnit> units;
  for (FDefs.First(); !FDefs.Eof(); FDefs.Next())
    if (FDefs.FieldByName("node_type").AsString() == "dir" && FDefs.FieldByName("is_unit").AsBoolean())
      units.push_back({FDefs.FieldByName("id").AsInteger(), FDefs.FieldByName("level").AsInteger(),
                       FDefs.FieldByName("name").AsString(), Ids(FDefs.FieldByName("__parent_ids").AsString())});
  if (units.size() <= 1) return;
  for (std::int64_t level = 1; level <= FMaxNodeLevel; ++level)
    for (const TUnit& outer : units) {
      if (outer.Level != level) continue;
      for (const TUnit& inner : units) {
        if (inner.Level < level + 1 ||
            std::find(inner.Ancestors.begin(), inner.Ancestors.end(), outer.Id) == inner.Ancestors.end())
          continue;
        if (FDefs.Locate("id", {inner.Id})) MarkError(FDefs, "Unit can't be defined in a unit (" + outer.Name + ")");
      }
    }
}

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
    for (std::int64_t id = FDefs.FieldByName("id").AsInteger(); id > 0 && seen.insert(id).second;) {
      auto it = byId.find(id);
      if (it == byId.end()) break;
      path = "/" + it->second.second + path;
      id = it->second.first;
    }
    lines.push_back(path + ": " + FDefs.FieldByName("__error_msg").AsString());
  }
  return lines;
}

}  // namespace vintrel
