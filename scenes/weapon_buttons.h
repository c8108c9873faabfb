#pragma once
// The weapon-pack controls of the gameplay screen: a FIRE button that holds
// the virtual button "Fire1" down while pressed, a switch button that presses
// "Fire2", and the name and rounds of the current pack on the switch button.

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/ui/pointer.h"
#include "engine/ui/text.h"
#include "scenes/ui_kit.h"

class GameController;
class WeaponPackController;

namespace scenes {

// Holds a named virtual button down while the pointer holds the element.
class HoldButtonInput : public engine::Component, public engine::PointerHandler {
 public:
  std::string buttonName = "Fire1";

  bool held() const { return state_.held; }

  void onPointerDown(const engine::PointerEvent& event) override;
  void onPointerUp(const engine::PointerEvent& event) override;

 protected:
  // A button hidden while held must not stay held.
  void onDisable() override;

 private:
  void set(bool held);
  struct State {
    bool held = false;
    State() = default;
    State(const State&) {}
    State& operator=(const State&) { return *this; }
  };
  State state_;
};

// Shows the controls only for a ship with weapon packs, and the current
// pack's name with its rounds ("TORPEDOES 2/4", "ROCKETS RELOADING").
class WeaponPackHud : public engine::Component {
 public:
  engine::Ref<GameController> game;
  engine::Ref<engine::SceneObject> controls;
  engine::Ref<engine::Text> packText;

 protected:
  void onFrame() override;

 private:
  WeaponPackController* packs();

  // The player's pack controller, looked up again only when the ship changes
  // or the controller goes.
  engine::CachedComponent<WeaponPackController> packs_;
  // What the label was last built from, so the text is rebuilt only when a
  // number, the pack or its name changes.
  struct Shown {
    const engine::Transform* pack = nullptr;
    std::string name;
    int32_t rounds = -1, most = -1;
    bool reloading = false;
    std::string text;
  };
  Shown shown_;
  bool built_ = false;
};

// Under `panel` as "WeaponButtons": "Fire" and "SwitchWeapon".
void buildWeaponButtons(UiKit& ui, engine::SceneObject* panel, GameController* game);

}  // namespace scenes
