#include "combat/enemy_sight.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/debug/debug_draw.h"
#include "engine/math/color.h"
#include "engine/math/scalar.h"
#include "engine/math/vector.h"

using engine::Vector3;

void EnemySight::onFirstFrame() {
  invokeRepeating(
      kCheckName, [this] { CheckEnemy(); }, 1, 1);
}

void EnemySight::CheckEnemy() {
  if (playerInSight) return;
  engine::SceneObject* watched = player.get();
  // Nothing to watch, or no range to watch it in: never in range.
  if (!watched || !sightParam) {
    inRange = false;
    return;
  }
  currentDistance = Vector3::distance(watched->transform().position(), transform().position());
  playerInSight = false;
  inRange = currentDistance < sightParam->DetectingDistance;
}

void EnemySight::PlayerSighted() {
  playerInSight = true;
  inRange = true;
  cancelInvokes();
}

void EnemySight::DrawGizmos() const {
  if (!ShowGizmos) return;
  const float radius = sightParam ? sightParam->DetectingDistance : 0;
  const Vector3 center = transform().position() + transform().up() * 5;
  const engine::Color red{1, 0, 0, 1};
  engine::DebugDraw& draw = engine::debugDraw(engine());
  // Three great circles about the object's own axes make the wire sphere.
  const Vector3 axes[3][2] = {{transform().right(), transform().up()},
                              {transform().up(), transform().forward()},
                              {transform().forward(), transform().right()}};
  constexpr int kSegments = 32;
  for (const auto& plane : axes) {
    auto at = [&](int i) {
      const float a = 2 * engine::math::kPi * static_cast<float>(i) / kSegments;
      return center + (plane[0] * std::cos(a) + plane[1] * std::sin(a)) * radius;
    };
    for (int i = 0; i < kSegments; ++i) draw.drawLine(at(i), at(i + 1), red);
  }
}
