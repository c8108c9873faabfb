/*
 * Keeps the small runtime state behind lines, trails and particle effects, timed by the engine's
 * game clock. A trail samples its object's position in the late-frame hook, while a particle
 * effect stores only its start time and derives the rest from the clock.
 */
#include "engine/render/renderer_model.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

namespace engine {

void LineRenderer::setPosition(int index, Vector3 position) {
  if (index < 0) return;
  if (index >= positionCount()) setPositionCount(index + 1);
  positions[static_cast<size_t>(index)] = position;
}

void TrailRenderer::onLateFrame() {
  const double now = engine().time().time();
  auto& points = state_.points;
  // Points past their time go first, so a trail set to 0 time empties.
  size_t keep = 0;
  while (keep < points.size() && now - points[keep].time > time) ++keep;
  points.erase(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(keep));
  // Expiry above runs even when not emitting, so a stopped trail still fades out.
  if (!emitting || time <= 0) return;
  const Vector3 here = transform().position();
  if (points.empty() || Vector3::distance(points.back().position, here) >= minVertexDistance)
    points.push_back({here, now});
}

void ParticleEffect::play() {
  state_.playing = true;
  state_.startedAt = engine().time().time();
}

bool ParticleEffect::isPlaying() const {
  if (!state_.playing) return false;
  // At exactly `duration` a one-shot effect no longer counts as playing, though its flag stays set
  // and elapsed() keeps growing.
  return loop || elapsed() < duration;
}

float ParticleEffect::elapsed() const {
  if (!state_.playing) return 0;
  return static_cast<float>(engine().time().time() - state_.startedAt);
}

}  // namespace engine
