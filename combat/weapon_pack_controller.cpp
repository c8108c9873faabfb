/*
 * Turns the fire and switch buttons into calls on weapon launchers. GunHanddle reads the buttons
 * each frame and passes them to a WeaponController when one is set, otherwise to a
 * WeaponPackController. Both choose by their CurrentWeapon index: the first shoots a single
 * launcher, the second every launcher of a pack. The pack controller rewrites the OnActive flags
 * each frame, while the single-weapon controller writes them only on its first frame and on a
 * switch.
 */
#include "combat/weapon_pack_controller.h"

#include <utility>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/renderer_model.h"
#include "platform/virtual_input.h"

// ---------------------------------------------------------------- WeaponPack

void WeaponPack::SetTargetTags(const std::vector<std::string>& tags) {
  for (auto& launcher : WeaponLists)
    if (launcher) launcher->TargetTag = tags;
}

void WeaponPack::SetIgnoreTags(const std::vector<std::string>& tags) {
  for (auto& launcher : WeaponLists)
    if (launcher) launcher->IgnoreTag = tags;
}

void WeaponPack::Enable() {
  for (auto& launcher : WeaponLists)
    if (launcher) launcher->OnActive = true;
}

void WeaponPack::Disable() {
  for (auto& launcher : WeaponLists)
    if (launcher) launcher->OnActive = false;
}

void WeaponPack::Launch() {
  for (auto& launcher : WeaponLists)
    if (launcher) launcher->Shoot();
}

WeaponLauncher* WeaponPack::CurrentWeapon() const {
  // Looks at the front entry only: an empty reference there gives null even when later launchers
  // exist.
  return WeaponLists.empty() ? nullptr : WeaponLists.front().get();
}

// ---------------------------------------------------------------- WeaponPackController

const WeaponPack* WeaponPackController::current() const {
  // Both ends are checked because LaunchWeapon(int) stores whatever index it gets: with three
  // packs, -1 and 3 both give null.
  if (CurrentWeapon < 0 || CurrentWeapon >= static_cast<int32_t>(weaponPacks.size()))
    return nullptr;
  const auto& entry = weaponPacks[CurrentWeapon];
  // Points into the vector's own element, so it must not be kept across a change to weaponPacks.
  return entry ? &*entry : nullptr;
}

WeaponPack* WeaponPackController::current() {
  // as_const selects the const overload; without it this function would call itself forever. The
  // cast is sound because this object is not const here.
  return const_cast<WeaponPack*>(std::as_const(*this).current());
}

void WeaponPackController::onFirstFrame() {
  for (auto& pack : weaponPacks) {
    if (!pack) continue;
    // Done once: later edits to the controller's tag lists are not passed on by this class.
    pack->SetTargetTags(TargetTag);
    pack->SetIgnoreTags(IgnoreTag);
    if (WeaponLauncher* first = pack->CurrentWeapon())
      first->ShowCrosshair = ShowCrosshair;
    else
      engine::log::warning("A weapon pack without a first launcher takes no crosshair setting",
                           &object());
  }
}

void WeaponPackController::onFrame() {
  // Switching everything off first and the current pack on last lets a launcher listed in two
  // packs end up active. With no current pack all stay inactive.
  for (auto& pack : weaponPacks)
    if (pack) pack->Disable();
  if (WeaponPack* pack = current()) pack->Enable();
}

void WeaponPackController::LaunchWeapon() {
  if (WeaponPack* pack = current()) pack->Launch();
}

void WeaponPackController::LaunchWeapon(int index) {
  CurrentWeapon = index;
  LaunchWeapon();
}

void WeaponPackController::SwitchWeapon() {
  // With three packs 0 goes to 1, while 2, -1 and 7 go to 0. An empty entry still counts as a
  // step, and landing on it leaves no pack enabled.
  const auto count = static_cast<int32_t>(weaponPacks.size());
  // Out of range (or negative) wraps to the first pack as well.
  CurrentWeapon = CurrentWeapon + 1 >= count || CurrentWeapon < 0 ? 0 : CurrentWeapon + 1;
  for (int32_t i = 0; i < count; ++i) {
    auto& pack = weaponPacks[i];
    if (!pack) continue;
    if (i == CurrentWeapon)
      pack->Enable();
    else
      pack->Disable();
  }
}

void WeaponPackController::HideWeapon(engine::SceneObject& weapon, bool show) {
  for (engine::Renderer* renderer : weapon.getComponentsInChildren<engine::Renderer>())
    renderer->setEnabled(show);
}

WeaponLauncher* WeaponPackController::GetCurrentWeapon() const {
  const WeaponPack* pack = current();
  return pack ? pack->CurrentWeapon() : nullptr;
}

WeaponPack* WeaponPackController::GetCurrentWeaponPack() { return current(); }

// ---------------------------------------------------------------- WeaponController

void WeaponController::onFirstFrame() { activateCurrent(); }

void WeaponController::activateCurrent() {
  for (int32_t i = 0; i < static_cast<int32_t>(WeaponLists.size()); ++i)
    if (WeaponLauncher* launcher = WeaponLists[i].get()) launcher->OnActive = i == CurrentWeapon;
}

void WeaponController::LaunchWeapon() {
  if (WeaponLauncher* launcher = GetCurrentWeapon()) launcher->Shoot();
}

void WeaponController::SwitchWeapon() {
  const auto count = static_cast<int32_t>(WeaponLists.size());
  // An empty list leaves the index as it was.
  if (count == 0) return;
  CurrentWeapon = CurrentWeapon + 1 >= count || CurrentWeapon < 0 ? 0 : CurrentWeapon + 1;
  activateCurrent();
}

WeaponLauncher* WeaponController::GetCurrentWeapon() const {
  if (CurrentWeapon < 0 || CurrentWeapon >= static_cast<int32_t>(WeaponLists.size()))
    return nullptr;
  return WeaponLists[CurrentWeapon].get();
}

// ---------------------------------------------------------------- GunHanddle

void GunHanddle::onFrame() {
  // Nothing fires while the game stands still (orders, pause, end screens).
  if (engine().time().timeScale() == 0) return;
  if (platform::VirtualInput::GetButton(kFireButton)) {
    if (weapon)
      weapon->LaunchWeapon();
    else if (weaponPackController)
      weaponPackController->LaunchWeapon();
    // isShooting turns the held button into single events: the message goes out on the first
    // firing frame only, after the launch call.
    if (!isShooting) {
      isShooting = true;
      tellCurrentLauncher("StartedFire");
    }
  } else if (isShooting) {
    // A release during a standstill is noticed here on the first moving frame, since isShooting
    // keeps its value meanwhile.
    isShooting = false;
    tellCurrentLauncher("StoppedFire");
  }
  // Once per press: stepping every frame the button is held would leave the
  // choice to chance.
  if (!platform::VirtualInput::GetButtonDown(kSwitchButton)) return;
  if (weapon)
    weapon->SwitchWeapon();
  else if (weaponPackController)
    weaponPackController->SwitchWeapon();
}

void GunHanddle::tellCurrentLauncher(const char* message) {
  // Packs get neither message, although isShooting is tracked for them too.
  if (!weapon) return;
  if (WeaponLauncher* launcher = weapon->GetCurrentWeapon())
    launcher->object().sendMessage(message);
}
