#pragma once
// Input as the game reads it: keys that went down this frame, the pointer,
// and named axes and buttons. The desktop front end, the virtual on-screen
// controls and tests feed it; the game only reads.

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/math/vector.h"

namespace engine {

enum class Key {
  Escape, Space, Enter, Tab, Backspace,
  Left, Right, Up, Down,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  LeftShift, RightShift, LeftControl, RightControl,
};

// Parses a key name such as "C", "Escape" or "Space"; false when unknown.
bool parseKey(std::string_view name, Key& key);

class Input : public EngineSystem {
 public:
  // Runs first in the frame, so "went down this frame" is cleared before the
  // feeders' events of the new frame arrive.
  int order() const override { return -100; }
  void beforeFrame() override;

  // --- reading
  bool keyDown(Key key) const { return down_.count(key) > 0; }  // went down this frame
  bool keyHeld(Key key) const { return held_.count(key) > 0; }
  bool keyUp(Key key) const { return up_.count(key) > 0; }  // went up this frame
  // A named axis in [-1, 1] ("Horizontal", "Vertical1", "Mouse ScrollWheel"...);
  // 0 for an axis nobody set.
  float axis(std::string_view name) const;
  bool button(std::string_view name) const;
  bool buttonDown(std::string_view name) const;
  bool buttonUp(std::string_view name) const;
  // Pointer in screen pixels, origin bottom left.
  Vector2 pointerPosition() const { return pointer_; }
  bool pointerHeld() const { return pointerHeld_; }
  bool pointerDown() const { return pointerDown_; }
  bool pointerUp() const { return pointerUp_; }

  // --- feeding (front end, on-screen controls, tests)
  // Events fed before a frame count as that frame's.
  void pressKey(Key key);
  void releaseKey(Key key);
  void setAxis(std::string_view name, float value);
  void setButton(std::string_view name, bool held);
  void setPointer(Vector2 position) { pointer_ = position; }
  void pressPointer(Vector2 position);
  void releasePointer(Vector2 position);
  // A scroll amount that lasts one frame on "Mouse ScrollWheel".
  void scroll(float amount) { pendingScroll_ += amount; }

 private:
  std::set<Key> held_, down_, up_;
  std::set<Key> pendingDown_, pendingUp_;
  std::map<std::string, float, std::less<>> axes_;
  std::map<std::string, bool, std::less<>> buttons_;
  std::set<std::string, std::less<>> buttonsDown_, buttonsUp_, pendingButtonsDown_,
      pendingButtonsUp_;
  Vector2 pointer_{};
  bool pointerHeld_ = false, pointerDown_ = false, pointerUp_ = false;
  bool pendingPointerDown_ = false, pendingPointerUp_ = false;
  float pendingScroll_ = 0;
};

// The engine's input, made on first use.
Input& input(Engine& engine = Engine::current());

}  // namespace engine
