/*
 * Turns browser events into engine input along two routes. The mouse or the primary finger drives
 * the engine's pointer at once, while events of further fingers wait in a queue until
 * deliverExtraFingers() passes them to the controls they went down on. Keys leave direction flags
 * that update() merges with the gamepads into axes, so it must run before the frame that reads
 * them. While the pointer is blocked, new presses are kept apart for the ad, but releases still
 * reach the engine.
 */
#include "platform/web/browser_input.h"

#include <cmath>
#include <optional>

#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_events.h"

namespace web {

namespace {

// Within this many pixels a press and its release are a tap.
constexpr float kTapDistance = 12;

// Letters, digits and function keys are found by offset, so the engine's Key values must be
// consecutive within each of these groups: "KeyC" is Key::A + 2. Codes without a match, such as
// "F13", give no key.
std::optional<engine::Key> keyOf(const std::string& code) {
  using engine::Key;
  if (code.size() == 4 && code.rfind("Key", 0) == 0 && code[3] >= 'A' && code[3] <= 'Z')
    return static_cast<Key>(static_cast<int>(Key::A) + (code[3] - 'A'));
  if (code.size() == 6 && code.rfind("Digit", 0) == 0 && code[5] >= '0' && code[5] <= '9')
    return static_cast<Key>(static_cast<int>(Key::Num0) + (code[5] - '0'));
  if (code.size() >= 2 && code[0] == 'F' &&
      code.find_first_not_of("0123456789", 1) == std::string::npos) {
    const int n = std::stoi(code.substr(1));
    if (n >= 1 && n <= 12) return static_cast<Key>(static_cast<int>(Key::F1) + n - 1);
  }
  static const std::map<std::string, Key> named = {{"Escape", Key::Escape},
                                                   {"Space", Key::Space},
                                                   {"Enter", Key::Enter},
                                                   {"NumpadEnter", Key::Enter},
                                                   {"Tab", Key::Tab},
                                                   {"Backspace", Key::Backspace},
                                                   {"BrowserBack", Key::Escape},
                                                   {"ArrowLeft", Key::Left},
                                                   {"ArrowRight", Key::Right},
                                                   {"ArrowUp", Key::Up},
                                                   {"ArrowDown", Key::Down},
                                                   {"ShiftLeft", Key::LeftShift},
                                                   {"ShiftRight", Key::RightShift},
                                                   {"ControlLeft", Key::LeftControl},
                                                   {"ControlRight", Key::RightControl}};
  auto it = named.find(code);
  if (it == named.end()) return std::nullopt;
  return it->second;
}

// Handlers that are disabled or destroyed do not count, so the search in handlingObject() moves on
// to the parent.
bool hasHandler(const engine::SceneObject& object) {
  for (const auto& c : object.components())
    if (dynamic_cast<engine::PointerHandler*>(c.get()) && c->isActiveAndEnabled() &&
        !c->isDestroyed())
      return true;
  return false;
}

// As the engine's UI events pick them: the hit object or its nearest
// ancestor with a pointer handler, and the nearest enabled button.
engine::SceneObject* handlingObject(engine::SceneObject* hit) {
  for (engine::Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
    if (hasHandler(t->object())) return &t->object();
  return nullptr;
}

// Searched apart from the handler, since the two may sit on different ancestors. A button that is
// enabled but not interactable is still returned, and so hides any button above it.
engine::Button* buttonAbove(engine::SceneObject* hit) {
  for (engine::Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
    for (engine::Button* b : t->object().getComponents<engine::Button>())
      if (b->isActiveAndEnabled()) return b;
  return nullptr;
}

void deliver(engine::SceneObject* object,
             void (engine::PointerHandler::*moment)(const engine::PointerEvent&),
             engine::Vector2 at, int id) {
  if (!object) return;
  // The targets are collected before any is called, because a handler may change the object's
  // components. Each is checked again just before its turn.
  std::vector<engine::Ref<engine::Component>> targets;
  for (const auto& c : object->components())
    if (dynamic_cast<engine::PointerHandler*>(c.get())) targets.emplace_back(c.get());
  for (const auto& target : targets) {
    engine::Component* c = target.get();
    if (!c || !c->isActiveAndEnabled() || c->isDestroyed()) continue;
    (dynamic_cast<engine::PointerHandler*>(c)->*moment)(engine::PointerEvent{at, id});
  }
}

// A resting stick is never exactly centred.
float deadZone(double v) {
  // The range outside the dead zone is stretched back to start at 0, so the value does not jump at
  // the edge: 0.6 becomes 0.5, and 1 stays 1.
  const float f = static_cast<float>(v);
  if (std::fabs(f) < 0.2f) return 0;
  return f < 0 ? (f + 0.2f) / 0.8f : (f - 0.2f) / 0.8f;
}

}  // namespace

void BrowserInput::pointerDown(engine::Vector2 at) {
  engine::Input& in = engine::input(engine_);
  in.setPointer(at);
  // A blocked press leaves pointerDownAt_ unset, so its release does not count as a tap.
  if (blocked_) {
    blockedPresses_.push_back(at);
    return;
  }
  pointerDownAt_ = at;
  in.pressPointer(at);
}

void BrowserInput::pointerMove(engine::Vector2 at) {
  if (!blocked_) engine::input(engine_).setPointer(at);
}

void BrowserInput::pointerUp(engine::Vector2 at) {
  engine::Input& in = engine::input(engine_);
  // A release always goes through, so nothing stays held under an ad.
  in.releasePointer(at);
  if (pointerDownAt_ && engine::Vector2::distance(at, *pointerDownAt_) <= kTapDistance)
    taps_.push_back(at);
  pointerDownAt_.reset();
}

void BrowserInput::mouse(Phase phase, engine::Vector2 at) {
  // Fingers are the pointer while any is down.
  if (!fingers_.empty()) return;
  switch (phase) {
    case Phase::Down:
      mouseHeld_ = true;
      pointerDown(at);
      break;
    case Phase::Move:
      pointerMove(at);
      break;
    case Phase::Up:
      // Ignores a release whose press was not taken here, for example one made while a finger was
      // down.
      if (!mouseHeld_) return;
      mouseHeld_ = false;
      pointerUp(at);
      break;
  }
}

void BrowserInput::wheel(float amount) {
  if (!blocked_) engine::input(engine_).scroll(amount);
}

void BrowserInput::touch(int id, Phase phase, engine::Vector2 at) {
  auto it = fingers_.find(id);
  if (phase == Phase::Down) {
    if (it != fingers_.end()) return;
    // A finger becomes primary only when neither the mouse nor another finger holds the pointer.
    // The role is fixed at the press: if the primary finger lifts, those still down stay extra and
    // the next new finger takes over.
    bool primaryTaken = mouseHeld_;
    for (const auto& [other, finger] : fingers_) primaryTaken |= finger.primary;
    Finger finger;
    finger.primary = !primaryTaken;
    finger.downAt = finger.at = at;
    fingers_[id] = finger;
    // An extra press under an ad is not queued, but the finger stays tracked. Its later moves and
    // release find no handler and only clean up.
    if (finger.primary)
      pointerDown(at);
    else if (!blocked_)
      extra_.push_back({id, phase, at});
    return;
  }
  if (it == fingers_.end()) return;
  it->second.at = at;
  const bool primary = it->second.primary;
  if (phase == Phase::Move) {
    if (primary)
      pointerMove(at);
    else
      extra_.push_back({id, phase, at});
    return;
  }
  // The primary finger can be forgotten at once, as its release has already gone to the engine.
  if (primary) {
    pointerUp(at);
    fingers_.erase(it);
  } else {
    // Kept until delivered, so its control hears the release.
    extra_.push_back({id, phase, at});
  }
}

void BrowserInput::deliverExtraFingers() {
  // Takes the queue away before calling any handler, so events added during delivery wait for the
  // next call. Order of arrival is kept, so a press and release within one frame both arrive, in
  // that order.
  const std::vector<Moment> moments = std::exchange(extra_, {});
  const engine::UiEvents* ui = engine_.system<engine::UiEvents>();
  for (const Moment& m : moments) {
    auto it = fingers_.find(m.id);
    if (it == fingers_.end()) continue;
    Finger& f = it->second;
    switch (m.phase) {
      case Phase::Down: {
        // The hit test for the handler happens only at the press. Drags and the release go to that
        // same object, so a lever keeps following a finger that has slid off it.
        engine::SceneObject* hit = ui ? ui->hitTest(m.at) : nullptr;
        f.handler = handlingObject(hit);
        f.button = buttonAbove(hit);
        if (engine::Button* b = f.button.get(); b && b->interactable) b->setPressed(true);
        deliver(f.handler.get(), &engine::PointerHandler::onPointerDown, m.at, m.id);
        break;
      }
      case Phase::Move:
        deliver(f.handler.get(), &engine::PointerHandler::onPointerDrag, m.at, m.id);
        break;
      case Phase::Up: {
        // Copied out because the erase below destroys the finger that `f` refers to.
        engine::Ref<engine::Button> button = f.button;
        deliver(f.handler.get(), &engine::PointerHandler::onPointerUp, m.at, m.id);
        fingers_.erase(it);
        if (engine::Button* b = button.get()) {
          b->setPressed(false);
          // The button fires only if the finger lifts over the same button, so sliding off before
          // letting go cancels the press.
          if (b->interactable && b->isActiveAndEnabled() && ui &&
              buttonAbove(ui->hitTest(m.at)) == b)
            b->press();
        }
        break;
      }
    }
  }
}

// One key can do several jobs: "Space" sets "Fire1" and also presses Key::Space. Buttons and keys
// are written at once, while directions wait for update().
void BrowserInput::key(const std::string& code, bool down) {
  engine::Input& in = engine::input(engine_);
  if (code == "KeyA" || code == "ArrowLeft") left_ = down;
  if (code == "KeyD" || code == "ArrowRight") right_ = down;
  if (code == "KeyW" || code == "ArrowUp") up_ = down;
  if (code == "KeyS" || code == "ArrowDown") down_ = down;
  if (code == "Space") in.setButton("Fire1", down);
  if (code == "KeyF") in.setButton("Fire2", down);
  if (auto k = keyOf(code)) down ? in.pressKey(*k) : in.releaseKey(*k);
}

// Compares with the last value written here, not with the engine's current one. An idle keyboard
// therefore leaves alone an axis that an on-screen joystick has set to 0.7, instead of writing 0
// over it each frame. A name not yet written counts as 0.
void BrowserInput::setAxisIfChanged(const char* name, float value) {
  auto it = written_.find(name);
  const float previous = it == written_.end() ? 0.0f : it->second;
  if (value == previous) return;
  written_[name] = value;
  engine::input(engine_).setAxis(name, value);
}

void BrowserInput::update() {
  engine::Input& in = engine::input(engine_);
  // Opposite keys cancel to 0, which lets a gamepad take the axis.
  float steer = (right_ ? 1.0f : 0.0f) - (left_ ? 1.0f : 0.0f);
  float throttle = (up_ ? 1.0f : 0.0f) - (down_ ? 1.0f : 0.0f);
  float look = 0, pitch = 0;
  // Buttons of the standard mapping: 0 A, 1 B, 2 X, 3 Y, 6 and 7 the
  // triggers, 8 back, 9 start.
  std::map<int, bool> held;
  // Each pad fills only the axes still at 0, so keys come before pads and earlier pads before
  // later ones. Axes or buttons a pad does not have read as 0.
  for (const Pad& pad : pads_) {
    auto axis = [&](size_t i) { return i < pad.axes.size() ? deadZone(pad.axes[i]) : 0.0f; };
    auto value = [&](size_t i) { return i < pad.buttons.size() ? pad.buttons[i] : 0.0; };
    if (steer == 0) steer = axis(0);
    // The standard mapping reports a stick pushed up as negative, hence the sign change.
    if (pitch == 0) pitch = -axis(1);
    if (look == 0) look = axis(2);
    // The right trigger drives forward and the left one back: 0.6 on the right alone gives 0.5
    // after the dead zone.
    if (throttle == 0) throttle = deadZone(value(7)) - deadZone(value(6));
    for (int b : {0, 1, 2, 3, 8, 9}) held[b] = held[b] || value(static_cast<size_t>(b)) > 0.5;
  }
  for (const auto& [b, now] : held) {
    // Only changes are passed on, so an idle pad does not release a button that the keyboard is
    // holding.
    if (padButtons_[b] == now) continue;
    padButtons_[b] = now;
    if (b == 0) in.setButton("Fire1", now);
    if (b == 2) in.setButton("Fire2", now);
    if (b == 3) now ? in.pressKey(engine::Key::C) : in.releaseKey(engine::Key::C);
    if (b == 1 || b == 8 || b == 9)
      now ? in.pressKey(engine::Key::Escape) : in.releaseKey(engine::Key::Escape);
  }
  setAxisIfChanged("Horizontal", steer);
  setAxisIfChanged("Vertical", throttle);
  // The stick's pitch shows here only while the throttle is 0; "Vertical" carries the throttle
  // alone.
  setAxisIfChanged("Vertical1", throttle != 0 ? throttle : pitch);
  setAxisIfChanged("Horizontal1", look);
}

}  // namespace web
