#include "combat/weapon_launcher.h"

#include <cmath>
#include <limits>

#include "combat/projectiles.h"
#include "combat/tag_index.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "framework/tools/random.h"

using engine::Quaternion;
using engine::SceneObject;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

namespace {

Quaternion randomRotation() {
  return Quaternion::euler(Orvik::Random::range(0.0f, 360.0f), Orvik::Random::range(0.0f, 360.0f),
                           Orvik::Random::range(0.0f, 360.0f));
}

Vector2 screenSizeOf(const engine::Camera* camera) {
  if (!camera) return {1280, 720};
  return {static_cast<float>(camera->pixelWidth()), static_cast<float>(camera->pixelHeight())};
}

// A pooled shot nearly always comes back to a launcher of its own kind, whose
// tags it holds already: comparing is cheaper than copying the strings.
void assignTags(std::vector<std::string>& to, const std::vector<std::string>& from) {
  if (to != from) to = from;
}

// A picture of `size` centred on `centre` (y from the top).
engine::Rect centredOn(Vector2 centre, Vector2 size) { return {centre - size * 0.5f, size}; }

}  // namespace

// ---------------------------------------------------------------- base

bool WeaponBase::DoDamageCheck(const SceneObject& gob) const {
  return !combat::hasTag(IgnoreTag, gob.tag());
}

// ---------------------------------------------------------------- crosshair

void Aim_Manager::TargetDetect(bool detected) {
  if (engine::Image* image = aimImage.get())
    image->color = detected ? engine::Color::red() : engine::Color::white();
}

void Aim_Manager::onFirstFrame() {
  if (engine::UiRect* aim = horizontalAim.get())
    aimImage = aim->object().getComponent<engine::Image>();
}

void Aim_Manager::onFrame() {
  engine::UiRect* aim = horizontalAim.get();
  if (!aim) return;
  const engine::Rect rect = aim->screenRect(screenSizeOf(engine::Camera::main()));
  const Vector2 pivot = rect.min + Vector2{rect.size.x * aim->pivot.x, rect.size.y * aim->pivot.y};
  // Whole pixels, as the canvas draws them.
  aimPosition = {std::round(pivot.x), std::round(pivot.y)};
}

// ---------------------------------------------------------------- launcher

float WeaponLauncher::now() const { return static_cast<float>(engine().time().time()); }

Transform& WeaponLauncher::weaponTransform() {
  if (!rotatingWeaponObject) rotatingWeaponObject = &transform();
  return *rotatingWeaponObject;
}

void WeaponLauncher::Unlock() {
  timetolockcount = now();
  target = nullptr;
}

void WeaponLauncher::onFirstFrame() {
  if (!Owner) Owner = &transform().root().object();
  if (!audioSource) {
    audioSource = object().getComponent<engine::AudioSource>();
    if (!audioSource) audioSource = object().addComponent<engine::AudioSource>();
  }
  if (SceneObject* mark = CrosshairObject.get()) {
    crosshair = engine().copyObject(*mark, transform().position(), mark->transform().rotation());
    crosshair->setActive(true);
  }
}

void WeaponLauncher::onFrame() {
  if (!CurrentCamera) {
    CurrentCamera = engine::Camera::main();
    if (!CurrentCamera) CurrentCamera = engine::Camera::current();
  }
  if (!OnActive) {
    // An inactive launcher's aim stands still where it last pointed.
    if (aimAhead_) {
      aimPoint();
      aimAhead_ = false;
    }
    return;
  }
  const bool turns = rotateTowardsAim || TorqueObject.serial() != 0;
  if (turns) turnTowardsAim();
  // A loaded gun that neither seeks nor holds a lock has nothing to do here.
  if (Seeker || target.serial() != 0 || Reloading || Ammo < 1) {
    lockOnAndReload();
    if (Reloading && !turns && turretMounted_ && !Seeker && target.serial() == 0) awaitReload();
  } else if (!turns && turretMounted_) {
    skipMoment(Moment::kFrame);  // the shot that empties it calls it back
  }
}

void WeaponLauncher::awaitReload() {
  // Nothing but the reload's end to wait for: the frame walk is left until
  // shortly before it falls due, and the exact test in `lockOnAndReload`
  // decides in that frame or the next. The lead covers the game time's
  // rounding to float (far under a millisecond in any level).
  constexpr double kLead = 1e-3;
  const double at = static_cast<double>(reloadTimeTemp + ReloadTime) - kLead;
  // Called back whatever happened since (a reload ended or begun by other
  // code): the frame moment looks and leaves again if it has nothing to do.
  if (!combat::callWhenDue(*this, at, [](engine::Component& c, double) {
        static_cast<WeaponLauncher&>(c).resumeMoment(Moment::kFrame);
      }))
    skipMoment(Moment::kFrame);
}

void WeaponLauncher::onPhysicsStep() {
  // A turret's launcher aims straight ahead for good: one step says so.
  const bool settled = turretMounted_ && !OnScreenAiming && !OnCrosshairAiming;
  if (!OnActive) {
    if (settled) skipMoment(Moment::kPhysicsStep);
    return;
  }
  if (!OnScreenAiming && !OnCrosshairAiming) {
    // Straight ahead, only the launcher's own turn, shot and HUD read the
    // point, so it is worked out when they do, not every step for every gun.
    aimAhead_ = true;
    AimObject = nullptr;
    if (settled) skipMoment(Moment::kPhysicsStep);
    return;
  }
  aimingStep();
}

void WeaponLauncher::onLateFrame() {
  hudMarks_.clear();
  // Only a seeker's markers and the crosshair are ever drawn.
  if (!Seeker && !ShowCrosshair) {
    leaveHudPass();
    return;
  }
  if (OnActive) drawHud();
}

void WeaponLauncher::leaveHudPass() {
  hudPassLeft_ = true;
  skipMoment(Moment::kLateFrame);
}

const std::vector<HudMark>& WeaponLauncher::hudMarks() {
  if (hudPassLeft_ && isActiveAndEnabled()) {
    const int64_t frame = engine().time().frameCount();
    if (frame != hudFrame_) {
      hudFrame_ = frame;
      hudMarks_.clear();
      if (OnActive && (Seeker || ShowCrosshair)) drawHud();
    }
  }
  return hudMarks_;
}

Vector3 WeaponLauncher::aimPoint() {
  if (aimAhead_) {
    const Transform& self = transform();
    AimPoint = self.position() + self.forward() * static_cast<float>(MaxAimRange);
  }
  return AimPoint;
}

void WeaponLauncher::aimingStep() {
  // A mode just switched on starts from the point last aimed at.
  if (aimAhead_) {
    aimPoint();
    aimAhead_ = false;
  }
  const float range = static_cast<float>(MaxAimRange);
  if (OnScreenAiming) {
    engine::Camera* camera = CurrentCamera.get();
    if (!camera) return;
    const Vector2 pointer = engine::input(engine()).pointerPosition();
    const engine::Ray ray = camera->screenPointToRay({pointer.x, pointer.y, 0});
    if (auto hit = engine::Physics::raycast(ray.origin, ray.direction, range)) {
      // A hit on our own kind of projectile keeps the previous aim.
      SceneObject* missile = Missile.get();
      if (missile && !hit->collider->object().compareTag(missile->tag())) {
        AimPoint = hit->point;
        AimObject = &hit->collider->object();
      }
    } else {
      AimPoint = ray.origin + ray.direction * range;
      AimObject = nullptr;
    }
    return;
  }
  Aim_Manager* aim = _aimManager.get();
  engine::Camera* camera = CurrentCamera.get();
  if (!aim || !camera) return;  // a setup error: nothing to aim with
  const engine::Ray ray = camera->screenPointToRay({aim->aimPosition.x, aim->aimPosition.y, 20});
  auto hit = engine::Physics::raycast(ray.origin, ray.direction, range);
  if (!hit) {
    AimPoint = ray.origin + ray.direction * range;
    AimObject = nullptr;
    aim->TargetDetect(false);
    return;
  }
  SceneObject& hitObject = hit->collider->object();
  SceneObject* missile = Missile.get();
  if (!missile || hitObject.compareTag(missile->tag())) return;
  AimPoint = hit->point;
  AimObject = &hitObject;
  aim->TargetDetect(hitObject.compareTag("Enemy"));
}

void WeaponLauncher::turnTowardsAim() {
  if (rotateTowardsAim) {
    const Vector3 aim = aimPoint();
    Transform& turning = weaponTransform();
    const Quaternion look = Quaternion::lookRotation(aim - turning.position());
    const Quaternion current = turning.rotation();
    // Only the vertical-axis part of the look is taken, so a level weapon
    // turns without pitching.
    turning.setRotation(Quaternion(current.x, look.y, current.z, look.w).normalized());
    canShoot = true;
    if (!MissileOuter.empty())
      if (Transform* outer = MissileOuter[static_cast<size_t>(currentOuter)].get())
        outer->lookAt(aim);
  }
  if (SceneObject* spinning = TorqueObject.get()) {
    const float dt = engine().time().deltaTime();
    spinning->transform().rotate(torqueTemp * dt);
    torqueTemp = Vector3::lerp(torqueTemp, Vector3::zero(), dt);
  }
}

void WeaponLauncher::Shoot() {
  if (OnCrosshairAiming && !canShoot) return;
  if (InfinityAmmo)
    Ammo = 1;
  else if (Ammo < 1)
    return;
  const float time = now();
  // Shots come more than twice FireRate apart: the gate is counted from the
  // previous shot's time plus FireRate.
  if (!(time > nextFireTime + FireRate)) return;
  nextFireTime = time;
  torqueTemp = TorqueSpeedAxis;
  Ammo -= 1;
  if (Ammo < 1) resumeMoment(Moment::kFrame);  // to reload

  Vector3 shotPosition = transform().position();
  Quaternion shotRotation = transform().rotation();
  if (!MissileOuter.empty()) {
    if (Transform* outer = MissileOuter[static_cast<size_t>(currentOuter)].get()) {
      shotPosition = outer->position();
      shotRotation = outer->rotation();
    }
    currentOuter = (currentOuter + 1) % static_cast<int32_t>(MissileOuter.size());
  }
  Transform* nextOuter =
      MissileOuter.empty() ? nullptr : MissileOuter[static_cast<size_t>(currentOuter)].get();

  SceneObject* muzzle = Muzzle.get();
  if (muzzle && !unseenMuzzle_.leaveOut(*muzzle)) {
    SceneObject* flash =
        combat::spawn(*muzzle, shotPosition, shotRotation, combat::lifeOf(MuzzleLifeTime));
    // A child of the launcher, or of the next muzzle point when there are
    // any: straight there, keeping its world pose either way.
    flash->transform().setParent(nextOuter ? nextOuter : &transform());
  }

  if (SceneObject* missile = Missile.get()) {
    for (int32_t i = 0; i < NumBullet; ++i) fireProjectile(*missile, shotPosition);
  }

  SceneObject* shell = Shell.get();
  if (shell && unseenShell_.leaveOut(*shell)) {
    (void)randomRotation();  // the case's turn, drawn all the same
  } else if (shell) {
    Transform* point = &transform();
    if (!ShellOuter.empty() && static_cast<size_t>(currentOuter) < ShellOuter.size() &&
        ShellOuter[static_cast<size_t>(currentOuter)])
      point = ShellOuter[static_cast<size_t>(currentOuter)].get();
    SceneObject* ejected =
        combat::spawn(*shell, point->position(), randomRotation(), combat::lifeOf(ShellLifeTime));
    if (auto* body = ejected->getComponent<engine::Rigidbody>())
      body->addForce(point->forward() * static_cast<float>(ShellOutForce),
                     engine::ForceMode::Force);
  }

  if (!SoundGun.empty())
    if (engine::AudioSource* source = audioSource.get()) {
      const auto index = Orvik::Random::range(0, static_cast<int32_t>(SoundGun.size()));
      if (SoundGun[static_cast<size_t>(index)])
        source->playOneShot(SoundGun[static_cast<size_t>(index)]);
    }
  nextFireTime += FireRate;
}

void WeaponLauncher::fireProjectile(SceneObject& missile, Vector3 position) {
  const Vector3 spread =
      Vector3{Orvik::Random::range(-Spread, Spread), Orvik::Random::range(-Spread, Spread),
              Orvik::Random::range(-Spread, Spread)} /
      100.0f;
  Vector3 direction;
  if (OnScreenAiming || OnCrosshairAiming) {
    direction = aimPoint() - weaponTransform().position();
  } else {
    Transform* outer =
        MissileOuter.empty() ? nullptr : MissileOuter[static_cast<size_t>(currentOuter)].get();
    direction = (outer ? *outer : transform()).forward();
  }
  const Vector3 v = direction + spread;
  const Quaternion rotation = Quaternion::lookRotation(v);
  // Spawned at this pose, pooled or copied: writing it again would only tell
  // the physics the shot was moved after it was switched on.
  SceneObject* shot = combat::spawn(missile, position, rotation);

  if (auto* damage = shot->getComponent<DamageBase>()) {
    damage->Owner = Owner;
    assignTags(damage->TargetTag, TargetTag);
    assignTags(damage->IgnoreTag, IgnoreTag);
    damage->IgnoreSelf(&object());
  }
  if (auto* mover = shot->getComponent<WeaponBase>()) {
    mover->Owner = Owner;
    mover->Target = target;
    assignTags(mover->TargetTag, TargetTag);
    assignTags(mover->IgnoreTag, IgnoreTag);
  }
  if (RigidbodyProjectile)
    if (auto* body = shot->getComponent<engine::Rigidbody>()) {
      if (SceneObject* owner = Owner.get())
        if (auto* ownerBody = owner->getComponent<engine::Rigidbody>())
          body->setVelocity(ownerBody->velocity());
      // Not normalised: in the aiming modes the push grows with the distance.
      body->addForce(v * ForceShoot, engine::ForceMode::Force);
      if (auto* bullet = shot->getComponent<MoverBullet>()) bullet->steer();
    }
}

void WeaponLauncher::lockOnAndReload() {
  const float time = now();
  Vector3 here, forward;
  if (Seeker || target) {
    here = transform().position();
    forward = transform().forward();
  }
  if (Seeker) {
    combat::TagIndex& index = combat::tagIndex(engine());
    for (const std::string& tag : TargetTag) {
      bool any = false;
      index.forEach(engine(), tag, [&](SceneObject&) { any = true; });
      if (!any) continue;
      SceneObject* aimed = AimObject.get();
      if (aimed && aimed->compareTag(tag)) {
        if (Vector3::distance(aimed->transform().position(), here) < DistanceLock &&
            time > timetolockcount + TimeToLock)
          target = aimed;
        continue;
      }
      float best = static_cast<float>(std::numeric_limits<int32_t>::max());
      index.forEach(engine(), tag, [&](SceneObject& candidate) {
        const Vector3 offset = candidate.transform().position() - here;
        if (Vector3::dot(offset.normalized(), forward) < AimDirection) return;
        const float distance = offset.magnitude();
        if (distance < best && distance < DistanceLock && time > timetolockcount + TimeToLock) {
          target = &candidate;
          best = distance;
        }
      });
    }
  }

  if (SceneObject* locked = target.get()) {
    const Vector3 offset = locked->transform().position() - here;
    if (offset.magnitude() > DistanceLock ||
        Vector3::dot(forward, offset.normalized()) <= AimDirection)
      Unlock();
  }

  if (!Reloading && Ammo < 1) {
    Unlock();
    Reloading = true;
    reloadTimeTemp = time;
    if (SoundReloading)
      if (engine::AudioSource* source = audioSource.get()) source->playOneShot(SoundReloading);
  }
  if (Reloading) {
    ReloadingProcess = ReloadTime > 0 ? (ReloadTime + reloadTimeTemp - time) / ReloadTime : 0;
    if (time >= reloadTimeTemp + ReloadTime) {
      Reloading = false;
      if (SoundReloaded)
        if (engine::AudioSource* source = audioSource.get()) source->playOneShot(SoundReloaded);
      Ammo = AmmoMax;
    }
  }
}

void WeaponLauncher::drawHud() {
  engine::Camera* camera = CurrentCamera.get();
  // Without the HUD or a camera a marker draws nothing and moves nothing.
  if (Seeker && ShowHUD && camera) {
    const Transform& self = transform();
    const Vector3 here = self.position();
    const Vector3 forward = self.forward();
    const Transform& view = camera->transform();
    const HudView seen{camera, view.position(), view.forward(), here, aimPoint()};
    if (SceneObject* locked = target.get()) markTarget(seen, *locked, true);
    combat::TagIndex& index = combat::tagIndex(engine());
    for (const std::string& tag : TargetTag)
      index.forEach(engine(), tag, [&](SceneObject& candidate) {
        const Vector3 offset = candidate.transform().position() - here;
        // Within `DistanceLock` and inside the cone of `AimDirection`.
        if (Vector3::dot(offset.normalized(), forward) >= AimDirection &&
            offset.magnitude() < DistanceLock)
          markTarget(seen, candidate, false);
      });
  }
  if (ShowCrosshair && !OnCrosshairAiming && camera && CrosshairTexture.set()) {
    const Vector3 screen = camera->worldToScreenPoint(aimPoint());
    crosshairPos += (screen - crosshairPos) / 5.0f;
    HudMark mark;
    mark.kind = HudMark::Kind::Crosshair;
    mark.texture = CrosshairTexture;
    mark.rect =
        centredOn({crosshairPos.x, static_cast<float>(camera->pixelHeight()) - crosshairPos.y},
                  CrosshairTexture.size);
    hudMarks_.push_back(std::move(mark));
  }
}

void WeaponLauncher::markTarget(const HudView& seen, SceneObject& object, bool locked) {
  if (SceneObject* mark = crosshair.get()) {
    mark->transform().setPosition(seen.aim);
    mark->transform().setRotation(Quaternion::lookRotation(seen.viewForward));
  }
  const Vector3 at = object.transform().position();
  const Vector3 toObject = (at - seen.viewPosition).normalized();
  if (Vector3::dot(toObject, seen.viewForward) <= 0.5f) return;
  const Vector3 screen = seen.camera->worldToScreenPoint(at);
  const Vector2 centre{screen.x, static_cast<float>(seen.camera->pixelHeight()) - screen.y};
  HudMark mark;
  mark.kind = locked ? HudMark::Kind::Locked : HudMark::Kind::Candidate;
  mark.texture = locked ? TargetLockedTexture : TargetLockOnTexture;
  mark.rect = centredOn(centre, mark.texture.size);
  if (locked) {
    const float metres = std::floor(Vector3::distance(at, seen.launcher));
    mark.label = object.name() + " " + std::to_string(static_cast<long long>(metres)) + "m.";
    mark.labelRect = {{mark.rect.max().x, centre.y - 15}, {200, 30}};
  }
  hudMarks_.push_back(std::move(mark));
}
