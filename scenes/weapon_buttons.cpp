/*
 * Builds the fire and switch buttons, turns pointer presses on them into virtual button states,
 * and keeps the switch button's label in step with the player's current pack. A press travels from
 * the pointer handler through set() to VirtualInput, while the display goes the other way: each
 * frame the hud reads the ship's pack controller and rewrites the label only if something shown
 * has changed. The two directions share no state.
 */
#include "scenes/weapon_buttons.h"

#include <cctype>

#include "camera_hud/small_ui.h"
#include "combat/ship_controller.h"
#include "combat/weapon_pack_controller.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "gameflow/game_controller.h"
#include "platform/virtual_input.h"

namespace scenes {

using engine::SceneObject;

// ---------------------------------------------------------------- HoldButtonInput

void HoldButtonInput::set(bool held) {
  // Only real changes are sent, so a disable that follows a normal release does not release the
  // virtual button a second time.
  if (held == state_.held) return;
  state_.held = held;
  platform::VirtualInput::SetButton(buttonName, held);
}

void HoldButtonInput::onPointerDown(const engine::PointerEvent&) { set(true); }

void HoldButtonInput::onPointerUp(const engine::PointerEvent&) { set(false); }

void HoldButtonInput::onDisable() { set(false); }

// ---------------------------------------------------------------- WeaponPackHud

namespace {

// The cast to unsigned char matters: std::toupper is undefined for negative values, which a plain
// char can hold.
std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

// Walks from game to ship to pack controller and gives null as soon as a link is empty, for
// instance while there is no player ship.
WeaponPackController* WeaponPackHud::packs() {
  GameController* owner = game.get();
  ShipController* ship = owner ? owner->levelController.player.get() : nullptr;
  return ship ? packs_.of(ship->object()) : nullptr;
}

void WeaponPackHud::onFrame() {
  WeaponPackController* packs = this->packs();
  SceneObject* shown = controls.get();
  const bool armed = packs && !packs->weaponPacks.empty();
  // Compared first, so setActive runs on a change and not on each frame.
  if (shown && shown->activeSelf() != armed) shown->setActive(armed);
  engine::Text* text = packText.get();
  if (!armed || !text) return;
  // The pack is looked up once for its first launcher and its rounds.
  WeaponPack* current = packs->GetCurrentWeaponPack();
  WeaponLauncher* first = current ? current->CurrentWeapon() : nullptr;
  // With no launcher the label goes blank, and clearing built_ forces a rebuild once a launcher is
  // back.
  if (!first) {
    if (!text->text.empty()) text->text.clear();
    built_ = false;
    return;
  }
  // The pack's object, named for the player, holds its launchers.
  const engine::Transform* pack = first->transform().parent();
  static const std::string kNoName;
  const std::string& name = pack ? pack->object().name() : kNoName;
  int32_t rounds = 0, most = 0;
  bool reloading = false;
  for (const auto& launcher : current->WeaponLists)
    if (WeaponLauncher* l = launcher.get()) {
      rounds += l->Ammo;
      most += l->AmmoMax;
      reloading = reloading || l->Reloading;
    }
  // Reloading is shown only when the whole pack is empty. Two launchers with 0/2 and 1/2, the
  // first reloading, still read "1/4".
  const bool showReloading = reloading && rounds == 0;
  Shown& was = shown_;
  // The pack pointer is only compared, never followed. Comparing the label's own text also
  // restores it if other code has overwritten it.
  if (built_ && was.pack == pack && was.rounds == rounds && was.most == most &&
      was.reloading == showReloading && was.name == name && text->text == was.text)
    return;
  was.pack = pack;
  was.name = name;
  was.rounds = rounds;
  was.most = most;
  was.reloading = showReloading;
  was.text =
      upper(name) +
      (showReloading ? "  RELOADING" : "  " + std::to_string(rounds) + "/" + std::to_string(most));
  built_ = true;
  text->text = was.text;
}

// ---------------------------------------------------------------- the buttons

void buildWeaponButtons(UiKit& ui, SceneObject* panel, GameController* game) {
  SceneObject* controls = ui.fullPanel(panel, "WeaponButtons", {0, 0, 0, 0});
  // This panel covers its whole parent, so it must not catch pointer events meant for what lies
  // beneath.
  controls->getComponent<engine::Image>()->raycastTarget = false;

  // Place::at uses the anchor as pivot too, so Fire spans 40 to 190 vertically. The switch button
  // starts at 205, leaving a gap of 15, and both share the right edge at -180.
  engine::Button* fire = ui.button(controls, "Fire", "FIRE",
                                   Place::at({1, 0}, {-180, 40}, {150, 150}), palette::kBad, 34);
  fire->object().addComponent<HoldButtonInput>()->buttonName = GunHanddle::kFireButton;
  // A bright rim while the button is held.
  engine::Image* rim = ui.image(&fire->object(), "Held", "panel", Place::centre({0, 0}, {166, 166}),
                                {1, 0.85f, 0.3f, 0.45f});
  // The rim lies over the button, 8 units wider on each side, and would otherwise take its
  // presses.
  rim->raycastTarget = false;
  fire->object().addComponent<ButtonPress>()->setObj(&rim->object());

  engine::Button* next =
      ui.button(controls, "SwitchWeapon", "", Place::at({1, 0}, {-180, 205}, {260, 60}),
                palette::kButtonQuiet, 20);
  next->object().addComponent<HoldButtonInput>()->buttonName = GunHanddle::kSwitchButton;
  engine::Text* packText =
      ui.label(&next->object(), "Label", "", Place::centre({0, 0}, {250, 56}), 20, palette::kText);

  // The hud sits on the panel, not on the controls, because it switches the controls off itself.
  auto* hud = panel->addComponent<WeaponPackHud>();
  hud->game = game;
  hud->controls = controls;
  hud->packText = packText;
}

}  // namespace scenes
