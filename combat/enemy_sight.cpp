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
  if (inRange) report();
}

void EnemySight::PlayerSighted() {
  playerInSight = true;
  inRange = true;
  cancelInvokes();
  report();
}

void EnemySight::report() {
  if (EnemyAlert* alert = alert_.get()) alert->sighted();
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
  if (EnemySight* eyes = sight.get()) {
    if (!eyes->player) eyes->player = engine().findWithTag("Player");
    eyes->alert_ = this;
  }
  if (!state_.alarmed) {
    if (AutomaticWeapons* guns = weapons.get()) guns->AutoTarget = false;
    if (engine::SceneObject* light = alarmLight.get()) light->setActive(false);
  }
}

// Out of line, so the frame moment's usual path stays a leaf.
void EnemyAlert::leaveFrame() {
  // Alarmed and sunk both last for good: nothing is left to watch for.
  skipMoment(Moment::kFrame);
}

void EnemyAlert::onFrame() {
  if (state_.alarmed || state_.sunk) {
    leaveFrame();
    return;
  }
  EnemySight* eyes = sight.get();
  if (eyes && (eyes->inRange || eyes->playerInSight)) {
    Alarm();
    return;
  }
  // Nothing to act on until the sight reports the player (`sighted`).
  if (!eyes || eyes->alert_.get() == this) skipMoment(Moment::kFrame);
}

void EnemyAlert::Alarm() {
  if (state_.alarmed || state_.sunk) return;
  state_.alarmed = true;
  if (EnemySight* eyes = sight.get()) eyes->PlayerSighted();
  if (AutomaticWeapons* guns = weapons.get()) guns->wake();
  if (engine::SceneObject* light = alarmLight.get()) light->setActive(true);
  if (WaypointRider* ride = rider.get())
    ride->movementSpeed = std::min(ride->movementSpeed * speedUp, maxSpeed);
  resumeMoment(Moment::kPhysicsStep);
}

void EnemyAlert::onPhysicsStep() {
  // Only an alarmed moored vessel turns; the alarm calls the step back. The
  // turn rate and the rider are the template's, fixed for the vessel's life.
  if (!state_.alarmed || state_.sunk || turnRate <= 0 || rider) {
    skipMoment(Moment::kPhysicsStep);
    return;
  }
  EnemySight* eyes = sight.get();
  engine::SceneObject* watched = eyes ? eyes->player.get() : nullptr;
  if (!watched) return;
  engine::Transform& self = transform();
  Vector3 to = watched->transform().position() - self.position();
  to.y = 0;
  if (to.sqrMagnitude() < 1) return;
  const Quaternion q = self.rotation();
  const float step = turnRate * engine().time().deltaTime();
  // Euler angles (pitch, yaw, roll) apply yaw last; a bow pointing straight
  // up or down has no yaw of its own, and `eulerAngles` decides what it is.
  if (std::fabs(2 * (q.y * q.z - q.w * q.x)) >= 0.99999f) {
    const Vector3 euler = q.eulerAngles();
    const float wanted = std::atan2(to.x, to.z) * engine::math::kRad2Deg;
    self.setEulerAngles({euler.x, engine::math::moveTowardsAngle(euler.y, wanted, step), euler.z});
    return;
  }
  // The bow's heading in the horizontal plane, whose angle is that yaw.
  const float hx = 2 * (q.x * q.z + q.w * q.y), hz = 1 - 2 * (q.x * q.x + q.y * q.y);
  // Sine and cosine, times both lengths, of the turn from the heading to the
  // player (clockwise seen from above, as yaw counts).
  const float sine = hz * to.x - hx * to.z;
  const float cosine = hx * to.x + hz * to.z;
  if (sine == 0 && cosine > 0) return;  // dead ahead
  if (step != turnStep_.degrees) {
    const float half = step * engine::math::kDeg2Rad * 0.5f;
    turnStep_ = {step, std::cos(2 * half), std::sin(half), std::cos(half)};
  }
  // Turning about the world's up changes the yaw alone: the pose that taking
  // the angles apart and putting them back with the new yaw would give.
  const float length = std::sqrt(sine * sine + cosine * cosine);
  const Quaternion turn =
      cosine >= turnStep_.cosine * length
          ? Quaternion{0, sine, 0, length + cosine}.normalized()  // within reach: half-angle
          : Quaternion{0, sine < 0 ? -turnStep_.halfSine : turnStep_.halfSine, 0,
                       turnStep_.halfCosine};
  self.setRotation(turn * q);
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
