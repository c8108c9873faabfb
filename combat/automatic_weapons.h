#pragma once
// A vessel's turrets: `AutomaticWeapons` finds a living target once per second
// of real time and confirms it every frame; each `AutomaticShooter` turret
// turns toward that target and pulls its launcher's trigger.

#include <cstdint>
#include <string>
#include <vector>

#include "combat/weapon_launcher.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

class AutomaticShooter;
class DamageManager;

class AutomaticWeapons : public engine::Component {
 private:
  // Centre of the scan, cached on the first frame.
  engine::Ref<engine::Transform> ship;

 public:
  // Draws the scan sphere as debug lines.
  bool ShowGizmos = false;
  // Tags that can become targets; also the launchers' target tags.
  std::vector<std::string> tagsToFind{"Enemy"};
  // The launchers' ignore tags.
  std::vector<std::string> tagsToIgnore;
  // Layers the scan considers (bit n = layer n).
  uint32_t layerOfTargets = 1;
  // Radius of the scan sphere.
  float range = 10;
  // When false the controller holds no target. Set it true through `wake`:
  // with nothing to confirm and no picture shown, a controller leaves the
  // frame walk until a scan finds something or it is woken.
  bool AutoTarget = true;
  // The current target; the turrets read it. Written by the controller alone:
  // a turret left idle is called back when it gains one.
  engine::Ref<engine::Transform> target;
  // `target` was confirmed alive in the last frame.
  bool hasTarget = false;
  // The turrets this controller drives.
  std::vector<engine::Ref<AutomaticShooter>> Weapons;

 private:
  int32_t targetIndex = -1;
  std::vector<engine::Ref<engine::Transform>> visibles;
  std::vector<engine::Collider*> scanned;  // the scan's scratch
  // The receiver last found by IsCharacterAlive: the target is asked about
  // every frame.
  mutable engine::CachedComponent<DamageManager> alive_;

 public:
  // `other`'s own object carries a damage receiver with hit points above 0.
  virtual bool IsCharacterAlive(const engine::Transform* other) const;
  // Drops the first entry that is gone, inactive or without a receiver, or
  // else sorts the list nearest first.
  void SortTargets();
  // Switches every turret off (the engine message "StopWeapons").
  void StopWeapons();
  // The endless scan, one pass per second of real time.
  engine::Routine CheckVisibleTargets();

  const std::vector<engine::Ref<engine::Transform>>& visibleTargets() const { return visibles; }
  // 5 units above the object along its own up axis.
  engine::Vector3 scanCentre() const;

  // Takes targets again from the next frame (or this one, if its turn has
  // not come yet).
  void wake() {
    AutoTarget = true;
    resumeMoment(Moment::kFrame);
  }

  bool receiveMessage(std::string_view message, const engine::MessageArg& arg) override;

 protected:
  void onCreate() override;
  void onEnable() override;
  void onFirstFrame() override;
  void onFrame() override;

 private:
  void scanOnce();
  void wakeTurrets();
  // The scan sphere, from the frame moment: debug lines drawn anywhere in a
  // frame last to its end, and a late moment of its own cost every scanner a
  // call each frame for a setting the game never turns on.
  [[gnu::noinline, gnu::cold]] void drawGizmos() const;
};

class AutomaticShooter : public engine::Component {
 public:
  // Set by the controller when it is created.
  engine::Ref<AutomaticWeapons> autoWeaponManager;
  // Turn `watcher` toward the target (yaw only).
  bool isRotate = false;
  // The part that turns; own transform when unset on the first frame.
  engine::Ref<engine::Transform> watcher;
  // Aimed at a spot 10 units above the target.
  engine::Ref<engine::Transform> shootingPoint;
  // The launcher on the own object, looked up on the first frame.
  engine::Ref<WeaponLauncher> weaponLauncher;

 private:
  // Starts true, so the first frame without a target says "StoppedFire".
  bool isShooting = true;
  // The launcher's gate is shut until game time passes `gateOpens_`: till
  // then a shot asked for does nothing, so it is not asked for. Kept for the
  // launcher of serial `gateOf_`, 0 for none.
  uint64_t gateOf_ = 0;
  float gateOpens_ = 0;

 public:
  // Sends "StartedFire" (true) or "StoppedFire" (false) to the own object.
  void AnimateWeapon(bool animate);
  bool shooting() const { return isShooting; }
  // Idle without a target, the turret leaves the frame walk; its controller
  // calls this when it takes a target.
  void wake() { resumeMoment(Moment::kFrame); }

 protected:
  void onEnable() override;
  void onFirstFrame() override;
  void onFrame() override;

 private:
  // The gun group, aimed only while a picture is shown, and the turn back to
  // rest: out of the turret's every-frame path, which keeps fewer registers.
  [[gnu::noinline]] void aimGunGroup(engine::Transform& point, engine::Vector3 spot,
                                     engine::Transform* turning, engine::Vector3 pivot,
                                     engine::Quaternion turned);
  [[gnu::noinline, gnu::cold]] void stopShooting();
  // Asks the launcher for a shot, unless its gate is known to be shut.
  [[gnu::always_inline]] inline void fire();
};
