#include "framework/tools/random.h"

namespace Orvik {

std::mt19937& Random::generator() {
  static std::mt19937 instance{std::random_device{}()};
  return instance;
}

float Random::range(float min, float max) {
  // A grid of 2^24 + 1 steps reaches both ends exactly, which a real-valued
  // distribution does not promise.
  constexpr uint32_t kSteps = 1u << 24;
  const uint32_t step = std::uniform_int_distribution<uint32_t>(0, kSteps)(generator());
  if (step == kSteps) return max;
  return min + (max - min) * (static_cast<float>(step) / static_cast<float>(kSteps));
}

int32_t Random::range(int32_t min, int32_t max) {
  if (max <= min) return min;
  return std::uniform_int_distribution<int32_t>(min, max - 1)(generator());
}

}  // namespace Orvik
