#include "util/tavik_string_array.h"

namespace vintrel {

void string_array_add_array(TStringArray& arrayVar, const TStringArray& arrayToAdd) {
  if (&arrayVar == &arrayToAdd) {
    const TStringArray copy = arrayToAdd;  // appending an array to itself doubles it
    arrayVar.insert(arrayVar.end(), copy.begin(), copy.end());
    return;
  }
  arrayVar.insert(arrayVar.end(), arrayToAdd.begin(), arrayToAdd.end());
}

}  // namespace vintrel
