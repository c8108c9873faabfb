/*
 * Turns hit points into one fraction that drives the bar's fill and colour.
 */
#include "combat/health_bar.h"

#include <algorithm>
#include <string>

#include "engine/math/scalar.h"

engine::Color HealthColour(float fraction) {
  const float f = engine::math::clamp01(fraction);
  // The comparison is strict: 60 of 100 hp gives 0.6, not above it, so amber.
  if (f > 0.6f) return {0.3f, 0.85f, 0.4f, 1};
  if (f > 0.3f) return {0.98f, 0.72f, 0.18f, 1};
  return {0.92f, 0.22f, 0.18f, 1};
}

void ShowHealth(engine::Image* fill, engine::Text* figure, int hp, float max) {
  const float fraction = max > 0 ? static_cast<float>(hp) / max : 0.0f;
  if (fill) {
    fill->setFillAmount(fraction);
    fill->color = HealthColour(fraction);
  }
  if (figure) figure->text = std::to_string(std::max(hp, 0));
}
