#pragma once
// Finding a type of the snapshot by its qualified name: which kind it is (class, enum,
// interface, trait), where it is declared, and the names closest to one that is not there.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vintrel {

class TCodeDbData;

/// A type declared in the snapshot.
struct TObjectTypeRef {
  std::string ObjectType;  ///< the kind as a word: "class", "enum", "interface", "trait"
  std::string TypeCode;    ///< its first character in upper case: "C", "E", "I", "T"
  std::string NameSpace;   ///< "-global-" for the global namespace
  std::string Name;
  std::int64_t FileId = 0;  ///< where it is declared
  int LineNr = 0;
  int CharNr = 0;
  bool IsVendor = false;
};

/// Splits "Namespace\Name" at its last backslash; a leading backslash is dropped and a name
/// without a namespace is in the global one ("-global-").
void SplitQualifiedTypeName(const std::string& qualified, std::string& nameSpace, std::string& name);

/// "Namespace\Name" of a type; the global namespace's types are written without it.
std::string QualifiedTypeName(const std::string& nameSpace, const std::string& name);

/// Looks the type up in the class, interface, trait and enum tables (in that order; each is
/// loaded when it is not) by exact namespace and name. The tables' views are left as they were.
std::optional<TObjectTypeRef> FindObjectType(TCodeDbData& codeData, const std::string& nameSpace,
                                             const std::string& name);

/// Up to `count` qualified names of the snapshot's types closest to `qualified` (fewest
/// single-character edits, letter case ignored; the bare name counts as much as the whole), the
/// closest first; names more than a third of the name's letters (at least two) away are left
/// out, so the list may be empty.
std::vector<std::string> ClosestTypeNames(TCodeDbData& codeData, const std::string& qualified, std::size_t count = 5);

}  // namespace vintrel
