#pragma once
// The component that actually fires (`WeaponLauncher`), the base it shares
// with the projectile movers (`WeaponBase`), and the on-screen crosshair of
// the crosshair-aiming mode (`Aim_Manager`).

#include <cstdint>
#include <string>
#include <vector>

#include "combat/object_pool.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/camera/camera.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_rect.h"

class WeaponBase : public engine::Component {
 public:
  // The object that fired; for a launcher the root of its hierarchy unless set.
  engine::Ref<engine::SceneObject> Owner;
  // For projectiles: the target to home on.
  engine::Ref<engine::SceneObject> Target;
  // For projectiles: their pool handle.
  engine::Ref<ObjectPool> objectPool;
  // Tags the projectiles may damage.
  std::vector<std::string> TargetTag{"Enemy"};
  // Tags the projectiles pass through.
  std::vector<std::string> IgnoreTag;
  // The projectile is pushed by a force instead of moving by itself.
  bool RigidbodyProjectile = false;
  // Spin per second (degrees about its own axes) given to `TorqueObject` per shot.
  engine::Vector3 TorqueSpeedAxis;
  engine::Ref<engine::SceneObject> TorqueObject;

  // False when `gob`'s tag is one of `IgnoreTag`.
  bool DoDamageCheck(const engine::SceneObject& gob) const;
  virtual void OnSpawn() {}
};

// A picture of the HUD, known by name to the front end, drawn at its own size.
struct HudTexture {
  std::string sprite;
  engine::Vector2 size{32, 32};
  bool set() const { return !sprite.empty(); }
};

// One picture the launcher asks the front end to draw this frame. Screen
// pixels with y measured from the top, as drawing passes count them.
struct HudMark {
  enum class Kind { Candidate, Locked, Crosshair };
  Kind kind = Kind::Candidate;
  HudTexture texture;
  engine::Rect rect;
  // Beside a locked target: its name, a blank, whole metres and "m.".
  std::string label;
  engine::Rect labelRect;
};

class Aim_Manager : public engine::Component {
 public:
  // The crosshair element.
  engine::Ref<engine::UiRect> horizontalAim;
  // The canvas that holds it.
  engine::Ref<engine::Canvas> aimCanvas;
  // Crosshair position in screen pixels (origin bottom left), every frame.
  engine::Vector2 aimPosition;

  // Red while the aiming ray rests on an enemy, white otherwise.
  void TargetDetect(bool detected);

 protected:
  void onFirstFrame() override;
  void onFrame() override;

 private:
  engine::Ref<engine::Image> aimImage;
};

class WeaponLauncher : public WeaponBase {
 public:
  bool OnActive = false;
  bool OnScreenAiming = false;
  bool OnCrosshairAiming = false;
  engine::Ref<Aim_Manager> _aimManager;
  bool rotateTowardsAim = false;
  engine::Ref<engine::Transform> rotatingWeaponObject;
  bool canShoot = false;
  std::vector<engine::Ref<engine::Transform>> MissileOuter;
  engine::Ref<engine::SceneObject> Missile;
  float FireRate = 0.1f;
  float Spread = 1;
  float ForceShoot = 8000;
  int32_t NumBullet = 1;
  int32_t Ammo = 10;
  int32_t AmmoMax = 10;
  bool InfinityAmmo = false;
  float ReloadTime = 1;
  bool ShowHUD = true;
  int32_t MaxAimRange = 10000;
  bool ShowCrosshair = false;
  HudTexture CrosshairTexture;
  HudTexture TargetLockOnTexture;
  HudTexture TargetLockedTexture;
  float DistanceLock = 200;
  float TimeToLock = 2;
  float AimDirection = 0.8f;
  bool Seeker = false;
  engine::Ref<engine::SceneObject> Shell;
  float ShellLifeTime = 4;
  std::vector<engine::Ref<engine::Transform>> ShellOuter;
  int32_t ShellOutForce = 300;
  engine::Ref<engine::SceneObject> Muzzle;
  float MuzzleLifeTime = 2;
  std::vector<engine::AudioClipPtr> SoundGun;
  engine::AudioClipPtr SoundReloading;
  engine::AudioClipPtr SoundReloaded;

 private:
  float timetolockcount = 0;
  float nextFireTime = 0;
  engine::Ref<engine::SceneObject> target;
  engine::Vector3 torqueTemp;
  float reloadTimeTemp = 0;
  engine::Ref<engine::AudioSource> audioSource;

 public:
  bool Reloading = false;
  // Left of the reload, 1 to 0. A turret's launcher, which waits out its
  // reload out of the frame walk, brings it up to date only in the frames
  // around the reload's end.
  float ReloadingProcess = 0;
  engine::Ref<engine::SceneObject> CrosshairObject;

 private:
  engine::Ref<engine::SceneObject> crosshair;

 public:
  // Aiming straight ahead, the aim point follows the launcher and is worked
  // out when read: read it through `aimPoint()`.
  engine::Vector3 AimPoint;
  engine::Ref<engine::SceneObject> AimObject;
  engine::Ref<engine::Camera> CurrentCamera;

 private:
  engine::Vector3 crosshairPos;
  int32_t currentOuter = 0;
  // Set by an active aiming step straight ahead: `AimPoint` is the launcher's
  // position + forward × range, whenever read.
  bool aimAhead_ = false;

 public:
  // The fire call; calling it every frame is fine, the fire gate decides.
  void Shoot();
  // Until game time (as a float) passes `*opens`, a `Shoot` call finds the
  // gate shut and does nothing at all: true when that holds (not with
  // `InfinityAmmo`, whose every call refills the round). Without a shot in
  // between the time stays as it is, as long as `FireRate` does.
  bool shutGate(float* opens) const {
    *opens = nextFireTime + FireRate;
    return !InfinityAmmo;
  }
  // Made a turret's launcher (by its `AutomaticShooter`): its settings are the
  // template's for good, so while it is loaded and neither seeks, turns nor
  // spins it leaves the frame moment, until a shot empties it (and again
  // while it reloads, until the reload is nearly due), and aiming
  // straight ahead it leaves the physics step after its first.
  void mountOnTurret() { turretMounted_ = true; }
  // Drops the locked target and restarts the lock-on delay.
  void Unlock();

  // `AimPoint`, brought up to date first when it follows the launcher.
  engine::Vector3 aimPoint();
  engine::SceneObject* lockedTarget() const { return target.get(); }
  int32_t nextOuter() const { return currentOuter; }
  engine::SceneObject* crosshairObject() const { return crosshair.get(); }
  // What the HUD pass asked to draw, refreshed after every frame's updates.
  const std::vector<HudMark>& hudMarks();

 protected:
  void onFirstFrame() override;
  void onFrame() override;
  void onPhysicsStep() override;
  void onLateFrame() override;

 private:
  float now() const;
  engine::Transform& weaponTransform();
  // The screen and crosshair aiming modes.
  void aimingStep();
  void turnTowardsAim();
  void lockOnAndReload();
  // A turret's launcher out of the frame walk until its reload is nearly due.
  void awaitReload();
  // What one HUD pass sees, read once for all its markers.
  struct HudView {
    engine::Camera* camera;
    engine::Vector3 viewPosition, viewForward;
    engine::Vector3 launcher, aim;
  };
  void drawHud();
  void markTarget(const HudView& seen, engine::SceneObject& object, bool locked);
  void fireProjectile(engine::SceneObject& missile, engine::Vector3 position);

  // Muzzle flashes and spent cases only show: with no picture they are left out.
  combat::UnseenSpawns unseenMuzzle_, unseenShell_;
  std::vector<HudMark> hudMarks_;
  // A gun neither seeker nor crosshair at its first HUD pass never draws, so
  // it leaves the late moment; made one later, its markers are worked out
  // when read, once a frame.
  [[gnu::noinline, gnu::cold]] void leaveHudPass();
  bool hudPassLeft_ = false;
  int64_t hudFrame_ = -1;
  bool turretMounted_ = false;
};
