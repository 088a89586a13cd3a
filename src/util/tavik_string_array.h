#pragma once
// Appending string arrays.
#include "util/tavik_functions.h"

namespace vintrel {

/// Appends all elements of `arrayToAdd` to `arrayVar`.
void string_array_add_array(TStringArray& arrayVar, const TStringArray& arrayToAdd);

}  // namespace vintrel
