#include "util/OperationEvents.h"

#include <cmath>

namespace vintrel {

TOperationEvents& TOperationEvents::None() {
  static TOperationEvents none;
  return none;
}

std::string ElapsedTimeText(std::int64_t elapsedMs) {
  // std::nearbyint in the default rounding mode rounds halves to even.
  const double seconds = std::nearbyint(static_cast<double>(elapsedMs) / 1000.0);
  return "Time " + std::to_string(static_cast<long long>(seconds)) + " seconds";
}

}  // namespace vintrel
