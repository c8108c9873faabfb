#pragma once
// A vessel's manually fired weapons as weapon packs: ordered lists of
// launchers that fire together, one pack current at a time. The fire-button
// handler `GunHanddle` fires the current pack while "Fire1" is held.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "combat/weapon_launcher.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"

// Launchers that fire together. Empty entries of the list are skipped.
struct WeaponPack {
  std::vector<engine::Ref<WeaponLauncher>> WeaponLists;

  void SetTargetTags(const std::vector<std::string>& tags);
  void SetIgnoreTags(const std::vector<std::string>& tags);
  // Only an active launcher aims, locks on and reloads; every one fires.
  void Enable();
  void Disable();
  // Each launcher fires as its own fire gate and ammunition allow.
  void Launch();
  // The pack's first launcher.
  WeaponLauncher* CurrentWeapon() const;
};

class WeaponPackController : public engine::Component {
 public:
  std::vector<std::string> TargetTag{"Enemy"};
  std::vector<std::string> IgnoreTag;
  // In switching order; an entry may be empty.
  std::vector<std::optional<WeaponPack>> weaponPacks;
  // Index of the current pack; out of range means none.
  int32_t CurrentWeapon = 0;
  // Handed to the first launcher of every pack.
  bool ShowCrosshair = false;

  void LaunchWeapon();
  // Stores `index` even when out of range, then fires as LaunchWeapon().
  void LaunchWeapon(int index);
  // Steps to the next pack, wrapping, and activates only that one.
  void SwitchWeapon();
  // Shows or hides every renderer of `weapon` and its active descendants; a
  // hidden weapon still fires.
  void HideWeapon(engine::SceneObject& weapon, bool show);
  WeaponLauncher* GetCurrentWeapon() const;
  WeaponPack* GetCurrentWeaponPack();

 protected:
  void onFirstFrame() override;
  // Re-asserts that exactly the current pack is active.
  void onFrame() override;

 private:
  // The current pack when the index is in range and the entry present.
  const WeaponPack* current() const;
  WeaponPack* current();
};

// A single weapon made of alternative launchers, one active at a time.
class WeaponController : public engine::Component {
 public:
  std::vector<engine::Ref<WeaponLauncher>> WeaponLists;
  int32_t CurrentWeapon = 0;

  // Fires the current launcher.
  void LaunchWeapon();
  // Steps to the next launcher, wrapping; only that one stays active.
  void SwitchWeapon();
  WeaponLauncher* GetCurrentWeapon() const;

 protected:
  void onFirstFrame() override;

 private:
  void activateCurrent();
};

// The fire buttons: "Fire1" fires while held, a press of "Fire2" switches the
// single weapon's launcher, or the weapon pack when there is no single weapon.
class GunHanddle : public engine::Component {
 public:
  // Fired instead of the packs when set.
  engine::Ref<WeaponController> weapon;
  engine::Ref<WeaponPackController> weaponPackController;
  bool isShooting = false;

  static constexpr const char* kFireButton = "Fire1";
  static constexpr const char* kSwitchButton = "Fire2";

 protected:
  void onFrame() override;

 private:
  void tellCurrentLauncher(const char* message);
};
