#pragma once
// SDL's keyboard, mouse, touch and gamepad events as the engine's input: keys,
// the pointer (pixels, origin bottom left), the named axes "Horizontal",
// "Vertical", "Horizontal1", "Vertical1" and the buttons "Fire1", "Fire2".

#include <SDL.h>

#include <map>
#include <optional>
#include <string>

#include "engine/core/engine.h"
#include "engine/math/vector.h"
#include "platform/player_settings.h"

namespace desktop {

class InputMapper {
 public:
  // What the front end itself does with an event.
  enum class Action { None, ToggleFullscreen, Screenshot };

  explicit InputMapper(engine::Engine& engine) : engine_(engine) {}
  ~InputMapper();
  InputMapper(const InputMapper&) = delete;
  InputMapper& operator=(const InputMapper&) = delete;

  // `windowSize` in SDL's window units, `pixelSize` the drawable's pixels,
  // `origin` where the game's picture starts in them (letterbox bars).
  Action handle(const SDL_Event& event, engine::Vector2 windowSize, engine::Vector2 pixelSize,
                engine::Vector2 origin = {});
  // Key bindings, inverted steering and camera sensitivity.
  void setSettings(const platform::PlayerSettings& settings) { settings_ = settings; }
  // A key, the pointer or a stick is held or moving.
  bool active() const;
  // Once per frame, before the engine's frame: the held keys and sticks as
  // axes. An axis is written only when its keyboard or gamepad value changed,
  // so the on-screen controls keep theirs otherwise.
  void update();
  // The game's back key, as a phone's back button gives it.
  void tapEscape();
  // The window lost or regained the focus: the named button "Pause" is held
  // while it is away. Never the back key, which would open the quit dialog.
  void focusChanged(bool focused);

  // While set, pointer events are not passed on (a full-screen ad has them).
  void setPointerBlocked(bool blocked) { pointerBlocked_ = blocked; }
  engine::Vector2 lastPointer() const { return lastPointer_; }
  bool pointerHeld() const { return pointerHeld_; }

  // Pixel position, origin bottom left, of an SDL window position; `origin`
  // is taken off.
  static engine::Vector2 toPixels(float x, float y, engine::Vector2 windowSize,
                                  engine::Vector2 pixelSize, engine::Vector2 origin = {});
  // Degrees of orbit per pixel of a mouse drag at sensitivity 100.
  static constexpr float kDragPerPixel = 0.08f;

 private:
  void setAxisIfChanged(const char* name, float value);
  void openGamepad(int deviceIndex);

  engine::Engine& engine_;
  bool left_ = false, right_ = false, up_ = false, down_ = false;
  // The arrow keys and the bound keys each hold a direction.
  bool leftArrow_ = false, rightArrow_ = false, upArrow_ = false, downArrow_ = false;
  platform::PlayerSettings settings_;
  bool orbiting_ = false;  // the right (or middle) button drags the orbit camera
  engine::Vector2 drag_{};
  bool sticksMoved_ = false;
  // Touch: SDL makes the first finger down (while none touches) the mouse;
  // every further finger is one more pointer of the engine's UI.
  std::optional<SDL_FingerID> mouseFinger_;
  std::map<SDL_FingerID, int> fingers_;
  int nextFinger_ = 1;
  int keysHeld_ = 0;
  std::map<std::string, float> written_;
  std::map<SDL_JoystickID, SDL_GameController*> pads_;
  bool pointerBlocked_ = false;
  bool pointerHeld_ = false;
  engine::Vector2 lastPointer_{};
};

}  // namespace desktop
