/*
 * Formats elapsed times, clock readings, grouped numbers and progress estimates as text for
 * operation messages. None() returns one shared default-constructed TOperationEvents.
 */
#include "util/OperationEvents.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vintrel {

TOperationEvents& TOperationEvents::None() {
  // A function-local static is constructed on first use, and every caller gets the same object.
  static TOperationEvents none;
  return none;
}

std::string ElapsedTimeText(std::int64_t elapsedMs) {
  // std::nearbyint in the default rounding mode rounds halves to even.
  const double seconds = std::nearbyint(static_cast<double>(elapsedMs) / 1000.0);
  return "Time " + std::to_string(static_cast<long long>(seconds)) + " seconds";
}

std::string ClockText(std::int64_t ms) {
  // Negative input counts as 0. 65000 gives "1:05" and 3725000 gives "1:02:05".
  const std::int64_t seconds = std::max<std::int64_t>(ms, 0) / 1000;
  const std::int64_t hours = seconds / 3600, minutes = seconds / 60 % 60, rest = seconds % 60;
  char text[48];
  if (hours > 0)
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(hours),
                  static_cast<long long>(minutes), static_cast<long long>(rest));
  else
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(minutes), static_cast<long long>(rest));
  return text;
}

std::string GroupedNumber(std::int64_t value) {
  const bool negative = value < 0;
  // -(value + 1) + 1 in unsigned arithmetic: the lowest value has no positive counterpart.
  const std::string digits = std::to_string(negative ? static_cast<unsigned long long>(-(value + 1)) + 1ULL
                                                     : static_cast<unsigned long long>(value));
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before every group of three digits counted from the right: 1234567 gives
    // "1,234,567".
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return negative ? "-" + text : text;
}

std::string RunTimeText(std::int64_t elapsedMs, std::int64_t phaseMs, std::int64_t done, std::int64_t total,
                        const std::string& what) {
  std::string text = "Elapsed " + ClockText(elapsedMs);
  // No estimate is given until the phase has run for at least one second and at least 5% is done.
  // For example, 25 of 100 done after 10000 ms leaves 30000 ms, shown as "about 0:30 left".
  if (total <= 0 || done <= 0 || done >= total || phaseMs < 1000 || done * 20 < total) return text;
  const double left = static_cast<double>(phaseMs) * static_cast<double>(total - done) / static_cast<double>(done);
  // Rounded up to the next second: "about 0:00 left" would read as done.
  return text + ", about " + ClockText(static_cast<std::int64_t>(left) + 999) + " left " + what;
}

}  // namespace vintrel
