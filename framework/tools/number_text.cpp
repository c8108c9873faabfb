#include "framework/tools/number_text.h"

#include <charconv>
#include <cmath>

namespace Orvik {

std::string Padded(int64_t value, int digits) {
  // The magnitude of the lowest value does not fit its own type.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  char buffer[24];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, magnitude).ptr - buffer;
  const auto zeros = digits > written ? digits - written : 0;
  // Shown every frame (the timer, the counters): built in place, short
  // enough to need no allocation.
  std::string out;
  if (value < 0) out += '-';
  out.append(static_cast<size_t>(zeros), '0');
  out.append(buffer, static_cast<size_t>(written));
  return out;
}

std::string FloatText(float value) {
  if (value == 0) return "0";  // also for -0
  char buffer[64];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (error != std::errc()) return std::to_string(value);
  return std::string(buffer, end);
}

}  // namespace Orvik
