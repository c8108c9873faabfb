#pragma once
// A button: runs its click listeners when tapped (pointer down and up on it).

#include "engine/core/component.h"
#include "engine/events/event.h"
#include "engine/math/color.h"

namespace engine {

class Button : public Component {
 public:
  bool interactable = true;
  Color normalColor = Color::white();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  Event<>& onClick() { return onClick_; }
  // Runs the listeners registered when it began, in order; no checks.
  void press() { onClick_.invoke(); }
  // A player's tap: presses when interactable, active and enabled; returns
  // whether it did.
  bool click();

  // Pointer held down over the button (set by UiEvents).
  bool pressed() const { return state_.pressed; }
  void setPressed(bool pressed) { state_.pressed = pressed; }
  // Tint the front end draws the button's image with.
  Color currentColor() const;

 protected:
  void onDisable() override { state_.pressed = false; }

 private:
  // Not copied with the button.
  struct State {
    bool pressed = false;
    State() = default;
    State(const State&) {}
    State& operator=(const State&) { return *this; }
  };
  Event<> onClick_;
  State state_;
};

}  // namespace engine
