#include "combat/enemy_sight.h"

#include <algorithm>
#include <cmath>

#include "combat/automatic_weapons.h"
#include "combat/level_props.h"
#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/debug/debug_draw.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/scalar.h"
#include "engine/math/vector.h"

using engine::Quaternion;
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

// ---------------------------------------------------------------- EnemyAlert

void EnemyAlert::onFirstFrame() {
  // The ship the player sails is chosen when the level starts, before its
  // enemies come to life.
  if (EnemySight* eyes = sight.get(); eyes && !eyes->player)
    eyes->player = engine().findWithTag("Player");
  if (!state_.alarmed) {
    if (AutomaticWeapons* guns = weapons.get()) guns->AutoTarget = false;
    if (engine::SceneObject* light = alarmLight.get()) light->setActive(false);
  }
}

void EnemyAlert::onFrame() {
  if (state_.alarmed || state_.sunk) return;
  if (EnemySight* eyes = sight.get(); eyes && (eyes->inRange || eyes->playerInSight)) Alarm();
}

void EnemyAlert::Alarm() {
  if (state_.alarmed || state_.sunk) return;
  state_.alarmed = true;
  if (EnemySight* eyes = sight.get()) eyes->PlayerSighted();
  if (AutomaticWeapons* guns = weapons.get()) guns->AutoTarget = true;
  if (engine::SceneObject* light = alarmLight.get()) light->setActive(true);
  if (WaypointRider* ride = rider.get())
    ride->movementSpeed = std::min(ride->movementSpeed * speedUp, maxSpeed);
}

void EnemyAlert::onPhysicsStep() {
  if (!state_.alarmed || state_.sunk || turnRate <= 0 || rider) return;
  EnemySight* eyes = sight.get();
  engine::SceneObject* watched = eyes ? eyes->player.get() : nullptr;
  if (!watched) return;
  Vector3 to = watched->transform().position() - transform().position();
  to.y = 0;
  if (to.sqrMagnitude() < 1) return;
  engine::Transform& self = transform();
  const Quaternion q = self.rotation();
  const float wanted = std::atan2(to.x, to.z) * engine::math::kRad2Deg;
  const float step = turnRate * engine().time().deltaTime();
  // The yaw of the Euler angles (pitch, yaw, roll) with yaw applied last, as
  // `eulerAngles` finds it; a bow pointing straight up or down has none.
  const float m12 = 2 * (q.y * q.z - q.w * q.x);
  if (std::fabs(m12) >= 0.99999f) {
    const Vector3 euler = q.eulerAngles();
    self.setEulerAngles({euler.x, engine::math::moveTowardsAngle(euler.y, wanted, step), euler.z});
    return;
  }
  const float heading = std::atan2(2 * (q.x * q.z + q.w * q.y), 1 - 2 * (q.x * q.x + q.y * q.y)) *
                        engine::math::kRad2Deg;
  // Turning about the world's up changes only that yaw: the same pose as
  // taking the angles apart and putting them back with the new yaw.
  const float turn = std::clamp(engine::math::deltaAngle(heading, wanted), -step, step);
  if (turn == 0) return;
  self.setRotation(Quaternion::angleAxis(turn, Vector3::up()) * q);
}

bool EnemyAlert::receiveMessage(std::string_view message, const engine::MessageArg& arg) {
  if (message == "ApplyDamage") {
    // Being hit gives the shooter away.
    Alarm();
  } else if (message == "OnDead") {
    state_.sunk = true;
    if (WaypointRider* ride = rider.get()) ride->setEnabled(false);
    if (engine::SceneObject* light = alarmLight.get()) light->setActive(false);
  }
  return engine::Component::receiveMessage(message, arg);
}
