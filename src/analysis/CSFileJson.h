#pragma once
// JSON form of the code-structure model: every field under its own name, lists as arrays in
// insertion order, a missing close tag as null. The file's Content is left out. All text is
// passed through ToValidUtf8, so the result always serialises.
// Abbreviations: CS = code structure, the model of an analysed PHP file.
#include <nlohmann/json.hpp>

#include "analysis/PHPCodeStructure.h"

namespace vintrel {

nlohmann::ordered_json CSFileToJson(const TCSFile& file);
nlohmann::ordered_json CSSpaceToJson(const TCSSpace& space);
nlohmann::ordered_json CSFunctionToJson(const TCSFunction& function);

}  // namespace vintrel
