#pragma once
// The one random generator that game code shares. Main thread only; tests
// seed it to make draws repeatable.

#include <cstdint>
#include <random>

namespace Orvik {

class Random {
 public:
  Random() = delete;

  static void seed(uint32_t value) { generator().seed(value); }

  // Uniform over [min, max], both ends included.
  static float range(float min, float max);
  // Uniform over [min, max); `min` when the range is empty or reversed.
  static int32_t range(int32_t min, int32_t max);

  static std::mt19937& generator();
};

}  // namespace Orvik
