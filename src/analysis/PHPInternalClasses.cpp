#include "analysis/PHPInternalClasses.h"

namespace vintrel {

namespace {

std::string LowerCase(std::string_view s) {
  std::string result(s);
  for (char& c : result)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return result;
}

}  // namespace

TPHPInternalClasses::TPHPInternalClasses() {
  for (const char* name : {"Date", "DateTime", "Array", "stdClass", "ReflectionClass"}) AddClass(name);
}

void TPHPInternalClasses::AddClass(const std::string& className) { FClasses.emplace(LowerCase(className), className); }

bool TPHPInternalClasses::IsInternalClass(std::string_view className) const {
  if (className.empty()) return false;
  return FClasses.find(LowerCase(className)) != FClasses.end();
}

const TPHPInternalClasses& TPHPInternalClasses::Instance() {
  static const TPHPInternalClasses instance;
  return instance;
}

}  // namespace vintrel
