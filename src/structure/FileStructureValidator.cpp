/*
 * Loads the node and definition tables into memory, validates them in three passes and writes the
 * outcome back onto the node rows. ValidateNodes walks the node tree level by level. Each node
 * gets the first definition under its parent's definition that has its type and whose template
 * matches its name, once the values captured by its ancestors are put in; the values it captures
 * go to ValuesOf and the value table and feed later templates. ValidateRequiredNodes then looks
 * for required child definitions among each matched node's children. ValidateUnitNodes looks for
 * dependency rows that reach into a unit directory from outside. Each pass reports progress per
 * level, and WriteBack runs even when a pass throws.
 */
#include "structure/FileStructureValidator.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include "snapshot/CodeDbData.h"
#include "snapshot/DataSets.h"
#include "structure/DataSetNodeDef.h"
#include "structure/FileNameMatcher.h"
#include "util/TavikDataSetHelper.h"
#include "util/tavik_functions.h"

namespace vintrel {

namespace {

// One node row held in memory; the fields under the results mark are what WriteBack stores. DefId
// is the matched definition, -1 for a node accepted without one, and for a node that found none
// the last same-type definition tried, or 0.
struct TNode {
  std::int64_t Id = 0;
  std::int64_t Parent = 0;
  std::int64_t Level = 0;
  std::string Type;
  std::string Name;
  std::int64_t CodeFileId = 0;
  std::int64_t LineNr = 0;
  std::int64_t CharNr = 0;
  std::string Access;
  bool Flags[4] = {};                   // is_abstract, is_final, is_readonly, is_static
  std::vector<std::int64_t> Ancestors;  // nearest first, without 0
  // results
  bool Validated = false;
  bool Valid = false;
  std::int64_t DefId = 0;
  bool IsUnit = false;
  std::string RuleName;
  std::string Path;  // project-relative path once matched
};

// One definition row; Name is its name template, and AcceptAll lets nodes under it that match no
// child definition pass when the definition is not a type.
struct TDef {
  std::int64_t Id = 0;
  std::int64_t Parent = 0;
  std::int64_t Level = 0;
  std::string Type;
  std::string Name;
  bool AcceptAll = false;
  bool IsUnit = false;
  bool IsRequired = false;
  std::string Access;
  bool Flags[4] = {};
};

// Same order as the Flags arrays of TNode and TDef; FlagIndex gives -1 for any other field, which
// CheckFieldValue takes as access.
const char* const kFlagNames[4] = {"is_abstract", "is_final", "is_readonly", "is_static"};
int FlagIndex(const std::string& field) {
  for (int i = 0; i < 4; ++i)
    if (field == kFlagNames[i]) return i;
  return -1;
}

bool IsTypeNode(const std::string& type) {
  return type == "class" || type == "interface" || type == "trait" || type == "enum";
}

}  // namespace

struct TNodeStructureValidator::TImpl {
  TCodeDbData& CodeData;
  TRecordTable& Results;
  TRecordTable& Dpc;
  TRecordTable& Values;
  TRecordTable& Params;
  TDataSetNodeDef& Defs;
  TDataSetNode& Nodes;

  std::vector<TNode> NodeList;
  std::unordered_map<std::int64_t, std::size_t> NodeById;
  // Ordered maps: iterating DefById in id order fills each DefChildren list in id order, which
  // decides the order candidates are tried in.
  std::map<std::int64_t, TDef> DefById;
  std::map<std::int64_t, std::vector<std::int64_t>> DefChildren;  // ordered by id
  // Highest level seen, at least 1; the level passes loop up to MaxNodeLevel.
  std::int64_t MaxNodeLevel = 1;
  std::int64_t MaxDefLevel = 1;
  // Progress position, raised once per level in each pass.
  int Position = 0;

  // Captured values: per node, each with its sequence in the value table.
  struct TCaptured {
    // Global order in which values were captured, taken from ValueSeq; ResolveValues substitutes
    // by it.
    long Seq;
    std::string Param;
    std::string Value;
  };
  std::unordered_map<std::int64_t, std::vector<TCaptured>> ValuesOf;
  long ValueSeq = 0;

  TNodeParamList ParamList;
  TFileNameMatcher Matcher;
  std::set<std::string> TemplateErrorSet;
  // Points at the validator's list; TemplateErrorSet keeps each line from being added twice.
  std::vector<std::string>* TemplateErrors = nullptr;
  TNodeStructureValidatorProgressEvent* OnProgress = nullptr;

  TImpl(TCodeDbData& c, TRecordTable& r, TRecordTable& d, TRecordTable& v, TRecordTable& p, TDataSetNodeDef& f,
        TDataSetNode& n)
      : CodeData(c), Results(r), Dpc(d), Values(v), Params(p), Defs(f), Nodes(n) {}

  void Progress() {
    ++Position;
    if (OnProgress && *OnProgress) (*OnProgress)(Position);
  }

  void ReadNodes() {
    TTavikDataSetGuard keep(Nodes);
    for (Nodes.First(); !Nodes.Eof(); Nodes.Next()) {
      TNode n;
      n.Id = Nodes.FieldByName("id").AsInteger();
      n.Parent = Nodes.FieldByName("parent_id").AsInteger();
      n.Level = Nodes.FieldByName("level").AsInteger();
      n.Type = Nodes.FieldByName("node_type").AsString();
      n.Name = Nodes.FieldByName("name").AsString();
      n.CodeFileId = Nodes.FieldByName("code_file_id").AsInteger();
      n.LineNr = Nodes.FieldByName("line_nr").AsInteger();
      n.CharNr = Nodes.FieldByName("char_nr").AsInteger();
      n.Access = Nodes.FieldByName("access").AsString();
      for (int i = 0; i < 4; ++i) n.Flags[i] = Nodes.FieldByName(kFlagNames[i]).AsBoolean();
      NodeById[n.Id] = NodeList.size();
      NodeList.push_back(std::move(n));
    }
    for (TNode& n : NodeList) {
      std::set<std::int64_t> seen{n.Id};
      // Walks parent links up to a non-positive id or one missing from the table; the seen set
      // ends the walk if the links form a cycle, so every ancestor list is finite.
      for (std::int64_t p = n.Parent; p > 0 && seen.insert(p).second;) {
        auto it = NodeById.find(p);
        if (it == NodeById.end()) break;
        n.Ancestors.push_back(p);
        p = NodeList[it->second].Parent;
      }
      MaxNodeLevel = std::max(MaxNodeLevel, n.Level);
    }
  }

  void ReadDefs() {
    TTavikDataSetGuard keep(Defs);
    for (Defs.First(); !Defs.Eof(); Defs.Next()) {
      TDef d;
      d.Id = Defs.FieldByName("id").AsInteger();
      d.Parent = Defs.FieldByName("parent_id").AsInteger();
      d.Level = Defs.FieldByName("level").AsInteger();
      d.Type = Defs.FieldByName("node_type").AsString();
      d.Name = Defs.FieldByName("name").AsString();
      d.AcceptAll = Defs.FieldByName("__accept_all").AsBoolean();
      d.IsUnit = Defs.FieldByName("is_unit").AsBoolean();
      d.IsRequired = Defs.FieldByName("is_required").AsBoolean();
      d.Access = Defs.FieldByName("access").AsString();
      for (int i = 0; i < 4; ++i) d.Flags[i] = Defs.FieldByName(kFlagNames[i]).AsBoolean();
      MaxDefLevel = std::max(MaxDefLevel, d.Level);
      DefById[d.Id] = d;
    }
    // Definitions with parent 0 end up under key 0, the candidates for level-1 nodes.
    for (const auto& [id, d] : DefById) DefChildren[d.Parent].push_back(id);
  }

  /// Replaces each {p} by the value captured for p by the given nodes, in value-table order;
  /// for a template to match with (`quote`), the value as literal pattern text.
  std::string ResolveValues(std::string text, const std::vector<std::int64_t>& owners, bool quote) {
    // Nothing to replace without a brace, so the value lookup is skipped.
    if (text.find('{') == std::string::npos) return text;
    std::vector<const TCaptured*> rows;
    for (std::int64_t owner : owners) {
      auto it = ValuesOf.find(owner);
      if (it == ValuesOf.end()) continue;
      for (const TCaptured& c : it->second) rows.push_back(&c);
    }
    // Earlier captures are substituted first, and levels are validated top-down, so a value
    // captured higher in the tree goes in before one captured deeper for the same parameter.
    std::sort(rows.begin(), rows.end(), [](const TCaptured* a, const TCaptured* b) { return a->Seq < b->Seq; });
    for (const TCaptured* c : rows)
      text = tavik_replace_all(text, "{" + c->Param + "}", quote ? TFileNameMatcher::QuoteLiteral(c->Value) : c->Value);
    return text;
  }

  /// Names of the nearest enclosing directory, file (without extension) and type.
  void EnclosingNames(const TNode& n, std::string& dir, std::string& file, std::string& type) {
    bool haveDir = false, haveFile = false, haveType = false;
    // Ancestors are nearest first, so each kind takes the nearest; an output with no such ancestor
    // keeps what the caller passed.
    for (std::int64_t a : n.Ancestors) {
      const TNode& p = NodeList[NodeById[a]];
      if (!haveDir && p.Type == "dir") {
        dir = p.Name;
        haveDir = true;
      } else if (!haveFile && p.Type == "file") {
        // Only the last extension is removed: "Invoice.test.php" gives "Invoice.test", and a name
        // without a dot stays whole.
        const std::size_t dot = p.Name.rfind('.');
        file = dot == std::string::npos ? p.Name : p.Name.substr(0, dot);
        haveFile = true;
      } else if (!haveType && IsTypeNode(p.Type)) {
        type = p.Name;
        haveType = true;
      }
    }
  }

  bool Match(const std::string& name, const std::string& nameTemplate, TNodeValueList& captured) {
    const bool matched = Matcher.Execute(name, nameTemplate, captured, ParamList);
    // A pattern that does not compile or a match that hits a limit still counts as a miss; the
    // reason is recorded once as "template: reason".
    if (!Matcher.LastError().empty()) {
      const std::string line = nameTemplate + ": " + Matcher.LastError();
      if (TemplateErrorSet.insert(line).second && TemplateErrors) TemplateErrors->push_back(line);
    }
    return matched;
  }

  void AddResult(const TNode& n, std::int64_t defId, const std::string& rule, const std::string& msg,
                 const std::string& fileName, std::int64_t fileId, std::int64_t lineNr, std::int64_t charNr,
                 const std::string& nodeType, const std::string& name) {
    Results.Append();
    Results.FieldByName("group_name").SetAsString("structure");
    Results.FieldByName("rule_name").SetAsString(rule);
    Results.FieldByName("node_id").SetAsInteger(n.Id);
    Results.FieldByName("node_def_id").SetAsInteger(defId);
    Results.FieldByName("node_type").SetAsString(nodeType);
    Results.FieldByName("name").SetAsString(name);
    Results.FieldByName("file_name").SetAsString(fileName);
    // Every finding is written with file_exists false, file_status "ok", empty node_data and
    // is_ignored false.
    Results.FieldByName("file_exists").SetAsBoolean(false);
    Results.FieldByName("file_status").SetAsString("ok");
    Results.FieldByName("msg").SetAsString(msg);
    Results.FieldByName("node_data").SetAsString("");
    Results.FieldByName("is_ignored").SetAsBoolean(false);
    Results.FieldByName("file_id").SetAsInteger(fileId);
    Results.FieldByName("line_nr").SetAsInteger(lineNr);
    Results.FieldByName("char_nr").SetAsInteger(charNr);
    Results.Post();
  }
  void AddError(const TNode& n, std::int64_t defId, const std::string& rule, const std::string& msg,
                const std::string& fileName) {
    // Places the finding at the node's own source position.
    AddResult(n, defId, rule, msg, fileName, n.CodeFileId, n.LineNr, n.CharNr, n.Type, n.Name);
  }

  static std::string JoinPath(const std::string& parentPath, const std::string& name) {
    // Avoids a double slash under the root: JoinPath("/", "src") is "/src", and JoinPath("/src",
    // "a") is "/src/a".
    return parentPath == "/" || parentPath.empty() ? "/" + name : parentPath + "/" + name;
  }

  void CheckFieldValue(const TNode& n, const TDef& d, std::int64_t parentDefId, const std::string& parentPath,
                       const std::string& field) {
    std::string nodeValue, defValue;
    const int flag = FlagIndex(field);
    // Any field other than the four flags compares access strings; flags compare as "1" and "0".
    if (flag < 0) {
      nodeValue = n.Access;
      defValue = d.Access;
    } else {
      nodeValue = n.Flags[flag] ? "1" : "0";
      defValue = d.Flags[flag] ? "1" : "0";
    }
    if (nodeValue == defValue) return;
    std::string msg;
    if (flag < 0)
      msg = n.Type + " has " + n.Access + " access, defined is " + d.Access;
    else if (n.Flags[flag])
      msg = n.Type + " is " + field;
    else
      msg = n.Type + " should be " + field;
    // The finding is filed under the parent's definition and path, not the node's own.
    AddError(n, parentDefId, "node_is_wrong_type", msg, parentPath);
  }

  void ValidateNodes() {
    std::set<std::int64_t> skipped;
    std::unordered_map<std::int64_t, std::int64_t> defOf;
    std::unordered_map<std::int64_t, std::string> pathOf;
    std::map<std::int64_t, std::vector<std::size_t>> byLevel;
    for (std::size_t i = 0; i < NodeList.size(); ++i) byLevel[NodeList[i].Level].push_back(i);
    // Stops at the first level without nodes, so nodes past a gap in levels are never validated.
    for (std::int64_t level = 1; level <= MaxNodeLevel; ++level) {
      auto lv = byLevel.find(level);
      if (lv == byLevel.end() || lv->second.empty()) break;
      for (std::size_t index : lv->second) {
        TNode& x = NodeList[index];
        // Descendants of an accepted-all or unmatched node are left out and keep Validated false.
        if (std::any_of(x.Ancestors.begin(), x.Ancestors.end(), [&](std::int64_t a) { return skipped.count(a) > 0; }))
          continue;
        x.Validated = true;
        x.Valid = false;
        x.RuleName.clear();
        std::int64_t parentDef = 0;
        std::string parentPath;
        bool acceptAll = false;
        if (level >= 2) {
          auto pd = defOf.find(x.Parent);
          auto pp = pathOf.find(x.Parent);
          // The parent was handled one level earlier, and a skipped parent would have excluded
          // this node above, so this throws only when the tables disagree, such as a parent id
          // missing from the node table.
          if (pd == defOf.end() || DefById.find(pd->second) == DefById.end())
            throw ENodeStructureError("Parent def node not found for node: " + x.Name);
          parentDef = pd->second;
          parentPath = pp == pathOf.end() ? std::string() : pp->second;
          const TDef& p = DefById[parentDef];
          // Under a type definition, members are accepted freely unless the definition lists a
          // child of the member's type: a class definition with no method children accepts every
          // method.
          if (IsTypeNode(p.Type)) {
            acceptAll = true;
            for (std::int64_t c : DefChildren[p.Id])
              if (DefById[c].Type == x.Type) acceptAll = false;
          } else {
            acceptAll = p.AcceptAll;
          }
        }
        // Candidates: definitions under the parent's with the node's type, by id.
        const TDef* matched = nullptr;
        const TDef* lastTried = nullptr;
        TNodeValueList captured;
        bool enclosingDone = false;
        std::string encDir, encFile, encType;
        for (std::int64_t c : DefChildren[parentDef]) {
          const TDef& d = DefById[c];
          if (d.Type != x.Type) continue;
          lastTried = &d;
          // Ancestor values go in as literal pattern text.
          std::string nameTemplate = ResolveValues(d.Name, x.Ancestors, true);
          if (nameTemplate.find("{dir}") != std::string::npos || nameTemplate.find("{file}") != std::string::npos ||
              nameTemplate.find("{type}") != std::string::npos) {
            // The enclosing names are looked up once per node, and only when a candidate uses
            // them.
            if (!enclosingDone) {
              // The names are literal text in the pattern ("c++", "v1.2").
              EnclosingNames(x, encDir, encFile, encType);
              encDir = TFileNameMatcher::QuoteLiteral(encDir);
              encFile = TFileNameMatcher::QuoteLiteral(encFile);
              encType = TFileNameMatcher::QuoteLiteral(encType);
              enclosingDone = true;
            }
            nameTemplate = tavik_replace_all(
                tavik_replace_all(tavik_replace_all(nameTemplate, "{dir}", encDir), "{file}", encFile), "{type}",
                encType);
          }
          // The first candidate in id order that matches wins; captured then holds that match's
          // values, as Execute clears it on each call.
          if (Match(x.Name, nameTemplate, captured)) {
            matched = &d;
            break;
          }
        }
        if (matched) {
          x.DefId = matched->Id;
          x.IsUnit = matched->IsUnit;
          x.Valid = true;
          defOf[x.Id] = matched->Id;
          // A level-1 node gets path "/" whatever its name, so its child at level 2 gets "/name".
          x.Path = level == 1 ? "/" : JoinPath(parentPath, x.Name);
          pathOf[x.Id] = x.Path;
          for (int i = 0; i < captured.GetCount(); ++i) {
            const TNodeValue& v = captured.Get(i);
            Values.Append();
            // Values are keyed by node id in the file_id column, for every node type.
            Values.FieldByName("file_id").SetAsInteger(x.Id);
            Values.FieldByName("param_name").SetAsString(v.ParamName);
            Values.FieldByName("value").SetAsString(v.Value);
            Values.Post();
            // The sequence rises across all nodes, so ResolveValues follows the order in which
            // nodes were validated.
            ValuesOf[x.Id].push_back({++ValueSeq, v.ParamName, v.Value});
          }
          // Only classes, methods and properties get flag checks, each on its own fields; "access"
          // is not a flag name and compares access.
          if (x.Type == "class") {
            for (const char* f : {"is_abstract", "is_final", "is_readonly"})
              CheckFieldValue(x, *matched, parentDef, parentPath, f);
          } else if (x.Type == "method") {
            for (const char* f : {"access", "is_final", "is_static"})
              CheckFieldValue(x, *matched, parentDef, parentPath, f);
          } else if (x.Type == "property") {
            for (const char* f : {"access", "is_static"}) CheckFieldValue(x, *matched, parentDef, parentPath, f);
          }
        } else if (acceptAll) {
          x.Valid = true;
          // Accepted without a definition: not added to defOf or pathOf, and its subtree is
          // skipped, so its descendants are never validated.
          x.DefId = -1;
          skipped.insert(x.Id);
        } else {
          x.Valid = false;
          // The definition of a node that matched none is none: it takes no unit flag from
          // whichever definition was tried last.
          x.DefId = lastTried ? lastTried->Id : 0;
          x.IsUnit = false;
          x.RuleName = "node_definition_not_found";
          AddError(x, parentDef, "node_definition_not_found", "Definition of " + x.Type + " '" + x.Name + "' not found",
                   JoinPath(parentPath, x.Name));
          skipped.insert(x.Id);
        }
      }
      Progress();
    }
  }

  std::string NodePath(const TNode& n) {
    // Unlike Path, this includes the root node's name: with root "proj" and dir "src", NodePath
    // gives "/proj/src" while Path gives "/src".
    std::string path = "/" + n.Name;
    for (std::int64_t a : n.Ancestors) path = "/" + NodeList[NodeById[a]].Name + path;
    return path;
  }

  void ValidateRequiredNodes() {
    std::unordered_map<std::int64_t, std::vector<std::size_t>> childrenOf;
    std::map<std::int64_t, std::vector<std::size_t>> byLevel;
    for (std::size_t i = 0; i < NodeList.size(); ++i) {
      childrenOf[NodeList[i].Parent].push_back(i);
      byLevel[NodeList[i].Level].push_back(i);
    }
    for (std::int64_t level = 1; level <= MaxNodeLevel; ++level) {
      auto lv = byLevel.find(level);
      bool any = false;
      if (lv != byLevel.end()) {
        for (std::size_t index : lv->second) {
          const TNode& x = NodeList[index];
          // Only nodes that matched a definition are checked; accept-all nodes carry -1, and
          // unmatched ones are marked invalid.
          if (!(x.DefId > 0 && x.Valid)) continue;
          any = true;
          auto d = DefById.find(x.DefId);
          if (d == DefById.end()) {
            if (level > 1) throw ENodeStructureError("Def node not found for node: " + x.Name);
            continue;
          }
          // The node's own captured values count along with its ancestors', so a required child
          // name may use a value the node itself captured.
          std::vector<std::int64_t> owners{x.Id};
          owners.insert(owners.end(), x.Ancestors.begin(), x.Ancestors.end());
          for (std::int64_t c : DefChildren[x.DefId]) {
            const TDef& r = DefById[c];
            if (!r.IsRequired) continue;
            // Unquoted for the message, quoted for matching.
            const std::string resolved = ResolveValues(r.Name, owners, false);
            const std::string pattern = ResolveValues(r.Name, owners, true);
            bool found = false;
            TNodeValueList ignored;
            // A direct child of any type with a matching name fulfils the requirement; the child's
            // type is not compared.
            for (std::size_t ci : childrenOf[x.Id])
              if (Match(NodeList[ci].Name, pattern, ignored)) {
                found = true;
                break;
              }
            if (!found)
              AddResult(x, r.Id, "required_node_not_found", r.Type + " '" + resolved + "' not found", NodePath(x), 0, 0,
                        0, r.Type, resolved);
          }
        }
      }
      Progress();
      // Stops after the first level with no matched node, since children of unmatched nodes are
      // never matched either.
      if (!any) break;
    }
  }

  void ValidateUnitNodes() {
    // The snapshot's file names by id.
    std::unordered_map<std::int64_t, std::string> fileNames;
    {
      // These names are compared with the unit directory's Path below.
      TRecordTable& files = CodeData.DataSetFile();
      TTavikDataSetGuard keep(files);
      for (files.First(); !files.Eof(); files.Next())
        fileNames[files.FieldByName("id").AsInteger()] = files.FieldByName("name").AsString();
    }
    // Dependency rows by the file that declares what they depend on.
    struct TUse {
      std::int64_t FileId, LineNr, CharNr;
      std::string DpcObjectName, ObjectName;
    };
    std::unordered_map<std::int64_t, std::vector<TUse>> usesOf;
    {
      TTavikDataSetGuard keep(Dpc);
      // Keyed by dpc_file_id, so the lookup below finds every use of what a file inside the unit
      // declares.
      for (Dpc.First(); !Dpc.Eof(); Dpc.Next())
        usesOf[Dpc.FieldByName("dpc_file_id").AsInteger()].push_back(
            {Dpc.FieldByName("file_id").AsInteger(), Dpc.FieldByName("line_nr").AsInteger(),
             Dpc.FieldByName("char_nr").AsInteger(), Dpc.FieldByName("dpc_object_name").AsString(),
             Dpc.FieldByName("object_name").AsString()});
    }
    for (std::int64_t level = 1; level <= MaxNodeLevel; ++level) {
      for (const TNode& u : NodeList) {
        if (u.Level != level || u.Type != "dir" || !u.IsUnit) continue;
        const std::string unitPath = u.Path;
        for (const TNode& f : NodeList) {
          // Only files at least two levels below the unit directory are checked: a file directly
          // in it is never reported.
          if (f.Type != "file" || f.Level < level + 2) continue;
          if (std::find(f.Ancestors.begin(), f.Ancestors.end(), u.Id) == f.Ancestors.end()) continue;
          auto uses = usesOf.find(f.CodeFileId);
          // A file without a code file id has no dependency rows to check.
          if (f.CodeFileId <= 0 || uses == usesOf.end()) continue;
          for (const TUse& use : uses->second) {
            auto user = fileNames.find(use.FileId);
            if (user == fileNames.end()) continue;
            // Inside the unit means the unit directory itself or below it: "/src/BillingX" is
            // not inside "/src/Billing".
            const std::string& name = user->second;
            const bool inside = name == unitPath || name.compare(0, unitPath.size() + 1, unitPath + "/") == 0;
            if (inside) continue;
            // The finding belongs to the inner file and the unit's definition, but points at the
            // using file's name and the position of the use.
            AddResult(f, u.DefId, "node_used_outside_unit",
                      "Unit error: " + use.DpcObjectName + " used in " + use.ObjectName, name, use.FileId, use.LineNr,
                      use.CharNr, f.Type, f.Name);
          }
        }
      }
      // This pass always takes MaxNodeLevel steps, without stopping at an empty level.
      Progress();
    }
  }

  void WriteBack() {
    TTavikDataSetGuard keep(Nodes);
    Nodes.DisableControls();
    for (Nodes.First(); !Nodes.Eof(); Nodes.Next()) {
      // Rows are matched by id; a row not read by ReadNodes is left as it is.
      auto it = NodeById.find(Nodes.FieldByName("id").AsInteger());
      if (it == NodeById.end()) continue;
      const TNode& n = NodeList[it->second];
      Nodes.Edit();
      Nodes.FieldByName("is_validated").SetAsBoolean(n.Validated);
      Nodes.FieldByName("is_valid").SetAsBoolean(n.Valid);
      Nodes.FieldByName("file_def_id").SetAsInteger(n.DefId);
      Nodes.FieldByName("is_unit").SetAsBoolean(n.IsUnit);
      Nodes.FieldByName("__rulename").SetAsString(n.RuleName);
      Nodes.Post();
    }
    Nodes.EnableControls();
  }
};

TNodeStructureValidator::TNodeStructureValidator(TCodeDbData& codeData, TRecordTable& results, TRecordTable& dpc,
                                                 TRecordTable& values, TRecordTable& params, TDataSetNodeDef& defs,
                                                 TDataSetNode& nodes)
    : FImpl(new TImpl(codeData, results, dpc, values, params, defs, nodes)) {}

TNodeStructureValidator::~TNodeStructureValidator() { delete FImpl; }

void TNodeStructureValidator::Execute() {
  TImpl& m = *FImpl;
  m.TemplateErrors = &FTemplateErrors;
  m.OnProgress = &FOnProgressEvent;
  FTemplateErrors.clear();
  m.Results.SetFiltered(false);
  // Both tables start empty for this run, with their filters turned off.
  m.Results.EmptyDataSet();
  m.Values.SetFiltered(false);
  m.Values.EmptyDataSet();
  m.ParamList = MakeNodeParamList(m.Params);
  m.ReadNodes();
  m.ReadDefs();
  // The step total given to the start event; the last progress call below reports this value
  // itself.
  const int max = static_cast<int>(m.MaxNodeLevel + 2 * m.MaxDefLevel);
  if (FOnStartEvent) FOnStartEvent(max);
  m.Results.DisableControls();
  try {
    m.ValidateNodes();
    m.ValidateRequiredNodes();
    // The order matters: the required and unit checks use the DefId, Valid, IsUnit and Path that
    // ValidateNodes sets.
    m.ValidateUnitNodes();
  } catch (...) {
    m.Results.EnableControls();
    // Whatever the passes set before the exception is still written to the node rows, and then the
    // exception is rethrown.
    m.WriteBack();
    throw;
  }
  m.Results.EnableControls();
  m.WriteBack();
  if (FOnProgressEvent) FOnProgressEvent(max);
}

}  // namespace vintrel
