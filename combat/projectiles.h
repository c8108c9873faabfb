#pragma once
// What launchers fire and what hits do: damage components (`Damage`,
// `RayShoot`, `ChainDamage` on the base `DamageBase`), movers (`MoverBullet`,
// `MoverMissile`) and impact effects (`Explosion`, `ExplosionObject`).
//
// Every hit reaches its victim as the engine message "ApplyDamage" with an
// int amount. A projectile whose pool component is waiting in the pool
// ignores contacts and frames.

#include <cstdint>
#include <string>
#include <vector>

#include "combat/object_pool.h"
#include "combat/weapon_launcher.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/math/vector.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer_model.h"

class DamageBase : public engine::Component {
 public:
  // Impact effect.
  engine::Ref<engine::SceneObject> Effect;
  // The object that fired (set by the launcher).
  engine::Ref<engine::SceneObject> Owner;
  // Amount sent with "ApplyDamage". Inside `Damage` the class name hides it:
  // write `DamageBase::Damage` there.
  int32_t Damage = 20;
  engine::Ref<ObjectPool> objectPool;
  // Tags used by target searches.
  std::vector<std::string> TargetTag{"Enemy"};
  // Tags that are never damaged.
  std::vector<std::string> IgnoreTag;

  // False when `gob`'s tag is one of `IgnoreTag`.
  bool DoDamageCheck(const engine::SceneObject& gob) const;
  // No contacts between this projectile and `owner`'s hierarchy, when both
  // this object and `owner` carry a collider.
  void IgnoreSelf(engine::SceneObject* owner);

 protected:
  // Impact effects that only show are left out while no picture is shown.
  combat::UnseenSpawns unseenEffects_;
};

class Damage : public DamageBase {
 public:
  // Damage everything in a sphere instead of the object hit.
  bool Explosive = false;
  float ExplosionRadius = 20;
  // Kept for templates; this component pushes nothing.
  float ExplosionForce = 1000;
  // A contact sets the projectile off.
  bool HitedActive = true;
  // Seconds after which the projectile sets itself off. Settings of the
  // template: a projectile set off by contacts alone leaves the frame moment
  // for good at its first frame.
  float TimeActive = 0;

  // The set-off step: effect, explosion damage, then the projectile disappears.
  void Active();

 protected:
  void onCreate() override;
  void onEnable() override;
  void onFirstFrame() override;
  void onFrame() override;
  void onCollisionBegin(const engine::Collision& collision) override;
  void onTriggerBegin(engine::Collider& other) override;

 private:
  bool waiting() const;
  void contact(engine::SceneObject& other);

  float timetemp = 0;
  engine::Ref<ObjectPool> objPool;
};

class MoverBullet : public WeaponBase {
 public:
  // Seconds before the projectile disappears; 0 or less: no limit of its own.
  // A setting: the bullet waits out of the frame walk for the frame its life
  // ends in.
  int32_t Lifetime = 0;
  float Speed = 80;
  float SpeedMax = 80;
  // Acceleration per second.
  float SpeedMult = 1;

  // At full speed and flying straight (its body neither turning, pushed nor
  // falling), a bullet whose velocity is the one it would write leaves the
  // physics step: every later write would leave it as it is. Whatever pushes
  // or turns a flying bullet's body, or changes its speed, calls this, so
  // that the bullet takes its steps again (an explosion does).
  void steer();

 protected:
  void onCreate() override;
  void onEnable() override;
  void onFirstFrame() override;
  void onFrame() override;
  void onPhysicsStep() override;

 private:
  bool waiting() const;
  double lifeEnd() const;
  void awaitLifeEnd();
  // The velocity asked for is the body's and would stay so unwritten.
  bool flyingStraight(const engine::Rigidbody& body, engine::Vector3 velocity) const;
  float speedTemp = 0;
  double lifeStart_ = 0;
  engine::Ref<engine::Rigidbody> body_;
  engine::Vector3 written_;  // the velocity of the last write
  bool hasWritten_ = false;  // since the last steer or enable
  bool leftStep_ = false;
};

class MoverMissile : public WeaponBase {
 public:
  // Turn rate toward the target.
  float Damping = 3;
  // Units per second.
  float Speed = 80;
  float SpeedMax = 80;
  float SpeedMult = 1;
  // Random velocity added per physics step, per axis.
  engine::Vector3 Noise{20, 20, 20};
  // Least cosine between the forward and the target.
  float TargetLockDirection = 0.5f;
  int32_t DistanceLock = 70;
  // Frames between two target searches.
  int32_t DurationLock = 40;
  bool Seeker = false;
  float LifeTime = 5;

  bool isLocked() const { return locked; }

 protected:
  void onCreate() override;
  void onEnable() override;
  void onFirstFrame() override;
  void onFrame() override;
  void onPhysicsStep() override;

 private:
  bool waiting() const;
  void search();

  bool locked = false;
  int32_t timetorock = 0;
  float timeCount = 0;
  float speedTemp = 0;
  engine::Ref<engine::Rigidbody> body_;
};

// Hit-scan: a ray along the forward up to `Range`, at once.
class RayShoot : public DamageBase {
 public:
  int32_t Range = 10000;
  // Where the ray ended.
  engine::Vector3 AimPoint;
  // Spawned at the end point.
  engine::Ref<engine::SceneObject> Explosion;
  // Seconds the shot stays (destroyed after, or returned by its pool).
  float LifeTime = 1;
  // Drawn from the muzzle to the end point.
  engine::Ref<engine::LineRenderer> Trail;

 protected:
  void onCreate() override;
  void onEnable() override;
  void onFirstFrame() override;
  void onFrame() override;

 private:
  void fire();
  engine::Ref<ObjectPool> objPool;
  bool actived = false;
  bool refire_ = false;  // reused: fires once the launcher has filled it in
};

// Spawns further links at the nearest targets in front.
class ChainDamage : public DamageBase {
 public:
  engine::Ref<engine::SceneObject> ChainObject;
  int32_t NumberChain = 5;
  int32_t Distance = 100;
  // Least cosine between the forward and a target.
  float Direction = 0.5f;

 protected:
  void onEnable() override;
  void onFirstFrame() override;
  void onFrame() override;

 private:
  void fire();
  bool actived = false;
  bool refire_ = false;
};

// A push on every body nearby, when enabled.
class Explosion : public engine::Component {
 public:
  int32_t Force = 1000;
  int32_t Radius = 10;
  std::vector<engine::AudioClipPtr> Sounds;

 protected:
  void onEnable() override;
};

// Flying debris, when enabled.
class ExplosionObject : public engine::Component {
 public:
  engine::Vector3 Force{200, 400, 200};
  engine::Ref<engine::SceneObject> Prefab;
  int32_t Num = 5;
  int32_t Scale = 20;
  std::vector<engine::AudioClipPtr> Sounds;
  float LifeTimeObject = 2;
  bool RandomScale = false;

 protected:
  void onEnable() override;

 private:
  combat::UnseenSpawns unseenPieces_;  // debris that only shows, with no picture
};

namespace combat {

// Whether `tag` is one of `tags`.
bool hasTag(const std::vector<std::string>& tags, std::string_view tag);

}  // namespace combat
