/*
 * Translates SDL events into the engine's input in two stages. handle() takes one event at a time:
 * keys, buttons and pointer positions go to the engine at once, while steering and throttle keys
 * and mouse drags are only noted in members. update() then folds those notes and the pads' sticks
 * into the four named axes and passes on the changed ones. The events of a frame therefore have to
 * be handled before its update(), or the axes lag a frame behind. The settings decide which keys
 * steer and how the axes are scaled.
 */
#include "platform/desktop/input_mapper.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/input/input.h"
#include "engine/ui/ui_events.h"

namespace desktop {

namespace {

// The three ranges are mapped by offset, so the engine's Key must list A to Z, Num0 to Num9 and F1
// to F12 in unbroken order: SDLK_d is 3 past SDLK_a and becomes Key::A + 3. A code with no
// counterpart gives nullopt, and handle() then sends no key for it.
std::optional<engine::Key> keyOf(SDL_Keycode code) {
  using engine::Key;
  if (code >= SDLK_a && code <= SDLK_z)
    return static_cast<Key>(static_cast<int>(Key::A) + (code - SDLK_a));
  if (code >= SDLK_0 && code <= SDLK_9)
    return static_cast<Key>(static_cast<int>(Key::Num0) + (code - SDLK_0));
  if (code >= SDLK_F1 && code <= SDLK_F12)
    return static_cast<Key>(static_cast<int>(Key::F1) + (code - SDLK_F1));
  switch (code) {
    case SDLK_ESCAPE:
      return Key::Escape;
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::Enter;
    case SDLK_TAB:
      return Key::Tab;
    case SDLK_BACKSPACE:
      return Key::Backspace;
    case SDLK_AC_BACK:
      return Key::Escape;  // a phone's back button
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_UP:
      return Key::Up;
    case SDLK_DOWN:
      return Key::Down;
    case SDLK_LSHIFT:
      return Key::LeftShift;
    case SDLK_RSHIFT:
      return Key::RightShift;
    case SDLK_LCTRL:
      return Key::LeftControl;
    case SDLK_RCTRL:
      return Key::RightControl;
    default:
      return std::nullopt;
  }
}

// Used for sticks and triggers alike: a stick gives about -1 to 1, a trigger, which rests at 0,
// gives 0 to 1.
float stick(SDL_GameController* pad, SDL_GameControllerAxis axis) {
  float v = static_cast<float>(SDL_GameControllerGetAxis(pad, axis)) / 32767.0f;
  // A resting stick is never exactly centred.
  if (std::fabs(v) < 0.2f) return 0;
  // Stretches what lies outside the dead zone back to the full range, so the value grows from 0 at
  // its edge instead of jumping to 0.2: a reading of 0.6 gives 0.5, and 1 stays 1.
  return v < 0 ? (v + 0.2f) / 0.8f : (v - 0.2f) / 0.8f;
}

}  // namespace

// pads_ owns the controllers that openGamepad() stored; those unplugged earlier were already
// closed and erased in handle().
InputMapper::~InputMapper() {
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
}

// Aims at the centre of the window unit (the added 0.5) and flips y, as SDL counts down from the
// top. With an 800x600 window on 1600x1200 pixels and no origin, (0, 0) becomes (1, 1199).
engine::Vector2 InputMapper::toPixels(float x, float y, engine::Vector2 windowSize,
                                      engine::Vector2 pixelSize, engine::Vector2 origin) {
  // A window without width or height would divide by zero, so its scale is 1.
  float sx = windowSize.x > 0 ? pixelSize.x / windowSize.x : 1;
  float sy = windowSize.y > 0 ? pixelSize.y / windowSize.y : 1;
  return engine::Vector2{(x + 0.5f) * sx, pixelSize.y - (y + 0.5f) * sy} - origin;
}

// fingers_ leaves out the first finger, which shows up through pointerHeld_ instead. sticksMoved_
// dates from the last update(), so a stick counts only after that call.
bool InputMapper::active() const {
  return keysHeld_ > 0 || pointerHeld_ || orbiting_ || sticksMoved_ || !fingers_.empty();
}

void InputMapper::openGamepad(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
  if (!pad) return;
  // Pads are stored by instance id, because the removal event names the pad by that id and not by
  // the device index given here.
  SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
  // SDL counts the opens of a controller, so opening a known pad again must be matched by one
  // close; the stored pointer remains valid.
  if (pads_.count(id))
    SDL_GameControllerClose(pad);
  else
    pads_[id] = pad;
}

void InputMapper::tapEscape() {
  engine::Input& in = engine::input(engine_);
  in.pressKey(engine::Key::Escape);
  in.releaseKey(engine::Key::Escape);
}

void InputMapper::focusChanged(bool focused) {
  engine::input(engine_).setButton("Pause", !focused);
}

InputMapper::Action InputMapper::handle(const SDL_Event& event, engine::Vector2 windowSize,
                                        engine::Vector2 pixelSize, engine::Vector2 origin) {
  engine::Input& in = engine::input(engine_);
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const bool down = event.type == SDL_KEYDOWN;
      const SDL_Keycode code = event.key.keysym.sym;
      if (down && code == SDLK_F11 && !event.key.repeat) return Action::ToggleFullscreen;
      if (down && code == SDLK_F12 && !event.key.repeat) return Action::Screenshot;
      // Repeats have to stop here: keysHeld_ would count one held key many times, while its
      // release takes off only one.
      if (event.key.repeat) return Action::None;
      keysHeld_ = std::max(0, keysHeld_ + (down ? 1 : -1));
      const std::optional<engine::Key> key = keyOf(code);
      using platform::KeyAction;
      if (key) {
        if (*key == settings_.key(KeyAction::SteerLeft)) left_ = down;
        if (*key == settings_.key(KeyAction::SteerRight)) right_ = down;
        if (*key == settings_.key(KeyAction::ThrottleUp)) up_ = down;
        if (*key == settings_.key(KeyAction::ThrottleDown)) down_ = down;
        // The game reads the camera key as C; a bound key speaks for it.
        const engine::Key camera = settings_.key(KeyAction::ChangeCamera);
        // With V bound to the camera, V sends C here and V itself further down. With C bound, this
        // is skipped because the general path already sends C.
        if (*key == camera && camera != engine::Key::C)
          down ? in.pressKey(engine::Key::C) : in.releaseKey(engine::Key::C);
      }
      // Goes by the SDL code and not by the bindings, so the arrows, Space and F work whatever the
      // player has bound. The arrows have their own flags: with D bound to the right and held
      // along with the right arrow, letting go of D leaves rightArrow_ set and the steering at 1.
      switch (code) {
        case SDLK_LEFT:
          leftArrow_ = down;
          break;
        case SDLK_RIGHT:
          rightArrow_ = down;
          break;
        case SDLK_UP:
          upArrow_ = down;
          break;
        case SDLK_DOWN:
          downArrow_ = down;
          break;
        case SDLK_SPACE:
          in.setButton("Fire1", down);
          break;
        case SDLK_f:
          in.setButton("Fire2", down);
          break;
        default:
          break;
      }
      // A key taken by a binding away from C no longer changes the camera.
      if (key &&
          !(*key == engine::Key::C && settings_.key(KeyAction::ChangeCamera) != engine::Key::C))
        down ? in.pressKey(*key) : in.releaseKey(*key);
      return Action::None;
    }
    case SDL_MOUSEMOTION: {
      // Kept up to date even while the pointer is blocked, so lastPointer() tells the true
      // position.
      lastPointer_ = toPixels(static_cast<float>(event.motion.x),
                              static_cast<float>(event.motion.y), windowSize, pixelSize, origin);
      if (!pointerBlocked_) in.setPointer(lastPointer_);
      // Several motions can arrive in one frame; they add up until update() uses and clears them.
      // The amounts are in window units, with y growing downwards.
      if (orbiting_ && !pointerBlocked_)
        drag_ += engine::Vector2{static_cast<float>(event.motion.xrel),
                                 static_cast<float>(event.motion.yrel)};
      return Action::None;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (event.button.button == SDL_BUTTON_RIGHT || event.button.button == SDL_BUTTON_MIDDLE) {
        // A press under a block starts no drag, but a release ends one in either case.
        orbiting_ = event.type == SDL_MOUSEBUTTONDOWN && !pointerBlocked_;
        return Action::None;
      }
      if (event.button.button != SDL_BUTTON_LEFT) return Action::None;
      lastPointer_ = toPixels(static_cast<float>(event.button.x),
                              static_cast<float>(event.button.y), windowSize, pixelSize, origin);
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      pointerHeld_ = down;
      // A release always goes through, so nothing stays held under an ad.
      if (down && !pointerBlocked_)
        in.pressPointer(lastPointer_);
      else if (!down)
        in.releasePointer(lastPointer_);
      return Action::None;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // SDL gives finger positions as fractions of the window, so they are multiplied by its size
      // before toPixels().
      const SDL_FingerID finger = event.tfinger.fingerId;
      const engine::Vector2 at =
          toPixels(event.tfinger.x * windowSize.x, event.tfinger.y * windowSize.y, windowSize,
                   pixelSize, origin);
      if (event.type == SDL_FINGERDOWN) {
        // Sending this finger to the UI as well would report one touch twice. Once it lifts, the
        // next finger to land takes this role, even if others are still down.
        if (!mouseFinger_) {
          mouseFinger_ = finger;  // arrives as mouse events too
          return Action::None;
        }
        // The finger is not stored, so its later motion and lift find no entry and are dropped
        // too.
        if (pointerBlocked_) return Action::None;
        // A fresh number for each further finger, so a new touch is not mistaken for an earlier
        // one.
        const int id = nextFinger_++;
        fingers_[finger] = id;
        engine::uiEvents(engine_).pressPointer(id, at);
        return Action::None;
      }
      if (mouseFinger_ == finger) {
        if (event.type == SDL_FINGERUP) mouseFinger_.reset();
        return Action::None;
      }
      auto it = fingers_.find(finger);
      if (it == fingers_.end()) return Action::None;
      if (event.type == SDL_FINGERMOTION) {
        engine::uiEvents(engine_).movePointer(it->second, at);
      } else {
        // A release always goes through, so nothing stays held under an ad.
        engine::uiEvents(engine_).releasePointer(it->second, at);
        fingers_.erase(it);
      }
      return Action::None;
    }
    case SDL_MOUSEWHEEL:
      if (!pointerBlocked_) in.scroll(event.wheel.preciseY);
      return Action::None;
    case SDL_CONTROLLERDEVICEADDED:
      openGamepad(event.cdevice.which);
      return Action::None;
    case SDL_CONTROLLERDEVICEREMOVED: {
      // For a removal, `which` is the instance id, the key of pads_; for an added device it is the
      // index that openGamepad() expects.
      auto it = pads_.find(event.cdevice.which);
      if (it != pads_.end()) {
        SDL_GameControllerClose(it->second);
        pads_.erase(it);
      }
      return Action::None;
    }
    // Pad buttons do not enter keysHeld_, so active() notices a pad by its sticks and triggers
    // only.
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
      switch (event.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_A:
          // Fires in play and presses the focused button in menus.
          in.setButton("Fire1", down);
          down ? in.pressKey(engine::Key::Enter) : in.releaseKey(engine::Key::Enter);
          break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
          down ? in.pressKey(engine::Key::Left) : in.releaseKey(engine::Key::Left);
          break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
          down ? in.pressKey(engine::Key::Right) : in.releaseKey(engine::Key::Right);
          break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
          down ? in.pressKey(engine::Key::Up) : in.releaseKey(engine::Key::Up);
          break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
          down ? in.pressKey(engine::Key::Down) : in.releaseKey(engine::Key::Down);
          break;
        case SDL_CONTROLLER_BUTTON_X:
          in.setButton("Fire2", down);
          break;
        case SDL_CONTROLLER_BUTTON_B:
        case SDL_CONTROLLER_BUTTON_BACK:
        case SDL_CONTROLLER_BUTTON_START:
          down ? in.pressKey(engine::Key::Escape) : in.releaseKey(engine::Key::Escape);
          break;
        case SDL_CONTROLLER_BUTTON_Y:
          down ? in.pressKey(engine::Key::C) : in.releaseKey(engine::Key::C);
          break;
        default:
          break;
      }
      return Action::None;
    }
    default:
      return Action::None;
  }
}

// An axis not yet written counts as 0, so idle controls never touch it. For the values 0, 1, 1, 0
// the engine gets 1 once and then 0 once; that last 0 is what lets the axis go.
void InputMapper::setAxisIfChanged(const char* name, float value) {
  auto it = written_.find(name);
  float previous = it == written_.end() ? 0.0f : it->second;
  if (value == previous) return;
  written_[name] = value;
  engine::input(engine_).setAxis(name, value);
}

void InputMapper::update() {
  // Opposite directions cancel out to 0, and a pad may then supply the value.
  float steer = ((right_ || rightArrow_) ? 1.0f : 0.0f) - ((left_ || leftArrow_) ? 1.0f : 0.0f);
  float throttle = ((up_ || upArrow_) ? 1.0f : 0.0f) - ((down_ || downArrow_) ? 1.0f : 0.0f);
  float look = 0, pitch = 0;
  // Keys come first, then the pads in order of their ids: each axis keeps the first value that is
  // not 0.
  for (auto& [id, pad] : pads_) {
    if (steer == 0) steer = stick(pad, SDL_CONTROLLER_AXIS_LEFTX);
    // SDL's stick axis grows downwards; the sign is turned so that up is positive.
    if (pitch == 0) pitch = -stick(pad, SDL_CONTROLLER_AXIS_LEFTY);
    if (look == 0) look = stick(pad, SDL_CONTROLLER_AXIS_RIGHTX);
    if (throttle == 0)
      throttle = (stick(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) -
                  stick(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
  }
  // Taken before the drag is added, as active() learns of a drag from orbiting_.
  sticksMoved_ = steer != 0 || throttle != 0 || look != 0 || pitch != 0;
  if (settings_.invertSteering) steer = -steer;
  const float sensitivity = static_cast<float>(settings_.cameraSensitivity) / 100.0f;
  look *= sensitivity;
  // A mouse drag turns the orbit by its pixels this frame: the orbit turns
  // its "Horizontal1" and "Vertical1" by their speeds (5 and 2.5 degrees).
  if (drag_.x != 0 || drag_.y != 0) {
    // At sensitivity 100 a drag of 50 gives 50 * 0.08 / 5 = 0.8, which the orbit's 5 degrees turn
    // into 4; at sensitivity 50 it is half of that.
    look += drag_.x * kDragPerPixel / 5.0f * sensitivity;
    pitch -= drag_.y * kDragPerPixel / 2.5f * sensitivity;
    // Each drag counts for one frame. Without further motion or stick input `look` is 0 next time,
    // and that change is written so the orbit stops.
    drag_ = {};
  }
  setAxisIfChanged("Horizontal", steer);
  setAxisIfChanged("Vertical", throttle);
  // The keyboard's throttle and the left stick both speak for "Vertical1".
  setAxisIfChanged("Vertical1", throttle != 0 ? throttle : pitch);
  setAxisIfChanged("Horizontal1", look);
}

}  // namespace desktop
