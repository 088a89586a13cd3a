#pragma once
// Appending string arrays.
#include "util/tavik_functions.h"

namespace vintrel {

/// Appends all elements of `array_to_add` to `array_var`.
void string_array_add_array(TStringArray& array_var, const TStringArray& array_to_add);

}  // namespace vintrel
