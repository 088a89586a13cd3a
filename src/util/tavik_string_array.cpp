#include "util/tavik_string_array.h"

namespace vintrel {

void string_array_add_array(TStringArray& array_var, const TStringArray& array_to_add) {
  if (&array_var == &array_to_add) {
    const TStringArray copy = array_to_add;  // appending an array to itself doubles it
    array_var.insert(array_var.end(), copy.begin(), copy.end());
    return;
  }
  array_var.insert(array_var.end(), array_to_add.begin(), array_to_add.end());
}

}  // namespace vintrel
