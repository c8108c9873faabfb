#pragma once
// The on-screen controls of a phone, and the named axes and buttons they
// feed: "Horizontal", "Horizontal1", "Vertical1", "Fire1", "Fire2". Values
// live in the engine's input (engine::input() of Engine::current()), so
// keyboards, on-screen controls and tests all feed the same place.

#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/events/event.h"
#include "engine/math/vector.h"
#include "engine/ui/pointer.h"

namespace platform {

class VirtualInput {
 public:
  static float GetAxis(std::string_view name);
  static bool GetButton(std::string_view name);
  // Went down this frame.
  static bool GetButtonDown(std::string_view name);
  // Clamped to [-1, 1].
  static void SetAxis(std::string_view name, float value);
  static void SetButton(std::string_view name, bool held);
};

// A joystick on a UI element (for example a transparent image over the left
// part of the screen): the pointer's offset from where it went down, over
// `radius` pixels, sets two named axes; releasing it sets both to 0.
class VirtualJoystick : public engine::Component, public engine::PointerHandler {
 public:
  // An empty name is not written.
  std::string horizontalAxis = "Horizontal";
  std::string verticalAxis = "Vertical1";
  float radius = 100;
  // Offsets shorter than this fraction of `radius` read as 0.
  float deadZone = 0.1f;

  // The stick's position, each axis in [-1, 1], the length at most 1.
  engine::Vector2 value() const { return state_.value; }
  bool held() const { return state_.held; }
  // Where the pointer holding the stick went down.
  engine::Vector2 origin() const { return state_.origin; }

  void press(engine::Vector2 screenPoint);
  void drag(engine::Vector2 screenPoint);
  void release();

  void onPointerDown(const engine::PointerEvent& event) override { press(event.position); }
  void onPointerDrag(const engine::PointerEvent& event) override { drag(event.position); }
  void onPointerUp(const engine::PointerEvent&) override { release(); }

 protected:
  void onDisable() override { release(); }

 private:
  void write(engine::Vector2 value);
  struct State {
    bool held = false;
    engine::Vector2 origin{};
    engine::Vector2 value{};
    State() = default;
    State(const State&) {}
    State& operator=(const State&) { return *this; }
  };
  State state_;
};

// A throttle lever: a vertical slider over the UI rectangle of its object
// (bottom = `minValue`, top = `maxValue`) and step buttons (`increase`,
// `decrease`). Listeners hear every change; `axis`, when named, follows it.
class VirtualThrottle : public engine::Component, public engine::PointerHandler {
 public:
  float minValue = -1;
  float maxValue = 1;
  float step = 0.25f;
  // Back to 0 (clamped into range) when the pointer lets go of the slider.
  bool returnOnRelease = false;
  std::string axis;

  float value() const { return value_; }
  // Clamped to [minValue, maxValue].
  void setValue(float value);
  void increase() { setValue(value_ + step); }
  void decrease() { setValue(value_ - step); }
  engine::Event<float>& onValueChanged() { return changed_; }

  // The slider's value at a screen point, through the object's UI rectangle.
  float valueAt(engine::Vector2 screenPoint, engine::Vector2 screenSize) const;

  void onPointerDown(const engine::PointerEvent& event) override;
  void onPointerDrag(const engine::PointerEvent& event) override;
  void onPointerUp(const engine::PointerEvent& event) override;

 private:
  float value_ = 0;
  engine::Event<float> changed_;
};

}  // namespace platform
