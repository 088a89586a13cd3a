/*
 * Checks a definition name typed by the user, for the definition at the current row of FDefs. The
 * first failing check leaves its message in the result, and Succces is set only when every check
 * passes. The checks run in order: non-empty after trimming, no leading digit, balanced brackets,
 * allowed characters outside the placeholders, defined parameters and value references, wildcard
 * rules, and no sibling definition with the same name. GetParamNames and the sibling search walk
 * their whole table with the filter off, then restore the filter and the position.
 */
#include "structure/NodeNameValidator.h"

#include <algorithm>

#include "structure/DataSetNodeDef.h"
#include "structure/FileNameParser.h"
#include "util/tavik_functions.h"

namespace vintrel {

std::vector<std::string> TNodeNameValidator::GetParamNames() {
  std::vector<std::string> names;
  const bool filtered = FParams.Filtered();
  if (filtered) FParams.SetFiltered(false);
  const TBookmark mark = FParams.GetBookmark();
  for (FParams.First(); !FParams.Eof(); FParams.Next()) names.push_back(FParams.FieldByName("name").AsString());
  if (filtered) FParams.SetFiltered(true);
  if (!mark.IsEmpty()) FParams.GotoBookmark(mark);
  return names;
}

void TNodeNameValidator::Execute(const std::string& rawName, bool isRequired, TNodeNameValidatorResult& result) {
  result = TNodeNameValidatorResult{};
  const std::string name = tavik_trim(rawName);
  if (name.empty()) {
    result.Msg = "Name has no value.";
    return;
  }
  if (name[0] >= '0' && name[0] <= '9') {
    result.Msg = "Name can't start with a number.";
    return;
  }
  const std::string nodeType = FDefs.FieldByName("node_type").AsString();
  std::string allowed = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_{}[]";
  if (nodeType == "dir" || nodeType == "file" || nodeType == "doc") allowed += ".-";
  TFileNameParserResult parsed;
  TFileNameParser().Execute(name, parsed);
  if (!parsed.ErrorMsg.empty()) {
    result.Msg = parsed.ErrorMsg;
    return;
  }
  std::string rest = name;
  auto removeAll = [&rest](const std::string& what) {
    for (std::size_t at = rest.find(what); at != std::string::npos; at = rest.find(what)) rest.erase(at, what.size());
  };
  // Placeholders come out before the character check, so "[*]" does not fail on its "*".
  for (const std::string& p : parsed.Params) removeAll("[" + p + "]");
  for (const std::string& v : parsed.Values) removeAll("{" + v + "}");
  for (char c : rest)
    if (allowed.find(c) == std::string::npos) {
      result.Msg = std::string("Name contains not allowed char \"") + c + "\".";
      return;
    }
  const std::vector<std::string> paramNames = GetParamNames();
  auto defined = [&](const std::string& p) {
    return std::find(paramNames.begin(), paramNames.end(), p) != paramNames.end();
  };
  for (const std::string& p : parsed.Params)
    if (p != "*" && !defined(p)) result.Msg = "Param \"[" + p + "]\" is not defined, click \"Add param\"";
  if (!result.Msg.empty()) return;
  // Wildcards: [*] counts as one, like any parameter without listed values.
  std::string wildcard;
  const TNodeParamList list = MakeNodeParamList(FParams);
  for (const std::string& p : parsed.Params) {
    const TNodeParam* param = list.GetByName(p);
    // [*] is a wildcard by itself; a listed parameter is one when it does not use listed values.
    const bool isWildcard = p == "*" || (param && !param->UseValues);
    if (!isWildcard) continue;
    if (isRequired) {
      result.Msg = "Node can't be required; used param[" + p + "] is a wildcard ";
      return;
    }
    if (!wildcard.empty()) {
      result.Msg =
          "The is already a param \"" + wildcard + "\" that is a wildcard, there can only be one per filename.";
      return;
    }
    wildcard = p;
  }
  for (const std::string& v : parsed.Values)
    if (v != "dir" && v != "file" && v != "type" && !defined(v))
      result.Msg = "Value \"{" + v + "}\" is not defined, click \"Add param\"";
  if (!result.Msg.empty()) return;
  // A sibling of the same name.
  const std::int64_t id = FDefs.FieldByName("id").AsInteger();
  const std::int64_t parent = FDefs.FieldByName("parent_id").AsInteger();
  const bool filtered = FDefs.Filtered();
  if (filtered) FDefs.SetFiltered(false);
  const TBookmark mark = FDefs.GetBookmark();
  bool clash = false;
  for (FDefs.First(); !FDefs.Eof() && !clash; FDefs.Next())
    clash = FDefs.FieldByName("id").AsInteger() != id && FDefs.FieldByName("parent_id").AsInteger() == parent &&
            FDefs.FieldByName("name").AsString() == name;
  if (filtered) FDefs.SetFiltered(true);
  if (!mark.IsEmpty()) FDefs.GotoBookmark(mark);
  if (clash) {
    result.Msg = "Node with same name already exists";
    return;
  }
  result.Succces = true;
}

}  // namespace vintrel
