#include "combat/automatic_weapons.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "combat/damage_manager.h"
#include "combat/projectiles.h"
#include "engine/camera/camera.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/debug/debug_draw.h"
#include "engine/math/quaternion.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

// ---------------------------------------------------------------- controller

bool AutomaticWeapons::IsCharacterAlive(const Transform* other) const {
  if (!other) return false;
  const DamageManager* receiver = alive_.of(other->object());
  return receiver && receiver->HP > 0;
}

Vector3 AutomaticWeapons::scanCentre() const {
  const Transform& centre = ship ? *ship : transform();
  return centre.position() + centre.up() * 5.0f;
}

void AutomaticWeapons::onCreate() {
  for (const auto& weapon : Weapons) {
    AutomaticShooter* shooter = weapon.get();
    if (!shooter) continue;
    shooter->autoWeaponManager = this;
    if (auto* launcher = shooter->object().getComponent<WeaponLauncher>()) {
      launcher->TargetTag = tagsToFind;
      launcher->IgnoreTag = tagsToIgnore;
    }
  }
}

// Switched back on, it looks at what its last scan found.
void AutomaticWeapons::onEnable() { resumeMoment(Moment::kFrame); }

void AutomaticWeapons::onFirstFrame() {
  ship = &transform();
  startRoutine(CheckVisibleTargets());
}

engine::Routine AutomaticWeapons::CheckVisibleTargets() {
  while (true) {
    scanOnce();
    co_await engine::waitRealSeconds(1);
  }
}

void AutomaticWeapons::scanOnce() {
  // Both lists keep their capacity from scan to scan: a battle's turrets
  // allocate nothing once warm.
  engine::Physics::overlapSphere(scanCentre(), range, scanned, layerOfTargets);
  visibles.clear();
  for (engine::Collider* collider : scanned) {
    if (!collider) continue;
    engine::SceneObject& candidate = collider->object();
    // The first qualifying collider in the engine's order, not the nearest.
    if (combat::hasTag(tagsToFind, candidate.tag()) && IsCharacterAlive(&candidate.transform())) {
      visibles.emplace_back(&candidate.transform());
      break;
    }
  }
  SortTargets();
  // Something to confirm, or a picture to draw gizmos in: the frame moment,
  // left while there was neither, is back from the next frame on.
  if (!visibles.empty() || engine::Camera::pictureShown(engine())) resumeMoment(Moment::kFrame);
}

void AutomaticWeapons::SortTargets() {
  for (auto it = visibles.begin(); it != visibles.end(); ++it) {
    const Transform* entry = it->get();
    if (!entry || !entry->object().activeInHierarchy()) {
      visibles.erase(it);
      return;
    }
    if (!entry->object().getComponent<DamageManager>()) {
      visibles.erase(it);
      return;
    }
  }
  const Vector3 here = transform().position();
  auto distance = [&](const engine::Ref<Transform>& ref) {
    const Transform* t = ref.get();
    return t ? Vector3::distance(here, t->position()) : std::numeric_limits<float>::infinity();
  };
  std::sort(visibles.begin(), visibles.end(),
            [&](const auto& a, const auto& b) { return distance(a) < distance(b); });
}

void AutomaticWeapons::onFrame() {
  if (ShowGizmos) drawGizmos();
  if (!visibles.empty() && AutoTarget) {
    if (!hasTarget) {
      ++targetIndex;
      if (targetIndex >= static_cast<int32_t>(visibles.size())) targetIndex = 0;
    }
    // A list replaced by a shorter one must not be read past its end.
    if (targetIndex < 0 || targetIndex >= static_cast<int32_t>(visibles.size())) targetIndex = 0;
    const engine::Ref<Transform>& pick = visibles[static_cast<size_t>(targetIndex)];
    if (IsCharacterAlive(pick.get())) {
      // Confirmed again (the usual frame): the same object, so the turrets
      // are awake and the reference stays as it is.
      if (target.serial() != pick.serial()) {
        if (!target) wakeTurrets();
        target = pick;
      }
      hasTarget = true;
    } else {
      hasTarget = false;
    }
    return;
  }
  target = nullptr;
  hasTarget = false;
  // Nothing to confirm until a scan finds something or the controller is set
  // to take targets again (`wake`). The gizmos, which may be switched on at
  // any frame, are seen only in a picture: with one shown it stays.
  if (!ShowGizmos && !engine::Camera::pictureShown(engine())) skipMoment(Moment::kFrame);
}

void AutomaticWeapons::wakeTurrets() {
  for (const auto& weapon : Weapons)
    if (AutomaticShooter* shooter = weapon.get()) shooter->wake();
}

void AutomaticWeapons::drawGizmos() const {
  // A wire sphere: three great circles.
  constexpr int kSegments = 24;
  const Vector3 c = scanCentre();
  engine::DebugDraw& draw = engine::debugDraw(engine());
  for (int axis = 0; axis < 3; ++axis)
    for (int i = 0; i < kSegments; ++i) {
      auto point = [&](int k) {
        const float a = 2 * engine::math::kPi * static_cast<float>(k) / kSegments;
        const float u = std::cos(a) * range, v = std::sin(a) * range;
        if (axis == 0) return c + Vector3{u, v, 0};
        if (axis == 1) return c + Vector3{u, 0, v};
        return c + Vector3{0, u, v};
      };
      draw.drawLine(point(i), point(i + 1), engine::Color::green());
    }
}

void AutomaticWeapons::StopWeapons() {
  for (const auto& weapon : Weapons)
    if (AutomaticShooter* entry = weapon.get())
      if (auto* shooter = entry->object().getComponent<AutomaticShooter>())
        shooter->setEnabled(false);
}

bool AutomaticWeapons::receiveMessage(std::string_view message, const engine::MessageArg& arg) {
  if (message == "StopWeapons") {
    StopWeapons();
    return true;
  }
  return engine::Component::receiveMessage(message, arg);
}

// ---------------------------------------------------------------- turret

void AutomaticShooter::AnimateWeapon(bool animate) {
  object().sendMessage(animate ? "StartedFire" : "StoppedFire");
  isShooting = animate;
}

// Switched back on (after "StopWeapons"), it looks for a target again.
void AutomaticShooter::onEnable() { resumeMoment(Moment::kFrame); }

void AutomaticShooter::aimGunGroup(Transform& point, Vector3 spot, Transform* turning,
                                   Vector3 pivot, Quaternion turned) {
  if (turning && point.parent() == turning) {
    // The gun group is only for show: placed by the turn just made, not by
    // reading the turned pose back down the whole hierarchy.
    const Vector3 from =
        pivot + turned * Vector3::scale(turning->lossyScale(), point.localPosition());
    const Vector3 d = spot - from;
    if (d.sqrMagnitude() >= 1e-12f)
      point.setLocalRotation(turned.inverse() * Quaternion::lookRotation(d));
  } else {
    point.lookAt(spot);
  }
}

void AutomaticShooter::stopShooting() {
  AnimateWeapon(false);
  if (Transform* turning = watcher.get()) turning->setLocalEulerAngles({0, 0, 0});
}

void AutomaticShooter::onFirstFrame() {
  if (!watcher) watcher = &transform();
  weaponLauncher = object().getComponent<WeaponLauncher>();
  if (WeaponLauncher* launcher = weaponLauncher.get()) launcher->mountOnTurret();
}

inline void AutomaticShooter::fire() {
  // A launcher's settings are the template's for good (`mountOnTurret`), and
  // only a shot moves its gate: while the gate is shut it is not looked up.
  if (gateOf_ != 0 && gateOf_ == weaponLauncher.serial() &&
      !(static_cast<float>(engine().time().time()) > gateOpens_))
    return;
  gateOf_ = 0;
  WeaponLauncher* launcher = weaponLauncher.get();
  if (!launcher) return;
  launcher->Shoot();
  if (launcher->shutGate(&gateOpens_)) gateOf_ = launcher->serial();
}

void AutomaticShooter::onFrame() {
  AutomaticWeapons* controller = autoWeaponManager.get();
  if (!controller) return;  // not listed by any controller: a setup error
  Transform* t = controller->target.get();
  if (t) {
    const Vector3 at = t->position();
    // Usually the turret's own transform, which needs no look-up.
    Transform* turning = !isRotate                               ? nullptr
                         : watcher.serial() == object().serial() ? &transform()
                                                                 : watcher.get();
    Vector3 pivot;
    Quaternion turned;
    if (turning) {
      pivot = turning->position();
      const Vector3 d = at - pivot;
      const Quaternion current = turning->rotation();
      const Vector3 forward = current * Vector3::forward();
      if (Vector3::dot(forward.normalized(), d.normalized()) <= 0) return;
      const Quaternion look = Quaternion::lookRotation(d, Vector3::up());
      // The raw mix is not of unit length; normalised it is the target's
      // bearing for a level turret.
      turned = Quaternion(current.x, look.y, current.z, look.w).normalized();
      turning->setRotation(turned);
    }
    // The gun group only shows the aim: with no picture shown it is left as
    // it is, and aimed again from the first frame the picture is back.
    Transform* point = engine::Camera::pictureShown(engine()) ? shootingPoint.get() : nullptr;
    if (point) aimGunGroup(*point, at + t->up() * 10.0f, turning, pivot, turned);
    fire();
    if (!isShooting) AnimateWeapon(true);
    return;
  }
  if (isShooting) stopShooting();
  // Idle and at rest: nothing to do until the controller takes a target.
  skipMoment(Moment::kFrame);
}
