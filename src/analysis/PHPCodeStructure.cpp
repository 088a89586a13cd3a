#include "analysis/PHPCodeStructure.h"

namespace vintrel {

std::string TCSSpace::GetSoucePathByName(const std::string& ObjectName) const {
  if (ObjectName.empty()) return {};
  if (ObjectName[0] == '\\') return CSGlobalNameSpace + ObjectName;
  const std::string globalPrefix = std::string(CSGlobalNameSpace) + "\\";
  if (ObjectName.compare(0, globalPrefix.size(), globalPrefix) == 0) return ObjectName;
  for (const TCSUseSource& use : UseSourceList) {
    if (use.Alias == ObjectName) return use.Path;
  }
  for (const TCSUseSource& use : UseSourceList) {
    if (use.Name == ObjectName) return use.Path;
  }
  return NameSpace + "\\" + ObjectName;
}

}  // namespace vintrel
