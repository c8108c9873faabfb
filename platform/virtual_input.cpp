/*
 * Connects on-screen controls to the engine's named axes and buttons. VirtualInput forwards to the
 * current engine's input, while the two components write to the input of their own engine. The
 * joystick turns a drag into two axes through write(); the throttle turns a pointer height into a
 * value with valueAt() and passes it to setValue(), which updates the axis and the listeners.
 */
#include "platform/virtual_input.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/math/scalar.h"
#include "engine/ui/ui_events.h"
#include "engine/ui/ui_rect.h"

namespace platform {

using engine::Engine;
using engine::Vector2;

float VirtualInput::GetAxis(std::string_view name) {
  return engine::input(Engine::current()).axis(name);
}
bool VirtualInput::GetButton(std::string_view name) {
  return engine::input(Engine::current()).button(name);
}
bool VirtualInput::GetButtonDown(std::string_view name) {
  return engine::input(Engine::current()).buttonDown(name);
}
void VirtualInput::SetAxis(std::string_view name, float value) {
  engine::input(Engine::current()).setAxis(name, value);
}
void VirtualInput::SetButton(std::string_view name, bool held) {
  engine::input(Engine::current()).setButton(name, held);
}

// ---------------------------------------------------------------- joystick

void VirtualJoystick::press(Vector2 screenPoint) {
  state_.held = true;
  state_.origin = screenPoint;
  write({0, 0});
}

// With a radius of 100, an offset of (150, 200) becomes (1.5, 2), and its length of 2.5 scales it
// back to (0.6, 0.8). A radius of zero or less reads as centred.
void VirtualJoystick::drag(Vector2 screenPoint) {
  if (!state_.held) return;
  Vector2 v = radius > 0 ? (screenPoint - state_.origin) / radius : Vector2{};
  float length = v.magnitude();
  if (length > 1) v = v / length;
  if (length < deadZone) v = {0, 0};
  write(v);
}

// Also runs when the component is disabled; the check keeps an idle stick from zeroing axes that
// something else feeds.
void VirtualJoystick::release() {
  if (!state_.held) return;
  state_.held = false;
  write({0, 0});
}

void VirtualJoystick::write(Vector2 value) {
  state_.value = value;
  engine::Input& in = engine::input(engine());
  if (!horizontalAxis.empty()) in.setAxis(horizontalAxis, value.x);
  if (!verticalAxis.empty()) in.setAxis(verticalAxis, value.y);
}

// ---------------------------------------------------------------- throttle

void VirtualThrottle::setValue(float value) {
  // The limits may be given in reverse order, so they are sorted before clamping.
  float lo = minValue < maxValue ? minValue : maxValue;
  float hi = minValue < maxValue ? maxValue : minValue;
  float clamped = engine::math::clamp(value, lo, hi);
  if (clamped == value_) return;
  // Stored before the listeners run, so value() already gives them the new value, and setting the
  // same value again from a listener ends at the check above.
  value_ = clamped;
  if (!axis.empty()) engine::input(engine()).setAxis(axis, value_);
  changed_.invoke(value_);
}

float VirtualThrottle::valueAt(Vector2 screenPoint, Vector2 screenSize) const {
  const auto* own = object().getComponent<engine::UiRect>();
  if (!own) return value_;
  engine::Rect r = own->screenRect(screenSize);
  if (r.size.y <= 0) return value_;
  // With limits -1 and 1, a rectangle starting at y = 100 and 200 high, a pointer at y = 250 gives
  // t = 0.75 and a value of 0.5.
  float t = engine::math::clamp01((screenPoint.y - r.min.y) / r.size.y);
  return minValue + (maxValue - minValue) * t;
}

void VirtualThrottle::onPointerDown(const engine::PointerEvent& event) {
  if (const auto* events = engine().system<engine::UiEvents>())
    setValue(valueAt(event.position, events->screenSize()));
}

void VirtualThrottle::onPointerDrag(const engine::PointerEvent& event) { onPointerDown(event); }

void VirtualThrottle::onPointerUp(const engine::PointerEvent&) {
  if (returnOnRelease) setValue(0);
}

}  // namespace platform
