#include "framework/tools/number_text.h"

#include <charconv>
#include <cmath>

namespace Orvik {

std::string Padded(int64_t value, int digits) {
  // The magnitude of the lowest value does not fit its own type.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string body = std::to_string(magnitude);
  if (static_cast<int>(body.size()) < digits) body.insert(0, digits - body.size(), '0');
  return value < 0 ? "-" + body : body;
}

std::string FloatText(float value) {
  if (value == 0) return "0";  // also for -0
  char buffer[64];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (error != std::errc()) return std::to_string(value);
  return std::string(buffer, end);
}

}  // namespace Orvik
